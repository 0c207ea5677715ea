/*
 * Computes the word-counter figures from UTF-16 text in one pass for words, characters, lines and
 * sentences, plus a second pass for paragraphs. Whitespace-delimited runs are normalised by
 * stripping edge punctuation and lower-casing. Every non-empty normalised word counts toward
 * distinct words, but only those of at least three code points that are not stop words are tallied
 * for frequency. The tallies are then sorted by count and code-point order and cut to the shown
 * maximum.
 */
#include "text/word_counter.h"

#include "common/unicode.h"
#include "common/digits.h"
#include "text/text_chars.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace tavindo {

// Compared against already normalised words, so an entry only excludes anything if it is
// lower-case and has no edge punctuation.
const std::array<const char*, 35> _STOP_WORDS = {"از",   "به",  "در",  "که",  "را",  "با",  "این", "آن",  "برای",
                                                 "های",  "ها",  "است", "شد",  "شده", "می",  "هم",  "یک",  "تا",
                                                 "بر",   "اما", "اگر", "یا",  "و",   "بود", "کرد", "کند", "دارد",
                                                 "باید", "نیز", "روی", "همه", "خود", "ما",  "من",  "او"};

namespace {

bool is_edge_punctuation(char16_t c) {
    switch (c) {
    case u'.':
    case u',':
    case 0x060C:
    case 0x061B:
    case u';':
    case u':':
    case u'!':
    case 0x061F:
    case u'?':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case 0x00AB:
    case 0x00BB:
    case u'"':
    case u'\'':
    case u'-':
    case 0x2014:
    case 0x2026:
        return true;
    default:
        return false;
    }
}

bool is_sentence_mark(char16_t c) {
    return c == u'.' || c == u'!' || c == 0x061F || c == u'?';
}

// A function-local static, built on first use; C++ makes its initialisation thread-safe, so the
// counter can run on any thread.
const QSet<QString>& stop_words() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : _STOP_WORDS)
            set.insert(QString::fromUtf8(w));
        return set;
    }();
    return words;
}

// Code-point order (QString's operator< compares UTF-16 units, which differs above U+FFFF).
bool code_point_less(const QString& a, const QString& b) {
    const QVector<uint> ca = code_points(a);
    const QVector<uint> cb = code_points(b);
    return std::lexicographical_compare(ca.begin(), ca.end(), cb.begin(), cb.end());
}

} // namespace

QString normalize_counted_word(const QString& word) {
    int begin = 0;
    int end = word.size();
    // A run made only of punctuation is stripped to an empty string; for example «سلام»، becomes
    // سلام.
    while (begin < end && is_edge_punctuation(word.at(begin).unicode()))
        ++begin;
    while (end > begin && is_edge_punctuation(word.at(end - 1).unicode()))
        --end;
    return word.mid(begin, end - begin).toLower();
}

WordCounterStats word_counter_stats(const QString& text) {
    WordCounterStats stats;
    const int n = text.size();
    QHash<QString, int> counts;
    QSet<QString> distinct;

    // Words, characters, lines and sentences in one pass.
    bool line_has_text = false;
    bool sentence_has_text = false;
    int word_start = -1;
    // Counts every whitespace-delimited run as a word, even one that normalises to empty (a lone
    // —). Only non-empty results reach the distinct and frequency tallies.
    auto end_word = [&](int end) {
        if (word_start < 0)
            return;
        ++stats.words;
        const QString word = normalize_counted_word(text.mid(word_start, end - word_start));
        word_start = -1;
        if (word.isEmpty())
            return;
        distinct.insert(word);
        if (code_point_count(word) >= FREQUENT_WORD_MIN_CHARS && !stop_words().contains(word))
            ++counts[word];
    };
    for (int i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // A low surrogate that follows a high surrogate is the second half of one code point. So
        // "a😀" has size 3 but counts 2 characters.
        const bool second_half = QChar::isLowSurrogate(c) && i > 0 && text.at(i - 1).isHighSurrogate();
        if (!second_half)
            ++stats.chars;
        if (c == u'\n') {
            stats.lines += line_has_text ? 1 : 0;
            line_has_text = false;
        }
        // Marks never set sentence_has_text, so a run like "!!" closes one sentence: "Hi!! Yo"
        // gives 2.
        if (is_sentence_mark(c)) {
            stats.sentences += sentence_has_text ? 1 : 0;
            sentence_has_text = false;
        }
        // Whitespace ends the current word and skips the text flags, so blank lines and spaces
        // alone never make a line or sentence count.
        if (is_whitespace(c)) {
            end_word(i);
            continue;
        }
        if (!second_half)
            ++stats.chars_no_spaces;
        if (word_start < 0)
            word_start = i;
        line_has_text = true;
        if (!is_sentence_mark(c))
            sentence_has_text = true;
    }
    // Flushes the last word, line and sentence, since the text need not end with whitespace, a
    // line feed or a mark.
    end_word(n);
    stats.lines += line_has_text ? 1 : 0;
    stats.sentences += sentence_has_text ? 1 : 0;

    // Paragraphs: separated by a line feed, any whitespace, and a line feed.
    bool paragraph_has_text = false;
    // At a line feed, scans the following whitespace. If another line feed appears, the whole
    // blank region closes the paragraph and scanning resumes after the last feed. A single line
    // feed just falls through as whitespace, so "a\n \nb" gives 2 paragraphs and "a\nb" gives 1.
    for (int i = 0; i < n;) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\n') {
            int j = i + 1;
            int last_feed = -1;
            while (j < n && is_whitespace(text.at(j).unicode())) {
                if (text.at(j) == QLatin1Char('\n'))
                    last_feed = j;
                ++j;
            }
            if (last_feed >= 0) {
                stats.paragraphs += paragraph_has_text ? 1 : 0;
                paragraph_has_text = false;
                i = last_feed + 1;
                continue;
            }
        }
        if (!is_whitespace(c))
            paragraph_has_text = true;
        ++i;
    }
    stats.paragraphs += paragraph_has_text ? 1 : 0;

    stats.unique_words = distinct.size();
    // Ceiling division: 201 words give (201 + 199) / 200 = 2 minutes, and 0 words give 0.
    stats.reading_minutes = (stats.words + READING_WORDS_PER_MINUTE - 1) / READING_WORDS_PER_MINUTE;

    std::vector<WordFrequency> all;
    all.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        all.push_back({it.key(), it.value()});
    // The code-point tie-break makes the order independent of QHash's unspecified iteration order.
    std::sort(all.begin(), all.end(), [](const WordFrequency& a, const WordFrequency& b) {
        return a.count != b.count ? a.count > b.count : code_point_less(a.word, b.word);
    });
    if (all.size() > size_t(FREQUENT_WORDS_SHOWN))
        all.resize(size_t(FREQUENT_WORDS_SHOWN));
    stats.frequent = std::move(all);
    return stats;
}

QString frequent_words_text(const std::vector<WordFrequency>& frequent) {
    if (frequent.empty())
        return QStringLiteral("—");
    QStringList parts;
    for (const WordFrequency& f : frequent)
        parts << QStringLiteral("%1 (%2)").arg(f.word, QString::number(f.count));
    // Digit conversion runs on the whole joined string, so it reaches the word text as well as the
    // counts.
    return persianize_digits(parts.join(QStringLiteral("   •   ")));
}

} // namespace tavindo
