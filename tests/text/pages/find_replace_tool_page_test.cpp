/*
 * Drives the find-and-replace page through its widgets. Each test fills the text box, the find and
 * replace fields and the three options with set_up, clicks the count, replace or copy button, and
 * then checks the box text, the count label, the last toast, any warning boxes and the clipboard
 * through the shared fixture's helpers. SEARCH_CASES feeds both the counting test and the
 * replace-all test, so each row's count must equal both the matches found and the replacements
 * made. Replace-all must undo in one step, and every warning case must leave the text as it was.
 */
#include "tests/text/pages/tool_page_fixture.h"
#include "text/pages/find_replace_tool_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Sets all six inputs together so each table row starts from a known state, whatever the previous
// row left.
class FindReplacePageTest : public test::ToolPageTest<FindReplaceToolPage> {
protected:
    void set_up(const QString& text, const QString& find, const QString& replace, bool case_sensitive, bool regex,
                bool whole_word) {
        page->fr_text->setPlainText(text);
        page->fr_find->setText(find);
        page->fr_replace->setText(replace);
        page->fr_case->setChecked(case_sensitive);
        page->fr_regex->setChecked(regex);
        page->fr_whole_word->setChecked(whole_word);
    }
};

// count is the number that both the found label and the replaced label must show; replaced is the
// full box text after replace-all.
struct SearchCase {
    const char* name;
    QString text, find, replace;
    bool case_sensitive, regex, whole_word;
    int count;
    QString replaced; // the text after "replace all"
};

// Without regex, a dot and "\1" are literal. In whole-word mode, a ZWNJ on either side joins
// letters into the word, and a word inside a longer word does not match. With regex, templates
// take \2, \g<name> and \n, groups may be named (?P<name>), \d matches Persian digits, and "x*"
// matches empty at all 3 positions of "ab".
const SearchCase SEARCH_CASES[] = {
    {"plain dot is literal", "a.b axb", "a.b", "x\\1", false, false, false, 1, "x\\1 axb"},
    {"case-insensitive by default", "ABC abc", "abc", "-", false, false, false, 2, "- -"},
    {"case-sensitive", "ABC abc", "abc", "-", true, false, false, 1, "ABC -"},
    {"whole word, joined suffix", QStringLiteral("کتابها کتاب"), QStringLiteral("کتاب"), QStringLiteral("دفتر"), false,
     false, true, 1, QStringLiteral("کتابها دفتر")},
    {"whole word, ZWNJ joins the word", QStringLiteral("صورت\u200cجلسه و جلسه"), QStringLiteral("جلسه"),
     QStringLiteral("نشست"), false, false, true, 1, QStringLiteral("صورت\u200cجلسه و نشست")},
    {"whole word before ZWNJ", QStringLiteral("می\u200cرود می"), QStringLiteral("می"), QStringLiteral("نمی"), false,
     false, true, 1, QStringLiteral("می\u200cرود نمی")},
    {"whole word inside a word", QStringLiteral("کتابخانه کتاب"), QStringLiteral("کتاب"), QStringLiteral("X"), false,
     false, true, 1, QStringLiteral("کتابخانه X")},
    {"regex groups", "12-34 5-6", "(\\d+)-(\\d+)", "\\2-\\1", false, true, false, 2, "34-12 6-5"},
    {"regex named group", "1403/01/02", "(?P<y>\\d{4})/(?P<m>\\d\\d)", "\\g<m>.\\g<y>", false, true, false, 1,
     "01.1403/02"},
    {"regex escape in template", "a b", " ", "\\n", false, true, false, 1, "a\nb"},
    {"regex Persian digits are digits", QStringLiteral("۱۲ و 34"), "\\d+", "#", false, true, false, 2,
     QStringLiteral("# و #")},
    {"regex empty matches count", "ab", "x*", "-", false, true, false, 3, "-a-b-"},
};

// Counting shows the label and never edits the text.
TEST_F(FindReplacePageTest, CountsMatches) {
    for (const SearchCase& c : SEARCH_CASES) {
        SCOPED_TRACE(c.name);
        set_up(c.text, c.find, c.replace, c.case_sensitive, c.regex, c.whole_word);
        page->fr_count_btn->click();
        EXPECT_FALSE(page->fr_count_label->isHidden());
        EXPECT_EQ(page->fr_count_label->text(), found_count_text(c.count));
        EXPECT_EQ(page->fr_text->toPlainText(), c.text);
    }
}

// reset_feedback clears earlier toasts so last_toast belongs to this row. A single undo restoring
// the original text shows replace-all is one undo step.
TEST_F(FindReplacePageTest, ReplacesEveryMatchInOneUndoableStep) {
    for (const SearchCase& c : SEARCH_CASES) {
        SCOPED_TRACE(c.name);
        test::reset_feedback();
        set_up(c.text, c.find, c.replace, c.case_sensitive, c.regex, c.whole_word);
        page->fr_replace_btn->click();
        EXPECT_EQ(page->fr_text->toPlainText(), c.replaced);
        EXPECT_EQ(page->fr_count_label->text(), replaced_count_text(c.count));
        EXPECT_EQ(test::last_toast(), std::make_pair(replaced_count_text(c.count), QStringLiteral("success")));
        page->fr_text->undo();
        EXPECT_EQ(page->fr_text->toPlainText(), c.text);
    }
}

// No search has run yet, so the count label is still hidden.
TEST_F(FindReplacePageTest, CountLabelIsHiddenUntilFirstUsed) {
    EXPECT_TRUE(page->fr_count_label->isHidden());
}

// Empty find text gives only a toast, even in regex mode. A bad pattern or template gives exactly
// one warning box, starting with the fixed prefix and followed by the engine's message, and no
// toast. A bad template is reported even when the pattern matches nothing, as with "zzz".
TEST_F(FindReplacePageTest, ProblemsWarnAndChangeNothing) {
    struct Case {
        const char* name;
        QString find, replace;
        bool regex;
        bool replace_all;
        QString toast;      // expected warning toast, or empty
        QString box_starts; // expected warning box start, or empty
    };
    const QString invalid = QStringLiteral("عبارت باقاعده نامعتبر است:\n");
    const Case cases[] = {
        {"empty find text, count", "", "x", false, false, QStringLiteral("عبارت «پیدا کن» را وارد کنید"), ""},
        {"empty find text, replace", "", "x", true, true, QStringLiteral("عبارت «پیدا کن» را وارد کنید"), ""},
        {"unbalanced pattern, count", "(", "x", true, false, "", invalid},
        {"unbalanced pattern, replace", "(", "x", true, true, "", invalid},
        {"template names a missing group", "a", "\\2", true, true, "", invalid},
        {"template with an unknown escape", "a", "\\q", true, true, "", invalid},
        {"bad template even without a match", "zzz", "\\g<nope>", true, true, "", invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::reset_feedback();
        set_up(QStringLiteral("a b a"), c.find, c.replace, false, c.regex, false);
        (c.replace_all ? page->fr_replace_btn : page->fr_count_btn)->click();
        // No case may change the text.
        EXPECT_EQ(page->fr_text->toPlainText(), QStringLiteral("a b a"));
        EXPECT_EQ(test::last_toast().first, c.toast);
        const auto boxes = test::shown_of(QStringLiteral("warn"));
        if (c.box_starts.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes.first().text.startsWith(c.box_starts)) << boxes.first().text.toStdString();
            EXPECT_GT(boxes.first().text.size(), c.box_starts.size()); // the engine's own words follow
        }
    }
}

// "(a|aa)+$" on 40 a's followed by "!" can never match and backtracks without end. With
// fr_match_limit set to 1000, both buttons must show the heavy-search warning rather than a
// nothing-found toast, and the count label stays hidden.
TEST_F(FindReplacePageTest, ASearchOverTheMatchLimitIsAnErrorNotZeroMatches) {
    page->fr_match_limit = 1000;
    set_up(QString(40, 'a') + QLatin1Char('!'), "(a|aa)+$", "x", false, true, false);
    for (QPushButton* button : {page->fr_count_btn, page->fr_replace_btn}) {
        test::reset_feedback();
        button->click();
        const auto boxes = test::shown_of(QStringLiteral("warn"));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().text.startsWith(
            QStringLiteral("جست‌وجو با این عبارت باقاعده بیش از حد سنگین است")))
            << boxes.first().text.toStdString();
        EXPECT_EQ(test::last_toast().first, QString()); // not "nothing found"
    }
    EXPECT_TRUE(page->fr_count_label->isHidden());
}

// A replace-all that finds nothing keeps the text and gives an info toast, not a success one.
TEST_F(FindReplacePageTest, NothingToReplaceLeavesTheTextAndSaysSo) {
    set_up(QStringLiteral("سلام"), QStringLiteral("خداحافظ"), QStringLiteral("x"), false, false, false);
    page->fr_replace_btn->click();
    EXPECT_EQ(page->fr_text->toPlainText(), QStringLiteral("سلام"));
    EXPECT_EQ(test::last_toast(),
              std::make_pair(QStringLiteral("هیچ موردی برای جایگزینی پیدا نشد"), QStringLiteral("info")));
}

// With an empty box, copying warns and the clipboard stays UNTOUCHED; once there is text, the
// whole text is copied with a success toast.
TEST_F(FindReplacePageTest, CopiesTheWholeText) {
    page->fr_copy_btn->click();
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("متنی برای کپی وجود ندارد"), QStringLiteral("warn")));
    EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED);

    page->fr_text->setPlainText(QStringLiteral("متن نهایی"));
    page->fr_copy_btn->click();
    EXPECT_EQ(test::clipboard_text(), QStringLiteral("متن نهایی"));
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("متن کپی شد"), QStringLiteral("success")));
}

// The box's own characters, exactly (toPlainText() shows a no-break space as a space).
QString document_characters(QTextEdit* box) {
    // toRawText keeps no-break spaces but marks paragraph breaks with QChar::ParagraphSeparator,
    // so those are turned back into newlines to compare with ordinary strings.
    return box->document()->toRawText().replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
}

// The text holds three no-break spaces. Replacing a word next to one keeps all three. Searching
// for the no-break space itself counts 3. Replacing "۳" plus a no-break space keeps it in the new
// text, and copying yields the same characters.
TEST_F(FindReplacePageTest, NoBreakSpacesAreFoundAndKept) {
    const QString nbsp = QStringLiteral("\u00a0");
    const QString text = QStringLiteral("۱۲") + nbsp + QStringLiteral("کیلو و ۳") + nbsp +
                         QStringLiteral("متر\nسطر دوم: ۵") + nbsp + QStringLiteral("گرم");
    // Around a no-break space: only the matched letters change, every other character stays as it was.
    set_up(text, QStringLiteral("کیلو"), QStringLiteral("کیلوگرم"), false, false, false);
    page->fr_replace_btn->click();
    QString expected = text;
    expected.replace(QStringLiteral("کیلو"), QStringLiteral("کیلوگرم"));
    EXPECT_EQ(document_characters(page->fr_text), expected);
    EXPECT_EQ(document_characters(page->fr_text).count(nbsp), 3);

    // The no-break space itself can be found, counted and replaced.
    page->fr_find->setText(nbsp);
    page->fr_count_btn->click();
    EXPECT_EQ(page->fr_count_label->text(), found_count_text(3));
    page->fr_find->setText(QStringLiteral("۳") + nbsp);
    page->fr_replace->setText(QStringLiteral("۴") + nbsp);
    page->fr_replace_btn->click();
    expected.replace(QStringLiteral("۳") + nbsp, QStringLiteral("۴") + nbsp);
    EXPECT_EQ(document_characters(page->fr_text), expected);

    // Copying hands over the same characters.
    page->fr_copy_btn->click();
    EXPECT_EQ(test::clipboard_text(), expected);
}

} // namespace
