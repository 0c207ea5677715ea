// The options record, the character-map passes and process_text.
#include "text/text_clean.h"

#include "text/text_chars.h"
#include "text/text_internal.h"

#include <cstring>
#include <memory>
#include <optional>

namespace tavindo {

using detail::TextBuilder;

// --- TextCleanOptions ---

namespace {

// Members in declaration order (the order of to_dict).
struct MemberKey {
    const char* key;
    // A pointer to member, so one table drives to_dict, from_dict, equality and the enabled count.
    bool TextCleanOptions::*member;
};

// Seventeen entries; a member absent here is ignored by all four of those functions.
constexpr MemberKey DECLARED_MEMBERS[] = {
    {"remove_links", &TextCleanOptions::remove_links},
    {"remove_hyperlinks", &TextCleanOptions::remove_hyperlinks},
    {"remove_html_tags", &TextCleanOptions::remove_html_tags},
    {"arabic_to_persian", &TextCleanOptions::arabic_to_persian},
    {"fix_yeh_kaf", &TextCleanOptions::fix_yeh_kaf},
    {"remove_diacritics", &TextCleanOptions::remove_diacritics},
    {"remove_emoji", &TextCleanOptions::remove_emoji},
    {"convert_digits", &TextCleanOptions::convert_digits},
    {"latinize_digits", &TextCleanOptions::latinize_digits},
    {"fix_zwnj", &TextCleanOptions::fix_zwnj},
    {"remove_zwnj", &TextCleanOptions::remove_zwnj},
    {"collapse_spaces", &TextCleanOptions::collapse_spaces},
    {"fix_punctuation_spacing", &TextCleanOptions::fix_punctuation_spacing},
    {"unify_quotes", &TextCleanOptions::unify_quotes},
    {"unify_brackets", &TextCleanOptions::unify_brackets},
    {"collapse_blank_lines", &TextCleanOptions::collapse_blank_lines},
    {"trim_lines", &TextCleanOptions::trim_lines},
};

} // namespace

ordered_json TextCleanOptions::to_dict() const {
    // ordered_json keeps insertion order, so the keys come out in this table's order.
    ordered_json out = ordered_json::object();
    for (const MemberKey& m : DECLARED_MEMBERS)
        out[m.key] = this->*m.member;
    return out;
}

TextCleanOptions TextCleanOptions::from_dict(const ordered_json& data) {
    TextCleanOptions out;
    for (const MemberKey& m : DECLARED_MEMBERS)
        out.*m.member = json_get<bool>(data, m.key, out.*m.member);
    return out;
}

bool TextCleanOptions::operator==(const TextCleanOptions& other) const {
    for (const MemberKey& m : DECLARED_MEMBERS) {
        if (this->*m.member != other.*m.member)
            return false;
    }
    return true;
}

const TextCleanField* find_text_clean_field(const QString& key) {
    for (const TextCleanField& field : TEXT_CLEAN_FIELDS) {
        if (key == QLatin1String(field.key))
            return &field;
    }
    return nullptr;
}

// The pairs are exclusive, and the lookup works in both directions, e.g. "latinize_digits" gives
// "convert_digits".
const char* text_clean_partner(const QString& key) {
    static const char* const PAIRS[][2] = {
        {"fix_zwnj", "remove_zwnj"},
        {"convert_digits", "latinize_digits"},
    };
    for (const auto& pair : PAIRS) {
        if (key == QLatin1String(pair[0]))
            return pair[1];
        if (key == QLatin1String(pair[1]))
            return pair[0];
    }
    return nullptr;
}

bool set_text_clean_option(TextCleanOptions& options, const QString& key, bool on) {
    const TextCleanField* field = find_text_clean_field(key);
    if (!field)
        return false;
    options.*field->member = on;
    // Only switching an option on clears its partner: enabling fix_zwnj turns remove_zwnj off,
    // while disabling either one leaves the other as it is.
    if (on) {
        if (const char* partner = text_clean_partner(key))
            options.*find_text_clean_field(QLatin1String(partner))->member = false;
    }
    return true;
}

int enabled_option_count(const TextCleanOptions& options) {
    int count = 0;
    for (const MemberKey& m : DECLARED_MEMBERS)
        count += (options.*m.member) ? 1 : 0;
    return count;
}

// --- Character maps ---

namespace {

// Index of every BMP character in a replacement table (0 = no entry), built once from the table itself.
template <size_t N> class CharMap {
public:
    explicit CharMap(const std::array<CharReplacement, N>& table) : table_(table) {
        // Slot i+1 stores entry i so that 0 can mean no entry, and up to 254 entries fit in one
        // byte. The index covers all 65536 UTF-16 units, and a later entry with the same source
        // overwrites an earlier one.
        static_assert(N < 255, "index is one byte");
        index_ = std::make_unique<unsigned char[]>(0x10000);
        std::memset(index_.get(), 0, 0x10000);
        for (size_t i = 0; i < N; ++i)
            index_[table[i].from] = static_cast<unsigned char>(i + 1);
    }
    // The replacement of `c`, or nullptr.
    const char16_t* find(char16_t c) const {
        const unsigned char slot = index_[c];
        return slot ? table_[slot - 1].to : nullptr;
    }

private:
    // Only a reference is kept, so the table must outlive the map.
    const std::array<CharReplacement, N>& table_;
    std::unique_ptr<unsigned char[]> index_;
};

const CharMap<25>& arabic_map() {
    // Built on first use; function-local static initialization is thread-safe since C++11.
    static const CharMap<25> map(ARABIC_TO_PERSIAN);
    return map;
}

// Applies `lookup` (a character → its replacement, or nullptr) to every character, left to right, once each; the
// text between replaced characters is copied in pieces. Returns the text itself (shared, no copy) when nothing
// changes.
template <typename Lookup> QString map_chars(const QString& text, Lookup&& lookup) {
    const QChar* src = text.constData();
    const int n = text.size();
    std::optional<TextBuilder> out;
    int copied = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t* to = lookup(src[i].unicode());
        if (!to)
            continue;
        // The builder is created only at the first replacement, with room for n + 8 units.
        if (!out)
            out.emplace(n + 8);
        // Copies the untouched stretch since the last replacement, then the replacement itself:
        // for "aXb" with X replaced, "a" is copied, then X's replacement, and copied becomes 2.
        out->put(src + copied, i - copied);
        out->put(to);
        copied = i + 1;
    }
    if (!out)
        return text;
    out->put(src + copied, n - copied);
    return out->finish();
}

// Quotation marks to « »; straight double quotes alternate, counting from the start of the text.
struct QuoteMap {
    // The state persists across calls on the same object, so straight quotes alternate within one
    // pass: the first '"' flips opening to false and yields «, and the second flips it back and
    // yields ».
    bool opening = true;
    const char16_t* operator()(char16_t c) {
        switch (c) {
        case 0x201C:
        case 0x201E:
        case 0x2039:
        case 0x2018:
            return u"\u00AB";
        case 0x201D:
        case 0x201F:
        case 0x203A:
        case 0x2019:
            return u"\u00BB";
        case u'"':
            opening = !opening;
            return opening ? u"\u00BB" : u"\u00AB";
        default:
            return nullptr;
        }
    }
};

const char16_t* bracket_of(char16_t c) {
    switch (c) {
    case 0xFF08:
        return u"(";
    case 0xFF09:
        return u")";
    case 0xFF3B:
        return u"[";
    case 0xFF3D:
        return u"]";
    case 0xFF5B:
        return u"{";
    case 0xFF5D:
        return u"}";
    // Ornate parentheses: in right-to-left text U+FD3F opens and U+FD3E closes.
    case 0xFD3F:
        return u"(";
    case 0xFD3E:
        return u")";
    case 0x3014:
        return u"[";
    case 0x3015:
        return u"]";
    default:
        return nullptr;
    }
}

const char16_t* yeh_kaf_of(char16_t c) {
    if (c == 0x064A)
        return u"\u06CC";
    if (c == 0x0643)
        return u"\u06A9";
    return nullptr;
}

// Deletes every character (code point) for which `drop` is true.
template <typename Pred> QString drop_code_points(const QString& text, Pred&& drop) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n);
    bool changed = false;
    for (int i = 0; i < n;) {
        // A valid pair is judged as one code point of width 2; a lone surrogate is judged as its
        // own unit.
        const int width = (src[i].isHighSurrogate() && i + 1 < n && src[i + 1].isLowSurrogate()) ? 2 : 1;
        const char32_t c = width == 2 ? QChar::surrogateToUcs4(src[i], src[i + 1]) : src[i].unicode();
        if (drop(c))
            changed = true;
        else
            out.put(src + i, width);
        i += width;
    }
    // When nothing is dropped, the original string is returned instead of the builder's copy.
    return changed ? out.finish() : text;
}

} // namespace

QString arabic_to_persian(const QString& text) {
    const CharMap<25>& map = arabic_map();
    return map_chars(text, [&map](char16_t c) { return map.find(c); });
}

QString fix_yeh_kaf(const QString& text) {
    return map_chars(text, yeh_kaf_of);
}

QString remove_diacritics(const QString& text) {
    return drop_code_points(
        text, [](char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED); });
}

QString remove_emoji(const QString& text) {
    const QString kept = drop_code_points(text, [](char32_t c) {
        // U+200D, U+FE0E and U+FE0F are dropped too, so the joiners and selectors of combined
        // emoji go with them; the spaces left behind then pass through collapse_spaces.
        return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2190 && c <= 0x21FF) ||
               (c >= 0x2B00 && c <= 0x2BFF) || c == 0xFE0F || c == 0xFE0E || c == 0x200D;
    });
    // U+1F1E6..U+1F1FF (regional indicators) lie inside U+1F000..U+1FAFF.
    return collapse_spaces(kept);
}

QString unify_quotes(const QString& text) {
    return map_chars(text, QuoteMap());
}

QString unify_brackets(const QString& text) {
    return map_chars(text, bracket_of);
}

QString remove_zwj(const QString& text) {
    // With no ZWNJ present, the input is returned without a copy; otherwise each ZWNJ becomes a
    // space.
    if (!text.contains(QChar(ZWNJ)))
        return text;
    QString out = text;
    out.replace(QChar(ZWNJ), QLatin1Char(' '));
    return out;
}

// --- The pipeline ---

QString process_text(const QString& input, const TextCleanOptions& o) {
    QString text = input;
    // NUL characters are removed before any pass runs.
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    // The regular expressions refuse to match on broken UTF-16, which would switch off link protection.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair is skipped as a whole; any other surrogate becomes U+FFFD.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    if (o.remove_hyperlinks)
        text = remove_hyperlinks(text);
    if (o.remove_links)
        text = remove_raw_links(text);
    if (o.remove_html_tags)
        text = remove_html_tags(text);
    // The single scan is used only when no dropping pass sits between the maps. With diacritics or
    // emoji removal on, the passes run one by one in the order letter map, diacritics, emoji,
    // quotes, brackets.
    if (!o.remove_diacritics && !o.remove_emoji) {
        // The letter map, the quotation marks and the brackets in one scan: no character one of them writes is
        // one another reads, so each character meets the first map that has it.
        const CharMap<25>& arabic = arabic_map();
        QuoteMap quotes;
        text = map_chars(text, [&](char16_t c) -> const char16_t* {
            // arabic_to_persian takes precedence here, and fix_yeh_kaf is consulted only when it
            // is off, in both branches.
            if (o.arabic_to_persian) {
                if (const char16_t* to = arabic.find(c))
                    return to;
            } else if (o.fix_yeh_kaf) {
                if (const char16_t* to = yeh_kaf_of(c))
                    return to;
            }
            if (c < 0x2018 && c != u'"')
                return nullptr; // below every quotation mark and bracket of the maps
            if (o.unify_quotes) {
                if (const char16_t* to = quotes(c))
                    return to;
            }
            return o.unify_brackets ? bracket_of(c) : nullptr;
        });
    } else {
        if (o.arabic_to_persian)
            text = arabic_to_persian(text);
        else if (o.fix_yeh_kaf)
            text = fix_yeh_kaf(text);
        if (o.remove_diacritics)
            text = remove_diacritics(text);
        if (o.remove_emoji)
            text = remove_emoji(text);
        if (o.unify_quotes)
            text = unify_quotes(text);
        if (o.unify_brackets)
            text = unify_brackets(text);
    }
    // If both members of an exclusive pair are set, one wins: remove_zwnj over fix_zwnj, and
    // convert_digits over latinize_digits.
    if (o.remove_zwnj)
        text = remove_zwj(text);
    else if (o.fix_zwnj)
        text = fix_zwnj(text);
    if (o.convert_digits)
        text = persianize_digits(text);
    else if (o.latinize_digits)
        text = latinize_digits(text);
    if (o.collapse_spaces)
        text = collapse_spaces(text);
    if (o.fix_punctuation_spacing)
        text = fix_punctuation_spacing(text);
    if (o.trim_lines)
        text = trim_lines(text);
    if (o.collapse_blank_lines)
        text = collapse_blank_lines(text);
    // collapse_spaces also triggers strip_whitespace at the very end, after lines are trimmed and
    // blank lines collapsed.
    if (o.collapse_spaces)
        text = strip_whitespace(text);
    return text;
}

} // namespace tavindo
