// Each cleaning pass on its own, with the edge cases that decide its rules.
#include "text/text_clean.h"
#include "text/text_internal.h"
#include "text_test_util.h"

#include <gtest/gtest.h>

#include <random>

using namespace tavindo;
using namespace tavindo::testing_util;

namespace {

// A text with U+0000 at the places marked by '#'.
QString with_nul(const char* utf8) {
    // u8 decodes the UTF-8 first, then each '#' becomes U+0000. The marker is needed because an
    // embedded NUL would end the C string literal early.
    QString text = u8(utf8);
    // replace swaps every '#', not just the first, so one literal can carry several NULs.
    text.replace(QLatin1Char('#'), QChar(0));
    return text;
}

} // namespace

// Rows show that both HTML anchors and markdown links reduce to their visible text. Anchors match
// in any letter case with any attributes, and their body may span lines. A markdown link's address
// may hold a newline but its text may not. A tag that only begins with "a" is not an anchor. Bare
// addresses are left for remove_raw_links.
TEST(RemoveHyperlinks, KeepsOnlyTheLinkText) {
    expect_table("remove_hyperlinks", remove_hyperlinks,
                 {
                     {"<a href=\"http://x.ir\">سایت</a> خوب", "سایت خوب"},
                     {"<A HREF='u' class=x>چند\nخط</A>!", "چند\nخط!"},
                     {"<a>متن</a>", "متن"},
                     {"<a href=1>یک</a> و <a href=2>دو</a>", "یک و دو"},
                     {"[متن](http://x.ir) و [دوم](y)", "متن و دوم"},
                     {"[t](http://a\nb)", "t"},      // the address may span lines
                     {"[a\nb](u)", "[a\nb](u)"},     // the text may not
                     {"<abbr>x</a>", "<abbr>x</a>"}, // not an anchor
                     {"http://x.ir www.y.ir", "http://x.ir www.y.ir"},
                     {"", ""},
                 });
}

TEST(RemoveRawLinks, DeletesBareAddressesOnly) {
    expect_table("remove_raw_links", remove_raw_links,
                 {
                     {"سلام http://x.ir/a?b=1 دنیا", "سلام  دنیا"},
                     {"HTTPS://X.IR/Page", ""},
                     {"ftp://f.ir/x،متن", "،متن"}, // stops at the Persian comma
                     {"(www.site.ir) و WWW.A.IR؛", "() و ؛"},
                     {"mailto:a@b.ir»", "»"},
                     {"«http://x.ir»", "«»"},
                     {"'http://x.ir' \"www.y.ir\"", "'' \"\""},
                     {"<https://x.ir/a b> متن", " متن"}, // autolink up to ">", spaces included
                     {"[سایت](http://x.ir)", "[سایت](http://x.ir)"},
                     {"<a href=\"http://x.ir\">http://x.ir</a>", "<a href=\"http://x.ir\">http://x.ir</a>"},
                     {"<a href=u>[t](http://v)</a> http://w", "<a href=u>[t](http://v)</a> "},
                     {"abchttp://x.ir _www.x.ir", "abchttp://x.ir _www.x.ir"}, // no word boundary
                     {"سلامhttp://x.ir", "سلامhttp://x.ir"},                   // Persian letters are word characters
                     {"http://a.ir[t](http://u)", "[t](http://u)"}, // an address never swallows a protected link
                     {"line http://a.ir\nnext", "line \nnext"},
                 });
}

TEST(RemoveRawLinks, PlaceholdersCannotBeForged) {
    // Text that looks like a placeholder: without removing U+0000 first it would restore the protected link.
    EXPECT_EQ(visible(remove_raw_links(with_nul("a #0# [t](http://u) http://v"))), visible(u8("a 0 [t](http://u) ")));
    // A marker at the very start of the text, before a protected link, still comes out as its bare
    // digit and the link is kept.
    EXPECT_EQ(visible(remove_raw_links(with_nul("#7# [t](u)"))), visible(u8("7 [t](u)")));
    // A lone U+0000 with no digit is simply deleted, so NUL removal doesn't depend on the
    // placeholder shape.
    EXPECT_EQ(visible(remove_raw_links(with_nul("a#b"))), visible(u8("ab")));
}

// A tag runs from a '<' followed by at least one character to the nearest '>', and it may span
// newlines. "a < b > c" loses "< b >" and keeps both spaces. "<>" and an unclosed "<y" stay. In
// "<<b>>" the match starts at the first '<', takes "<<b>" and leaves the final '>'.
TEST(RemoveHtmlTags, DeletesTagsKeepsText) {
    expect_table("remove_html_tags", remove_html_tags,
                 {
                     {"<b>پررنگ</b> و <div class=\"x\">متن</div>", "پررنگ و متن"},
                     {"<p\nclass=\"a\">t</p>", "t"},
                     {"a < b > c", "a  c"},
                     {"<>", "<>"},
                     {"x <y", "x <y"},
                     {"<<b>>", ">"},
                 });
}

// The full map turns Arabic yeh, kaf, teh marbuta, heh with hamza, the hamza forms, alef maksura
// and alef wasla into Persian letters. Presentation forms are mapped too: lam-alef ligatures
// expand to two letters, and U+FDF2 expands to four. U+0653 and U+0654 are dropped. The Arabic
// decimal and thousands separators become '.' and the Persian comma. Digits are untouched here.
TEST(ArabicToPersian, FullMap) {
    expect_table("arabic_to_persian", arabic_to_persian,
                 {
                     {"ي ك ة ۀ أ إ ؤ ئ ى ٱ", "ی ک ه ه ا ا و ی ی ا"},
                     {"\uFEEF\uFEF0 \uFED9\uFEDA \uFE83\uFE87", "یی کک اا"},
                     {"\uFEF5\uFEF7\uFEF9\uFEFB", "لالالالا"},
                     {"\uFDF2", "الله"},
                     {"ا\u0653\u0654ب", "اب"},
                     {"۳\u066B۵ ۱\u066C۰۰۰", "۳.۵ ۱،۰۰۰"},
                     {"آ ١٢ پ", "آ ١٢ پ"}, // alef with madda and digits stay
                     {"", ""},
                 });
}

// Unlike the full map, only Arabic yeh and kaf change, while alef maksura, teh marbuta and alef
// with hamza are kept.
TEST(FixYehKaf, OnlyYehAndKaf) {
    expect_table("fix_yeh_kaf", fix_yeh_kaf,
                 {
                     {"يك ى ة أ", "یک ى ة أ"},
                 });
}

// Harakat and shadda are removed, and so are U+0670 and U+06DB. Letters and tatweel are kept.
TEST(RemoveDiacritics, StripsMarks) {
    expect_table("remove_diacritics", remove_diacritics,
                 {
                     {"مُحَمَّد", "محمد"},
                     {"علی\u0670 \u06DBقل\u06D2", "علی قل\u06D2"}, // U+06D2 (yeh barree) is a letter
                     {"ـكتابـ", "ـكتابـ"},                         // tatweel stays
                 });
}

// Removed here are pictographs, arrows, check marks, geometric shapes, flag pairs, a heart with
// its variation selector, and ZWJ-joined sequences. Afterwards every horizontal whitespace run
// becomes one space. So "سلام 😀 دنیا" first leaves two spaces, which then become one. The
// ZWJ-sequence row keeps its leading space, which shows that nothing is trimmed.
TEST(RemoveEmoji, StripsPictographsThenCollapsesSpaceRuns) {
    expect_table("remove_emoji", remove_emoji,
                 {
                     {"سلام 😀 دنیا", "سلام دنیا"},
                     {"الف → ب ✔ ⬛ ج", "الف ب ج"},
                     {"پرچم 🇮🇷!", "پرچم !"},
                     {"\u2764\uFE0F \U0001F468\u200D\U0001F469\u200D\U0001F467 x", " x"},
                     {"a\t\u00a0b\nc", "a b\nc"}, // space runs become one space even without collapse_spaces
                     {"\u200cنیم", "\u200cنیم"},  // ZWNJ is not an emoji joiner
                 });
}

// Straight double quotes alternate by position: the first becomes «, the second », and the third «
// even when it is never closed. Curly and low quotes map by their opening or closing role. An
// apostrophe inside a word is left alone.
TEST(UnifyQuotes, CurlyAndAlternatingStraight) {
    expect_table("unify_quotes", unify_quotes,
                 {
                     {"\"a\" \"b\" \"c", "«a» «b» «c"},
                     {"“x” ‘y’ „z‟ ‹w›", "«x» «y» «z» «w»"},
                     {"it's", "it's"},
                 });
}

// Only the brackets change; the full-width letters between them stay full-width. Tortoise-shell
// brackets become square brackets.
TEST(UnifyBrackets, FullWidthOrnateAndTortoiseShell) {
    expect_table("unify_brackets", unify_brackets,
                 {
                     {"（ａ）［ｂ］｛ｃ｝", "(ａ)[ｂ]{ｃ}"},
                     {"\uFD3Fمتن\uFD3E", "(متن)"}, // ornate parentheses keep their direction
                     {"〔x〕", "[x]"},
                 });
}

// Each ZWNJ becomes exactly one space, with no merging, so two ZWNJs in a row give two spaces. ZWJ
// (U+200D) is left untouched.
TEST(RemoveZwj, EveryZwnjBecomesASpace) {
    expect_table("remove_zwj", remove_zwj,
                 {
                     {"کتاب\u200cها\u200c\u200cی", "کتاب ها  ی"},
                     {"a\u200db", "a\u200db"},
                 });
}

// The prefixes می, نمی and بی join the next word with one ZWNJ in place of one or more ASCII
// spaces. This needs the prefix at a word start (a ZWNJ before it counts) and a next word of two
// or more letters. Whole suffixes such as ها, تر, ترین, هایشان and هایی join a preceding letter
// word, and repeated suffixes chain. Tidying then merges ZWNJ runs and drops spaces next to a
// ZWNJ.
TEST(FixZwnj, PrefixesSuffixesAndTidying) {
    expect_table("fix_zwnj", fix_zwnj,
                 {
                     {"می رود", "می\u200cرود"},
                     {"نمی  روم", "نمی\u200cروم"},
                     {"بی نام", "بی\u200cنام"},
                     {"او می رود و نمی خورد", "او می\u200cرود و نمی\u200cخورد"},
                     {"x\u200cمی رود", "x\u200cمی\u200cرود"},
                     {"آمی رود", "آمی رود"}, // prefix inside a word
                     {"می و", "می و"},       // the next word has one letter
                     {"می\tرود", "می\tرود"}, // only ASCII spaces
                     {"کتاب ها", "کتاب\u200cها"},
                     {"کتاب  ها.", "کتاب\u200cها."},
                     {"ها خوب", "ها خوب"}, // suffix at the start stays a word
                     {"۱۲ ها", "۱۲ ها"},   // after a non-letter
                     {"بزرگ تر و بزرگ ترین", "بزرگ\u200cتر و بزرگ\u200cترین"},
                     {"کتاب هایشان خانه هایی", "کتاب\u200cهایشان خانه\u200cهایی"},
                     {"کتاب هاست", "کتاب هاست"}, // not a whole suffix
                     {"خانه ها ها", "خانه\u200cها\u200cها"},
                     {"دو\u200c\u200c\u200cتا", "دو\u200cتا"},
                     {"الف \u200c ب", "الف\u200cب"},
                     {"می\u200c رود", "می\u200cرود"},
                     {"الف\u200c \u200cب", "الف\u200c\u200cب"}, // runs are merged before the spaces go
                     {"", ""},
                 });
}

// Every run of horizontal whitespace, such as tabs, no-break, em, ideographic and narrow no-break
// spaces, becomes one ASCII space. Single spaces at the ends stay, so nothing is trimmed. A
// newline splits runs, so "a \n  b" keeps one space on each side of it. U+2028 and ZWNJ are not
// counted as spaces.
TEST(CollapseSpaces, SpaceRunsBecomeOneSpace) {
    expect_table("collapse_spaces", collapse_spaces,
                 {
                     {"a  b\t\tc\u00a0\u2003d\u3000e\u202ff", "a b c d e f"},
                     {" x ", " x "},
                     {"a \n  b", "a \n b"},
                     {"a\u2028b\u200cc", "a\u2028b\u200cc"},
                 });
}

// Each line loses its leading and trailing whitespace, including Unicode spaces and
// U+001C..U+001F. A '\r' before '\n' is trailing whitespace, so CRLF ends up as LF. Empty lines
// are kept and a lone "\n" is unchanged. ZWNJ is not whitespace.
TEST(TrimLines, EveryLineTrimmed) {
    expect_table("trim_lines", trim_lines,
                 {
                     {" a \n\tb\t\r\n c", "a\nb\nc"},
                     {"\u00a0x\u3000", "x"},
                     {"x\u001c\n\u001fy", "x\ny"}, // U+001C..U+001F are whitespace too
                     {"x\u200c", "x\u200c"},
                     {"a\n\n b", "a\n\nb"},
                     {"\n", "\n"},
                 });
}

// Leading and trailing newlines go, and three or more '\n' in a row become two. Only bare '\n'
// counts, so CRLF runs stay as they are. In " \n" the space is content: only the newline after it
// is dropped.
TEST(CollapseBlankLines, AtMostOneEmptyLine) {
    expect_table("collapse_blank_lines", collapse_blank_lines,
                 {
                     {"\n\na\n\n\n\nb\n\n", "a\n\nb"},
                     {"a\nb\n\nc", "a\nb\n\nc"},
                     {"a\r\n\r\n\r\nb", "a\r\n\r\n\r\nb"},
                     {" \n", " "},
                 });
}

// Spaces and tabs before a mark are removed, and one space is added after it when a letter
// follows; ASCII and Persian marks behave alike. A no-break space before a mark stays. No space is
// added when another mark or a closing bracket follows. Colons and dots between digits stay, "..."
// is kept, and so is a colon before a digit. Inner padding of () and «» is trimmed but [] is not.
// Facing guillemets are left with exactly one space.
TEST(FixPunctuationSpacing, Marks) {
    expect_table("fix_punctuation_spacing", fix_punctuation_spacing,
                 {
                     {"سلام ،دنیا", "سلام، دنیا"},
                     {"الف،ب؛ج!د؟ه?و;ز,ح", "الف، ب؛ ج! د؟ ه? و; ز, ح"},
                     {"چرا ؟ خب ! ۵۰ % و … پایان :", "چرا؟ خب! ۵۰% و… پایان:"},
                     {"الف\t،ب", "الف، ب"},
                     {"الف\u00a0،ب", "الف\u00a0، ب"}, // only spaces and tabs go
                     {"چرا؟!", "چرا؟!"},
                     {"(الف،) «ب،»", "(الف،) «ب،»"},
                     {"عنوان:متن", "عنوان: متن"},
                     {"۱۲:۳۰ و 12:30", "۱۲:۳۰ و 12:30"},
                     {"ساعت:۱۰", "ساعت:۱۰"},
                     {"سلام.خوبی", "سلام. خوبی"},
                     {"جمله .بعدی", "جمله. بعدی"},
                     {"۳.۵ و 3 .5", "۳.۵ و 3 .5"},
                     {"صبر...", "صبر..."},
                     {"تمام شد.Next", "تمام شد. Next"},
                     {"(  متن  )", "(متن)"},
                     {"«  متن  »", "«متن»"},
                     {"»«", "» «"},
                     {"»  \t«", "» «"},
                     {"[ متن ]", "[ متن ]"},
                 });
}

// A comma, Arabic comma or Arabic thousands separator with a digit on both sides is a number
// separator and gets no space. A letter on either side makes it punctuation, so "1,a" becomes "1,
// a". Existing spacing such as "۱، ۲" is kept.
TEST(FixPunctuationSpacing, NumbersKeepTheirSeparators) {
    expect_table("fix_punctuation_spacing", fix_punctuation_spacing,
                 {
                     {"1,000", "1,000"},
                     {"۱,۰۰۰ و ۲۵،۰۰۰،۰۰۰", "۱,۰۰۰ و ۲۵،۰۰۰،۰۰۰"},
                     {"١٬٠٠٠", "١٬٠٠٠"},
                     {"a,b 1,a a,1", "a, b 1, a a, 1"},
                     {"۱، ۲", "۱، ۲"},
                     {"1.000,5", "1.000,5"},
                 });
}

TEST(FixPunctuationSpacing, AddressesAndNamesAreLeftAlone) {
    expect_table("fix_punctuation_spacing", fix_punctuation_spacing,
                 {
                     {"http://x.ir/a.b,c:d", "http://x.ir/a.b,c:d"},
                     {"سایت http://x.ir،متن", "سایت http://x.ir، متن"},
                     {"www.site.ir:8080/a", "www.site.ir:8080/a"},
                     {"ali.rezaei@mail.co.ir", "ali.rezaei@mail.co.ir"},
                     {"ایمیل:ali@x.ir", "ایمیل: ali@x.ir"},
                     {"mailto:ali@x.ir", "mailto:ali@x.ir"},
                     {"فایل report.pdf را ببین", "فایل report.pdf را ببین"},
                     {"نسخه v1.2.3 آمد", "نسخه v1.2.3 آمد"},
                     {"site.ir.", "site.ir."},
                     {"گزارش ،report.final.docx", "گزارش، report.final.docx"},
                     // Persian file names with a Latin extension stay whole.
                     {"فایل گزارش.pdf را ببین", "فایل گزارش.pdf را ببین"},
                     {"(گزارش_۱۴۰۳.xlsx)", "(گزارش_۱۴۰۳.xlsx)"},
                     {"نامه\u200cها.DOCX،بعدی", "نامه\u200cها.DOCX، بعدی"},
                     {"گزارش.pdf.", "گزارش.pdf."},
                     // A sentence that ends before a Latin word is not a file name.
                     {"تمام شد.The end", "تمام شد. The end"},
                     {"تمام شد.پایان", "تمام شد. پایان"},
                     {"پایان.pdfها", "پایان. pdfها"},
                 });
}

// As with raw links, NUL-marked digits come out bare and the real address after them is unchanged.
TEST(FixPunctuationSpacing, PlaceholdersCannotBeForged) {
    EXPECT_EQ(visible(fix_punctuation_spacing(with_nul("a #0# http://u.ir"))), visible(u8("a 0 http://u.ir")));
    EXPECT_EQ(visible(fix_punctuation_spacing(with_nul("#5#"))), visible(u8("5")));
}

// The address passes search only the words around their marks ("://", "www.", "@", "."); on texts made of the
// pieces that make those searches hard (marks inside words, next to each other, at both ends, in other cases,
// after Persian and astral letters, runs without whitespace) they must find exactly what a search of the whole
// text finds.
TEST(AddressSearch, WordsAroundTheMarksFindWhatTheWholeTextHolds) {
    // Each piece is a fragment that makes boundary searches hard. They include schemes in several
    // cases, bare "://", separators, Latin and Persian letters, ZWNJ, digits of both kinds,
    // various spaces and closers, and non-ASCII letters in the Basic Multilingual Plane and beyond
    // it (a surrogate pair).
    const QStringList pieces = {
        u8("http://"), u8("HTTPS://"), u8("ftp://"), u8("xhttp://"), u8("://"), u8("www."), u8("WwW."),
        u8("mailto:"), u8("MAILTO:"), u8("@"), u8("."), u8(".."), u8(":"), u8("/"), u8("a"), u8("Z9"),
        u8("_-"), u8("%+"), u8("pdf"), u8("DOCX"), u8("گزارش"), u8("ها"), u8("\u200c"), u8("۱۲"), u8("3"),
        u8(" "), u8("\n"), u8("\u00a0"), u8("،"), u8("»"), u8(")"), u8("'"), QString::fromUcs4(U"\U0001D400"),
        QStringLiteral("\u00e9"), QStringLiteral("\u017f"),
    };
    // A fixed seed makes every run build the same 4000 texts, so a failure reproduces exactly.
    std::mt19937 random(20261214);
    // uniform_int_distribution includes both bounds, hence size() - 1 as the last index.
    std::uniform_int_distribution<int> piece(0, pieces.size() - 1);
    // Each text is 1 to 40 pieces long.
    std::uniform_int_distribution<int> length(1, 40);
    // Pointers let both families of address kinds share one comparison loop.
    std::vector<const detail::AddressKind*> kinds;
    for (const detail::AddressKind& kind : detail::raw_link_kinds())
        kinds.push_back(&kind);
    for (const detail::AddressKind& kind : detail::protected_word_kinds())
        kinds.push_back(&kind);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        for (int k = length(random); k > 0; --k)
            text += pieces[piece(random)];
        for (size_t k = 0; k < kinds.size(); ++k) {
            // find_all over the whole text is the reference result.
            const QVector<detail::Span> whole = kinds[k]->pattern.find_all(text);
            // find_all_around searches only near the trigger using the kind's units. It must
            // return the same spans, in the same order, with equal start and end.
            const QVector<detail::Span> around =
                kinds[k]->pattern.find_all_around(text, kinds[k]->units, kinds[k]->trigger);
            // ASSERT stops the test at the first mismatch so the failing text is printed. The size
            // check must also pass before around[m] is indexed over whole.size().
            ASSERT_EQ(around.size(), whole.size()) << "kind " << k << ": " << visible(text);
            for (int m = 0; m < whole.size(); ++m) {
                ASSERT_EQ(around[m].start, whole[m].start) << "kind " << k << ": " << visible(text);
                ASSERT_EQ(around[m].end, whole[m].end) << "kind " << k << ": " << visible(text);
            }
        }
    }
}
