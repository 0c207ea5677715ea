// Every reader of pictures checks the size a picture declares before decoding it: a tiny file that declares a
// huge picture (a PNG header of 60000×60000, 16 bits in four channels) is refused at once instead of taking
// gigabytes, and a picture that does not decode is an error. Run with -rss_limit_mb=2048: a reader that decodes
// past the limits shows up as a memory failure. The first byte chooses the reader: the image tools (libvips,
// BMP through Qt), a letter's letterhead for pages (Qt's reader), a letter's logo for Word (libvips streaming).
#include "common/user_error.h"
#include "fuzz_util.h"
#include "images/image_ops.h"
#include "letters/letter_docx.h"
#include "letters/letter_pages.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    try {
        switch (data[0] % 3) {
        case 0:
            (void)tavindo::open_image_from_bytes(bytes, QStringLiteral("fuzz.png"));
            break;
        case 1: {
            const QString path = tavindo::fuzz::scratch_file(data + 1, size - 1, ".png");
            QString problem;
            (void)tavindo::letterhead_image(path, &problem);
            QFile::remove(path);
            break;
        }
        default: {
            const QString path = tavindo::fuzz::scratch_file(data + 1, size - 1, ".png");
            QString error;
            (void)tavindo::_docx_logo_payload(path, &error);
            QFile::remove(path);
            break;
        }
        }
    } catch (const tavindo::UserError&) {
    }
    return 0;
}
