/*
 * Builds the date page from three cards: one date converted between calendars, the span between
 * two dates, and numeric dates rewritten inside a free text. Each button slot reads its widgets,
 * rejects an invalid date through _check_date with a warning dialog, and then converts. A single
 * date goes through the Gregorian calendar, and a span goes through Julian day numbers. In the
 * first card, the month names and the allowed day range follow the chosen source calendar, year
 * and month through _sync_date_day_range, which the constructor also runs once to fill the month
 * list. _date_result_text keeps the last converted date for the copy button.
 */
#include "persian/pages/date_converter_tool_page.h"

#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "persian/date_text.h"
#include "persian/pages/copy_text.h"
#include "kit/widgets/digit_spin_box.h"
#include "persian/persian_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace tavindo {

namespace {

// Defaults to every calendar in CALENDARS; the target combo passes its own list of three names,
// which calendar_of maps back from the text.
QComboBox* calendar_combo(const QStringList& names = CALENDARS) {
    auto* combo = new QComboBox;
    combo->addItems(names);
    combo->setMinimumWidth(130);
    return combo;
}

QLabel* muted(const QString& text) {
    return make_label(text, QStringLiteral("Muted"));
}

// The text can be selected with the mouse, so results can be copied by hand as well as with the
// copy buttons.
QLabel* result_label(const QString& text, const QString& role) {
    QLabel* label = make_label(text, role, Qt::AlignCenter, true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Takes plain text only, right to left, and is used for both the input box and the read-only
// output box.
QTextEdit* text_box(bool read_only) {
    auto* edit = new QTextEdit;
    edit->setAcceptRichText(false);
    edit->setLayoutDirection(Qt::RightToLeft);
    edit->setReadOnly(read_only);
    edit->setMinimumHeight(120);
    return edit;
}

const QString NO_RESULT_YET = QStringLiteral("نتیجه اینجا نمایش داده می‌شود");

} // namespace

DateConverterToolPage::DateConverterToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    layout->addWidget(
        new Banner(QStringLiteral("تبدیل تاریخ قمری بر اساس تقویم محاسباتی (جدولی) است و ممکن است با تقویم "
                                  "رسمی رؤیت هلال کشورها ۱ تا ۲ روز تفاوت داشته باشد."),
                   Tone::Warn));

    // One date between the calendars.
    auto* convert_card = new Card(QStringLiteral("تبدیل تاریخ بین تقویم‌ها"));
    date_from_cal = calendar_combo();
    date_year = new DigitSpinBox(1, 3000, 1404);
    date_year->setMinimumWidth(110);
    // Month names come from month_choices for the source calendar; the selected index + 1 is the
    // month number (see date_entered).
    date_month = new QComboBox;
    date_month->setMinimumWidth(150);
    date_day = new DigitSpinBox(1, 31, 1);
    date_day->setMinimumWidth(90);
    date_to_cal = calendar_combo({QStringLiteral("میلادی"), QStringLiteral("شمسی"), QStringLiteral("قمری")});
    date_convert_btn = make_button(QStringLiteral("🔄 تبدیل"), ButtonKind::Filled);
    date_today_btn = make_button(QStringLiteral("📅 امروز"), ButtonKind::Outlined);
    date_copy_btn = make_button(QStringLiteral("📋 کپی نتیجه"), ButtonKind::Outlined);
    date_result = result_label(NO_RESULT_YET, QStringLiteral("Result"));
    date_all_label = result_label(QString(), QStringLiteral("Muted"));
    convert_card->add(
        {field_row(QStringLiteral("از تقویم:"), {date_from_cal, nullptr}),
         field_row(QStringLiteral("تاریخ:"), {muted(QStringLiteral("سال")), date_year, 8, muted(QStringLiteral("ماه")),
                                              date_month, 8, muted(QStringLiteral("روز")), date_day, nullptr}),
         field_row(QStringLiteral("به تقویم:"), {date_to_cal, nullptr}),
         row({date_convert_btn, date_today_btn, date_copy_btn, nullptr}), date_result, date_all_label});
    layout->addWidget(convert_card);

    // Difference between two dates.
    auto* diff_card = new Card(QStringLiteral("فاصله بین دو تاریخ"));
    // In the difference card, months are plain 1 to 12 spin boxes and days stay 1 to 31 with no
    // syncing, so an impossible day such as 31 of a 30-day month is caught only by _check_date
    // when the button is pressed.
    auto date_row = [](const QString& title, QComboBox*& cal, DigitSpinBox*& year, DigitSpinBox*& month,
                       DigitSpinBox*& day) {
        cal = calendar_combo();
        year = new DigitSpinBox(1, 3000, 1404);
        year->setMinimumWidth(110);
        month = new DigitSpinBox(1, 12, 1);
        month->setMinimumWidth(80);
        day = new DigitSpinBox(1, 31, 1);
        day->setMinimumWidth(80);
        return field_row(title, {cal, 12, muted(QStringLiteral("سال")), year, 8, muted(QStringLiteral("ماه")), month, 8,
                                 muted(QStringLiteral("روز")), day, nullptr});
    };
    QHBoxLayout* first =
        date_row(QStringLiteral("تاریخ اول:"), date_diff_cal1, date_diff_year1, date_diff_month1, date_diff_day1);
    QHBoxLayout* second =
        date_row(QStringLiteral("تاریخ دوم:"), date_diff_cal2, date_diff_year2, date_diff_month2, date_diff_day2);
    date_diff_btn = make_button(QStringLiteral("📏 محاسبه فاصله"), ButtonKind::Filled);
    date_diff_result = result_label(NO_RESULT_YET, QStringLiteral("ResultSmall"));
    diff_card->add({first, second, row({date_diff_btn, nullptr}), date_diff_result});
    layout->addWidget(diff_card);

    // Dates inside a text.
    date_text_card = new CollapsibleCard(QStringLiteral("تبدیل تاریخ‌های داخل یک متن"), false);
    date_text_from = calendar_combo();
    date_text_to = calendar_combo();
    // The target starts at the second entry while the source stays on the first, so the two differ
    // by default.
    date_text_to->setCurrentIndex(1);
    date_text_spelled = new QCheckBox(QStringLiteral("نام ماه به حروف نوشته شود (۱۲ شهریور ۱۴۰۴)"));
    date_text_input = text_box(false);
    date_text_input->setPlaceholderText(QStringLiteral("متنی که تاریخ‌های داخلش باید تبدیل شوند..."));
    date_text_output = text_box(true);
    date_text_convert_btn = make_button(QStringLiteral("📅 تبدیل تاریخ‌های متن"), ButtonKind::Filled);
    date_text_copy_btn = make_button(QStringLiteral("📋 کپی نتیجه"), ButtonKind::Success);
    date_text_result = result_label(QString(), QStringLiteral("ResultSmall"));
    date_text_result->hide(); // shown after the first conversion
    date_text_card->add(
        {make_label(QStringLiteral("همه تاریخ‌های عددی متن (مثل ۱۴۰۴/۰۶/۱۲) سر جای خودشان تبدیل می‌شوند."),
                    QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, true),
         field_row(QStringLiteral("از تقویم:"),
                   {date_text_from, 12, make_label(QStringLiteral("به تقویم:"), QStringLiteral("FieldLabel")),
                    date_text_to, nullptr}),
         date_text_spelled, date_text_input, date_text_output,
         row({date_text_convert_btn, date_text_copy_btn, nullptr}), date_text_result});
    layout->addWidget(date_text_card);
    layout->addStretch(1);

    // Names for automation and screenshots (object names of inputs carry no style).
    const std::pair<QWidget*, const char*> names[] = {
        {date_from_cal, "date_from_cal"},     {date_year, "date_year"},
        {date_month, "date_month"},           {date_day, "date_day"},
        {date_to_cal, "date_to_cal"},         {date_diff_cal1, "date_diff_cal1"},
        {date_diff_year1, "date_diff_year1"}, {date_diff_month1, "date_diff_month1"},
        {date_diff_day1, "date_diff_day1"},   {date_diff_cal2, "date_diff_cal2"},
        {date_diff_year2, "date_diff_year2"}, {date_diff_month2, "date_diff_month2"},
        {date_diff_day2, "date_diff_day2"},   {date_text_from, "date_text_from"},
        {date_text_to, "date_text_to"},       {date_text_spelled, "date_text_spelled"},
        {date_text_input, "date_text_input"}, {date_text_output, "date_text_output"},
    };
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    // These three signals all re-run the range sync, because a change of calendar, year or month
    // can change the month list or the month length.
    connect(date_from_cal, qOverload<int>(&QComboBox::currentIndexChanged), this, &DateConverterToolPage::_sync_date_day_range);
    connect(date_year, qOverload<int>(&QSpinBox::valueChanged), this, &DateConverterToolPage::_sync_date_day_range);
    connect(date_month, qOverload<int>(&QComboBox::currentIndexChanged), this, &DateConverterToolPage::_sync_date_day_range);
    connect(date_convert_btn, &QPushButton::clicked, this, &DateConverterToolPage::run_date_convert);
    connect(date_today_btn, &QPushButton::clicked, this, &DateConverterToolPage::fill_today_date);
    connect(date_copy_btn, &QPushButton::clicked, this, &DateConverterToolPage::copy_date_result);
    connect(date_diff_btn, &QPushButton::clicked, this, &DateConverterToolPage::run_date_diff);
    connect(date_text_convert_btn, &QPushButton::clicked, this, &DateConverterToolPage::run_convert_dates_in_text);
    connect(date_text_copy_btn, &QPushButton::clicked, this, &DateConverterToolPage::copy_dates_in_text_result);

    // Until this runs, date_month is empty and date_entered would give month 0.
    _sync_date_day_range();
}

Calendar DateConverterToolPage::date_source_calendar() const {
    return calendar_of(date_from_cal->currentText());
}

Ymd DateConverterToolPage::date_entered() const {
    return Ymd{date_year->value(), date_month->currentIndex() + 1, date_day->value()};
}

void DateConverterToolPage::_sync_date_day_range() {
    const Calendar calendar = date_source_calendar();
    {
        // Clearing and refilling the combo emits currentIndexChanged, which is connected to this
        // same slot; the blocker stops that re-entry.
        const QSignalBlocker block(date_month);
        // currentIndex is −1 while the combo is empty (the first call), hence the max; otherwise
        // the same position carries over when the calendar changes, e.g. the 5th month stays the
        // 5th.
        const int position = std::max(0, date_month->currentIndex());
        date_month->clear();
        date_month->addItems(month_choices(calendar));
        date_month->setCurrentIndex(position);
    }
    // A non-positive length falls back to 31.
    const int length = days_in_month(calendar, date_year->value(), date_month->currentIndex() + 1);
    date_day->setRange(1, length > 0 ? length : 31); // a value above the new maximum is lowered to it
}

void DateConverterToolPage::fill_today_date() {
    const Ymd today = today_in(date_source_calendar());
    {
        // Both signals are blocked so the sync runs once, after year and month are both set,
        // rather than twice with a mix of old and new values.
        const QSignalBlocker block_year(date_year);
        const QSignalBlocker block_month(date_month);
        date_year->setValue(today.year);
        date_month->setCurrentIndex(today.month - 1);
    }
    _sync_date_day_range();
    // The day must be set after the range sync: with the previous month's range still in force,
    // e.g. 29 days, a today of 31 would be clamped to 29.
    date_day->setValue(today.day);
    // Converts at once, so the result shows today's date in the target calendar.
    run_date_convert();
}

// Shows validate_date's message in a warning dialog and returns false for an invalid date; a valid
// date gives true and shows nothing.
bool DateConverterToolPage::_check_date(Calendar calendar, const Ymd& date) {
    if (const auto problem = validate_date(calendar, date.year, date.month, date.day)) {
        warn(app_.window_widget(), *problem, QStringLiteral("تاریخ نامعتبر"));
        return false;
    }
    return true;
}

void DateConverterToolPage::run_date_convert() {
    const Calendar source = date_source_calendar();
    const Ymd date = date_entered();
    if (!_check_date(source, date))
        return;
    // Gregorian is the pivot: source → Gregorian → target, and the same Gregorian date feeds the
    // all-calendars line.
    const Ymd gregorian = to_gregorian(source, date);
    const Calendar target = calendar_of(date_to_cal->currentText());
    // Kept for copy_date_result, which treats an empty value as "nothing converted yet".
    _date_result_text = format_date_spelled(target, from_gregorian(target, gregorian));
    date_result->setText(_date_result_text);
    date_all_label->setText(format_all_calendars(gregorian));
}

void DateConverterToolPage::copy_date_result() {
    // A toast, not a silent no-op, because _copy_text alone would quietly skip an empty text.
    if (_date_result_text.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا تاریخ را تبدیل کنید"), Tone::Warn);
        return;
    }
    _copy_text(app_, _date_result_text, QStringLiteral("نتیجه کپی شد"));
}

void DateConverterToolPage::run_date_diff() {
    const Calendar calendar1 = calendar_of(date_diff_cal1->currentText());
    const Calendar calendar2 = calendar_of(date_diff_cal2->currentText());
    const Ymd date1{date_diff_year1->value(), date_diff_month1->value(), date_diff_day1->value()};
    const Ymd date2{date_diff_year2->value(), date_diff_month2->value(), date_diff_day2->value()};
    // The || stops at the first invalid date, so only one warning is shown.
    if (!_check_date(calendar1, date1) || !_check_date(calendar2, date2))
        return;
    // Both dates become Julian day numbers, so dates from different calendars can be compared
    // directly.
    const DateSpan span = date_span(date_to_jdn(calendar1, date1), date_to_jdn(calendar2, date2));
    date_diff_result->setText(format_date_span(span));
}

void DateConverterToolPage::run_convert_dates_in_text() {
    const QString text = date_text_input->toPlainText();
    // Whitespace-only input counts as empty and gets a toast instead of a conversion.
    if (_strip_white(text).isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا متنی وارد کنید"), Tone::Warn);
        return;
    }
    const TextDatesResult result =
        convert_dates_in_text(text, calendar_of(date_text_from->currentText()),
                              calendar_of(date_text_to->currentText()), date_text_spelled->isChecked());
    date_text_output->setPlainText(result.text);
    // The label stays hidden until this first conversion, then shows the summary of how many dates
    // were converted.
    date_text_result->setText(dates_in_text_summary(result.converted));
    date_text_result->show();
}

void DateConverterToolPage::copy_dates_in_text_result() {
    // Empty output, before any conversion, is skipped by _copy_text without any toast.
    _copy_text(app_, date_text_output->toPlainText(), QStringLiteral("متن کپی شد"));
}

QWidget* create_date_converter_tool(AppServices& app) {
    return new DateConverterToolPage(app);
}

} // namespace tavindo
