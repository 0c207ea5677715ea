#pragma once
// The live word counter: words, characters, sentences, paragraphs, lines, distinct words, reading time and
// the most frequent words. Linear in the text; pure, any thread.

#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

namespace tavindo {

// Short words and conjunctions left out of the most frequent words (35 entries).
extern const std::array<const char*, 35> _STOP_WORDS;

// Words per minute of the reading-time figure.
constexpr int READING_WORDS_PER_MINUTE = 200;
// How many frequent words are shown.
constexpr int FREQUENT_WORDS_SHOWN = 12;
// Shortest counted frequent word, in characters.
constexpr int FREQUENT_WORD_MIN_CHARS = 3;

struct WordFrequency {
    QString word;
    int count = 0;
    bool operator==(const WordFrequency& o) const { return word == o.word && count == o.count; }
};

struct WordCounterStats {
    int words = 0;
    int chars = 0;                       // characters (code points), spaces included
    int chars_no_spaces = 0;             // non-whitespace characters
    int sentences = 0;                   // pieces between runs of . ! ؟ ? holding a non-whitespace character
    int paragraphs = 0;                  // pieces between blank lines holding a non-whitespace character
    int lines = 0;                       // lines holding a non-whitespace character
    int unique_words = 0;                // different normalised words
    int reading_minutes = 0;             // words / 200, rounded up
    std::vector<WordFrequency> frequent; // at most 12, by count descending, then word in code-point order
};

// A word without the punctuation . , ، ؛ ; : ! ؟ ? ( ) [ ] { } « » " ' - — … at either end, lower-cased.
QString normalize_counted_word(const QString& word);

WordCounterStats word_counter_stats(const QString& text);

// "{word} ({count})" joined by "   •   ", in Persian digits; "—" when there is none.
QString frequent_words_text(const std::vector<WordFrequency>& frequent);

} // namespace tavindo
