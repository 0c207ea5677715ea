// The letter being written survives the window: kept as the user types, offered at the next start.

#include "letters/letter_draft.h"
#include "letters/pages/letter_page.h"
#include "tests/support/fake_app.h"
#include "tests/support/page_helpers.h"
#include "tests/support/gui_support.h"

#include "kit/widgets/cards.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace tavindo::test {
namespace {

// Each start() plays one run of the program over the same FakeApp, so what one page writes to the
// data folder is what the next page finds; page always points at the newest page.
class LetterDraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_feedback();
        dialog_seams::set_noninteractive(true);
        app = std::make_unique<FakeApp>();
    }
    // Dismissing every toast keeps one left by a page from being seen by the next test.
    void TearDown() override { Toast::dismiss_all(); }
    // A new page over the same data folder: the program started again.
    LetterPage* start() {
        // The first start has no page. Closing is emitted before the delete because that is the
        // signal on which the page writes a draft still waiting on its timer; deleting alone would
        // skip that write.
        if (page) {
            emit app->events().closing();
            delete page;
        }
        page = app->host(new LetterPage(*app));
        return page;
    }
    // Taken from the app's data folder, which stays the same across start() calls, so every page
    // of one test reads and writes the same file.
    QString draft_file() const { return letter_draft_path(app->data_dir()); }
    // A letter typed into every kind of input.
    void write_letter() {
        // Index 2 picks a template other than the first, the one a new page opens on, so restoring
        // the template can be seen.
        page->template_combo->setCurrentIndex(2);
        type_text(page->to_title_edit, QStringLiteral("مدیرعامل"));
        type_text(page->to_org_edit, QStringLiteral("بانک ملت"));
        type_text(page->subject_edit, QStringLiteral("درخواست مرخصی"));
        // Flips between 3 and 4 so the day always changes from the one the page opened with: a
        // page on day 3 gets 4, any other day gets 3.
        page->day_spin->setValue(page->day_spin->value() == 3 ? 4 : 3);
        page->attachment_checks[1]->setChecked(true);
        page->extra_edit->setPlainText(QStringLiteral("بند اول\nبند دوم"));
        // The first field of the chosen template is filled only when its input is a line edit; for
        // another kind of input the letter has no field value.
        const QString first = page->_letter_field_order.value(0);
        if (auto* edit = qobject_cast<QLineEdit*>(page->_letter_field_widgets.value(first)))
            type_text(edit, QStringLiteral("۱۵ روز"));
    }

    std::unique_ptr<FakeApp> app;
    LetterPage* page = nullptr;
};

// One key starts the draft timer instead of writing; the file appears only when the timer fires,
// waited for up to 5000 ms.
TEST_F(LetterDraftTest, TypingWritesTheDraftOnceTypingPausesNotOnEveryKey) {
    start();
    EXPECT_FALSE(page->draft_offer->isVisible()) << "nothing kept: nothing offered";
    type_text(page->subject_edit, QStringLiteral("موضوع"));
    // Checked right after typing, before the event loop has run, so a write per key would already
    // have left the file.
    EXPECT_FALSE(QFileInfo::exists(draft_file())) << "written after the pause, not per key";
    EXPECT_TRUE(page->_letter_draft_timer->isActive());
    ASSERT_TRUE(wait_until([&] { return QFileInfo::exists(draft_file()); }, 5000));
    const auto kept = load_letter_draft(draft_file());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->subject, QStringLiteral("موضوع"));
}

TEST_F(LetterDraftTest, ClosingBeforeThePauseStillKeepsTheLetterAndTheNextStartOffersItWhole) {
    start();
    write_letter();
    // Asserted so that the restart below comes inside the pause: the draft can then reach the file
    // only through the write on closing.
    ASSERT_TRUE(page->_letter_draft_timer->isActive()) << "closed within the pause";
    page->update_letter_preview(); // the subject and recipient lines as the closing will render them
    // Snapshot of the letter as typed, taken before the restart and compared with what continuing
    // brings back.
    const LetterDraft typed = page->_current_letter_draft();
    start(); // the window closes (closing is emitted) and the program starts again

    ASSERT_TRUE(page->offered_draft);
    EXPECT_FALSE(page->draft_offer->isHidden());
    EXPECT_TRUE(page->draft_offer->text_label()->text().contains(QStringLiteral("درخواست مرخصی")));
    const auto buttons = page->draft_offer->findChildren<QPushButton*>();
    // The offer's buttons are told apart by their text; the last match wins.
    QPushButton* go = nullptr;
    for (QPushButton* b : buttons)
        if (b->text() == QStringLiteral("ادامهٔ نامهٔ نیمه\u200cتمام"))
            go = b;
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(page->subject_edit->text().isEmpty()) << "the empty form stays until the user answers";

    go->click();
    EXPECT_TRUE(page->draft_offer->isHidden());
    LetterDraft back = page->_current_letter_draft();
    LetterDraft expected = typed;
    // saved_at is cleared on both sides because each snapshot stamps its own time; only the
    // content is compared.
    back.saved_at = expected.saved_at = 0;
    // Comparing the dumped dicts checks every stored field at once.
    EXPECT_EQ(QString::fromStdString(back.to_dict().dump()), QString::fromStdString(expected.to_dict().dump()));
    // The attachment text is derived from the boxes and page count, so this shows it is rebuilt
    // from the restored inputs.
    EXPECT_EQ(page->attachment_edit->text(), typed.form.attachment);
}

TEST_F(LetterDraftTest, DecliningStartsTheEmptyFormAndForgetsTheDraft) {
    start();
    write_letter();
    start();
    ASSERT_TRUE(page->offered_draft);
    // Clicks the offer's button for a new letter rather than the continue button.
    for (QPushButton* b : page->draft_offer->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("شروع نامهٔ تازه"))
            b->click();
    EXPECT_TRUE(page->draft_offer->isHidden());
    // Declining removes the file, so the third start has nothing to offer.
    EXPECT_FALSE(QFileInfo::exists(draft_file()));
    start();
    EXPECT_FALSE(page->offered_draft);
    EXPECT_TRUE(page->draft_offer->isHidden());
}

TEST_F(LetterDraftTest, AStartWithoutTypingLeavesNoDraftAndKeepsAnOfferedOne) {
    start();
    // Two starts with no typing: the close writes no draft when nothing was typed.
    start(); // looked, typed nothing, closed
    EXPECT_FALSE(QFileInfo::exists(draft_file()));
    write_letter();
    start();
    // The page that showed the offer and saw no typing leaves the file as it was, so the fourth
    // start offers it again.
    start(); // the offer ignored, nothing typed: the draft is still there the next time
    EXPECT_TRUE(page->offered_draft);
}

TEST_F(LetterDraftTest, ANewLetterBegunBesideTheOfferIsKeptAndContinuingTheOldOneAsksFirst) {
    start();
    write_letter();
    start();
    type_text(page->subject_edit, QStringLiteral("نامهٔ دیگر"));
    // Writes at once without waiting for the timer, replacing the older draft in the file.
    page->save_letter_draft_now();
    EXPECT_EQ(load_letter_draft(draft_file())->subject, QStringLiteral("نامهٔ دیگر")) << "the newest letter is kept";
    // The next question is answered no, so continuing must ask and then leave the form alone.
    dialog_seams::set_next_answer(false);
    page->continue_letter_draft();
    EXPECT_EQ(shown_of(QStringLiteral("ask")).size(), 1);
    EXPECT_EQ(page->subject_edit->text(), QStringLiteral("نامهٔ دیگر")) << "declined: nothing replaced";
}

TEST_F(LetterDraftTest, ADamagedDraftIsSetAsideAndNothingIsOffered) {
    QFile file(draft_file());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An unterminated, deeply nested document written before the first page, so that page's load
    // meets it.
    file.write("{\"form\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[");
    file.close();
    start();
    EXPECT_FALSE(page->offered_draft);
    // The file is no longer at the draft path once the page has started.
    EXPECT_FALSE(QFileInfo::exists(draft_file())) << "moved aside, never read as a letter";
}

TEST_F(LetterDraftTest, PreviewStandsBesideTheFormWhenWideAndTakesItsPlaceOnRequestWhenNarrow) {
    start();
    // At 1200 × 800 the form and the preview column are both shown and the toggle is hidden;
    // settle lets the layout react to the resize.
    app->window_widget()->resize(1200, 800);
    test::settle(20);
    EXPECT_TRUE(page->letter_form_scroll->isVisible());
    EXPECT_TRUE(page->letter_preview_column->isVisible()) << "beside the form, in view while the form scrolls";
    EXPECT_FALSE(page->preview_toggle->isVisible());
    // The paper sits outside the form's scroll area, so it stays in view while the form scrolls.
    EXPECT_FALSE(page->letter_form_scroll->isAncestorOf(page->paper));

    app->window_widget()->resize(900, 640);
    test::settle(20);
    EXPECT_TRUE(page->letter_form_scroll->isVisible());
    EXPECT_FALSE(page->letter_preview_column->isVisible());
    ASSERT_TRUE(page->preview_toggle->isVisible());
    QScrollBar* bar = page->letter_form_scroll->verticalScrollBar();
    // Set to half the range so a restore differs from a return to the top; with a range of 0 or 1
    // both give 0 and the check below proves less.
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    page->preview_toggle->click();
    EXPECT_TRUE(page->letter_preview_column->isVisible());
    EXPECT_FALSE(page->letter_form_scroll->isVisible());
    page->preview_toggle->click();
    EXPECT_TRUE(page->letter_form_scroll->isVisible());
    EXPECT_EQ(bar->value(), place) << "back to the same place in the form";
}

} // namespace
} // namespace tavindo::test
