#pragma once
// Finglish (Persian typed in Latin letters, "salam chetori") to Persian script. The result is a draft:
// common words come from a built-in table, other words are matched against a Persian vocabulary through a
// consonant skeleton, and whatever remains is written letter by letter. A user dictionary (a plain mapping
// passed in by the caller, see persian/finglish_user_dict.h) takes precedence over the built-in tables.

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tavindo {

// Finglish word -> Persian, keys lowercase.
using FinglishMapping = QHash<QString, QString>;

// ---- Tables (persian/finglish_data.cpp) ----

// The built-in words in table order: lowercase Finglish -> Persian spelling.
extern const QVector<QPair<QString, QString>> FINGLISH_WORDS;
// The Persian for a word when the word before it is a given one: previous, word, Persian.
struct FinglishContextEntry {
    QString previous;
    QString word;
    QString persian;
};
extern const QVector<FinglishContextEntry> FINGLISH_CONTEXT;
// Persian words separated by single spaces; when two share a skeleton the earlier one wins.
extern const QString FINGLISH_VOCAB;

// FINGLISH_WORDS as a lookup table (built on first use).
const FinglishMapping& finglish_builtin_words();
// Skeleton -> the first vocabulary word with that skeleton (built on first use).
const QHash<QString, QString>& finglish_index();
QHash<QString, QString> _build_index(const QString& vocabulary);

// ---- Conversion ----

// The converted text; never fails. `user` holds the user's own words (lowercase keys).
QString finglish_to_persian(const QString& text, const FinglishMapping& user = {});

// One word (any case) with the word before it as context.
QString _finglish_word(const QString& word, const QString& previous, const FinglishMapping& user = {});

// A candidate split of a word: Persian prefix, Latin core, Persian suffix.
struct FinglishCandidate {
    QString prefix;
    QString core;
    QString suffix;
    bool operator==(const FinglishCandidate& o) const {
        return prefix == o.prefix && core == o.core && suffix == o.suffix;
    }
};
QVector<FinglishCandidate> _decompositions(const QString& word);

// Consonant skeletons of a Latin spelling and of a Persian word, in one shared alphabet.
QString _latin_skeleton(const QString& core);
QString _persian_skeleton(const QString& word, bool keep_final_h = false);
bool _has_consonant_final_h(const QString& word);

// The letter-by-letter form of a word.
QString _finglish_letters(const QString& word);

// Attaches bound parts ("ها", "ترین", "ریزی"...) to the Persian word before them with a zero-width non-joiner.
QString _join_bound_parts(const QString& text);

} // namespace tavindo
