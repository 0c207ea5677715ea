#include "spell/spell_checker.h"
#include "spell/spell_letters.h"

#include "common/unicode.h"
#include "text/text_chars.h"
#include "text/text_clean.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <algorithm>
#include <hunspell.hxx>

namespace tavindo {

const std::array<SpellFaultInfo, 5> SPELL_FAULTS = {{
    {SpellFault::None, "none", "درست"},
    {SpellFault::Unknown, "unknown", "واژه ناشناخته"},
    {SpellFault::ArabicLetters, "arabic_letters", "حرف عربی"},
    {SpellFault::MissingZwnj, "missing_zwnj", "نیم‌فاصله لازم است"},
    {SpellFault::ExtraZwnj, "extra_zwnj", "نیم‌فاصله زائد"},
}};

namespace {
// Longer than any word of the language (the longest in the dictionary have about 25 letters).
constexpr int LONGEST_WORD = 40;
} // namespace

const SpellFaultInfo& spell_fault_info(SpellFault fault) {
    for (const SpellFaultInfo& info : SPELL_FAULTS) {
        if (info.fault == fault)
            return info;
    }
    return SPELL_FAULTS[1];
}

ordered_json SpellIssue::to_dict() const {
    ordered_json list = ordered_json::array();
    for (const QString& s : suggestions)
        list.push_back(s.toStdString());
    return ordered_json{{"start", start},
                        {"length", length},
                        {"word", word.toStdString()},
                        {"fault", spell_fault_info(fault).key},
                        {"suggestions", list}};
}

using namespace spell_detail;

namespace {
const QString& zwnj() {
    static const QString z = QString(QChar(ZWNJ));
    return z;
}

QString from_utf16(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The prefixes the cleaning rules join with a ZWNJ ("می", "نمی", "بی").
const QStringList& zwnj_prefixes() {
    static const QStringList list = [] {
        QStringList out;
        for (const char16_t* p : _ZWNJ_PREFIXES)
            out << from_utf16(p);
        return out;
    }();
    return list;
}

// Endings written after a ZWNJ: the cleaning rules' suffixes and the enclitic verb forms.
const QSet<QString>& zwnj_suffixes() {
    static const QSet<QString> set = [] {
        QSet<QString> out;
        for (const char16_t* s : _ZWNJ_SUFFIXES)
            out.insert(from_utf16(s));
        for (const char16_t* s : {u"ای", u"ایم", u"اید", u"اند", u"است", u"ی", u"ترینی", u"هایی"})
            out.insert(from_utf16(s));
        return out;
    }();
    return set;
}

// Plural endings: written after a ZWNJ (the rules), so "کتابها" is a missing ZWNJ. Longest first.
const QStringList& plural_endings() {
    static const QStringList list = {QStringLiteral("هایمان"), QStringLiteral("هایتان"), QStringLiteral("هایشان"),
                                     QStringLiteral("هایی"),   QStringLiteral("هایم"),   QStringLiteral("هایت"),
                                     QStringLiteral("هایش"),   QStringLiteral("های"),    QStringLiteral("ها")};
    return list;
}

// Endings that, written apart after a space, belong to the word before ("کتاب ها", "بزرگ تر").
const QSet<QString>& spaced_endings() {
    static const QSet<QString> set = [] {
        QSet<QString> out;
        for (const QString& s : plural_endings())
            out.insert(s);
        out << QStringLiteral("تر") << QStringLiteral("ترین");
        return out;
    }();
    return set;
}

// Whole words that only look like a stem and a plural ending ("تنها" is "alone", not "bodies").
const QSet<QString>& glued_words() {
    static const QSet<QString> set = {QStringLiteral("تنها"), QStringLiteral("تنهایی")};
    return set;
}

// The .aff the word list is loaded with: Debian's says only "SET UTF-8". TRY lists the letters (by
// frequency, with ZWNJ) hunspell tries when it suggests; REP the Arabic forms and hamza spellings.
const char SPELL_AFF[] = "SET UTF-8\n"
                         "TRY اینرهمودلتبسکشزگفخقپعجحچطصضظذثغژآئؤأء\u200c\n"
                         "REP 8\n"
                         "REP ي ی\n"
                         "REP ك ک\n"
                         "REP ة ه\n"
                         "REP ة ت\n"
                         "REP ى ی\n"
                         "REP ئ ی\n"
                         "REP ؤ و\n"
                         "REP أ ا\n";

// Forms the word list may hold a word under: the hamza spellings it lacks ("ارائه" → "ارایه").
QStringList hamza_variants(const QString& word) {
    QStringList out;
    if (!word.contains(QChar(0x0623)) && !word.contains(QChar(0x0625)) && !word.contains(QChar(0x0626)) &&
        !word.contains(QChar(0x0624)) && !word.contains(QChar(0x0621)))
        return out;
    QString base = word;
    base.replace(QChar(0x0623), QChar(0x0627)).replace(QChar(0x0625), QChar(0x0627));
    out << base;
    QString yeh = base;
    yeh.replace(QChar(0x0626), QChar(0x06CC)).replace(QChar(0x0624), QChar(0x0648));
    out << yeh;
    QString alef = base;
    out << alef.replace(QChar(0x0626), QChar(0x0627));
    QString waw = base;
    out << waw.replace(QChar(0x0626), QChar(0x0624));
    QString plain_waw = base;
    out << plain_waw.replace(QChar(0x0626), QChar(0x0648)); // مسئولیت → مسوولیت
    if (word.endsWith(QChar(0x0621)))
        out << base.left(base.size() - 1);
    out.removeDuplicates();
    out.removeAll(word);
    return out;
}

// An ending glued to a known word: the word ends with `ending`, the stem is the rest plus `stem_end`, and the
// letter before the ending is one of `after` (any when empty).
struct GluedEnding {
    QString ending;
    QString stem_end;
    QString after;
};

const QVector<GluedEnding>& glued_endings() {
    static const QVector<GluedEnding> table = {
        {QStringLiteral("گان"), QStringLiteral("ه"), QString()},   // نماینده → نمایندگان
        {QStringLiteral("گی"), QStringLiteral("ه"), QString()},    // رسیده → رسیدگی
        {QStringLiteral("یان"), QString(), QStringLiteral("اوی")}, // دانشجو → دانشجویان
        {QStringLiteral("یی"), QString(), QStringLiteral("او")},   // آشنا → آشنایی
        {QStringLiteral("انه"), QString(), QString()},             // دوست → دوستانه
        {QStringLiteral("ست"), QString(), QStringLiteral("او")},   // اجرا → اجراست
        {QStringLiteral("ان"), QString(), QString()},              // همکار → همکاران
        {QStringLiteral("ی"), QString(), QString()},               // برا → برای، کم → کمی
        // plural endings after a letter that never joins: glued or with ZWNJ they look the same
        {QStringLiteral("هایمان"), QString(), QStringLiteral("اآدذرزژو")},
        {QStringLiteral("هایتان"), QString(), QStringLiteral("اآدذرزژو")},
        {QStringLiteral("هایشان"), QString(), QStringLiteral("اآدذرزژو")},
        {QStringLiteral("هایی"), QString(), QStringLiteral("اآدذرزژو")},
        {QStringLiteral("های"), QString(), QStringLiteral("اآدذرزژو")},
        {QStringLiteral("ها"), QString(), QStringLiteral("اآدذرزژو")},
        {QStringLiteral("ترین"), QString(), QString()},
        {QStringLiteral("تر"), QString(), QString()},
        {QStringLiteral("مان"), QString(), QString()},
        {QStringLiteral("تان"), QString(), QString()},
        {QStringLiteral("شان"), QString(), QString()},
        {QStringLiteral("یم"), QString(), QString()},
        {QStringLiteral("ید"), QString(), QString()},
        {QStringLiteral("ند"), QString(), QString()},
        {QStringLiteral("م"), QString(), QString()},
        {QStringLiteral("ت"), QString(), QString()},
        {QStringLiteral("ش"), QString(), QString()},
    };
    return table;
}

bool has_arabic_forms(const QString& word) {
    for (const QChar ch : word) {
        const char16_t c = ch.unicode();
        if (c == 0x064A || c == 0x0643 || c == 0x0649 || c == 0x0629)
            return true;
    }
    return false;
}

// Letters that differ only by their dots: the commonest slip of Persian typing and reading.
int dot_family(QChar c) {
    static const QHash<QChar, int> families = [] {
        QHash<QChar, int> out;
        const char16_t* groups[] = {u"بپتث", u"جچحخ", u"دذ", u"رزژ", u"سش", u"صض", u"طظ", u"عغ", u"فق", u"کگ"};
        int id = 1;
        for (const char16_t* group : groups) {
            for (const char16_t* p = group; *p; ++p)
                out.insert(QChar(*p), id);
            ++id;
        }
        return out;
    }();
    return families.value(c, 0);
}

// How likely a suggestion is as the intended word: 0 a letter of the same dot family, 1 a letter replaced,
// added or swapped, 2 anything else (a letter dropped, two words).
int slip_rank(const QString& word, const QString& suggestion) {
    if (suggestion.contains(QLatin1Char(' ')))
        return 2;
    if (suggestion.size() == word.size()) {
        int diff = -1;
        int count = 0;
        for (int i = 0; i < word.size(); ++i) {
            if (word[i] != suggestion[i]) {
                diff = i;
                ++count;
            }
        }
        if (count == 1 && dot_family(word[diff]) != 0 && dot_family(word[diff]) == dot_family(suggestion[diff]))
            return 0;
        return 1;
    }
    return suggestion.size() == word.size() + 1 ? 1 : 2;
}

void add_unique(QStringList& list, const QString& item, const QString& word) {
    if (!item.isEmpty() && item != word && !list.contains(item))
        list << item;
}

} // namespace

QString default_spell_dictionary_path() {
    return QStringLiteral("/usr/share/hunspell/fa_IR.dic");
}

SpellChecker::SpellChecker(const QString& dictionary_path) {
    if (!QFileInfo(dictionary_path).isFile()) {
        error_ = QStringLiteral(
                     "واژه‌نامه فارسی پیدا نشد (بسته myspell-fa را نصب کنید): %1")
                     .arg(ltr_isolate(dictionary_path));
        return;
    }
    QTemporaryFile aff;
    aff.setFileTemplate(QDir::tempPath() + QStringLiteral("/tavindo-spell-XXXXXX.aff"));
    if (!aff.open() || aff.write(SPELL_AFF) < 0 || !aff.flush()) {
        error_ = QStringLiteral("پرونده موقت غلط‌یاب ساخته نشد.");
        return;
    }
    hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(aff.fileName()).constData(),
                                           QFile::encodeName(dictionary_path).constData());
    for (const QStringList* list : {&letter_vocabulary(), &common_vocabulary()}) {
        for (const QString& word : *list)
            vocabulary_.insert(spell_normal_form(word));
    }
}

SpellChecker::~SpellChecker() = default;

void SpellChecker::set_user_words(const QStringList& words) {
    QMutexLocker lock(&mutex_);
    user_words_.clear();
    for (const QString& word : words)
        user_words_.insert(spell_normal_form(word));
    fault_cache_.clear();
    suggestion_cache_.clear();
}

void SpellChecker::accept_word(const QString& word) {
    QMutexLocker lock(&mutex_);
    session_words_.insert(spell_normal_form(word));
    fault_cache_.clear();
    suggestion_cache_.clear();
}

bool SpellChecker::in_list(const QString& form) {
    if (!hunspell_ || form.isEmpty())
        return false;
    auto it = list_cache_.constFind(form);
    if (it != list_cache_.constEnd())
        return *it;
    bool found = hunspell_->spell(form.toStdString());
    // Hamza spellings of whole words only: a variant could make a ZWNJ invisible ("مسئ‌ولیت" →
    // "مسؤ‌ولیت").
    if (!found && !form.contains(QChar(ZWNJ))) {
        for (const QString& variant : hamza_variants(form)) {
            if (hunspell_->spell(variant.toStdString())) {
                found = true;
                break;
            }
        }
    }
    if (list_cache_.size() > 200000)
        list_cache_.clear();
    list_cache_.insert(form, found);
    return found;
}

bool SpellChecker::accepted(const QString& word) {
    return vocabulary_.contains(word) || user_words_.contains(word) || session_words_.contains(word);
}

bool SpellChecker::known(const QString& word) {
    return accepted(word) || in_list(word) || derived_known(word, 2);
}

// Glued endings and verb prefixes the word list does not spell out for every word: "همکاران" (همکار + ان),
// "برای" (برا + ی), "آشنایی" (آشنا + یی), "رسیدگی" (رسیده), "نمایندگان" (نماینده), "دوستانه", "ندارد" and
// "بخواهد" (a verb the list knows with "می‌"), "بیاورید" (آورید). `depth` bounds endings on
// endings.
bool SpellChecker::derived_known(const QString& word, int depth) {
    if (depth <= 0 || word.size() < 3)
        return false;
    const auto stem_known = [this, depth](const QString& stem) {
        return stem.size() >= 2 && (accepted(stem) || in_list(stem) || derived_known(stem, depth - 1));
    };
    for (const GluedEnding& ending : glued_endings()) {
        if (!word.endsWith(ending.ending) || word.size() - ending.ending.size() < 2)
            continue;
        const QString stem = word.left(word.size() - ending.ending.size()) + ending.stem_end;
        if (!ending.after.isEmpty() && !ending.after.contains(word[word.size() - ending.ending.size() - 1]))
            continue;
        if (stem_known(stem))
            return true;
    }
    // Verb prefixes: evidence that the rest is a verb is the list's own "می‌" form of it.
    static const QString MI = QStringLiteral("می");
    const auto verb = [this](const QString& rest) {
        return rest.size() >= 2 && (in_list(MI + zwnj() + rest) || in_list(MI + rest));
    };
    const QChar first = word[0];
    if ((first == QChar(0x0646) || first == QChar(0x0628)) && !word.startsWith(QStringLiteral("نمی")) &&
        verb(word.mid(1)))
        return true;
    // "نا" before a known word: "ناایمن", "ناتمام".
    if (word.startsWith(QStringLiteral("نا")) && word.size() >= 5 && stem_known(word.mid(2)))
        return true;
    if ((word.startsWith(QStringLiteral("بیا")) || word.startsWith(QStringLiteral("نیا"))) &&
        verb(QStringLiteral("آ") + word.mid(3)))
        return true;
    return false;
}

// A word with ZWNJ inside (normal form). True when the list knows it, or it is a prefix and a known word, a
// known word and its endings, or a compound of known words the list does not know written whole.
bool SpellChecker::zwnj_word_ok(const QString& word, SpellFault* fault) {
    *fault = SpellFault::Unknown;
    if (known(word))
        return true;
    const QStringList parts = word.split(QChar(ZWNJ));
    int first = 0;
    int last = parts.size();
    if (parts.size() >= 2 && zwnj_prefixes().contains(parts.first()))
        first = 1;
    while (last - first >= 2 && zwnj_suffixes().contains(parts[last - 1]))
        --last;
    if (last - first >= 1 && (first > 0 || last < parts.size())) {
        if (last - first == 1 && parts[first].size() < 2) {
            // a one-letter stem is no word
        } else {
            const QString core = parts.mid(first, last - first).join(zwnj());
            SpellFault core_fault = SpellFault::None;
            if (!core.contains(QChar(ZWNJ)) ? known(core) : zwnj_word_ok(core, &core_fault))
                return true;
        }
    }
    // A ZWNJ that cuts a word of the list into pieces of which one is no word of the list ("مد‌یریت").
    QString whole = word;
    whole.remove(QChar(ZWNJ));
    const auto listed = [this](const QString& w) { return accepted(w) || in_list(w); };
    if (listed(whole)) {
        for (const QString& part : parts) {
            if (!listed(part)) {
                *fault = SpellFault::ExtraZwnj;
                return false;
            }
        }
    }
    // A compound of words ("ضمانت‌نامه", "صورت‌جلسه"), whether or not the list writes it whole.
    bool compound = true;
    for (const QString& part : parts)
        compound = compound && part.size() >= 2 && known(part);
    if (compound)
        return true;
    if (known(whole))
        *fault = SpellFault::ExtraZwnj;
    return false;
}

// The ZWNJ form the rules want for a known word written without one ("میشود", "کتابها"); empty when none.
QString SpellChecker::glued_fix(const QString& word) {
    if (glued_words().contains(word) || accepted(word))
        return QString();
    static const QString MI = QStringLiteral("می");
    static const QString NAMI = QStringLiteral("نمی");
    const QString prefix = word.startsWith(NAMI) ? NAMI : word.startsWith(MI) ? MI : QString();
    if (!prefix.isEmpty() && word.size() - prefix.size() >= 2) {
        const QString rest = word.mid(prefix.size());
        // The list writes the verb with a ZWNJ: evidence that the glued form is this verb.
        if (in_list(prefix + zwnj() + rest) || in_list(MI + zwnj() + rest))
            return prefix + zwnj() + rest;
    }
    for (const QString& ending : plural_endings()) {
        if (!word.endsWith(ending))
            continue;
        const QString stem = word.left(word.size() - ending.size());
        if (stem.size() >= 2 && joins_next(stem.back().unicode()) && known(stem) && !glued_words().contains(stem))
            return stem + zwnj() + ending;
    }
    return QString();
}

SpellFault SpellChecker::fault_locked(const QString& raw) {
    const QString word = spell_normal_form(raw);
    // One letter is a conjunction ("و") or a label ("۸۷۶/ت/۱۴۰۵", "ب)"), never a misspelling.
    if (word.size() < 2)
        return SpellFault::None;
    // No Persian word is this long: a pasted run of letters is one unknown word, never looked up letter by
    // letter (the ZWNJ and suggestion searches grow with the square of its length).
    if (word.size() > LONGEST_WORD)
        return accepted(word) ? SpellFault::None : SpellFault::Unknown;
    auto it = fault_cache_.constFind(word);
    if (it != fault_cache_.constEnd())
        return *it;
    SpellFault fault = SpellFault::None;
    if (accepted(word)) {
        fault = SpellFault::None;
    } else if (has_arabic_forms(word) && !in_list(word)) {
        fault = SpellFault::ArabicLetters;
    } else if (word.contains(QChar(ZWNJ))) {
        SpellFault zwnj_fault = SpellFault::None;
        fault = zwnj_word_ok(word, &zwnj_fault) ? SpellFault::None : zwnj_fault;
    } else if (known(word)) {
        fault = glued_fix(word).isEmpty() ? SpellFault::None : SpellFault::MissingZwnj;
    } else {
        fault = zwnj_fixes(word).isEmpty() ? SpellFault::Unknown : SpellFault::MissingZwnj;
    }
    if (fault_cache_.size() > 100000)
        fault_cache_.clear();
    fault_cache_.insert(word, fault);
    return fault;
}

SpellFault SpellChecker::fault_of(const QString& word) {
    QMutexLocker lock(&mutex_);
    if (!hunspell_)
        return SpellFault::None;
    return fault_locked(word);
}

// Corrections that only move, add or remove a ZWNJ (normal forms), best first.
QStringList SpellChecker::zwnj_fixes(const QString& word) {
    QStringList out;
    if (!word.contains(QChar(ZWNJ))) {
        if (known(word))
            add_unique(out, glued_fix(word), word);
        // A ZWNJ at a prefix or ending of the rules first, then anywhere else.
        QStringList ruled, other;
        for (int i = 2; i + 1 < word.size(); ++i) {
            if (!joins_next(word[i - 1].unicode()))
                continue;
            // Only where the rules put a ZWNJ (a prefix, an ending) or where the list writes one: two words
            // that happen to join into the letters ("آش‌نایی") are no correction.
            const QString candidate = word.left(i) + zwnj() + word.mid(i);
            const bool rule = zwnj_prefixes().contains(word.left(i)) || zwnj_suffixes().contains(word.mid(i));
            SpellFault fault = SpellFault::None;
            // After a silent "ه" an ending that starts with "ا" always takes a ZWNJ ("نامه‌ای"): first.
            const bool silent_heh = word[i - 1] == QChar(0x0647) && word[i] == QChar(0x0627);
            if (rule && zwnj_word_ok(candidate, &fault))
                silent_heh ? ruled.prepend(candidate) : ruled.append(candidate);
            else if (!rule && in_list(candidate))
                other << candidate;
        }
        for (const QString& c : ruled + other)
            add_unique(out, c, word);
        return out;
    }
    QString whole = word;
    whole.remove(QChar(ZWNJ));
    if (fault_locked(whole) == SpellFault::None)
        add_unique(out, whole, word);
    int at = -1;
    while ((at = word.indexOf(QChar(ZWNJ), at + 1)) >= 0) {
        const QString candidate = word.left(at) + word.mid(at + 1);
        if (candidate.contains(QChar(ZWNJ)) && fault_locked(candidate) == SpellFault::None)
            add_unique(out, candidate, word);
    }
    return out;
}

QStringList SpellChecker::suggest_locked(const QString& raw, int limit) {
    const QString word = spell_normal_form(raw);
    if (word.isEmpty() || word.size() > LONGEST_WORD || fault_locked(word) == SpellFault::None)
        return {};
    auto it = suggestion_cache_.constFind(word);
    if (it != suggestion_cache_.constEnd())
        return it->mid(0, limit);
    QStringList out = zwnj_fixes(word);
    // Arabic letter forms, as the cleaning maps them (ة also to ت).
    QString hunspell_base = word;
    if (has_arabic_forms(word)) {
        QStringList forms;
        forms << spell_normal_form(arabic_to_persian(word));
        QString teh = word;
        forms << spell_normal_form(arabic_to_persian(teh.replace(QChar(0x0629), QChar(0x062A))));
        for (const QString& form : forms) {
            const SpellFault fault = fault_locked(form);
            if (fault == SpellFault::None)
                add_unique(out, form, word);
            for (const QString& fix : zwnj_fixes(form))
                add_unique(out, fix, word);
        }
        hunspell_base = forms.first();
    }
    // Hunspell's own, each put into the form the rules want, most likely slips first.
    std::vector<std::string> raw_suggestions = hunspell_->suggest(hunspell_base.toStdString());
    std::stable_sort(raw_suggestions.begin(), raw_suggestions.end(),
                     [&hunspell_base](const std::string& a, const std::string& b) {
                         return slip_rank(hunspell_base, QString::fromStdString(a)) <
                                slip_rank(hunspell_base, QString::fromStdString(b));
                     });
    for (const std::string& s : raw_suggestions) {
        const QString suggestion = spell_normal_form(QString::fromStdString(s));
        const QStringList pieces = suggestion.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pieces.size() > 1) {
            bool all = true;
            for (const QString& piece : pieces)
                all = all && fault_locked(piece) == SpellFault::None;
            if (all)
                add_unique(out, suggestion, word);
            continue;
        }
        const SpellFault fault = fault_locked(suggestion);
        if (fault == SpellFault::None) {
            add_unique(out, suggestion, word);
        } else if (fault == SpellFault::MissingZwnj || fault == SpellFault::ExtraZwnj) {
            const QStringList fixes = zwnj_fixes(suggestion);
            if (!fixes.isEmpty())
                add_unique(out, fixes.first(), word);
        }
    }
    if (suggestion_cache_.size() > 5000)
        suggestion_cache_.clear();
    suggestion_cache_.insert(word, out);
    return out.mid(0, limit);
}

QStringList SpellChecker::suggest(const QString& word, int limit) {
    QMutexLocker lock(&mutex_);
    if (!hunspell_)
        return {};
    return suggest_locked(word, limit);
}

// "می شود" → "می‌شود", "کتاب ها" → "کتاب‌ها": the joined form, when the pair is one word
// written apart.
QString SpellChecker::pair_fix(const QString& first_raw, const QString& second_raw) {
    const QString first = spell_normal_form(first_raw);
    const QString second = spell_normal_form(second_raw);
    static const QString MI = QStringLiteral("می");
    static const QString NAMI = QStringLiteral("نمی");
    if ((first == MI || first == NAMI) && second.size() >= 2 && !second.contains(QChar(ZWNJ))) {
        if (in_list(MI + zwnj() + second) || in_list(MI + second) || in_list(first + zwnj() + second))
            return first + zwnj() + second;
        return QString();
    }
    if (spaced_endings().contains(second) && first.size() >= 2 && !spaced_endings().contains(first) &&
        !zwnj_prefixes().contains(first)) {
        const QString joined = joins_next(first.back().unicode()) ? first + zwnj() + second : first + second;
        if (fault_locked(first) == SpellFault::None && fault_locked(joined) == SpellFault::None)
            return joined;
    }
    return QString();
}

QVector<SpellIssue> SpellChecker::check_text(const QString& text, bool with_suggestions) {
    QMutexLocker lock(&mutex_);
    QVector<SpellIssue> issues;
    if (!hunspell_)
        return issues;
    const QVector<SpellWord> words = spell_words(text);
    for (int i = 0; i < words.size(); ++i) {
        const SpellWord& w = words[i];
        if (i + 1 < words.size()) {
            const SpellWord& next = words[i + 1];
            const int gap_start = w.start + w.length;
            bool spaces_only = next.start > gap_start && next.start - gap_start <= 3;
            for (int p = gap_start; spaces_only && p < next.start; ++p)
                spaces_only = text[p] == QLatin1Char(' ') || text[p] == QChar(0x00A0);
            if (spaces_only) {
                const QString joined = pair_fix(w.text, next.text);
                if (!joined.isEmpty()) {
                    const int length = next.start + next.length - w.start;
                    issues.append({w.start, length, text.mid(w.start, length), SpellFault::MissingZwnj,
                                   with_suggestions ? QStringList{joined} : QStringList()});
                    ++i;
                    continue;
                }
            }
        }
        const SpellFault fault = fault_locked(w.text);
        if (fault == SpellFault::None)
            continue;
        issues.append({w.start, w.length, w.text, fault, with_suggestions ? suggest_locked(w.text, 8) : QStringList()});
    }
    return issues;
}

} // namespace tavindo
