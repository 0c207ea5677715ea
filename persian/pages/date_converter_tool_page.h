#pragma once
// The tool page "تبدیل تاریخ": one date between the Jalali, Gregorian and lunar Hijri calendars, the
// difference between two dates, and the dates inside a text.

#include "persian/calendars.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QTextEdit;
class QPushButton;

namespace tavindo {

class AppServices;
class CollapsibleCard;
class DigitSpinBox;

class DateConverterToolPage : public QWidget {
    Q_OBJECT
public:
    explicit DateConverterToolPage(AppServices& app, QWidget* parent = nullptr);

    // The date currently entered in the converter and its calendar.
    Calendar date_source_calendar() const;
    Ymd date_entered() const;
    // The remembered result of the last conversion (empty before the first one).
    QString date_result_text() const { return _date_result_text; }

public slots:
    void _sync_date_day_range();
    void fill_today_date();
    void run_date_convert();
    void copy_date_result();
    void run_date_diff();
    void run_convert_dates_in_text();
    void copy_dates_in_text_result();

public:
    // Converter.
    QComboBox* date_from_cal = nullptr;
    DigitSpinBox* date_year = nullptr;
    QComboBox* date_month = nullptr;
    DigitSpinBox* date_day = nullptr;
    QComboBox* date_to_cal = nullptr;
    QPushButton* date_convert_btn = nullptr;
    QPushButton* date_today_btn = nullptr;
    QPushButton* date_copy_btn = nullptr;
    QLabel* date_result = nullptr;
    QLabel* date_all_label = nullptr;
    // Difference between two dates.
    QComboBox* date_diff_cal1 = nullptr;
    DigitSpinBox* date_diff_year1 = nullptr;
    DigitSpinBox* date_diff_month1 = nullptr;
    DigitSpinBox* date_diff_day1 = nullptr;
    QComboBox* date_diff_cal2 = nullptr;
    DigitSpinBox* date_diff_year2 = nullptr;
    DigitSpinBox* date_diff_month2 = nullptr;
    DigitSpinBox* date_diff_day2 = nullptr;
    QPushButton* date_diff_btn = nullptr;
    QLabel* date_diff_result = nullptr;
    // Dates inside a text.
    CollapsibleCard* date_text_card = nullptr;
    QComboBox* date_text_from = nullptr;
    QComboBox* date_text_to = nullptr;
    QCheckBox* date_text_spelled = nullptr;
    QTextEdit* date_text_input = nullptr;
    QTextEdit* date_text_output = nullptr;
    QPushButton* date_text_convert_btn = nullptr;
    QPushButton* date_text_copy_btn = nullptr;
    QLabel* date_text_result = nullptr;

private:
    // Validates a date; shows the "تاریخ نامعتبر" warning and returns false for an invalid one.
    bool _check_date(Calendar calendar, const Ymd& date);

    AppServices& app_;
    QString _date_result_text;
};

QWidget* create_date_converter_tool(AppServices& app);

} // namespace tavindo
