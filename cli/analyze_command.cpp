// tavindo-cli analyze: the check for signs of machine-written prose on a file or standard input.
#include "analysis/ai_report.h"
#include "analysis/ai_signs.h"
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/json.h"
#include "common/user_error.h"
#include "text/text_clean.h"
#include "text/text_files.h"

namespace tavindo::cli {

namespace {

// Shown for --help or -h. Besides the help flags, --json is the only option run_analyze accepts,
// so any option added to the loop below needs a line here too.
const QString ANALYZE_HELP = QStringLiteral(
    "بررسی نشانه\u200cهای نوشتار هوش مصنوعی\n\n"
    "استفاده: tavindo-cli analyze [--json] [FILE]\n\n"
    "متن FILE (txt، md، csv یا docx؛ بدون FILE یا با - ورودی استاندارد UTF-8) با ۲۸ دسته نشانه سبکی متن "
    "ماشینی مقایسه می\u200cشود.\n"
    "خروجی: درصد تخمینی، نتیجه، تعداد کلمات و برای هر دسته پیداشده عنوان، تعداد، چند نمونه و راهنمای اصلاح "
    "(همان گزارشی که صفحه «بررسی متن ماشینی» ذخیره می\u200cکند).\n"
    "این یک تخمین سبک\u200cشناختی است، نه اثبات قطعی.\n\n"
    "گزینه\u200cها:\n"
    "  --json   خروجی JSON: percent، verdict، word_count و findings (key، label، count، matches، advice)\n"
    "  --help   این راهنما\n");

// An empty path or "-" reads standard input as strict UTF-8. Any other path goes through
// load_text_document, and its UserError is thrown again with the quoted path in front, so the
// message names the file.
QString read_input(const QString& path) {
    if (path.isEmpty() || path == QLatin1String("-"))
        return read_text_input(QString());
    try {
        return load_text_document(path);
    } catch (const UserError& e) {
        throw UserError(QStringLiteral("فایل «%1» خوانده نشد: %2").arg(quote_input(path), e.message()));
    }
}

QByteArray analysis_json(const AIAnalysis& analysis) {
    ordered_json out = ordered_json::object();
    out["percent"] = analysis.percent;
    out["verdict"] = ai_verdict_text(ai_verdict_band(analysis.percent)).toStdString();
    out["word_count"] = analysis.word_count;
    ordered_json findings = ordered_json::array();
    for (const AISignResult& result : analysis.results) {
        // Categories with no match are left out, so findings lists only what was found, while
        // percent and word_count are always written.
        if (result.count() == 0)
            continue;
        // to_dict limits the examples to AI_REPORT_EXAMPLES; the advice text is added to each
        // finding after it is built.
        ordered_json finding = result.to_dict(AI_REPORT_EXAMPLES);
        finding["advice"] = result.category->advice_fa.toStdString();
        findings.push_back(finding);
    }
    out["findings"] = findings;
    // A newline follows the JSON because write_out_bytes adds none.
    return json_dump(out) + '\n';
}

} // namespace

int run_analyze(const QStringList& args) {
    if (wants_help(args)) {
        write_out(ANALYZE_HELP);
        return 0;
    }
    bool json = false;
    QString path;
    bool have_path = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--json")) {
            json = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli analyze --help").arg(quote_input(arg)));
        } else {
            // A second non-option argument is refused rather than replacing the first, so "analyze
            // a.txt b.txt" fails instead of reading only b.txt.
            if (have_path)
                throw UsageError(QStringLiteral("فقط یک فایل ورودی پذیرفته می\u200cشود."));
            path = arg;
            have_path = true;
        }
    }
    const QString text = strip_whitespace(read_input(path));
    const AIAnalysis analysis = analyze_ai_writing_signs(text);
    if (json)
        write_out_bytes(analysis_json(analysis));
    else
        write_out(ai_report_text(analysis) + QLatin1Char('\n'));
    return 0;
}

} // namespace tavindo::cli
