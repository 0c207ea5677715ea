// Find and replace, text comparison and word counter against what Python's re and difflib give
// (scripts/golden/make_text_tools_golden.py).
#include "common/json.h"
#include "text/find_replace.h"
#include "text/text_diff.h"
#include "text/word_counter.h"
#include "text_test_util.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tavindo;
using tavindo::testing_util::visible;

namespace {

// Loads and parses the golden table once, on the first call, through the static's initialising
// lambda, so every test below reads the same tree. A file that cannot be opened is recorded as a
// non-fatal failure with a message before parsing is attempted.
const ordered_json& golden() {
    static const ordered_json data = [] {
        QFile file(QStringLiteral(TAVINDO_TEST_DATA "/text/text_tools_golden.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file";
        return ordered_json::parse(file.readAll().toStdString());
    }();
    return data;
}

// Every text field of the table is read as a UTF-8 std::string and turned into a QString, so
// non-ASCII cases arrive as proper UTF-16.
QString str(const ordered_json& value) {
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

TEST(FindReplaceGolden, CountsMatchesAndReplacementsLikePythonRe) {
    for (const auto& c : golden()["find"]) {
        const std::string name = c["name"].get<std::string>();
        FindOptions options;
        options.regex = c["regex"].get<bool>();
        options.whole_word = c["whole_word"].get<bool>();
        options.case_sensitive = c["case_sensitive"].get<bool>();
        const QString text = str(c["text"]);
        // Cases without an error key yield an empty string, which takes neither error branch below
        // and runs the full count, match and replace checks.
        const std::string error = c.contains("error") ? c["error"].get<std::string>() : std::string();
        if (error == "pattern") {
            // A bad pattern must already fail in the constructor; nothing else of such a case is
            // checked.
            EXPECT_THROW(TextFinder(str(c["find"]), options), RegexError) << name;
            continue;
        }
        TextFinder finder(str(c["find"]), options);
        EXPECT_EQ(finder.count(text), c["count"].get<int>()) << name;
        std::vector<FindMatch> expected;
        for (const auto& m : c["matches"]) {
            // Python counts code points; turn them into UTF-16 offsets.
            const QVector<uint> ucs = text.toUcs4();
            // Rebuilds the first cp code points and measures them in UTF-16 units: for the text
            // \U0001F600a, a Python span of 1 to 2 becomes 2 to 3, because the emoji takes two
            // units.
            auto units = [&](int cp) { return QString::fromUcs4(ucs.constData(), cp).size(); };
            expected.push_back({units(m[0].get<int>()), units(m[1].get<int>())});
        }
        EXPECT_EQ(finder.find_all(text), expected) << name;
        // A bad template is only detected by replace_all, so the count and match list above must
        // still agree with Python before the template is tried.
        if (error == "template") {
            try {
                finder.replace_all(text, str(c["replace"]));
                ADD_FAILURE() << name << ": template accepted";
            } catch (const RegexError& e) {
                EXPECT_EQ(e.kind(), RegexError::Kind::BadTemplate) << name;
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("عبارت باقاعده نامعتبر است:\n"))) << name;
            }
            continue;
        }
        const ReplaceResult result = finder.replace_all(text, str(c["replace"]));
        EXPECT_EQ(visible(result.text), visible(str(c["result"]))) << name;
        // The replacement count is held to the same figure as the find count.
        EXPECT_EQ(result.count, c["count"].get<int>()) << name;
    }
}

TEST(TextDiffGolden, TokensOpcodesAndCountsLikeDifflib) {
    for (const auto& c : golden()["diff"]) {
        const std::string name = c["name"].get<std::string>();
        const DiffModeInfo* mode = find_diff_mode(str(c["mode"]));
        // Asserted rather than expected, because the mode is dereferenced on the following lines.
        ASSERT_NE(mode, nullptr) << name;
        const QString a = str(c["a"]);
        const QString b = str(c["b"]);
        QStringList tokens_a;
        for (const auto& t : c["tokens_a"])
            tokens_a << str(t);
        EXPECT_EQ(diff_tokens(a, mode->mode), tokens_a) << name;

        const TextDiff diff = diff_texts(a, b, mode->mode);
        const ordered_json& ops = c["opcodes"];
        // Asserting equal sizes keeps the indexed loop inside both opcode lists.
        ASSERT_EQ(diff.opcodes.size(), ops.size()) << name;
        for (size_t k = 0; k < ops.size(); ++k) {
            // Each golden opcode is an array in difflib's order: tag, then start and end in the
            // first token list, then start and end in the second.
            EXPECT_EQ(op_tag_name(diff.opcodes[k].tag), ops[k][0].get<std::string>()) << name;
            EXPECT_EQ(diff.opcodes[k].a1, ops[k][1].get<int>()) << name;
            EXPECT_EQ(diff.opcodes[k].a2, ops[k][2].get<int>()) << name;
            EXPECT_EQ(diff.opcodes[k].b1, ops[k][3].get<int>()) << name;
            EXPECT_EQ(diff.opcodes[k].b2, ops[k][4].get<int>()) << name;
        }
        // Built in DiffStats field order: added, removed, same, similarity.
        const DiffStats expected{c["added"].get<int>(), c["removed"].get<int>(), c["same"].get<int>(),
                                 c["similarity"].get<int>()};
        EXPECT_EQ(diff.stats, expected) << name;

        // The views put the texts back together.
        QString first, second;
        // Each side's segments must join back into its input exactly, so no token may be lost,
        // duplicated or reordered.
        for (const DiffSegment& s : diff.first)
            first += s.text;
        for (const DiffSegment& s : diff.second)
            second += s.text;
        EXPECT_EQ(first, a) << name;
        EXPECT_EQ(second, b) << name;
    }
}

TEST(WordCounterGolden, FiguresLikeThePythonReference) {
    for (const auto& c : golden()["counter"]) {
        const std::string name = c["name"].get<std::string>();
        const WordCounterStats s = word_counter_stats(str(c["text"]));
        EXPECT_EQ(s.words, c["words"].get<int>()) << name;
        EXPECT_EQ(s.chars, c["chars"].get<int>()) << name;
        EXPECT_EQ(s.chars_no_spaces, c["chars_no_spaces"].get<int>()) << name;
        EXPECT_EQ(s.sentences, c["sentences"].get<int>()) << name;
        EXPECT_EQ(s.paragraphs, c["paragraphs"].get<int>()) << name;
        EXPECT_EQ(s.lines, c["lines"].get<int>()) << name;
        EXPECT_EQ(s.unique_words, c["unique_words"].get<int>()) << name;
        EXPECT_EQ(s.reading_minutes, c["reading_minutes"].get<int>()) << name;
        std::vector<WordFrequency> expected;
        for (const auto& f : c["frequent"])
            expected.push_back({str(f[0]), f[1].get<int>()});
        // Asserted so that the indexed comparison cannot read past either list.
        ASSERT_EQ(s.frequent.size(), expected.size()) << name;
        // Word and count are joined into one string per entry, so a mismatch in either shows both,
        // together with the entry's index.
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(visible(s.frequent[k].word) + std::to_string(s.frequent[k].count),
                      visible(expected[k].word) + std::to_string(expected[k].count))
                << name << " #" << k;
    }
}
