#include "cli/cli_util.h"
#include "cli/commands.h"

namespace tavindo::cli {

int run_vault(const QStringList& args) {
    throw UsageError(QStringLiteral("این فرمان هنوز آماده نیست."));
}

} // namespace tavindo::cli
