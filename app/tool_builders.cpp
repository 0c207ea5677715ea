// Maps builder names of the catalogue to the page classes that exist in this build.
#include "app/tool_registry.h"
#include "persian/pages/persian_tools.h"
#include "security/pages/password_generator_tool_page.h"
#include "security/pages/password_vault_tool_page.h"

#include <QHash>

namespace tavindo {

ToolBuilder tool_builder(const char* name) {
    static const QHash<QString, ToolBuilder> builders = {
        // Filled as tool pages arrive, e.g. {"create_line_tool", create_line_tool}.
        {"create_date_converter_tool", create_date_converter_tool},
        {"create_unit_converter_tool", create_unit_converter_tool},
        {"create_number_words_tool", create_number_words_tool},
        {"create_password_generator_tool", create_password_generator_tool},
        {"create_password_vault_tool", create_password_vault_tool},
    };
    return builders.value(QString::fromLatin1(name));
}

} // namespace tavindo
