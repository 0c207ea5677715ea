// The letter page's sender profiles: the dialog run, adding, editing and deleting.
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"
#include "letters/pages/letter_profile_dialog.h"

#include "kit/services.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"

#include <QComboBox>

namespace tavindo {

using namespace letter_page_util;

// Returns the dialog's profile, or nullopt when the dialog is not accepted or the name is empty. A
// set profile_dialog_hook answers in place of the user; in noninteractive mode without a hook, the
// dialog counts as declined.
std::optional<LetterProfile> LetterPage::_letter_profile_dialog(const LetterProfile* profile) {
    LetterProfileDialog dialog(profile, app_.window_widget());
    bool accepted = false;
    if (profile_dialog_hook)
        accepted = profile_dialog_hook(dialog);
    else if (!dialog_seams::noninteractive())
        accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return std::nullopt;
    LetterProfile result = dialog.result_profile();
    if (result.name.isEmpty()) {
        warn(app_.window_widget(), QStringLiteral("نام پروفایل نمی\u200cتواند خالی باشد."));
        return std::nullopt;
    }
    return result;
}

void LetterPage::add_letter_profile() {
    auto made = _letter_profile_dialog(nullptr);
    if (!made)
        return;
    // Profile names stay unique: a new profile whose name is already in the book is refused before
    // it is appended.
    if (letter_book.profile_named(made->name)) {
        warn(app_.window_widget(), QStringLiteral("پروفایلی با همین نام از قبل وجود دارد."));
        return;
    }
    letter_book.profiles.append(*made);
    _save_letter_book();
    _refresh_letter_profiles();
    select_text(profile_combo, made->name);
    Toast::show_message(app_.window_widget(), QStringLiteral("پروفایل اضافه شد"));
}

void LetterPage::edit_letter_profile() {
    LetterProfile* current = _current_letter_profile();
    if (!current) {
        Toast::show_message(app_.window_widget(), QStringLiteral("پروفایلی برای ویرایش وجود ندارد"), Tone::Warn);
        return;
    }
    // current points into the profile storage, so its offset from data() is its index; it is taken
    // before the dialog runs.
    const int index = int(current - letter_book.profiles.data());
    auto edited = _letter_profile_dialog(current);
    if (!edited)
        return;
    const LetterProfile* same = letter_book.profile_named(edited->name);
    // A matching name is allowed when it belongs to the profile being edited, so saving without
    // renaming works.
    if (same && same != &letter_book.profiles[index]) {
        warn(app_.window_widget(), QStringLiteral("پروفایلی با همین نام از قبل وجود دارد."));
        return;
    }
    letter_book.replace_profile(index, *edited);
    _save_letter_book();
    {
        // The rename is done with signals blocked, so the text change alone fires no combo
        // handlers before the full refresh.
        const QSignalBlocker block(profile_combo);
        profile_combo->setItemText(index, edited->name);
    }
    _refresh_letter_profiles();
    select_text(profile_combo, edited->name);
    _sync_letter_profile_summary();
    Toast::show_message(app_.window_widget(), QStringLiteral("پروفایل ذخیره شد"));
}

void LetterPage::delete_letter_profile() {
    LetterProfile* current = _current_letter_profile();
    if (!current)
        return;
    // At least one profile must remain, so the last one cannot be deleted.
    if (letter_book.profiles.size() <= 1) {
        warn(app_.window_widget(), QStringLiteral("حداقل یک پروفایل باید باقی بماند."));
        return;
    }
    const QString name = current->name;
    if (!ask(app_.window_widget(), QStringLiteral("پروفایل «%1» حذف شود؟ این کار برگشت\u200cپذیر نیست.").arg(name)))
        return;
    // The index is the pointer's offset into the profile storage, as in the edit path.
    letter_book.profiles.remove(int(current - letter_book.profiles.data()));
    _save_letter_book();
    _refresh_letter_profiles();
    Toast::show_message(app_.window_widget(), QStringLiteral("پروفایل حذف شد"), Tone::Info);
}

} // namespace tavindo
