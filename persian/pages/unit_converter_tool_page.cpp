/*
 * Builds the unit converter: a category combo, a value edit, "from" and "to" unit combos with a
 * swap button, a result label, and a table of the value in every unit of the category. Changing
 * the category refills both unit combos while their signals are blocked, then converts once.
 * Changing the value or either unit converts directly. run_unit_convert gets the label, the copy
 * text and the table rows from unit_conversion_view, keeps the copy text for _copy_unit_result,
 * and sets the table's height so the table needs no scroll bar of its own.
 */
#include "persian/pages/unit_converter_tool_page.h"

#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/kit.h"
#include "persian/pages/copy_text.h"
#include "persian/units.h"
#include "common/digits.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tavindo {

namespace {
// Lower bound for the table's minimum height; _fit_table_height never sets it below this.
constexpr int UNIT_TABLE_MIN_HEIGHT = 260;
} // namespace

UnitConverterToolPage::UnitConverterToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* convert_card = new Card(QStringLiteral("تبدیل واحد"));
    unit_category = new QComboBox;
    unit_category->setObjectName(QStringLiteral("unit_category"));
    unit_category->addItems(UNIT_CATEGORY_NAMES);
    unit_category->setMinimumWidth(220);
    // Starts with a value of 1 in Persian digits, so the conversion run by the constructor shows a
    // real result.
    unit_value = new QLineEdit(persianize_digits(QStringLiteral("1")));
    unit_value->setObjectName(QStringLiteral("unit_value"));
    unit_value->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    unit_value->setLayoutDirection(Qt::LeftToRight); // a typed "-40" reads "-۴۰", not "۴۰-"
    unit_value->setPlaceholderText(QStringLiteral("عدد ورودی (اعداد فارسی هم پذیرفته می‌شود)"));
    unit_from = new QComboBox;
    unit_from->setObjectName(QStringLiteral("unit_from"));
    unit_from->setMinimumWidth(220);
    unit_swap_btn =
        make_button(QStringLiteral("⇄"), ButtonKind::Outlined, QStringLiteral("جابه‌جایی واحد مبدأ و مقصد"));
    unit_swap_btn->setMaximumWidth(56);
    unit_to = new QComboBox;
    unit_to->setObjectName(QStringLiteral("unit_to"));
    unit_to->setMinimumWidth(220);
    unit_result = make_label(QStringLiteral("—"), QStringLiteral("Result"), Qt::AlignCenter, true);
    unit_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    unit_copy_btn = make_button(QStringLiteral("📋 کپی نتیجه"), ButtonKind::Outlined);
    convert_card->add({field_row(QStringLiteral("دسته:"), {unit_category, nullptr}),
                       field_row(QStringLiteral("مقدار:"), {unit_value}),
                       field_row(QStringLiteral("از:"), {unit_from, unit_swap_btn, nullptr}),
                       field_row(QStringLiteral("به:"), {unit_to, nullptr}), unit_result,
                       row({unit_copy_btn, nullptr})});
    layout->addWidget(convert_card);

    auto* table_card = new Card(QStringLiteral("همه واحدهای این دسته"),
                                QStringLiteral("مقدار واردشده هم‌زمان به همه واحدها تبدیل می‌شود."));
    unit_table = new QTableWidget(0, 2);
    unit_table->setObjectName(QStringLiteral("unit_table"));
    unit_table->setHorizontalHeaderLabels({QStringLiteral("واحد"), QStringLiteral("مقدار")});
    unit_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    unit_table->verticalHeader()->setVisible(false);
    unit_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    unit_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    unit_table->setMinimumHeight(UNIT_TABLE_MIN_HEIGHT);
    table_card->add(unit_table);
    layout->addWidget(table_card, 1);

    // A new category needs new unit lists before any conversion, so it goes to
    // _refresh_unit_choices rather than straight to run_unit_convert.
    connect(unit_category, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UnitConverterToolPage::_refresh_unit_choices);
    connect(unit_value, &QLineEdit::textChanged, this, &UnitConverterToolPage::run_unit_convert);
    connect(unit_from, qOverload<int>(&QComboBox::currentIndexChanged), this, &UnitConverterToolPage::run_unit_convert);
    connect(unit_to, qOverload<int>(&QComboBox::currentIndexChanged), this, &UnitConverterToolPage::run_unit_convert);
    connect(unit_swap_btn, &QPushButton::clicked, this, &UnitConverterToolPage::swap_units);
    connect(unit_copy_btn, &QPushButton::clicked, this, &UnitConverterToolPage::_copy_unit_result);

    // Fills the unit combos for the first category and performs the first conversion.
    _refresh_unit_choices();
}

void UnitConverterToolPage::_refresh_unit_choices() {
    const QStringList units = units_of(unit_category->currentText());
    {
        const QSignalBlocker block_from(unit_from);
        const QSignalBlocker block_to(unit_to);
        unit_from->clear();
        unit_from->addItems(units);
        unit_to->clear();
        unit_to->addItems(units);
        // With two or more units, "to" defaults to the second one so the first result converts
        // between different units. With one unit, both combos stay on index 0.
        if (units.size() >= 2)
            unit_to->setCurrentIndex(1);
    }
    run_unit_convert();
}

void UnitConverterToolPage::swap_units() {
    const int from = unit_from->currentIndex();
    const int to = unit_to->currentIndex();
    // Each setCurrentIndex that changes an index fires run_unit_convert, so a swap converts up to
    // twice. The first of those runs has both combos on the same unit, and the last run sets the
    // final result. When both combos are on the same index, nothing fires.
    unit_from->setCurrentIndex(to);
    unit_to->setCurrentIndex(from);
}

void UnitConverterToolPage::run_unit_convert() {
    // With no unit in either combo, the method returns and the previous result and table stay on
    // screen.
    if (unit_from->currentText().isEmpty() || unit_to->currentText().isEmpty())
        return;
    const UnitConversionView view = unit_conversion_view(unit_category->currentText(), unit_value->text(),
                                                         unit_from->currentText(), unit_to->currentText());
    unit_result->setText(view.label);
    _unit_result_text = view.result_text;
    // The table is cleared before the validity check, so invalid input shows the label's message
    // over an empty table. The table's minimum height is not recalculated in that case.
    unit_table->setRowCount(0);
    if (!view.valid)
        return;
    unit_table->setRowCount(view.rows.size());
    for (int i = 0; i < view.rows.size(); ++i) {
        unit_table->setItem(i, 0, new QTableWidgetItem(view.rows[i].first));
        unit_table->setItem(i, 1, new QTableWidgetItem(view.rows[i].second));
    }
    _fit_table_height();
}

void UnitConverterToolPage::_fit_table_height() {
    // The page scrolls as a whole: show every unit of the category without a scroll bar of its own.
    int height = unit_table->horizontalHeader()->sizeHint().height() + 2 * unit_table->frameWidth() + 16;
    for (int r = 0; r < unit_table->rowCount(); ++r)
        height += unit_table->rowHeight(r);
    unit_table->setMinimumHeight(std::max(UNIT_TABLE_MIN_HEIGHT, height));
}

void UnitConverterToolPage::_copy_unit_result() {
    // Copies the stored result_text from the last conversion, not the label text.
    _copy_text(app_, _unit_result_text, QStringLiteral("نتیجه کپی شد"));
}

QWidget* create_unit_converter_tool(AppServices& app) {
    return new UnitConverterToolPage(app);
}

} // namespace tavindo
