// From the engine's words to the document's text: letters and punctuation as Persian writes them, the final
// punctuation of a right-to-left line back at its end, words the engine split joined again where the
// dictionary knows the whole word, lines joined into paragraphs, and the text-cleaning passes.
#include "ocr/ocr.h"

#include "common/user_error.h"
#include "text/text_clean.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include <hunspell/hunspell.hxx>

namespace tavindo {

namespace {

constexpr char16_t ZWNJ = 0x200C;

// The Persian word list of the spelling dictionary (myspell-fa), loaded once; absent when not installed
// (the words are then left as the engine read them).
class Dictionary {
public:
    static Dictionary& instance() {
        static Dictionary* d = new Dictionary; // never destroyed: worker threads may outlive statics
        return *d;
    }
    bool has(const QString& word) {
        std::call_once(loaded_, [this] { load(); });
        if (!hunspell_ || word.isEmpty())
            return false;
        const std::string utf8 = word.toStdString();
        std::lock_guard<std::mutex> lock(mutex_);
        return hunspell_->spell(utf8);
    }
    bool available() {
        std::call_once(loaded_, [this] { load(); });
        return bool(hunspell_);
    }

private:
    void load() {
        for (const char* base : {"/usr/share/hunspell/fa_IR", "/usr/share/hunspell/fa", "/usr/share/myspell/fa_IR"}) {
            const QString aff = QString::fromLatin1(base) + QStringLiteral(".aff");
            const QString dic = QString::fromLatin1(base) + QStringLiteral(".dic");
            if (QFileInfo(aff).isFile() && QFileInfo(dic).isFile()) {
                hunspell_ = std::make_unique<Hunspell>(aff.toLocal8Bit().constData(), dic.toLocal8Bit().constData());
                return;
            }
        }
    }
    std::once_flag loaded_;
    std::mutex mutex_;
    std::unique_ptr<Hunspell> hunspell_;
};

bool is_persian_letter(QChar ch) {
    const ushort u = ch.unicode();
    return (u >= 0x0621 && u <= 0x064A) || u == 0x067E || u == 0x0686 || u == 0x0698 || u == 0x06A9 || u == 0x06AF ||
           u == 0x06CC || u == 0x0622 || u == 0x06C0 || u == 0x0629;
}

// A word made only of Persian letters (and ZWNJ inside).
bool persian_word(const QString& word) {
    if (word.isEmpty())
        return false;
    for (const QChar ch : word)
        if (!is_persian_letter(ch) && ch.unicode() != ZWNJ)
            return false;
    return true;
}

// Punctuation that ends a sentence or clause: on a right-to-left line it belongs at the logical end.
bool closing_punctuation(const QString& word) {
    if (word.isEmpty())
        return false;
    for (const QChar ch : word)
        if (!QStringLiteral(".:!؟?،,؛;").contains(ch))
            return false;
    return true;
}

// Latin comma, semicolon and question mark in Persian text become "،", "؛" and "؟" (not between digits,
// where a comma groups thousands).
QString persian_punctuation(const QString& word) {
    QString out = word;
    for (int i = 0; i < out.size(); ++i) {
        const QChar ch = out.at(i);
        const bool digits_around = i > 0 && i + 1 < out.size() && out.at(i - 1).isDigit() && out.at(i + 1).isDigit();
        if (digits_around)
            continue;
        if (ch == QLatin1Char(','))
            out[i] = QChar(0x060C);
        else if (ch == QLatin1Char(';'))
            out[i] = QChar(0x061B);
        else if (ch == QLatin1Char('?'))
            out[i] = QChar(0x061F);
    }
    return out;
}

OcrWord joined(const OcrWord& a, const OcrWord& b, const QString& text) {
    OcrWord w;
    w.text = text;
    w.box = a.box.united(b.box);
    // The dictionary vouches for the whole word.
    w.confidence = std::max(std::min(a.confidence, b.confidence), OCR_DOUBTFUL_CONFIDENCE);
    return w;
}

// Endings the word list does not spell out for every word (it has "پیمانکار" but not "پیمانکاران").
const char16_t* const ENDINGS[] = {u"هایی", u"های", u"ها", u"ترین", u"تر",  u"ان",  u"ات",
                                   u"ای",   u"ی",   u"ام", u"اش",   u"مان", u"تان", u"شان"};

// The word, or its stem before a common ending (with or without ZWNJ), is in the dictionary.
bool known(Dictionary& dict, const QString& word) {
    if (dict.has(word))
        return true;
    for (const char16_t* ending : ENDINGS) {
        const QString e = QString::fromUtf16(ending);
        if (word.size() < e.size() + 2 || !word.endsWith(e))
            continue;
        QString stem = word.left(word.size() - e.size());
        if (stem.endsWith(QChar(ZWNJ)))
            stem.chop(1);
        if (stem.size() >= 2 && dict.has(stem))
            return true;
    }
    return false;
}

// Joins neighbours the engine split inside a word: "پیما" + "نکاران" → "پیمانکاران", "گزارش" + "ها" →
// "گزارش‌ها". Only when the whole is a dictionary word and one of the pieces is not.
void repair_words(QList<OcrWord>& words, bool right_to_left) {
    Dictionary& dict = Dictionary::instance();
    if (!dict.available() || words.size() < 2)
        return;
    // The space between two neighbours, and the line's usual space between words: a split inside a word
    // leaves a narrower gap than a space.
    auto gap = [&](int i) {
        return right_to_left ? words[i].box.left() - words[i + 1].box.right()
                             : words[i + 1].box.left() - words[i].box.right();
    };
    QList<int> gaps;
    for (int i = 0; i + 1 < words.size(); ++i)
        gaps.append(gap(i));
    std::sort(gaps.begin(), gaps.end());
    const int usual = gaps.at(gaps.size() / 2);
    for (int i = 0; i + 1 < words.size();) {
        const QString a = words[i].text;
        const QString b = words[i + 1].text;
        if (!persian_word(a) || !persian_word(b)) {
            ++i;
            continue;
        }
        const bool a_known = known(dict, a);
        const bool b_known = known(dict, b);
        if ((a_known && b_known) || (words.size() > 2 && gap(i) >= usual * 0.75)) {
            ++i;
            continue;
        }
        QString whole;
        if (known(dict, a + b))
            whole = a + b;
        else if (known(dict, a + QChar(ZWNJ) + b))
            whole = a + QChar(ZWNJ) + b;
        if (whole.isEmpty()) {
            ++i;
            continue;
        }
        words[i] = joined(words[i], words[i + 1], whole);
        words.removeAt(i + 1);
    }
}

TextCleanOptions cleaning_options(const OcrOptions& options) {
    TextCleanOptions clean;
    clean.remove_links = false; // addresses on a letter are part of its text
    clean.arabic_to_persian = true;
    clean.fix_yeh_kaf = true;
    clean.convert_digits = !options.latin_digits;
    clean.latinize_digits = options.latin_digits;
    clean.fix_zwnj = true;
    clean.collapse_spaces = true;
    clean.fix_punctuation_spacing = true;
    clean.unify_quotes = true;
    clean.collapse_blank_lines = true;
    clean.trim_lines = true;
    return clean;
}

int median_height(const QList<OcrLine>& lines) {
    QList<int> heights;
    for (const OcrLine& l : lines)
        heights.append(l.box.height());
    if (heights.isEmpty())
        return 0;
    std::sort(heights.begin(), heights.end());
    return heights.at(heights.size() / 2);
}

} // namespace

bool _ocr_dictionary_has(const QString& word) {
    return Dictionary::instance().has(word);
}

QString _ocr_compose_text(QList<OcrLine>& lines, const OcrOptions& options) {
    const TextCleanOptions clean = cleaning_options(options);
    for (OcrLine& line : lines) {
        QList<OcrWord>& words = line.words;
        const bool persian_line = line.right_to_left;
        for (OcrWord& w : words) {
            w.text = arabic_to_persian(w.text);
            if (persian_line)
                w.text = persian_punctuation(w.text);
        }
        // A sentence's final mark read at the start of a right-to-left line (it stands at the line's left,
        // where the line ends): back to the end.
        if (persian_line) {
            while (words.size() > 1 && closing_punctuation(words.first().text) &&
                   words.first().box.center().x() < words.last().box.center().x()) {
                OcrWord mark = words.takeFirst();
                words.last().text += mark.text;
                words.last().box = words.last().box.united(mark.box);
            }
        }
        repair_words(words, line.right_to_left);
        QStringList texts;
        for (const OcrWord& w : words)
            texts.append(w.text);
        line.text = process_text(texts.join(QLatin1Char(' ')), clean);
    }

    // Paragraphs: a line continues the one above when that one runs to the block's far margin and the gap
    // between them is an ordinary line gap; a wide gap leaves an empty line.
    int block_left = INT_MAX, block_right = INT_MIN;
    for (const OcrLine& l : lines) {
        block_left = std::min(block_left, l.box.left());
        block_right = std::max(block_right, l.box.right());
    }
    const int width = std::max(1, block_right - block_left);
    const int height = std::max(1, median_height(lines));
    QString text;
    for (int i = 0; i < lines.size(); ++i) {
        OcrLine& line = lines[i];
        if (line.text.isEmpty())
            continue;
        if (i == 0 || text.isEmpty()) {
            line.starts_paragraph = true;
            text += line.text;
            continue;
        }
        const OcrLine& prev = lines[i - 1];
        const int gap = line.box.top() - prev.box.bottom();
        const bool prev_full = prev.right_to_left ? prev.box.left() <= block_left + width / 12
                                                  : prev.box.right() >= block_right - width / 12;
        const bool starts_at_margin = line.right_to_left ? line.box.right() >= block_right - width / 25
                                                         : line.box.left() <= block_left + width / 25;
        const bool ends_sentence = prev.text.endsWith(QLatin1Char(':'));
        const bool continues =
            prev_full && starts_at_margin && !ends_sentence && gap < height && prev.right_to_left == line.right_to_left;
        line.starts_paragraph = !continues;
        if (continues)
            text += QLatin1Char(' ');
        else
            text += gap > height * 1.5 ? QStringLiteral("\n\n") : QStringLiteral("\n");
        text += line.text;
    }
    return process_text(text, clean);
}

} // namespace tavindo
