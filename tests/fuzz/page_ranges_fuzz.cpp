// The page-range parser: pages in 1..total or a UserError.
#include "common/user_error.h"
#include "pdf/page_ranges.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // Total comes from two little-endian bytes, kept in 1..5000; for example bytes 0x10, 0x27 give
    // 10000, so total is 1.
    const int total = 1 + (data[0] | (data[1] << 8)) % 5000;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), int(size - 2));
    try {
        for (const int page : tavindo::parse_page_ranges(text, total)) {
            // An out-of-range page aborts, which the fuzzer reports as a crash.
            if (page < 1 || page > total)
                std::abort();
        }
    } catch (const tavindo::UserError&) {
    }
    return 0;
}
