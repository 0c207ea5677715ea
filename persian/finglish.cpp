// Finglish to Persian: tokens, word layers (context, user words, built-in words, skeleton index, letters)
// and the joining of bound parts.
#include "persian/finglish.h"

#include <QRegularExpression>

namespace tavindo {

namespace {

// The zero-width non-joiner. It is stripped before bound parts are recognised, and it is put
// between a word and a bound part that joins it.
const QChar ZWNJ(0x200C);

// A bound part's Latin spelling and the Persian text that replaces it when a word is split into
// candidates.
struct Affix {
    QString latin;
    QString persian;
};

// The Persian forms end with a zero-width non-joiner, so the prefix stays apart from the core
// after it. "nemi" does not start with "mi", so a word beginning with "nemi" only gets the "nemi"
// split.
const QVector<Affix> FINGLISH_PREFIXES = {
    {QStringLiteral("nemi"), QStringLiteral("نمی\u200c")},
    {QStringLiteral("mi"), QStringLiteral("می\u200c")},
};

// Candidates are built in table order and the first one a layer answers wins, so earlier entries
// are preferred. The plural and comparative forms begin with a zero-width non-joiner and stay
// detached, while the possessive endings attach straight to the core.
const QVector<Affix> FINGLISH_SUFFIXES = {
    {QStringLiteral("tarin"), QStringLiteral("\u200cترین")},
    {QStringLiteral("haye"), QStringLiteral("\u200cهای")},
    {QStringLiteral("haaye"), QStringLiteral("\u200cهای")},
    {QStringLiteral("haii"), QStringLiteral("\u200cهایی")},
    {QStringLiteral("hai"), QStringLiteral("\u200cهایی")},
    {QStringLiteral("ha"), QStringLiteral("\u200cها")},
    {QStringLiteral("tar"), QStringLiteral("\u200cتر")},
    {QStringLiteral("eshan"), QStringLiteral("شان")},
    {QStringLiteral("etan"), QStringLiteral("تان")},
    {QStringLiteral("eman"), QStringLiteral("مان")},
    {QStringLiteral("ash"), QStringLiteral("ش")},
    {QStringLiteral("esh"), QStringLiteral("ش")},
    {QStringLiteral("am"), QStringLiteral("م")},
    {QStringLiteral("at"), QStringLiteral("ت")},
};

// Only these three marks are tokenised as punctuation. Each is replaced by its Persian form and
// clears the context word.
const QHash<QChar, QString> FINGLISH_PUNCT = {{QLatin1Char(','), QStringLiteral("،")},
                                              {QLatin1Char(';'), QStringLiteral("؛")},
                                              {QLatin1Char('?'), QStringLiteral("؟")}};

// Endings stripped with no Persian replacement. Longer ones come first, so for "ketabeye" the core
// "ketab" is tried before "ketabe" and "ketabey".
const QStringList EZAFE_ENDINGS = {QStringLiteral("eye"), QStringLiteral("ye"), QStringLiteral("ey"),
                                   QStringLiteral("e")};
// A word ending in "em" that begins with one of these also gets candidates for the same word
// ending in "im". For example, "mikonem" is tried as "mikonim" first.
const QStringList VERB_PREFIX_HINTS = {QStringLiteral("mi"), QStringLiteral("nemi"), QStringLiteral("be"),
                                       QStringLiteral("na"), QStringLiteral("ne"),   QStringLiteral("bo")};

// Applied in order and before repeated letters are collapsed. This way "ee" becomes "i" instead of
// collapsing to a lone "e" that the skeleton would drop.
const QVector<QPair<QString, QString>> LATIN_VOWEL_PAIRS = {
    {QStringLiteral("aa"), QStringLiteral("a")}, {QStringLiteral("ee"), QStringLiteral("i")},
    {QStringLiteral("ii"), QStringLiteral("i")}, {QStringLiteral("ei"), QStringLiteral("i")},
    {QStringLiteral("ey"), QStringLiteral("i")}, {QStringLiteral("ay"), QStringLiteral("i")},
    {QStringLiteral("ai"), QStringLiteral("i")}, {QStringLiteral("oo"), QStringLiteral("u")},
    {QStringLiteral("ou"), QStringLiteral("u")}, {QStringLiteral("uu"), QStringLiteral("u")},
};
// Maps digraphs to the single symbols persian_symbols gives the matching letters (C, X, Q, S, J).
// "tch" precedes "ch" so it is not left as "t" plus "C".
const QVector<QPair<QString, QString>> LATIN_DIGRAPHS = {
    {QStringLiteral("tch"), QStringLiteral("C")}, {QStringLiteral("kh"), QStringLiteral("X")},
    {QStringLiteral("gh"), QStringLiteral("Q")},  {QStringLiteral("ch"), QStringLiteral("C")},
    {QStringLiteral("sh"), QStringLiteral("S")},  {QStringLiteral("zh"), QStringLiteral("J")},
    {QStringLiteral("ph"), QStringLiteral("f")},  {QStringLiteral("ck"), QStringLiteral("k")},
};

// Checked at each position in table order, taking the first match, so "tch" comes before "ch".
// Doubled vowels here become long-vowel letters wherever they occur.
const QVector<QPair<QString, QString>> LETTER_DIGRAPHS = {
    {QStringLiteral("tch"), QStringLiteral("چ")}, {QStringLiteral("kh"), QStringLiteral("خ")},
    {QStringLiteral("gh"), QStringLiteral("ق")},  {QStringLiteral("ch"), QStringLiteral("چ")},
    {QStringLiteral("sh"), QStringLiteral("ش")},  {QStringLiteral("zh"), QStringLiteral("ژ")},
    {QStringLiteral("ph"), QStringLiteral("ف")},  {QStringLiteral("ck"), QStringLiteral("ک")},
    {QStringLiteral("aa"), QStringLiteral("ا")},  {QStringLiteral("oo"), QStringLiteral("و")},
    {QStringLiteral("ou"), QStringLiteral("و")},  {QStringLiteral("ee"), QStringLiteral("ی")},
    {QStringLiteral("ii"), QStringLiteral("ی")},
};

// Spelling of a vowel at the start of a word, carried by alef. Any other character gives an empty
// result, so the caller falls through to its next rule.
QString letter_initial(QChar c) {
    switch (c.unicode()) {
    case 'a':
    case 'e':
    case 'o':
        return QStringLiteral("ا");
    case 'i':
        return QStringLiteral("ای");
    case 'u':
        return QStringLiteral("او");
    default:
        return {};
    }
}

// Spelling of a vowel at the end of a word, where a final "e" is written as he. Any other
// character gives an empty result.
QString letter_final(QChar c) {
    switch (c.unicode()) {
    case 'a':
        return QStringLiteral("ا");
    case 'e':
        return QStringLiteral("ه");
    case 'o':
    case 'u':
        return QStringLiteral("و");
    case 'i':
        return QStringLiteral("ی");
    default:
        return {};
    }
}

// Letters written mid-word. "i" and "u" are here because inside a word they become ye and vav; the
// caller drops "a", "e" and "o" before reaching this table. "x" becomes two letters.
const QHash<QChar, QString>& letter_consonants() {
    static const QHash<QChar, QString> table = {
        {'b', QStringLiteral("ب")}, {'p', QStringLiteral("پ")}, {'t', QStringLiteral("ت")},
        {'s', QStringLiteral("س")}, {'j', QStringLiteral("ج")}, {'h', QStringLiteral("ه")},
        {'d', QStringLiteral("د")}, {'z', QStringLiteral("ز")}, {'r', QStringLiteral("ر")},
        {'f', QStringLiteral("ف")}, {'q', QStringLiteral("ق")}, {'k', QStringLiteral("ک")},
        {'g', QStringLiteral("گ")}, {'l', QStringLiteral("ل")}, {'m', QStringLiteral("م")},
        {'n', QStringLiteral("ن")}, {'v', QStringLiteral("و")}, {'w', QStringLiteral("و")},
        {'y', QStringLiteral("ی")}, {'c', QStringLiteral("س")}, {'x', QStringLiteral("کس")},
        {'i', QStringLiteral("ی")}, {'u', QStringLiteral("و")}, {'\'', QStringLiteral("ء")},
    };
    return table;
}

// Persian letter -> skeleton symbol; letters absent here are dropped.
const QHash<QChar, QChar>& persian_symbols() {
    // Letters with one sound share one symbol, so a single Latin skeleton matches every spelling
    // of that sound. The lambda runs once, on the first call.
    static const QHash<QChar, QChar> table = [] {
        const QVector<QPair<QString, char>> groups = {
            {QStringLiteral("ب"), 'b'},    {QStringLiteral("پ"), 'p'},  {QStringLiteral("تط"), 't'},
            {QStringLiteral("ثسص"), 's'},  {QStringLiteral("ج"), 'j'},  {QStringLiteral("چ"), 'C'},
            {QStringLiteral("حهة"), 'h'},  {QStringLiteral("خ"), 'X'},  {QStringLiteral("د"), 'd'},
            {QStringLiteral("ذزضظ"), 'z'}, {QStringLiteral("ر"), 'r'},  {QStringLiteral("ژ"), 'J'},
            {QStringLiteral("ش"), 'S'},    {QStringLiteral("غق"), 'Q'}, {QStringLiteral("ف"), 'f'},
            {QStringLiteral("کك"), 'k'},   {QStringLiteral("گ"), 'g'},  {QStringLiteral("ل"), 'l'},
            {QStringLiteral("م"), 'm'},    {QStringLiteral("ن"), 'n'},  {QStringLiteral("یئي"), 'Y'},
        };
        QHash<QChar, QChar> t;
        for (const auto& group : groups)
            for (QChar c : group.first)
                t.insert(c, QLatin1Char(group.second));
        return t;
    }();
    return table;
}

// Folds the circumflexed vowels the tokeniser accepts into plain vowels for skeletons.
// _finglish_letters instead turns them into doubled vowels.
QString fold_circumflex(QString s) {
    s.replace(QChar(0xE2), QLatin1Char('a'));
    s.replace(QChar(0xEE), QLatin1Char('i'));
    s.replace(QChar(0xFB), QLatin1Char('u'));
    return s;
}

// Keeps one character of each run of equal characters, so "hammam" becomes "hamam" and a doubled
// consonant gives the same skeleton as a single one.
QString _collapse(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (out.isEmpty() || out.back() != c)
            out += c;
    }
    return out;
}

// An acronym (PDF, USB): two or more characters, letters present and none of them lowercase.
bool is_acronym(const QString& token) {
    if (token.size() < 2)
        return false;
    bool letter = false;
    for (QChar c : token) {
        // A single lowercase character disqualifies the token, so "PDF" stays Latin while "Pdf" is
        // converted as a word.
        if (c.isLower())
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

// Callers pass only ASCII digit runs. Each digit is shifted onto the extended Arabic-Indic digits
// starting at U+06F0, so "7" becomes U+06F7.
QString persian_digits(const QString& digits) {
    QString out = digits;
    for (QChar& c : out)
        c = QChar(0x06F0 + (c.unicode() - '0'));
    return out;
}

const QHash<QString, QString>& context_table() {
    // Keyed by previous word, one space, then the word, which is the shape _finglish_word looks up
    // with both parts lowercased. Only lowercase entries can match, and for a repeated pair the
    // later entry overwrites the earlier one.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const FinglishContextEntry& e : FINGLISH_CONTEXT)
            t.insert(e.previous + QLatin1Char(' ') + e.word, e.persian);
        return t;
    }();
    return table;
}

// Works on the bare text, with no non-joiner and no trailing punctuation. The plural and
// comparative forms must match exactly, while the compound second halves also match any longer
// word starting with them.
bool is_bound_part(const QString& bare) {
    static const QStringList exact = {QStringLiteral("تر"), QStringLiteral("ترین"), QStringLiteral("ها"),
                                      QStringLiteral("های"), QStringLiteral("هایی")};
    static const QStringList starts = {QStringLiteral("ریزی"), QStringLiteral("بندی"), QStringLiteral("سازی"),
                                       QStringLiteral("افزار")};
    if (exact.contains(bare))
        return true;
    for (const QString& s : starts) {
        if (bare.startsWith(s))
            return true;
    }
    return false;
}

// Layers 4 to 6 over a list of candidates; empty when none answers.
QString answer_from_candidates(const QVector<FinglishCandidate>& candidates, const FinglishMapping& user) {
    // Each layer tries every candidate before the next layer runs. So a user word for a stripped
    // core beats a built-in word for the whole token.
    if (!user.isEmpty()) {
        for (const FinglishCandidate& c : candidates) {
            auto it = user.constFind(c.core);
            if (it != user.constEnd())
                return c.prefix + *it + c.suffix;
        }
    }
    const FinglishMapping& words = finglish_builtin_words();
    for (const FinglishCandidate& c : candidates) {
        auto it = words.constFind(c.core);
        if (it != words.constEnd())
            return c.prefix + *it + c.suffix;
    }
    const QHash<QString, QString>& index = finglish_index();
    for (const FinglishCandidate& c : candidates) {
        // Cores go through the same skeleton as the vocabulary; "khaneh" gives "Xn". A skeleton
        // under two symbols can never match, because _build_index stores none.
        const QString skeleton = _latin_skeleton(c.core);
        if (skeleton.size() < 2)
            continue;
        auto it = index.constFind(skeleton);
        if (it != index.constEnd())
            return c.prefix + *it + c.suffix;
    }
    return {};
}

} // namespace

const FinglishMapping& finglish_builtin_words() {
    // On a repeated Finglish key the first pair in FINGLISH_WORDS is kept, whereas a plain insert
    // would keep the last. The table is built once, on the first call.
    static const FinglishMapping table = [] {
        FinglishMapping t;
        t.reserve(FINGLISH_WORDS.size());
        for (const auto& pair : FINGLISH_WORDS) {
            if (!t.contains(pair.first))
                t.insert(pair.first, pair.second);
        }
        return t;
    }();
    return table;
}

// Each word gets its skeleton with a final he dropped; "خانه" gives "Xn". When the he follows
// alef, vav or ye, a second skeleton keeps it. A skeleton already claimed by an earlier word is
// not replaced, and skeletons under two symbols are skipped.
QHash<QString, QString> _build_index(const QString& vocabulary) {
    QHash<QString, QString> index;
    const QStringList words = vocabulary.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        QStringList skeletons{_persian_skeleton(word)};
        if (_has_consonant_final_h(word))
            skeletons << _persian_skeleton(word, true);
        for (const QString& skeleton : skeletons) {
            if (skeleton.size() >= 2 && !index.contains(skeleton))
                index.insert(skeleton, word);
        }
    }
    return index;
}

const QHash<QString, QString>& finglish_index() {
    static const QHash<QString, QString> index = _build_index(FINGLISH_VOCAB);
    return index;
}

QString _latin_skeleton(const QString& core) {
    // The steps run in this order: vowel pairs, "iy"/"yi", collapsing repeats, digraphs, the final
    // e, then the symbols. Tracing "salaam": "aa" becomes "a" giving "salam", and dropping the
    // vowels leaves "slm".
    QString s = fold_circumflex(core.toLower());
    for (const auto& pair : LATIN_VOWEL_PAIRS)
        s.replace(pair.first, pair.second);
    s.replace(QStringLiteral("iy"), QStringLiteral("i"));
    s.replace(QStringLiteral("yi"), QStringLiteral("i"));
    s = _collapse(s);
    for (const auto& pair : LATIN_DIGRAPHS)
        s.replace(pair.first, pair.second);
    // A final "eh" or "e" stands for the final he that _persian_skeleton drops. So "khaneh" and
    // "khane" both reach "Xan" before the vowels go.
    if (s.endsWith(QLatin1String("eh")))
        s.chop(2);
    else if (s.endsWith(QLatin1Char('e')))
        s.chop(1);
    QString out;
    out.reserve(s.size());
    // Short vowels, v, w, apostrophe and hyphen drop out because their Persian letters have no
    // symbol. i and y meet ye as "Y", c joins s, and q joins the shared gh/q symbol "Q".
    for (QChar c : s) {
        switch (c.unicode()) {
        case 'a':
        case 'e':
        case 'o':
        case 'u':
        case 'v':
        case 'w':
        case '\'':
        case '-':
            break;
        case 'i':
        case 'y':
            out += QLatin1Char('Y');
            break;
        case 'c':
            out += QLatin1Char('s');
            break;
        case 'q':
            out += QLatin1Char('Q');
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString _persian_skeleton(const QString& word, bool keep_final_h) {
    QString w;
    w.reserve(word.size());
    for (QChar c : word) {
        const ushort u = c.unicode();
        // Skips the Arabic short-vowel marks U+064B to U+0652 and the zero-width non-joiner.
        if ((u >= 0x064B && u <= 0x0652) || u == 0x200C)
            continue;
        w += c;
    }
    // A final he is dropped only in words of three or more letters. _build_index asks for a kept
    // he to produce its second skeleton.
    if (!keep_final_h && w.endsWith(QChar(0x0647)) && w.size() > 2)
        w.chop(1);
    const QHash<QChar, QChar>& symbols = persian_symbols();
    QString out;
    out.reserve(w.size());
    for (QChar c : w) {
        auto it = symbols.constFind(c);
        if (it != symbols.constEnd())
            out += *it;
    }
    // Runs of the ye symbol shrink to one, matching "ii", "iy" and "yi" on the Latin side.
    while (out.contains(QLatin1String("YY")))
        out.replace(QStringLiteral("YY"), QStringLiteral("Y"));
    return out;
}

bool _has_consonant_final_h(const QString& word) {
    QString w = word;
    w.remove(ZWNJ);
    // Requires at least three letters, ignoring non-joiners, with a final he after alef, vav or
    // Persian ye. "راه" qualifies: its default skeleton "r" is too short to store, while the
    // kept-he skeleton "rh" matches "rah".
    if (w.size() < 3 || !w.endsWith(QChar(0x0647)))
        return false;
    const QChar before = w.at(w.size() - 2);
    return before == QChar(0x0627) || before == QChar(0x0648) || before == QChar(0x06CC);
}

QVector<FinglishCandidate> _decompositions(const QString& word) {
    QVector<FinglishCandidate> out;
    // The whole word always comes first. The splits follow in a fixed order that sets their
    // priority: prefix with suffix, suffix only, prefix only, then stripped ezafe endings.
    out.append({QString(), word, QString()});
    const int n = word.size();
    for (const Affix& p : FINGLISH_PREFIXES) {
        if (!word.startsWith(p.latin))
            continue;
        for (const Affix& s : FINGLISH_SUFFIXES) {
            if (!word.endsWith(s.latin))
                continue;
            const int middle = n - p.latin.size() - s.latin.size();
            if (middle >= 2)
                out.append({p.persian, word.mid(p.latin.size(), middle), s.persian});
        }
    }
    for (const Affix& s : FINGLISH_SUFFIXES) {
        // A suffix-only split needs a core of at least three letters, while the other splits allow
        // two.
        if (word.endsWith(s.latin) && n - s.latin.size() >= 3)
            out.append({QString(), word.left(n - s.latin.size()), s.persian});
    }
    for (const Affix& p : FINGLISH_PREFIXES) {
        if (word.startsWith(p.latin) && n - p.latin.size() >= 2)
            out.append({p.persian, word.mid(p.latin.size()), QString()});
    }
    for (const QString& e : EZAFE_ENDINGS) {
        if (word.endsWith(e) && n - e.size() >= 2)
            out.append({QString(), word.left(n - e.size()), QString()});
    }
    return out;
}

QString _finglish_letters(const QString& word) {
    // Circumflexed vowels become doubled vowels so that LETTER_DIGRAPHS writes them as long-vowel
    // letters.
    QString w = word.toLower();
    w.replace(QChar(0xE2), QStringLiteral("aa"));
    w.replace(QChar(0xEE), QStringLiteral("ee"));
    w.replace(QChar(0xFB), QStringLiteral("oo"));
    const QHash<QChar, QString>& consonants = letter_consonants();
    QString out;
    const int n = w.size();
    int i = 0;
    while (i < n) {
        bool matched = false;
        for (const auto& d : LETTER_DIGRAPHS) {
            // Digraphs take precedence over every single-letter rule, including the word-start and
            // word-end forms.
            if (QStringView(w).mid(i).startsWith(d.first)) {
                out += d.second;
                i += d.first.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QChar c = w.at(i);
        QString initial, final;
        // The start is checked before the end, so a one-letter vowel word takes its initial form.
        // Tracing "khoda": "kh" gives خ, the inner "o" is dropped, "d" gives د and the final "a"
        // gives ا, so the result is خدا.
        if (i == 0 && !(initial = letter_initial(c)).isEmpty()) {
            out += initial;
        } else if (i == n - 1 && !(final = letter_final(c)).isEmpty()) {
            out += final;
        } else if (c == QLatin1Char('a') || c == QLatin1Char('e') || c == QLatin1Char('o')) {
            // short vowels are not written inside a word
        } else {
            auto it = consonants.constFind(c);
            // Characters with no entry are copied unchanged.
            out += it != consonants.constEnd() ? *it : QString(c);
        }
        ++i;
    }
    return out;
}

QString _finglish_word(const QString& word_in, const QString& previous, const FinglishMapping& user) {
    // Lowercasing lets the lowercase-keyed context, user and built-in tables match however the
    // token was typed.
    const QString word = word_in.toLower();
    // previous is the word token before this one; finglish_to_persian clears it after punctuation,
    // digits and acronyms. So a context entry only applies to two words in a row.
    auto ctx = context_table().constFind(previous.toLower() + QLatin1Char(' ') + word);
    if (ctx != context_table().constEnd())
        return *ctx;
    // A user entry for the whole lowercased token answers before any split is tried.
    if (!user.isEmpty()) {
        auto it = user.constFind(word);
        if (it != user.constEnd())
            return *it;
    }
    QVector<FinglishCandidate> candidates;
    // For a verb-like word ending in "em", the candidates of its "im" form come first and its own
    // follow. "mikonem" therefore tries "mikonim" and its splits before "mikonem".
    if (word.endsWith(QLatin1String("em"))) {
        for (const QString& hint : VERB_PREFIX_HINTS) {
            if (word.startsWith(hint)) {
                candidates = _decompositions(word.left(word.size() - 2) + QStringLiteral("im"));
                break;
            }
        }
    }
    candidates += _decompositions(word);
    const QString answer = answer_from_candidates(candidates, user);
    // When no layer answers, the word is spelled letter by letter, so there is always a result.
    return answer.isEmpty() ? _finglish_letters(word) : answer;
}

QString _join_bound_parts(const QString& text) {
    // Only spaces and tabs separate words; newlines stay inside the neighbouring word's text.
    static const QRegularExpression separators(QStringLiteral("[ \\t]+"));
    // Stripped from the end of a word before testing it, so "ها،" still counts as a bound part.
    static const QString trailing = QStringLiteral("،؛؟.!:«»\"'()");
    QString out;
    out.reserve(text.size());
    QString previous_word;
    int pos = 0;
    bool first = true;
    // Each word after the first is written after its separator. A bound part replaces the
    // separator with a non-joiner when the text so far ends in a letter from U+0600 to U+06FF.
    // previous_word then grows to include it, so "کتاب ها" joins and a further bound part joins
    // too.
    auto take_word = [&](const QString& word, const QString& separator) {
        if (!first) {
            QString bare = word;
            bare.remove(ZWNJ);
            while (!bare.isEmpty() && trailing.contains(bare.back()))
                bare.chop(1);
            const bool joins = is_bound_part(bare) && !previous_word.isEmpty() &&
                               previous_word.back().unicode() >= 0x0600 && previous_word.back().unicode() <= 0x06FF;
            out += joins ? QString(ZWNJ) : separator;
            previous_word = joins ? previous_word + word : word;
        } else {
            // The first word never joins. A leading separator makes it empty, and an empty
            // previous word blocks the next join.
            previous_word = word;
        }
        out += word;
        first = false;
    };
    QString separator;
    // Each match closes the word before it. The matched whitespace is kept and written before the
    // following word, and the text after the last match becomes the final word.
    QRegularExpressionMatchIterator it = separators.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        take_word(text.mid(pos, m.capturedStart() - pos), separator);
        separator = m.captured();
        pos = m.capturedEnd();
    }
    take_word(text.mid(pos), separator);
    return out;
}

QString finglish_to_persian(const QString& text_in, const FinglishMapping& user) {
    // Removes spaces or tabs between a lowercase letter and a standalone "i", so "ketab i" becomes
    // the single token "ketabi".
    static const QRegularExpression lone_i(QStringLiteral("(?<=[a-z])[ \\t]+(?=i(?![A-Za-z]))"));
    // A token is a run of Latin letters (plus the circumflexed vowels and apostrophe), a run of
    // ASCII digits, or one of three punctuation marks. Text between tokens is copied unchanged.
    static const QRegularExpression tokens(QStringLiteral("[A-Za-z\u00e2\u00ee\u00fb']+|[0-9]+|[,;?]"));
    QString text = text_in;
    text.replace(lone_i, QString());

    QString out;
    out.reserve(text.size() + text.size() / 2);
    QString previous;
    int pos = 0;
    QRegularExpressionMatchIterator it = tokens.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        const QString token = m.captured();
        const QChar first = token.at(0);
        // Tests run in order: punctuation, digits, acronyms, then words. Every non-word token
        // clears the context word.
        if (token.size() == 1 && FINGLISH_PUNCT.contains(first)) {
            out += FINGLISH_PUNCT.value(first);
            previous.clear();
        } else if (first.unicode() >= '0' && first.unicode() <= '9') {
            out += persian_digits(token);
            previous.clear();
        } else if (is_acronym(token)) {
            out += token;
            previous.clear();
        } else {
            out += _finglish_word(token, previous, user);
            previous = token;
        }
    }
    out += QStringView(text).mid(pos);
    // Joining runs on the converted text, so a bound part from any layer, not only from splitting,
    // joins the Persian word before it.
    return _join_bound_parts(out);
}

} // namespace tavindo
