/*
 * Drives the password generator page hosted in a FakeVaultApp. It covers the default options and
 * the linked length controls, generating one or many passwords with the strength shown, and the
 * drawing order of the range labels in right-to-left text. It also checks the refusals while
 * nothing is generated, copying through the clipboard guard, and saving into a locked or not yet
 * created vault. Each fixture calls reset_vault_feedback, which clears recorded feedback and
 * queued vault dialog drivers, before a new page is hosted. Dialogs are answered by setting
 * drivers or text input before the click that opens them.
 */
#include "security/pages/password_generator_tool_page.h"
#include "security/pages/password_vault_tool_page.h"
#include "security/pages/secret_clipboard.h"
#include "security/pages/vault_session.h"
#include "security/password_generator.h"
#include "tests/security/pages/fake_vault_app.h"
#include "tests/support/gui_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {

class GeneratorPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_vault_feedback();
        page = app.host(new PasswordGeneratorToolPage(app));
    }
    // Sets all four character-group boxes at once; the page reads them at the next generate click.
    void set_groups(bool upper, bool lower, bool digits, bool symbols) {
        page->pw_upper_check->setChecked(upper);
        page->pw_lower_check->setChecked(lower);
        page->pw_digits_check->setChecked(digits);
        page->pw_symbols_check->setChecked(symbols);
    }

    FakeVaultApp app;
    PasswordGeneratorToolPage* page = nullptr;
};

} // namespace

TEST_F(GeneratorPageTest, StartsWithTheDefaultOptionsAndLinksLengthControls) {
    EXPECT_EQ(page->pw_length_spin->value(), 16);
    // The spin box displays its value in Persian digits while value() stays an int.
    EXPECT_EQ(page->pw_length_spin->text(), QStringLiteral("۱۶"));
    EXPECT_EQ(page->pw_count_spin->value(), 1);
    for (QCheckBox* c : {page->pw_upper_check, page->pw_lower_check, page->pw_digits_check, page->pw_symbols_check})
        EXPECT_TRUE(c->isChecked());
    EXPECT_FALSE(page->pw_ambiguous_check->isChecked());
    EXPECT_TRUE(page->pw_list->isHidden());

    // The slider and spin box follow each other both ways. Setting the spin to 500 leaves the
    // slider at 128, the top of the range.
    page->pw_length_slider->setValue(40);
    EXPECT_EQ(page->pw_length_spin->value(), 40);
    page->pw_length_spin->setValue(4);
    EXPECT_EQ(page->pw_length_slider->value(), 4);
    page->pw_length_spin->setValue(500);
    EXPECT_EQ(page->pw_length_slider->value(), 128);
}

TEST_F(GeneratorPageTest, GeneratesManyAndShowsTheFirstOnesStrength) {
    // Asking for 50 shows the list, and its first item is the password in the output field; going
    // back to 1 hides the list again.
    page->pw_count_spin->setValue(50);
    page->pw_generate_btn->click();
    ASSERT_EQ(page->pw_list->count(), 50);
    EXPECT_FALSE(page->pw_list->isHidden());
    EXPECT_EQ(page->pw_list->item(0)->text(), page->pw_output->text());
    for (int i = 0; i < page->pw_list->count(); ++i)
        EXPECT_EQ(page->pw_list->item(i)->text().size(), 16);

    page->pw_count_spin->setValue(1);
    page->pw_generate_btn->click();
    EXPECT_EQ(page->pw_list->count(), 1);
    EXPECT_TRUE(page->pw_list->isHidden());

    // The strength expected from each case is checked with password_strength on the actual output.
    // The label text and bar value must match that same result, so the page shows the strength of
    // the first password.
    const struct {
        int length;
        bool upper, lower, digits, symbols;
        QString label;
    } cases[] = {
        {4, false, false, true, false, QStringLiteral("خیلی ضعیف")}, // 4 × log2(10) ≈ 13 bits
        {8, false, true, false, false, QStringLiteral("ضعیف")},      // 8 × log2(26) ≈ 38
        {10, false, true, true, false, QStringLiteral("متوسط")},     // 10 × log2(36) ≈ 52
        {12, true, true, false, false, QStringLiteral("قوی")},       // 12 × log2(52) ≈ 68
        {128, true, true, true, true, QStringLiteral("خیلی قوی")},
    };
    for (const auto& c : cases) {
        page->pw_length_spin->setValue(c.length);
        set_groups(c.upper, c.lower, c.digits, c.symbols);
        page->pw_generate_btn->click();
        const PasswordStrength expected = password_strength(page->pw_output->text());
        EXPECT_EQ(expected.label, c.label) << c.length;
        EXPECT_EQ(page->pw_strength_label->text(), QStringLiteral("قدرت رمز: ") + c.label);
        EXPECT_EQ(page->pw_strength_bar->value(), expected.score);
    }

    // With no group chosen, the click warns and the earlier password stays in the output.
    const QString before = page->pw_output->text();
    set_groups(false, false, false, false);
    page->pw_generate_btn->click();
    EXPECT_EQ(shown_of(QStringLiteral("warn")).last().text, QStringLiteral("حداقل یک نوع نویسه را انتخاب کنید"));
    EXPECT_EQ(page->pw_output->text(), before);
}

TEST_F(GeneratorPageTest, CharacterRangesReadLeftToRightInsideThePersianLabels) {
    // Each label is laid out as a right-to-left paragraph on one line, and the x positions of the
    // range's ends are compared. If bidi reversed a Latin range such as "A-Z", the last character
    // would be drawn left of the first.
    const struct {
        QCheckBox* check;
        QChar first, last; // the range's ends as written: the first must be drawn left of the last
    } cases[] = {
        {page->pw_upper_check, QLatin1Char('A'), QLatin1Char('Z')},
        {page->pw_lower_check, QLatin1Char('a'), QLatin1Char('z')},
        {page->pw_digits_check, QLatin1Char('0'), QLatin1Char('9')},
        {page->pw_symbols_check, QLatin1Char('!'), QLatin1Char('$')},
    };
    for (const auto& c : cases) {
        const QString text = c.check->text();
        QTextLayout layout(text, c.check->font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        ASSERT_TRUE(line.isValid());
        // indexOf finds the first occurrence, so each end character must not appear earlier in the
        // label.
        const int first = text.indexOf(c.first), last = text.indexOf(c.last);
        ASSERT_TRUE(first >= 0 && last > first) << text.toStdString();
        EXPECT_LT(line.cursorToX(first), line.cursorToX(last)) << text.toStdString();
    }
}

TEST_F(GeneratorPageTest, EmptyResultWarnsAndTouchesNothing) {
    // Each case pairs a button with the page action behind it. The action is called through a
    // member pointer, so the refusal is tested even though the button is disabled.
    const struct {
        QPushButton* button;
        void (PasswordGeneratorToolPage::*action)();
        QString warning;
    } cases[] = {
        {page->pw_copy_btn, &PasswordGeneratorToolPage::copy_generated_password,
         QStringLiteral("ابتدا یک رمز عبور تولید کنید")},
        {page->pw_copy_all_btn, &PasswordGeneratorToolPage::_copy_all_passwords,
         QStringLiteral("ابتدا رمز عبور تولید کنید")},
        {page->pw_save_btn, &PasswordGeneratorToolPage::_save_password_to_vault,
         QStringLiteral("ابتدا یک رمز عبور تولید کنید")},
    };
    // Nothing to copy or save yet: the buttons wait for a password, and the actions still refuse on their own.
    for (const auto& c : cases) {
        EXPECT_FALSE(c.button->isEnabled()) << c.button->text().toStdString();
        (page->*c.action)();
        // The copy-all action words its warning differently from the other two.
        EXPECT_EQ(last_toast(), std::make_pair(c.warning, QStringLiteral("warn")));
    }
    // This marker is what clipboard_text gives when nothing was written to the clipboard.
    EXPECT_EQ(clipboard_text(), QStringLiteral("<untouched>"));
    EXPECT_TRUE(dialog_seams::shown().isEmpty());
    // The refused save did not create a vault file.
    EXPECT_FALSE(app.vault().exists());

    // A failed generation leaves them waiting; a generated password enables them.
    set_groups(false, false, false, false);
    page->pw_generate_btn->click();
    for (const auto& c : cases)
        EXPECT_FALSE(c.button->isEnabled()) << c.button->text().toStdString();
    set_groups(true, true, true, true);
    page->pw_generate_btn->click();
    for (const auto& c : cases)
        EXPECT_TRUE(c.button->isEnabled()) << c.button->text().toStdString();
}

TEST_F(GeneratorPageTest, CopiesThroughTheClipboardGuard) {
    // With three passwords generated, copy puts the output field on the clipboard with the KDE
    // password hint format added. Copy-all joins the three list items with newlines.
    page->pw_count_spin->setValue(3);
    page->pw_generate_btn->click();
    page->pw_copy_btn->click();
    EXPECT_EQ(clipboard_text(), page->pw_output->text());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(KDE_PASSWORD_HINT_FORMAT));
    EXPECT_EQ(last_toast().first, QStringLiteral("رمز عبور کپی شد — ۳۰ ثانیه بعد از کلیپ‌بورد پاک می‌شود"));

    page->pw_copy_all_btn->click();
    QStringList all;
    for (int i = 0; i < 3; ++i)
        all << page->pw_list->item(i)->text();
    EXPECT_EQ(clipboard_text(), all.join(QLatin1Char('\n')));
    EXPECT_EQ(last_toast().first, QStringLiteral("۳ رمز کپی شد — ۳۰ ثانیه بعد از کلیپ‌بورد پاک می‌شود"));
    // The guard still has its clear pending after both copies.
    EXPECT_TRUE(page->session().clipboard->pending());
}

TEST_F(GeneratorPageTest, SavingToALockedVaultAsksForTheMasterPasswordFirst) {
    // A vault with one entry is written and left locked. The vault page is hosted as well, so its
    // table shows what the save adds.
    write_vault(app.vault().path(), MASTER, {make_entry(QStringLiteral("old"), QString(), QStringLiteral("1"))});
    auto* vault_page = app.host(new PasswordVaultToolPage(app));
    page->pw_generate_btn->click();
    const QString generated = page->pw_output->text();

    // No text input is queued, so the master password prompt gets nothing. The vault stays locked
    // and no entry dialog is recorded.
    page->pw_save_btn->click(); // the master password is not given
    EXPECT_FALSE(app.vault().is_unlocked());
    EXPECT_TRUE(shown_of(QStringLiteral("dialog")).isEmpty());

    dialog_seams::set_next_text_input(MASTER);
    // The entry dialog must open with an empty title and the generated password filled in; the
    // driver adds a title and saves.
    vault_dialog_seams::set_next_driver([&](QDialog& d) {
        auto& dialog = dynamic_cast<VaultEntryDialog&>(d);
        EXPECT_TRUE(dialog.title_edit->text().isEmpty());
        EXPECT_EQ(dialog.password_edit->text(), generated);
        dialog.title_edit->setText(QStringLiteral("مودم خانه"));
        dialog.save_btn->click();
    });
    page->pw_save_btn->click();
    EXPECT_EQ(last_toast().first, QStringLiteral("رمز «مودم خانه» در گاوصندوق ذخیره شد"));
    // The new entry follows the old one in row 1 of the vault page's table.
    ASSERT_EQ(vault_page->vault_table->rowCount(), 2);
    EXPECT_EQ(vault_page->vault_table->item(1, 0)->text(), QStringLiteral("مودم خانه"));

    // A separate PasswordVault reads the file, proving the entry was written to disk and not only
    // held in memory.
    PasswordVault reread(app.vault().path());
    reread.unlock(MASTER);
    ASSERT_EQ(reread.entries.size(), 2);
    EXPECT_EQ(reread.entries[1].password, generated);
}

TEST_F(GeneratorPageTest, SavingWithoutAVaultCreatesItAndPageChangesBeforeTheVaultPageLockNothing) {
    page->pw_generate_btn->click();
    // With no vault file, saving first opens the new-master dialog and then the entry dialog; both
    // answers are set before the click.
    answer_new_master(MASTER);
    answer_entry(QStringLiteral("سایت"), QStringLiteral("me"), page->pw_output->text());
    page->pw_save_btn->click();
    ASSERT_TRUE(app.vault().is_unlocked());
    EXPECT_EQ(app.vault().entries.size(), 1);

    // A tool page change with an empty name leaves the vault unlocked, while switching to the text
    // section locks it.
    emit app.events().tool_page_changed(QString()); // the vault page was never built
    EXPECT_TRUE(app.vault().is_unlocked());
    emit app.events().section_changed(SECTION_TEXT);
    EXPECT_FALSE(app.vault().is_unlocked());
}
