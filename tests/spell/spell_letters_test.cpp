// Every letter template, rendered in every tone at full length, and every standard phrase pass the spelling
// check: the letter vocabulary covers what the word list lacks, and a typo in the templates shows up here.
#include "letters/letter_catalogue.h"
#include "letters/letter_render.h"
#include "spell/spell_checker.h"
#include "tests/spell/spell_test_util.h"
#include "tests/support/qstring_printer.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tavindo {
namespace {

QString flagged(const QVector<SpellIssue>& issues) {
    QStringList words;
    for (const SpellIssue& issue : issues)
        words << issue.word;
    return words.join(QStringLiteral(" | "));
}

TEST(SpellLetters, RenderedTemplatesHaveNoWrongWord) {
    REQUIRE_SPELL_DICTIONARY();
    SpellChecker& checker = test::shared_spell_checker();
    for (const LetterTemplate& tpl : letter_templates()) {
        for (const QString& tone : letter_tone_names()) {
            LetterRenderOptions options;
            options.tone_name = tone;
            options.length = LETTER_LEN_LONG;
            LetterValues values;
            for (const QString& spec : tpl.fields) {
                QString key = spec;
                key.remove(QRegularExpression(QStringLiteral("^[~!]")))
                    .remove(QRegularExpression(QStringLiteral("\\|.*$")));
                values.insert(key, QStringLiteral("۱۲"));
            }
            const QString text = letter_plain_text(render_letter(tpl, values, options));
            const QVector<SpellIssue> issues = checker.check_text(text);
            EXPECT_TRUE(issues.isEmpty())
                << tpl.key.toStdString() << " / " << tone.toStdString() << ": " << flagged(issues).toStdString();
        }
    }
}

TEST(SpellLetters, StandardPhrasesAndFieldLabelsHaveNoWrongWord) {
    REQUIRE_SPELL_DICTIONARY();
    SpellChecker& checker = test::shared_spell_checker();
    for (const LetterPhrase& phrase : letter_standard_phrases()) {
        const QVector<SpellIssue> issues = checker.check_text(phrase.phrase);
        EXPECT_TRUE(issues.isEmpty()) << phrase.phrase.toStdString() << ": " << flagged(issues).toStdString();
    }
}

} // namespace
} // namespace tavindo
