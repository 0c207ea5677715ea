#include "cli/cli_util.h"
#include "cli/commands.h"

namespace tavindo::cli {

int run_words(const QStringList& args) { throw UsageError(QStringLiteral("این فرمان هنوز آماده نیست.")); }
int run_number(const QStringList& args) { throw UsageError(QStringLiteral("این فرمان هنوز آماده نیست.")); }

} // namespace tavindo::cli
