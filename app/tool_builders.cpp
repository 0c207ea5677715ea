// The tool pages that exist in this build, by tool id. A new tool page adds one line here.
#include "app/tool_registry.h"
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
    };
    return builders;
}

const QStringList& tools_not_built_yet() {
    static const QStringList ids = {
        QStringLiteral("find_replace"),  QStringLiteral("text_diff"),     QStringLiteral("word_counter"),
        QStringLiteral("line"),          QStringLiteral("finglish"),      QStringLiteral("image_convert"),
        QStringLiteral("image_format"),  QStringLiteral("image_adjust"),  QStringLiteral("batch_image"),
        QStringLiteral("logo"),          QStringLiteral("collage"),       QStringLiteral("pdf_to_image"),
        QStringLiteral("images_to_pdf"), QStringLiteral("pdf_compress"),  QStringLiteral("word_to_pdf"),
        QStringLiteral("pdf_merge"),     QStringLiteral("pdf_pages"),     QStringLiteral("pdf_text"),
        QStringLiteral("pdf_password"),  QStringLiteral("pdf_watermark"), QStringLiteral("batch_rename"),
        QStringLiteral("organize"),      QStringLiteral("qr_generator"),
    };
    return ids;
}

} // namespace tavindo
