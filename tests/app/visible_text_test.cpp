// Every text the window shows is spelled with its zero-width non-joiners: the verb prefixes, the plural after a
// final heh and the common compounds are never glued to the next part.
#include "app/main_window.h"
#include "app/tool_registry.h"
#include "app/toolbox_page.h"
#include "kit/widgets/controls.h"
#include "tests/support/gui_support.h"
#include "tests/support/qstring_printer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Real words that start like a glued verb prefix.
const QStringList REAL_MI_WORDS = {
    QStringLiteral("میز"),   QStringLiteral("میان"),  QStringLiteral("میل"),   QStringLiteral("میدان"),
    QStringLiteral("میراث"), QStringLiteral("میهن"),  QStringLiteral("میوه"),  QStringLiteral("میکرو"),
    QStringLiteral("مینی"),  QStringLiteral("میلاد"), QStringLiteral("میزان"), QStringLiteral("میخ"),
};

// The words of `text` that are joined wrongly.
QStringList misjoined_words(const QString& text) {
    // A word is a run of Arabic-block letters plus ZWNJ, so a ZWNJ keeps a word whole while
    // spaces, digits and Latin end it. Each word is then split at its ZWNJs and the parts are
    // checked one by one.
    static const QRegularExpression word(QStringLiteral("[\\x{0621}-\\x{064A}\\x{0671}-\\x{06D3}\\x{200C}]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression glued_prefix(QStringLiteral("^ن?می[\\x{0621}-\\x{064A}\\x{0671}-\\x{06D3}]"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    // A heh glued to a suffix anywhere in a part: "گزینههای" matches on "ههای" and "شدهاند" on
    // "هاند".
    static const QRegularExpression glued_suffix(
        QStringLiteral("ه(ها|های|هایی|شده|شدن|نشده|کننده|بندی|نگاری|گذاری|اند|ابزار)"),
        QRegularExpression::UseUnicodePropertiesOption);
    // Compared with whole parts only, so "بهار" passes while "بهجای" is caught.
    static const QStringList glued_compounds = {
        QStringLiteral("بهجای"),  QStringLiteral("بهصورت"),   QStringLiteral("بهطور"),  QStringLiteral("جستوجو"),
        QStringLiteral("پیدیاف"), QStringLiteral("کلیپبورد"), QStringLiteral("بیکاری"), QStringLiteral("پیشنمایش"),
    };
    QStringList bad;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QString w = it.next().captured();
        for (const QString& part : w.split(QChar(0x200C), Qt::SkipEmptyParts)) {
            bool wrong = glued_suffix.match(part).hasMatch() || glued_compounds.contains(part);
            // A prefix match is cancelled when the part starts with a real word. "میانگین" begins
            // with "میان", so `wrong` turns false, and the && keeps it false for the remaining
            // words.
            if (glued_prefix.match(part).hasMatch()) {
                wrong = true;
                for (const QString& real : REAL_MI_WORDS)
                    wrong = wrong && !part.startsWith(real);
            }
            // The whole word is added once for each wrong part, so the counts expected below count
            // parts, not distinct words.
            if (wrong)
                bad.append(w);
        }
    }
    return bad;
}

// The texts `root` and its children show: labels, buttons, tooltips, placeholders, list items, titles.
QStringList visible_texts(QWidget* root) {
    // The root's own title and tooltip are taken here because findChildren returns only
    // descendants.
    QStringList texts = {root->windowTitle(), root->toolTip()};
    for (QWidget* w : root->findChildren<QWidget*>()) {
        texts << w->toolTip() << w->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            texts << edit->placeholderText();
        if (auto* edit = qobject_cast<QTextEdit*>(w))
            texts << edit->placeholderText();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
            texts << edit->placeholderText();
        if (auto* box = qobject_cast<QGroupBox*>(w))
            texts << box->title();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
    }
    // Most widgets have no tooltip or accessible name; their empty strings are dropped so they are
    // not checked.
    texts.removeAll(QString());
    return texts;
}

} // namespace

TEST(VisibleText, TheCheckFindsGluedWords) {
    // Each text is paired with the number of wrong parts the check must report. Zero cases cover
    // ZWNJ-joined forms, real "می" words and "بهار".
    const std::pair<const char*, int> cases[] = {
        {"نامهنگاری", 1},
        {"جعبهابزار", 1},
        {"میشود", 1},
        {"نمیتواند", 1},
        {"گزینههای", 1},
        {"شدهاند", 1},
        {"نامه\u200cنگاری و جعبه\u200cابزار", 0},
        {"می\u200cشود", 0},
        {"میز و میانگین و میلیون", 0},
        {"گزینه\u200cهای بخش\u200cها", 0},
        {"به\u200cجای بهار", 0},
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(misjoined_words(QString::fromUtf8(text)).size(), count) << text;
}

TEST(VisibleText, RegistryTextsAreSpelledWithTheirJoiners) {
    for (const ToolDef& def : _tool_definitions()) {
        for (const QString& text : {def.title, def.subtitle, def.category, def.keywords})
            EXPECT_EQ(misjoined_words(text), QStringList()) << def.id.toStdString();
    }
}

TEST(VisibleText, EveryPageOfTheWindowIsSpelledWithItsJoiners) {
    MainWindow window;
    window.resize(1180, 820);
    window.show();
    test::settle(30);
    // Each tool is opened once so that its page exists among the window's children when the texts
    // are gathered.
    for (const ToolDef& def : _tool_definitions()) {
        window.open_tool(def.id);
        test::settle(5);
    }
    for (const QString& text : visible_texts(&window))
        EXPECT_EQ(misjoined_words(text), QStringList()) << text.toStdString();
    window.close();
}
