// tavindo-cli replace: find and replace (literal, whole word, case, regular expression) on a file or
// standard input.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/json.h"
#include "text/find_replace.h"

namespace tavindo::cli {

namespace {

// Help text that run_replace writes to standard output when wants_help matches, returning 0.
QString replace_help() {
    return QStringLiteral(
        "پیدا کردن و جایگزینی در متن، مثل ابزار «جست‌وجو و "
        "جایگزینی»\n\n"
        "استفاده: tavindo-cli replace --find X [--replace Y] [--regex] [--whole-word] [--case] [--count] "
        "[--json] [FILE]\n\n"
        "متن FILE (یا ورودی استاندارد، UTF-8) با همه موارد جایگزین‌شده، بدون خط جدید اضافه، "
        "در "
        "خروجی "
        "استاندارد نوشته می‌شود.\n\n"
        "گزینه‌ها:\n"
        "  --find X        عبارت مورد جست‌وجو (لازم)\n"
        "  --replace Y     متن جایگزین (پیش‌فرض خالی: موارد حذف می‌شوند)\n"
        "  --regex         X عبارت باقاعده است (نحو Perl/Python با کلاس‌های یونیکد) و Y "
        "الگوی "
        "جایگزینی: "
        "\\1 و \\g<name> گروه‌ها، \\n خط جدید\n"
        "  --whole-word    فقط کلمه کامل (کنار حرف، رقم یا نیم‌فاصله نباشد)\n"
        "  --case          حساس به بزرگی و کوچکی حروف\n"
        "  --count         فقط شمار موارد نوشته شود\n"
        "  --json          {\"count\": n, \"text\": \"…\"}\n"
        "  --help          این راهنما\n");
}

} // namespace

// Parses flags and at most one input path, reads the text, then either counts matches or replaces
// them all, printing plain or JSON output.
int run_replace(const QStringList& args) {
    if (wants_help(args)) {
        write_out(replace_help());
        return 0;
    }
    FindOptions options;
    QString find, replacement, path;
    // have_find records that --find appeared, separately from its value, so a missing option and
    // an empty one can both be rejected below.
    bool have_find = false, have_path = false, count_only = false, json = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString value;
        if (take_option(args, i, QStringLiteral("--find"), value)) {
            find = value;
            have_find = true;
        } else if (take_option(args, i, QStringLiteral("--replace"), value)) {
            replacement = value;
        } else if (a == QLatin1String("--regex")) {
            options.regex = true;
        } else if (a == QLatin1String("--whole-word")) {
            options.whole_word = true;
        } else if (a == QLatin1String("--case")) {
            options.case_sensitive = true;
        } else if (a == QLatin1String("--count")) {
            count_only = true;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli replace --help").arg(quote_input(a)));
        } else {
            // A second positional argument is rejected. With none, path stays empty and that empty
            // path goes to read_text_input.
            if (have_path)
                throw UsageError(QStringLiteral("فقط یک فایل ورودی پذیرفته می‌شود."));
            path = a;
            have_path = true;
        }
    }
    // Both an absent --find and --find "" are refused before any input is read.
    if (!have_find || find.isEmpty())
        throw UsageError(QStringLiteral("عبارت «پیدا کن» را با --find بدهید."));
    // The input is read before the finder is built, so an unreadable file is reported ahead of any
    // regex error.
    const QString text = read_text_input(path);
    // The try covers only finder construction and use. A RegexError raised by either is rethrown
    // as a UserError with its newlines replaced by spaces.
    try {
        const TextFinder finder(find, options);
        // In count mode the replacement text is ignored. Output is either the bare number or
        // {"count": n}, each followed by a newline.
        if (count_only) {
            const int n = finder.count(text);
            write_out(json ? QString::fromUtf8(json_dump(ordered_json{{"count", n}})) + QLatin1Char('\n')
                           : QString::number(n) + QLatin1Char('\n'));
            return 0;
        }
        // The plain form writes result.text with no newline appended, unlike the count and JSON
        // forms. The JSON form encodes the text through toStdString and writes raw bytes.
        const ReplaceResult result = finder.replace_all(text, replacement);
        if (json)
            write_out_bytes(json_dump(ordered_json{{"count", result.count}, {"text", result.text.toStdString()}}) +
                            '\n');
        else
            write_out(result.text);
    } catch (const RegexError& e) {
        // One line on standard error.
        throw UserError(e.message().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    return 0;
}

} // namespace tavindo::cli
