// Spelling quality on the texts of tests/data/spell: planted mistakes found and first suggestions right (by
// kind of mistake), and false flags on correct texts. Prints a table for bench/RESULTS.md.
//   spell_quality [DATA_DIR]
#include "spell/spell_checker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <cstdio>

using namespace tavindo;

namespace {

// Exits the whole program on an unreadable file, so every later step can assume the text is there.
QString read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return QString::fromUtf8(file.readAll());
}

// Counts for one kind of mistake; the totals row is summed from these.
struct Tally {
    int planted = 0;
    int found = 0;
    int first_right = 0;
    int listed = 0; // the right form among the suggestions
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Without an argument the folder comes from a build-time macro.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TAVINDO_SPELL_DATA);
    QElapsedTimer load;
    load.start();
    SpellChecker checker;
    // Nothing is counted unless the word list loaded; its error is printed instead.
    if (!checker.available()) {
        std::fprintf(stderr, "%s\n", checker.error().toUtf8().constData());
        return 1;
    }
    std::printf("word list loaded in %lld ms\n\n", static_cast<long long>(load.elapsed()));

    QMap<QString, Tally> tallies;
    int extra_flags = 0;
    // Each row that is not empty or a # comment must hold four tab-separated cells: kind, wrong
    // word, right word, sentence.
    const QStringList rows = read_text(QDir(dir).filePath(QStringLiteral("planted.tsv"))).split(QLatin1Char('\n'));
    for (const QString& row : rows) {
        if (row.isEmpty() || row.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = row.split(QLatin1Char('\t'));
        const QString kind = cells[0], wrong = cells[1], right = cells[2], sentence = cells[3];
        // First occurrence of the wrong word; if it is absent, at is -1.
        const int at = sentence.indexOf(wrong);
        Tally& tally = tallies[kind];
        ++tally.planted;
        bool found = false;
        for (const SpellIssue& issue : checker.check_text(sentence, true)) {
            // Half-open spans overlap: the wrong word at 10 with 4 letters spans 10 to 14, so an
            // issue at 12 of length 5 covers it while one at 14 does not.
            const bool covers = issue.start < at + wrong.size() && issue.start + issue.length > at;
            if (!covers) {
                ++extra_flags;
                std::printf("  extra flag: %s (in: %s)\n", qPrintable(issue.word), qPrintable(sentence));
                continue;
            }
            // Several covering issues each add to first_right and listed, so those can exceed
            // found.
            found = true;
            if (!issue.suggestions.isEmpty() && issue.suggestions.first() == right)
                ++tally.first_right;
            else
                std::printf("  %s: %s → first %s (want %s)\n", qPrintable(kind), qPrintable(wrong),
                            qPrintable(issue.suggestions.value(0)), qPrintable(right));
            if (issue.suggestions.contains(right))
                ++tally.listed;
        }
        if (found)
            ++tally.found;
        else
            std::printf("  %s: %s not found\n", qPrintable(kind), qPrintable(wrong));
    }
    std::printf(
        "\n| mistakes | planted | found | first suggestion right | right one suggested |\n|---|---|---|---|---|\n");
    // Percentages below divide by planted, which is at least 1 for each kind listed, since a kind
    // only appears once it has a row.
    Tally all;
    for (auto it = tallies.constBegin(); it != tallies.constEnd(); ++it) {
        const Tally& t = it.value();
        std::printf("| %s | %d | %d (%.0f %%) | %d (%.0f %%) | %d |\n", qPrintable(it.key()), t.planted, t.found,
                    100.0 * t.found / t.planted, t.first_right, 100.0 * t.first_right / t.planted, t.listed);
        all.planted += t.planted;
        all.found += t.found;
        all.first_right += t.first_right;
        all.listed += t.listed;
    }
    std::printf("| all | %d | %d (%.1f %%) | %d (%.1f %%) | %d |\n", all.planted, all.found,
                100.0 * all.found / all.planted, all.first_right, 100.0 * all.first_right / all.planted, all.listed);
    std::printf("flags outside the planted mistakes: %d\n\n", extra_flags);

    std::printf("| correct text | words | flagged | false flags |\n|---|---|---|---|\n");
    // The .txt files are correct texts, checked without the second argument, so every flag counts
    // as false.
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QString text = read_text(QDir(dir).filePath(name));
        const int words = spell_words(text).size();
        const QVector<SpellIssue> issues = checker.check_text(text);
        QStringList flagged;
        for (const SpellIssue& issue : issues)
            flagged << issue.word;
        std::printf("| %s | %d | %d | %.2f %% |\n", qPrintable(name), words, int(issues.size()),
                    100.0 * issues.size() / qMax(1, words));
        if (!flagged.isEmpty())
            std::printf("  flagged: %s\n", qPrintable(flagged.join(QStringLiteral("، "))));
    }
    return 0;
}
