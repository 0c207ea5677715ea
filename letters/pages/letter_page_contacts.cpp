// The letter page's contact book: loading a contact into the form, saving the form as a contact, deleting.
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"

#include "kit/services.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace tavindo {

using namespace letter_page_util;

// --- Contacts -------------------------------------------------------------------------------------------------

void LetterPage::_refresh_letter_contacts() {
    // The label chosen before the rebuild is remembered so the same contact stays chosen after the
    // combo is refilled from letter_book.contacts.
    const QString previous = contact_combo->currentText();
    {
        // Clearing and refilling fire index changes one by one; the blocker keeps those
        // intermediate changes from reaching anything connected to the combo.
        const QSignalBlocker block(contact_combo);
        contact_combo->clear();
        for (const LetterContact& c : letter_book.contacts)
            contact_combo->addItem(c.label);
        // With an empty book a placeholder entry keeps the combo from being empty.
        if (letter_book.contacts.isEmpty())
            contact_combo->addItem(EMPTY_CONTACTS);
        // findText gives -1 when the previous label is gone, as after deleting that contact, so
        // the first entry is chosen instead.
        const int keep = contact_combo->findText(previous);
        contact_combo->setCurrentIndex(keep >= 0 ? keep : 0);
    }
    _refresh_letter_merge_list();
}

void LetterPage::load_letter_contact() {
    // The lookup goes by the combo's text; when no contact carries that label, c is null and a
    // warning ends the load with the form unchanged.
    const LetterContact* c = letter_book.contact_labeled(contact_combo->currentText());
    if (!c) {
        Toast::show_message(app_.window_widget(), QStringLiteral("مخاطبی برای بارگذاری انتخاب نشده است"), Tone::Warn);
        return;
    }
    to_name_edit->setText(c->name);
    to_title_edit->setText(c->title);
    to_org_edit->setText(c->org);
    to_city_edit->setText(c->city);
    select_text(to_style_combo, c->style);
    schedule_letter_preview();
    Toast::show_message(app_.window_widget(), QStringLiteral("مخاطب «%1» بارگذاری شد").arg(c->label));
}

void LetterPage::save_letter_contact() {
    // The recipient fields become a contact; with an empty label it is refused before any name is
    // asked for.
    LetterContact contact = _current_letter_contact();
    if (contact.label.isEmpty()) {
        warn(app_.window_widget(), QStringLiteral("برای ذخیره مخاطب، حداقل نام گیرنده یا سازمان را پر کنید."));
        return;
    }
    bool ok = false;
    // The proposed label can be edited; a cancelled or blank answer stops without touching the
    // book.
    const QString answer = get_text_input(app_.window_widget(), QStringLiteral("ذخیره در دفترچه مخاطبان"),
                                          QStringLiteral("نام این مخاطب در دفترچه:"), contact.label, &ok)
                               .trimmed();
    if (!ok || answer.isEmpty())
        return;
    contact.label = answer;
    // Labels act as keys here: saving under an existing label overwrites that entry in place, and
    // only after confirmation, so this path never adds a second contact with the same label.
    if (LetterContact* existing = letter_book.contact_labeled(answer)) {
        if (!ask(app_.window_widget(), QStringLiteral("مخاطب «%1» از قبل وجود دارد؛ جایگزین شود؟").arg(answer)))
            return;
        *existing = contact;
    } else {
        letter_book.contacts.append(contact);
    }
    _save_letter_book();
    _refresh_letter_contacts();
    // The refresh kept the old selection, so the saved contact is chosen explicitly afterwards.
    select_text(contact_combo, answer);
    Toast::show_message(app_.window_widget(), QStringLiteral("مخاطب در دفترچه ذخیره شد"));
}

void LetterPage::delete_letter_contact() {
    const QString label = contact_combo->currentText();
    LetterContact* c = letter_book.contact_labeled(label);
    if (!c) {
        Toast::show_message(app_.window_widget(), QStringLiteral("مخاطبی برای حذف انتخاب نشده است"), Tone::Warn);
        return;
    }
    if (!ask(app_.window_widget(),
             QStringLiteral("مخاطب «%1» از دفترچه حذف شود؟ این کار برگشت\u200cپذیر نیست.").arg(label)))
        return;
    // The index is the pointer's offset into the vector's storage; the book is not changed between
    // the lookup and this removal, so the pointer still points at the asked-about contact.
    letter_book.contacts.remove(int(c - letter_book.contacts.data()));
    _save_letter_book();
    _refresh_letter_contacts();
    Toast::show_message(app_.window_widget(), QStringLiteral("مخاطب حذف شد"), Tone::Info);
}

} // namespace tavindo
