// The tool pages that exist in this build, by tool id. A new tool page adds one line here.
#include "app/tool_registry.h"
#include "images/pages/collage_tool_page.h"
#include "images/pages/image_adjust_tool_page.h"
#include "images/pages/image_convert_tool_page.h"
#include "images/pages/image_format_tool_page.h"
#include "persian/pages/date_converter_tool_page.h"
#include "persian/pages/number_words_tool_page.h"
#include "persian/pages/unit_converter_tool_page.h"
#include "security/pages/password_generator_tool_page.h"
#include "security/pages/password_vault_tool_page.h"
#include "security/pages/qr_generator_tool_page.h"

namespace tavindo {

const std::vector<std::pair<QString, ToolBuilder>>& tool_builders() {
    static const std::vector<std::pair<QString, ToolBuilder>> builders = {
        {QStringLiteral("date_converter"), create_date_converter_tool},
        {QStringLiteral("unit_converter"), create_unit_converter_tool},
        {QStringLiteral("number_words"), create_number_words_tool},
        {QStringLiteral("password_generator"), create_password_generator_tool},
        {QStringLiteral("password_vault"), create_password_vault_tool},
        {QStringLiteral("image_convert"), create_image_convert_tool},
        {QStringLiteral("image_format"), create_image_format_tool},
        {QStringLiteral("image_adjust"), create_image_adjust_tool},
        {QStringLiteral("collage"), create_collage_tool},
        {QStringLiteral("qr_generator"), create_qr_generator_tool},
    };
    return builders;
}

const QStringList& tools_not_built_yet() {
    static const QStringList ids = {
        QStringLiteral("find_replace"),  QStringLiteral("text_diff"),    QStringLiteral("word_counter"),
        QStringLiteral("line"),          QStringLiteral("finglish"),     QStringLiteral("batch_image"),
        QStringLiteral("logo"),          QStringLiteral("pdf_to_image"), QStringLiteral("images_to_pdf"),
        QStringLiteral("pdf_compress"),  QStringLiteral("word_to_pdf"),  QStringLiteral("pdf_merge"),
        QStringLiteral("pdf_pages"),     QStringLiteral("pdf_text"),     QStringLiteral("pdf_password"),
        QStringLiteral("pdf_watermark"), QStringLiteral("batch_rename"), QStringLiteral("organize"),
    };
    return ids;
}

} // namespace tavindo
