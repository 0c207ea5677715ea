/*
 * Page widget for counting and replacing matches in one text box. Each count or replace click
 * compiles a fresh TextFinder from the find field, the three check boxes and fr_match_limit, so
 * option changes take effect at once. Any UserError from compiling or searching becomes a warning
 * box. A replacement is written back into the same text box, and the copy button copies that box,
 * so the result is whatever the box holds now.
 */
#include "text/pages/find_replace_tool_page.h"

#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "text/pages/text_tool_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tavindo {

FindReplaceToolPage::FindReplaceToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* text_card = new Card(QStringLiteral("متن"));
    fr_text = _make_tool_text_edit(
        QStringLiteral(
            "متن خود را اینجا بنویسید یا از کلیپ‌بورد پیست کنید..."),
        240);
    fr_text->setObjectName(QStringLiteral("fr_text"));
    auto* paste_btn = make_button(QStringLiteral("📋 ورود از کلیپ‌بورد"), ButtonKind::Outlined);
    text_card->add_action(paste_btn);
    text_card->add(fr_text);
    layout->addWidget(text_card, 1);

    auto* replace_card = new Card(QStringLiteral("جایگزینی"));
    fr_find = new QLineEdit;
    fr_find->setObjectName(QStringLiteral("fr_find"));
    fr_find->setPlaceholderText(QStringLiteral("عبارت مورد جست‌وجو..."));
    fr_replace = new QLineEdit;
    fr_replace->setObjectName(QStringLiteral("fr_replace"));
    fr_replace->setPlaceholderText(QStringLiteral("جایگزین با..."));
    fr_case = new QCheckBox(QStringLiteral("حساس به بزرگی/کوچکی حروف"));
    fr_case->setObjectName(QStringLiteral("fr_case"));
    fr_regex = new QCheckBox(QStringLiteral("عبارت باقاعده (Regex)"));
    fr_regex->setObjectName(QStringLiteral("fr_regex"));
    fr_whole_word = new QCheckBox(QStringLiteral("فقط کلمه کامل"));
    fr_whole_word->setObjectName(QStringLiteral("fr_whole_word"));
    fr_count_label = make_label(QString(), QStringLiteral("ResultSmall"), Qt::AlignCenter, true);
    fr_count_label->setObjectName(QStringLiteral("fr_count_label"));
    fr_count_label->hide(); // shown once there is a count
    fr_replace_btn = make_button(QStringLiteral("🔁 جایگزینی همه"), ButtonKind::Filled);
    fr_count_btn = make_button(QStringLiteral("🔎 شمارش موارد"), ButtonKind::Outlined);
    fr_copy_btn = make_button(QStringLiteral("📋 کپی نتیجه"), ButtonKind::Success);
    replace_card->add({field_row(QStringLiteral("پیدا کن:"), {fr_find}),
                       field_row(QStringLiteral("جایگزین کن:"), {fr_replace}),
                       row({fr_case, fr_regex, fr_whole_word, nullptr}, 18), fr_count_label,
                       row({fr_replace_btn, fr_count_btn, fr_copy_btn, nullptr})});
    layout->addWidget(replace_card);

    connect(paste_btn, &QPushButton::clicked, this, &FindReplaceToolPage::paste_find_replace_text);
    connect(fr_replace_btn, &QPushButton::clicked, this, &FindReplaceToolPage::run_find_replace_tool);
    connect(fr_count_btn, &QPushButton::clicked, this, &FindReplaceToolPage::count_find_matches);
    connect(fr_copy_btn, &QPushButton::clicked, this, &FindReplaceToolPage::copy_find_replace_result);
}

FindOptions FindReplaceToolPage::current_find_options() const {
    FindOptions options;
    options.case_sensitive = fr_case->isChecked();
    options.regex = fr_regex->isChecked();
    options.whole_word = fr_whole_word->isChecked();
    return options;
}

// An empty find text is stopped here with a toast, because TextFinder leaves that case to the
// caller. A pattern that fails to compile throws RegexError, which is caught through its base
// UserError and shown in a warning box. The match limit is set before the finder is returned, so
// count and replace both run with the same budget.
std::unique_ptr<TextFinder> FindReplaceToolPage::_build_finder() {
    const QString find = fr_find->text();
    if (find.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("عبارت «پیدا کن» را وارد کنید"), Tone::Warn);
        return nullptr;
    }
    try {
        auto finder = std::make_unique<TextFinder>(find, current_find_options());
        finder->set_match_limit(fr_match_limit);
        return finder;
    } catch (const UserError& e) {
        warn(window(), e.message());
        return nullptr;
    }
}

// The label starts hidden. The first count or replacement reveals it, and from then on it keeps
// the last message.
void FindReplaceToolPage::_show_count(const QString& text) {
    fr_count_label->setText(text);
    fr_count_label->show();
}

// Searching can still throw, for example TooComplex once the match limit is exceeded, so the count
// is guarded apart from compiling.
void FindReplaceToolPage::count_find_matches() {
    const auto finder = _build_finder();
    if (!finder)
        return;
    try {
        _show_count(found_count_text(finder->count(_document_text(fr_text))));
    } catch (const UserError& e) {
        warn(window(), e.message());
    }
}

// replace_all throws BadTemplate for an invalid template even when nothing matches, so that
// warning comes before the no-match check.
void FindReplaceToolPage::run_find_replace_tool() {
    const auto finder = _build_finder();
    if (!finder)
        return;
    ReplaceResult result;
    try {
        result = finder->replace_all(_document_text(fr_text), fr_replace->text());
    } catch (const UserError& e) {
        warn(window(), e.message());
        return;
    }
    // With no matches, the text is left untouched and the count label keeps its earlier message.
    if (result.count == 0) {
        Toast::show_message(app_.window_widget(), QStringLiteral("هیچ موردی برای جایگزینی پیدا نشد"), Tone::Info);
        return;
    }
    // The document's own characters (a no-break space is found as itself and kept where nothing matched); only
    // the changed stretch is rewritten, in one step the user can undo.
    _edit_to_text(fr_text, result.text);
    // The same message goes to the label and to a success toast.
    const QString message = replaced_count_text(result.count);
    _show_count(message);
    Toast::show_message(app_.window_widget(), message, Tone::Success);
}

// Copies the text box itself, which after a replacement holds the result. An empty box gives a
// warning toast and leaves the clipboard as it was.
void FindReplaceToolPage::copy_find_replace_result() {
    const QString text = _document_text(fr_text);
    if (text.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("متنی برای کپی وجود ندارد"), Tone::Warn);
        return;
    }
    QApplication::clipboard()->setText(text);
    Toast::show_message(app_.window_widget(), QStringLiteral("متن کپی شد"));
}

void FindReplaceToolPage::paste_find_replace_text() {
    _paste_clipboard_into(app_, fr_text);
}

// The page is created without a parent; whoever receives it must give it one or delete it.
QWidget* create_find_replace_tool(AppServices& app) {
    return new FindReplaceToolPage(app);
}

} // namespace tavindo
