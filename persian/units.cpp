/*
 * Converts values between units and formats them for the converter page. Factor-based categories
 * compute value times source factor divided by target factor, while temperature pivots through
 * Celsius; both raise UserError on input or output that is not finite. format_number renders
 * through std::to_chars, so its text does not depend on the locale, and only then swaps in Persian
 * digits. unit_conversion_view parses the text, converts once for the label and the copy text,
 * then converts into every unit of the category for the table.
 */
#include "persian/units.h"

#include "common/user_error.h"
#include "persian/number_words.h"
#include "common/digits.h"
#include "common/shown_number.h"

#include <charconv>
#include <cmath>

namespace tavindo {

namespace {

const QString NOT_A_NUMBER = QStringLiteral("عدد واردشده معتبر نیست");

// Exact, linear match by name; null for an unknown name, and also for the temperature category,
// which has no entry in the table.
const UnitCategory* find_category(const QString& name) {
    for (const UnitCategory& category : UNIT_CATEGORIES) {
        if (category.name == name)
            return &category;
    }
    return nullptr;
}

double factor_of(const UnitCategory& category, const QString& unit) {
    for (const UnitDef& def : category.units) {
        if (def.name == unit)
            return def.factor;
    }
    // An unknown unit is an error rather than a default factor, and the message names both the
    // unit and the category.
    throw UserError(QStringLiteral("واحد «%1» در دسته «%2» نیست.").arg(unit, category.name));
}

// Returns its argument so a result can be checked inline; it also catches overflow, such as 1e308
// kilometres converted to millimetres.
double finite_or_throw(double value) {
    if (!std::isfinite(value))
        throw UserError(NOT_A_NUMBER);
    return value;
}

QString to_chars_text(double value, std::chars_format format, int precision) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, format, precision);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

QStringList units_of(const QString& category) {
    // Temperature is handled first because it has no entry in UNIT_CATEGORIES.
    if (category == TEMPERATURE_CATEGORY)
        return TEMPERATURE_UNITS;
    QStringList names;
    if (const UnitCategory* found = find_category(category)) {
        for (const UnitDef& def : found->units)
            names << def.name;
    }
    return names;
}

double convert_temperature(double value, const QString& from_unit, const QString& to_unit) {
    finite_or_throw(value);
    for (const QString& unit : {from_unit, to_unit}) {
        if (!TEMPERATURE_UNITS.contains(unit))
            throw UserError(QStringLiteral("واحد «%1» در دسته «%2» نیست.").arg(unit, TEMPERATURE_CATEGORY));
    }
    // An identical pair returns the input untouched, skipping the round trip through Celsius and
    // its rounding.
    if (from_unit == to_unit)
        return value;
    // Index 0 (Celsius) leaves the value as it is. For 212 Fahrenheit: (212 − 32) × 5 / 9 = 100
    // Celsius, and on to Kelvin 100 + 273.15 = 373.15.
    double celsius = value;
    switch (TEMPERATURE_UNITS.indexOf(from_unit)) {
    case 1:
        celsius = (value - 32) * 5 / 9;
        break;
    case 2:
        celsius = value - 273.15;
        break;
    case 3:
        celsius = (value - 491.67) * 5 / 9;
        break;
    default:
        break;
    }
    double result = celsius;
    switch (TEMPERATURE_UNITS.indexOf(to_unit)) {
    case 1:
        result = celsius * 9 / 5 + 32;
        break;
    case 2:
        result = celsius + 273.15;
        break;
    case 3:
        result = (celsius + 273.15) * 9 / 5;
        break;
    default:
        break;
    }
    return finite_or_throw(result);
}

double convert_unit(const QString& category, double value, const QString& from_unit, const QString& to_unit) {
    if (category == TEMPERATURE_CATEGORY)
        return convert_temperature(value, from_unit, to_unit);
    const UnitCategory* found = find_category(category);
    if (!found)
        throw UserError(QStringLiteral("دسته «%1» شناخته نیست.").arg(category));
    finite_or_throw(value);
    const double from = factor_of(*found, from_unit);
    const double to = factor_of(*found, to_unit);
    // For 2 miles to kilometres: 2 × 1609.344 ÷ 1000 = 3.218688.
    return finite_or_throw(value * from / to);
}

QString format_number(double value, int max_decimals) {
    finite_or_throw(value);
    // Zero is handled first because log10(0) is −∞.
    if (value == 0)
        return QStringLiteral("۰");
    const double magnitude = std::fabs(value);
    const QString scientific = to_chars_text(value, std::chars_format::scientific, 4);
    QString text;
    if (magnitude >= 1e12 || magnitude < 1e-6) {
        text = scientific;
    } else {
        // For 1234.5, floor(log10) is 3, giving 4 integer digits and 2 decimals: "1234.50",
        // trimmed to "1234.5". Below 1 the digit count clamps to 0, so all six decimals are kept:
        // 0.05 gives "0.050000", trimmed to "0.05".
        const int integer_digits = std::max(0, int(std::floor(std::log10(magnitude))) + 1);
        const int decimals = std::max(0, max_decimals - integer_digits);
        text = to_chars_text(value, std::chars_format::fixed, decimals);
        // Trailing zeros are cut only when there is a decimal point, so "1000" keeps its zeros.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        // Rounding can erase a negative value. For example, −0.001 with max_decimals 2 gives "-0",
        // so the scientific form is shown instead.
        if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("-0"))
            text = scientific;
    }
    return persianize_digits(text);
}

UnitConversionView unit_conversion_view(const QString& category, const QString& value_text, const QString& from_unit,
                                        const QString& to_unit) {
    UnitConversionView view;
    const auto parsed = parse_number_input(value_text);
    if (!parsed) {
        view.label = NOT_A_NUMBER;
        return view;
    }
    const double value = parsed->to_double();
    // A failure here leaves only the message as the label; the rows stay empty and valid stays
    // false.
    try {
        const double result = convert_unit(category, value, from_unit, to_unit);
        view.result_text = QStringLiteral("%1 %2").arg(format_number(result), to_unit);
        view.label = QStringLiteral("%1 %2  =  %3 %4")
                         .arg(shown_number(format_number(value)), from_unit, shown_number(format_number(result)), to_unit);
    } catch (const UserError& e) {
        view.label = e.message();
        view.result_text.clear();
        return view;
    }
    for (const QString& unit : units_of(category)) {
        QString shown;
        // Each row is converted on its own, so a unit whose result overflows shows a dash without
        // hiding the other rows.
        try {
            shown = shown_number(format_number(convert_unit(category, value, from_unit, unit)));
        } catch (const UserError&) {
            shown = QStringLiteral("—");
        }
        view.rows.append({unit, shown});
    }
    view.valid = true;
    return view;
}

} // namespace tavindo
