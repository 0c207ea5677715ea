/*
 * Compiles a find string into a PCRE2 pattern in 16-bit UTF mode and runs it over QString text to
 * count, list or replace matches. Plain text is escaped into a literal pattern, and regex input
 * has other dialects' code point escapes rewritten to \x{…}. The whole-word option wraps either
 * form in look-arounds over a neighbour class that includes combining marks and the zero-width
 * (non-)joiners. TextFinder::Impl owns the compiled code; each_match drives every search and hands
 * offsets to find_all, count and replace_all, and in regex mode replace_all first parses the
 * template into literal and group parts. Compile errors, engine limits and bad templates all
 * surface as RegexError, whose kind picks the Persian heading of the message.
 */
#include "text/find_replace.h"

#include "common/digits.h"
#include "text/text_chars.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QVector>

namespace tavindo {

namespace {

// Asks PCRE2 for the text of an error code in a 256-unit buffer. If the call fails, for instance
// with an unknown code, the number itself is returned.
QString engine_message(int code) {
    PCRE2_UCHAR16 buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof(buffer) / sizeof(buffer[0]));
    return n > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n) : QString::number(code);
}

// TooComplex gets its own heading, and every other kind shares the invalid-pattern heading. Tests
// tell the two apart by this prefix.
QString head_for(RegexError::Kind kind) {
    if (kind == RegexError::Kind::TooComplex)
        return QStringLiteral("جست‌وجو با این عبارت باقاعده بیش از حد سنگین است و نیمه‌کاره "
                              "ماند؛ "
                              "عبارت را ساده‌تر کنید:");
    return QStringLiteral("عبارت باقاعده نامعتبر است:");
}

// Word characters of the engine's Unicode mode, combining marks, the Persian letter ranges and the zero-width
// (non-)joiners, as a class body: 'صورت\u200cجلسه' is one word, so 'جلسه' is not whole inside it.
const QString NEIGHBOUR_CLASS =
    QStringLiteral("[\\w\\p{M}\\x{0621}-\\x{063A}\\x{0641}-\\x{064A}\\x{0670}-\\x{06D3}\\x{200C}\\x{200D}]");

// Only ASCII hex digits count, so Persian or full-width digits never form an escape.
bool is_hex(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Users of other regex tools write a code point both ways: \x{200C} (Perl, PCRE) and \u200C (Python, Java,
// JavaScript; also \u{200C} and \U0000200C). PCRE2 reads only the first (its ECMAScript switch would turn
// \x{…} into a literal "x{…}"), so the others are rewritten to it. \\u stays an escaped backslash and text
// between \Q and \E stays literal.
QString with_perl_hex_escapes(const QString& pattern) {
    QString out;
    out.reserve(pattern.size());
    const int n = pattern.size();
    // True only when count hex digits fit before the end of the pattern and all of them are hex.
    const auto hex_run = [&](int from, int count) {
        if (from + count > n)
            return false;
        for (int k = from; k < from + count; ++k)
            if (!is_hex(pattern.at(k)))
                return false;
        return true;
    };
    int i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        // Ordinary characters, and a backslash at the very end, are copied unchanged.
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        const QChar next = pattern.at(i + 1);
        // Everything from \Q through its \E is copied as written. An unclosed \Q runs to the end
        // of the pattern.
        if (next == QLatin1Char('Q')) {
            const int end = pattern.indexOf(QStringLiteral("\\E"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            out += pattern.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (next == QLatin1Char('u') && hex_run(i + 2, 4)) {
            out += QStringLiteral("\\x{") + pattern.mid(i + 2, 4) + QLatin1Char('}');
            i += 6;
            continue;
        }
        if (next == QLatin1Char('u') && i + 2 < n && pattern.at(i + 2) == QLatin1Char('{')) {
            int end = i + 3;
            while (end < n && is_hex(pattern.at(end)))
                ++end;
            if (end > i + 3 && end < n && pattern.at(end) == QLatin1Char('}')) {
                out += QStringLiteral("\\x") + pattern.mid(i + 2, end - i - 1);
                i = end + 1;
                continue;
            }
        }
        // \U needs eight hex digits: \U0000200C becomes \x{0000200C}.
        if (next == QLatin1Char('U') && hex_run(i + 2, 8)) {
            out += QStringLiteral("\\x{") + pattern.mid(i + 2, 8) + QLatin1Char('}');
            i += 10;
            continue;
        }
        out += c;
        out += next;
        i += 2;
    }
    return out;
}

// A backslash goes before each ASCII character that is neither a letter nor a digit, except NUL,
// which makes the pattern match the text literally: "a.b" becomes "a\.b". Letters and digits are
// never escaped, so no new escapes can arise, and non-ASCII characters are copied as they are.
QString escape_literal(const QString& text) {
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 && u != 0 && !((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The pointer stays valid only while s is alive and unchanged.
PCRE2_SPTR16 units(const QString& s) {
    return reinterpret_cast<PCRE2_SPTR16>(s.utf16());
}

// One piece of a replacement template: literal text, or a group (group >= 0).
struct TemplatePart {
    QString literal;
    // -1 marks a literal part; 0 is the whole match.
    int group = -1;
};

bool is_ascii_digit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}
bool is_octal_digit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '7';
}

// The first character must be an underscore or a letter; later ones may also be digits or
// combining marks. QChar's Unicode tests are used, so Persian names pass.
bool is_identifier(const QString& name) {
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool ok = c == QLatin1Char('_') || c.isLetter() || (i > 0 && (c.isDigit() || c.isMark()));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// The full message is the heading, a line break, then the detail; the detail is also kept on its
// own for detail().
RegexError::RegexError(Kind kind, const QString& detail)
    : UserError(head_for(kind) + QLatin1Char('\n') + detail), kind_(kind), detail_(detail) {}

// True for combining marks, ZWNJ and ZWJ, and for whatever is_word_char or is_persian_letter
// accept.
bool is_whole_word_neighbour(char32_t c) {
    return is_word_char(c) || is_persian_letter(c) || QChar::isMark(uint(c)) || c == 0x200C || c == 0x200D;
}

// Owns the compiled code, which the destructor frees. The match limit is applied to every later
// search, and the capture count is kept for checking group numbers in templates.
struct TextFinder::Impl {
    pcre2_code* code = nullptr;
    bool regex = false;
    unsigned match_limit = 10000000;
    int captures = 0;

    ~Impl() {
        if (code)
            pcre2_code_free(code);
    }

    std::vector<TemplatePart> parse_template(const QString& tpl) const;
    template <typename OnMatch> void each_match(const QString& text, OnMatch&& on_match) const;
};

namespace {

// Only LF ends a line. \R matches any Unicode line break, and UTF with UCP makes \w and \d
// Unicode-aware. MATCH_INVALID_UTF lets subjects with lone surrogates still be searched. Returns
// null on failure, with the code and offset filled in.
pcre2_code* compile_pattern(const QString& pattern, bool caseless, int* error_code, PCRE2_SIZE* error_offset) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    pcre2_set_bsr(context, PCRE2_BSR_UNICODE);
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (caseless)
        options |= PCRE2_CASELESS;
    pcre2_code* code =
        pcre2_compile(units(pattern), PCRE2_SIZE(pattern.size()), options, error_code, error_offset, context);
    pcre2_compile_context_free(context);
    return code;
}

} // namespace

TextFinder::TextFinder(const QString& find, const FindOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->regex = options.regex;
    // Plain text is escaped into a literal pattern; regex input only has its code point escapes
    // rewritten.
    const QString own = options.regex ? with_perl_hex_escapes(find) : escape_literal(find);
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    // The pattern on its own first, so that errors point into what the user typed.
    pcre2_code* code = compile_pattern(own, !options.case_sensitive, &error_code, &error_offset);
    // The offset counts UTF-16 units of the rewritten pattern.
    if (!code)
        throw RegexError(
            RegexError::Kind::BadPattern,
            QStringLiteral("%1 (offset %2)").arg(engine_message(error_code)).arg(qulonglong(error_offset)));
    // The first compile only served to report errors. The wrapped pattern is compiled again, and
    // errors there carry no offset, since it would point into the wrapper.
    if (options.whole_word) {
        pcre2_code_free(code);
        // \E closes a \Q that the user left open, so it cannot swallow the closing look-ahead.
        const QString wrapped = QStringLiteral("(?<!%1)(?:%2\\E)(?!%1)").arg(NEIGHBOUR_CLASS, own);
        code = compile_pattern(wrapped, !options.case_sensitive, &error_code, &error_offset);
        if (!code)
            throw RegexError(RegexError::Kind::BadPattern, engine_message(error_code));
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // falls back to the interpreter when JIT is unavailable
    uint32_t captures = 0;
    // Read after wrapping. The wrapper adds only a non-capturing group and look-arounds, so group
    // numbers match the user's pattern.
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    impl_->captures = int(captures);
    impl_->code = code;
}

TextFinder::~TextFinder() = default;
TextFinder::TextFinder(TextFinder&&) noexcept = default;
TextFinder& TextFinder::operator=(TextFinder&&) noexcept = default;

// Only searches started after this call use the new limit.
void TextFinder::set_match_limit(unsigned limit) {
    impl_->match_limit = limit;
}

int TextFinder::capture_count() const {
    return impl_->captures;
}

// Each call creates its own match data, match context and JIT stack, which grows from 32 KiB up to
// 4 MiB. The Cleanup object frees them on return and when a RegexError is thrown.
template <typename OnMatch> void TextFinder::Impl::each_match(const QString& text, OnMatch&& on_match) const {
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
    pcre2_set_match_limit(context, match_limit);
    if (stack)
        pcre2_jit_stack_assign(context, nullptr, stack);
    struct Cleanup {
        pcre2_match_data* d;
        pcre2_match_context* c;
        pcre2_jit_stack* s;
        ~Cleanup() {
            pcre2_match_data_free(d);
            pcre2_match_context_free(c);
            if (s)
                pcre2_jit_stack_free(s);
        }
    } cleanup{data, context, stack};

    const PCRE2_SPTR16 subject = units(text);
    const PCRE2_SIZE length = PCRE2_SIZE(text.size());
    PCRE2_SIZE pos = 0;
    bool after_empty = false;
    // Using <= lets an empty match be found at the very end of the text.
    while (pos <= length) {
        // After an empty match, the next try must be anchored at the same place and non-empty
        // there. For a* over "ba" this gives 0–0, 1–2 and 2–2, as Python's re does.
        const uint32_t flags = after_empty ? (PCRE2_ANCHORED | PCRE2_NOTEMPTY_ATSTART) : 0;
        const int rc = pcre2_match(code, subject, length, pos, flags, data, context);
        // A plain no-match ends the search. A failed anchored retry only means the empty match had
        // no non-empty follow-up.
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (!after_empty)
                break;
            // No non-empty match where the empty one was: go on one character later.
            after_empty = false;
            // A surrogate pair is skipped as a whole, so the search never restarts in the middle
            // of a character.
            const bool pair = pos + 1 < length && QChar::isHighSurrogate(text.at(int(pos)).unicode()) &&
                              QChar::isLowSurrogate(text.at(int(pos) + 1).unicode());
            pos += pair ? 2 : 1;
            continue;
        }
        // Resource limits become TooComplex. Any other negative code is reported as BadPattern
        // with the engine's text.
        if (rc < 0) {
            const bool limit = rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
                               rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT ||
                               rc == PCRE2_ERROR_NOMEMORY;
            throw RegexError(limit ? RegexError::Kind::TooComplex : RegexError::Kind::BadPattern, engine_message(rc));
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        on_match(ovector, rc);
        // Remembers whether this match was empty, so the next pass uses the anchored retry.
        after_empty = ovector[0] == ovector[1];
        pos = ovector[1];
    }
}

std::vector<FindMatch> TextFinder::find_all(const QString& text) const {
    std::vector<FindMatch> matches;
    // Offsets are UTF-16 units into text.
    impl_->each_match(text, [&](const PCRE2_SIZE* ov, int) { matches.push_back({int(ov[0]), int(ov[1])}); });
    return matches;
}

int TextFinder::count(const QString& text) const {
    int n = 0;
    impl_->each_match(text, [&](const PCRE2_SIZE*, int) { ++n; });
    return n;
}

// Reads a Python re-style template. Escapes become literal characters or group references, and
// literal text is collected into runs between groups. Any group number above the capture count,
// and any unknown letter escape, is rejected here, before any search takes place.
std::vector<TemplatePart> TextFinder::Impl::parse_template(const QString& tpl) const {
    std::vector<TemplatePart> parts;
    QString literal;
    // Group 0, the whole match, is always allowed. The pending literal is flushed first, so the
    // parts keep their written order.
    auto add_group = [&](int group, const QString& written) {
        if (group > captures)
            throw RegexError(RegexError::Kind::BadTemplate,
                             QStringLiteral("گروه شماره %1 در عبارت باقاعده نیست: %2").arg(group).arg(written));
        if (!literal.isEmpty())
            parts.push_back({literal, -1});
        literal.clear();
        parts.push_back({QString(), group});
    };
    const int n = tpl.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = tpl.at(i);
        if (c != QLatin1Char('\\')) {
            literal += c;
            continue;
        }
        // A template ending in a lone backslash is rejected.
        if (i + 1 >= n)
            throw RegexError(RegexError::Kind::BadTemplate, QStringLiteral("متن جایگزین با «\\» تمام شده است."));
        const QChar e = tpl.at(++i);
        const int escape_start = i - 1;
        // \g<n> takes a number of any length, and \g<name> takes a group name.
        if (e == QLatin1Char('g')) {
            if (i + 1 >= n || tpl.at(i + 1) != QLatin1Char('<'))
                throw RegexError(RegexError::Kind::BadTemplate,
                                 QStringLiteral("پس از \\g باید نام یا شماره گروه درون <> بیاید."));
            const int close = tpl.indexOf(QLatin1Char('>'), i + 2);
            if (close < 0)
                throw RegexError(RegexError::Kind::BadTemplate, QStringLiteral("«>» پایان نام گروه پیدا نشد."));
            const QString name = tpl.mid(i + 2, close - i - 2);
            const QString written = tpl.mid(escape_start, close - escape_start + 1);
            i = close;
            if (name.isEmpty())
                throw RegexError(RegexError::Kind::BadTemplate, QStringLiteral("نام گروه خالی است: %1").arg(written));
            bool all_digits = true;
            for (QChar d : name)
                all_digits = all_digits && is_ascii_digit(d);
            if (all_digits) {
                bool ok = false;
                const int group = name.toInt(&ok);
                // A number too large for int fails toInt, and captures + 1 then forces the
                // out-of-range error.
                add_group(ok ? group : captures + 1, written);
            } else if (is_identifier(name)) {
                // A name the pattern does not define gives a negative result.
                const int group = pcre2_substring_number_from_name(code, units(name));
                if (group < 0)
                    throw RegexError(RegexError::Kind::BadTemplate,
                                     QStringLiteral("گروهی به نام «%1» در عبارت باقاعده نیست.").arg(name));
                add_group(group, written);
            } else {
                throw RegexError(RegexError::Kind::BadTemplate,
                                 QStringLiteral("نام گروه نامعتبر است: %1").arg(written));
            }
        } else if (e == QLatin1Char('0')) {
            // \0 with up to two more octal digits is a character.
            int value = 0;
            int k = 0;
            // At most two more octal digits are read: \012 gives a line feed, \0 alone gives NUL,
            // and in \08 the 8 stays literal text.
            while (k < 2 && i + 1 < n && is_octal_digit(tpl.at(i + 1))) {
                value = value * 8 + (tpl.at(++i).unicode() - '0');
                ++k;
            }
            literal += QChar(char16_t(value));
        } else if (is_ascii_digit(e)) {
            QString digits(e);
            if (i + 1 < n && is_ascii_digit(tpl.at(i + 1))) {
                digits += tpl.at(++i);
                if (is_octal_digit(digits.at(0)) && is_octal_digit(digits.at(1)) && i + 1 < n &&
                    is_octal_digit(tpl.at(i + 1))) {
                    digits += tpl.at(++i);
                    const int value = digits.toInt(nullptr, 8);
                    if (value > 0377)
                        throw RegexError(
                            RegexError::Kind::BadTemplate,
                            QStringLiteral(
                                "کد هشت‌هشتی بیرون از بازه ۰ تا ۳۷۷ است: \\%1")
                                .arg(digits));
                    literal += QChar(char16_t(value));
                    continue;
                }
            }
            add_group(digits.toInt(), QLatin1Char('\\') + digits);
        } else {
            // In a template \b is a backspace, not a word boundary.
            switch (e.unicode()) {
            case 'a':
                literal += QChar(0x07);
                break;
            case 'b':
                literal += QChar(0x08);
                break;
            case 'f':
                literal += QChar(0x0C);
                break;
            case 'n':
                literal += QChar(0x0A);
                break;
            case 'r':
                literal += QChar(0x0D);
                break;
            case 't':
                literal += QChar(0x09);
                break;
            case 'v':
                literal += QChar(0x0B);
                break;
            case '\\':
                literal += QLatin1Char('\\');
                break;
            default:
                // Unknown ASCII letter escapes are rejected; any other escaped character, such as
                // \&, is kept with its backslash.
                if ((e.unicode() >= 'a' && e.unicode() <= 'z') || (e.unicode() >= 'A' && e.unicode() <= 'Z'))
                    throw RegexError(RegexError::Kind::BadTemplate,
                                     QStringLiteral("نویسه گریز ناشناخته در متن جایگزین: \\%1").arg(e));
                // Any other escaped character stays as written, backslash included.
                literal += QLatin1Char('\\');
                literal += e;
            }
        }
    }
    if (!literal.isEmpty())
        parts.push_back({literal, -1});
    return parts;
}

// The template is parsed before searching, so a bad template throws even when the text has no
// match. In plain mode the replacement is used exactly as written.
ReplaceResult TextFinder::replace_all(const QString& text, const QString& replacement) const {
    std::vector<TemplatePart> parts;
    if (impl_->regex)
        parts = impl_->parse_template(replacement);
    else
        parts.push_back({replacement, -1});
    ReplaceResult result;
    QString out;
    int copied = 0;
    impl_->each_match(text, [&](const PCRE2_SIZE* ov, int) {
        // Copies the unmatched text between the previous match and this one.
        out += QStringView(text).mid(copied, int(ov[0]) - copied);
        for (const TemplatePart& part : parts) {
            if (part.group < 0) {
                out += part.literal;
            } else if (ov[2 * part.group] != PCRE2_UNSET) {
                const int start = int(ov[2 * part.group]);
                out += QStringView(text).mid(start, int(ov[2 * part.group + 1]) - start);
            }
        }
        copied = int(ov[1]);
        ++result.count;
    });
    // Without any match, the input is returned unchanged.
    if (result.count == 0) {
        result.text = text;
        return result;
    }
    out += QStringView(text).mid(copied);
    result.text = out;
    return result;
}

// Builds a new finder on each call, so pattern errors reach the caller as RegexError.
int count_matches(const QString& text, const QString& find, const FindOptions& options) {
    return TextFinder(find, options).count(text);
}

// Errors from compiling, from the template and from the match limit all reach the caller.
ReplaceResult replace_matches(const QString& text, const QString& find, const QString& replacement,
                              const FindOptions& options) {
    return TextFinder(find, options).replace_all(text, replacement);
}

// The count is written with Persian digits.
QString found_count_text(int count) {
    return persianize_digits(QStringLiteral("%1 مورد پیدا شد").arg(count));
}

QString replaced_count_text(int count) {
    return persianize_digits(QStringLiteral("%1 مورد جایگزین شد").arg(count));
}

} // namespace tavindo
