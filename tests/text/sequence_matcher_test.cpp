// The sequence matcher against blocks and edit scripts written by Python's difflib
// (scripts/golden/make_matcher_golden.py).
#include "common/json.h"
#include "text/sequence_matcher.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

ordered_json golden() {
    QFile file(QStringLiteral(TAVINDO_TEST_DATA "/text/matcher_golden.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file";
    return ordered_json::parse(file.readAll().toStdString());
}

QString text_of(const ordered_json& value) {
    return QString::fromStdString(value.get<std::string>());
}

QStringList tokens_of(const ordered_json& value) {
    QStringList out;
    for (const auto& token : value)
        out << text_of(token);
    return out;
}

// Compares blocks as (a start, b start, size) triples, then opcodes one by one by tag name and
// their four bounds, then a changed count. Each non-equal opcode adds the longer of its two spans,
// so replacing a[2:5] with b[2:3] adds 3.
void expect_matches_golden(SequenceMatcher& matcher, const ordered_json& expected, const std::string& name) {
    std::vector<MatchingBlock> blocks;
    for (const auto& b : expected["blocks"])
        blocks.push_back({b[0].get<int>(), b[1].get<int>(), b[2].get<int>()});
    EXPECT_EQ(matcher.matching_blocks(), blocks) << name;

    int changed = 0;
    for (const Opcode& op : matcher.opcodes()) {
        if (op.tag != OpTag::Equal)
            changed += std::max(op.a2 - op.a1, op.b2 - op.b1);
    }
    const ordered_json& ops = expected["opcodes"];
    const std::vector<Opcode> got = matcher.opcodes();
    ASSERT_EQ(got.size(), ops.size()) << name;
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(op_tag_name(got[k].tag), ops[k][0].get<std::string>()) << name << " #" << k;
        EXPECT_EQ(
            (std::vector<int>{got[k].a1, got[k].a2, got[k].b1, got[k].b2}),
            (std::vector<int>{ops[k][1].get<int>(), ops[k][2].get<int>(), ops[k][3].get<int>(), ops[k][4].get<int>()}))
            << name << " #" << k;
    }
    EXPECT_EQ(changed, expected["changed"].get<int>()) << name;
}

} // namespace

// Both searches for the longest block: difflib's table and the suffix automaton.
const std::int64_t TABLE_LIMITS[] = {0, std::int64_t(1) << 62};

// Each golden text runs twice: limit 0 sends the longest-block search to the automaton, and 2^62
// keeps it on the table. Both must give difflib's output.
TEST(SequenceMatcher, MatchesDifflibOnTexts) {
    const ordered_json data = golden();
    ASSERT_GT(data["text_cases"].size(), 20u);
    for (std::int64_t limit : TABLE_LIMITS) {
        for (const auto& c : data["text_cases"]) {
            SequenceMatcher matcher = SequenceMatcher::from_code_points(text_of(c["a"]), text_of(c["b"]));
            matcher.set_table_limit(limit);
            expect_matches_golden(matcher, c, c["name"].get<std::string>() + " limit " + std::to_string(limit));
        }
    }
}

TEST(SequenceMatcher, AutomatonFindsTheSameBlocksAsTheTable) {
    // A fixed-seed linear congruential generator makes every round reproducible; the shift drops
    // the low bits, which repeat on short cycles.
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        // Every third round draws from at most 3 values, so long repeats and tied matches are
        // common; the other rounds use up to 40.
        const std::uint32_t alphabet = 1 + next() % (round % 3 == 0 ? 3 : 40);
        std::vector<SequenceMatcher::Element> a(next() % 400);
        for (auto& x : a)
            x = next() % alphabet;
        // b starts as a copy of a and gets up to 59 random deletions, insertions or replacements,
        // so the two still share long blocks.
        std::vector<SequenceMatcher::Element> b = a;
        const int edits = int(next() % 60);
        for (int e = 0; e < edits && !b.empty(); ++e) {
            const size_t at = next() % b.size();
            switch (next() % 3) {
            case 0:
                b.erase(b.begin() + long(at));
                break;
            case 1:
                b.insert(b.begin() + long(at), next() % alphabet);
                break;
            default:
                b[at] = next() % alphabet;
            }
        }
        // Every seventh round reverses b, which leaves mostly short, scattered matches.
        if (round % 7 == 0)
            std::reverse(b.begin(), b.end());
        SequenceMatcher table(a, b);
        table.set_table_limit(std::int64_t(1) << 62);
        SequenceMatcher automaton(a, b);
        automaton.set_table_limit(0);
        ASSERT_EQ(automaton.matching_blocks(), table.matching_blocks()) << "round " << round;
        // Every sub-range too, not only the ones the recursion visits.
        const int la = int(a.size());
        const int lb = int(b.size());
        // Start points are random and the ends are the full lengths; an empty sequence uses 0.
        const int alo = la ? int(next() % la) : 0;
        const int blo = lb ? int(next() % lb) : 0;
        EXPECT_EQ(automaton.find_longest_match(alo, la, blo, lb), table.find_longest_match(alo, la, blo, lb));
    }
}

TEST(SequenceMatcher, MatchesDifflibOnTokens) {
    const ordered_json data = golden();
    // Each token is one element, so the blocks and opcodes count whole tokens.
    for (const auto& c : data["token_cases"]) {
        SequenceMatcher matcher = SequenceMatcher::from_tokens(tokens_of(c["a"]), tokens_of(c["b"]));
        expect_matches_golden(matcher, c, c["name"].get<std::string>());
    }
}

TEST(SequenceMatcher, LongestMatchPrefersEarliestInAThenB) {
    const ordered_json lm = golden()["longest_match"];
    // The golden entry gives a sub-range as (alo, ahi, blo, bhi) and difflib's match within it.
    SequenceMatcher matcher = SequenceMatcher::from_code_points(text_of(lm["a"]), text_of(lm["b"]));
    const auto& r = lm["range"];
    const MatchingBlock m =
        matcher.find_longest_match(r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>());
    EXPECT_EQ(m, (MatchingBlock{lm["match"][0].get<int>(), lm["match"][1].get<int>(), lm["match"][2].get<int>()}));
}

TEST(SequenceMatcher, RatioAndLargeValues) {
    // Two empty sequences count as identical, with ratio 1.
    SequenceMatcher empty({}, {});
    EXPECT_DOUBLE_EQ(empty.ratio(), 1.0);
    // Values far apart use the hashed index; the result is the same.
    SequenceMatcher wide({7, 4000000000u, 9, 5}, {4000000000u, 9, 1});
    // a[1..2] equals b[0..1], which gives block (1, 0, 2); the last block (4, 3, 0) is the
    // sentinel at both lengths. The ratio is 2 × 2 matched / 7 elements = 4/7.
    EXPECT_EQ(wide.matching_blocks(), (std::vector<MatchingBlock>{{1, 0, 2}, {4, 3, 0}}));
    EXPECT_DOUBLE_EQ(wide.ratio(), 4.0 / 7.0);
}
