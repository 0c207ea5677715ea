/*
 * Drives the text comparison page through its two input boxes, mode combo and run button, then
 * checks the four figure tiles and the three HTML views. The compare helper fills both texts,
 * picks the mode by index and clicks run. shown takes a snapshot of every tile and view, so a run
 * on the GUI thread and a background run can be compared as a whole. diff_background_chars decides
 * which path a comparison takes: a large value keeps it synchronous and a small one sends it to
 * the background. The last tests check that a background run can be cancelled or overtaken by a
 * newer small comparison.
 */
#include "kit/widgets/cards.h"
#include "tests/text/pages/tool_page_fixture.h"
#include "text/pages/text_diff_tool_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

class TextDiffPageTest : public test::ToolPageTest<TextDiffToolPage> {
protected:
    // A plain value snapshot; the views are kept as HTML, so differences in markup count as well
    // as differences in text.
    struct Shown {
        QString similarity, added, removed, same, unified, second, first;
        bool operator==(const Shown& o) const {
            return similarity == o.similarity && added == o.added && removed == o.removed && same == o.same &&
                   unified == o.unified && second == o.second && first == o.first;
        }
    };
    Shown shown() const {
        return {page->diff_similarity_tile->value(), page->diff_added_tile->value(),
                page->diff_removed_tile->value(),    page->diff_same_tile->value(),
                page->diff_unified_view->toHtml(),   page->diff_second_view->toHtml(),
                page->diff_first_view->toHtml()};
    }
    // The mode is set before the click, as a combo index: 0 for word, 1 for line and 2 for
    // character, as the cases use.
    void compare(const QString& first, const QString& second, int mode = 0) {
        page->diff_first->setPlainText(first);
        page->diff_second->setPlainText(second);
        page->diff_mode_combo->setCurrentIndex(mode);
        page->diff_run_btn->click();
    }
};

TEST_F(TextDiffPageTest, ShowsTheViewsInTheirOrderAndModesWordFirst) {
    ASSERT_EQ(page->diff_tabs->count(), 3);
    EXPECT_EQ(page->diff_tabs->tabText(0), QStringLiteral("نمای یکپارچه"));
    EXPECT_EQ(page->diff_tabs->tabText(1), QStringLiteral("متن دوم (اضافه‌ها)"));
    EXPECT_EQ(page->diff_tabs->tabText(2), QStringLiteral("متن اول (حذف‌ها)"));
    EXPECT_EQ(page->diff_mode_combo->currentText(), DIFF_MODES[0].title());
    EXPECT_TRUE(page->diff_ignore_spaces->isChecked());
    EXPECT_TRUE(page->diff_normalize->isChecked());
}

// Figures are compared as the exact tile text, in Persian digits, with a percent sign on the
// similarity tile.
TEST_F(TextDiffPageTest, FiguresForEachMode) {
    struct Case {
        const char* name;
        QString first, second;
        int mode; // index in the combo: word, line, char
        const char *similarity, *added, *removed, *same;
    };
    const Case cases[] = {
        {"words", QStringLiteral("سلام دنیا"), QStringLiteral("سلام دنیای من"), 0, "۵۰٪", "۳", "۱", "۲"},
        {"lines", QStringLiteral("الف\nب\nج"), QStringLiteral("الف\nد\nج"), 1, "۶۷٪", "۱", "۱", "۲"},
        {"characters", QStringLiteral("کتاب"), QStringLiteral("کتب"), 2, "۸۶٪", "۰", "۱", "۳"},
        {"identical", QStringLiteral("یک دو"), QStringLiteral("یک دو"), 0, "۱۰۰٪", "۰", "۰", "۳"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compare(c.first, c.second, c.mode);
        EXPECT_EQ(page->diff_similarity_tile->value(), QString::fromUtf8(c.similarity));
        EXPECT_EQ(page->diff_added_tile->value(), QString::fromUtf8(c.added));
        EXPECT_EQ(page->diff_removed_tile->value(), QString::fromUtf8(c.removed));
        EXPECT_EQ(page->diff_same_tile->value(), QString::fromUtf8(c.same));
    }
}

// Markup typed by the user must come out as literal text in every view, while removals get
// line-through styling only in the first text's view.
TEST_F(TextDiffPageTest, ViewsShowTheTextsWithUserMarkupEscaped) {
    compare(QStringLiteral("قیمت <b>قدیم</b>"), QStringLiteral("قیمت <b>جدید</b> & بیشتر"));
    EXPECT_EQ(page->diff_first_view->toPlainText(), QStringLiteral("قیمت <b>قدیم</b>"));
    EXPECT_EQ(page->diff_second_view->toPlainText(), QStringLiteral("قیمت <b>جدید</b> & بیشتر"));
    EXPECT_TRUE(page->diff_unified_view->toPlainText().contains(QStringLiteral("<b>قدیم</b>")));
    EXPECT_TRUE(page->diff_unified_view->toPlainText().contains(QStringLiteral("<b>جدید</b>")));
    EXPECT_TRUE(page->diff_first_view->toHtml().contains(QStringLiteral("line-through")));
    EXPECT_FALSE(page->diff_second_view->toHtml().contains(QStringLiteral("line-through")));
}

// The first text has an Arabic kaf, two spaces and Latin digits; the second has a Persian kaf, one
// space and Persian digits. Only with both boxes ticked do the two count as identical.
TEST_F(TextDiffPageTest, NormalisingAndSpacesFollowTheirBoxes) {
    struct Case {
        const char* name;
        bool normalize, ignore_spaces;
        const char* similarity;
    };
    const Case cases[] = {
        {"both on", true, true, "۱۰۰٪"},
        {"no normalising", false, true, "۳۳٪"},
        {"spaces kept", true, false, "۶۷٪"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->diff_normalize->setChecked(c.normalize);
        page->diff_ignore_spaces->setChecked(c.ignore_spaces);
        compare(QStringLiteral("كتاب  12"), QStringLiteral("کتاب ۱۲"));
        EXPECT_EQ(page->diff_similarity_tile->value(), QString::fromUtf8(c.similarity));
    }
}

TEST_F(TextDiffPageTest, ToastsForBlankTextsAndNoDifference) {
    // Two texts of whitespace only count as both blank: a warn toast appears, and the similarity
    // tile shows a bare zero with no percent sign.
    compare(QStringLiteral("  "), QStringLiteral("\n"));
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("هر دو متن خالی است"), QStringLiteral("warn")));
    EXPECT_EQ(page->diff_similarity_tile->value(), QStringLiteral("۰"));

    // Identical texts give an info toast rather than a warning.
    compare(QStringLiteral("متن"), QStringLiteral("متن"));
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("دو متن هیچ تفاوتی ندارند"), QStringLiteral("info")));

    test::reset_feedback();
    compare(QStringLiteral("متن"), QString()); // one side blank is a comparison
    EXPECT_EQ(page->diff_removed_tile->value(), QStringLiteral("۱"));
    EXPECT_EQ(test::last_toast().first, QString());
}

TEST_F(TextDiffPageTest, SwapsTheTwoTexts) {
    page->diff_first->setPlainText(QStringLiteral("قدیم"));
    page->diff_second->setPlainText(QStringLiteral("جدید"));
    page->diff_swap_btn->click();
    EXPECT_EQ(page->diff_first->toPlainText(), QStringLiteral("جدید"));
    EXPECT_EQ(page->diff_second->toPlainText(), QStringLiteral("قدیم"));
}

// Builds deterministic filler in which word i is numbered (7i, plus salt on every fifth word) mod
// 97, so texts with different salts differ only at indexes divisible by 5 and in length. For
// example, with salt 3, index 5 gives (35+3)%97 = 38 instead of 35.
QString long_text(int words, int salt) {
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QStringLiteral("واژه%1").arg((i * 7 + salt * (i % 5 == 0)) % 97);
    return out.join(' ');
}

// Each mode runs twice on the same texts: first on the GUI thread through a huge threshold, then
// in the background through a small one. The tile is cleared in between, so a stale value cannot
// pass the comparison.
TEST_F(TextDiffPageTest, LargeTextsAreComparedInTheBackgroundWithTheSameResult) {
    const QString first = long_text(400, 0);
    const QString second = long_text(420, 3);
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        page->diff_background_chars = 1000000;
        compare(first, second, mode);
        EXPECT_FALSE(page->diff_running());
        const Shown on_gui_thread = shown();

        page->diff_similarity_tile->set_value(QString());
        page->diff_background_chars = 100;
        compare(first, second, mode);
        EXPECT_TRUE(page->diff_running());
        EXPECT_FALSE(page->diff_busy_row->isHidden());
        // wait_until returns false when its wait runs out, so the assert stops the test instead of
        // comparing a half-finished run.
        ASSERT_TRUE(test::wait_until([&] { return !page->diff_running(); }));
        EXPECT_TRUE(shown() == on_gui_thread);
    }
}

TEST_F(TextDiffPageTest, CancelledComparisonShowsNothing) {
    page->diff_background_chars = 100;
    compare(long_text(3000, 0), long_text(3000, 5));
    ASSERT_TRUE(page->diff_running());
    page->diff_cancel_btn->click();
    EXPECT_FALSE(page->diff_running());
    EXPECT_TRUE(page->diff_busy_row->isHidden());
    test::wait_until([] { return false; }, 300); // a late answer would arrive here
    // After cancelling, the tiles keep their blank zero, the unified view stays empty, and the
    // window's status reports the cancel.
    EXPECT_EQ(page->diff_similarity_tile->value(), QStringLiteral("۰"));
    EXPECT_EQ(page->diff_unified_view->toPlainText(), QString());
    EXPECT_EQ(window->status, QStringLiteral("مقایسه لغو شد"));
}

// The small comparison starts while the large one is still in the background; after the wait the
// tile must still show the small result of 50%, so the older answer must not overwrite it.
TEST_F(TextDiffPageTest, ASmallComparisonReplacesALargeOneStillRunning) {
    page->diff_background_chars = 100;
    compare(long_text(3000, 0), long_text(3000, 5));
    page->diff_background_chars = 1000000;
    compare(QStringLiteral("سلام دنیا"), QStringLiteral("سلام دنیای من"));
    EXPECT_FALSE(page->diff_running());
    test::wait_until([] { return false; }, 300);
    EXPECT_EQ(page->diff_similarity_tile->value(), QStringLiteral("۵۰٪"));
}

} // namespace
