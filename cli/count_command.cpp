// tavindo-cli count: the word counter's figures for a file or standard input.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/json.h"
#include "text/word_counter.h"

namespace tavindo::cli {

namespace {

// Help text for the count command. The --json line lists the keys in the same order as the object
// that run_count builds, so the two must be changed together.
QString count_help() {
    return QStringLiteral(
        "آمار متن، مثل ابزار «شمارنده کلمات»\n\n"
        "استفاده: tavindo-cli count [--json] [FILE]\n\n"
        "کلمات، نویسه‌ها، جمله‌ها، پاراگراف‌ها، خطوط، کلمات یکتا، زمان خواندن و پرتکرارترین "
        "کلمات "
        "متن "
        "FILE (یا ورودی استاندارد، UTF-8).\n\n"
        "گزینه‌ها:\n"
        "  --json   {\"words\",\"chars\",\"chars_no_spaces\",\"sentences\",\"paragraphs\",\"lines\",\"unique_words\","
        "\"reading_minutes\",\"frequent\":[[word,count]...]}\n"
        "  --help   این راهنما\n");
}

} // namespace

// Reads every argument first, then reads one input and computes the statistics once. It prints
// either one JSON object on one line or a labelled plain-text list.
int run_count(const QStringList& args) {
    if (wants_help(args)) {
        write_out(count_help());
        return 0;
    }
    bool json = false;
    QString path;
    bool have_path = false;
    // Any argument that is neither --json nor starts with "--" is taken as the file path. A second
    // such argument is a usage error, so at most one path ever reaches read_text_input.
    for (const QString& a : args) {
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli count --help").arg(quote_input(a)));
        } else {
            if (have_path)
                throw UsageError(QStringLiteral("فقط یک فایل ورودی پذیرفته می‌شود."));
            path = a;
            have_path = true;
        }
    }
    // With no FILE argument the path stays an empty QString, which the help text describes as
    // standard input.
    const WordCounterStats s = word_counter_stats(read_text_input(path));
    if (json) {
        // Each frequent word becomes a two-element array [word, count], matching the
        // "frequent":[[word,count]...] shape promised in the help.
        ordered_json frequent = ordered_json::array();
        for (const WordFrequency& f : s.frequent)
            frequent.push_back(ordered_json::array({f.word.toStdString(), f.count}));
        const ordered_json out{{"words", s.words},
                               {"chars", s.chars},
                               {"chars_no_spaces", s.chars_no_spaces},
                               {"sentences", s.sentences},
                               {"paragraphs", s.paragraphs},
                               {"lines", s.lines},
                               {"unique_words", s.unique_words},
                               {"reading_minutes", s.reading_minutes},
                               {"frequent", frequent}};
        write_out_bytes(json_dump(out) + '\n');
        return 0;
    }
    // Plain output renders each frequent word as "word (count)", for example "و (12)", and joins
    // them with a spaced bullet. An empty list prints a single dash instead of an empty line.
    QStringList frequent;
    for (const WordFrequency& f : s.frequent)
        frequent << QStringLiteral("%1 (%2)").arg(f.word, QString::number(f.count));
    QString out;
    out += QStringLiteral("کلمات: %1\n").arg(s.words);
    out += QStringLiteral("نویسه با فاصله: %1\n").arg(s.chars);
    out += QStringLiteral("نویسه بدون فاصله: %1\n").arg(s.chars_no_spaces);
    out += QStringLiteral("جمله‌ها: %1\n").arg(s.sentences);
    out += QStringLiteral("پاراگراف‌ها: %1\n").arg(s.paragraphs);
    out += QStringLiteral("خطوط: %1\n").arg(s.lines);
    out += QStringLiteral("کلمات یکتا: %1\n").arg(s.unique_words);
    out += QStringLiteral("زمان خواندن (دقیقه): %1\n").arg(s.reading_minutes);
    out += QStringLiteral("پرتکرارترین کلمات: %1\n")
               .arg(frequent.isEmpty() ? QStringLiteral("—") : frequent.join(QStringLiteral("   •   ")));
    write_out(out);
    return 0;
}

} // namespace tavindo::cli
