// tavindo-cli clean: the cleaning pipeline of the text page on a file or standard input.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "text/text_clean.h"
#include "text/text_files.h"
#include "text/text_presets.h"

namespace tavindo::cli {

namespace {

// The help is built when it is asked for. The presets come from TEXT_CLEAN_PRESETS and the option
// list from TEXT_CLEAN_FIELDS, so the text follows those tables when they change.
QString clean_help() {
    QString text = QStringLiteral(
        "پاک‌سازی و یکدست‌سازی متن فارسی با همان گزینه‌های صفحه "
        "متن\n\n"
        "استفاده: tavindo-cli clean [--preset KEY] [--set OPTION=0|1]... [FILE]\n\n"
        "متن FILE (یا ورودی استاندارد، UTF-8) پاک‌سازی می‌شود و نتیجه بدون خط جدید اضافه در "
        "خروجی "
        "استاندارد "
        "نوشته می‌شود.\n"
        "کار از گزینه‌های پیش‌فرض شروع می‌شود و --preset و --set به همان ترتیبی که آمده‌اند "
        "اعمال "
        "می‌شوند.\n"
        "روشن کردن یکی از دو گزینه ناسازگار (fix_zwnj/remove_zwnj و convert_digits/latinize_digits) "
        "دیگری را خاموش می‌کند، مثل تیک زدن در صفحه متن.\n\n"
        "گزینه‌ها:\n"
        "  --preset KEY        یکی از حالت‌های آماده (فهرست زیر)\n"
        "  --set OPTION=0|1    خاموش (0) یا روشن (1) کردن یک گزینه پاک‌سازی\n"
        "  --help              این راهنما\n\n"
        "حالت‌های آماده:\n");
    for (const TextCleanPreset& preset : TEXT_CLEAN_PRESETS)
        text += QStringLiteral("  %1%2\n").arg(QString::fromLatin1(preset.key).leftJustified(20), preset.title());
    text += QStringLiteral("\nگزینه‌های پاک‌سازی (پیش‌فرض در کروشه):\n");
    const TextCleanOptions defaults;
    // Each field's default is read through its pointer to member on a default-constructed
    // TextCleanOptions and shown as 1 or 0 in brackets.
    for (const TextCleanField& field : TEXT_CLEAN_FIELDS) {
        text += QStringLiteral("  %1[%2] %3\n")
                    .arg(QString::fromLatin1(field.key).leftJustified(26))
                    .arg(defaults.*field.member ? 1 : 0)
                    .arg(field.label());
    }
    return text;
}

void apply_preset(TextCleanOptions& options, const QString& key) {
    const TextCleanPreset* preset = find_text_clean_preset(key);
    // For an unknown key, the error lists every valid preset key.
    if (!preset) {
        QStringList keys;
        for (const TextCleanPreset& p : TEXT_CLEAN_PRESETS)
            keys << QString::fromLatin1(p.key);
        throw UsageError(QStringLiteral("حالت آماده ناشناخته: «%1». حالت‌ها: %2")
                             .arg(quote_input(key), keys.join(QStringLiteral(", "))));
    }
    // A preset replaces the whole options object, not just some fields. So in "--set fix_zwnj=0
    // --preset X" the setting is lost, while in "--preset X --set fix_zwnj=0" it stays.
    options = preset->options;
}

void apply_setting(TextCleanOptions& options, const QString& setting) {
    // The setting is split at the first '='. With no '=', the value is empty and fails the 0/1
    // check; "fix_zwnj=1=1" gives the value "1=1", which is refused too.
    const int equals = setting.indexOf(QLatin1Char('='));
    const QString key = equals < 0 ? setting : setting.left(equals);
    const QString value = equals < 0 ? QString() : setting.mid(equals + 1);
    // The key is checked before the value, so an unknown key is reported even when its value is
    // also bad.
    if (!find_text_clean_field(key))
        throw UsageError(QStringLiteral("گزینه پاک‌سازی ناشناخته: «%1». فهرست گزینه‌ها: tavindo-cli "
                                        "clean "
                                        "--help")
                             .arg(quote_input(key)));
    if (value != QLatin1String("0") && value != QLatin1String("1"))
        throw UsageError(QStringLiteral("مقدار گزینه «%1» باید 0 یا 1 باشد.").arg(quote_input(key)));
    set_text_clean_option(options, key, value == QLatin1String("1"));
}

} // namespace

int run_clean(const QStringList& args) {
    if (wants_help(args)) {
        write_out(clean_help());
        return 0;
    }
    TextCleanOptions options;
    QString path;
    bool have_path = false;
    // Options take effect in the order given. take_option may move i past the value it consumed,
    // so the loop does not read that value again as a path.
    for (int i = 0; i < args.size(); ++i) {
        QString value;
        if (take_option(args, i, QStringLiteral("--preset"), value)) {
            apply_preset(options, value);
        } else if (take_option(args, i, QStringLiteral("--set"), value)) {
            apply_setting(options, value);
        } else if (args[i].startsWith(QLatin1String("--"))) {
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli clean --help").arg(quote_input(args[i])));
        } else {
            if (have_path)
                throw UsageError(QStringLiteral("فقط یک فایل ورودی پذیرفته می‌شود."));
            path = args[i];
            have_path = true;
        }
    }
    // A file goes through the text page's own loader (txt, md, csv in their encodings, docx); standard
    // input is UTF-8.
    QString text;
    // Both "-" and an empty path mean standard input; read_text_input gets the path itself and
    // treats both the same way.
    if (path.isEmpty() || path == QLatin1String("-")) {
        text = read_text_input(path);
    } else {
        try {
            text = load_text_document(path);
        } catch (const UserError& e) {
            throw UserError(
                QStringLiteral("فایل «%1» خوانده نشد: %2").arg(ltr_isolate(quote_input(path)), e.message()));
        }
    }
    // No newline is added to the output. A failed write throws UserError from write_out_bytes, so
    // the command does not report success.
    write_out(process_text(text, options));
    return 0;
}

} // namespace tavindo::cli
