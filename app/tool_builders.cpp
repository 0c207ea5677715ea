// The tool pages that exist in this build, by tool id. A new tool page adds one line here.
#include "app/tool_registry.h"
#include "files/pages/batch_rename_tool_page.h"
#include "files/pages/organize_tool_page.h"
#include "images/pages/batch_image_tool_page.h"
#include "images/pages/collage_tool_page.h"
#include "images/pages/image_adjust_tool_page.h"
#include "images/pages/image_convert_tool_page.h"
#include "images/pages/image_format_tool_page.h"
#include "images/pages/logo_tool_page.h"
#include "pdf/pages/images_to_pdf_tool_page.h"
#include "pdf/pages/pdf_compress_tool_page.h"
#include "pdf/pages/pdf_merge_tool_page.h"
#include "pdf/pages/pdf_pages_tool_page.h"
#include "pdf/pages/pdf_password_tool_page.h"
#include "pdf/pages/pdf_text_tool_page.h"
#include "pdf/pages/pdf_to_image_tool_page.h"
#include "pdf/pages/pdf_watermark_tool_page.h"
#include "pdf/pages/word_to_pdf_tool_page.h"
#include "ocr/pages/ocr_tool_page.h"
#include "persian/pages/date_converter_tool_page.h"
#include "persian/pages/finglish_tool_page.h"
#include "persian/pages/number_words_tool_page.h"
#include "persian/pages/unit_converter_tool_page.h"
#include "security/pages/password_generator_tool_page.h"
#include "security/pages/password_vault_tool_page.h"
#include "security/pages/qr_generator_tool_page.h"
#include "text/pages/find_replace_tool_page.h"
#include "text/pages/line_tool_page.h"
#include "text/pages/text_diff_tool_page.h"
#include "text/pages/word_counter_tool_page.h"

namespace tavindo {

// Built once, on the first call, and shared afterwards. Each id must equal a row id in the
// registry table, because builder_for matches them exactly. An id missing from this list leaves
// that tool's builder empty: its card shows as coming soon, and its page holds only a notice. The
// order here does not affect display, since the registry table sets the catalogue order. If an id
// appears twice, the registry's linear search takes the first entry.
const std::vector<std::pair<QString, ToolBuilder>>& tool_builders() {
    // One builder a line.
    static const std::vector<std::pair<QString, ToolBuilder>> builders = {
        {QStringLiteral("find_replace"), create_find_replace_tool},
        {QStringLiteral("text_diff"), create_text_diff_tool},
        {QStringLiteral("word_counter"), create_word_counter_tool},
        {QStringLiteral("line"), create_line_tool},
        {QStringLiteral("finglish"), create_finglish_tool},
        {QStringLiteral("image_convert"), create_image_convert_tool},
        {QStringLiteral("image_format"), create_image_format_tool},
        {QStringLiteral("image_adjust"), create_image_adjust_tool},
        {QStringLiteral("batch_image"), create_batch_image_tool},
        {QStringLiteral("logo"), create_logo_tool},
        {QStringLiteral("collage"), create_collage_tool},
        {QStringLiteral("pdf_to_image"), create_pdf_to_image_tool},
        {QStringLiteral("images_to_pdf"), create_images_to_pdf_tool},
        {QStringLiteral("pdf_compress"), create_pdf_compress_tool},
        {QStringLiteral("word_to_pdf"), create_word_to_pdf_tool},
        {QStringLiteral("pdf_merge"), create_pdf_merge_tool},
        {QStringLiteral("pdf_pages"), create_pdf_pages_tool},
        {QStringLiteral("pdf_text"), create_pdf_text_tool},
        {QStringLiteral("pdf_password"), create_pdf_password_tool},
        {QStringLiteral("pdf_watermark"), create_pdf_watermark_tool},
        {QStringLiteral("ocr"), create_ocr_tool},
        {QStringLiteral("batch_rename"), create_batch_rename_tool},
        {QStringLiteral("organize"), create_organize_tool},
        {QStringLiteral("date_converter"), create_date_converter_tool},
        {QStringLiteral("unit_converter"), create_unit_converter_tool},
        {QStringLiteral("number_words"), create_number_words_tool},
        {QStringLiteral("password_generator"), create_password_generator_tool},
        {QStringLiteral("password_vault"), create_password_vault_tool},
        {QStringLiteral("qr_generator"), create_qr_generator_tool},
    };
    // A reference to the static is returned, so callers may keep it for as long as the program
    // runs.
    return builders;
}

// Empty, so every tool that has a builder shows a normal card. Adding an id here marks that tool's
// card as coming soon, because tool_is_coming checks this list each time a card is made. Opening
// such a tool still runs its builder, since _wrap_tool_page only looks at whether a builder is
// set.
const QStringList& tools_not_built_yet() {
    // One id a line: each leaves this list when its page lands.
    static const QStringList ids = {};
    return ids;
}

} // namespace tavindo
