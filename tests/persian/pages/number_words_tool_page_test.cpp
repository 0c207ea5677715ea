/*
 * Checks the number-to-words page through its widgets. Typing digits fills a words label and a
 * grouped-number label. Typing Persian words fills a number label. The unit combo adds a unit to
 * both digit results, and three copy buttons put one label each on the clipboard. Each change is
 * expected to update the labels at once, with no button press. The copy tests also check when each
 * button is enabled, and that calling the copy slots directly still refuses an error text.
 */
#include "persian/number_words.h"
#include "persian/pages/number_words_tool_page.h"
#include "tests/persian/pages/page_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

class NumberWordsPageTest : public test::PageTest<NumberWordsToolPage> {
protected:
    // An empty unit means index 0, the no-unit entry; any other unit is looked up by its text.
    // ASSERT_GE returns only from this helper, so an unlisted unit leaves the previous choice and
    // the test's later checks fail.
    void choose_unit(const QString& unit) {
        const int index = unit.isEmpty() ? 0 : page->nw_unit->findText(unit);
        ASSERT_GE(index, 0) << unit.toStdString();
        page->nw_unit->setCurrentIndex(index);
    }
};

TEST_F(NumberWordsPageTest, StartsEmptyWithTheUnitChoices) {
    // Before any input, the words and number labels show a dash and the grouped label is empty.
    EXPECT_EQ(page->nw_words_label->text(), QStringLiteral("—"));
    EXPECT_EQ(page->nw_grouped_label->text(), QString());
    EXPECT_EQ(page->nw_number_label->text(), QStringLiteral("—"));
    QStringList units;
    for (int i = 0; i < page->nw_unit->count(); ++i)
        units << page->nw_unit->itemText(i);
    // Order matters: index 0 is the no-unit entry that choose_unit relies on.
    EXPECT_EQ(units, (QStringList{"بدون واحد", "تومان", "ریال", "دلار", "یورو", "عدد", "نفر", "کیلوگرم"}));
}

TEST_F(NumberWordsPageTest, TypedNumbersShowWordsAndTheGroupedNumber) {
    struct Case {
        const char* input;
        const char* unit; // "" = no unit
        const char* words;
        const char* grouped;
    };
    // Input may use Latin or Persian digits and the Arabic decimal separator, and "۱۲٫۵۰" drops
    // its trailing zero. A long fraction such as 0.1234567 keeps its digits with a note, and 10^18
    // is shown as digits instead of words. Blank input goes back to the dash, and invalid input
    // shows an error with the grouped label empty.
    const Case cases[] = {
        {"1250000", "", "یک میلیون و دویست و پنجاه هزار", "۱،۲۵۰،۰۰۰"},
        {"5000", "تومان", "پنج هزار تومان", "۵،۰۰۰ تومان"},
        {"۱۲٫۵۰", "", "دوازده و پنج دهم", "۱۲.۵"},
        {"-42", "نفر", "منفی چهل و دو نفر", "-۴۲ نفر"},
        {"0.1234567", "", "صفر و ۱۲۳۴۵۶۷ (اعشار)", "۰.۱۲۳۴۵۶۷"},
        {"1000000000000000000", "", "۱۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰", "۱،۰۰۰،۰۰۰،۰۰۰،۰۰۰،۰۰۰،۰۰۰"},
        {"   ", "ریال", "—", ""},
        {"abc", "", "عدد واردشده معتبر نیست", ""},
        {"1.2.3", "تومان", "عدد واردشده معتبر نیست", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        choose_unit(QString::fromUtf8(c.unit));
        // Cleared so each case starts empty; type_text sends key by key, so the labels are
        // recomputed on every keystroke.
        page->nw_input->clear();
        test::type_text(page->nw_input, QString::fromUtf8(c.input));
        EXPECT_EQ(page->nw_words_label->text(), QString::fromUtf8(c.words));
        EXPECT_EQ(page->nw_grouped_label->text(), QString::fromUtf8(c.grouped));
        // The grouped label is hidden exactly when it has no text.
        EXPECT_EQ(page->nw_grouped_label->isHidden(), page->nw_grouped_label->text().isEmpty());
    }
}

TEST_F(NumberWordsPageTest, ChangingTheUnitUpdatesAtOnce) {
    // A space between digits is ignored, so "۱ ۲۳۴" reads as 1234.
    page->nw_input->setText(QStringLiteral("۱ ۲۳۴"));
    EXPECT_EQ(page->nw_words_label->text(), QStringLiteral("یک هزار و دویست و سی و چهار"));
    // Choosing a unit re-renders without touching the input, and both labels gain the unit.
    choose_unit(QStringLiteral("کیلوگرم"));
    EXPECT_EQ(page->nw_words_label->text(), QStringLiteral("یک هزار و دویست و سی و چهار کیلوگرم"));
    EXPECT_EQ(page->nw_grouped_label->text(), QStringLiteral("۱،۲۳۴ کیلوگرم"));
    // An empty string selects index 0 and removes the unit again.
    choose_unit(QString());
    EXPECT_EQ(page->nw_grouped_label->text(), QStringLiteral("۱،۲۳۴"));
}

TEST_F(NumberWordsPageTest, WordsAreReadBackAsTyped) {
    // A trailing currency word is dropped from the number, and the result is grouped with Persian
    // digits and commas. Empty input shows the dash, punctuation-only input and a lone "و" each
    // get their own error message.
    const std::pair<const char*, const char*> cases[] = {
        {"بیست و پنج میلیون ریال", "۲۵،۰۰۰،۰۰۰"},
        {"دوازده و پنج دهم", "۱۲.۵"},
        {"صفر و بیست و پنج صدم", "۰.۲۵"},
        {"یک هزار میلیارد", "۱،۰۰۰،۰۰۰،۰۰۰،۰۰۰"},
        {"منفی سه", "-۳"},
        {"", "—"},
        {"؟!", "عبارتی برای تبدیل وارد نشده است"},
        {"و", "عبارت واردشده عدد فارسی نیست"},
    };
    for (const auto& [words, shown] : cases) {
        SCOPED_TRACE(words);
        page->nw_words_input->setText(QString::fromUtf8(words));
        EXPECT_EQ(page->nw_number_label->text(), QString::fromUtf8(shown));
    }
    page->nw_words_input->setText(QStringLiteral("سی و پنج کیلو"));
    // An unknown word fails, and the message quotes that word in guillemets.
    EXPECT_TRUE(page->nw_number_label->text().contains(QStringLiteral("«کیلو»")))
        << page->nw_number_label->text().toStdString();
}

TEST_F(NumberWordsPageTest, CopyButtonsCopyTheLabelsWithAToast) {
    page->nw_copy_words_btn->click(); // only the placeholder: nothing happens
    EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED);
    // No toast either.
    EXPECT_EQ(test::last_toast().first, QString());
    page->nw_copy_grouped_btn->click(); // empty
    page->nw_copy_number_btn->click();  // placeholder
    EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED);
    EXPECT_EQ(test::last_toast().first, QString());

    // setText triggers the same update as typing, so the labels are ready to copy.
    page->nw_input->setText(QStringLiteral("1250000"));
    page->nw_copy_words_btn->click();
    EXPECT_EQ(test::clipboard_text(), QStringLiteral("یک میلیون و دویست و پنجاه هزار"));
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("حروف کپی شد"), QStringLiteral("success")));
    page->nw_copy_grouped_btn->click();
    EXPECT_EQ(test::clipboard_text(), QStringLiteral("۱،۲۵۰،۰۰۰"));
    EXPECT_EQ(test::last_toast().first, QStringLiteral("عدد کپی شد"));

    page->nw_words_input->setText(QStringLiteral("بیست و پنج میلیون"));
    // Toasts are dismissed so the last-toast check can only see one raised by the number copy.
    Toast::dismiss_all();
    page->nw_copy_number_btn->click();
    EXPECT_EQ(test::clipboard_text(), QStringLiteral("۲۵،۰۰۰،۰۰۰"));
    EXPECT_EQ(test::last_toast().first, QStringLiteral("عدد کپی شد"));
}

TEST_F(NumberWordsPageTest, CopyButtonsAreEnabledOnlyWithSomethingValidToCopy) {
    struct Case {
        QLineEdit* input;
        QString text;
        bool words, grouped, number; // the copy buttons' enabled states after typing
    };
    // The words and grouped buttons follow the digit input, and the number button follows the
    // words input. A decimal such as ۱۲.۵ counts as valid, while an unknown word or empty text
    // enables none.
    const Case cases[] = {
        {page->nw_input, QStringLiteral("1250000"), true, true, false},
        {page->nw_input, QStringLiteral("abc"), false, false, false},
        {page->nw_input, QStringLiteral("   "), false, false, false},
        {page->nw_input, QStringLiteral("۱۲.۵"), true, true, false},
        {page->nw_words_input, QStringLiteral("بیست و پنج میلیون"), false, false, true},
        {page->nw_words_input, QStringLiteral("سی و پنج کیلو"), false, false, false},
        {page->nw_words_input, QString(), false, false, false},
    };
    EXPECT_FALSE(page->nw_copy_words_btn->isEnabled());
    EXPECT_FALSE(page->nw_copy_grouped_btn->isEnabled());
    EXPECT_FALSE(page->nw_copy_number_btn->isEnabled());
    for (const Case& c : cases) {
        // Both inputs are cleared before each case, so an earlier result in the other input can't
        // keep a button enabled.
        page->nw_input->clear();
        page->nw_words_input->clear();
        c.input->setText(c.text);
        EXPECT_EQ(page->nw_copy_words_btn->isEnabled(), c.words) << c.text.toStdString();
        EXPECT_EQ(page->nw_copy_grouped_btn->isEnabled(), c.grouped) << c.text.toStdString();
        EXPECT_EQ(page->nw_copy_number_btn->isEnabled(), c.number) << c.text.toStdString();
    }
}

TEST_F(NumberWordsPageTest, AnErrorShownIsNeverCopied) {
    struct Case {
        QLineEdit* input;
        QString text;
        // Pointer to the copy slot, which is called below without going through its button.
        void (NumberWordsToolPage::*copy)();
    };
    const Case cases[] = {
        {page->nw_input, QStringLiteral("abc"), &NumberWordsToolPage::copy_words},
        {page->nw_input, QStringLiteral("abc"), &NumberWordsToolPage::copy_grouped},
        {page->nw_words_input, QStringLiteral("سی و پنج کیلو"), &NumberWordsToolPage::copy_number},
    };
    // Reached without the (disabled) buttons, the copies still refuse.
    for (const Case& c : cases) {
        // Feedback is reset each round, so the clipboard marker and the last toast come only from
        // this call.
        test::reset_feedback();
        c.input->setText(c.text);
        (page->*c.copy)();
        EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED) << c.text.toStdString();
        // The call raises a warning saying nothing was copied, and the clipboard keeps its marker.
        EXPECT_EQ(test::last_toast().second, QStringLiteral("warn")) << c.text.toStdString();
        EXPECT_TRUE(test::last_toast().first.contains(QStringLiteral("چیزی کپی نشد")));
    }
}

} // namespace
