#pragma once
// Shared set-up for widget tests and the screenshot renderer.

#include <QString>

namespace tavindo::test {

// Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME at a fresh temporary folder (before the app exists),
// so tests never read or write the user's settings and data.
void isolate_user_folders();
// Font, theme, right-to-left layout and non-interactive dialogs on the running application.
void prepare_application();
// Processes pending events for about `ms` milliseconds.
void settle(int ms = 50);

} // namespace tavindo::test
