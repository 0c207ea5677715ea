/*
 * Checks generate_password and password_strength against fixed expectations and repeated random
 * runs. The generated-password tests cover group coverage and shuffling, length clamping, group
 * selection with ambiguous-character removal, and the error when no group is chosen. The strength
 * table pins score, label and entropy for chosen inputs. count_in counts the characters of a
 * password that fall in one group.
 */
#include "common/user_error.h"
#include "security/password_generator.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

const QString UPPER = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString LOWER = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString DIGITS = QStringLiteral("0123456789");

// A character absent from the group adds nothing, so characters outside every group count zero
// everywhere.
int count_in(const QString& password, const QString& group) {
    int n = 0;
    for (QChar c : password)
        n += group.contains(c) ? 1 : 0;
    return n;
}

} // namespace

// At length 4 each of the four groups appears exactly once. Over 200 runs the order of groups is
// recorded as a pattern such as ULDS; more than 10 of the 24 possible orders must appear.
TEST(PasswordGenerator, LengthFourHoldsOneOfEachGroup) {
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString p = generate_password(4);
        ASSERT_EQ(p.size(), 4);
        EXPECT_EQ(count_in(p, UPPER), 1) << p.toStdString();
        EXPECT_EQ(count_in(p, LOWER), 1) << p.toStdString();
        EXPECT_EQ(count_in(p, DIGITS), 1) << p.toStdString();
        EXPECT_EQ(count_in(p, PASSWORD_SYMBOLS), 1) << p.toStdString();
        QString kinds;
        for (QChar c : p)
            kinds += UPPER.contains(c) ? 'U' : LOWER.contains(c) ? 'L' : DIGITS.contains(c) ? 'D' : 'S';
        seen.insert(kinds);
    }
    // The guaranteed characters are shuffled, not left in group order.
    EXPECT_GT(seen.size(), 10);
}

// Requested lengths are clamped to 4..128: 200 gives 128, while 2 and -5 both give 4.
TEST(PasswordGenerator, LengthIsClamped) {
    const std::pair<int, int> cases[] = {{200, 128}, {2, 4}, {-5, 4}, {4, 4}, {16, 16}, {128, 128}};
    for (const auto& [asked, got] : cases)
        EXPECT_EQ(generate_password(asked).size(), got) << asked;
}

// With ambiguous characters excluded, each group shrinks to the listed set, while symbols stay
// whole. Twenty 128-character passwords must use only allowed characters and use every one of them
// at least once.
TEST(PasswordGenerator, SelectedGroupsOnly) {
    struct Case {
        bool upper, lower, digits, symbols, ambiguous;
        QString allowed;
    };
    const Case cases[] = {
        {false, false, true, false, true, QStringLiteral("34679")},
        {false, false, true, false, false, DIGITS},
        {true, false, false, false, true, QStringLiteral("ACDEFGHJKLMNPQRTUVWXY")},
        {false, true, false, false, true, QStringLiteral("abcdefghijkmnpqrstuvwxyz")},
        {false, false, false, true, true, PASSWORD_SYMBOLS},
    };
    for (const Case& c : cases) {
        QSet<QChar> used;
        for (int i = 0; i < 20; ++i) {
            const QString p = generate_password(128, c.upper, c.lower, c.digits, c.symbols, c.ambiguous);
            for (QChar ch : p) {
                EXPECT_TRUE(c.allowed.contains(ch)) << p.toStdString();
                used.insert(ch);
            }
        }
        EXPECT_EQ(used.size(), c.allowed.size()) << c.allowed.toStdString(); // every allowed one turns up
    }
    // With all groups chosen, no ambiguous character appears and at least one symbol is always
    // present.
    for (int i = 0; i < 50; ++i) {
        const QString p = generate_password(30, true, true, true, true, true);
        for (QChar a : AMBIGUOUS_CHARS)
            EXPECT_FALSE(p.contains(a)) << p.toStdString();
        EXPECT_GE(count_in(p, PASSWORD_SYMBOLS), 1);
    }
}

TEST(PasswordGenerator, NoGroupIsAnError) {
    try {
        generate_password(16, false, false, false, false, false);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("حداقل یک نوع نویسه را انتخاب کنید"));
    }
}

TEST(PasswordStrength, Table) {
    struct Case {
        QString password;
        int score;
        const char* label;
        double entropy;
    };
    const Case cases[] = {
        {QString(), 0, "خالی", 0},
        {QStringLiteral("abcdefgh"), 1, "ضعیف", 8 * std::log2(26.0)},              // 37.6
        {QStringLiteral("12345678"), 0, "خیلی ضعیف", 8 * std::log2(10.0)},         // 26.6
        {QStringLiteral("Ab1!Ab1!Ab1!Ab1!"), 4, "خیلی قوی", 16 * std::log2(84.0)}, // 102.3
        {QStringLiteral("ab_cd_ef"), 1, "ضعیف", 8 * std::log2(26.0)},              // underscore is no symbol
        {QStringLiteral("ab-cd-ef"), 1, "ضعیف", 8 * std::log2(48.0)},              // 44.7
        {QStringLiteral("ab-cd-efg"), 2, "متوسط", 9 * std::log2(48.0)},            // 50.3
        {QStringLiteral("رمزعبورخیلیطولانی"), 0, "خیلی ضعیف", 0},                  // letters outside every pool
        {QStringLiteral("۱۲۳۴۵۶۷۸۹"), 1, "ضعیف", 9 * std::log2(10.0)},             // Persian digits are digits
        {QStringLiteral("aB3$aB3$aB3$"), 3, "قوی", 12 * std::log2(84.0)},          // 76.7
        {QStringLiteral("a b"), 0, "خیلی ضعیف", 3 * std::log2(48.0)},              // space counts as symbol
        {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(9), 1, "ضعیف", 9 * std::log2(22.0)}, // 9 code points
    };
    for (const Case& c : cases) {
        const PasswordStrength s = password_strength(c.password);
        EXPECT_EQ(s.score, c.score) << c.password.toStdString();
        EXPECT_EQ(s.label, QString::fromUtf8(c.label)) << c.password.toStdString();
        EXPECT_NEAR(s.entropy, c.entropy, 1e-9) << c.password.toStdString();
    }
}
