/*
 * Builds the number-words page with two independent converters: a number edit plus a unit combo
 * that drive run_number_to_words, and a words edit that drives run_words_to_number. Each run
 * records whether its label now holds a real result in _words_shown_valid or _number_shown_valid,
 * then calls _sync_copy_buttons. That method enables a copy button only for a valid result of
 * non-blank input. The copy slots check the same flags again before they copy, so a direct call
 * cannot copy an error text for non-blank input.
 */
#include "persian/pages/number_words_tool_page.h"

#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/kit.h"
#include "persian/number_words.h"
#include "persian/pages/copy_text.h"
#include "kit/widgets/feedback.h"
#include "common/user_error.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavindo {

namespace {

QLabel* result_label(const QString& text, const QString& role) {
    QLabel* label = make_label(text, role, Qt::AlignCenter, true);
    // Lets the user select part of a result with the mouse; the copy buttons copy the whole label.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Numbers are typed and read from the right edge, whatever script they are typed in.
QLineEdit* number_edit() {
    auto* edit = new QLineEdit;
    // AlignAbsolute makes AlignRight mean the physical right edge even when the layout direction
    // is right-to-left.
    edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    edit->setClearButtonEnabled(true);
    return edit;
}

} // namespace

NumberWordsToolPage::NumberWordsToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // Number to words.
    auto* input_card = new Card(QStringLiteral("عدد"));
    nw_input = number_edit();
    nw_input->setObjectName(QStringLiteral("nw_input"));
    nw_input->setPlaceholderText(QStringLiteral("مثال: 1250000 یا ۱۲۵۰۰۰۰ یا 12.5"));
    nw_unit = new QComboBox;
    nw_unit->setObjectName(QStringLiteral("nw_unit"));
    nw_unit->addItems(NUMBER_WORD_UNITS);
    nw_unit->setMinimumWidth(180);
    input_card->add(
        {field_row(QStringLiteral("عدد:"), {nw_input}), field_row(QStringLiteral("واحد:"), {nw_unit, nullptr})});
    layout->addWidget(input_card);

    auto* result_card = new Card(QStringLiteral("نتیجه"));
    nw_words_label = result_label(QStringLiteral("—"), QStringLiteral("Result"));
    nw_grouped_label = result_label(QString(), QStringLiteral("ResultSmall"));
    nw_grouped_label->hide(); // shown with a number only
    nw_copy_words_btn = make_button(QStringLiteral("📋 کپی حروف"), ButtonKind::Filled);
    nw_copy_grouped_btn = make_button(QStringLiteral("📋 کپی عدد سه‌رقمی‌شده"), ButtonKind::Outlined);
    result_card->add({nw_words_label, nw_grouped_label, row({nw_copy_words_btn, nw_copy_grouped_btn, nullptr})});
    layout->addWidget(result_card);

    layout->addWidget(new Banner(
        QStringLiteral("اعداد فارسی، عربی و جداکننده هزارگان («،» یا «,») به‌طور خودکار شناسایی می‌شوند. اعشار هم "
                       "پشتیبانی می‌شود؛ مثلاً ۱۲.۵ می‌شود «دوازده و پنج دهم»."),
        Tone::Info));

    // Words to number.
    auto* words_card =
        new Card(QStringLiteral("حروف به عدد"), QStringLiteral("عکس همان کار: «بیست و پنج میلیون» ← ۲۵۰۰۰۰۰۰"));
    nw_words_input = new QLineEdit;
    nw_words_input->setObjectName(QStringLiteral("nw_words_input"));
    nw_words_input->setPlaceholderText(QStringLiteral("مثال: بیست و پنج میلیون ریال"));
    nw_words_input->setClearButtonEnabled(true);
    nw_number_label = result_label(QStringLiteral("—"), QStringLiteral("Result"));
    nw_copy_number_btn = make_button(QStringLiteral("📋 کپی عدد"), ButtonKind::Filled);
    words_card->add(
        {field_row(QStringLiteral("حروف:"), {nw_words_input}), nw_number_label, row({nw_copy_number_btn, nullptr})});
    layout->addWidget(words_card);
    layout->addStretch(1);

    connect(nw_input, &QLineEdit::textChanged, this, &NumberWordsToolPage::run_number_to_words);
    // qOverload<int> picks the int overload of currentIndexChanged, so changing the unit reruns
    // the conversion of the current number.
    connect(nw_unit, qOverload<int>(&QComboBox::currentIndexChanged), this, &NumberWordsToolPage::run_number_to_words);
    connect(nw_words_input, &QLineEdit::textChanged, this, &NumberWordsToolPage::run_words_to_number);
    connect(nw_copy_words_btn, &QPushButton::clicked, this, &NumberWordsToolPage::copy_words);
    connect(nw_copy_grouped_btn, &QPushButton::clicked, this, &NumberWordsToolPage::copy_grouped);
    connect(nw_copy_number_btn, &QPushButton::clicked, this, &NumberWordsToolPage::copy_number);
    // Both inputs start empty, so this first sync leaves all three copy buttons disabled.
    _sync_copy_buttons();
}

void NumberWordsToolPage::_sync_copy_buttons() {
    // The words buttons need a valid result and non-blank input. The grouped button also needs
    // grouped text, because the grouped label can be empty even for a valid number.
    const bool words = _words_shown_valid && !nw_input->text().trimmed().isEmpty();
    nw_copy_words_btn->setEnabled(words);
    nw_copy_grouped_btn->setEnabled(words && !nw_grouped_label->text().isEmpty());
    nw_copy_number_btn->setEnabled(_number_shown_valid && !nw_words_input->text().trimmed().isEmpty());
}

void NumberWordsToolPage::run_number_to_words() {
    // number_words_view returns the words, the grouped form and a validity flag. The grouped label
    // is shown only while it has text.
    const NumberWordsView view = number_words_view(nw_input->text(), nw_unit->currentText());
    _words_shown_valid = view.valid;
    nw_words_label->setText(view.words);
    nw_grouped_label->setText(view.grouped);
    nw_grouped_label->setVisible(!view.grouped.isEmpty());
    _sync_copy_buttons();
}

void NumberWordsToolPage::run_words_to_number() {
    const QString input = nw_words_input->text();
    // The label text comes from words_number_view, but validity is decided separately. The same
    // input is parsed again with persian_words_to_number, and a UserError marks it invalid; the
    // parsed value itself is discarded. The flag is set to true before the try, so only a thrown
    // error clears it.
    QString shown = words_number_view(input);
    _number_shown_valid = true;
    try {
        persian_words_to_number(input);
    } catch (const UserError&) {
        _number_shown_valid = false; // the label holds the reading error, not a number
    }
    nw_number_label->setText(shown);
    _sync_copy_buttons();
}

void NumberWordsToolPage::copy_words() {
    // Refuses with a warning toast when the label holds an error for non-blank input; otherwise it
    // copies the label text as shown.
    if (!_words_shown_valid && !nw_input->text().trimmed().isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("عدد واردشده معتبر نیست؛ چیزی کپی نشد"), Tone::Warn);
        return;
    }
    _copy_text(app_, nw_words_label->text(), QStringLiteral("حروف کپی شد"));
}

void NumberWordsToolPage::copy_grouped() {
    if (!_words_shown_valid && !nw_input->text().trimmed().isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("عدد واردشده معتبر نیست؛ چیزی کپی نشد"), Tone::Warn);
        return;
    }
    _copy_text(app_, nw_grouped_label->text(), QStringLiteral("عدد کپی شد"));
}

void NumberWordsToolPage::copy_number() {
    // The same guard as copy_words, using the words-to-number flag and input.
    if (!_number_shown_valid && !nw_words_input->text().trimmed().isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("این عبارت عدد خوانده نشد؛ چیزی کپی نشد"), Tone::Warn);
        return;
    }
    _copy_text(app_, nw_number_label->text(), QStringLiteral("عدد کپی شد"));
}

QWidget* create_number_words_tool(AppServices& app) {
    return new NumberWordsToolPage(app);
}

} // namespace tavindo
