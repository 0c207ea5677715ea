// process_text with option combinations, the options record, its vocabulary and the presets.
#include "text/text_clean.h"
#include "text/text_presets.h"
#include "text_test_util.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::testing_util;

namespace {

// Starts from the "none" preset, which the "nothing enabled" case shows leaves every pass off. It
// then switches on only the listed bool members through member pointers.
TextCleanOptions only(std::initializer_list<bool TextCleanOptions::*> members) {
    TextCleanOptions o = find_text_clean_preset(QStringLiteral("none"))->options;
    for (auto m : members)
        o.*m = true;
    return o;
}

// Starts from default-constructed options so that a case reads as "defaults plus one change".
TextCleanOptions defaults_with(std::function<void(TextCleanOptions&)> change) {
    TextCleanOptions o;
    change(o);
    return o;
}

struct PipelineCase {
    const char* name;
    TextCleanOptions options;
    const char* input;
    const char* expected;
};

// All cases share one test, so each failure message carries its case name.
void expect_pipeline(std::initializer_list<PipelineCase> cases) {
    for (const PipelineCase& c : cases) {
        const QString got = process_text(u8(c.input), c.options);
        EXPECT_EQ(visible(got), visible(u8(c.expected))) << c.name;
    }
}

} // namespace

TEST(ProcessText, DefaultOptions) {
    const TextCleanOptions d;
    expect_pipeline({
        {"yeh and kaf", d, "يك", "یک"},
        {"digits", d, "123 و ١٢٣", "۱۲۳ و ۱۲۳"},
        {"prefix", d, "می رود", "می\u200cرود"},
        {"blank lines", d, "الف\n\n\n\nب", "الف\n\nب"},
        {"leading and trailing blank lines", d, "\n\n  الف  \n\n", "الف"},
        {"raw link", d, "ببین http://x.ir/a و برو", "ببین و برو"},
        {"link before Persian comma", d, "سایت http://x.ir،متن", "سایت، متن"},
        {"markdown link keeps its address", d, "[سایت](http://x.ir) http://y.ir", "[سایت](http://x.ir)"},
        {"three straight quotes", d, "\"a\" \"b", "«a» «b"},
        {"thousands after digit conversion", d, "1,000 و 12:30", "۱,۰۰۰ و ۱۲:۳۰"},
        {"diacritics stay by default", d, "مُحَمَّد", "مُحَمَّد"},
        {"emoji stay by default", d, "سلام 😀", "سلام 😀"},
        {"whole text trimmed", d, "\u00a0 سلام \u3000", "سلام"},
        {"realistic", d,
         "اين كتاب ها را از https://example.com/page دانلود كنيد ،قيمت آن 250 هزار تومان است.\n\n\n\n"
         "مي خواهم  بيشتر بدانم",
         "این کتاب\u200cها را از دانلود کنید، قیمت آن ۲۵۰ هزار تومان است.\n\nمی\u200cخواهم بیشتر بدانم"},
    });
}

TEST(ProcessText, ExclusivePairsAndOrder) {
    expect_pipeline({
        {"remove_zwnj wins over fix_zwnj", defaults_with([](TextCleanOptions& o) { o.remove_zwnj = true; }),
         "کتاب\u200cها می رود", "کتاب ها می رود"},
        {"convert_digits wins over latinize_digits",
         defaults_with([](TextCleanOptions& o) { o.latinize_digits = true; }), "123 ۴۵", "۱۲۳ ۴۵"},
        {"only latinize_digits", only({&TextCleanOptions::latinize_digits}), "۱۲۳ ١٢٣", "123 ١٢٣"},
        {"full map wins over fix_yeh_kaf", only({&TextCleanOptions::arabic_to_persian}), "يكة", "یکه"},
        {"fix_yeh_kaf alone", only({&TextCleanOptions::fix_yeh_kaf}), "يكة", "یکة"},
        {"hyperlinks go before raw links",
         only({&TextCleanOptions::remove_hyperlinks, &TextCleanOptions::remove_links}),
         "[سایت](http://x.ir) http://y.ir", "سایت "},
        {"raw links alone keep hyperlinks", only({&TextCleanOptions::remove_links}),
         "<a href=\"http://x.ir\">t</a> http://y.ir", "<a href=\"http://x.ir\">t</a> "},
        {"links go before tags", only({&TextCleanOptions::remove_links, &TextCleanOptions::remove_html_tags}),
         "<https://x.ir> <b>متن</b>", " متن"},
        {"letters repaired before the ZWNJ rules",
         only({&TextCleanOptions::arabic_to_persian, &TextCleanOptions::fix_zwnj}), "می \uFEFB", "می\u200cلا"},
        {"ZWNJ rules before spaces collapse", only({&TextCleanOptions::fix_zwnj, &TextCleanOptions::collapse_spaces}),
         "کتاب\u00a0ها کتاب  ها", "کتاب ها کتاب\u200cها"},
        {"digits converted before punctuation",
         only({&TextCleanOptions::convert_digits, &TextCleanOptions::fix_punctuation_spacing}), "3.5 و 1,000",
         "۳.۵ و ۱,۰۰۰"},
        {"emoji removal collapses spaces on its own", only({&TextCleanOptions::remove_emoji}), "  الف 😀  ب  ",
         " الف ب "},
        {"collapse_spaces trims the whole text", only({&TextCleanOptions::collapse_spaces}), "\n a  b \n", "a b"},
        {"trim_lines alone", only({&TextCleanOptions::trim_lines}), "\n a \n", "\na\n"},
        {"quotes before brackets and punctuation",
         only({&TextCleanOptions::unify_quotes, &TextCleanOptions::fix_punctuation_spacing}), "“ متن ”\"x\"",
         "«متن» «x»"},
        {"nothing enabled",
         TextCleanOptions::from_dict(find_text_clean_preset(QStringLiteral("none"))->options.to_dict()),
         "  يك 123  \n\n\n", "  يك 123  \n\n\n"},
    });
}

// NUL is removed even with every pass switched off.
TEST(ProcessText, DropsNulBeforeEverything) {
    QString text = QStringLiteral("a");
    text += QChar(0);
    text += QStringLiteral("b");
    EXPECT_EQ(process_text(text), QStringLiteral("ab"));
    EXPECT_EQ(process_text(text, find_text_clean_preset(QStringLiteral("none"))->options), QStringLiteral("ab"));
}

// A lone high surrogate becomes U+FFFD, yet the rest of the text is still processed. Both
// addresses go, the comma moves next to "b" and report.pdf stays whole. A real surrogate pair is
// kept as it is.
TEST(ProcessText, BrokenSurrogatesDoNotSwitchOffLinkProtection) {
    QString text = QStringLiteral("a ");
    text += QChar(0xD83D); // a high surrogate without its pair
    text += QStringLiteral(" http://x.ir b www.y.ir ،c report.pdf");
    QString expected = QStringLiteral("a ");
    expected += QChar(QChar::ReplacementCharacter);
    expected += QStringLiteral(" b، c report.pdf");
    EXPECT_EQ(process_text(text), expected);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(process_text(emoji + QStringLiteral(" x")), emoji + QStringLiteral(" x")); // real pairs untouched
}

// to_dict writes 17 keys in declared order, from remove_links to trim_lines. from_dict restores
// equal options, non-default values included.
TEST(TextCleanOptions, DictRoundTripInDeclaredOrder) {
    TextCleanOptions o;
    o.remove_emoji = true;
    o.trim_lines = false;
    const ordered_json dict = o.to_dict();
    ASSERT_EQ(dict.size(), 17u);
    EXPECT_EQ(dict.begin().key(), "remove_links");
    EXPECT_EQ((--dict.end()).key(), "trim_lines");
    EXPECT_EQ(TextCleanOptions::from_dict(dict), o);
}

// A null or array JSON yields defaults. Values that are not bool ("no", 0) are ignored and leave
// the default, which here is true. Unknown keys are ignored.
TEST(TextCleanOptions, FromDictIsDefensive) {
    const TextCleanOptions d;
    EXPECT_EQ(TextCleanOptions::from_dict(ordered_json()), d);
    EXPECT_EQ(TextCleanOptions::from_dict(ordered_json::array({1, 2})), d);
    const TextCleanOptions o = TextCleanOptions::from_dict(
        ordered_json::parse(R"({"remove_links": "no", "remove_emoji": true, "trim_lines": 0, "unknown": false})"));
    EXPECT_TRUE(o.remove_links);
    EXPECT_TRUE(o.remove_emoji);
    EXPECT_TRUE(o.trim_lines);
}

// Each field's group must exist and its key must appear in to_dict with the same default value.
// Labels and tooltips must be non-empty. The field list ends with collapse_blank_lines while
// to_dict ends with trim_lines, so the two orders differ.
TEST(TextCleanFields, VocabularyIsConsistent) {
    QSet<QString> keys;
    QSet<QString> groups;
    for (const TextCleanGroup& g : TEXT_CLEAN_GROUPS)
        groups.insert(QLatin1String(g.key));
    const ordered_json dict = TextCleanOptions().to_dict();
    for (const TextCleanField& f : TEXT_CLEAN_FIELDS) {
        keys.insert(QLatin1String(f.key));
        EXPECT_TRUE(groups.contains(QLatin1String(f.group))) << f.key;
        EXPECT_TRUE(dict.contains(f.key)) << f.key;
        EXPECT_EQ(dict[f.key].get<bool>(), TextCleanOptions().*f.member) << f.key;
        EXPECT_FALSE(f.label().isEmpty());
        EXPECT_FALSE(f.tooltip().isEmpty());
    }
    EXPECT_EQ(keys.size(), 17);
    EXPECT_EQ(QString::fromLatin1(TEXT_CLEAN_FIELDS.back().key), QStringLiteral("collapse_blank_lines"));
    EXPECT_EQ(QString::fromLatin1(TEXT_CLEAN_FIELDS[15].key), QStringLiteral("trim_lines"));
    EXPECT_EQ(QString::fromUtf8(TEXT_CLEAN_FIELDS[13].tooltip_utf8),
              QStringLiteral("انواع \" “ ” ‘ ’ به گیومه فارسی « » تبدیل می‌شوند."));
}

// Each step sets one option, then checks the two exclusive pairs. Switching one on turns its
// partner off, switching off changes nothing else, and an unrelated option leaves both pairs
// alone. The rows start from defaults, where fix_zwnj and convert_digits are on.
TEST(TextCleanFields, SettingAnOptionSwitchesItsPartnerOff) {
    struct Step {
        const char* key;
        bool on;
        bool fix_zwnj, remove_zwnj, convert_digits, latinize_digits;
    };
    TextCleanOptions o;
    const Step steps[] = {
        {"remove_zwnj", true, false, true, true, false},      {"fix_zwnj", true, true, false, true, false},
        {"fix_zwnj", false, false, false, true, false}, // switching off touches nothing else
        {"latinize_digits", true, false, false, false, true}, {"convert_digits", true, false, false, true, false},
        {"remove_emoji", true, false, false, true, false},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(set_text_clean_option(o, QLatin1String(s.key), s.on));
        EXPECT_EQ(o.fix_zwnj, s.fix_zwnj) << s.key;
        EXPECT_EQ(o.remove_zwnj, s.remove_zwnj) << s.key;
        EXPECT_EQ(o.convert_digits, s.convert_digits) << s.key;
        EXPECT_EQ(o.latinize_digits, s.latinize_digits) << s.key;
    }
    const TextCleanOptions before = o;
    // An unknown key returns false and leaves the options unchanged.
    EXPECT_FALSE(set_text_clean_option(o, QStringLiteral("no_such_option"), true));
    EXPECT_EQ(o, before);
}

// Five presets appear in fixed order with their Persian titles and enabled counts. Standard equals
// the defaults, so the defaults enable 11 options. Full keeps remove_zwnj and latinize_digits off.
// Lookup by key is case-sensitive.
TEST(TextCleanPresets, ChipsAndTheirTicks) {
    struct Expected {
        const char* key;
        const char* title;
        int enabled;
    };
    const Expected expected[] = {
        {"standard", "استاندارد", 11},
        {"full", "پاکسازی کامل", 15},
        {"hyperlinks", "حذف هایپرلینک", 2},
        {"persian_digits", "فقط اعداد فارسی", 1},
        {"none", "هیچکدام", 0},
    };
    ASSERT_EQ(TEXT_CLEAN_PRESETS.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TextCleanPreset& p = TEXT_CLEAN_PRESETS[i];
        EXPECT_STREQ(p.key, expected[i].key);
        EXPECT_EQ(p.title(), u8(expected[i].title));
        EXPECT_EQ(enabled_option_count(p.options), expected[i].enabled) << p.key;
        EXPECT_EQ(find_text_clean_preset(QLatin1String(p.key)), &p);
    }
    EXPECT_EQ(TEXT_CLEAN_PRESETS[0].options, TextCleanOptions());
    const TextCleanOptions& full = TEXT_CLEAN_PRESETS[1].options;
    EXPECT_FALSE(full.remove_zwnj);
    EXPECT_FALSE(full.latinize_digits);
    EXPECT_EQ(TEXT_CLEAN_PRESETS[2].options,
              only({&TextCleanOptions::remove_hyperlinks, &TextCleanOptions::remove_html_tags}));
    EXPECT_EQ(TEXT_CLEAN_PRESETS[3].options, only({&TextCleanOptions::convert_digits}));
    EXPECT_EQ(find_text_clean_preset(QStringLiteral("Standard")), nullptr);
}
