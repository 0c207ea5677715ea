// The words a check looks at, the faults of words and texts, and the ranking of suggestions.
#include "spell/spell_checker.h"
#include "tests/spell/spell_test_util.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

namespace tavindo {
namespace {

using test::shared_spell_checker;
using test::u16;

// Reduces the words to their texts so a whole result compares as one list.
QStringList texts_of(const QVector<SpellWord>& words) {
    QStringList out;
    for (const SpellWord& w : words)
        out << w.text;
    return out;
}

// The second word starts at 4, after three letters and a space. Its length is 7 UTF-16 units: 4
// letters, the ZWNJ and 2 more. The comma, guillemets and full stop split words, but the inner
// ZWNJ does not.
TEST(SpellWords, SplitsAtSpacesAndPunctuationAndKeepsZwnjInside) {
    const QString text = u16(u"این نامه\u200cها، «می\u200cشود» را.");
    const QVector<SpellWord> words = spell_words(text);
    ASSERT_EQ(words.size(), 4);
    EXPECT_EQ(words[1].text, u16(u"نامه\u200cها"));
    EXPECT_EQ(words[1].start, 4);
    EXPECT_EQ(words[1].length, 7);
    EXPECT_EQ(text.mid(words[3].start, words[3].length), QStringLiteral("را"));
}

// A token touching digits, Latin letters or address characters is dropped whole, not trimmed:
// "۱۴۰۵ام", "3ها" and the Persian parts of URLs, e-mail addresses and paths all vanish. A slash
// between two Persian words still splits them. A ZWNJ at a word's edge is left outside the word,
// and a trailing combining mark stays inside it.
TEST(SpellWords, SkipsDigitsLatinAndAddresses) {
    const struct {
        const char16_t* text;
        QStringList words;
    } cases[] = {
        {u"سال ۱۴۰۵ام و 3ها", {QStringLiteral("سال"), QStringLiteral("و")}},
        {u"فایل report.pdf در www.example.com/صفحه", {QStringLiteral("فایل"), QStringLiteral("در")}},
        {u"به a.b@mail.ir و https://x.ir/نامه", {QStringLiteral("به"), QStringLiteral("و")}},
        {u"A4ها برگه\u200cA", {}},
        {u"نشانی /home/کاربر/نامه", {QStringLiteral("نشانی")}},
        {u"و/یا", {QStringLiteral("و"), QStringLiteral("یا")}},
        {u"متن\u200c \u200cو", {QStringLiteral("متن"), QStringLiteral("و")}},
        {u"احتراماً،", {QStringLiteral("احتراماً")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts_of(spell_words(u16(c.text))), c.words) << QString::fromUtf16(c.text).toStdString();
}

TEST(SpellFaults, WordsAsThisProgramWritesThem) {
    REQUIRE_SPELL_DICTIONARY();
    // Whether a ZWNJ is extra depends on the letter before it: after ا or د it changes nothing and
    // passes, but after ئ it is flagged ExtraZwnj.
    SpellChecker& checker = shared_spell_checker();
    const struct {
        const char16_t* word;
        SpellFault fault;
    } cases[] = {
        // ZWNJ where the rules want it; the list holds many words only glued.
        {u"می\u200cشود", SpellFault::None},
        {u"نمی\u200cشود", SpellFault::None},
        {u"کتاب\u200cها", SpellFault::None},
        {u"سازمان\u200cهای", SpellFault::None},
        {u"نامه\u200cای", SpellFault::None},
        {u"بزرگ\u200cتر", SpellFault::None},
        {u"بزرگتر", SpellFault::None},
        {u"میشود", SpellFault::MissingZwnj},
        {u"نمیشود", SpellFault::MissingZwnj},
        {u"کتابها", SpellFault::MissingZwnj},
        {u"سازمانهای", SpellFault::MissingZwnj},
        {u"تنها", SpellFault::None},
        {u"میز", SpellFault::None},
        {u"میزان", SpellFault::None},
        // a ZWNJ after a letter that never joins changes nothing on screen
        {u"زیبا\u200cتر", SpellFault::None},
        {u"مسئ\u200cولیت", SpellFault::ExtraZwnj},
        {u"مد\u200cیریت", SpellFault::None},    // after "د" the ZWNJ changes nothing on screen
        {u"ضمانت\u200cنامه", SpellFault::None}, // a compound the list writes whole
        // endings and verb prefixes the list does not spell out
        {u"همکاران", SpellFault::None},
        {u"نمایندگان", SpellFault::None},
        {u"رسیدگی", SpellFault::None},
        {u"آشنایی", SpellFault::None},
        {u"ندارد", SpellFault::None},
        {u"بیاورید", SpellFault::None},
        // Arabic letter forms
        {u"كتاب", SpellFault::ArabicLetters},
        {u"مديريت", SpellFault::ArabicLetters},
        // the Academy's hamza spellings the list lacks, and marks
        {u"ارائه", SpellFault::None},
        {u"مسئول", SpellFault::None},
        {u"رئیس", SpellFault::None},
        {u"تأیید", SpellFault::None},
        {u"احتراماً", SpellFault::None},
        {u"سازمن", SpellFault::Unknown},
        {u"درخاست", SpellFault::Unknown},
    };
    // Both sides go through spell_fault_info(...).key as std::string, so gtest compares and prints
    // names rather than pointers or enum values.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(spell_fault_info(checker.fault_of(u16(c.word))).key),
                  std::string(spell_fault_info(c.fault).key))
            << QString::fromUtf16(c.word).toStdString();
}

// The first suggestion follows a fixed priority. ZWNJ inserted or removed comes first, then
// Persian forms for Arabic letters, with both applied together for كتابها, then dictionary
// neighbours. A correct word gets no suggestions at all.
TEST(SpellSuggestions, ZwnjFixesFirstThenArabicFormsThenTheList) {
    REQUIRE_SPELL_DICTIONARY();
    SpellChecker& checker = shared_spell_checker();
    const struct {
        const char16_t* word;
        const char16_t* first;
    } cases[] = {
        {u"میشود", u"می\u200cشود"},   {u"نمیشود", u"نمی\u200cشود"},   {u"کتابها", u"کتاب\u200cها"},
        {u"میکند", u"می\u200cکند"},   {u"مسئ\u200cولیت", u"مسئولیت"}, {u"سازمانهای", u"سازمان\u200cهای"},
        {u"جلسهای", u"جلسه\u200cای"}, {u"گزارس", u"گزارش"}, // a letter of the same dot family first
        {u"كتاب", u"کتاب"},           {u"كتابها", u"کتاب\u200cها"},   {u"مديريت", u"مدیریت"},
        {u"درخاست", u"درخواست"},
    };
    for (const auto& c : cases) {
        const QStringList suggestions = checker.suggest(u16(c.word));
        ASSERT_FALSE(suggestions.isEmpty()) << QString::fromUtf16(c.word).toStdString();
        EXPECT_EQ(suggestions.first(), u16(c.first)) << suggestions.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(checker.suggest(u16(u"می\u200cشود")).isEmpty());
}

// A word and its detached prefix or ending must be reported as one issue that spans both words and
// the space between them. The issue is MissingZwnj, and its first fix is the joined ZWNJ form.
TEST(SpellText, PairsWrittenApartAreOneMistake) {
    REQUIRE_SPELL_DICTIONARY();
    SpellChecker& checker = shared_spell_checker();
    const struct {
        const char16_t* text;
        const char16_t* wrong;
        const char16_t* fix;
    } cases[] = {
        {u"این کار انجام می شود.", u"می شود", u"می\u200cشود"},
        {u"کتاب ها را آوردم", u"کتاب ها", u"کتاب\u200cها"},
        {u"این راه کوتاه تر است", u"کوتاه تر", u"کوتاه\u200cتر"},
        {u"ما نمی دانیم", u"نمی دانیم", u"نمی\u200cدانیم"},
    };
    for (const auto& c : cases) {
        const QString text = u16(c.text);
        const QVector<SpellIssue> issues = checker.check_text(text, true);
        ASSERT_EQ(issues.size(), 1) << text.toStdString();
        EXPECT_EQ(text.mid(issues[0].start, issues[0].length), u16(c.wrong));
        EXPECT_EQ(issues[0].fault, SpellFault::MissingZwnj);
        ASSERT_FALSE(issues[0].suggestions.isEmpty());
        EXPECT_EQ(issues[0].suggestions.first(), u16(c.fix));
    }
    // "می" (wine) before a word that is no verb.
    EXPECT_TRUE(checker.check_text(u16(u"جام می و گل")).isEmpty());
}

// Uses its own checker, because it changes the accepted words. set_user_words replaces the whole
// user list, while accept_word adds to a separate list that set_user_words({}) leaves alone. A
// user word also works as a stem for endings.
TEST(SpellText, AcceptedWordsAreRight) {
    REQUIRE_SPELL_DICTIONARY();
    SpellChecker checker;
    const QString name = QStringLiteral("تاویندو");
    EXPECT_EQ(checker.fault_of(name), SpellFault::Unknown);
    checker.set_user_words({name});
    EXPECT_EQ(checker.fault_of(name), SpellFault::None);
    EXPECT_EQ(checker.fault_of(u16(u"تاویندو\u200cها")), SpellFault::None); // a known stem takes endings
    checker.accept_word(QStringLiteral("سازمن"));
    EXPECT_TRUE(checker.check_text(QStringLiteral("تاویندو و سازمن")).isEmpty());
    checker.set_user_words({});
    const QVector<SpellIssue> left = checker.check_text(QStringLiteral("تاویندو و سازمن"));
    ASSERT_EQ(left.size(), 1); // the ignored word stays accepted for the run
    EXPECT_EQ(left[0].word, name);
}

// A 50,000-letter run of one letter must come back as a single Unknown issue with no suggestions,
// and suggest must also return nothing for it.
TEST(SpellText, APastedRunOfLettersIsOneUnknownWordWithoutSuggestions) {
    REQUIRE_SPELL_DICTIONARY();
    SpellChecker checker;
    // Before: 40 s and 5 GB for this text (ZWNJ and suggestion searches over every position of the run).
    const QString run(50000, QChar(0x0628));
    const QVector<SpellIssue> issues = checker.check_text(QStringLiteral("سلام ") + run, true);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].fault, SpellFault::Unknown);
    EXPECT_TRUE(issues[0].suggestions.isEmpty());
    EXPECT_TRUE(checker.suggest(run, 5).isEmpty());
}

// A path that does not exist leaves the checker unavailable, with an error naming myspell-fa.
// check_text then reports nothing, even for a word with an Arabic letter form that a loaded
// checker flags.
TEST(SpellChecker, MissingWordListIsReportedNotFatal) {
    SpellChecker checker(QStringLiteral("/nonexistent/fa_IR.dic"));
    EXPECT_FALSE(checker.available());
    EXPECT_TRUE(checker.error().contains(QStringLiteral("myspell-fa")));
    EXPECT_TRUE(checker.check_text(QStringLiteral("كتاب")).isEmpty());
}

} // namespace
} // namespace tavindo
