// The letter page: composing, numbering, attachments, manual edit, history and the mail merge.

#include "letters/pages/letter_page.h"
#include "tests/support/fake_app.h"
#include "tests/support/page_helpers.h"

#include "common/digits.h"
#include "kit/settings.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "letters/letter_pages.h"
#include "letters/letter_render.h"
#include "letters/pages/letter_printing.h"
#include "tests/letters/letter_test_util.h"
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace tavindo::test {
namespace {

// Each test gets its own FakeApp and an "out" folder under its path as output_dir, which the
// export and merge tests write into.
class LetterPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_feedback();
        dialog_seams::set_noninteractive(true);
        window = std::make_unique<FakeApp>();
        window->output_dir = window->path(QStringLiteral("out"));
        QDir().mkpath(window->output_dir);
    }
    void TearDown() override { Toast::dismiss_all(); }
    LetterPage* make_page() {
        page = window->host(new LetterPage(*window));
        return page;
    }
    // Builds a contact whose label and organisation are the same text; merge file names start with
    // the label, e.g. label "الف" gives "الف — <subject>.docx".
    LetterContact contact(const QString& label) {
        LetterContact c;
        c.label = label;
        c.org = label;
        c.title = QStringLiteral("مدیرعامل");
        return c;
    }

    std::unique_ptr<FakeApp> window;
    LetterPage* page = nullptr;
};

TEST_F(LetterPageTest, StartsOnTheFirstTemplateWithAProfileAndAPreview) {
    make_page();
    // A new page selects the first entry of letter_templates() and the default profile, builds a
    // document, shows it, and builds an input per template field.
    ASSERT_NE(page->_current_letter_template(), nullptr);
    EXPECT_EQ(page->_current_letter_template()->key, letter_templates().first().key);
    EXPECT_EQ(page->profile_combo->currentText(), QStringLiteral("پروفایل من"));
    ASSERT_TRUE(page->_letter_document);
    EXPECT_FALSE(page->paper->toPlainText().trimmed().isEmpty());
    EXPECT_FALSE(page->_letter_field_widgets.isEmpty());
}

TEST_F(LetterPageTest, TypingOnlySchedulesTheRenderWhichRunsWhenTheTimerFires) {
    make_page();
    // Forces a render first so that before is the current preview and any later change can only
    // come from the timer.
    page->update_letter_preview();
    const QString before = page->paper->toPlainText();
    type_text(page->subject_edit, QStringLiteral("موضوع تازه"));
    // Nothing was rendered while typing: the preview waits for the timer.
    EXPECT_TRUE(page->_letter_preview_timer->isActive());
    EXPECT_EQ(page->paper->toPlainText(), before);
    ASSERT_TRUE(wait_until([&] { return page->paper->toPlainText().contains(QStringLiteral("موضوع تازه")); }));
    // After firing, the timer is no longer active, so one pause gives one render.
    EXPECT_FALSE(page->_letter_preview_timer->isActive());
}

TEST_F(LetterPageTest, AutoNumberTakesTheCounterAndNeverLowersIt) {
    make_page();
    // Counter 12 in year 1405 gives the number 1405/0012 in Persian digits, the counter padded to
    // four places, and the counter moves on to 13.
    page->letter_book.profiles[0].next_number = 12;
    page->year_spin->setValue(1405);
    page->assign_letter_number();
    EXPECT_EQ(page->number_edit->text(), QStringLiteral("۱۴۰۵/۰۰۱۲"));
    EXPECT_EQ(page->letter_book.profiles[0].next_number, 13);
    EXPECT_TRUE(page->profile_summary->text().contains(QStringLiteral("شماره بعدی: ۱۴۰۵/۰۰۱۳")));
    // Saved at once.
    LetterBook stored(page->letter_book.path);
    stored.load(false);
    ASSERT_EQ(stored.profiles.size(), 1);
    EXPECT_EQ(stored.profiles[0].next_number, 13);
}

TEST_F(LetterPageTest, AttachmentBoxesAndPagesWriteTheAttachmentText) {
    make_page();
    // Each case lists checked box indexes and a page count with the text they produce: names
    // joined by "، ", then " — n برگ" when pages are above 0, and nothing when both are empty.
    struct Case {
        QList<int> checked;
        int pages;
        QString expected;
    } cases[] = {
        {{0, 1}, 3, QStringLiteral("قرارداد، فاکتور — ۳ برگ")},
        {{}, 0, QString()},
        {{}, 2, QStringLiteral("۲ برگ")},
        {{4}, 0, QStringLiteral("صورت\u200cجلسه")},
    };
    for (const Case& c : cases) {
        // Every box is set in each case, so checks from the previous case do not carry over.
        for (int i = 0; i < page->attachment_checks.size(); ++i)
            page->attachment_checks[i]->setChecked(c.checked.contains(i));
        page->attachment_pages_spin->setValue(c.pages);
        // Read with no event loop run, so the text is updated directly by the box and spin
        // signals.
        EXPECT_EQ(page->attachment_edit->text(), c.expected);
    }
}

TEST_F(LetterPageTest, DayStopsAtTheLengthOfTheMonth) {
    make_page();
    // Year 1403, month index 0 and day 31 set up a day that later months cannot hold.
    page->year_spin->setValue(1403);
    page->month_combo->setCurrentIndex(0);
    page->day_spin->setValue(31);
    page->month_combo->setCurrentIndex(7); // Aban
    // Moving to a 30-day month lowers both the maximum and the day itself, 31 → 30, rather than
    // resetting the day.
    EXPECT_EQ(page->day_spin->maximum(), 30);
    EXPECT_EQ(page->day_spin->value(), 30);
    // 1404 is not a leap year, so its last month (index 11) has 29 days and the day 30 is lowered
    // to 29.
    page->year_spin->setValue(1404); // not leap
    page->month_combo->setCurrentIndex(11);
    EXPECT_EQ(page->day_spin->value(), 29);
}

TEST_F(LetterPageTest, ManualEditReplacesTheBodyUntilResetOrEmptied) {
    make_page();
    page->manual_check->setChecked(true);
    ASSERT_FALSE(page->manual_edit->toPlainText().isEmpty()); // filled from the template
    // Blank lines separate paragraphs and each is trimmed: this text gives two paragraphs, the
    // empty line dropped and the spaces around the second removed.
    page->manual_edit->setPlainText(QStringLiteral("بند یک\n\n  بند دو  "));
    page->update_letter_preview();
    ASSERT_TRUE(page->_letter_document);
    EXPECT_EQ(page->_letter_document->paragraphs, (QStringList{QStringLiteral("بند یک"), QStringLiteral("بند دو")}));
    // While the manual text stands in for the body, the template's missing fields are not
    // reported.
    EXPECT_TRUE(page->_letter_document->missing_fields.isEmpty());
    // A form change still reaches the subject but not the body.
    page->subject_edit->setText(QStringLiteral("موضوع دستی"));
    page->update_letter_preview();
    EXPECT_EQ(page->_letter_document->subject, QStringLiteral("موضوع دستی"));
    EXPECT_EQ(page->_letter_document->paragraphs.size(), 2);
    // Reset puts the template text back, one line per paragraph line.
    page->reset_letter_manual_text();
    // The document built with false serves as the template's own body, the reference that reset
    // and emptying are compared with.
    const auto plain = page->_build_letter_document(false);
    QStringList lines;
    for (const QString& p : plain->paragraphs)
        lines << p.split(QLatin1Char('\n'));
    EXPECT_EQ(page->manual_edit->toPlainText(), plain->paragraphs.join(QLatin1Char('\n')));
    // Reset joins the paragraphs with newlines and the preview then takes each line as a
    // paragraph, so paragraphs of 3 and 2 lines come back as 5 paragraphs.
    EXPECT_EQ(page->_letter_document->paragraphs.size(), lines.size());
    // Emptying the edit returns to the template body although the box stays checked.
    page->manual_edit->clear();
    page->update_letter_preview();
    // An empty manual text falls back to the template body even with manual_check still checked.
    EXPECT_EQ(page->_letter_document->paragraphs, plain->paragraphs);
}

TEST_F(LetterPageTest, NoMatchingTemplateLeavesEverythingEmptyAndOutputsRefuse) {
    make_page();
    // A search that matches no template leaves the combo with one placeholder entry and no field
    // inputs.
    page->template_search->setText(QStringLiteral("zzzqqq"));
    EXPECT_EQ(page->template_combo->count(), 1);
    EXPECT_EQ(page->template_combo->currentText(), QStringLiteral("نامه\u200cای با این نام پیدا نشد"));
    EXPECT_TRUE(page->_letter_field_widgets.isEmpty());
    page->copy_letter_text();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("ابتدا نوع نامه را انتخاب کنید"), QStringLiteral("warn")));
    // The clipboard still holds the UNTOUCHED marker, so the refusal came before any copy, even of
    // an empty text.
    EXPECT_EQ(clipboard_text(), UNTOUCHED);
    EXPECT_TRUE(page->paper->toPlainText().trimmed().isEmpty());
}

TEST_F(LetterPageTest, TxtExportWritesABomFileNamedAfterTheSubject) {
    make_page();
    // A subject with characters not allowed in file names; the save seam supplies the path, so the
    // file is looked for there.
    page->subject_edit->setText(QStringLiteral("قرارداد/شماره:۲"));
    dialog_seams::set_next_save_path(window->path(QStringLiteral("out/letter")));
    page->export_letter_txt();
    // The path was given without an extension and the file is found with .txt added.
    QFile file(window->path(QStringLiteral("out/letter.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file begins with the UTF-8 byte order mark EF BB BF.
    EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBF"));
    const auto saves = shown_of(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(last_toast().first.contains(QStringLiteral("ذخیره شد")));
}

TEST_F(LetterPageTest, SendAndCopyUseThePlainText) {
    make_page();
    page->copy_letter_text();
    // Copy and send both take letter_plain_text of the current document, so both outputs match the
    // same text.
    EXPECT_EQ(clipboard_text(), letter_plain_text(*page->_letter_document));
    page->send_letter_to_text_page();
    ASSERT_EQ(window->sent_texts.size(), 1);
    EXPECT_EQ(window->sent_texts[0], letter_plain_text(*page->_letter_document));
}

TEST_F(LetterPageTest, HistoryReopensTheLetterOrASimilarOneWithoutNumber) {
    make_page();
    page->to_org_edit->setText(QStringLiteral("شرکت نمونه"));
    page->number_edit->setText(QStringLiteral("۱۴۰۵/۰۰۱۲"));
    page->extra_edit->setPlainText(QStringLiteral("متن خودم"));
    const QString key = page->_letter_field_order.value(0);
    if (auto* edit = qobject_cast<QLineEdit*>(page->_letter_field_widgets.value(key)))
        edit->setText(QStringLiteral("مقدار"));
    // The saved entry holds the template, recipient, number, extra text and field value checked
    // below.
    page->save_letter_to_history();
    ASSERT_EQ(page->letter_book.history.size(), 1);
    ASSERT_EQ(page->history_table->rowCount(), 1);

    // Everything is changed, the template search included, so each value checked after reopening
    // must come from the history entry.
    page->template_search->setText(QStringLiteral("zzzqqq"));
    page->to_org_edit->clear();
    page->number_edit->clear();
    page->extra_edit->clear();
    // Flips the day between 1 and 2 so it differs from the saved one; reopening must leave this
    // day as it is.
    page->day_spin->setValue(page->day_spin->value() == 1 ? 2 : 1);
    const int shown_day = page->day_spin->value();

    page->history_table->setCurrentCell(0, 0);
    page->open_letter_from_history();
    EXPECT_EQ(page->_current_letter_template()->key, page->letter_book.history[0].template_key);
    EXPECT_EQ(page->to_org_edit->text(), QStringLiteral("شرکت نمونه"));
    EXPECT_EQ(page->number_edit->text(), QStringLiteral("۱۴۰۵/۰۰۱۲"));
    EXPECT_EQ(page->extra_edit->toPlainText(), QStringLiteral("متن خودم"));
    EXPECT_EQ(page->day_spin->value(), shown_day);
    EXPECT_EQ(page->_letter_field_values().value(key), page->letter_book.history[0].values.value(key));

    // A duplicate keeps the content but drops the number and takes today's date.
    page->duplicate_letter_from_history();
    EXPECT_TRUE(page->number_edit->text().isEmpty());
    EXPECT_EQ(page->day_spin->value(), today_jalali().day);
}

TEST_F(LetterPageTest, DeletingUnderASearchRemovesTheShownLetter) {
    make_page();
    // Three saves, each put in front, so the book holds them newest first.
    for (const QString& subject : {QStringLiteral("الف"), QStringLiteral("ب"), QStringLiteral("الف دوم")}) {
        page->subject_edit->setText(subject);
        page->save_letter_to_history();
    }
    // newest first: "الف دوم", "ب", "الف"
    page->history_search->setText(QStringLiteral("الف"));
    ASSERT_EQ(page->history_table->rowCount(), 2);
    // Under the search the rows are "الف دوم" then "الف"; row 1 is the oldest letter, index 2 of
    // the book, so deleting by book index 1 would wrongly remove "ب".
    page->history_table->setCurrentCell(1, 0);
    dialog_seams::set_next_answer(true);
    page->delete_letter_from_history();
    ASSERT_EQ(page->letter_book.history.size(), 2);
    EXPECT_EQ(page->letter_book.history[0].subject, QStringLiteral("الف دوم"));
    EXPECT_EQ(page->letter_book.history[1].subject, QStringLiteral("ب"));
}

TEST_F(LetterPageTest, MergeNumbersEachContactAndMovesTheCounterPastFailures) {
    make_page();
    // Runs once for Word (index 0) and once for text (index 1), with counter and history reset
    // each time.
    for (const int format : {0, 1}) {
        const QString extension = format == 0 ? QStringLiteral(".docx") : QStringLiteral(".txt");
        page->letter_book.profiles[0].next_number = 7;
        page->letter_book.history.clear();
        page->year_spin->setValue(1405);
        // The second recipient's name is beyond the bound of a field, so its letter is refused.
        LetterContact overlong = contact(QStringLiteral("ب"));
        // 'x' takes one byte in UTF-8, so this name is exactly one byte over
        // LETTER_LINE_MAX_BYTES.
        overlong.name = QString(LETTER_LINE_MAX_BYTES + 1, QLatin1Char('x'));
        page->letter_book.contacts = {contact(QStringLiteral("الف")), overlong, contact(QStringLiteral("د"))};
        page->_refresh_letter_contacts();
        page->_set_letter_merge_checks(true);
        page->merge_history_check->setChecked(true);
        page->merge_format->setCurrentIndex(format);
        // Each format writes into its own folder, so the file count below sees only that round.
        const QString out = QDir(window->output_dir).filePath(QString::number(format));
        QDir().mkpath(out);
        page->update_letter_preview();
        const QString subject = page->_letter_document->subject;
        dialog_seams::set_next_dir(out);
        page->run_letter_merge();
        // Checked before waiting on the runner: numbers for all three contacts (7, 8, 9) are taken
        // at once, so the counter reaches 10 although letter 8 is refused.
        EXPECT_EQ(page->letter_book.profiles[0].next_number, 10);
        // The merge runs in the background; wait_until polls until the runner is no longer busy.
        ASSERT_TRUE(wait_until([&] { return !page->merge_runner->busy(); }));
        EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("الف — ") + subject + extension)));
        EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("د — ") + subject + extension)));
        // Only two files: the refused contact gets none.
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);
        // Entries are added in the list's order, each in front: the last letter is the newest.
        QStringList numbers;
        for (const LetterHistoryItem& h : page->letter_book.history)
            numbers << h.number;
        // The refused letter adds no history entry, leaving 9 and 7, newest first.
        EXPECT_EQ(numbers, (QStringList{QStringLiteral("۱۴۰۵/۰۰۰۹"), QStringLiteral("۱۴۰۵/۰۰۰۷")}));
        EXPECT_EQ(page->merge_status->text(), QStringLiteral("۲ نامه ساخته شد — ۱ خطا"));
        reset_feedback();
    }
}

// Two contacts of one label (set in memory: a loaded book makes labels unique) are still two letters, each
// with its own recipient and number.
TEST_F(LetterPageTest, MergeTellsContactsOfEqualLabelsApart) {
    // Counter 7 and two contacts give numbers 7 and 8; the two contacts differ only in
    // organisation.
    make_page();
    page->letter_book.profiles[0].next_number = 7;
    page->year_spin->setValue(1405);
    LetterContact first = contact(QStringLiteral("مخاطب")), second = contact(QStringLiteral("مخاطب"));
    first.org = QStringLiteral("شرکت نخست");
    second.org = QStringLiteral("شرکت دوم");
    page->letter_book.contacts = {first, second};
    page->_refresh_letter_contacts();
    page->_set_letter_merge_checks(true);
    // Selection goes by position in the list, so both equal labels are returned, in list order.
    ASSERT_EQ(page->_selected_letter_merge_contacts().size(), 2);
    EXPECT_EQ(page->_selected_letter_merge_contacts()[1].org, QStringLiteral("شرکت دوم"));
    page->merge_format->setCurrentIndex(1); // text
    page->merge_history_check->setChecked(true);
    const QString out = QDir(window->output_dir).filePath(QStringLiteral("equal"));
    QDir().mkpath(out);
    dialog_seams::set_next_dir(out);
    page->run_letter_merge();
    ASSERT_TRUE(wait_until([&] { return !page->merge_runner->busy(); }));
    EXPECT_EQ(page->letter_book.profiles[0].next_number, 9);
    // Both letters would share one name, so the second gets a free name; files are sorted by name
    // and matched by content below.
    const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    QStringList texts;
    for (const QString& name : files) {
        QFile file(QDir(out).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        texts << QString::fromUtf8(file.readAll());
    }
    // Puts the first contact's letter first whatever order the file names sorted to.
    if (texts[0].contains(QStringLiteral("شرکت دوم")))
        texts.swapItemsAt(0, 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("شرکت نخست")) && texts[0].contains(QStringLiteral("۱۴۰۵/۰۰۰۷")));
    EXPECT_FALSE(texts[0].contains(QStringLiteral("شرکت دوم")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("شرکت دوم")) && texts[1].contains(QStringLiteral("۱۴۰۵/۰۰۰۸")));
    ASSERT_EQ(page->letter_book.history.size(), 2);
    // History is newest first, so entry 0 is the second contact's letter.
    EXPECT_EQ(page->letter_book.history[0].recipient.contains(QStringLiteral("شرکت دوم")), true);
    EXPECT_EQ(page->merge_status->text(), QStringLiteral("۲ نامه ساخته شد"));
}

TEST_F(LetterPageTest, MergeFileNamesReplaceSlashes) {
    make_page();
    // A slash in the label would make a folder in the path; the file name has it replaced by '-',
    // "ب/ج" → "ب-ج".
    page->letter_book.contacts = {contact(QStringLiteral("ب/ج"))};
    page->_refresh_letter_contacts();
    page->_set_letter_merge_checks(true);
    page->update_letter_preview();
    const QString subject = page->_letter_document->subject;
    dialog_seams::set_next_dir(window->output_dir);
    page->run_letter_merge();
    ASSERT_TRUE(wait_until([&] { return !page->merge_runner->busy(); }));
    EXPECT_TRUE(
        QFile::exists(QDir(window->output_dir).filePath(QStringLiteral("ب-ج — ") + subject + QStringLiteral(".docx"))));
}

TEST_F(LetterPageTest, MergeGivesEveryFileAFreeNameWithItsExtension) {
    make_page();
    page->letter_book.contacts = {contact(QStringLiteral("شرکت.الف"))};
    page->_refresh_letter_contacts();
    page->_set_letter_merge_checks(true);
    // Numbering is off so the file name depends only on the label and subject.
    page->merge_number_check->setChecked(false);
    page->update_letter_preview();
    const QString subject = page->_letter_document->subject;
    const QString out = window->output_dir;
    const QString first = QDir(out).filePath(QStringLiteral("شرکت.الف — ") + subject + QStringLiteral(".docx"));
    // A file already holding the name the merge would choose, with known content.
    QFile existing(first);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    dialog_seams::set_next_dir(out);
    page->run_letter_merge();
    ASSERT_TRUE(wait_until([&] { return !page->merge_runner->busy(); }));
    QFile kept(first);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old file keeps its content: the merge does not overwrite it.
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    // The new letter gets " (1)" before ".docx", and the dot inside the label is not taken as the
    // start of the extension.
    EXPECT_TRUE(
        QFile::exists(QDir(out).filePath(QStringLiteral("شرکت.الف — ") + subject + QStringLiteral(" (1).docx"))));
}

TEST_F(LetterPageTest, ProfileDialogNeverLowersTheCounterAndRefusesDuplicateNames) {
    make_page();
    page->letter_book.profiles[0].next_number = 12345;
    LetterProfile other;
    other.name = QStringLiteral("دیگری");
    page->letter_book.profiles.append(other);
    page->_refresh_letter_profiles();
    // The hook stands in for the user: it checks the dialog shows the counter, tries to lower it
    // to 5 and pads the organisation with spaces; returning true lets the page take the result.
    page->profile_dialog_hook = [](LetterProfileDialog& d) {
        EXPECT_EQ(d.counter_spin->value(), 12345);
        d.counter_spin->setValue(5);
        d.org_edit->setText(QStringLiteral("  سازمان  "));
        return true;
    };
    page->edit_letter_profile();
    // 12345 is kept: a lower counter from the dialog is ignored, and the organisation comes back
    // trimmed.
    EXPECT_EQ(page->letter_book.profiles[0].next_number, 12345);
    EXPECT_EQ(page->letter_book.profiles[0].org_name, QStringLiteral("سازمان"));
    // Renaming the first profile to the second profile's name must be refused with one warning and
    // the old name kept.
    page->profile_dialog_hook = [](LetterProfileDialog& d) {
        d.name_edit->setText(QStringLiteral("دیگری"));
        return true;
    };
    page->edit_letter_profile();
    ASSERT_EQ(shown_of(QStringLiteral("warn")).size(), 1);
    EXPECT_EQ(shown_of(QStringLiteral("warn"))[0].text, QStringLiteral("پروفایلی با همین نام از قبل وجود دارد."));
    EXPECT_EQ(page->letter_book.profiles[0].name, QStringLiteral("پروفایل من"));
}

// The profile dialog is taller than a small window: it shrinks to the window, its form scrolls and its
// buttons stay in view.
TEST(LetterProfileDialogTest, FitsASmallWindowWithItsButtonsInView) {
    QWidget window;
    // A shown 1024 × 700 parent and a dialog asked to be 900 high: after events run, the dialog is
    // at most 700 high.
    window.resize(1024, 700);
    window.show();
    LetterProfile profile;
    profile.name = QStringLiteral("پروفایل من");
    auto* dialog = new LetterProfileDialog(&profile, &window);
    dialog->resize(580, 900);
    dialog->show();
    QApplication::processEvents();
    EXPECT_LE(dialog->height(), 700);
    const QRect inside = dialog->rect();
    int buttons = 0;
    // Only the save and cancel buttons are checked, found by their text; exactly two must be
    // found.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() != QStringLiteral("ذخیره") && button->text() != QStringLiteral("انصراف"))
            continue;
        ++buttons;
        // The button's rectangle in dialog coordinates, so it can be tested against the dialog's
        // own rect.
        const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(inside.contains(at)) << button->text().toStdString();
    }
    EXPECT_EQ(buttons, 2);
    delete dialog;
}

// A letterhead photo whose orientation tag turns it is shown upright in the dialog's preview, as in the PDF:
// the red third of the photo is at the top of the sheet, above the text area.
TEST(LetterProfileDialogTest, PreviewShowsARotatedPhotoUpright) {
    QTemporaryDir dir;
    LetterProfile profile;
    profile.letterhead_path = dir.filePath("photo.jpg");
    // The helper writes a 300 × 200 photo with a red left third and an orientation tag that turns
    // it upright to 200 × 300 with a red top third.
    ASSERT_TRUE(letters_test::write_rotated_photo(profile.letterhead_path));
    LetterProfileDialog dialog(&profile);
    const QImage preview = dialog.letterhead_preview->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_EQ(preview.size(), QSize(212, 300));
    // The point (106, 15) is mid-width near the top, inside the red top third of the upright
    // photo: strong red and almost no green.
    EXPECT_GT(QColor(preview.pixel(106, 15)).red(), 230);
    EXPECT_LT(QColor(preview.pixel(106, 15)).green(), 30);
    // Green tells white from red here, since the red area has green below 30.
    EXPECT_GT(QColor(preview.pixel(106, 292)).green(), 220); // white below the text area
}

// Right to left: the right margin's box is on the right, and each box still sets its own margin.
TEST(LetterProfileDialogTest, RightMarginBoxIsOnTheRight) {
    LetterProfile profile;
    LetterProfileDialog dialog(&profile);
    dialog.show();
    QApplication::processEvents();
    // Compares the x of each box's origin in dialog coordinates: in the right-to-left layout the
    // right margin's box lies further right.
    EXPECT_GT(dialog.margin_right->mapTo(&dialog, QPoint(0, 0)).x(),
              dialog.margin_left->mapTo(&dialog, QPoint(0, 0)).x());
    // Two different values, so boxes that set each other's margin would show in the result.
    dialog.margin_right->setValue(31);
    dialog.margin_left->setValue(17);
    const LetterProfile result = dialog.result_profile();
    EXPECT_DOUBLE_EQ(result.margin_right, 31);
    EXPECT_DOUBLE_EQ(result.margin_left, 17);
}

TEST_F(LetterPageTest, DamagedBookIsSetAsideAndNamed) {
    // Invalid JSON is written to letter_book.json before the page exists, so the page's first load
    // meets it.
    QFile damaged(window->path(QStringLiteral("letter_book.json")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{not json");
    damaged.close();
    make_page();
    ASSERT_NE(page->book_banner, nullptr);
    EXPECT_FALSE(page->letter_book.set_aside_path.isEmpty());
    // The banner names the file the damaged book was moved to.
    EXPECT_TRUE(
        page->book_banner->text_label()->text().contains(QFileInfo(page->letter_book.set_aside_path).fileName()));
}

TEST_F(LetterPageTest, ChoicesAreSavedOnClosingAndRestored) {
    make_page();
    // The last tone and first length are picked; the restore is only seen if these differ from the
    // defaults.
    page->tone_combo->setCurrentIndex(page->tone_combo->count() - 1);
    page->length_combo->setCurrentIndex(0);
    const QString tone = page->tone_combo->currentText(), length = page->length_combo->currentText();
    // Emitting closing is what saves the choices; the second page on the same FakeApp reads them
    // back.
    emit window->events().closing();
    auto* second = window->host(new LetterPage(*window));
    EXPECT_EQ(second->tone_combo->currentText(), tone);
    EXPECT_EQ(second->length_combo->currentText(), length);
}

TEST_F(LetterPageTest, ContactSavedUnderAnExistingLabelIsReplacedOnlyWhenConfirmed) {
    make_page();
    page->letter_book.contacts = {contact(QStringLiteral("الف")), contact(QStringLiteral("ب"))};
    page->_refresh_letter_contacts();
    page->to_org_edit->setText(QStringLiteral("سازمان تازه"));
    page->to_title_edit->setText(QStringLiteral("ریاست"));
    for (const bool replace : {false, true}) {
        // The label is given with spaces around it; once trimmed it matches the first contact, so
        // each save asks whether to replace.
        dialog_seams::set_next_text_input(QStringLiteral(" الف "));
        dialog_seams::set_next_answer(replace);
        page->save_letter_contact();
        // Neither answer adds a contact: declining keeps the old one, confirming overwrites it in
        // place.
        ASSERT_EQ(page->letter_book.contacts.size(), 2);
        EXPECT_EQ(page->letter_book.contacts[0].label, QStringLiteral("الف"));
        // The first pass declines and keeps the old title; the second confirms and takes the title
        // typed in the form.
        EXPECT_EQ(page->letter_book.contacts[0].title, replace ? QStringLiteral("ریاست") : QStringLiteral("مدیرعامل"));
    }
    // The combo is left on the contact just saved.
    EXPECT_EQ(page->contact_combo->currentText(), QStringLiteral("الف"));
}

TEST_F(LetterPageTest, MergeListKeepsChecksWhenContactsChange) {
    make_page();
    page->letter_book.contacts = {contact(QStringLiteral("الف")), contact(QStringLiteral("ب"))};
    page->_refresh_letter_contacts();
    // Checks the second contact, "ب".
    page->merge_list->item(1)->setCheckState(Qt::Checked);
    page->to_org_edit->setText(QStringLiteral("ج"));
    dialog_seams::set_next_text_input(QStringLiteral("ج"));
    page->save_letter_contact();
    // A third contact is added; the check stays with "ب" rather than with a position in the list.
    ASSERT_EQ(page->merge_list->count(), 3);
    EXPECT_EQ(page->_selected_letter_merge_contacts().size(), 1);
    EXPECT_EQ(page->_selected_letter_merge_contacts()[0].label, QStringLiteral("ب"));
    // Index 1 is expected to be "ب": once it is deleted no contact is checked.
    page->contact_combo->setCurrentIndex(1);
    dialog_seams::set_next_answer(true);
    page->delete_letter_contact();
    EXPECT_EQ(page->merge_list->count(), 2);
    EXPECT_TRUE(page->_selected_letter_merge_contacts().isEmpty());
}

TEST_F(LetterPageTest, CancelledSnippetTitleSavesNothingAndASavedSnippetIsInserted) {
    make_page();
    // A first line of 50 copies of one letter, followed by a second line.
    const QString first = QString(50, QChar(0x0633));
    page->extra_edit->setPlainText(first + QStringLiteral("\nخط دوم"));
    // An empty input counts as a cancelled title: the question is shown once and no snippet is
    // saved.
    dialog_seams::set_next_text_input(QString()); // cancelled
    page->save_letter_snippet();
    const auto asked = shown_of(QStringLiteral("text"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(page->letter_book.snippets.isEmpty());
    dialog_seams::set_next_text_input(QStringLiteral("بند من"));
    page->save_letter_snippet();
    ASSERT_EQ(page->letter_book.snippets.size(), 1);
    page->extra_edit->clear();
    // With one saved snippet, inserting it brings back the whole text, both lines included.
    page->insert_letter_snippet();
    EXPECT_EQ(page->extra_edit->toPlainText(), first + QStringLiteral("\nخط دوم"));
}

TEST_F(LetterPageTest, TheLastProfileCannotBeDeleted) {
    make_page();
    // Deleting the only profile is refused with a warning.
    page->delete_letter_profile();
    ASSERT_EQ(shown_of(QStringLiteral("warn")).size(), 1);
    EXPECT_EQ(shown_of(QStringLiteral("warn"))[0].text, QStringLiteral("حداقل یک پروفایل باید باقی بماند."));
    EXPECT_EQ(page->letter_book.profiles.size(), 1);
}

TEST_F(LetterPageTest, ImageLetterheadPreviewShowsThePagesOfThePdf) {
    make_page();
    // A light blue 620 × 877 image becomes the letterhead, with the image layout selected.
    QImage head(620, 877, QImage::Format_RGB32);
    head.fill(QColor("#d8e8ff"));
    ASSERT_TRUE(head.save(window->path(QStringLiteral("head.png"))));
    page->letter_book.profiles[0].letterhead_path = window->path(QStringLiteral("head.png"));
    page->_refresh_letter_profiles();
    page->layout_combo->setCurrentText(LETTER_LAYOUT_IMAGE);
    QStringList lines;
    // Fourteen long lines push the letter past one page.
    for (int i = 0; i < 14; ++i)
        lines << QStringLiteral("بندی از متن دلخواه که برای پر کردن صفحه بارها تکرار می\u200cشود تا نامه از یک صفحه "
                                "بیشتر شود و صفحه دوم هم روی سربرگ بیاید.");
    page->extra_edit->setPlainText(lines.join(QLatin1Char('\n')));
    // Counts only labels that are not hidden, as pages_view may keep labels beyond the current
    // page count.
    auto shown_pages = [&] {
        int n = 0;
        for (QLabel* label : page->pages_view->labels())
            n += label->isHidden() ? 0 : 1;
        return n;
    };
    // Page images are rendered later, so the wait lasts until at least one is shown.
    ASSERT_TRUE(wait_until([&] { return shown_pages() > 0; }));
    EXPECT_EQ(page->preview_stack->currentWidget(), page->pages_view);
    ASSERT_TRUE(page->_letter_document && page->_letter_document->uses_letterhead());
    const QVector<QImage> expected = letter_page_images(*page->_letter_document, APP_FONT_FAMILY);
    ASSERT_GE(expected.size(), 2);
    EXPECT_EQ(shown_pages(), expected.size());
    EXPECT_EQ(letter_page_count(*page->_letter_document, APP_FONT_FAMILY), expected.size());
    // Each shown page must equal, pixel for pixel after converting both to RGB32, the image
    // letter_page_images builds for the same document and font.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(page->pages_view->pages()[i].convertToFormat(QImage::Format_RGB32),
                  expected[i].convertToFormat(QImage::Format_RGB32))
            << "page " << i;
    // The note gives the page count in Persian digits followed by the word for page.
    EXPECT_TRUE(page->preview_note->text().contains(persianize_digits(QString::number(expected.size())) +
                                                    QStringLiteral(" صفحه")));

    // The PDF has exactly these pages.
    dialog_seams::set_next_save_path(window->path(QStringLiteral("out/letter.pdf")));
    page->export_letter_pdf();
    ASSERT_TRUE(QFileInfo::exists(window->path(QStringLiteral("out/letter.pdf"))));
    // pdfinfo is optional: without it only the PDF's existence is checked.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {window->path(QStringLiteral("out/letter.pdf"))});
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // The number after "Pages:" on its line must be the same page count.
        EXPECT_EQ(out.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt(),
                  expected.size());
    }

    // Back on a plain layout the browser shows the letter again.
    page->layout_combo->setCurrentText(LETTER_LAYOUT_SIMPLE);
    // Back on the simple layout, the stack shows the paper browser again.
    page->update_letter_preview();
    EXPECT_EQ(page->preview_stack->currentWidget(), page->paper);
    EXPECT_FALSE(page->paper->toPlainText().trimmed().isEmpty());
}

TEST_F(LetterPageTest, ShortcutsSaveCopyPrintAndRebuild) {
    make_page();
    // Finds the page's shortcut for a key sequence, or returns null.
    auto shortcut = [&](const QKeySequence& keys) -> QShortcut* {
        for (QShortcut* s : page->letter_shortcuts)
            if (s->key() == keys)
                return s;
        return nullptr;
    };
    const QKeySequence ctrl_s(Qt::CTRL | Qt::Key_S), copy(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        print(Qt::CTRL | Qt::Key_P), rebuild(Qt::CTRL | Qt::Key_Return), rebuild_pad(Qt::CTRL | Qt::Key_Enter);
    // Each of the five must exist, fire while the page's window is active and belong to the page;
    // both the main Return and the keypad Enter rebuild.
    for (const QKeySequence& keys : {ctrl_s, copy, print, rebuild, rebuild_pad}) {
        QShortcut* s = shortcut(keys);
        ASSERT_NE(s, nullptr) << keys.toString().toStdString();
        EXPECT_EQ(s->context(), Qt::WindowShortcut);
        EXPECT_EQ(s->parentWidget(), page);
    }

    dialog_seams::set_next_save_path(window->path(QStringLiteral("out/keys")));
    // Ctrl+S saves a Word file: the seam gives a path without extension and .docx is added.
    emit shortcut(ctrl_s)->activated();
    const auto saves = shown_of(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(window->path(QStringLiteral("out/keys.docx"))));

    emit shortcut(copy)->activated();
    EXPECT_EQ(clipboard_text(), letter_plain_text(*page->_letter_document));

    // Print goes through exactly one print dialog.
    emit shortcut(print)->activated();
    EXPECT_EQ(shown_of(QStringLiteral("print")).size(), 1);

    page->subject_edit->setText(QStringLiteral("موضوع با میانبر"));
    // Typing schedules a render; the rebuild shortcut runs it at once, stops the timer and shows
    // an info toast.
    EXPECT_TRUE(page->_letter_preview_timer->isActive());
    emit shortcut(rebuild)->activated();
    EXPECT_FALSE(page->_letter_preview_timer->isActive());
    EXPECT_EQ(page->_letter_document->subject, QStringLiteral("موضوع با میانبر"));
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("نامه از نو ساخته شد"), QStringLiteral("info")));
}

TEST_F(LetterPageTest, MergeWritesWordFilesNumberedFromTheCounter) {
    make_page();
    page->letter_book.profiles[0].next_number = 7;
    page->year_spin->setValue(1405);
    page->letter_book.contacts = {contact(QStringLiteral("الف")), contact(QStringLiteral("ب")),
                                  contact(QStringLiteral("ج"))};
    page->_refresh_letter_contacts();
    page->_set_letter_merge_checks(true);
    // Word is the merge format a new page starts with.
    EXPECT_EQ(page->merge_format->currentIndex(), 0); // Word first
    page->merge_history_check->setChecked(true);
    page->update_letter_preview();
    const QString subject = page->_letter_document->subject;
    dialog_seams::set_next_dir(window->output_dir);
    page->run_letter_merge();
    // Three contacts take 7, 8 and 9, and the counter moves to 10 before the runner finishes.
    EXPECT_EQ(page->letter_book.profiles[0].next_number, 10);
    ASSERT_TRUE(wait_until([&] { return !page->merge_runner->busy(); }));
    QStringList numbers;
    for (const LetterHistoryItem& h : page->letter_book.history)
        numbers << h.number;
    // Each letter is put in front of the history, so the newest, 9, comes first.
    EXPECT_EQ(numbers,
              (QStringList{QStringLiteral("۱۴۰۵/۰۰۰۹"), QStringLiteral("۱۴۰۵/۰۰۰۸"), QStringLiteral("۱۴۰۵/۰۰۰۷")}));
    for (const QString& label : {QStringLiteral("الف"), QStringLiteral("ب"), QStringLiteral("ج")}) {
        const QString path = QDir(window->output_dir).filePath(label + QStringLiteral(" — ") + subject + ".docx");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(file.read(2) == "PK"); // a zip package
    }
    EXPECT_EQ(page->merge_status->text(), QStringLiteral("۳ نامه ساخته شد"));
}

} // namespace
} // namespace tavindo::test
