/*
 * Splits two texts into tokens by code point, by line or by whitespace run, runs the sequence
 * matcher over them and turns its opcodes into three segment views, counts and a similarity
 * percentage. The opcode indices are read as indices into the token lists `a` and `b`, so `append`
 * rebuilds each segment by joining tokens, and joining all tokens gives back the text.
 * `compare_texts` normalizes both texts before diffing, and the HTML and plain-text renderers read
 * only the finished segments.
 */
#include "text/text_diff.h"
#include "common/html_escape.h"

#include "common/digits.h"
#include "text/text_chars.h"
#include "text/text_clean.h"

namespace tavindo {

const std::array<DiffModeInfo, 3> DIFF_MODES = {{
    {DiffMode::Word, "word", "کلمه‌به‌کلمه"},
    {DiffMode::Line, "line", "خط‌به‌خط"},
    {DiffMode::Char, "char", "نویسه‌به‌نویسه"},
}};

// Returns a pointer into the static `DIFF_MODES` array, so it stays valid for the whole run of the
// program.
const DiffModeInfo* find_diff_mode(const QString& text) {
    for (const DiffModeInfo& info : DIFF_MODES) {
        // Accepts either the ASCII key or the decoded title, so a stored setting and a combo-box
        // text both resolve.
        if (text == QLatin1String(info.key) || text == info.title())
            return &info;
    }
    return nullptr;
}

namespace {

bool is_line_break(char16_t c) {
    // Characters that end a line token; a CR directly followed by LF is joined into one ending in
    // `diff_tokens`.
    return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

} // namespace

QStringList diff_tokens(const QString& text, DiffMode mode) {
    QStringList tokens;
    const int n = text.size();
    switch (mode) {
    case DiffMode::Char:
        tokens.reserve(n);
        for (int i = 0; i < n;) {
            // A code point above 0xFFFF is a surrogate pair in UTF-16, so its token takes two
            // units; "a😀" gives "a" and the two-unit emoji.
            const int len = code_point_at(text, i) > 0xFFFF ? 2 : 1;
            tokens << text.mid(i, len);
            i += len;
        }
        break;
    case DiffMode::Line: {
        int start = 0;
        for (int i = 0; i < n; ++i) {
            const char16_t c = text.at(i).unicode();
            if (!is_line_break(c))
                continue;
            // Takes the LF into the same token: "a\r\nb" gives "a\r\n" and "b", not a separate
            // empty line.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            tokens << text.mid(start, i + 1 - start);
            start = i + 1;
        }
        // A last line without an ending is still a token; text that ends in a break adds no empty
        // token.
        if (start < n)
            tokens << text.mid(start);
        break;
    }
    case DiffMode::Word: {
        int start = 0;
        while (start < n) {
            // Whitespace runs are tokens too, so "ab  cd" gives "ab", "  ", "cd", and spacing
            // changes show in the diff.
            const bool space = is_whitespace(text.at(start).unicode());
            int i = start + 1;
            while (i < n && is_whitespace(text.at(i).unicode()) == space)
                ++i;
            tokens << text.mid(start, i - start);
            start = i;
        }
        break;
    }
    }
    return tokens;
}

namespace {

void append(std::vector<DiffSegment>& view, DiffKind kind, const QStringList& tokens, int from, int to) {
    // An empty range adds nothing; a range of the same kind as the last segment is merged into it,
    // so the kinds alternate.
    if (from >= to)
        return;
    QString text;
    for (int i = from; i < to; ++i)
        text += tokens[i];
    if (!view.empty() && view.back().kind == kind)
        view.back().text += text;
    else
        view.push_back({kind, text});
}

// round(100 * 2 * matched / total), halves to even, in exact integer arithmetic.
int similarity_percent(qint64 matched, qint64 total) {
    // Two empty texts count as identical.
    if (total == 0)
        return 100;
    const qint64 num = 200 * matched;
    qint64 q = num / total;
    const qint64 r = num % total;
    // Worked numbers: matched 3, total 16 gives 600/16 = 37 remainder 8, an exact half with odd
    // 37, so 38; matched 1, total 16 gives 12.5, kept at even 12.
    if (2 * r > total || (2 * r == total && (q % 2) == 1))
        ++q;
    return int(q);
}

} // namespace

std::optional<TextDiff> diff_texts(const QString& first, const QString& second, DiffMode mode,
                                   const std::function<bool()>& cancelled) {
    const QStringList a = diff_tokens(first, mode);
    const QStringList b = diff_tokens(second, mode);
    // Char mode matches the raw texts' code points; the other modes match the token lists.
    SequenceMatcher matcher =
        mode == DiffMode::Char ? SequenceMatcher::from_code_points(first, second) : SequenceMatcher::from_tokens(a, b);
    // An empty function installs no cancel check.
    if (cancelled)
        matcher.set_cancel_check(cancelled);
    TextDiff diff;
    try {
        diff.opcodes = matcher.opcodes();
    } catch (const MatchCancelled&) {
        return std::nullopt;
    }
    qint64 matched = 0;
    for (const Opcode& op : diff.opcodes) {
        if (op.tag == OpTag::Equal) {
            diff.stats.same += op.a2 - op.a1;
            matched += op.a2 - op.a1;
            // Equal spans take their text from `a` alone, since the matching tokens of `b` are the
            // same strings.
            append(diff.first, DiffKind::Same, a, op.a1, op.a2);
            append(diff.second, DiffKind::Same, a, op.a1, op.a2);
            append(diff.unified, DiffKind::Same, a, op.a1, op.a2);
            continue;
        }
        // A Replace passes through both branches, so the unified view shows the deletion before
        // the insertion.
        if (op.tag == OpTag::Delete || op.tag == OpTag::Replace) {
            diff.stats.removed += op.a2 - op.a1;
            append(diff.first, DiffKind::Removed, a, op.a1, op.a2);
            append(diff.unified, DiffKind::Removed, a, op.a1, op.a2);
        }
        if (op.tag == OpTag::Insert || op.tag == OpTag::Replace) {
            diff.stats.added += op.b2 - op.b1;
            append(diff.second, DiffKind::Added, b, op.b1, op.b2);
            append(diff.unified, DiffKind::Added, b, op.b1, op.b2);
        }
    }
    // The total counts the tokens of both texts, which gives the factor of two in the percentage.
    diff.stats.similarity = similarity_percent(matched, qint64(a.size()) + b.size());
    return diff;
}

TextDiff diff_texts(const QString& first, const QString& second, DiffMode mode) {
    // No cancel check is installed here, so the optional result is dereferenced directly.
    return *diff_texts(first, second, mode, nullptr);
}

QString prepare_compare_text(const QString& text, const CompareOptions& options) {
    QString out = text;
    // Digits are made Persian before the yeh and kaf letters are fixed.
    if (options.normalize)
        out = fix_yeh_kaf(persianize_digits(out));
    // Each line is trimmed first, then the remaining whitespace runs are collapsed to single
    // spaces.
    if (options.ignore_spaces)
        out = collapse_spaces(trim_lines(out));
    return out;
}

std::optional<TextDiff> compare_texts(const QString& first, const QString& second, const CompareOptions& options,
                                      const std::function<bool()>& cancelled) {
    return diff_texts(prepare_compare_text(first, options), prepare_compare_text(second, options), options.mode,
                      cancelled);
}

QString html_escape_text(const QString& text) {
    // The escaped text holds no quote of its own, so escaping quotes afterwards is the same as before.
    return html_escape(text).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

QString diff_fragment_html(const std::vector<DiffSegment>& segments, const DiffColours& colours) {
    QString html;
    const DiffSegment* previous = nullptr;
    for (const DiffSegment& segment : segments) {
        // A deleted run and the inserted run right after it would read as one word ("۱۲۰" + "۱۵۰" as
        // "۱۲۰۱۵۰"): a space outside both keeps them apart, unless one of them already ends at a space.
        if (previous && previous->kind != DiffKind::Same && segment.kind != DiffKind::Same &&
            previous->kind != segment.kind && !previous->text.isEmpty() && !segment.text.isEmpty() &&
            !previous->text.back().isSpace() && !segment.text.front().isSpace())
            html += QLatin1Char(' ');
        // Points into `segments`, which is not modified during the loop.
        previous = &segment;
        const QString text = html_escape_text(segment.text);
        switch (segment.kind) {
        case DiffKind::Same:
            html += text;
            break;
        case DiffKind::Removed:
            // The colours are escaped, quotes included, because they sit inside a double-quoted
            // style attribute; the three-argument `arg` fills %1 to %3 in one pass, so a "%2" in
            // the user's text is not substituted.
            html +=
                QStringLiteral("<span style=\"background:%1; color:%2; border-radius:3px; "
                               "text-decoration:line-through;\">%3</span>")
                    .arg(html_escape_text(colours.removed_background), html_escape_text(colours.removed_text), text);
            break;
        case DiffKind::Added:
            html += QStringLiteral("<span style=\"background:%1; color:%2; border-radius:3px;\">%3</span>")
                        .arg(html_escape_text(colours.added_background), html_escape_text(colours.added_text), text);
            break;
        }
    }
    return html;
}

QString diff_plain_text(const std::vector<DiffSegment>& segments) {
    QString out;
    for (const DiffSegment& segment : segments) {
        // Anything that is neither Same nor Removed is written as an insertion.
        if (segment.kind == DiffKind::Same)
            out += segment.text;
        else if (segment.kind == DiffKind::Removed)
            out += QStringLiteral("[-") + segment.text + QStringLiteral("-]");
        else
            out += QStringLiteral("{+") + segment.text + QStringLiteral("+}");
    }
    return out;
}

} // namespace tavindo
