// tavindo-cli finglish: Finglish (Persian typed in Latin letters) to Persian script.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "persian/finglish.h"
#include "persian/finglish_user_dict.h"

#include <QFileInfo>

namespace tavindo::cli {

namespace {

const QString FINGLISH_HELP = QStringLiteral(
    "تبدیل فینگلیش به فارسی\n\n"
    "استفاده: tavindo-cli finglish [--user-dict FILE] [TEXT...|FILE|-]\n"
    "  TEXT      متن فینگلیش (چند آرگومان با فاصله به هم می‌پیوندند)؛ نتیجه در یک "
    "سطر "
    "نوشته "
    "می‌شود.\n"
    "  FILE      اگر تنها آرگومان نام فایلی موجود باشد، کل متن آن (UTF-8) تبدیل "
    "می‌شود.\n"
    "  -         ورودی استاندارد، هر سطر جدا؛ سطر N خروجی پاسخ سطر N ورودی است (بدون آرگومان هم همین است).\n\n"
    "گزینه‌ها:\n"
    "  --user-dict FILE  واژه‌نامه کاربر (JSON: {\"salam\": \"درود\"})؛ پیش‌فرض "
    "واژه‌نامه "
    "سفارشی "
    "برنامه\n"
    "                    (user_finglish_dict.json در پوشه داده‌های برنامه). واژه‌های آن "
    "بر "
    "جدول‌های "
    "آماده "
    "مقدم‌اند.\n"
    "  --help            این راهنما\n\n"
    "خروجی پیش‌نویس است و باید بازبینی شود.\n");

// The explicitly named dictionary must exist and be readable; the program's own one may be missing, and a
// damaged one is reported and skipped.
FinglishMapping load_user_words(const QString& explicit_path) {
    const QString path = explicit_path.isEmpty() ? user_finglish_dict_path() : explicit_path;
    const FinglishDictRead read = read_finglish_dict_file(path);
    if (!explicit_path.isEmpty() && !read.exists)
        throw UserError(
            QStringLiteral("فایل واژه‌نامه «%1» پیدا نشد.").arg(ltr_isolate(quote_input(path))));
    if (read.damaged) {
        const QString message = !read.read_problem.isEmpty()
                                    ? QStringLiteral("فایل واژه‌نامه «%1» خوانده نشد: %2.")
                                          .arg(ltr_isolate(quote_input(path)), read.read_problem)
                                    : QStringLiteral("فایل واژه‌نامه «%1» خوانا نیست (باید یک شیء JSON با UTF-8 "
                                               "بدون "
                                               "BOM "
                                               "باشد).")
                                    .arg(ltr_isolate(quote_input(path)));
        if (!explicit_path.isEmpty())
            throw UserError(message);
        write_err_line(message + QStringLiteral(" بدون واژه‌های کاربر ادامه می‌دهم."));
    }
    FinglishMapping mapping;
    for (const auto& entry : read.entries)
        mapping.insert(entry.first, entry.second);
    return mapping;
}

} // namespace

int run_finglish(const QStringList& args) {
    if (wants_help(args)) {
        write_out(FINGLISH_HELP);
        return 0;
    }
    QString dict_path;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        if (take_option(args, i, QStringLiteral("--user-dict"), dict_path)) {
            if (dict_path.isEmpty())
                throw UsageError(QStringLiteral("گزینه --user-dict نام فایل می‌خواهد."));
            continue;
        }
        if (args[i].startsWith(QLatin1String("--")))
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli finglish --help").arg(quote_input(args[i])));
        inputs << args[i];
    }
    if (inputs.contains(QStringLiteral("-")) && inputs.size() > 1)
        throw UsageError(
            QStringLiteral("«-» (ورودی استاندارد) با آرگومان دیگری نمی‌آید."));

    const FinglishMapping user = load_user_words(dict_path);
    if (inputs.isEmpty() || inputs.first() == QLatin1String("-")) {
        // One text, so that a word's reading still sees the word before it across a line break ("ba" at the
        // end of one line, "sorat" at the start of the next); line breaks pass through, so output line N is
        // still the answer to input line N.
        const QStringList lines = read_stdin_lines();
        if (lines.isEmpty())
            return 0;
        QString result = finglish_to_persian(lines.join(QLatin1Char('\n')), user);
        result += QLatin1Char('\n');
        write_out_bytes(result.toUtf8());
        return 0;
    }
    QString text;
    if (inputs.size() == 1 && QFileInfo(inputs.first()).isFile())
        text = read_text_input(inputs.first());
    else
        text = inputs.join(QLatin1Char(' '));
    QString result = finglish_to_persian(text, user);
    if (!result.endsWith(QLatin1Char('\n')))
        result += QLatin1Char('\n');
    write_out(result);
    return 0;
}

} // namespace tavindo::cli
