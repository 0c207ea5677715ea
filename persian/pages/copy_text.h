#pragma once
// The copy operation several tool pages share: a text to the clipboard with a toast.

#include <QString>

namespace tavindo {

class AppServices;

// Copies `text` to the clipboard and shows `message` as a toast on the window; does nothing for an empty
// text or the placeholder "—". Returns whether something was copied.
bool _copy_text(AppServices& app, const QString& text, const QString& message);

} // namespace tavindo
