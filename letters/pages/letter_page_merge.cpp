// The letter page's mail merge: the current letter for every checked contact, each with its own number, one
// file each, on the page's job runner.
#include "letters/letter_merge.h"
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"

#include "common/digits.h"
#include "common/output_files.h"
#include "common/user_error.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <memory>

namespace tavindo {

using namespace letter_page_util;

// Builds the collapsible merge card and stores its widgets in page members. run_letter_merge reads
// them later: merge_list, merge_format, the two check boxes, merge_button, merge_status,
// merge_progress and merge_runner. The card is returned for the caller to place.
QWidget* LetterPage::_build_letter_merge_card() {
    merge_card = new CollapsibleCard(QStringLiteral("ساخت گروهی برای چند مخاطب"), false);
    merge_card->add(make_label(
        QStringLiteral(
            "همین نامه، با همین فرم و همین لحن، برای هر مخاطب انتخاب\u200cشده یک فایل جدا ساخته می\u200cشود. "
            "خروجی ورد و متنی است؛ برای پی\u200cدی\u200cاف و چاپ، نامه هر مخاطب را از دفترچه انتخاب و "
            "جداگانه بگیرید."),
        QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));
    merge_list = new QListWidget;
    merge_list->setMinimumHeight(150);
    // Rows are chosen only through their check boxes, so item selection is switched off.
    merge_list->setSelectionMode(QAbstractItemView::NoSelection);
    merge_card->add(merge_list);
    auto* check_all = make_button(QStringLiteral("انتخاب همه"), ButtonKind::Text);
    auto* uncheck_all = make_button(QStringLiteral("برداشتن همه"), ButtonKind::Text);
    connect(check_all, &QPushButton::clicked, this, [this] { _set_letter_merge_checks(true); });
    connect(uncheck_all, &QPushButton::clicked, this, [this] { _set_letter_merge_checks(false); });
    merge_card->add(row({check_all, uncheck_all, nullptr}));
    merge_format = new QComboBox;
    // Only formats flagged in_window become choices. Each item carries its format as int data,
    // which run_letter_merge turns back into a LetterMergeFormat.
    for (const LetterMergeFormatInfo& format : letter_merge_formats())
        if (format.in_window)
            merge_format->addItem(format.label, int(format.format));
    merge_format->setCurrentIndex(0);
    merge_card->add(field_row(QStringLiteral("قالب خروجی:"), {merge_format, nullptr}));
    merge_number_check = new QCheckBox(QStringLiteral("برای هر نامه یک شماره تازه از پروفایل بگیر"));
    // Numbering is on by default, but run_letter_merge still skips it when no profile is current.
    merge_number_check->setChecked(true);
    merge_history_check = new QCheckBox(QStringLiteral("نامه\u200cها در تاریخچه ذخیره شوند"));
    merge_card->add(merge_number_check);
    merge_card->add(merge_history_check);
    merge_button = make_button(QStringLiteral("📨 ساخت نامه\u200cها"), ButtonKind::Filled);
    merge_status = make_label(QString(), QStringLiteral("Muted"));
    merge_card->add(row({merge_button, merge_status, nullptr}));
    // _new_progress returns the progress widget and the job runner as a pair. The runner's busy()
    // is what keeps a second merge from starting.
    std::tie(merge_progress, merge_runner) = app_._new_progress();
    merge_card->add(merge_progress);
    connect(merge_button, &QPushButton::clicked, this, &LetterPage::run_letter_merge);
    return merge_card;
}

// --- Mail merge -----------------------------------------------------------------------------------------------

void LetterPage::_refresh_letter_merge_list() {
    // Check marks are remembered by label before the list is cleared, so a rebuild after the book
    // changes keeps the same contacts ticked. Contacts sharing a label come back either all
    // checked or all unchecked.
    QSet<QString> checked;
    for (int i = 0; i < merge_list->count(); ++i)
        if (merge_list->item(i)->checkState() == Qt::Checked)
            checked.insert(merge_list->item(i)->text());
    merge_list->clear();
    // One row per contact, in book order; _selected_letter_merge_contacts depends on this when it
    // maps row i to contact i.
    for (const LetterContact& c : letter_book.contacts) {
        auto* item = new QListWidgetItem(c.label, merge_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(c.label) ? Qt::Checked : Qt::Unchecked);
    }
}

// Ticks or clears every row; this backs the check-all and uncheck-all buttons.
void LetterPage::_set_letter_merge_checks(bool checked) {
    for (int i = 0; i < merge_list->count(); ++i)
        merge_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QVector<LetterContact> LetterPage::_selected_letter_merge_contacts() const {
    // Row i is contact i of the book (the list is rebuilt from it): two contacts may share a label.
    QVector<LetterContact> out;
    // Bounding by both counts keeps i inside the book even if the list and the book differ in
    // size.
    for (int i = 0; i < merge_list->count() && i < letter_book.contacts.size(); ++i)
        if (merge_list->item(i)->checkState() == Qt::Checked)
            out.append(letter_book.contacts[i]);
    return out;
}

// Runs in this order: check the template, contacts and runner; ask for a folder; reserve numbers;
// snapshot the page into a setup; render on merge_runner; report in the finish callback. Each
// early return shows a toast, except a cancelled folder dialog and an empty item list.
void LetterPage::run_letter_merge() {
    const LetterTemplate* tpl = _current_letter_template();
    if (!tpl) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    const QVector<LetterContact> contacts = _selected_letter_merge_contacts();
    if (contacts.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("حداقل یک مخاطب را تیک بزنید"), Tone::Warn);
        return;
    }
    // The runner takes one job at a time, so a request made while it is busy is turned away with a
    // warning.
    if (merge_runner->busy()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("یک کار دیگر در جریان است؛ صبر کنید یا لغوش کنید"),
                            Tone::Warn);
        return;
    }
    const QString folder = get_existing_directory(app_.window_widget(), QStringLiteral("پوشه ذخیره نامه\u200cها"),
                                                  app_._default_output_dir());
    if (folder.isEmpty())
        return;
    // The chosen folder becomes the default for later save dialogs.
    app_._remember_output_dir(folder);

    LetterProfile* profile = _current_letter_profile();
    // Numbering needs both the check box and a current profile. Otherwise letter_merge_items
    // receives a null profile.
    const bool numbered = merge_number_check->isChecked() && profile;
    QString number_error;
    // The year and start number are passed as shown on the page. A numbering problem comes back in
    // number_error and is shown as a warning, and the merge goes on with whatever items were
    // returned.
    const QVector<LetterMergeItem> items = letter_merge_items(
        contacts, numbered ? profile : nullptr, year_spin->value(), trimmed_text(number_edit), &number_error);
    if (!number_error.isEmpty())
        warn(app_.window_widget(), number_error);
    // The profile was handed over by non-const pointer, so the book is saved and the summary
    // refreshed. This happens before the empty-items check.
    if (numbered) {
        _save_letter_book();
        _sync_letter_profile_summary();
    }
    if (items.isEmpty())
        return;

    // The worker renders from this snapshot only; changes on the page while it runs do not reach it.
    auto setup = std::make_shared<LetterMergeSetup>();
    setup->tpl = *tpl;
    setup->values = _letter_field_values();
    setup->options.tone_name = tone_combo->currentText();
    // Without a current profile, options.profile keeps its default value.
    if (profile)
        setup->options.profile = *profile;
    setup->options.header = _current_letter_header();
    setup->options.subject_override = subject_edit->text();
    setup->options.extra_paragraph = extra_edit->toPlainText();
    setup->options.extra_position = extra_position_combo->currentText();
    setup->options.length = length_combo->currentText();
    // Reads back the enum value stored as item data in the format combo.
    setup->format = LetterMergeFormat(merge_format->currentData().toInt());
    setup->font_family = APP_FONT_FAMILY;
    setup->folder = folder;
    // to_history and profile_name are taken now and captured by value, so later changes on the
    // page do not change how results are filed.
    const bool to_history = merge_history_check->isChecked();
    const QString profile_name = profile ? profile->name : QString();

    // Read by the GUI thread only after the job's finished signal.
    auto result = std::make_shared<LetterMergeResult>();
    // The worker holds shared pointers to setup and result, plus its own copy of items, so all
    // three stay alive while the job runs. It fills result once at the end and returns an empty
    // variant.
    auto job = std::make_shared<SingleJob>([setup, items, result](SingleJob& self) -> QVariant {
        LetterMergeHooks hooks;
        // The hooks capture self by reference. They are used only inside merge_letters, during
        // which self is alive.
        hooks.should_stop = [&self] { return self.should_stop(); };
        hooks.progress = [&self](int done, int total, const QString& label) { self.report(done, total, label); };
        // Each failed letter is emitted as the job's item_error signal with its label and message;
        // the index argument is not used.
        hooks.failed = [&self](int, const QString& label, const QString& message) {
            emit self.job_signals()->item_error(label, message);
        };
        *result = merge_letters(*setup, items, hooks);
        return QVariant();
    });
    // Shared so the item-error callback that fills it and the finish callback that reads it see
    // the same list.
    auto errors = std::make_shared<QStringList>();
    // items.size() is given as the job's total. The finish callback ignores its own arguments and
    // takes its counts from result.
    merge_runner->start(
        job, items.size(),
        [this, setup, result, errors, to_history, folder, profile_name](int, int, const QVariant&) {
            // For example, 5 letters with 1 failure gives ok 4 and failed 1, and the text shows
            // both counts in Persian digits.
            const int ok = result->made.size();
            const int failed = result->errors.size();
            // History is written only when asked for and when at least one letter was made. The
            // timestamp is seconds since the epoch, as a double.
            if (to_history && ok > 0) {
                add_letter_merge_history(letter_book, *setup, result->made, profile_name,
                                         double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
                _save_letter_book();
                _refresh_letter_history();
            }
            // One summary text goes to the card's status label, a toast (success tone only when
            // nothing failed) and the app's status.
            QString text = persianize_digits(QString::number(ok)) + QStringLiteral(" نامه ساخته شد");
            if (failed > 0)
                text += QStringLiteral(" — ") + persianize_digits(QString::number(failed)) + QStringLiteral(" خطا");
            merge_status->setText(text);
            Toast::show_message(app_.window_widget(), text, failed == 0 ? Tone::Success : Tone::Warn, 5000);
            app_.set_status(text);
            // Pictures left out of a letter are named once, not once per letter.
            QStringList warnings;
            for (const LetterMergeLetter& letter : result->made)
                for (const QString& warning : letter.warnings)
                    if (!warnings.contains(warning))
                        warnings << warning;
            // At most one dialog is shown. The first ten collected errors take precedence over
            // picture warnings. The folder is offered only when there are neither errors nor
            // warnings and something was made.
            if (!errors->isEmpty())
                warn(app_.window_widget(), QStringLiteral("خطاها:\n") + errors->mid(0, 10).join(QLatin1Char('\n')),
                     QStringLiteral("گزارش خطا"));
            else if (!warnings.isEmpty())
                warn(app_.window_widget(), warnings.join(QLatin1Char('\n')), QStringLiteral("تصویر خوانده نشد"));
            else if (ok > 0)
                app_._offer_open_folder(folder);
        },
        {},
        [errors](const QString& item, const QString& message) {
            // Each collected line reads "label: message".
            errors->append(item + QStringLiteral(": ") + message);
        },
        QStringLiteral("در حال ساخت نامه\u200cها..."));
}

} // namespace tavindo
