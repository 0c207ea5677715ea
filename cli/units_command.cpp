// tavindo-cli units: conversion between units of length, weight, volume, area, speed, time, data,
// pressure, energy and temperature.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/digits.h"
#include "common/user_error.h"
#include "persian/number_words.h"
#include "persian/units.h"
#include "text/text_clean.h"

namespace tavindo::cli {

namespace {

// Help text for run_units. It is printed both for --help and when no arguments are given.
const QString UNITS_HELP = QStringLiteral(
    "تبدیل واحدها\n\n"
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

// The listed name typed with or without its zero-width non-joiners and with Arabic yeh/kaf; else as typed.
static QString canonical_name(const QString& typed, const QStringList& names) {
    // Two names match when they are equal after trimming, fix_yeh_kaf, and removing ZWNJ and
    // spaces. A unit typed with a space instead of a ZWNJ therefore matches the listed spelling.
    auto loose = [](const QString& name) {
        QString key = fix_yeh_kaf(name.trimmed());
        key.remove(QChar(0x200C));
        key.remove(QLatin1Char(' '));
        return key;
    };
    const QString key = loose(typed);
    for (const QString& name : names) {
        if (loose(name) == key)
            return name;
    }
    // When nothing matches, the trimmed input is returned, so later errors quote what the user
    // typed.
    return typed.trimmed();
}

// With no arguments it prints help and returns EXIT_USAGE. With --help it prints help and returns
// 0.
int run_units(const QStringList& args) {
    if (args.isEmpty() || wants_help(args)) {
        write_out(UNITS_HELP);
        return args.isEmpty() ? EXIT_USAGE : 0;
    }
    // --list is recognised only as the first argument and only when it stands alone.
    if (args.first() == QLatin1String("--list")) {
        if (args.size() != 1)
            throw UsageError(QStringLiteral("--list آرگومان دیگری نمی‌پذیرد."));
        QString out;
        for (const QString& category : UNIT_CATEGORY_NAMES)
            out += QStringLiteral("%1: %2\n").arg(category, units_of(category).join(QStringLiteral("، ")));
        write_out(out);
        return 0;
    }
    // Any "--" token is rejected. A single-dash value such as "-5" still passes to the number
    // parser.
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("گزینه ناشناخته: «%1»").arg(quote_input(arg)));
    }
    if (args.size() != 4)
        throw UsageError(
            QStringLiteral("استفاده: tavindo-cli units CATEGORY VALUE FROM TO (فهرست: tavindo-cli units --list)"));
    // The category is canonicalised first and then must be one of UNIT_CATEGORY_NAMES.
    const QString category = canonical_name(args[0], UNIT_CATEGORY_NAMES);
    if (!UNIT_CATEGORY_NAMES.contains(category))
        throw UserError(
            QStringLiteral("دسته «%1» شناخته نیست. فهرست: tavindo-cli units --list").arg(quote_input(category)));
    // parse_number_input yields an empty result for text it cannot read, which becomes a
    // UserError.
    const auto value = parse_number_input(args[1]);
    if (!value)
        throw UserError(QStringLiteral("عدد واردشده معتبر نیست"));
    const QStringList units = units_of(category);
    // Both unit names are canonicalised against the units of the chosen category only. An
    // unmatched name reaches convert_unit trimmed but otherwise as typed.
    const double result =
        convert_unit(category, value->to_double(), canonical_name(args[2], units), canonical_name(args[3], units));
    // format_number produces the text and latinize_digits forces Latin digits. No newline is
    // appended.
    write_out(latinize_digits(format_number(result)));
    return 0;
}

} // namespace tavindo::cli
