// End-to-end runs of tavindo-cli spell.
#include "tests/support/cli_runner.h"
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavindo::test {
namespace {

// True when the Persian word list exists at a fixed system path; the two tests that need real
// checking skip without it, while BadUsageAndMissingFile runs either way.
bool have_dictionary() {
    return QFileInfo::exists(QStringLiteral("/usr/share/hunspell/fa_IR.dic"));
}

// With a private application-data folder: the user's real dictionary is never read.
CliRun spell(const QStringList& args, const QByteArray& input, const QString& data_home) {
    // Prefixes the spell subcommand; run_cli lays the two variables over the inherited
    // environment, pointing XDG_DATA_HOME at the caller's folder and giving APPDATA an empty value
    // instead of the inherited one.
    return run_cli(QStringList{QStringLiteral("spell")} + args, input,
                   {{QStringLiteral("XDG_DATA_HOME"), data_home}, {QStringLiteral("APPDATA"), QString()}});
}

TEST(SpellCli, OneLinePerWrongWordWithLineColumnAndSuggestions) {
    if (!have_dictionary())
        GTEST_SKIP() << "myspell-fa is not installed";
    QTemporaryDir home;
    const QString text = QString::fromUtf16(u"سلام.\nاین کار میشود و كتاب آمد\n");
    const CliRun run = spell({}, text.toUtf8(), home.path());
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QStringList lines = output_lines(run.out);
    // Only the second input line has faults, and each fault takes one output line made of
    // position, word and suggestions separated by tabs.
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    const QStringList first = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 3);
    // Columns are one-based and count characters: on the second line three letters, a space, three
    // letters and a space come before the word, so it starts at 9; its five letters, a space, the
    // one-letter word and another space put the next fault at 17.
    EXPECT_EQ(first[0], QStringLiteral("2:9"));
    EXPECT_EQ(first[1], QStringLiteral("میشود"));
    // The suggestions field starts with the same word joined by a zero-width non-joiner.
    EXPECT_TRUE(first[2].startsWith(QString::fromUtf16(u"می\u200cشود"))) << first[2].toStdString();
    // The flagged word and its first suggestion differ only in their first letter.
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf16(u"2:17\tكتاب\tکتاب"))) << lines[1].toStdString();
}

TEST(SpellCli, JsonCountsCharactersAndReadsTheUsersWords) {
    if (!have_dictionary())
        GTEST_SKIP() << "myspell-fa is not installed";
    QTemporaryDir home;
    // An emoji (two UTF-16 units) before the word: offsets count characters.
    const QString text = QString::fromUtf16(u"😀 تاویندو و سازمن");
    CliRun run = spell({QStringLiteral("--json")}, text.toUtf8(), home.path());
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    QJsonObject doc = QJsonDocument::fromJson(run.out_bytes).object();
    // Only the three Persian words are counted; the emoji is not a word.
    EXPECT_EQ(doc.value(QStringLiteral("words")).toInt(), 3);
    QJsonArray issues = doc.value(QStringLiteral("issues")).toArray();
    ASSERT_EQ(issues.size(), 2);
    // start is zero-based and column one-based; the emoji counts as one character, so the word
    // after it and the space has start 2 and column 3, where UTF-16 units would give 3 and 4.
    EXPECT_EQ(issues[0].toObject().value(QStringLiteral("start")).toInt(), 2);
    EXPECT_EQ(issues[0].toObject().value(QStringLiteral("column")).toInt(), 3);
    EXPECT_EQ(issues[0].toObject().value(QStringLiteral("fault")).toString(), QStringLiteral("unknown"));
    EXPECT_EQ(issues[1].toObject().value(QStringLiteral("word")).toString(), QStringLiteral("سازمن"));
    EXPECT_TRUE(issues[1].toObject().value(QStringLiteral("suggestions")).toArray().contains(QStringLiteral("سازمان")));

    // The window's dictionary file: its words are right for the command line too.
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Ornavet/Tavindo"));
    QDir().mkpath(folder);
    // The word file sits in a fixed subfolder under XDG_DATA_HOME and holds an object whose words
    // array lists the accepted words.
    QFile file(QDir(folder).filePath(QStringLiteral("user_spell_words.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\"words\": [\"تاویندو\"]}").toUtf8());
    file.close();
    run = spell({QStringLiteral("--json")}, text.toUtf8(), home.path());
    issues = QJsonDocument::fromJson(run.out_bytes).object().value(QStringLiteral("issues")).toArray();
    // Once the first word is accepted from that file, only the misspelled one is still reported.
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].toObject().value(QStringLiteral("word")).toString(), QStringLiteral("سازمن"));
}

TEST(SpellCli, BadUsageAndMissingFile) {
    QTemporaryDir home;
    // An unknown option gives exit code 2 and nothing on standard output; a file that does not
    // exist gives 1; --help gives 0 and prints the usage line.
    CliRun run = spell({QStringLiteral("--fast")}, {}, home.path());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.isEmpty());
    run = spell({QDir(home.path()).filePath(QStringLiteral("none.txt"))}, {}, home.path());
    EXPECT_EQ(run.exit_code, 1);
    run = spell({QStringLiteral("--help")}, {}, home.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("tavindo-cli spell")));
}

} // namespace
} // namespace tavindo::test
