// Decoding a text file's bytes: text or a UserError; valid UTF-8 always decodes to the same bytes.
#include "common/user_error.h"
#include "text/text_files.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    if (tavindo::is_strict_utf8(bytes) && QString::fromUtf8(bytes).toUtf8() != bytes)
        std::abort(); // accepted as UTF-8 but not UTF-8
    try {
        tavindo::decode_text_bytes(bytes);
    } catch (const tavindo::UserError&) {
    }
    return 0;
}
