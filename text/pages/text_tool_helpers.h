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
// The box's characters exactly as the document holds them (a no-break space stays U+00A0, which
// toPlainText() turns into a space); paragraph ends as "\n". Offsets are the document's cursor positions.
QString _document_text(const QTextEdit* source);
// Makes the box hold `text` (which came from _document_text plus some changes) in one undoable step that
// touches only the stretch from the first to the last changed character.
void _edit_to_text(QTextEdit* target, const QString& text);
// The right-to-left plain-text box of the text tools.
QTextEdit* _make_tool_text_edit(const QString& placeholder, int min_height, bool read_only = false);

} // namespace tavindo
