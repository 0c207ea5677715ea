// The vault file reader: any bytes give entries or a VaultError, never a crash, a hang or a leak.
#include "fuzz_util.h"
#include "security/password_vault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = tavindo::fuzz::scratch_file(data, size, ".vault");
    tavindo::PasswordVault vault(path);
    try {
        vault.unlock(QStringLiteral("fuzzing master"));
    } catch (const tavindo::UserError&) {
    }
    return 0;
}
