#pragma once
// Optional parts whose presence only the program knows at run time (the kit cannot look them up itself).

#include <QString>
#include <functional>

namespace tavindo {

// From now on module_installed(component) answers with check() (asked each time, never cached). The window
// registers the picture core's HEIF check ("heif") this way, so the kit need not depend on the picture core.
void set_module_check(const QString& component, std::function<bool()> check);

} // namespace tavindo
