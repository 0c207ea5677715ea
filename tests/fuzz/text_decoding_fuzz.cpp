// Decoding a text file's bytes: text or a UserError; valid UTF-8 always decodes to the same bytes.
#include "common/user_error.h"
#include "text/text_files.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    // Qt drops a leading byte-order mark when decoding: compare what follows it. (QString::fromUtf8 of a
    // QByteArray stops at the first NUL in Qt 5: pass the size.)
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    if (tavindo::is_strict_utf8(bytes) && QString::fromUtf8(bytes.constData(), bytes.size()).toUtf8() != body)
        std::abort(); // accepted as UTF-8 but not UTF-8
    try {
        tavindo::decode_text_bytes(bytes);
    } catch (const tavindo::UserError&) {
    }
    return 0;
}
