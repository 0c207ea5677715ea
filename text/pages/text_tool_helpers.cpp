#include "text/pages/text_tool_helpers.h"

#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/feedback.h"

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>
#include <QTextEdit>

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
