#pragma once
// Find, count and replace in a text: literal or regular-expression matching (PCRE2 with Unicode classes),
// case-insensitive by default, optionally whole words only. Replacement templates follow Python's `re`
// rules (\1, \g<name>, \g<0>, \n, octal escapes; an unknown letter escape is an error). Pure; any thread.

#include "common/user_error.h"

#include <QString>
#include <memory>
#include <vector>

namespace tavindo {

struct FindOptions {
    bool case_sensitive = false;
    bool regex = false;
    bool whole_word = false;
};

// A pattern or replacement template that cannot be used, or a search the engine gave up on.
// message() is the text for the warning box; detail() the engine's (or the template parser's) own words.
class RegexError : public UserError {
public:
    enum class Kind { BadPattern, BadTemplate, TooComplex };
    RegexError(Kind kind, const QString& detail);
    Kind kind() const { return kind_; }
    QString detail() const { return detail_; }

private:
    Kind kind_;
    QString detail_;
};

// Characters that may not touch a whole-word match: word characters (letters and digits of any script, the
// underscore), combining marks, the Persian letters U+0621..U+063A, U+0641..U+064A, U+0670..U+06D3, and the
// zero-width non-joiner and joiner (U+200C, U+200D), which join the parts of one written word.
bool is_whole_word_neighbour(char32_t c);

struct FindMatch {
    int start = 0; // UTF-16 offsets into the text
    int end = 0;
    bool operator==(const FindMatch& o) const { return start == o.start && end == o.end; }
};

struct ReplaceResult {
    QString text;
    int count = 0;
};

// A compiled search. Construction throws RegexError (BadPattern) for an invalid pattern; an empty find
// text is the caller's business (the page warns before it gets here).
class TextFinder {
public:
    TextFinder(const QString& find, const FindOptions& options);
    ~TextFinder();
    TextFinder(TextFinder&&) noexcept;
    TextFinder& operator=(TextFinder&&) noexcept;

    // Backtracking budget of one match attempt; a search that exceeds it throws RegexError (TooComplex)
    // instead of pretending nothing matched.
    void set_match_limit(unsigned limit);

    // Non-overlapping matches left to right; an empty match right after a match is allowed, as in Python.
    std::vector<FindMatch> find_all(const QString& text) const;
    int count(const QString& text) const;
    // Every match replaced. In regex mode `replacement` is a template (RegexError BadTemplate when it is
    // invalid, even when nothing matches); otherwise it is inserted as it stands.
    ReplaceResult replace_all(const QString& text, const QString& replacement) const;

    int capture_count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Shorthands.
int count_matches(const QString& text, const QString& find, const FindOptions& options);
ReplaceResult replace_matches(const QString& text, const QString& find, const QString& replacement,
                              const FindOptions& options);

// Persian labels of the page: "{n} مورد پیدا شد", "{n} مورد جایگزین شد" (Persian digits).
QString found_count_text(int count);
QString replaced_count_text(int count);

} // namespace tavindo
