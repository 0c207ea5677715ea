#pragma once
// Start-up pieces of the program's look that the window and the tests share.

class QWidget;

namespace tavindo {

// Loads Qt's own Persian texts (standard buttons, context menus) into the running application; false when the
// translation files are missing.
bool install_qt_translations();
// Shows `widget` (a text box) in app_font(point_size): the style sheet's general font size would win over setFont.
void use_app_font(QWidget* widget, double point_size);

} // namespace tavindo
