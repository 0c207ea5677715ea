// tavindo-cli date: conversions between the Jalali, Gregorian and lunar Hijri calendars, the difference
// between two dates, and the conversion of the dates inside a text.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/json.h"
#include "common/user_error.h"
#include "persian/calendars.h"
#include "persian/date_text.h"

namespace tavindo::cli {

namespace {

// Help for all three date actions, printed both for --help and for a bare "date" with no action.
// It documents the "-" input and the per-date error rows that convert emits.
const QString DATE_HELP = QStringLiteral(
    "تبدیل تاریخ بین تقویم‌های شمسی، میلادی و قمری\n\n"
    "استفاده:\n"
    "  tavindo-cli date convert --from CAL DATE... [--json]\n"
    "      هر تاریخ را در هر سه تقویم با روز هفته‌اش می‌نویسد (هر تاریخ "
    "یک "
    "سطر).\n"
    "      DATE برابر «-» یعنی تاریخ‌ها از ورودی استاندارد، هر سطر یکی.\n"
    "      با --json هر سطر یک شیء: {\"jalali\":[y,m,d],\"gregorian\":[y,m,d],\"hijri\":[y,m,d],\"weekday\":\"…\"}؛\n"
    "      تاریخ نادرست: {\"error\":\"…\"} و کار بقیه ادامه می‌یابد (کد خروج "
    "۱).\n"
    "  tavindo-cli date span DATE1 DATE2 [--calendar CAL] [--json]\n"
    "      فاصله دو تاریخ: روزها و سال و ماه و روز (تقویم پیش‌فرض: "
    "شمسی).\n"
    "  tavindo-cli date in-text --from CAL --to CAL [--spelled] [FILE]\n"
    "      همه تاریخ‌های عددی متن (فایل یا ورودی استاندارد) را سر جای خودشان "
    "تبدیل "
    "می‌کند؛\n"
    "      با --spelled نام ماه به حروف نوشته می‌شود.\n\n"
    "CAL: jalali، gregorian، hijri (یا شمسی، میلادی، قمری)\n"
    "DATE: سال-ماه-روز یا سال/ماه/روز با رقم‌های فارسی، عربی یا انگلیسی "
    "(مثل "
    "1404/1/1)\n"
    "سال باید بین ۱ تا ۹۹۹۹ باشد. تبدیل قمری بر اساس تقویم محاسباتی (جدولی) است.\n");

// Turns a --from, --to or --calendar value into a Calendar through parse_calendar_key. An
// unrecognised value raises a UsageError rather than a UserError, so it counts as a command-line
// mistake and not bad input data.
Calendar calendar_option(const QString& value) {
    const auto calendar = parse_calendar_key(value);
    if (!calendar)
        throw UsageError(
            QStringLiteral("تقویم ناشناخته: «%1». یکی از jalali، gregorian یا hijri (یا شمسی، میلادی، قمری).")
                .arg(quote_input(value)));
    return *calendar;
}

// Reads and validates a date of the calendar; throws UserError with a Persian message.
Ymd read_date(Calendar calendar, const QString& text) {
    // The checks run in a fixed order: shape first, then the 1 to 9999 year range, then
    // calendar-specific validation. The message from validate_date is passed through unchanged.
    // For example, "1404/13/1" parses but fails at the third step.
    const auto date = parse_ymd(text);
    if (!date)
        throw UserError(
            QStringLiteral("تاریخ «%1» درست نوشته نشده است؛ به شکل سال/ماه/روز بنویسید.").arg(text.trimmed()));
    if (date->year < 1 || date->year > 9999)
        throw UserError(QStringLiteral("سال باید بین ۱ تا ۹۹۹۹ باشد."));
    if (const auto message = validate_date(calendar, date->year, date->month, date->day))
        throw UserError(*message);
    return *date;
}

// A date as a JSON array [year, month, day], used for each calendar column of a convert row.
ordered_json triple(const Ymd& d) {
    return ordered_json::array({d.year, d.month, d.day});
}

// Pairs an option name with the QString that split_arguments fills when that option is taken.
struct ValueOption {
    const char* name;
    QString* value;
};
// Pairs a flag name with the bool that split_arguments sets to true when the flag appears.
struct FlagOption {
    const char* name;
    bool* on;
};

// Fills the named options and flags from `args` and returns the remaining inputs; an unknown "--option" is
// a usage error.
QStringList split_arguments(const QStringList& args, std::initializer_list<ValueOption> options,
                            std::initializer_list<FlagOption> flags) {
    QStringList inputs;
    // Value options are tried first. Once one matches, `taken` short-circuits the rest, so no
    // later option or flag inspects the same argument. A flag sets both *flag.on and taken through
    // the chained assignment.
    for (int i = 0; i < args.size(); ++i) {
        bool taken = false;
        for (const ValueOption& option : options)
            taken = taken || take_option(args, i, QLatin1String(option.name), *option.value);
        for (const FlagOption& flag : flags) {
            if (!taken && args[i] == QLatin1String(flag.name))
                taken = *flag.on = true;
        }
        if (taken)
            continue;
        // Anything still unclaimed that starts with "--" is rejected. Everything else, including a
        // lone "-", is returned as an input in its original order.
        if (args[i].startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("گزینه ناشناخته: «%1»").arg(quote_input(args[i])));
        inputs << args[i];
    }
    return inputs;
}

// Collects dates from arguments and standard input, converts each through the Gregorian calendar
// and writes one output line per date. A bad date does not stop the dates after it.
int run_convert(const QStringList& args) {
    QString from_text;
    bool json = false;
    const QStringList inputs = split_arguments(args, {{"--from", &from_text}}, {{"--json", &json}});
    // Missing --from is reported before missing dates. The calendar name itself is only checked
    // afterwards at calendar_option.
    if (from_text.isEmpty())
        throw UsageError(QStringLiteral("تقویم مبدأ را با --from بدهید."));
    if (inputs.isEmpty())
        throw UsageError(QStringLiteral(
            "دست‌کم یک تاریخ بدهید (یا «-» برای ورودی استاندارد)."));
    const Calendar from = calendar_option(from_text);

    QStringList dates;
    for (const QString& input : inputs) {
        // Each "-" is expanded in place into all lines read from standard input, so it can sit
        // among literal dates on the command line.
        if (input == QLatin1String("-"))
            dates << read_stdin_lines();
        else
            dates << input;
    }

    // `failed` decides the exit code at the end. `out` buffers output bytes, and `flush` writes
    // the buffer and empties it.
    bool failed = false;
    QByteArray out;
    auto flush = [&out] {
        write_out_bytes(out);
        out.clear();
    };
    for (const QString& text : dates) {
        try {
            // Errors are caught per date, so one bad date yields one error and the loop moves on
            // to the next.
            const Ymd date = read_date(from, text);
            // All three output calendars are derived from the Gregorian date g, whatever the
            // source calendar was.
            const Ymd g = to_gregorian(from, date);
            // Weekdays and month names are defined for Gregorian years 1 to 9999 (Hijri 9999 lies past them).
            if (g.year < 1 || g.year > 9999)
                throw UserError(QStringLiteral("این تاریخ بیرون از بازه سال‌های ۱ تا ۹۹۹۹ میلادی "
                                               "است."));
            // Every calendar shown must hold it too: Gregorian 1/1/1 has no Jalali or Hijri year 1 to 9999.
            for (const Calendar other : {Calendar::Jalali, Calendar::Hijri}) {
                const int year = from_gregorian(other, g).year;
                if (year < 1 || year > 9999)
                    throw UserError(QStringLiteral("این تاریخ در تقویم %1 بیرون از بازه سال‌های ۱ تا ۹۹۹۹ "
                                                   "است.")
                                        .arg(calendar_name(other)));
            }
            if (json) {
                ordered_json row;
                row["jalali"] = triple(from_gregorian(Calendar::Jalali, g));
                row["gregorian"] = triple(g);
                row["hijri"] = triple(from_gregorian(Calendar::Hijri, g));
                row["weekday"] = weekday_name(g.year, g.month, g.day).toStdString();
                out += json_dump(row);
            } else {
                out += format_all_calendars(g).toUtf8();
            }
        } catch (const UserError& e) {
            failed = true;
            // In JSON mode an error becomes its own row in sequence, so there is one output line
            // per input date. Control then falls through to the shared newline below.
            if (json) {
                out += json_dump(ordered_json{{"error", e.message().toStdString()}});
            } else {
                // In plain mode the buffer is flushed first, so the stderr message follows the
                // lines of earlier dates. `continue` skips the newline because nothing was
                // appended to out.
                flush();
                write_err_line(QStringLiteral("خطا: %1").arg(e.message()));
                continue;
            }
        }
        out += '\n';
        // The buffer is flushed once it exceeds 65536 bytes, which bounds memory when many dates
        // come from standard input.
        if (out.size() > (1 << 16))
            flush();
    }
    flush();
    // The exit code is EXIT_BAD_INPUT if any date failed, even though the other dates were still
    // printed.
    return failed ? EXIT_BAD_INPUT : 0;
}

// Both dates are read in the same calendar, which defaults to Jalali. Each is turned into a day
// number with date_to_jdn, and date_span derives the difference from the two numbers.
int run_span(const QStringList& args) {
    QString calendar_text = QStringLiteral("jalali");
    bool json = false;
    const QStringList inputs = split_arguments(args, {{"--calendar", &calendar_text}}, {{"--json", &json}});
    if (inputs.size() != 2)
        throw UsageError(QStringLiteral("دو تاریخ بدهید: tavindo-cli date span DATE1 DATE2 [--calendar CAL]"));
    const Calendar calendar = calendar_option(calendar_text);
    const qint64 first = date_to_jdn(calendar, read_date(calendar, inputs[0]));
    const qint64 second = date_to_jdn(calendar, read_date(calendar, inputs[1]));
    const DateSpan span = date_span(first, second);
    if (json)
        write_out_bytes(json_dump(span.to_dict()) + '\n');
    else
        write_out(format_date_span(span));
    return 0;
}

// Needs both --from and --to and at most one file. Only the converted text of the result is
// written; any other part of what convert_dates_in_text returns goes unused.
int run_in_text(const QStringList& args) {
    QString from_text;
    QString to_text;
    bool spelled = false;
    const QStringList inputs =
        split_arguments(args, {{"--from", &from_text}, {"--to", &to_text}}, {{"--spelled", &spelled}});
    if (from_text.isEmpty() || to_text.isEmpty())
        throw UsageError(QStringLiteral("تقویم مبدأ و مقصد را با --from و --to بدهید."));
    if (inputs.size() > 1)
        throw UsageError(QStringLiteral("فقط یک فایل ورودی پذیرفته می‌شود."));
    const Calendar from = calendar_option(from_text);
    const Calendar to = calendar_option(to_text);
    const QString text = read_text_input(inputs.isEmpty() ? QString() : inputs.first());
    write_out(convert_dates_in_text(text, from, to, spelled).text);
    return 0;
}

} // namespace

// A bare "date" prints help and returns EXIT_USAGE, while "--help" or "-h" before an action
// returns 0. Help requested after the action is also answered before any action runs.
int run_date(const QStringList& args) {
    if (args.isEmpty() || ((args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")))) {
        write_out(DATE_HELP);
        return args.isEmpty() ? EXIT_USAGE : 0;
    }
    const QString action = args.first();
    const QStringList rest = args.mid(1);
    if (wants_help(rest)) {
        write_out(DATE_HELP);
        return 0;
    }
    if (action == QLatin1String("convert"))
        return run_convert(rest);
    if (action == QLatin1String("span"))
        return run_span(rest);
    if (action == QLatin1String("in-text"))
        return run_in_text(rest);
    throw UsageError(QStringLiteral("کار ناشناخته: «%1». راهنما: tavindo-cli date --help").arg(quote_input(action)));
}

} // namespace tavindo::cli
