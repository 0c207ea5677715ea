// Words the word list lacks, each checked by hand: the vocabulary of the letter templates (tones, expansions,
// phrases, fields and templates; tests/spell checks that every rendered template passes) and everyday words
// myspell-fa leaves out (number words, the months written with "ماه", a few common words).
#include "spell/spell_checker.h"

namespace tavindo {

// The list is built on the first call and lives for the rest of the program, so callers may keep
// the returned reference.
const QStringList& letter_vocabulary() {
    // The compounds here end their first part in a letter that does not join the next one (د in
    // "موردنیاز" and "واردشده", ر in "مترمربع"). spell_normal_form drops a ZWNJ after such a
    // letter, so the ZWNJ spelling compares equal to the glued entry.
    static const QStringList words = {
        QStringLiteral("الحاقیه"), QStringLiteral("ایفاد"), QStringLiteral("شبا"),      QStringLiteral("لجستیک"),
        QStringLiteral("مترمربع"), QStringLiteral("مثبته"), QStringLiteral("موردنیاز"), QStringLiteral("واردشده"),
        QStringLiteral("وثایق"),   QStringLiteral("ونک"),
    };
    return words;
}

// Built once like letter_vocabulary; each entry is a single word as spell_words would cut it from
// a text.
const QStringList& common_vocabulary() {
    static const QStringList words = {
        QStringLiteral("یک"),
        QStringLiteral("سه"),
        QStringLiteral("چهار"),
        QStringLiteral("پنج"),
        QStringLiteral("شش"),
        QStringLiteral("هفت"),
        QStringLiteral("هشت"),
        QStringLiteral("یازده"),
        QStringLiteral("دوازده"),
        QStringLiteral("سیزده"),
        QStringLiteral("چهارده"),
        QStringLiteral("پانزده"),
        QStringLiteral("شانزده"),
        QStringLiteral("هفده"),
        QStringLiteral("هجده"),
        QStringLiteral("هیجده"),
        QStringLiteral("نوزده"),
        QStringLiteral("بیست"),
        QStringLiteral("سی"),
        QStringLiteral("چهل"),
        QStringLiteral("پنجاه"),
        QStringLiteral("شصت"),
        QStringLiteral("هفتاد"),
        QStringLiteral("هشتاد"),
        QStringLiteral("نود"),
        QStringLiteral("صد"),
        QStringLiteral("یکصد"),
        QStringLiteral("دویست"),
        QStringLiteral("سیصد"),
        QStringLiteral("چهارصد"),
        QStringLiteral("پانصد"),
        QStringLiteral("ششصد"),
        QStringLiteral("هفتصد"),
        QStringLiteral("هشتصد"),
        QStringLiteral("نهصد"),
        QStringLiteral("هزار"),
        QStringLiteral("میلیون"),
        QStringLiteral("میلیارد"),
        QStringLiteral("سوم"),
        QStringLiteral("چهارم"),
        QStringLiteral("پنجم"),
        QStringLiteral("ششم"),
        QStringLiteral("هفتم"),
        QStringLiteral("هشتم"),
        QStringLiteral("فروردین\u200cماه"),
        QStringLiteral("اردیبهشت\u200cماه"),
        QStringLiteral("خردادماه"),
        QStringLiteral("تیرماه"),
        QStringLiteral("مردادماه"),
        QStringLiteral("شهریورماه"),
        QStringLiteral("مهرماه"),
        QStringLiteral("آبان\u200cماه"),
        QStringLiteral("آذرماه"),
        QStringLiteral("دی\u200cماه"),
        QStringLiteral("بهمن\u200cماه"),
        QStringLiteral("اسفندماه"),
        QStringLiteral("ماهه"),
        QStringLiteral("ساله"),
        QStringLiteral("روزه"),
        QStringLiteral("نزد"),
        QStringLiteral("باره"),
        QStringLiteral("فناوری"),
        QStringLiteral("رویکرد"),
        QStringLiteral("به\u200cروزرسانی"),
        QStringLiteral("بروزرسانی"),
        QStringLiteral("تارنما"),
        QStringLiteral("وبگاه"),
        QStringLiteral("رایانامه"),
        QStringLiteral("ایمیل"),
    };
    return words;
}

} // namespace tavindo
