// tavindo-cli lines: the line tool (sorting, duplicates, numbering) on a file or standard input.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/digits.h"
#include "common/json.h"
#include "text/line_tool.h"

namespace tavindo::cli {

namespace {

// Reads lines from a file or standard input, applies the sorting, duplicate, numbering and
// trimming options through process_lines, and prints the result or a JSON summary with counts.
// run_lines turns each argument into a LineToolOptions field and accepts a single input path. Line
// endings are normalised before processing. The help text lists the sort modes from
// LINE_SORT_MODES, so it stays in step with find_line_sort_mode.
QString lines_help() {
    QString text =
        QStringLiteral("مرتب‌سازی و شماره‌گذاری خطوط، مثل ابزار «مرتب‌سازی و "
                       "شماره‌گذاری "
                       "خطوط»\n\n"
                       "استفاده: tavindo-cli lines [options] [FILE]\n\n"
                       "هر خط FILE (یا ورودی استاندارد، UTF-8) یک عضو فهرست است؛ فهرست نتیجه در خروجی استاندارد نوشته "
                       "می‌شود.\n\n"
                       "گزینه‌ها:\n"
                       "  --sort MODE          ترتیب (پیش‌فرض none):\n");
    for (const LineSortMode& mode : LINE_SORT_MODES)
        text += QStringLiteral("                         %1%2\n")
                    .arg(QString::fromLatin1(mode.key).leftJustified(13), mode.title());
    text += QStringLiteral(
        "  --unique             حذف خطوط تکراری (اولی می‌ماند)\n"
        "  --exact-duplicates   تکراری‌ها را نویسه‌به‌نویسه بسنج (بدون یکسان‌سازی نیم‌فاصله، ی/ک "
        "و "
        "بزرگی "
        "حروف)\n"
        "  --no-trim            فاصله ابتدا و انتهای خطوط حذف نشود\n"
        "  --keep-empty         خطوط خالی حذف نشود\n"
        "  --remove-numbers     حذف شماره یا بولت ابتدای خطوط\n"
        "  --number             شماره‌گذاری خطوط\n"
        "  --start N            شماره نخست (پیش‌فرض 1)\n"
        "  --separator TEXT     جداکننده شماره و خط (پیش‌فرض \". \")\n"
        "  --latin-digits       شماره‌ها با رقم لاتین\n"
        "  --json               نتیجه و آمار به صورت JSON: {\"text\",\"input\",\"output\",\"removed_duplicates\","
        "\"removed_empty\"}\n"
        "  --help               این راهنما\n");
    return text;
}

// The trimmed value goes through _ascii_digits before toInt, and anything outside 0 to 100000 is
// refused, so " 5 " gives 5 while "-1" and "abc" are usage errors.
int parse_start(const QString& value) {
    bool ok = false;
    const int n = _ascii_digits(value.trimmed()).toInt(&ok);
    if (!ok || n < 0 || n > 100000)
        throw UsageError(QStringLiteral("شماره نخست باید عددی صحیح بین 0 و 100000 باشد."));
    return n;
}

} // namespace

int run_lines(const QStringList& args) {
    if (wants_help(args)) {
        write_out(lines_help());
        return 0;
    }
    LineToolOptions options;
    bool json = false;
    QString path;
    bool have_path = false;
    // Value options are tried through take_option before the flags. The first argument not
    // starting with "--" is the input path, and a second such argument is an error.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString value;
        if (take_option(args, i, QStringLiteral("--sort"), value)) {
            const LineSortMode* mode = find_line_sort_mode(value);
            if (!mode)
                throw UsageError(
                    QStringLiteral("ترتیب ناشناخته: «%1». راهنما: tavindo-cli lines --help").arg(quote_input(value)));
            // The option stores the mode's title, not the key the user typed.
            options.sort_mode = mode->title();
        } else if (take_option(args, i, QStringLiteral("--start"), value)) {
            options.number_start = parse_start(value);
        } else if (take_option(args, i, QStringLiteral("--separator"), value)) {
            options.number_separator = value;
        } else if (a == QLatin1String("--unique")) {
            options.unique = true;
        } else if (a == QLatin1String("--exact-duplicates")) {
            // Exact matching works by turning off ignore_case.
            options.ignore_case = false;
        } else if (a == QLatin1String("--no-trim")) {
            options.trim = false;
        } else if (a == QLatin1String("--keep-empty")) {
            options.drop_empty = false;
        } else if (a == QLatin1String("--remove-numbers")) {
            options.remove_numbers = true;
        } else if (a == QLatin1String("--number")) {
            options.number_lines = true;
        } else if (a == QLatin1String("--latin-digits")) {
            options.persian_numbers = false;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli lines --help").arg(quote_input(a)));
        } else {
            if (have_path)
                throw UsageError(QStringLiteral("فقط یک فایل ورودی پذیرفته می‌شود."));
            path = a;
            have_path = true;
        }
    }
    QString text = read_text_input(path);
    // A final line feed ends the last line; it does not start an empty one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Chopping "\r" after "\n" strips a final CRLF whole, so "a\r\nb\r\n" becomes "a\r\nb" and
    // then "a\nb".
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const LineResult result = process_lines(text, options);
    if (json) {
        const ordered_json out{{"text", result.text.toStdString()},
                               {"input", result.stats.input},
                               {"output", result.stats.output},
                               {"removed_duplicates", result.stats.removed_duplicates},
                               {"removed_empty", result.stats.removed_empty}};
        write_out_bytes(json_dump(out) + '\n');
    } else if (result.stats.output > 0) {
        write_out(result.text + QLatin1Char('\n'));
    }
    return 0;
}

} // namespace tavindo::cli
