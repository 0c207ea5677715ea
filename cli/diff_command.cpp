// tavindo-cli diff: the comparison of two texts by words, lines or characters.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/json.h"
#include "text/text_diff.h"

namespace tavindo::cli {

namespace {

// Help text for diff. The --json line lists the object's keys in the order they are built in
// run_diff.
QString diff_help() {
    return QStringLiteral(
        "مقایسه دو متن، مثل ابزار «مقایسه دو متن»\n\n"
        "استفاده: tavindo-cli diff A B [--mode word|line|char] [--keep-spaces] [--no-normalize] [--json]\n\n"
        "A و B دو فایل متنی UTF-8 هستند (یکی از آن دو می‌تواند - برای ورودی "
        "استاندارد "
        "باشد).\n"
        "خروجی: متن یکپارچه با [-حذف‌شده-] و {+اضافه‌شده+}، و سپس یک سطر "
        "آمار.\n\n"
        "گزینه‌ها:\n"
        "  --mode MODE       واحد مقایسه: word کلمه‌به‌کلمه (پیش‌فرض)، line خط‌به‌خط، "
        "char "
        "نویسه‌به‌نویسه\n"
        "  --keep-spaces     تفاوت فاصله‌ها نادیده گرفته نشود\n"
        "  --no-normalize    ی/ک عربی و رقم‌ها پیش از مقایسه یکدست نشوند\n"
        "  --json            "
        "{\"mode\",\"added\",\"removed\",\"same\",\"similarity\",\"opcodes\":[[tag,a1,a2,b1,b2]...],"
        "\"unified\":[[kind,text]...]}\n"
        "  --help            این راهنما\n");
}

// Maps a DiffKind to its JSON name. The return after the switch covers a value outside the three
// enumerators and falls back to "same".
const char* kind_name(DiffKind kind) {
    switch (kind) {
    case DiffKind::Same:
        return "same";
    case DiffKind::Removed:
        return "removed";
    case DiffKind::Added:
        return "added";
    }
    return "same";
}

} // namespace

// Parses the options into CompareOptions, reads the two texts, compares them once, and writes
// either JSON or the marked-up text followed by a statistics line.
int run_diff(const QStringList& args) {
    if (wants_help(args)) {
        write_out(diff_help());
        return 0;
    }
    CompareOptions options;
    bool json = false;
    QStringList paths;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString value;
        // The --mode value is resolved through find_diff_mode, and an unknown value is a usage
        // error naming it. --keep-spaces and --no-normalize can only switch off behaviour; the
        // defaults come from CompareOptions.
        if (take_option(args, i, QStringLiteral("--mode"), value)) {
            const DiffModeInfo* mode = find_diff_mode(value);
            if (!mode)
                throw UsageError(
                    QStringLiteral("نوع مقایسه ناشناخته: «%1» (word، line یا char).").arg(quote_input(value)));
            options.mode = mode->mode;
        } else if (a == QLatin1String("--keep-spaces")) {
            options.ignore_spaces = false;
        } else if (a == QLatin1String("--no-normalize")) {
            options.normalize = false;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli diff --help").arg(quote_input(a)));
        } else {
            paths << a;
        }
    }
    if (paths.size() != 2)
        throw UsageError(QStringLiteral("دو فایل برای مقایسه لازم است: tavindo-cli diff A B"));
    // Only one of the two texts may be "-", since both cannot come from the same standard input.
    if (paths[0] == QLatin1String("-") && paths[1] == QLatin1String("-"))
        throw UsageError(QStringLiteral(
            "فقط یکی از دو متن می‌تواند از ورودی استاندارد بیاید."));
    // A is read before B, so a failure reading A is reported before B is touched.
    const QString first = read_text_input(paths[0]);
    const QString second = read_text_input(paths[1]);
    const TextDiff diff = *compare_texts(first, second, options);
    const DiffModeInfo* info = nullptr;
    // Scans DIFF_MODES for the chosen mode; info is used only for its "mode" key in the JSON
    // output.
    for (const DiffModeInfo& m : DIFF_MODES) {
        if (m.mode == options.mode)
            info = &m;
    }
    if (json) {
        // Each opcode is written as [tag, a1, a2, b1, b2], and each unified segment as [kind,
        // text] using kind_name.
        ordered_json ops = ordered_json::array();
        for (const Opcode& op : diff.opcodes)
            ops.push_back(ordered_json::array({op_tag_name(op.tag), op.a1, op.a2, op.b1, op.b2}));
        ordered_json unified = ordered_json::array();
        for (const DiffSegment& s : diff.unified)
            unified.push_back(ordered_json::array({kind_name(s.kind), s.text.toStdString()}));
        const ordered_json out{
            {"mode", info->key},       {"added", diff.stats.added},           {"removed", diff.stats.removed},
            {"same", diff.stats.same}, {"similarity", diff.stats.similarity}, {"opcodes", ops},
            {"unified", unified}};
        write_out_bytes(json_dump(out) + '\n');
        return 0;
    }
    // A newline is added only when missing, so the statistics line always starts on its own line.
    QString out = diff_plain_text(diff.unified);
    if (!out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
    // Arguments fill the placeholders in order: similarity, added, removed, same.
    out += QStringLiteral(
               "شباهت: %1٪  •  اضافه‌شده: %2  •  حذف‌شده: %3  •  بی‌تغییر: %4\n")
               .arg(diff.stats.similarity)
               .arg(diff.stats.added)
               .arg(diff.stats.removed)
               .arg(diff.stats.same);
    write_out(out);
    return 0;
}

} // namespace tavindo::cli
