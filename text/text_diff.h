#pragma once
// Comparison of two texts by words, lines or characters on the shared sequence matcher: the marked-up
// first, second and unified views (as segments and as HTML with the user's text escaped) and the counts.
// Pure; runs on any thread and can be cancelled, with the same result as an uncancelled run.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "text/sequence_matcher.h"

namespace tavindo {

enum class DiffMode { Word, Line, Char };

struct DiffModeInfo {
    DiffMode mode;
    const char* key;        // "word", "line", "char"
    const char* title_utf8; // the combo-box text
    QString title() const { return QString::fromUtf8(title_utf8); }
};
// Word mode first, as in the combo box.
extern const std::array<DiffModeInfo, 3> DIFF_MODES;
// The mode with this key or title, or nullptr.
const DiffModeInfo* find_diff_mode(const QString& text);

// Tokens: characters (code points), lines with their endings (LF, CR, CR LF, VT, FF, U+001C..U+001E,
// U+0085, U+2028, U+2029), or alternating maximal runs of whitespace and of non-whitespace.
QStringList diff_tokens(const QString& text, DiffMode mode);

enum class DiffKind { Same, Removed, Added };

struct DiffSegment {
    DiffKind kind = DiffKind::Same;
    QString text;
    bool operator==(const DiffSegment& o) const { return kind == o.kind && text == o.text; }
};

struct DiffStats {
    int added = 0;        // tokens inserted
    int removed = 0;      // tokens deleted
    int same = 0;         // tokens unchanged
    int similarity = 100; // 100 * 2 * matched / all tokens, halves to even (100 when both are empty)
    bool operator==(const DiffStats& o) const {
        return added == o.added && removed == o.removed && same == o.same && similarity == o.similarity;
    }
};

struct TextDiff {
    std::vector<DiffSegment> first;   // the first text with deletions
    std::vector<DiffSegment> second;  // the second text with insertions
    std::vector<DiffSegment> unified; // both, a deletion before its insertion
    std::vector<Opcode> opcodes;      // over the token sequences
    DiffStats stats;
};

// The comparison. `cancelled` (optional) is polled during matching; std::nullopt when it said stop.
std::optional<TextDiff> diff_texts(const QString& first, const QString& second, DiffMode mode,
                                   const std::function<bool()>& cancelled);
TextDiff diff_texts(const QString& first, const QString& second, DiffMode mode = DiffMode::Word);

struct CompareOptions {
    DiffMode mode = DiffMode::Word;
    bool ignore_spaces = true; // trim_lines, then collapse_spaces
    bool normalize = true;     // persianize_digits, then fix_yeh_kaf
};
// The texts as the comparison page compares them.
QString prepare_compare_text(const QString& text, const CompareOptions& options);
// prepare_compare_text on both, then diff_texts.
std::optional<TextDiff> compare_texts(const QString& first, const QString& second, const CompareOptions& options,
                                      const std::function<bool()>& cancelled = {});

// Above this many characters in the two texts together a page runs the comparison off the GUI thread.
constexpr int DIFF_BACKGROUND_CHARS = 20000;

// Colours of the marked spans (CSS colour values from the palette).
struct DiffColours {
    QString removed_background, removed_text;
    QString added_background, added_text;
};

// Escaping of user text for the rich-text views: & < > escaped, line feeds as <br>, space pairs kept.
QString html_escape_text(const QString& text);
// The segments as an HTML fragment: deletions struck through, insertions highlighted, all text escaped; a
// deletion and the insertion that follows it are kept apart by a space outside both (none at a space).
QString diff_fragment_html(const std::vector<DiffSegment>& segments, const DiffColours& colours);
// A plain-text rendering for terminals: [-deleted-] and {+inserted+}.
QString diff_plain_text(const std::vector<DiffSegment>& segments);

} // namespace tavindo
