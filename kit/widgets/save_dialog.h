#pragma once
// The save dialog with a default suffix: the dialog adds it to a name typed without one before it checks the
// name, so its own question about replacing a file guards the file that is really written (a suffix added
// after the dialog would replace "x.jpg" unasked when the user typed "x").

#include <QString>

class QWidget;

namespace tavindo {

// `default_suffix` without the dot ("jpg"). Empty result = cancelled. In non-interactive mode (tests) the
// queued save path is taken as get_save_file_name does, and the suffix added to it as the dialog would.
QString get_save_file_name(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                           const QString& default_suffix);

namespace dialog_seams {
// The default suffix of the last save dialog opened through the function above.
QString last_save_suffix();
} // namespace dialog_seams

} // namespace tavindo
