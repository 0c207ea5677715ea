/*
 * Tests Finglish-to-Persian conversion from the smallest parts up. It covers the letter fallback,
 * consonant skeletons of Latin and Persian words, prefix and suffix decompositions, and the
 * joining of bound parts with a zero-width non-joiner. It then checks whole texts with the context
 * table, user words and the built-in tables. The skeleton index built from FINGLISH_VOCAB maps a
 * skeleton to a Persian word, which lets a Latin word reach a Persian spelling. The last group
 * tests UserFinglishDict: loading, adding, removing and saving user words in a JSON file, and
 * setting a damaged file aside before the first save.
 */
#include "persian/finglish.h"
#include "persian/finglish_user_dict.h"
#include "text/sequence_matcher.h"

#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Returns empty bytes when the file cannot be opened, so a missing data file surfaces in the later
// size checks.
QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The rows show several behaviours: the word before can change a reading ("be" or "ba" before
// "sorat"), case is ignored, digits become Persian digits, a comma becomes the Persian comma, and
// Persian already in the text is kept.
TEST(Finglish, ConvertsTexts) {
    const struct {
        const char* finglish;
        const char16_t* persian;
    } cases[] = {
        {"salam chetori? khoobi?", u"سلام چطوری؟ خوبی؟"},
        {"man emrooz be daneshgah raftam", u"من امروز به دانشگاه رفتم"},
        // context: the word before decides
        {"be sorate", u"به صورت"},
        {"ba sorat", u"با سرعت"},
        {"sorat", u"صورت"},
        {"Ba Sorat", u"با سرعت"},
        {"be\nsorate", u"به\nصورت"},      // line breaks and full stops keep the previous word
        {"ba, sorat", u"با، صورت"},       // punctuation clears it
        {"ba 12 sorat", u"با ۱۲ صورت"},   // so do digits
        {"ba PDF sorat", u"با PDF صورت"}, // and acronyms
        // colloquial -em tried first as -im
        {"mikhanem", u"می\u200cخوانیم"},
        // suffix decomposition and the skeleton ktb
        {"ketabhaye", u"کتاب\u200cهای"},
        {"ketab ha.", u"کتاب\u200cها."},
        // both words through the index, then joined
        {"barname rizi", u"برنامه\u200cریزی"},
        {"PDF 123, USB", u"PDF ۱۲۳، USB"},
        {"a; b?", u"ا؛ ب؟"},
        // a lone i joins the word before it; unknown words fall back to letters
        {"ketab i", u"کتبی"},
        {"ketab \t i?", u"کتبی؟"},
        {"ketab if", u"کتاب ایف"},
        {"PDF i", u"PDF ای"},
        // prefixes and suffixes around known words
        {"kardam", u"کردم"},
        {"mikonim", u"می\u200cکنیم"},
        {"hafteye bad", u"هفته\u200cی بعد"},
        // Persian already in the text is kept and its bound parts joined
        {"\u06a9\u062a\u0627\u0628 \u0647\u0627 salam", u"کتاب\u200cها سلام"},
        {"\u06a9\u062a\u0627\u0628\n\u0647\u0627", u"کتاب\nها"},
        {"PDF \u0647\u0627", u"PDF ها"},
        {"", u""},
        {"  \n", u"  \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(finglish_to_persian(q(c.finglish)), QString::fromUtf16(c.persian)) << c.finglish;
}

// _finglish_letters maps letter by letter as the fallback. The short vowels a and e vanish inside
// a word, and a lone vowel becomes alef. Doubled vowels collapse ("aab"), x becomes two letters,
// the apostrophe becomes hamza, and ASCII digits pass through unchanged.
TEST(Finglish, Letters) {
    const struct {
        const char* word;
        const char16_t* persian;
    } cases[] = {
        {"ketabi", u"کتبی"},  {"i", u"ای"},      {"a", u"ا"},         {"e", u"ا"},    {"u", u"او"},
        {"bu", u"بو"},        {"shoma", u"شما"}, {"xerox", u"کسرکس"}, {"aab", u"اب"}, {"ba'd", u"بءد"},
        {"k\u00e2r", u"کار"}, {"Tchai", u"چی"},  {"ghoo", u"قو"},     {"b1", u"ب1"},  {"nameh", u"نمه"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_finglish_letters(q(c.word)), QString::fromUtf16(c.persian)) << c.word;
}

// A Latin skeleton keeps consonants and turns i and y into Y. Multi-letter sounds fold into one
// symbol: kh to X, sh to S, ch and tch to C, gh and q to Q, zh to J, ph to f, ck to k. A
// word-final e or h is dropped, so "nameh" and "name" both give "nm".
TEST(Finglish, Skeletons) {
    const struct {
        const char* latin;
        const char* skeleton;
    } latin[] = {
        {"morattab", "mrtb"}, {"ketabhaye", "ktbhY"}, {"mikhanim", "mYXnYm"}, {"nameh", "nm"},  {"name", "nm"},
        {"sorat", "srt"},     {"ghorban", "Qrbn"},    {"phone", "fn"},        {"x-ray", "xrY"}, {"Tchai", "CY"},
        {"zh\u00e2le", "Jl"}, {"qand", "Qnd"},        {"chiyi", "CY"},        {"back", "bk"},
    };
    for (const auto& c : latin)
        EXPECT_EQ(_latin_skeleton(q(c.latin)), q(c.skeleton)) << c.latin;

    const struct {
        const char16_t* word;
        bool keep_final_h;
        const char* skeleton;
    } persian[] = {
        {u"است", false, "st"},
        {u"ماه", false, "m"},
        {u"ماه", true, "mh"},
        {u"ده", false, "dh"},
        {u"برنامه\u200cریزی", false, "brnmhrYzY"},
        {u"می\u200cخوانیم", false, "mYXnYm"},
        {u"مُطمئناً", false, "mtmYn"},
        {u"ساعت۱۲", false, "st"},
    };
    // For Persian words, keep_final_h decides whether a final ه stays (ماه gives m or mh), though
    // ده keeps it regardless. Alef, ain, diacritics, the joiner and digits leave no symbol.
    for (const auto& c : persian)
        EXPECT_EQ(_persian_skeleton(QString::fromUtf16(c.word), c.keep_final_h), q(c.skeleton));

    // The cases show that the result depends on the letter before the final ه: after alef or vav
    // it is true, after the other letters here it is false.
    EXPECT_TRUE(_has_consonant_final_h(q("ماه")));
    EXPECT_TRUE(_has_consonant_final_h(q("کوتاه")));
    EXPECT_TRUE(_has_consonant_final_h(q("کوه")));
    EXPECT_FALSE(_has_consonant_final_h(q("خانه")));
    EXPECT_FALSE(_has_consonant_final_h(q("ره")));
}

// A FinglishCandidate is prefix, core and suffix. For "mikonam" the expected order is the whole
// word, then mi + kon + am, then mikon + am, then mi + konam.
TEST(Finglish, Decompositions) {
    const QString mi = QStringLiteral("می\u200c");
    const QVector<FinglishCandidate> mikonam = {
        {{}, q("mikonam"), {}}, {mi, q("kon"), q("م")}, {{}, q("mikon"), q("م")}, {mi, q("konam"), {}}};
    EXPECT_EQ(_decompositions(q("mikonam")), mikonam);

    // Suffixes come before the ezafe, so -haye is the plural with ezafe and not -ha plus a dropped -ye.
    const QVector<FinglishCandidate> afzar = _decompositions(q("afzarhaye"));
    // indexOf relies on FinglishCandidate equality. Both candidates must exist, and the
    // plural-with-ezafe split must come first.
    const int plural = afzar.indexOf({{}, q("afzar"), QStringLiteral("\u200cهای")});
    const int ezafe = afzar.indexOf({{}, q("afzarha"), {}});
    ASSERT_GE(plural, 0);
    ASSERT_GE(ezafe, 0);
    EXPECT_LT(plural, ezafe);

    // Too short to split: the middle part keeps at least two letters, a suffix leaves at least three.
    EXPECT_EQ(_decompositions(q("miam")).size(), 2); // the word, and mi + "am"
    EXPECT_EQ(_decompositions(q("dam")).size(), 1);
}

// _join_bound_parts replaces the whitespace before a bound part such as ها, های, تر, ترین or ریزی
// with a zero-width non-joiner. The rows show no join across a newline, after a Latin word or a
// closing guillemet, at the start of the text, or when the part runs on, as in هاست.
TEST(Finglish, JoinsBoundParts) {
    const struct {
        const char16_t* text;
        const char16_t* joined;
    } cases[] = {
        {u"برنامه ریزی", u"برنامه\u200cریزی"},
        {u"کتاب  \t ها", u"کتاب\u200cها"},
        {u"کتاب ها، دفتر های", u"کتاب\u200cها، دفتر\u200cهای"},
        {u"بزرگ تر ترین", u"بزرگ\u200cتر\u200cترین"},
        {u"نرم افزارها", u"نرم\u200cافزارها"},
        {u"«کتاب» ها", u"«کتاب» ها"},     // the word before must end with an Arabic-block letter
        {u"کتاب («ها»)", u"کتاب («ها»)"}, // only trailing marks are stripped
        {u"ها کتاب", u"ها کتاب"},
        {u" ها", u" ها"},
        {u"کتاب\nها", u"کتاب\nها"},
        {u"book ها", u"book ها"},
        {u"کتاب هاست", u"کتاب هاست"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_join_bound_parts(QString::fromUtf16(c.text)), QString::fromUtf16(c.joined));
}

// The user mapping is consulted before the built-in words, both for whole words and for cores
// found through decomposition. Context pairs like "be sorat" still win over it.
TEST(Finglish, UserWordsTakePrecedence) {
    FinglishMapping user;
    user.insert(q("salam"), q("درود"));
    user.insert(q("ketab"), q("کتاب"));
    user.insert(q("daftar"), q("دفترچه"));
    user.insert(q("khoob"), q("نیکو"));
    user.insert(q("sorat"), q("سورت"));
    EXPECT_EQ(finglish_to_persian(q("salam"), user), q("درود"));
    EXPECT_EQ(finglish_to_persian(q("ketabha"), user), QStringLiteral("کتاب\u200cها"));
    EXPECT_EQ(finglish_to_persian(q("daftarhaye"), user), QStringLiteral("دفترچه\u200cهای"));
    // A user word for a core beats the built-in whole word ("khoobam" is built in).
    EXPECT_EQ(finglish_to_persian(q("khoobam"), user), q("نیکوم"));
    // The context table still comes first.
    EXPECT_EQ(finglish_to_persian(q("be sorat"), user), q("به صورت"));
    EXPECT_EQ(finglish_to_persian(q("sorat"), user), q("سورت"));
    // Without the user's words the built-in ones answer.
    EXPECT_EQ(finglish_to_persian(q("salam khoobam")), q("سلام خوبم"));
}

TEST(FinglishData, Tables) {
    // The sizes pin the tables, so an accidental addition or deletion fails here.
    EXPECT_EQ(FINGLISH_WORDS.size(), 463);
    EXPECT_EQ(finglish_builtin_words().size(), 463); // no key twice
    EXPECT_EQ(FINGLISH_CONTEXT.size(), 28);
    // Keys must be lowercase ASCII letters, and values must be non-blank. Keys starting with "mil"
    // are excluded from the mi-prefix check.
    const QRegularExpression key(QStringLiteral("^[a-z]+$"));
    for (const auto& pair : FINGLISH_WORDS) {
        EXPECT_TRUE(key.match(pair.first).hasMatch()) << pair.first.toStdString();
        EXPECT_FALSE(pair.second.trimmed().isEmpty());
        // verb prefixes are followed by a zero-width non-joiner
        if (pair.first.startsWith(QLatin1String("nemi"))) {
            EXPECT_TRUE(pair.second.startsWith(QStringLiteral("نمی\u200c"))) << pair.first.toStdString();
        } else if (pair.first.startsWith(QLatin1String("mi")) && !pair.first.startsWith(QLatin1String("mil"))) {
            EXPECT_TRUE(pair.second.startsWith(QStringLiteral("می\u200c"))) << pair.first.toStdString();
        }
    }
    const struct {
        const char* finglish;
        const char16_t* persian;
    } shown[] = {
        {"va", u"و"},
        {"ro", u"را"},
        {"ye", u"یک"},
        {"i", u"ای"},
        {"una", u"آن\u200cها"},
        {"ok", u"باشه"},
        {"bye", u"خداحافظ"},
        {"mese", u"مثل"},
        {"name", u"نام"},
        {"nameh", u"نامه"},
        {"sale", u"سال"},
        {"hafteye", u"هفته\u200cی"},
        {"bedorosti", u"به\u200cدرستی"},
        {"lotfan", u"لطفاً"},
        {"motmaenn", u"مطمئناً"},
        {"mishe", u"می\u200cشه"},
        {"midoonam", u"می\u200cدونم"},
        {"mikhastam", u"می\u200cخواستم"},
        {"begooed", u"بگویید"},
        {"hastan", u"هستند"},
        {"nadaran", u"ندارند"},
        {"khone", u"خونه"},
        {"injaneb", u"اینجانب"},
        {"oonjoor", u"اونجور"},
        {"soorat", u"صورت"},
        {"som", u"سوم"},
        {"daste", u"دسته"},
        {"ali", u"عالی"},
        {"telephon", u"تلفن"},
        {"persian", u"فارسی"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(finglish_builtin_words().value(q(c.finglish)), QString::fromUtf16(c.persian)) << c.finglish;
}

TEST(FinglishData, VocabularyAndIndex) {
    // FINGLISH_VOCAB is one space-separated string of 960 words. An empty word would mean a
    // doubled, leading or trailing space.
    const QStringList words = FINGLISH_VOCAB.split(QLatin1Char(' '));
    EXPECT_EQ(words.size(), 960);
    for (const QString& w : words)
        EXPECT_FALSE(w.isEmpty());
    // Each claim pairs a skeleton with the Persian word the index must return for it.
    const QHash<QString, QString>& index = finglish_index();
    const struct {
        const char* skeleton;
        const char16_t* word;
    } claims[] = {
        {"st", u"است"},   {"srt", u"صورت"},    {"bd", u"بود"},    {"Sd", u"شد"},
        {"ktb", u"کتاب"}, {"brnm", u"برنامه"}, {"rYzY", u"ریزی"}, {"mYXnYm", u"می\u200cخوانیم"},
    };
    for (const auto& c : claims)
        EXPECT_EQ(index.value(q(c.skeleton)), QString::fromUtf16(c.word)) << c.skeleton;
    // "ketabi" must stay unknown (the letter fallback), and so must the plural with ezafe as a whole.
    EXPECT_FALSE(index.contains(q("ktbY")));
    EXPECT_FALSE(index.contains(q("ktbhY")));
    // The weekdays and the Jalali months are all there.
    for (const char* w : {"شنبه", "جمعه", "فروردین", "اسفند", "بیست", "هزار", "میلیون"})
        EXPECT_TRUE(words.contains(q(w))) << w;
    EXPECT_TRUE(words.contains(QStringLiteral("پنج\u200cشنبه")));
}

TEST(FinglishData, IndexKeepsTheFirstWordAndTheConsonantFinalH) {
    // ماه and کوه keep their final h in the key, giving mh and kh. ما, کو and ع give keys shorter
    // than two symbols and are skipped, so two entries remain.
    const QHash<QString, QString> index = _build_index(q("ماه ما کوه کو ع"));
    EXPECT_EQ(index.value(q("mh")), q("ماه"));
    EXPECT_FALSE(index.contains(q("m"))); // one symbol is too short
    EXPECT_EQ(index.value(q("kh")), q("کوه"));
    EXPECT_EQ(index.size(), 2);
}

// Word accuracy on an everyday chat against the Persian a reader expects (bench/RESULTS.md keeps the figure;
// tests/data/persian/finglish_accuracy.py lists the misses).
TEST(FinglishData, EverydayChatReadsWell) {
    const QString dir = QStringLiteral(TAVINDO_TEST_DATA "/persian/");
    const QStringList source = QString::fromUtf8(read_bytes(dir + "finglish_chat.txt")).split('\n');
    const QStringList expected = QString::fromUtf8(read_bytes(dir + "finglish_chat_expected.txt")).split('\n');
    ASSERT_EQ(source.size(), expected.size());
    ASSERT_GT(source.size(), 40);
    // A joiner after a letter that never joins to the left is invisible.
    const QRegularExpression invisible(QStringLiteral("(?<=[اآدذرزژو])\u200c"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    auto words = [&](QString line) { return line.remove(invisible).split(' ', Qt::SkipEmptyParts); };
    int total = 0, correct = 0;
    for (int i = 0; i < source.size(); ++i) {
        const QStringList want = words(expected[i]);
        // from_tokens compares word lists, and the matching blocks count the words found in the
        // same order. Accuracy is matched words over expected words; for example, 271 of 300 gives
        // 0.903, which passes.
        SequenceMatcher matcher = SequenceMatcher::from_tokens(words(finglish_to_persian(source[i])), want);
        for (const MatchingBlock& block : matcher.matching_blocks())
            correct += block.size;
        total += want.size();
    }
    ASSERT_GT(total, 290);
    const double accuracy = double(correct) / total;
    // RecordProperty adds the percentage, with one decimal, to gtest's test report.
    RecordProperty("accuracy", QString::number(accuracy * 100, 'f', 1).toStdString());
    EXPECT_GE(accuracy, 0.90) << correct << " of " << total;
}

// ---- User dictionary ----

TEST(FinglishUserDict, MissingFileIsEmptyAndSaveCreatesIt) {
    // The path sits in a folder that does not exist yet, and the first save creates it. The key is
    // trimmed and lowercased, the value is trimmed, and the file is written as JSON indented by
    // two spaces.
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("sub/user_finglish_dict.json"));
    UserFinglishDict dict(path);
    EXPECT_TRUE(dict.load_user_finglish_dict().isEmpty());
    EXPECT_FALSE(dict.damaged());
    const FinglishDictSave saved = dict.add_user_finglish_word(q("  DaneshJoo "), q(" دانشجو "));
    EXPECT_TRUE(saved.written) << saved.error.toStdString();
    EXPECT_TRUE(saved.set_aside_path.isEmpty());
    EXPECT_EQ(read_bytes(path), q("{\n  \"daneshjoo\": \"دانشجو\"\n}").toUtf8());
    EXPECT_EQ(dict.mapping().value(q("daneshjoo")), q("دانشجو"));
}

// Adding "B" after "b" replaces the value but keeps b's first place, while a new key such as "a"
// is appended.
TEST(FinglishUserDict, AddKeepsPlacesAndRemoveSaves) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("d.json"));
    UserFinglishDict dict(path);
    dict.add_user_finglish_word(q("b"), q("ب"));
    dict.add_user_finglish_word(q("a"), q("الف"));
    dict.add_user_finglish_word(q("B"), q("بِ"));
    EXPECT_EQ(dict.load_user_finglish_dict(), (FinglishEntries{{q("b"), q("بِ")}, {q("a"), q("الف")}}));
    // Empty sides do nothing.
    EXPECT_FALSE(dict.add_user_finglish_word(q("  "), q("x")).written);
    EXPECT_FALSE(dict.add_user_finglish_word(q("c"), q(" ")).written);
    EXPECT_EQ(dict.load_user_finglish_dict().size(), 2);

    // Delete returns false for an absent key and trims and lowercases its argument. The optional
    // FinglishDictSave pointer receives the save result.
    EXPECT_FALSE(dict.delete_user_finglish_word(q("zz")));
    FinglishDictSave saved;
    EXPECT_TRUE(dict.delete_user_finglish_word(q(" A "), &saved));
    EXPECT_TRUE(saved.written);
    EXPECT_EQ(read_finglish_dict_file(path).entries, (FinglishEntries{{q("b"), q("بِ")}}));

    // A second object over the same file reads what the first wrote.
    UserFinglishDict again(path);
    EXPECT_EQ(again.load_user_finglish_dict(), dict.load_user_finglish_dict());
}

// Non-string values are kept as their JSON text (5, true, [1]). The empty key and the blank value
// are dropped, and keys are trimmed and lowercased.
TEST(FinglishUserDict, ReadsDefensively) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("d.json"));
    write_bytes(path,
                q("{\" Salam \": \" درود \", \"n\": 5, \"t\": true, \"\": \"x\", \"e\": \"  \", \"l\": [1]}").toUtf8());
    const FinglishDictRead read = read_finglish_dict_file(path);
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.entries,
              (FinglishEntries{{q("salam"), q("درود")}, {q("n"), q("5")}, {q("t"), q("true")}, {q("l"), q("[1]")}}));

    // A whitespace-only file is not damaged. A missing file reads as empty, with exists false.
    write_bytes(path, "  \n");
    EXPECT_FALSE(read_finglish_dict_file(path).damaged); // an empty file holds nothing to keep
    EXPECT_TRUE(read_finglish_dict_file(tmp.filePath("none.json")).entries.isEmpty());
    EXPECT_FALSE(read_finglish_dict_file(tmp.filePath("none.json")).exists);
}

TEST(FinglishUserDict, DamagedFileIsSetAsideBeforeTheFirstSave) {
    // A leading byte order mark, truncated JSON and a top-level array all count as damaged.
    const QByteArray damaged[] = {QByteArray("\xEF\xBB\xBF{\"a\": \"b\"}"), QByteArray("{\"a\": "),
                                  QByteArray("[\"a\"]")};
    for (const QByteArray& bytes : damaged) {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("user_finglish_dict.json"));
        write_bytes(path, bytes);
        UserFinglishDict dict(path);
        EXPECT_TRUE(dict.load_user_finglish_dict().isEmpty());
        EXPECT_TRUE(dict.damaged());
        // The first save keeps the old bytes under a name starting
        // "user_finglish_dict.json.damaged-". The folder then holds exactly that file and the new
        // one.
        const FinglishDictSave saved = dict.add_user_finglish_word(q("salam"), q("درود"));
        EXPECT_TRUE(saved.written);
        ASSERT_FALSE(saved.set_aside_path.isEmpty());
        EXPECT_TRUE(QFileInfo(saved.set_aside_path).fileName().startsWith("user_finglish_dict.json.damaged-"));
        EXPECT_EQ(read_bytes(saved.set_aside_path), bytes); // the user's bytes are kept as they were
        EXPECT_EQ(read_finglish_dict_file(path).entries, (FinglishEntries{{q("salam"), q("درود")}}));
        // Later saves replace the new file; nothing else is set aside.
        EXPECT_TRUE(dict.add_user_finglish_word(q("a"), q("ا")).set_aside_path.isEmpty());
        EXPECT_FALSE(dict.damaged());
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
    }
}

// The parent path is a plain file, so the dictionary cannot be written. The word still stays in
// mapping() for the rest of the run.
TEST(FinglishUserDict, WriteFailureKeepsTheWordsForTheRun) {
    QTemporaryDir tmp;
    write_bytes(tmp.filePath("plain"), "x");
    UserFinglishDict dict(tmp.filePath(QStringLiteral("plain/user_finglish_dict.json")));
    const FinglishDictSave saved = dict.add_user_finglish_word(q("salam"), q("درود"));
    EXPECT_FALSE(saved.written);
    EXPECT_FALSE(saved.error.isEmpty());
    EXPECT_EQ(finglish_to_persian(q("salam"), dict.mapping()), q("درود"));
}
