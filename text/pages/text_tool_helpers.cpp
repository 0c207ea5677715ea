/*
 * Lets the text tool pages read and rewrite a QTextEdit as plain text through QTextCursor edit
 * blocks, so each change is one undo step. _document_text gives the characters and offsets that
 * _edit_to_text expects back, _paste_clipboard_into builds on _replace_all_text, and
 * _make_tool_text_edit sets up the right-to-left boxes these helpers work on.
 */
#include "text/pages/text_tool_helpers.h"

#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/feedback.h"

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace tavindo {

bool _paste_clipboard_into(AppServices& app, QTextEdit* target) {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) {
        Toast::show_message(app.window_widget(), QStringLiteral("کلیپ‌بورد متنی ندارد"), Tone::Warn);
        return false;
    }
    _replace_all_text(target, text);
    return true;
}

void _replace_all_text(QTextEdit* target, const QString& text) {
    QTextCursor cursor(target->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

QString _document_text(const QTextEdit* source) {
    QString text = source->document()->toRawText();
    // toRawText ends paragraphs with U+2029; turning each into '\n' keeps one unit per cursor
    // position, so indexes into the result still line up with the document.
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    return text;
}

void _edit_to_text(QTextEdit* target, const QString& text) {
    const QString old = _document_text(target);
    int prefix = 0;
    const int shorter = std::min(old.size(), text.size());
    while (prefix < shorter && old.at(prefix) == text.at(prefix))
        ++prefix;
    // The suffix stops where the prefix ends, so the two stretches never overlap: old "aa", new
    // "aaa" gives prefix 2, suffix 0 and inserts one "a" at 2; old "abcd", new "abXd" gives prefix
    // 2, suffix 1 and replaces "c" with "X".
    int suffix = 0;
    while (suffix < shorter - prefix && old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    // Identical text makes no edit, so no empty undo step is recorded.
    if (prefix == old.size() && prefix == text.size())
        return;
    QTextCursor cursor(target->document());
    cursor.beginEditBlock();
    cursor.setPosition(prefix);
    cursor.setPosition(old.size() - suffix, QTextCursor::KeepAnchor);
    cursor.insertText(text.mid(prefix, text.size() - suffix - prefix));
    cursor.endEditBlock();
}

QTextEdit* _make_tool_text_edit(const QString& placeholder, int min_height, bool read_only) {
    auto* edit = new QTextEdit;
    edit->setAcceptRichText(false);
    edit->setLayoutDirection(Qt::RightToLeft);
    edit->setFont(app_font(12));
    edit->setMinimumHeight(min_height);
    edit->setPlaceholderText(placeholder);
    edit->setReadOnly(read_only);
    return edit;
}

} // namespace tavindo
