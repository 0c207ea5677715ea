/*
 * Drives the line-tool page through its controls. Each test sets the input box, the sort combo,
 * the check boxes, the start spin box and the separator combo, runs the tool with the button or
 * run_line_tool, and reads the read-only output box, the stats label, the toasts and the clipboard
 * through the fixture's helpers. current_line_options starts equal to a default LineToolOptions,
 * and each run shows the text and stats that process_lines gives for the controls' settings.
 * Copying the result, moving it back into the input and pasting from the clipboard are checked as
 * separate actions on the same page.
 */
#include "kit/widgets/controls.h"
#include "tests/text/pages/tool_page_fixture.h"
#include "text/pages/line_tool_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

using LinePageTest = test::ToolPageTest<LineToolPage>;

// The sort combo lists six modes in LINE_SORT_MODES order. The separator combo offers five
// presets, one with a leading right-to-left mark, and is editable so any separator can be typed.
// The start spin box allows 0 to 100000.
TEST_F(LinePageTest, StartsWithTheDefaultOptions) {
    EXPECT_EQ(page->current_line_options(), LineToolOptions());
    QStringList modes;
    for (int i = 0; i < page->line_sort_combo->count(); ++i)
        modes << page->line_sort_combo->itemText(i);
    EXPECT_EQ(modes.size(), 6);
    EXPECT_EQ(modes.first(), LINE_SORT_MODES[0].title());
    QStringList separators;
    for (int i = 0; i < page->line_separator_combo->count(); ++i)
        separators << page->line_separator_combo->itemText(i);
    EXPECT_EQ(separators, (QStringList{". ", ") ", "- ", " — ", QStringLiteral("\u200f. ")}));
    EXPECT_TRUE(page->line_separator_combo->isEditable());
    EXPECT_EQ(page->line_number_start->minimum(), 0);
    EXPECT_EQ(page->line_number_start->maximum(), 100000);
    EXPECT_TRUE(page->line_output->isReadOnly());
}

// sort is a combo index: 0 keeps the input order, 1 sorts alphabetically ascending, 2 descending
// and 5 reverses. Numbering from 9 with ASCII digits reaches 12, so the first line is padded to "
// 9)". " :: " is not a preset, so it reaches the tool as typed text.
TEST_F(LinePageTest, RunsTheListOperationWithTheControlsSettings) {
    struct Case {
        const char* name;
        QString input;
        int sort;
        bool unique, ignore_case, remove_numbers, number_lines;
        int start;
        QString separator;
        bool persian;
        QString output;
        QString stats;
    };
    const Case cases[] = {
        {"alphabetical", QStringLiteral("ب\nآ\nپ\nا"), 1, false, true, false, false, 1, ". ", true,
         QStringLiteral("آ\nا\nب\nپ"), QStringLiteral("۴ خط ورودی ← ۴ خط خروجی  •  ۰ تکراری و ۰ خط خالی حذف شد")},
        {"descending with qaf, kaf, gaf", QStringLiteral("گ\nق\nک"), 2, false, true, false, false, 1, ". ", true,
         QStringLiteral("گ\nک\nق"), QStringLiteral("۳ خط ورودی ← ۳ خط خروجی  •  ۰ تکراری و ۰ خط خالی حذف شد")},
        {"duplicates by search key", QStringLiteral("می\u200cرود\nمی رود\nمي رود"), 0, true, true, false, false, 1,
         ". ", true, QStringLiteral("می\u200cرود"),
         QStringLiteral("۳ خط ورودی ← ۱ خط خروجی  •  ۲ تکراری و ۰ خط خالی حذف شد")},
        {"duplicates exactly", QStringLiteral("می\u200cرود\nمی رود\nمي رود"), 0, true, false, false, false, 1, ". ",
         true, QStringLiteral("می\u200cرود\nمی رود\nمي رود"),
         QStringLiteral("۳ خط ورودی ← ۳ خط خروجی  •  ۰ تکراری و ۰ خط خالی حذف شد")},
        {"empty and repeated", QStringLiteral("الف\n\nالف"), 0, true, true, false, false, 1, ". ", true,
         QStringLiteral("الف"), QStringLiteral("۳ خط ورودی ← ۱ خط خروجی  •  ۱ تکراری و ۱ خط خالی حذف شد")},
        {"reverse", QStringLiteral("الف\nب\nج"), 5, false, true, false, false, 1, ". ", true,
         QStringLiteral("ج\nب\nالف"), QStringLiteral("۳ خط ورودی ← ۳ خط خروجی  •  ۰ تکراری و ۰ خط خالی حذف شد")},
        {"numbering stripped and renumbered", QStringLiteral("۱) الف\n2. ب\n- ج\n• د"), 0, false, true, true, true, 9,
         ") ", false, QStringLiteral(" 9) الف\n10) ب\n11) ج\n12) د"),
         QStringLiteral("۴ خط ورودی ← ۴ خط خروجی  •  ۰ تکراری و ۰ خط خالی حذف شد")},
        {"typed separator, Persian digits", QStringLiteral("الف\nب"), 0, false, true, false, true, 1, " :: ", true,
         QStringLiteral("۱ :: الف\n۲ :: ب"), QStringLiteral("۲ خط ورودی ← ۲ خط خروجی  •  ۰ تکراری و ۰ خط خالی حذف شد")},
    };
    // Every control is set on every row, so no row depends on what the previous one left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->line_input->setPlainText(c.input);
        page->line_sort_combo->setCurrentIndex(c.sort);
        page->line_unique->setChecked(c.unique);
        page->line_ignore_case->setChecked(c.ignore_case);
        page->line_remove_numbers->setChecked(c.remove_numbers);
        page->line_number_lines->setChecked(c.number_lines);
        page->line_number_start->setValue(c.start);
        page->line_separator_combo->setCurrentText(c.separator);
        page->line_persian_numbers->setChecked(c.persian);
        page->line_run_btn->click();
        EXPECT_EQ(page->line_output->toPlainText(), c.output);
        EXPECT_EQ(page->line_stats_label->text(), c.stats);
    }
}

// Calling run_line_tool directly gives the same padding as the library: 12 lines pad " ۱." to the
// width of "۱۲.".
TEST_F(LinePageTest, TwelveNumberedLinesArePaddedToTwoPlaces) {
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("خط");
    page->line_input->setPlainText(lines.join('\n'));
    page->line_number_lines->setChecked(true);
    page->run_line_tool();
    const QStringList out = page->line_output->toPlainText().split('\n');
    ASSERT_EQ(out.size(), 12);
    EXPECT_EQ(out.first(), QStringLiteral(" ۱. خط"));
    EXPECT_EQ(out.last(), QStringLiteral("۱۲. خط"));
}

// Both empty and whitespace-only input count as blank: the page warns and keeps the earlier output
// instead of clearing it.
TEST_F(LinePageTest, BlankInputWarnsAndLeavesTheResultAlone) {
    for (const QString& input : {QString(), QStringLiteral("  \n\t\n")}) {
        test::reset_feedback();
        page->line_output->setPlainText(QStringLiteral("قبلی"));
        page->line_input->setPlainText(input);
        page->line_run_btn->click();
        EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("ابتدا فهرستی وارد کنید"), QStringLiteral("warn")));
        EXPECT_EQ(page->line_output->toPlainText(), QStringLiteral("قبلی"));
    }
}

// Copying before any run leaves the clipboard UNTOUCHED and shows no toast. After an alphabetical
// run, the sorted result is copied. Moving the result into the input replaces the input in one
// undoable step, so a single undo brings back the unsorted input.
TEST_F(LinePageTest, CopiesTheResultAndMovesItToTheInput) {
    page->line_copy_btn->click(); // nothing yet
    EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED);
    EXPECT_EQ(test::last_toast().first, QString());

    page->line_input->setPlainText(QStringLiteral("ب\nالف"));
    page->line_sort_combo->setCurrentIndex(1);
    page->run_line_tool();
    page->line_copy_btn->click();
    EXPECT_EQ(test::clipboard_text(), QStringLiteral("الف\nب"));
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("نتیجه کپی شد"), QStringLiteral("success")));

    page->line_to_input_btn->click();
    EXPECT_EQ(page->line_input->toPlainText(), QStringLiteral("الف\nب"));
    page->line_input->undo(); // one undoable step
    EXPECT_EQ(page->line_input->toPlainText(), QStringLiteral("ب\nالف"));
}

// Pasting replaces the whole input with the clipboard text. An empty clipboard leaves the input as
// it was and gives a warning toast.
TEST_F(LinePageTest, PastesTheClipboardOverTheInputButNotAnEmptyOne) {
    page->line_input->setPlainText(QStringLiteral("قبلی"));
    QApplication::clipboard()->setText(QStringLiteral("یک\nدو"));
    page->paste_line_input();
    EXPECT_EQ(page->line_input->toPlainText(), QStringLiteral("یک\nدو"));

    QApplication::clipboard()->clear();
    page->paste_line_input();
    EXPECT_EQ(page->line_input->toPlainText(), QStringLiteral("یک\nدو"));
    EXPECT_EQ(test::last_toast().second, QStringLiteral("warn"));
}

} // namespace
