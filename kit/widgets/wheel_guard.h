#pragma once
// The mouse wheel on scrolling pages.

namespace tavindo {

// Installs, once, the application-wide wheel guard: a wheel over a combo box, spin box or slider that the
// user has not clicked into scrolls the area around it instead of changing its value (a wheel passing over
// a control while scrolling a page must never change a setting). Once the control has focus the wheel
// changes it as usual; outside a scrolling area nothing changes. Call at start-up, after the QApplication
// exists.
void install_wheel_guard();

} // namespace tavindo
