// Constant tables of the cleaning pipeline: the option vocabulary, its groups and the character maps.
#include "text/text_clean.h"
#include "text/text_helpers.h"

namespace tavindo {

// Display order of the text page, which differs from the declaration order in TextCleanOptions
// (trim_lines is shown before collapse_blank_lines). Each group string must equal a key in
// TEXT_CLEAN_GROUPS. The member pointer lets code read or set an option from its key without a
// switch. The array size is fixed at 17: an extra entry will not compile, while a dropped entry
// leaves a trailing element whose pointers are all null.
const std::array<TextCleanField, 17> TEXT_CLEAN_FIELDS = {{
    TextCleanField{"remove_links", "حذف لینک‌های وب (URL)",
                   "آدرس‌های اینترنتی خام (http, https, www, mailto) حذف می‌شوند.", "links",
                   &TextCleanOptions::remove_links},
    TextCleanField{"remove_hyperlinks", "حذف هایپرلینک‌ها",
                   "هایپرلینک‌های HTML و مارکداون حذف شده و فقط عنوان متن آن‌ها باقی می‌ماند.", "links",
                   &TextCleanOptions::remove_hyperlinks},
    TextCleanField{"remove_html_tags", "حذف تگ‌های HTML", "تگ‌هایی مثل <b> و <div> پاک می‌شوند و فقط متن می‌ماند.", "links",
                   &TextCleanOptions::remove_html_tags},
    TextCleanField{"arabic_to_persian", "تبدیل حروف عربی به فارسی",
                   "ي ك ة ۀ أ إ ؤ و نویسه‌های ناسازگار به شکل استاندارد فارسی.", "chars",
                   &TextCleanOptions::arabic_to_persian},
    TextCleanField{"fix_yeh_kaf", "اصلاح «ي / ك» عربی", "فقط ي و ك عربی به ی و ک فارسی تبدیل می‌شوند.", "chars",
                   &TextCleanOptions::fix_yeh_kaf},
    TextCleanField{"remove_diacritics", "حذف اعراب", "فتحه، کسره، ضمه، تشدید و سکون حذف می‌شوند.", "chars",
                   &TextCleanOptions::remove_diacritics},
    TextCleanField{"remove_emoji", "حذف ایموجی", "همه ایموجی‌ها و سمبل‌های تصویری حذف می‌شوند.", "chars",
                   &TextCleanOptions::remove_emoji},
    TextCleanField{"convert_digits", "تبدیل اعداد به فارسی", "۰۱۲۳ به‌جای 0123.", "digits",
                   &TextCleanOptions::convert_digits},
    TextCleanField{"latinize_digits", "تبدیل اعداد به انگلیسی", "0123 به‌جای ۰۱۲۳ (اگر گزینه بالا خاموش باشد).",
                   "digits", &TextCleanOptions::latinize_digits},
    TextCleanField{"fix_zwnj", "اصلاح نیم‌فاصله", "«می رود» ← «می‌رود»، «کتاب ها» ← «کتاب‌ها»، «بزرگ تر» ← «بزرگ‌تر».",
                   "space", &TextCleanOptions::fix_zwnj},
    TextCleanField{"remove_zwnj", "حذف نیم‌فاصله", "همه نیم‌فاصله‌ها به فاصله معمولی تبدیل می‌شوند (خلاف گزینه بالا).",
                   "space", &TextCleanOptions::remove_zwnj},
    TextCleanField{"collapse_spaces", "حذف فاصله‌های اضافه", "چند فاصله پشت‌سرهم و فاصله‌های غیرمعمول به یک فاصله ساده.",
                   "space", &TextCleanOptions::collapse_spaces},
    TextCleanField{"fix_punctuation_spacing", "اصلاح فاصله علائم نگارشی",
                   "فاصله قبل از «، ؛ : ؟ !» حذف و بعدشان یک فاصله گذاشته می‌شود.", "space",
                   &TextCleanOptions::fix_punctuation_spacing},
    TextCleanField{"unify_quotes", "یکدست‌سازی گیومه", "انواع \" “ ” ‘ ’ به گیومه فارسی « » تبدیل می‌شوند.", "punct",
                   &TextCleanOptions::unify_quotes},
    TextCleanField{"unify_brackets", "یکدست‌سازی پرانتز", "پرانتز و کروشه تمام‌عرض و عربی به شکل استاندارد.", "punct",
                   &TextCleanOptions::unify_brackets},
    TextCleanField{"trim_lines", "پاکسازی ابتدا و انتهای خطوط", "فاصله‌های اول و آخر هر خط حذف می‌شوند.", "lines",
                   &TextCleanOptions::trim_lines},
    TextCleanField{"collapse_blank_lines", "حذف خط‌های خالی اضافه",
                   "بیش از یک خط خالی پشت‌سرهم به یک خط خالی تبدیل می‌شود.", "lines",
                   &TextCleanOptions::collapse_blank_lines},
}};

// The group keys are the strings the fields' group member refers to. The titles are UTF-8 and
// start with a symbol, and the array order is the order in which the groups are shown.
const std::array<TextCleanGroup, 6> TEXT_CLEAN_GROUPS = {{
    TextCleanGroup{"links", "🔗 لینک و کد"},
    TextCleanGroup{"chars", "🔤 نویسه‌ها"},
    TextCleanGroup{"digits", "🔢 اعداد"},
    TextCleanGroup{"space", "␣ فاصله‌ها"},
    TextCleanGroup{"punct", "❝ علائم"},
    TextCleanGroup{"lines", "¶ خطوط"},
}};

// Each entry maps one UTF-16 unit to a string, so a replacement can shrink or grow the text. The
// empty targets delete maddah and hamza above. Each lam-alef ligature becomes two letters, and
// U+FDF2 becomes four, so one unit in the input yields four in the output. The yeh and kaf handled
// by fix_yeh_kaf also appear here, so the full map covers that pass too.
const std::array<CharReplacement, 25> ARABIC_TO_PERSIAN = {{
    {0x064A, u"\u06CC"},       // Arabic yeh
    {0x0649, u"\u06CC"},       // alef maksura
    {0xFEEF, u"\u06CC"},       // alef maksura, isolated form
    {0xFEF0, u"\u06CC"},       // alef maksura, final form
    {0x0643, u"\u06A9"},       // Arabic kaf
    {0xFED9, u"\u06A9"},       // kaf, isolated form
    {0xFEDA, u"\u06A9"},       // kaf, final form
    {0x0629, u"\u0647"},       // teh marbuta
    {0x06C0, u"\u0647"},       // heh with yeh above
    {0xFEF5, u"\u0644\u0627"}, // lam-alef ligatures
    {0xFEF7, u"\u0644\u0627"},
    {0xFEF9, u"\u0644\u0627"},
    {0xFEFB, u"\u0644\u0627"},
    {0x0623, u"\u0627"},                   // alef with hamza above
    {0x0625, u"\u0627"},                   // alef with hamza below
    {0x0671, u"\u0627"},                   // alef wasla
    {0xFE83, u"\u0627"},                   // alef with hamza above, isolated form
    {0xFE87, u"\u0627"},                   // alef with hamza below, isolated form
    {0x0624, u"\u0648"},                   // waw with hamza
    {0x0626, u"\u06CC"},                   // yeh with hamza
    {0x0653, u""},                         // maddah above
    {0x0654, u""},                         // hamza above
    {0x066B, u"."},                        // Arabic decimal separator
    {0x066C, u"\u060C"},                   // Arabic thousands separator
    {0xFDF2, u"\u0627\u0644\u0644\u0647"}, // the ligature of the word Allah
}};

// Entry i (ASCII) and entry i+10 (Arabic-Indic) share the same target U+06F0+i. For example, both
// '3' and U+0663 become U+06F3.
const std::array<CharReplacement, 20> PERSIAN_DIGITS = {{
    {u'0', u"\u06F0"},   {u'1', u"\u06F1"},   {u'2', u"\u06F2"},   {u'3', u"\u06F3"},   {u'4', u"\u06F4"},
    {u'5', u"\u06F5"},   {u'6', u"\u06F6"},   {u'7', u"\u06F7"},   {u'8', u"\u06F8"},   {u'9', u"\u06F9"},
    {0x0660, u"\u06F0"}, {0x0661, u"\u06F1"}, {0x0662, u"\u06F2"}, {0x0663, u"\u06F3"}, {0x0664, u"\u06F4"},
    {0x0665, u"\u06F5"}, {0x0666, u"\u06F6"}, {0x0667, u"\u06F7"}, {0x0668, u"\u06F8"}, {0x0669, u"\u06F9"},
}};

// This is the reverse of only the first half of PERSIAN_DIGITS. Arabic-Indic digits pass through
// latinizing unchanged, so U+0663 stays U+0663.
const std::array<CharReplacement, 10> LATIN_DIGITS = {{
    {0x06F0, u"0"},
    {0x06F1, u"1"},
    {0x06F2, u"2"},
    {0x06F3, u"3"},
    {0x06F4, u"4"},
    {0x06F5, u"5"},
    {0x06F6, u"6"},
    {0x06F7, u"7"},
    {0x06F8, u"8"},
    {0x06F9, u"9"},
}};

// Unlike the suffixes, these are not sorted by length, and "نمی" ends with the shorter prefix
// "می".
const std::array<const char16_t*, 3> _ZWNJ_PREFIXES = {{u"می", u"نمی", u"بی"}};

// The suffixes run in groups of six, four, three and then two letters. Because of this order, a
// suffix that ends a longer one comes after it; for example, "شان" follows "هایشان" and "ها"
// follows "های".
const std::array<const char16_t*, 18> _ZWNJ_SUFFIXES = {{
    u"هایمان",
    u"هایتان",
    u"هایشان",
    u"هایی",
    u"هایم",
    u"هایت",
    u"هایش",
    u"ترین",
    u"های",
    u"تری",
    u"مان",
    u"تان",
    u"شان",
    u"ها",
    u"تر",
    u"ام",
    u"ات",
    u"اش",
}};

// There are nine ASCII characters, each a single UTF-16 unit, and they form the set that Windows
// forbids in file names.
const std::array<char16_t, 9> _INVALID_FILENAME_CHARS = {{u'<', u'>', u':', u'"', u'/', u'\\', u'|', u'?', u'*'}};

// These are the Windows reserved device names in ASCII upper case: four plain names, then COM1 to
// COM9 and LPT1 to LPT9, which gives 4 + 9 + 9 = 22 entries.
const std::array<const char*, 22> _WINDOWS_RESERVED = {{
    "AUX",  "CON",  "NUL",  "PRN",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
}};

} // namespace tavindo
