// The letter page's recent letters: saving the current letter, the searchable table, reopening a letter or a
// similar new one, copying and deleting.
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"

#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace tavindo {

using namespace letter_page_util;

QWidget* LetterPage::_build_letter_history_card() {
    auto* history_card = new Card(QStringLiteral("نامه\u200cهای اخیر"),
                                  QStringLiteral("نامه\u200cهای ذخیره\u200cشده روی همین کامپیوتر می\u200cمانند و قابل "
                                                 "بازسازی هستند."));
    history_search = line_edit(QStringLiteral("جست\u200cوجو در موضوع، گیرنده، شماره و متن..."));
    history_search->setObjectName(QStringLiteral("Search"));
    history_search->setClearButtonEnabled(true);
    // Five columns, in the same order as the cells written by _refresh_letter_history.
    history_table = new QTableWidget(0, 5);
    history_table->setHorizontalHeaderLabels({QStringLiteral("تاریخ"), QStringLiteral("نوع نامه"),
                                              QStringLiteral("موضوع"), QStringLiteral("گیرنده"),
                                              QStringLiteral("شماره")});
    history_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    history_table->verticalHeader()->setVisible(false);
    // Read-only rows selected whole and one at a time, since every action works on a single letter
    // found through the row's first cell.
    history_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    history_table->setSelectionMode(QAbstractItemView::SingleSelection);
    history_table->setMinimumHeight(200);
    auto* open_history = make_button(QStringLiteral("📂 باز کردن در فرم"), ButtonKind::Filled);
    auto* similar = make_button(QStringLiteral("🧬 ساخت نامه مشابه"), ButtonKind::Outlined,
                                QStringLiteral("همان نامه با شماره و تاریخ تازه"));
    auto* copy_history = make_button(QStringLiteral("📋 کپی متن"), ButtonKind::Outlined);
    auto* del_history = make_button(QStringLiteral("🗑️ حذف"), ButtonKind::Danger);
    history_card->add(history_search);
    history_card->add(history_table);
    history_card->add(row({open_history, similar, copy_history, del_history, nullptr}));
    // The hint's text is set on each refresh, as it depends on whether the book is empty or only
    // the search hides everything.
    history_empty = install_empty_hint(history_table, QString());
    // These four buttons are enabled and disabled together by _sync_letter_history_actions.
    history_actions = {open_history, similar, copy_history, del_history};
    // The actions work on the chosen letter: with none chosen they rest.
    connect(history_table, &QTableWidget::itemSelectionChanged, this, &LetterPage::_sync_letter_history_actions);
    // Every keystroke in the search box rebuilds the whole table.
    connect(history_search, &QLineEdit::textChanged, this, [this] { _refresh_letter_history(); });
    connect(history_table, &QTableWidget::cellDoubleClicked, this, [this] { open_letter_from_history(); });
    connect(open_history, &QPushButton::clicked, this, &LetterPage::open_letter_from_history);
    connect(similar, &QPushButton::clicked, this, &LetterPage::duplicate_letter_from_history);
    connect(copy_history, &QPushButton::clicked, this, &LetterPage::copy_letter_from_history);
    connect(del_history, &QPushButton::clicked, this, &LetterPage::delete_letter_from_history);
    return history_card;
}

// --- History --------------------------------------------------------------------------------------------------

void LetterPage::save_letter_to_history() {
    // Rendering first makes _letter_document match what was typed last; without a template or a
    // rendered document nothing is stored.
    update_letter_preview();
    const LetterTemplate* tpl = _current_letter_template();
    if (!_letter_document || !tpl) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    LetterHistoryItem item = _current_letter_form();
    // Milliseconds become fractional seconds: 1500 ms gives 1.5.
    item.saved_at = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // The stored plain text is what the search looks through and what "copy" puts on the
    // clipboard.
    item.text = letter_plain_text(*_letter_document);
    letter_book.add_history(item);
    _save_letter_book();
    _refresh_letter_history();
    Toast::show_message(app_.window_widget(), QStringLiteral("نامه در تاریخچه ذخیره شد"));
}

QVector<int> LetterPage::_visible_letter_history() const {
    // Matching is a case-insensitive substring test over five fields joined by spaces, so a query
    // can also match across the boundary of two neighbouring fields.
    const QString query = history_search->text().trimmed().toLower();
    QVector<int> shown;
    for (int i = 0; i < letter_book.history.size(); ++i) {
        const LetterHistoryItem& h = letter_book.history[i];
        const QString hay =
            QStringList{h.title, h.subject, h.recipient, h.number, h.text}.join(QLatin1Char(' ')).toLower();
        // An empty query keeps every letter; the result holds indices into letter_book.history in
        // book order.
        if (query.isEmpty() || hay.contains(query))
            shown.append(i);
    }
    return shown;
}

void LetterPage::_refresh_letter_history() {
    const QVector<int> shown = _visible_letter_history();
    // Setting the count to zero first drops every old item before the table is sized again.
    history_table->setRowCount(0);
    history_table->setRowCount(shown.size());
    for (int r = 0; r < shown.size(); ++r) {
        const LetterHistoryItem& h = letter_book.history[shown[r]];
        const QString cells[] = {h.date_text, h.title, h.subject, h.recipient, h.number};
        for (int c = 0; c < 5; ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            // The first cell carries the letter's index in the book, so a filtered row still maps
            // back: with shown = {2, 5}, row 1 stores 5.
            if (c == 0)
                cell->setData(Qt::UserRole, shown[r]);
            history_table->setItem(r, c, cell);
        }
    }
    // The hint tells an empty book apart from a search that matched nothing.
    history_empty->setText(letter_book.history.isEmpty()
                               ? QStringLiteral("هنوز نامه‌ای در تاریخچه نیست؛ «💾 ذخیره در تاریخچه» نامهٔ فعلی را "
                                                "این‌جا نگه می‌دارد تا بعداً دوباره بازش کنید.")
                               : QStringLiteral("نامه‌ای با این جست‌وجو پیدا نشد."));
    // The rows were just replaced, so the buttons are matched to the new selection.
    _sync_letter_history_actions();
}

void LetterPage::_sync_letter_history_actions() {
    const bool chosen = !history_table->selectedItems().isEmpty();
    for (QPushButton* button : qAsConst(history_actions))
        button->setEnabled(chosen);
}

const LetterHistoryItem* LetterPage::_selected_letter_history() {
    // The current row's first cell holds the book index written by the refresh; no row gives a
    // warning, and an index outside the book gives null without one.
    const int r = history_table->currentRow();
    if (r < 0 || !history_table->item(r, 0)) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک نامه را از فهرست انتخاب کنید"), Tone::Warn);
        return nullptr;
    }
    const int index = history_table->item(r, 0)->data(Qt::UserRole).toInt();
    if (index < 0 || index >= letter_book.history.size())
        return nullptr;
    return &letter_book.history[index];
}

void LetterPage::_load_letter_history_item(const LetterHistoryItem& stored, bool fresh) {
    const LetterHistoryItem item = stored; // the book may change below
    // A letter whose template key is unknown is not loaded at all, and the form stays as it was.
    const LetterTemplate* tpl = letter_template_by_key(item.template_key);
    if (!tpl) {
        warn(app_.window_widget(), QStringLiteral("قالب این نامه در این نسخه از برنامه وجود ندارد."));
        return;
    }
    {
        // Search and category change without signals, so the template list is rebuilt once, by the
        // refresh call right after.
        const QSignalBlocker b1(template_search), b2(category_combo);
        template_search->clear();
        select_text(category_combo, tpl->category);
    }
    _refresh_letter_templates();
    // The template is found by its key stored as item data, and set only when it differs from the
    // current one, avoiding a needless change.
    const int tpl_index = template_combo->findData(tpl->key);
    if (tpl_index >= 0 && tpl_index != template_combo->currentIndex())
        template_combo->setCurrentIndex(tpl_index);
    // The profile is chosen only if it still exists in the book, and length and extra position
    // only when they are among the known values; otherwise those combos keep their current choice.
    if (letter_book.profile_named(item.profile))
        select_text(profile_combo, item.profile);
    select_text(tone_combo, item.tone);
    select_text(layout_combo, item.layout);
    if (LETTER_LENGTHS.contains(item.length))
        select_text(length_combo, item.length);
    _set_letter_field_values(item.values);
    // The recipient comes back from the "__" keys that _current_letter_form stores beside the
    // template's field values.
    to_name_edit->setText(item.values.value(QStringLiteral("__to_name")));
    to_title_edit->setText(item.values.value(QStringLiteral("__to_title")));
    to_org_edit->setText(item.values.value(QStringLiteral("__to_org")));
    to_city_edit->setText(item.values.value(QStringLiteral("__to_city")));
    const QString style = item.values.value(QStringLiteral("__to_style"));
    // A letter stored without a style falls back to the combo's first entry.
    if (style.isEmpty())
        to_style_combo->setCurrentIndex(0);
    else
        select_text(to_style_combo, style);
    extra_edit->setPlainText(item.extra);
    if (LETTER_EXTRA_POSITIONS.contains(item.extra_position))
        select_text(extra_position_combo, item.extra_position);
    attachment_edit->setText(item.attachment);
    // The subject box is always emptied, whether the letter is reopened or duplicated.
    subject_edit->clear();
    // A similar letter gets no number and today's date; a reopened one keeps its stored number.
    if (fresh) {
        number_edit->clear();
        fill_letter_today();
    } else {
        number_edit->setText(item.number);
    }
    // The preview is rendered once, after every field is set.
    update_letter_preview();
}

void LetterPage::open_letter_from_history() {
    if (const LetterHistoryItem* item = _selected_letter_history()) {
        _load_letter_history_item(*item, false);
        Toast::show_message(app_.window_widget(), QStringLiteral("نامه در فرم بازسازی شد"), Tone::Info);
    }
}

void LetterPage::duplicate_letter_from_history() {
    if (const LetterHistoryItem* item = _selected_letter_history()) {
        _load_letter_history_item(*item, true);
        Toast::show_message(app_.window_widget(), QStringLiteral("نامه مشابه ساخته شد؛ شماره و تاریخ را بررسی کنید"),
                            Tone::Info);
    }
}

void LetterPage::copy_letter_from_history() {
    if (const LetterHistoryItem* item = _selected_letter_history()) {
        QApplication::clipboard()->setText(item->text);
        Toast::show_message(app_.window_widget(), QStringLiteral("متن نامه کپی شد"));
    }
}

void LetterPage::delete_letter_from_history() {
    const LetterHistoryItem* item = _selected_letter_history();
    if (!item)
        return;
    // The index is taken before the question; the book does not change until the removal below.
    const int index = int(item - letter_book.history.data());
    // A letter without a subject is named by its template title in the question.
    const QString label = item->subject.isEmpty() ? item->title : item->subject;
    if (!ask(app_.window_widget(),
             QStringLiteral("نامه «%1» از تاریخچه حذف شود؟ این کار برگشت\u200cپذیر نیست.").arg(label)))
        return;
    letter_book.history.remove(index);
    _save_letter_book();
    _refresh_letter_history();
    Toast::show_message(app_.window_widget(), QStringLiteral("نامه از تاریخچه حذف شد"), Tone::Info);
}

} // namespace tavindo
