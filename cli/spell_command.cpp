// tavindo-cli spell: the spelling check of the text page and the letter composer for a file or standard input.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/json.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "spell/spell_checker.h"
#include "spell/spell_user_words.h"

namespace tavindo::cli {

namespace {

// Help text that run_spell writes to standard output when wants_help matches, returning 0.
QString spell_help() {
    return QStringLiteral(
        "غلط‌یابی املای فارسی، همان بررسی صفحه پردازش متن و "
        "نامه‌نگاری\n\n"
        "استفاده: tavindo-cli spell [--json] [FILE]\n\n"
        "هر واژه نادرست متن FILE (یا ورودی استاندارد، UTF-8) در یک خط: "
        "شماره خط:ستون، واژه و پیشنهادها (بهترین نخست)، با Tab از هم جدا.\n"
        "واژه‌نامه: myspell-fa، واژه‌های قالب‌های نامه و واژه‌نامه "
        "کاربر.\n"
        "شماره خط و ستون از ۱ و بر حسب نویسه است.\n\n"
        "گزینه‌ها:\n"
        "  --json   {\"words\":n,\"issues\":[{\"line\",\"column\",\"start\",\"length\",\"word\",\"fault\","
        "\"suggestions\"}]} (start و length بر حسب نویسه، از صفر)\n"
        "  --help   این راهنما\n");
}

} // namespace

// Checks the spelling of one file or of standard input with the dictionary plus the user's words,
// and reports each issue with its line, column and code-point offsets.
int run_spell(const QStringList& args) {
    if (wants_help(args)) {
        write_out(spell_help());
        return 0;
    }
    bool json = false;
    QString path;
    bool have_path = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli spell --help").arg(quote_input(a)));
        } else {
            // Only one input path is accepted. A second positional argument is a UsageError.
            if (have_path)
                throw UsageError(QStringLiteral("فقط یک فایل ورودی پذیرفته می‌شود."));
            path = a;
            have_path = true;
        }
    }
    const QString text = read_text_input(path);
    SpellChecker checker;
    // If the checker is not available, its error message becomes a UserError before anything is
    // written.
    if (!checker.available())
        throw UserError(checker.error());
    UserSpellWords user_words;
    checker.set_user_words(user_words.words());
    const QVector<SpellIssue> issues = checker.check_text(text, true);

    // Lines and columns count characters (code points) from 1; offsets count code points from 0.
    int line = 1;
    // Three cursors walk the text together: unit is the UTF-16 index, cp the code-point index, and
    // line_start_cp the code point where the current line begins.
    int line_start_cp = 0;
    int cp = 0;
    int unit = 0;
    ordered_json list = ordered_json::array();
    QString out;
    // The cursors are never reset between issues, so positions are reached by continuing forward
    // from the previous issue.
    for (const SpellIssue& issue : issues) {
        while (unit < issue.start) {
            const QChar c = text[unit];
            // A surrogate pair moves unit by 2 but cp by 1, so a character outside the BMP counts
            // as one column.
            unit += (c.isHighSurrogate() && unit + 1 < text.size() && text[unit + 1].isLowSurrogate()) ? 2 : 1;
            ++cp;
            if (c == QLatin1Char('\n')) {
                ++line;
                line_start_cp = cp;
            }
        }
        const int column = cp - line_start_cp + 1;
        if (json) {
            ordered_json entry{{"line", line}, {"column", column}};
            // line and column are inserted first, and the issue's fields are copied after them.
            // start and length are overwritten with code-point values, replacing the UTF-16 ones.
            ordered_json dict = issue.to_dict();
            dict["start"] = cp;
            dict["length"] = code_point_count(issue.word);
            for (auto it = dict.begin(); it != dict.end(); ++it)
                entry[it.key()] = it.value();
            list.push_back(entry);
        } else {
            // Each plain line is line:column, a tab, the word, a tab, then the suggestions joined
            // with a Persian comma.
            out += QStringLiteral("%1:%2\t%3\t%4\n")
                       .arg(line)
                       .arg(column)
                       .arg(issue.word, issue.suggestions.join(QStringLiteral("، ")));
        }
    }
    if (json) {
        // "words" is the number of words spell_words finds in the whole text, not the number of
        // issues.
        const ordered_json doc{{"words", spell_words(text).size()}, {"issues", list}};
        write_out_bytes(json_dump(doc) + '\n');
    } else {
        write_out(out);
    }
    return 0;
}

} // namespace tavindo::cli
