#pragma once
// Small pieces the text tool pages share.

#include <QString>

class QTextEdit;
class QPlainTextEdit;

namespace tavindo {

class AppServices;

// Replaces the box's text with the clipboard's text (undoable); an empty clipboard leaves the box alone and
// says so. Returns whether the box changed.
bool _paste_clipboard_into(AppServices& app, QTextEdit* target);
// Replaces the whole text of the box in one undoable step.
void _replace_all_text(QTextEdit* target, const QString& text);
// The right-to-left plain-text box of the text tools.
QTextEdit* _make_tool_text_edit(const QString& placeholder, int min_height, bool read_only = false);

} // namespace tavindo
