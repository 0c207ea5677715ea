// tavindo-cli units: conversion between units of length, weight, volume, area, speed, time, data,
// pressure, energy and temperature.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/user_error.h"
#include "persian/number_words.h"
#include "persian/units.h"
#include "text/digits.h"

namespace tavindo::cli {

namespace {

const QString UNITS_HELP = QStringLiteral("تبدیل واحدها\n\n"
                                          "استفاده:\n"
                                          "  tavindo-cli units CATEGORY VALUE FROM TO\n"
                                          "      مقدار VALUE را از واحد FROM به واحد TO در دسته CATEGORY تبدیل "
                                          "می‌کند و عدد نتیجه را\n"
                                          "      با رقم انگلیسی (حدود شش رقم معنادار، یا شکل علمی برای عددهای خیلی "
                                          "بزرگ و خیلی کوچک) می‌نویسد.\n"
                                          "      نام دسته‌ها و واحدها فارسی است، مثل: tavindo-cli units طول 1 اینچ "
                                          "\"سانتی\u200cمتر\"\n"
                                          "  tavindo-cli units --list\n"
                                          "      فهرست دسته‌ها و واحدهای هر دسته.\n");

} // namespace

int run_units(const QStringList& args) {
    if (args.isEmpty() || wants_help(args)) {
        write_out(UNITS_HELP);
        return args.isEmpty() ? EXIT_USAGE : 0;
    }
    if (args.first() == QLatin1String("--list")) {
        if (args.size() != 1)
            throw UsageError(QStringLiteral("--list آرگومان دیگری نمی‌پذیرد."));
        QString out;
        for (const QString& category : UNIT_CATEGORY_NAMES)
            out += QStringLiteral("%1: %2\n").arg(category, units_of(category).join(QStringLiteral("، ")));
        write_out(out);
        return 0;
    }
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("گزینه ناشناخته: %1").arg(arg));
    }
    if (args.size() != 4)
        throw UsageError(
            QStringLiteral("استفاده: tavindo-cli units CATEGORY VALUE FROM TO (فهرست: tavindo-cli units --list)"));
    const QString category = args[0].trimmed();
    if (!UNIT_CATEGORY_NAMES.contains(category))
        throw UserError(QStringLiteral("دسته «%1» شناخته نیست. فهرست: tavindo-cli units --list").arg(category));
    const auto value = parse_number_input(args[1]);
    if (!value)
        throw UserError(QStringLiteral("عدد واردشده معتبر نیست"));
    const double result = convert_unit(category, value->to_double(), args[2].trimmed(), args[3].trimmed());
    write_out(latinize_digits(format_number(result)));
    return 0;
}

} // namespace tavindo::cli
