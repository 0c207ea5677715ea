// The Word reader: any bytes as a .docx file, and any text as its document.xml.
#include "common/user_error.h"
#include "fuzz_util.h"
#include "text/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = tavindo::fuzz::scratch_file(data, size, ".docx");
    try {
        tavindo::docx_plain_text(path, 4 * 1024 * 1024);
    } catch (const tavindo::UserError&) {
    }
    tavindo::docx_xml_plain_text(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}
