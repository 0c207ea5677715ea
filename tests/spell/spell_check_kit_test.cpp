// Spelling while typing: marks from the checking thread, the context menu's actions, the user's dictionary
// file, the on/off switch, and that marking never counts as an edit of the text.
#include "kit/widgets/spell_check.h"
#include "tests/support/fake_app.h"
#include "tests/support/gui_support.h"
#include "tests/support/page_helpers.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <memory>

namespace tavindo {
namespace {

using test::FakeApp;
using test::wait_until;

// One window stand-in for the whole program: the service is made once, with the first one's data folder.
class SpellKit : public ::testing::Test {
protected:
    // Created once for the suite and deleted after the last test; every test's widgets and the
    // user word file live under this single app.
    static void SetUpTestSuite() { app_ = new FakeApp; }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    // Each test fetches the shared service and waits for its dictionary, skipping when it cannot
    // load. set_enabled(true) undoes a switch-off left by an earlier test such as
    // SwitchedOffNothingIsMarked.
    void SetUp() override {
        service_ = &SpellService::instance(*app_);
        if (!service_->wait_until_ready())
            GTEST_SKIP() << "myspell-fa is not installed";
        service_->set_enabled(true);
    }

    // Marked ranges of the document as "text at start" strings.
    static QStringList underlined(QTextDocument* document) {
        // Marks are read from each block layout's extra format ranges rather than from the text's
        // character formats. range.start is relative to its block, hence block.text().mid.
        QStringList out;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                    out << block.text().mid(range.start, range.length);
            }
        }
        return out;
    }

    // Used with wait_until so assertions run only after background checking has finished.
    bool settled() const { return !service_->busy(); }

    static FakeApp* app_;
    SpellService* service_ = nullptr;
};

FakeApp* SpellKit::app_ = nullptr;

// The point inside the viewport where `offset` of the document is shown.
QPoint point_of(QTextEdit* edit, int offset) {
    QTextCursor cursor(edit->document());
    cursor.setPosition(offset);
    return edit->cursorRect(cursor).center();
}

// setPlainText counts as exactly one edit. The three marks arrive later from the checking thread,
// so the test polls for them. It also checks the highlighter's own count, which can lag behind the
// drawn ranges.
TEST_F(SpellKit, WrongWordsAreMarkedWithoutCountingAsEdits) {
    auto* edit = app_->host(new QTextEdit);
    SpellAttachment* attachment = attach_spell_check(edit, *app_);
    EXPECT_EQ(spell_attachment(edit), attachment);
    int edits = 0;
    QObject::connect(edit, &QTextEdit::textChanged, [&edits] { ++edits; });
    edit->setPlainText(QString::fromUtf16(u"این کار میشود.\nكتاب ها و نامه\u200cها"));
    EXPECT_EQ(edits, 1);
    ASSERT_TRUE(wait_until([&] { return underlined(edit->document()).size() == 3; }))
        << underlined(edit->document()).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(underlined(edit->document()),
              (QStringList{QStringLiteral("میشود"), QString::fromUtf16(u"كتاب"), QStringLiteral("ها")}));
    ASSERT_TRUE(wait_until([&] { return attachment->highlighter()->wrong_count() == 3; }));
    // Marking touched neither the text signals nor the undo history.
    EXPECT_EQ(edits, 1);
    // setPlainText clears the undo history, so any step found here would have come from marking.
    EXPECT_EQ(edit->document()->availableUndoSteps(), 0);

    // Typing a right word into the first line keeps its mark on the wrong word meanwhile and after.
    QTextCursor cursor(edit->document());
    // Inserting six characters at the start shifts every later mark. The old mark must still sit
    // on the same word straight away, before any recheck. After the service settles and
    // test::settle(50), the count must still be three.
    cursor.setPosition(0);
    cursor.insertText(QStringLiteral("امروز "));
    EXPECT_TRUE(underlined(edit->document()).contains(QStringLiteral("میشود")));
    ASSERT_TRUE(wait_until([this] { return settled(); }));
    test::settle(50);
    EXPECT_EQ(underlined(edit->document()).size(), 3);
}

// In "این کار میشود" the wrong word spans offsets 8 to 12, so offset 10 is inside it. The first
// action is the top suggestion, written with a ZWNJ. Triggering it must replace the word, and a
// single undo must bring back the whole old text.
TEST_F(SpellKit, ContextMenuReplacesTheWordInOneUndoStep) {
    auto* edit = app_->host(new QTextEdit);
    SpellAttachment* attachment = attach_spell_check(edit, *app_);
    edit->setPlainText(QStringLiteral("این کار میشود"));
    ASSERT_TRUE(wait_until([&] { return !underlined(edit->document()).isEmpty(); }));
    // The test owns the returned menu and frees it when the scope ends.
    std::unique_ptr<QMenu> menu(attachment->build_context_menu(point_of(edit, 10)));
    ASSERT_TRUE(menu);
    const QList<QAction*> actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.first()->text(), QString::fromUtf16(u"می\u200cشود"));
    QStringList texts;
    for (QAction* action : actions)
        texts << action->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf16(u"افزودن به واژه\u200cنامه")));
    EXPECT_TRUE(texts.contains(QStringLiteral("نادیده گرفتن")));
    actions.first()->trigger();
    EXPECT_EQ(edit->toPlainText(), QString::fromUtf16(u"این کار می\u200cشود"));
    ASSERT_TRUE(wait_until([&] { return underlined(edit->document()).isEmpty(); }));
    edit->undo();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("این کار میشود"));

    // Off a wrong word: only the standard entries.
    std::unique_ptr<QMenu> plain(attachment->build_context_menu(point_of(edit, 1)));
    ASSERT_TRUE(plain);
    for (QAction* action : plain->actions())
        EXPECT_NE(action->text(), QStringLiteral("نادیده گرفتن"));
}

// Uses a QPlainTextEdit to cover the other editor type. Adding a word writes it to
// user_spell_words.json in the app's folder and clears its mark. Ignoring clears the mark but
// never writes the word to that file.
TEST_F(SpellKit, AddedWordsGoToTheUsersFileAndIgnoredOnesStayForTheRun) {
    auto* edit = app_->host(new QPlainTextEdit);
    SpellAttachment* attachment = attach_spell_check(edit, *app_);
    edit->setPlainText(QStringLiteral("آتیوند و برساخته"));
    ASSERT_TRUE(wait_until([&] { return underlined(edit->document()).size() == 2; }))
        << underlined(edit->document()).join(QLatin1Char('|')).toStdString();
    const auto act = [&](const QString& word, const char* name) {
        // Clicks one character into the word so the point lies inside it, not on its leading edge.
        // If the word were absent, indexOf gives -1 and the offset becomes 0. Actions are found by
        // object name, so the test does not depend on menu labels.
        const int offset = edit->toPlainText().indexOf(word) + 1;
        QTextCursor cursor(edit->document());
        cursor.setPosition(offset);
        std::unique_ptr<QMenu> menu(attachment->build_context_menu(edit->cursorRect(cursor).center()));
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name));
        // ASSERT_TRUE here returns only from the lambda, so a missing action leaves the test
        // running until the next wait fails.
        ASSERT_TRUE(action) << name;
        action->trigger();
    };
    act(QStringLiteral("آتیوند"), "SpellAddWord");
    ASSERT_TRUE(wait_until([&] { return underlined(edit->document()) == QStringList{QStringLiteral("برساخته")}; }))
        << "[" << underlined(edit->document()).join(QLatin1Char('|')).toStdString() << "] "
        << attachment->highlighter()->wrong_count();
    QFile file(app_->path(QStringLiteral("user_spell_words.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("آتیوند")));
    act(QStringLiteral("برساخته"), "SpellIgnoreWord");
    ASSERT_TRUE(wait_until([&] { return underlined(edit->document()).isEmpty(); }));
    // A fresh UserSpellWords reads the file from disk, showing that the ignored word was not
    // saved.
    EXPECT_FALSE(
        UserSpellWords(app_->path(QStringLiteral("user_spell_words.json"))).contains(QStringLiteral("برساخته")));
}

// Switching off must clear the marks at once, without waiting. Switching back on must restore them
// through a new check.
TEST_F(SpellKit, SwitchedOffNothingIsMarked) {
    auto* edit = app_->host(new QTextEdit);
    attach_spell_check(edit, *app_);
    edit->setPlainText(QStringLiteral("این کار میشود"));
    ASSERT_TRUE(wait_until([&] { return !underlined(edit->document()).isEmpty(); }));
    service_->set_enabled(false);
    EXPECT_TRUE(underlined(edit->document()).isEmpty());
    service_->set_enabled(true);
    ASSERT_TRUE(wait_until([&] { return !underlined(edit->document()).isEmpty(); }));
}

} // namespace
} // namespace tavindo
