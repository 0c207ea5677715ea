// The tool pages that exist in this build, by tool id. A new tool page adds one line here.
#include "app/tool_registry.h"
#include "pdf/pages/pdf_to_image_tool_page.h"
#include "pdf/pages/images_to_pdf_tool_page.h"
#include "pdf/pages/pdf_compress_tool_page.h"
#include "pdf/pages/word_to_pdf_tool_page.h"
#include "pdf/pages/pdf_merge_tool_page.h"
#include "pdf/pages/pdf_pages_tool_page.h"
#include "pdf/pages/pdf_text_tool_page.h"
#include "pdf/pages/pdf_password_tool_page.h"
#include "pdf/pages/pdf_watermark_tool_page.h"
#include "persian/pages/date_converter_tool_page.h"
#include "persian/pages/number_words_tool_page.h"
#include "persian/pages/unit_converter_tool_page.h"
#include "security/pages/password_generator_tool_page.h"
#include "security/pages/password_vault_tool_page.h"

namespace tavindo {

const std::vector<std::pair<QString, ToolBuilder>>& tool_builders() {
    static const std::vector<std::pair<QString, ToolBuilder>> builders = {
        {QStringLiteral("date_converter"), create_date_converter_tool},
        {QStringLiteral("unit_converter"), create_unit_converter_tool},
        {QStringLiteral("number_words"), create_number_words_tool},
        {QStringLiteral("password_generator"), create_password_generator_tool},
        {QStringLiteral("password_vault"), create_password_vault_tool},
        {QStringLiteral("pdf_to_image"), create_pdf_to_image_tool},
        {QStringLiteral("images_to_pdf"), create_images_to_pdf_tool},
        {QStringLiteral("pdf_compress"), create_pdf_compress_tool},
        {QStringLiteral("word_to_pdf"), create_word_to_pdf_tool},
        {QStringLiteral("pdf_merge"), create_pdf_merge_tool},
        {QStringLiteral("pdf_pages"), create_pdf_pages_tool},
        {QStringLiteral("pdf_text"), create_pdf_text_tool},
        {QStringLiteral("pdf_password"), create_pdf_password_tool},
        {QStringLiteral("pdf_watermark"), create_pdf_watermark_tool},
    };
    return builders;
}

const QStringList& tools_not_built_yet() {
    static const QStringList ids = {
        QStringLiteral("find_replace"), QStringLiteral("text_diff"),    QStringLiteral("word_counter"),
        QStringLiteral("line"),         QStringLiteral("finglish"),     QStringLiteral("image_convert"),
        QStringLiteral("image_format"), QStringLiteral("image_adjust"), QStringLiteral("batch_image"),
        QStringLiteral("logo"),         QStringLiteral("collage"),      QStringLiteral("batch_rename"),
        QStringLiteral("organize"),     QStringLiteral("qr_generator"),
    };
    return ids;
}

} // namespace tavindo
