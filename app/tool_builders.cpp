// Maps builder names of the catalogue to the page classes that exist in this build.
#include "app/tool_registry.h"

#include <QHash>

namespace tavindo {

ToolBuilder tool_builder(const char* name) {
    static const QHash<QString, ToolBuilder> builders = {
        // Filled as tool pages arrive, e.g. {"create_line_tool", create_line_tool}.
    };
    return builders.value(QString::fromLatin1(name));
}

} // namespace tavindo
