// The unit tables: every category with its units and their size in the category's base unit.
#include "persian/units.h"

namespace tavindo {

const QVector<UnitCategory> UNIT_CATEGORIES = {
    {QStringLiteral("طول"), // metre
     {
         {QStringLiteral("میلی\u200cمتر"), 0.001},
         {QStringLiteral("سانتی\u200cمتر"), 0.01},
         {QStringLiteral("متر"), 1},
         {QStringLiteral("کیلومتر"), 1000},
         {QStringLiteral("اینچ"), 0.0254},
         {QStringLiteral("فوت"), 0.3048},
         {QStringLiteral("یارد"), 0.9144},
         {QStringLiteral("مایل"), 1609.344},
         {QStringLiteral("مایل دریایی"), 1852},
         {QStringLiteral("فرسنگ"), 6000},
     }},
    {QStringLiteral("وزن"), // kilogram
     {
         {QStringLiteral("میلی\u200cگرم"), 1e-6},
         {QStringLiteral("گرم"), 0.001},
         {QStringLiteral("کیلوگرم"), 1},
         {QStringLiteral("تن"), 1000},
         {QStringLiteral("اونس"), 0.0283495},
         {QStringLiteral("پوند"), 0.453592},
         {QStringLiteral("مثقال"), 0.00461},
         {QStringLiteral("سیر"), 0.075},
         {QStringLiteral("قیراط"), 0.0002},
     }},
    {QStringLiteral("حجم"), // litre
     {
         {QStringLiteral("میلی\u200cلیتر"), 0.001},
         {QStringLiteral("سانتی\u200cمتر مکعب"), 0.001},
         {QStringLiteral("لیتر"), 1},
         {QStringLiteral("متر مکعب"), 1000},
         {QStringLiteral("گالن آمریکایی"), 3.785412},
         {QStringLiteral("گالن بریتانیایی"), 4.546092},
         {QStringLiteral("پیمانه (فنجان)"), 0.24},
         {QStringLiteral("قاشق غذاخوری"), 0.0147868},
         {QStringLiteral("قاشق چای\u200cخوری"), 0.00492892},
         {QStringLiteral("بشکه نفت"), 158.987},
     }},
    {QStringLiteral("مساحت"), // square metre
     {
         {QStringLiteral("سانتی\u200cمتر مربع"), 0.0001},
         {QStringLiteral("متر مربع"), 1},
         {QStringLiteral("کیلومتر مربع"), 1000000},
         {QStringLiteral("هکتار"), 10000},
         {QStringLiteral("آر"), 100},
         {QStringLiteral("جریب (آمریکایی)"), 4046.86},
         {QStringLiteral("فوت مربع"), 0.092903},
         {QStringLiteral("یارد مربع"), 0.836127},
         {QStringLiteral("اینچ مربع"), 0.00064516},
     }},
    {QStringLiteral("سرعت"), // metre per second
     {
         {QStringLiteral("متر بر ثانیه"), 1},
         {QStringLiteral("کیلومتر بر ساعت"), 0.277778},
         {QStringLiteral("مایل بر ساعت"), 0.44704},
         {QStringLiteral("گره (ناتیکال)"), 0.514444},
         {QStringLiteral("فوت بر ثانیه"), 0.3048},
         {QStringLiteral("ماخ (در سطح دریا)"), 340.29},
     }},
    {QStringLiteral("زمان"), // second
     {
         {QStringLiteral("میلی\u200cثانیه"), 0.001},
         {QStringLiteral("ثانیه"), 1},
         {QStringLiteral("دقیقه"), 60},
         {QStringLiteral("ساعت"), 3600},
         {QStringLiteral("روز"), 86400},
         {QStringLiteral("هفته"), 604800},
         {QStringLiteral("ماه (۳۰ روز)"), 2592000},
         {QStringLiteral("سال (۳۶۵ روز)"), 31536000},
     }},
    {QStringLiteral("داده"), // byte
     {
         {QStringLiteral("بیت"), 0.125},
         {QStringLiteral("بایت"), 1},
         {QStringLiteral("کیلوبایت"), 1024},
         {QStringLiteral("مگابایت"), 1048576},
         {QStringLiteral("گیگابایت"), 1073741824},
         {QStringLiteral("ترابایت"), 1099511627776.0},
         {QStringLiteral("پتابایت"), 1125899906842624.0},
         {QStringLiteral("کیلوبایت (۱۰۰۰)"), 1000},
         {QStringLiteral("مگابایت (۱۰۰۰)"), 1000000},
         {QStringLiteral("گیگابایت (۱۰۰۰)"), 1000000000},
     }},
    {QStringLiteral("فشار"), // pascal
     {
         {QStringLiteral("پاسکال"), 1},
         {QStringLiteral("کیلوپاسکال"), 1000},
         {QStringLiteral("بار"), 100000},
         {QStringLiteral("میلی\u200cبار"), 100},
         {QStringLiteral("اتمسفر"), 101325},
         {QStringLiteral("PSI (پوند بر اینچ مربع)"), 6894.757},
         {QStringLiteral("میلی\u200cمتر جیوه"), 133.322},
         {QStringLiteral("اینچ جیوه"), 3386.39},
     }},
    {QStringLiteral("انرژی"), // joule
     {
         {QStringLiteral("ژول"), 1},
         {QStringLiteral("کیلوژول"), 1000},
         {QStringLiteral("کالری"), 4.184},
         {QStringLiteral("کیلوکالری"), 4184},
         {QStringLiteral("وات\u200cساعت"), 3600},
         {QStringLiteral("کیلووات\u200cساعت"), 3600000},
         {QStringLiteral("الکترون\u200cولت"), 1.602176634e-19},
         {QStringLiteral("BTU"), 1055.06},
         {QStringLiteral("اسب بخار-ساعت"), 2684500},
     }},
};

// convert_temperature picks its formulas by position in this list (0 to 3), so reordering or
// inserting names here changes which formula each name gets. units_of also returns the units in
// this order.
const QStringList TEMPERATURE_UNITS = {QStringLiteral("سلسیوس"), QStringLiteral("فارنهایت"), QStringLiteral("کلوین"),
                                       QStringLiteral("رانکین")};

// Kept out of UNIT_CATEGORIES because temperature needs offsets, not a single factor; units_of and
// convert_unit test for this name before any table lookup.
const QString TEMPERATURE_CATEGORY = QStringLiteral("دما");

// Built once by an immediately invoked lambda. Objects defined in one file are initialized in
// order of definition, so UNIT_CATEGORIES and TEMPERATURE_CATEGORY above are already filled when
// it runs.
const QStringList UNIT_CATEGORY_NAMES = [] {
    QStringList names;
    for (const UnitCategory& category : UNIT_CATEGORIES)
        names << category.name;
    // Temperature comes last, after the nine table categories in their table order.
    names << TEMPERATURE_CATEGORY;
    return names;
}();

} // namespace tavindo
