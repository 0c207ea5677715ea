// The letter page's draft: the letter being written is kept in the data folder as the user types (written
// once typing pauses, and at closing), and offered at the next start ("ادامهٔ نامهٔ نیمه‌تمام").
#include "letters/letter_draft.h"
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"

#include "common/digits.h"
#include "common/user_error.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "persian/calendars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tavindo {

using namespace letter_page_util;

namespace {

// The same letter, whenever it was written.
bool same_letter(LetterDraft a, LetterDraft b) {
    a.saved_at = b.saved_at = 0.0;
    return a.to_dict() == b.to_dict();
}

// "۲ مرداد ۱۴۰۵، ساعت ۱۴:۰۵"
QString when_text(double saved_at) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(saved_at * 1000.0));
    const Ymd day = gregorian_to_jalali(at.date().year(), at.date().month(), at.date().day());
    return jalali_date_text(day.year, day.month, day.day, true) + QStringLiteral("، ساعت ") +
           persianize_digits(at.time().toString(QStringLiteral("HH:mm")));
}

} // namespace

LetterHistoryItem LetterPage::_current_letter_form() const {
    LetterHistoryItem item;
    if (const LetterTemplate* tpl = _current_letter_template()) {
        item.template_key = tpl->key;
        item.title = tpl->title;
    }
    if (_letter_document) {
        item.subject = _letter_document->subject;
        item.recipient = _letter_document->address_lines.join(QStringLiteral(" — "));
    }
    item.number = trimmed_text(number_edit);
    item.date_text = _letter_date_text();
    item.tone = tone_combo->currentText();
    item.layout = layout_combo->currentText();
    item.length = length_combo->currentText();
    item.profile = profile_combo->currentText();
    item.attachment = trimmed_text(attachment_edit);
    item.extra = extra_edit->toPlainText();
    item.extra_position = extra_position_combo->currentText();
    item.values = _letter_field_values();
    item.values.insert(QStringLiteral("__to_name"), trimmed_text(to_name_edit));
    item.values.insert(QStringLiteral("__to_title"), trimmed_text(to_title_edit));
    item.values.insert(QStringLiteral("__to_org"), trimmed_text(to_org_edit));
    item.values.insert(QStringLiteral("__to_style"), to_style_combo->currentText());
    item.values.insert(QStringLiteral("__to_city"), trimmed_text(to_city_edit));
    return item;
}

LetterDraft LetterPage::_current_letter_draft() const {
    LetterDraft draft;
    draft.form = _current_letter_form();
    draft.subject = subject_edit->text();
    draft.year = year_spin->value();
    draft.month = month_combo->currentIndex() + 1;
    draft.day = day_spin->value();
    draft.spelled_date = spelled_date_check->isChecked();
    for (const QCheckBox* box : attachment_checks)
        if (box->isChecked())
            draft.attachments << box->text();
    draft.attachment_pages = attachment_pages_spin->value();
    draft.manual = manual_check->isChecked();
    draft.manual_text = manual_edit->toPlainText();
    return draft;
}

void LetterPage::_apply_letter_draft(const LetterDraft& draft) {
    draft_armed_ = false; // the form is being filled, not typed into
    _load_letter_history_item(draft.form, false);
    {
        const QSignalBlocker b1(year_spin), b2(month_combo), b3(day_spin);
        if (draft.year > 0) {
            year_spin->setValue(draft.year);
            month_combo->setCurrentIndex(draft.month - 1);
            _sync_letter_day_range();
            day_spin->setValue(draft.day);
        }
    }
    spelled_date_check->setChecked(draft.spelled_date);
    // The boxes and the count without their usual rewrite of the attachment text: the text was kept as typed.
    for (QCheckBox* box : attachment_checks) {
        const QSignalBlocker block(box);
        box->setChecked(draft.attachments.contains(box->text()));
    }
    {
        const QSignalBlocker block(attachment_pages_spin);
        attachment_pages_spin->setValue(draft.attachment_pages);
    }
    attachment_edit->setText(draft.form.attachment);
    subject_edit->setText(draft.subject);
    {
        const QSignalBlocker block(manual_edit);
        manual_edit->setPlainText(draft.manual_text);
    }
    manual_check->setChecked(draft.manual);
    manual_box->setVisible(draft.manual);
    _sync_letter_profile_summary();
    update_letter_preview();
    draft_armed_ = true;
}

void LetterPage::schedule_letter_draft() {
    if (!draft_armed_)
        return;
    draft_dirty_ = true;
    _letter_draft_timer->start();
}

void LetterPage::save_letter_draft_now() {
    if (!draft_dirty_) {
        _letter_draft_timer->stop();
        return;
    }
    // The subject and recipient lines the draft is known by come from the rendered letter: render what was
    // typed last first.
    if (_letter_preview_timer->isActive())
        update_letter_preview();
    _letter_draft_timer->stop();
    draft_dirty_ = false;
    LetterDraft draft = _current_letter_draft();
    try {
        if (same_letter(draft, pristine_draft_)) {
            // Back to the empty form of the start: nothing to continue next time (an offered draft stays).
            if (!offered_draft || draft_written_)
                remove_letter_draft(letter_draft_file);
            return;
        }
        draft.saved_at = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        save_letter_draft(letter_draft_file, draft);
        draft_written_ = true;
    } catch (const UserError& e) {
        // Said once in the footer: typing goes on, the next pause tries again.
        draft_dirty_ = true;
        app_.set_status(QStringLiteral("نامهٔ نیمه\u200cتمام ذخیره نشد: ") + e.message(), 0);
    }
}

void LetterPage::_build_letter_draft_offer(QVBoxLayout* layout) {
    letter_draft_file = letter_draft_path(app_.data_dir());
    _letter_draft_timer = new QTimer(this);
    _letter_draft_timer->setSingleShot(true);
    _letter_draft_timer->setInterval(LETTER_DRAFT_DELAY_MS);
    connect(_letter_draft_timer, &QTimer::timeout, this, &LetterPage::save_letter_draft_now);
    // Closing the window (or quitting from anywhere) writes what the last pause has not written yet.
    connect(&app_.events(), &AppEvents::closing, this, &LetterPage::save_letter_draft_now);

    offered_draft = load_letter_draft(letter_draft_file);
    draft_offer = new Banner(QString(), Tone::Info);
    auto* continue_button = make_button(QStringLiteral("ادامهٔ نامهٔ نیمه\u200cتمام"), ButtonKind::Filled);
    auto* discard_button = make_button(QStringLiteral("شروع نامهٔ تازه"), ButtonKind::Text,
                                       QStringLiteral("نامهٔ نیمه\u200cتمام کنار گذاشته می\u200cشود"));
    if (auto* box = qobject_cast<QBoxLayout*>(draft_offer->layout())) {
        box->addWidget(continue_button, 0, Qt::AlignVCenter);
        box->addWidget(discard_button, 0, Qt::AlignVCenter);
    }
    connect(continue_button, &QPushButton::clicked, this, &LetterPage::continue_letter_draft);
    connect(discard_button, &QPushButton::clicked, this, &LetterPage::discard_letter_draft_offer);
    layout->addWidget(draft_offer);
    _show_letter_draft_offer();
}

void LetterPage::_show_letter_draft_offer() {
    if (!offered_draft) {
        draft_offer->hide();
        return;
    }
    draft_offer->set_text(QStringLiteral("نامهٔ «%1» نیمه\u200cتمام مانده است (آخرین تغییر: %2). می\u200cخواهید "
                                         "همان را ادامه دهید؟")
                              .arg(offered_draft->label(), when_text(offered_draft->saved_at)));
    draft_offer->show();
}

void LetterPage::_arm_letter_draft() {
    pristine_draft_ = _current_letter_draft();
    draft_armed_ = true;
}

void LetterPage::continue_letter_draft() {
    if (!offered_draft)
        return;
    // What was typed since the start is the newest letter: replacing it is asked, never done silently.
    if (draft_written_ &&
        !ask(app_.window_widget(),
             QStringLiteral("نامه\u200cای که اکنون در فرم است جای خود را به نامهٔ نیمه\u200cتمام می\u200cدهد و "
                            "تغییرهای آن از دست می\u200cرود. ادامه می\u200cدهید؟"),
             QStringLiteral("ادامهٔ نامهٔ نیمه\u200cتمام")))
        return;
    const LetterDraft draft = *offered_draft;
    offered_draft.reset();
    draft_offer->hide();
    _apply_letter_draft(draft);
    // The continued letter is the draft now.
    draft_dirty_ = true;
    save_letter_draft_now();
    Toast::show_message(app_.window_widget(), QStringLiteral("نامهٔ نیمه\u200cتمام در فرم بازگشت"), Tone::Info);
}

void LetterPage::discard_letter_draft_offer() {
    if (!offered_draft)
        return;
    offered_draft.reset();
    draft_offer->hide();
    // A letter begun since the start already took the draft's place; otherwise the old draft goes.
    if (!draft_written_)
        remove_letter_draft(letter_draft_file);
}

} // namespace tavindo
