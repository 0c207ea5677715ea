/*
 * Tests the unit converter page. A category combo picks a list of units, two combos pick the
 * source and target unit, and the value field drives a result label, a result text and a table
 * with one row per unit of the category. choose() sets the category before both indexes, and
 * table_value() finds a unit's row by its name. plain() strips direction marks and turns the
 * display minus into "-" so expected numbers can be written plainly. The cases cover Persian
 * digits, scientific form, invalid input, swapping, copying and where the minus is drawn in
 * right-to-left text.
 */
#include "persian/pages/unit_converter_tool_page.h"
#include "persian/units.h"
#include "tests/persian/pages/page_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Text the result label shows when the value can't be used.
const QString NOT_A_NUMBER = QStringLiteral("عدد واردشده معتبر نیست");

class UnitConverterPageTest : public test::PageTest<UnitConverterToolPage> {
protected:
    // Chooses a category and two units by their position in the category.
    void choose(const QString& category, int from, int to) {
        // The category is set first because changing it refills the unit combos, so the indexes
        // must be set afterwards.
        page->unit_category->setCurrentText(category);
        page->unit_from->setCurrentIndex(from);
        page->unit_to->setCurrentIndex(to);
    }
    // units_of gives the category's unit names in combo order, so index i here matches index i in
    // the combos.
    QString unit(const QString& category, int index) { return units_of(category).at(index); }
    // The value column of the table row of a unit.
    // The number as read: direction marks dropped, the minus sign as typed.
    static QString plain(QString text) {
        // Removes LRM, RLM, LRI and PDI, the direction controls that displayed numbers can carry
        // in right-to-left text.
        text.remove(QChar(0x200E)).remove(QChar(0x200F)).remove(QChar(0x2066)).remove(QChar(0x2069));
        // U+2212 MINUS SIGN becomes the ASCII hyphen-minus.
        return text.replace(QChar(0x2212), QLatin1Char('-'));
    }
    // Linear search by unit name; "<missing>" makes a failed lookup readable in the assertion
    // message.
    QString table_value(const QString& unit_name) {
        for (int r = 0; r < page->unit_table->rowCount(); ++r) {
            if (page->unit_table->item(r, 0)->text() == unit_name)
                return page->unit_table->item(r, 1)->text();
        }
        return QStringLiteral("<missing>");
    }
};

const QString LENGTH = QStringLiteral("طول");
const QString TEMPERATURE = QStringLiteral("دما");
const QString DATA = QStringLiteral("داده");
const QString ENERGY = QStringLiteral("انرژی");

TEST_F(UnitConverterPageTest, OpensOnOneMillimetreInCentimetres) {
    EXPECT_EQ(page->unit_category->count(), UNIT_CATEGORY_NAMES.size());
    EXPECT_EQ(page->unit_category->currentText(), LENGTH);
    EXPECT_EQ(page->unit_value->text(), QStringLiteral("۱"));
    EXPECT_EQ(page->unit_from->currentIndex(), 0);
    EXPECT_EQ(page->unit_to->currentIndex(), 1);
    // The default value 1 in the first length unit gives 0.1 in the second, and the label puts two
    // spaces on each side of "=".
    EXPECT_EQ(page->unit_result->text(), QStringLiteral("۱ %1  =  ۰.۱ %2").arg(unit(LENGTH, 0), unit(LENGTH, 1)));
    // Ten length units, one row each.
    EXPECT_EQ(page->unit_table->rowCount(), 10);
    EXPECT_EQ(page->unit_table->columnCount(), 2);
    EXPECT_EQ(page->unit_table->horizontalHeaderItem(0)->text(), QStringLiteral("واحد"));
    EXPECT_EQ(page->unit_table->horizontalHeaderItem(1)->text(), QStringLiteral("مقدار"));
    EXPECT_FALSE(page->unit_table->verticalHeader()->isVisible());
    EXPECT_EQ(page->unit_table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The swap button is kept narrow.
    EXPECT_LE(page->unit_swap_btn->maximumWidth(), 56);
}

TEST_F(UnitConverterPageTest, ConvertsAsTheValueOrAUnitChanges) {
    struct Case {
        QString category;
        int from, to;
        const char* value;
        const char* result; // without the unit
    };
    // Indexes follow units_of order, and the trailing comments name the units. Results keep every
    // zero of the number, switch to mantissa-and-exponent form at 10^12 (2,000,000 km is 2×10^12
    // mm, shown as ۲.۰۰۰۰e+۱۲), accept Persian digits, the Arabic decimal separator and thousands
    // commas, and leave the value as is when both units are the same.
    const Case cases[] = {
        {LENGTH, 4, 1, "1", "۲.۵۴"},             // inch → centimetre
        {LENGTH, 3, 0, "1", "۱۰۰۰۰۰۰"},          // kilometre → millimetre, zeros kept
        {LENGTH, 1, 7, "1", "۰.۰۰۰۰۰۶"},         // centimetre → mile
        {LENGTH, 3, 0, "2000000", "۲.۰۰۰۰e+۱۲"}, // scientific from 10^12
        {LENGTH, 2, 2, "999999", "۹۹۹۹۹۹"},
        {LENGTH, 2, 1, "۱۲٫۵", "۱۲۵۰"},
        {LENGTH, 3, 2, "1,500", "۱۵۰۰۰۰۰"},
        {LENGTH, 3, 2, "0", "۰"},
        {TEMPERATURE, 0, 1, "100", "۲۱۲"},
        {TEMPERATURE, 0, 1, "-40", "-۴۰"},
        {TEMPERATURE, 1, 2, "212", "۳۷۳.۱۵"},
        {DATA, 3, 2, "1", "۱۰۲۴"}, // MiB → KiB
        {DATA, 8, 7, "1", "۱۰۰۰"}, // MB (1000) → kB (1000)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        choose(c.category, c.from, c.to);
        // The value is set after the units, so the last recompute uses the chosen pair.
        page->unit_value->setText(QString::fromUtf8(c.value));
        const QString target = unit(c.category, c.to);
        // unit_result_text() holds only the converted side. The label must end with it after the "
        // =  " separator, and the target unit's table row must hold the same number.
        EXPECT_EQ(plain(page->unit_result_text()), QString::fromUtf8(c.result) + QLatin1Char(' ') + target);
        EXPECT_TRUE(plain(page->unit_result->text()).endsWith(QStringLiteral("  =  ") + plain(page->unit_result_text())))
            << page->unit_result->text().toStdString();
        EXPECT_EQ(plain(table_value(target)), QString::fromUtf8(c.result));
        // In each case the table lists every unit of the category.
        EXPECT_EQ(page->unit_table->rowCount(), units_of(c.category).size());
    }
}

TEST_F(UnitConverterPageTest, TemperatureTableHasEveryScale) {
    choose(TEMPERATURE, 0, 1);
    page->unit_value->setText(QStringLiteral("100"));
    // Compared without plain(), so these positive results must carry no direction marks: 100 °C
    // gives 373.15 K and 671.67 °R.
    EXPECT_EQ(page->unit_result->text(), QStringLiteral("۱۰۰ سلسیوس  =  ۲۱۲ فارنهایت"));
    EXPECT_EQ(table_value(QStringLiteral("سلسیوس")), QStringLiteral("۱۰۰"));
    EXPECT_EQ(table_value(QStringLiteral("کلوین")), QStringLiteral("۳۷۳.۱۵"));
    EXPECT_EQ(table_value(QStringLiteral("رانکین")), QStringLiteral("۶۷۱.۶۷"));
}

// Where the first character `c` of `text` is drawn when laid out right to left, as the window does.
qreal drawn_left(const QString& text, QChar c, const QFont& font) {
    // Lays the text out right to left on one 2000-wide line so nothing wraps, then takes the
    // glyphs of the first occurrence of c.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(2000);
    layout.endLayout();
    const auto runs = line.glyphRuns(text.indexOf(c), 1);
    // -1 means c wasn't found or has no glyph, which the caller rejects with ASSERT_GE.
    return runs.isEmpty() ? -1 : runs.first().boundingRect().left();
}

TEST_F(UnitConverterPageTest, NegativeNumbersShowTheMinusOnTheLeft) {
    choose(TEMPERATURE, 0, 1);
    page->unit_value->setText(QStringLiteral("-40"));
    // Both the result label and the Celsius table cell must draw the minus correctly.
    const QString shown[] = {page->unit_result->text(), table_value(QStringLiteral("سلسیوس"))};
    for (const QString& text : shown) {
        SCOPED_TRACE(text.toStdString());
        const qreal minus = drawn_left(text, QChar(0x2212), page->unit_result->font());
        ASSERT_GE(minus, 0);
        // The minus (U+2212) must be drawn left of the Persian digit four, so "−۴۰" reads minus
        // forty left to right even inside right-to-left text.
        EXPECT_LT(minus, drawn_left(text, QChar(0x06F4), page->unit_result->font()));
    }
}

TEST_F(UnitConverterPageTest, ElectronVoltsShowInScientificForm) {
    choose(ENERGY, 0, 1);
    page->unit_value->setText(QStringLiteral("1"));
    // 1 of the first energy unit, expressed in the unit at index 6, is expected in e+ form.
    EXPECT_TRUE(table_value(unit(ENERGY, 6)).contains(QStringLiteral("e+")))
        << table_value(unit(ENERGY, 6)).toStdString();
}

TEST_F(UnitConverterPageTest, InvalidAndNonFiniteValuesEmptyTheTable) {
    // Each case fails differently: non-numeric text, two decimal points, empty input, a value that
    // parses to infinity, and 1.7×10^308, which is finite but overflows when multiplied by 10^6
    // for kilometres to millimetres.
    const QString cases[] = {
        QStringLiteral("abc"),
        QStringLiteral("1.2.3"),
        QStringLiteral(""),
        QStringLiteral("1") + QString(400, QLatin1Char('0')),  // beyond double
        QStringLiteral("17") + QString(307, QLatin1Char('0')), // finite, but not in millimetres
    };
    for (const QString& value : cases) {
        SCOPED_TRACE(value.left(20).toStdString());
        choose(LENGTH, 0, 1);
        // A valid state is restored first, so each case has to empty a filled table.
        page->unit_value->setText(QStringLiteral("1"));
        ASSERT_GT(page->unit_table->rowCount(), 0);
        choose(LENGTH, 3, 0); // kilometre → millimetre
        page->unit_value->setText(value);
        EXPECT_EQ(page->unit_result->text(), NOT_A_NUMBER);
        EXPECT_EQ(page->unit_table->rowCount(), 0);
        // The result text is empty too, and the copy below then leaves the clipboard and toasts
        // untouched.
        EXPECT_EQ(page->unit_result_text(), QString());
    }
    page->unit_copy_btn->click(); // nothing to copy
    EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED);
    EXPECT_EQ(test::last_toast().first, QString());
}

TEST_F(UnitConverterPageTest, SwapAndCategoryChange) {
    choose(LENGTH, 0, 1);
    // Swap exchanges the two indexes and recomputes, so 1 cm becomes 10 mm.
    page->unit_swap_btn->click();
    EXPECT_EQ(page->unit_from->currentIndex(), 1);
    EXPECT_EQ(page->unit_to->currentIndex(), 0);
    EXPECT_EQ(page->unit_result->text(), QStringLiteral("۱ %1  =  ۱۰ %2").arg(unit(LENGTH, 1), unit(LENGTH, 0)));

    // A new category resets the pair to its first two units: 1 °C is 33.8 °F, and the table has
    // four rows.
    page->unit_category->setCurrentText(TEMPERATURE);
    EXPECT_EQ(page->unit_from->count(), 4);
    EXPECT_EQ(page->unit_from->currentIndex(), 0);
    EXPECT_EQ(page->unit_to->currentIndex(), 1);
    EXPECT_EQ(page->unit_result->text(), QStringLiteral("۱ سلسیوس  =  ۳۳.۸ فارنهایت"));
    EXPECT_EQ(page->unit_table->rowCount(), 4);
}

TEST_F(UnitConverterPageTest, CopyPutsTheResultOnTheClipboard) {
    choose(LENGTH, 4, 1);
    page->unit_copy_btn->click();
    // Inch to centimetre with the default value 1; the clipboard gets only the converted side,
    // without the "=" part.
    EXPECT_EQ(test::clipboard_text(), QStringLiteral("۲.۵۴ ") + unit(LENGTH, 1));
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("نتیجه کپی شد"), QStringLiteral("success")));
}

} // namespace
