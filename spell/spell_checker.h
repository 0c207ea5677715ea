#pragma once
// Persian spelling: the words of a text with their places, and a checker built on hunspell with Debian's
// myspell-fa word list plus what this program knows itself — its zero-width non-joiner (ZWNJ) rules, the
// Arabic letter forms its cleaning replaces, the vocabulary of its letter templates and the user's words.
//
// A word is wrong when the word list, the letter vocabulary and the accepted words (the user's dictionary
// and words ignored in this run) all reject it, or when the program's ZWNJ rules write it otherwise
// ("میشود" → "می‌شود", "کتابها" → "کتاب‌ها", "می شود" → "می‌شود"). Suggestions come ranked: ZWNJ fixes
// first, then Arabic letter forms (ي ك ة …), then hunspell's own.
//
// Facts about myspell-fa (2007 word list, 331,788 words, UTF-8, no affix rules): it holds ZWNJ inside words
// as an ordinary character; many words appear both glued and with ZWNJ ("میشود" and "می‌شود"), plurals
// mostly glued only ("کتابها", never "کتاب‌ها"); it lacks the hamza spellings of the Academy
// ("ارائه", "مسئول", "رئیس", "تأیید" — only "ارایه", "مسوول", "رییس", "تایید"). Its .aff names no characters to try, so
// the checker loads the word list with an .aff of its own (TRY and REP lines) for better suggestions.

#include "common/json.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <memory>

class Hunspell;

namespace tavindo {

// One word of a text: its first UTF-16 index, its length in UTF-16 units and its text.
struct SpellWord {
    int start = 0;
    int length = 0;
    QString text;

    bool operator==(const SpellWord& other) const {
        return start == other.start && length == other.length && text == other.text;
    }
};

// The words of `text` a spelling check looks at: runs of Arabic-script letters and their marks, with ZWNJ
// inside a run (not at its ends). Skipped: runs glued to digits or Latin letters ("۱۴۰۵ام", "A4ها"), and
// web, e-mail and file addresses as a whole.
QVector<SpellWord> spell_words(const QString& text);

enum class SpellFault {
    None,
    Unknown,       // no list knows the word
    ArabicLetters, // written with Arabic letter forms (ي ك ة ى)
    MissingZwnj,   // glued or spaced where the ZWNJ rules want a ZWNJ
    ExtraZwnj,     // a ZWNJ inside a word the list knows written whole
};

struct SpellFaultInfo {
    SpellFault fault;
    const char* key;        // stored and command-line key
    const char* label_utf8; // Persian label
};
extern const std::array<SpellFaultInfo, 5> SPELL_FAULTS;
const SpellFaultInfo& spell_fault_info(SpellFault fault);

// One wrong place in a text. A missing ZWNJ between two words ("می شود", "کتاب ها") covers both.
struct SpellIssue {
    int start = 0;
    int length = 0;
    QString word;
    SpellFault fault = SpellFault::Unknown;
    QStringList suggestions; // best first; filled only when asked for

    ordered_json to_dict() const;
};

// Where Debian's myspell-fa puts its word list.
QString default_spell_dictionary_path();

// Thread-safe: one lock guards hunspell and the caches, so the GUI thread and a checking thread can share one
// checker. Loading takes about 0.7 s.
class SpellChecker {
public:
    explicit SpellChecker(const QString& dictionary_path = default_spell_dictionary_path());
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // False when the word list could not be loaded; error() says why in Persian.
    bool available() const { return hunspell_ != nullptr; }
    QString error() const { return error_; }

    // The user's words (replacing the previous ones) and words accepted for this run only.
    void set_user_words(const QStringList& words);
    void accept_word(const QString& word);

    SpellFault fault_of(const QString& word);
    bool is_correct(const QString& word) { return fault_of(word) == SpellFault::None; }
    // Ranked corrections for a wrong word (at most `limit`); empty for a correct one.
    QStringList suggest(const QString& word, int limit = 8);
    // The wrong places of `text` in order; suggestions only when `with_suggestions` (slower: hunspell's own
    // suggestions take up to a few hundred milliseconds a word).
    QVector<SpellIssue> check_text(const QString& text, bool with_suggestions = false);

private:
    bool in_list(const QString& form);
    bool known(const QString& word);
    bool derived_known(const QString& word, int depth);
    bool accepted(const QString& word);
    bool zwnj_word_ok(const QString& word, SpellFault* fault);
    QString glued_fix(const QString& word);
    SpellFault fault_locked(const QString& word);
    QStringList zwnj_fixes(const QString& word);
    QStringList suggest_locked(const QString& word, int limit);
    QString pair_fix(const QString& first, const QString& second);

    std::unique_ptr<Hunspell> hunspell_;
    QString error_;
    QMutex mutex_;
    // Normalised forms of the letter vocabulary, the user's words and the words ignored in this run.
    QSet<QString> vocabulary_;
    QSet<QString> user_words_;
    QSet<QString> session_words_;
    QHash<QString, bool> list_cache_;
    QHash<QString, SpellFault> fault_cache_;
    QHash<QString, QStringList> suggestion_cache_;
};

// The normalised form the checker compares: diacritics and tatweel deleted, "ۀ" as "ه", a ZWNJ after a letter
// that never joins the next one deleted (it changes nothing on screen).
QString spell_normal_form(const QString& word);

// Words the word list lacks: those of formal letters (the letter templates' vocabulary) and everyday ones
// (number words, months with "ماه").
const QStringList& letter_vocabulary();
const QStringList& common_vocabulary();

} // namespace tavindo
