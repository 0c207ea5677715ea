#pragma once
// Loading text files into text boxes: used by every box in the program that accepts files.

#include <QString>

class QTextEdit;
class QWidget;

namespace tavindo {

// Asks for a text or Word file and loads it into `target`. Returns whether a file was loaded.
bool _open_text_file_into(QTextEdit* target, const QString& title = QStringLiteral("باز کردن فایل متنی"));
// Loads `path` into `target`; a failure shows a warning and leaves the box as it was.
bool _load_text_file_into(QTextEdit* target, const QString& path);

} // namespace tavindo
