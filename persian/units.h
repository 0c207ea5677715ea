#pragma once
// Unit conversion: ten physical and data quantities with Persian unit names, temperature apart, and a
// significant-digit number formatter in Persian digits.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tavindo {

struct UnitDef {
    QString name;
    double factor = 1.0; // size of one unit in the category's base unit
};

struct UnitCategory {
    QString name;
    QVector<UnitDef> units;
};

// The nine factor-based categories in order (length, weight, volume, area, speed, time, data, pressure, energy).
extern const QVector<UnitCategory> UNIT_CATEGORIES;
// "سلسیوس", "فارنهایت", "کلوین", "رانکین".
extern const QStringList TEMPERATURE_UNITS;
// "دما": the temperature category.
extern const QString TEMPERATURE_CATEGORY;
// The nine categories in order, then "دما".
extern const QStringList UNIT_CATEGORY_NAMES;

// Unit names of a category in order (the temperature units for "دما"); empty for an unknown category.
QStringList units_of(const QString& category);

// value × factor(from) ÷ factor(to); "دما" converts temperatures. Throws UserError for an unknown
// category or unit, and "عدد واردشده معتبر نیست" when the value or the result is not finite.
double convert_unit(const QString& category, double value, const QString& from_unit, const QString& to_unit);
double convert_temperature(double value, const QString& from_unit, const QString& to_unit);

// Display text in Persian digits: about six significant digits in fixed form, scientific form
// ("۲.۰۰۰۰e+۱۲") from 10^12 up and below 10^−6. Never depends on the locale. Throws UserError for a
// value that is not finite.
QString format_number(double value, int max_decimals = 6);

// What the converter page shows for a value text and a pair of units.
struct UnitConversionView {
    bool valid = false;
    QString label;       // "{value} {from}  =  {result} {to}", or "عدد واردشده معتبر نیست"
    QString result_text; // "{result} {to}", the text to copy; empty when invalid
    QVector<QPair<QString, QString>> rows; // every unit of the category with the converted value
};
UnitConversionView unit_conversion_view(const QString& category, const QString& value_text, const QString& from_unit,
                                        const QString& to_unit);

} // namespace tavindo
