#pragma once
// The cleaning pipeline for Persian text: one options record, one function per pass, and process_text,
// which runs the enabled passes in a fixed order. Every function is pure and may run on any thread.

#include "common/json.h"
#include "common/digits.h"
#include "text/text_helpers.h"

#include <QString>
#include <array>

namespace tavindo {

struct TextCleanOptions {
    bool remove_links = true;
    bool remove_hyperlinks = false;
    bool remove_html_tags = false;
    bool arabic_to_persian = true;
    bool fix_yeh_kaf = true;
    bool remove_diacritics = false;
    bool remove_emoji = false;
    bool convert_digits = true;
    bool latinize_digits = false;
    bool fix_zwnj = true;
    bool remove_zwnj = false;
    bool collapse_spaces = true;
    bool fix_punctuation_spacing = true;
    bool unify_quotes = true;
    bool unify_brackets = true;
    bool collapse_blank_lines = true;
    bool trim_lines = true;

    // Members in declaration order, keyed like TEXT_CLEAN_FIELDS.
    ordered_json to_dict() const;
    // Missing or non-boolean members keep their defaults.
    static TextCleanOptions from_dict(const ordered_json& data);

    bool operator==(const TextCleanOptions& other) const;
    bool operator!=(const TextCleanOptions& other) const { return !(*this == other); }
};

// One option as the text page shows it.
struct TextCleanField {
    const char* key;          // ASCII, also the member name in to_dict
    const char* label_utf8;   // check-box label
    const char* tooltip_utf8; // check-box tooltip
    const char* group;        // key of a TEXT_CLEAN_GROUPS entry
    bool TextCleanOptions::*member;

    QString label() const { return QString::fromUtf8(label_utf8); }
    QString tooltip() const { return QString::fromUtf8(tooltip_utf8); }
};

struct TextCleanGroup {
    const char* key;
    const char* title_utf8;

    QString title() const { return QString::fromUtf8(title_utf8); }
};

// In the order the text page shows them.
extern const std::array<TextCleanField, 17> TEXT_CLEAN_FIELDS;
extern const std::array<TextCleanGroup, 6> TEXT_CLEAN_GROUPS;

// The field with this key, or nullptr.
const TextCleanField* find_text_clean_field(const QString& key);
// The other member of an exclusive pair (fix_zwnj/remove_zwnj, convert_digits/latinize_digits), or nullptr.
const char* text_clean_partner(const QString& key);
// Sets one option as ticking its check box does: switching on a member of an exclusive pair switches its
// partner off. Returns false (and changes nothing) for an unknown key.
bool set_text_clean_option(TextCleanOptions& options, const QString& key, bool on);
// Number of options switched on (the badge of the options card).
int enabled_option_count(const TextCleanOptions& options);

// One character replaced by zero, one or more characters.
struct CharReplacement {
    char16_t from;
    const char16_t* to;
};

// Arabic letter forms, ligatures and separators to their Persian forms.
extern const std::array<CharReplacement, 25> ARABIC_TO_PERSIAN;
// ASCII and Arabic-Indic digits to Persian digits.
extern const std::array<CharReplacement, 20> PERSIAN_DIGITS;
// Persian digits to ASCII digits (Arabic-Indic digits have no entry).
extern const std::array<CharReplacement, 10> LATIN_DIGITS;
// Attached to the next word with a ZWNJ.
extern const std::array<const char16_t*, 3> _ZWNJ_PREFIXES;
// Attached to the previous word with a ZWNJ, longest first.
extern const std::array<const char16_t*, 18> _ZWNJ_SUFFIXES;

// --- The passes, each usable on its own ---

// HTML anchors and Markdown links become their text.
QString remove_hyperlinks(const QString& text);
// Bare web addresses (http, https, ftp, www., mailto:, <http...> autolinks) are deleted; addresses inside
// HTML or Markdown hyperlinks stay. U+0000 is dropped from the text.
QString remove_raw_links(const QString& text);
// Every "<...>" tag is deleted.
QString remove_html_tags(const QString& text);
// The full ARABIC_TO_PERSIAN map.
QString arabic_to_persian(const QString& text);
// Only Arabic yeh (U+064A) and kaf (U+0643).
QString fix_yeh_kaf(const QString& text);
// U+064B..U+065F, U+0670 and U+06D6..U+06ED are deleted.
QString remove_diacritics(const QString& text);
// Emoji, pictographs, arrows and dingbats are deleted; then every space run becomes one space.
QString remove_emoji(const QString& text);
// Curly and angle quotes to « »; straight double quotes alternate « and ».
QString unify_quotes(const QString& text);
// Full-width, ornate and tortoise-shell brackets to ASCII brackets.
QString unify_brackets(const QString& text);
// Every ZWNJ becomes one ASCII space.
QString remove_zwj(const QString& text);
// Attaches prefixes and suffixes with ZWNJ and tidies the spaces around ZWNJ.
QString fix_zwnj(const QString& text);
// Every space run becomes one ASCII space; line breaks stay.
QString collapse_spaces(const QString& text);
// Spacing around punctuation; web addresses, e-mail addresses and dotted Latin tokens are left alone.
// U+0000 is dropped from the text.
QString fix_punctuation_spacing(const QString& text);
// Whitespace trimmed from both ends of every line.
QString trim_lines(const QString& text);
// At most one empty line in a row; line feeds trimmed from both ends.
QString collapse_blank_lines(const QString& text);

// Whitespace (the explicit set) trimmed from both ends.
QString strip_whitespace(const QString& text);

// The whole pipeline with the enabled passes, in its fixed order. U+0000 is removed first.
QString process_text(const QString& text, const TextCleanOptions& options = TextCleanOptions());

} // namespace tavindo
