// The sequence matcher against blocks and edit scripts written by Python's difflib
// (scripts/golden/make_matcher_golden.py).
#include "common/json.h"
#include "text/sequence_matcher.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

ordered_json golden() {
    QFile file(QStringLiteral(TAVINDO_TEST_DATA "/text/matcher_golden.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file";
    return ordered_json::parse(file.readAll().toStdString());
}

QString text_of(const ordered_json& value) { return QString::fromStdString(value.get<std::string>()); }

QStringList tokens_of(const ordered_json& value) {
    QStringList out;
    for (const auto& token : value)
        out << text_of(token);
    return out;
}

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
        EXPECT_EQ((std::vector<int>{got[k].a1, got[k].a2, got[k].b1, got[k].b2}),
                  (std::vector<int>{ops[k][1].get<int>(), ops[k][2].get<int>(), ops[k][3].get<int>(),
                                    ops[k][4].get<int>()}))
            << name << " #" << k;
    }
    EXPECT_EQ(changed, expected["changed"].get<int>()) << name;
}

} // namespace

TEST(SequenceMatcher, MatchesDifflibOnTexts) {
    const ordered_json data = golden();
    ASSERT_GT(data["text_cases"].size(), 20u);
    for (const auto& c : data["text_cases"]) {
        SequenceMatcher matcher = SequenceMatcher::from_code_points(text_of(c["a"]), text_of(c["b"]));
        expect_matches_golden(matcher, c, c["name"].get<std::string>());
    }
}

TEST(SequenceMatcher, MatchesDifflibOnTokens) {
    const ordered_json data = golden();
    for (const auto& c : data["token_cases"]) {
        SequenceMatcher matcher = SequenceMatcher::from_tokens(tokens_of(c["a"]), tokens_of(c["b"]));
        expect_matches_golden(matcher, c, c["name"].get<std::string>());
    }
}

TEST(SequenceMatcher, LongestMatchPrefersEarliestInAThenB) {
    const ordered_json lm = golden()["longest_match"];
    SequenceMatcher matcher = SequenceMatcher::from_code_points(text_of(lm["a"]), text_of(lm["b"]));
    const auto& r = lm["range"];
    const MatchingBlock m =
        matcher.find_longest_match(r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>());
    EXPECT_EQ(m, (MatchingBlock{lm["match"][0].get<int>(), lm["match"][1].get<int>(), lm["match"][2].get<int>()}));
}

TEST(SequenceMatcher, RatioAndLargeValues) {
    SequenceMatcher empty({}, {});
    EXPECT_DOUBLE_EQ(empty.ratio(), 1.0);
    // Values far apart use the hashed index; the result is the same.
    SequenceMatcher wide({7, 4000000000u, 9, 5}, {4000000000u, 9, 1});
    EXPECT_EQ(wide.matching_blocks(), (std::vector<MatchingBlock>{{1, 0, 2}, {4, 3, 0}}));
    EXPECT_DOUBLE_EQ(wide.ratio(), 4.0 / 7.0);
}
