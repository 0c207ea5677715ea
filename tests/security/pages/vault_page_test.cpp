/*
 * Exercises the password vault tool page through FakeVaultApp. Each fixture test builds the page,
 * points its session clock at the fixture's `now` and answers its dialogs through dialog_seams and
 * vault_dialog_seams. Inputs, yes/no answers, file paths and dialog drivers must be queued before
 * the click that uses them. Outcomes are read from table columns, enabled states, toasts and the
 * log of shown dialogs. A fresh PasswordVault on the same path often rereads the file to prove
 * what reached disk. One plain test checks NewMasterDialog's strength feedback and generate button
 * on their own.
 */
#include "common/digits.h"
#include "kit/settings.h"
#include "security/pages/password_vault_tool_page.h"
#include "security/pages/secret_clipboard.h"
#include "security/pages/vault_session.h"
#include "security/password_generator.h"
#include "tests/security/pages/fake_vault_app.h"
#include "tests/support/gui_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Reads a file whole for byte-for-byte comparison. A missing or unreadable file gives an empty
// array, so a comparison against it fails instead of throwing.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Polls up to 400 times with test::settle(5) between checks, then returns one last check so the
// caller learns whether the condition came true in time. Timer-driven behaviour (auto-hide, idle
// lock, clipboard clearing) is awaited this way.
template <typename F> bool wait_until(F done) {
    for (int i = 0; i < 400 && !done(); ++i)
        test::settle(5);
    return done();
}

class VaultPageTest : public ::testing::Test {
protected:
    // Vault feedback is reset before every test so toast and dialog checks see only this test's
    // events.
    void SetUp() override { reset_vault_feedback(); }

    // Must run before any use of `page`, which is null until then. Replacing the session clock
    // with a lambda over `now` lets tests advance time by assignment instead of sleeping.
    PasswordVaultToolPage& build() {
        page = app.host(new PasswordVaultToolPage(app));
        page->session().clock = [this] { return now; };
        return *page;
    }
    // Opens an existing vault through the page's open button.
    void unlock_with(const QString& master) {
        // The answer is queued first because the open button asks for the master password inside
        // its click handler.
        dialog_seams::set_next_text_input(master);
        page->vault_unlock_btn->click();
    }
    // A vault with these entries, opened on a freshly built page.
    void open_vault_with(const QList<VaultEntry>& entries) {
        // The file is written before the page is built, so the page starts from an existing locked
        // vault. The assertion stops the test if MASTER does not open it.
        write_vault(app.vault().path(), MASTER, entries);
        build();
        unlock_with(MASTER);
        ASSERT_TRUE(app.vault().is_unlocked());
    }
    // Collects one column's texts in row order. It expects every cell in the range to hold an
    // item.
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < page->vault_table->rowCount(); ++r)
            out << page->vault_table->item(r, c)->text();
        return out;
    }
    void select_row(int r) { page->vault_table->setCurrentCell(r, 0); }
    // Expected locked-state status: a fixed message, then the native-separator path wrapped in
    // U+2066 and U+2069 directional isolates so it keeps its own direction inside right-to-left
    // text.
    QString locked_status() {
        return QStringLiteral("🔒 قفل است. برای دیدن رمزها، رمز اصلی را وارد کنید.\nمحل فایل: ") + QChar(0x2066) +
               QDir::toNativeSeparators(app.vault().path()) + QChar(0x2069);
    }

    FakeVaultApp app;
    PasswordVaultToolPage* page = nullptr;
    // Value the session clock returns. Tests move it forward by hand to stand for elapsed seconds.
    double now = 1000;
};

} // namespace

// With no file, the first open goes through the new-master dialog. A cancelled dialog creates
// nothing, and only a password that is long enough and repeated identically creates and opens the
// vault.
TEST_F(VaultPageTest, FirstOpenCreatesTheVaultAfterTheMasterPasswordChecks) {
    build();
    EXPECT_EQ(page->vault_status_label->text(),
              QStringLiteral("گاوصندوقی ساخته نشده است. با اولین «باز کردن»، یک رمز اصلی انتخاب می‌کنید."));

    page->vault_unlock_btn->click(); // dialog cancelled
    EXPECT_FALSE(app.vault().exists());

    // The driver clicks OK three times. The seven-character password is rejected for length, then
    // the eight-character one for not matching the repeat. Only the third click, with both fields
    // equal, is accepted.
    vault_dialog_seams::set_next_driver([](QDialog& d) {
        auto& dialog = dynamic_cast<NewMasterDialog&>(d);
        dialog.password_edit->setText(QStringLiteral("سلام۱۲۳")); // 7 code points
        dialog.repeat_edit->setText(QStringLiteral("سلام۱۲۳"));
        dialog.ok_btn->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        dialog.password_edit->setText(QStringLiteral("سلام۱۲۳۴")); // 8 code points
        dialog.ok_btn->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        dialog.repeat_edit->setText(QStringLiteral("سلام۱۲۳۴"));
        dialog.ok_btn->click();
    });
    page->vault_unlock_btn->click();

    // Exactly two warnings, one per rejected click and in the driver's order: minimum length
    // first, mismatch second.
    const auto warnings = shown_of(QStringLiteral("warn"));
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0].text, QStringLiteral("رمز اصلی باید حداقل ۸ نویسه باشد."));
    EXPECT_EQ(warnings[1].text, QStringLiteral("دو رمز واردشده یکسان نیستند."));
    EXPECT_EQ(shown_of(QStringLiteral("dialog")).last().title, QStringLiteral("ساخت گاوصندوق"));
    ASSERT_TRUE(app.vault().exists());
    EXPECT_TRUE(app.vault().is_unlocked());
    EXPECT_EQ(last_toast().first, QStringLiteral("گاوصندوق باز شد"));
    // The entry count is rendered in Persian digits.
    EXPECT_EQ(page->vault_status_label->text(),
              QStringLiteral("🔓 باز است — ۰ رمز ذخیره‌شده\nمحل فایل: ") + QChar(0x2066) +
                  QDir::toNativeSeparators(app.vault().path()) + QChar(0x2069)); // the path keeps its own digits
    // Creating and opening the vault arms the idle timer.
    EXPECT_TRUE(page->session().idle_timer->isActive());

    // Rereading through a separate PasswordVault shows the file on disk opens with the accepted
    // eight-character master, not just the page's in-memory state.
    PasswordVault reread(app.vault().path());
    EXPECT_NO_THROW(reread.unlock(QStringLiteral("سلام۱۲۳۴")));
}

// Below eight characters the strength label adds a minimum-length note; from eight on it shows the
// bare level. Seven Persian letters and digits still count as seven, so that case gets the note.
TEST(NewMasterDialogTest, StrengthLabelNamesTheMinimumBelowEightCharacters) {
    NewMasterDialog dialog(QStringLiteral("t"), QStringLiteral("h"));
    const struct {
        QString text;
        QString label;
    } cases[] = {
        {QString(), QStringLiteral("قدرت: خالی — حداقل ۸ نویسه لازم است")},
        {QStringLiteral("abcd"), QStringLiteral("قدرت: خیلی ضعیف — حداقل ۸ نویسه لازم است")},
        {QStringLiteral("سلام۱۲۳"), QStringLiteral("قدرت: خیلی ضعیف — حداقل ۸ نویسه لازم است")}, // 7 code points
        {QStringLiteral("abcdefgh"), QStringLiteral("قدرت: ضعیف")},
        {QStringLiteral("Tr0ub4dor&3-x9Lq!"), QStringLiteral("قدرت: خیلی قوی")},
    };
    for (const auto& c : cases) {
        dialog.password_edit->setText(c.text);
        EXPECT_EQ(dialog.strength_label->text(), c.label) << c.text.toStdString();
        // The bar always mirrors password_strength's score, so the dialog and the strength table
        // in password_generator_test use one scale.
        EXPECT_EQ(dialog.strength_bar->value(), password_strength(c.text).score);
    }
    EXPECT_EQ(dialog.password_edit->echoMode(), QLineEdit::Password);
    // Generating fills both fields with the same 20-character password and ticks the show box. The
    // repeat field switches to normal echo so the user can read what was generated.
    dialog.generate_btn->click();
    EXPECT_EQ(dialog.password_edit->text().size(), 20);
    EXPECT_EQ(dialog.repeat_edit->text(), dialog.password_edit->text());
    EXPECT_TRUE(dialog.show_check->isChecked());
    EXPECT_EQ(dialog.repeat_edit->echoMode(), QLineEdit::Normal);
}

// Steps run in order and each builds on the previous one's state; every button's enabled state is
// then checked. Restore and the lock combo stay usable in every state. Backup needs a file on
// disk. CSV, search, show and add need an open vault. Edit, copy and delete also need a selected
// row.
TEST_F(VaultPageTest, ButtonsAreEnabledOnlyWhenTheyCanAct) {
    enum Step { NoVault, Locked, Open, OpenWithRow, LockedAgain };
    const struct {
        Step step;
        bool unlock, lock, master, backup, restore, csv, search, add, row_actions;
    } cases[] = {
        {NoVault, true, false, false, false, true, false, false, false, false},
        {Locked, true, false, false, true, true, false, false, false, false},
        {Open, false, true, true, true, true, true, true, true, false},
        {OpenWithRow, false, true, true, true, true, true, true, true, true},
        {LockedAgain, true, false, false, true, true, false, false, false, false},
    };
    build();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        if (c.step == Locked) {
            // The file appears behind the page's back, so _sync_vault_status is called to make the
            // page notice it.
            write_vault(app.vault().path(), MASTER, {make_entry(QStringLiteral("t"), QString(), QStringLiteral("p"))});
            page->_sync_vault_status();
        } else if (c.step == Open) {
            unlock_with(MASTER);
            ASSERT_TRUE(app.vault().is_unlocked());
        } else if (c.step == OpenWithRow) {
            select_row(0);
        } else if (c.step == LockedAgain) {
            page->vault_lock_btn->click();
        }
        EXPECT_EQ(page->vault_unlock_btn->isEnabled(), c.unlock);
        EXPECT_EQ(page->vault_lock_btn->isEnabled(), c.lock);
        EXPECT_EQ(page->vault_master_btn->isEnabled(), c.master);
        EXPECT_EQ(page->vault_backup_btn->isEnabled(), c.backup);
        EXPECT_EQ(page->vault_restore_btn->isEnabled(), c.restore);
        EXPECT_EQ(page->vault_export_btn->isEnabled(), c.csv);
        EXPECT_EQ(page->vault_search->isEnabled(), c.search);
        // The show-passwords box follows the same rule as the search field.
        EXPECT_EQ(page->vault_show_check->isEnabled(), c.search);
        EXPECT_EQ(page->vault_add_btn->isEnabled(), c.add);
        EXPECT_TRUE(page->vault_lock_combo->isEnabled());
        for (QPushButton* button : {page->vault_edit_btn, page->vault_copy_btn, page->vault_delete_btn})
            EXPECT_EQ(button->isEnabled(), c.row_actions) << button->text().toStdString();
    }
}

// Walks one open vault through add, masked display, timed reveal, edit, copy and delete, then
// checks the handlers refuse to act once it is locked.
TEST_F(VaultPageTest, AddEditCopyDeleteWithMaskedPasswords) {
    open_vault_with({});
    const QString long_password = QStringLiteral("p4ssw0rd-0123456789x"); // 20 characters

    // answer_entry queues the fields for the next entry dialog. The saved title, username and note
    // come back trimmed, as the toast and columns show. The third add, with a blank title, is
    // refused with a warning and adds no row.
    answer_entry(QStringLiteral("  ایمیل کاری  "), QStringLiteral(" ali "), long_password, QStringLiteral(" یادداشت "));
    page->vault_add_btn->click();
    EXPECT_EQ(last_toast().first, QStringLiteral("رمز «ایمیل کاری» ذخیره شد"));
    answer_entry(QStringLiteral("بانک"), QStringLiteral("u2"), QStringLiteral("12345"));
    page->vault_add_btn->click();
    answer_entry(QStringLiteral("   "), QStringLiteral("u3"), QStringLiteral("x"));
    page->vault_add_btn->click();
    EXPECT_EQ(shown_of(QStringLiteral("warn")).last().text, QStringLiteral("عنوان را وارد کنید."));

    EXPECT_EQ(column(0), QStringList({QStringLiteral("ایمیل کاری"), QStringLiteral("بانک")}));
    EXPECT_EQ(column(1), QStringList({QStringLiteral("ali"), QStringLiteral("u2")}));
    // Hidden passwords all show the same mask: the list does not tell 20 characters from 5.
    const QString mask(8, QChar(0x25CF));
    EXPECT_EQ(column(2), QStringList({mask, mask}));
    EXPECT_EQ(column(3), QStringList({QStringLiteral("یادداشت"), QString()}));

    // Shown as text, then hidden again by the show timer; the selected entry stays selected.
    page->_vault_show_timer->setInterval(20);
    select_row(1);
    page->vault_show_check->setChecked(true);
    // Revealing rebuilds the password column but keeps the selected index at 1.
    EXPECT_EQ(page->_selected_vault_index(), 1);
    // Revealed passwords are wrapped in the same directional isolates as the file path.
    const auto isolated = [](const QString& text) { return QChar(0x2066) + text + QChar(0x2069); };
    EXPECT_EQ(column(2), QStringList({isolated(long_password), isolated(QStringLiteral("12345"))}));
    ASSERT_TRUE(wait_until([&] { return !page->vault_show_check->isChecked(); }));
    EXPECT_EQ(column(2)[1], mask);
    // The automatic re-hide announces itself with an info toast.
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("نمایش رمزها برای امنیت خاموش شد"), QStringLiteral("info")));

    // Edit needs a selected row; the dialog starts from the entry and keeps its creation time.
    page->vault_table->setCurrentItem(nullptr);
    EXPECT_FALSE(page->vault_edit_btn->isEnabled());
    page->_edit_vault_entry(); // reached without the button (a double click that lost its row)
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("ابتدا یک ردیف را انتخاب کنید"), QStringLiteral("warn")));
    // created_at is captured before the edit so the reread can show that editing keeps the
    // original creation time.
    const double created = app.vault().entries[1].created_at;
    select_row(1);
    // The driver checks that the dialog is prefilled from the selected entry with its password
    // masked. It changes only the username, so the stored password must come back unchanged.
    vault_dialog_seams::set_next_driver([](QDialog& d) {
        auto& dialog = dynamic_cast<VaultEntryDialog&>(d);
        EXPECT_EQ(dialog.title_edit->text(), QStringLiteral("بانک"));
        EXPECT_EQ(dialog.password_edit->echoMode(), QLineEdit::Password);
        dialog.username_edit->setText(QStringLiteral("reza"));
        dialog.save_btn->click();
    });
    page->vault_edit_btn->click();
    EXPECT_EQ(last_toast().first, QStringLiteral("تغییرات ذخیره شد"));
    {
        // A separate reread proves the edit was written to the file, not just kept in memory.
        PasswordVault reread(app.vault().path());
        reread.unlock(MASTER);
        ASSERT_EQ(reread.entries.size(), 2);
        EXPECT_EQ(reread.entries[1].username, QStringLiteral("reza"));
        EXPECT_EQ(reread.entries[1].password, QStringLiteral("12345"));
        EXPECT_EQ(reread.entries[1].created_at, created);
    }

    select_row(0);
    // Copy places the full password on the clipboard; the toast announces clearing after thirty
    // seconds, in Persian digits.
    page->vault_copy_btn->click();
    EXPECT_EQ(clipboard_text(), long_password);
    EXPECT_EQ(last_toast().first, QStringLiteral("رمز کپی شد — ۳۰ ثانیه بعد از کلیپ‌بورد پاک می‌شود"));

    select_row(0);
    // Answering no to the delete confirmation leaves both entries in place.
    dialog_seams::set_next_answer(false);
    page->vault_delete_btn->click();
    EXPECT_EQ(shown_of(QStringLiteral("ask")).last().text, QStringLiteral("رمز «ایمیل کاری» برای همیشه حذف شود؟"));
    EXPECT_EQ(app.vault().entries.size(), 2);
    dialog_seams::set_next_answer(true);
    page->vault_delete_btn->click();
    EXPECT_EQ(last_toast().first, QStringLiteral("حذف شد"));
    EXPECT_EQ(column(0), QStringList({QStringLiteral("بانک")}));
    EXPECT_EQ(page->_selected_vault_index(), -1); // nothing else gets selected in its place
    PasswordVault reread(app.vault().path());
    reread.unlock(MASTER);
    EXPECT_EQ(reread.entries.size(), 1);

    // After locking, the copy and delete handlers are called directly, bypassing their disabled
    // buttons. Each only shows the open-the-vault-first warning.
    page->vault_lock_btn->click();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("گاوصندوق قفل شد"), QStringLiteral("info")));
    page->_copy_vault_password();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("ابتدا گاوصندوق را باز کنید"), QStringLiteral("warn")));
    page->_delete_vault_entry();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("ابتدا گاوصندوق را باز کنید"), QStringLiteral("warn")));
}

// Search matches title, username and note after normalising letters. Queries typed with Arabic kaf
// and yeh still find titles written with Persian letters. An upper-case, space-separated query
// finds the dotted lower-case username.
TEST_F(VaultPageTest, SearchNormalisesLettersAndCoversNotes) {
    open_vault_with({make_entry(QStringLiteral("کتابخانه ملی"), QStringLiteral("reader"), QStringLiteral("a1")),
                     make_entry(QStringLiteral("بانک"), QStringLiteral("ali.rezaei"), QStringLiteral("b2")),
                     make_entry(QStringLiteral("ایمیل"), QStringLiteral("x"), QStringLiteral("c3"),
                                QStringLiteral("کد بازیابی در کشو"))});
    page->_refresh_vault_table();
    const struct {
        QString query;
        QStringList titles;
    } cases[] = {
        {QString(), {QStringLiteral("کتابخانه ملی"), QStringLiteral("بانک"), QStringLiteral("ایمیل")}},
        {QStringLiteral("\u0643\u062A\u0627\u0628"), {QStringLiteral("کتابخانه ملی")}}, // Arabic kaf
        {QStringLiteral("\u0645\u0644\u064A"), {QStringLiteral("کتابخانه ملی")}},       // Arabic yeh
        {QStringLiteral("کشو"), {QStringLiteral("ایمیل")}},                             // only in the note
        {QStringLiteral("ALI REZAEI"), {QStringLiteral("بانک")}},
        {QStringLiteral("هواپیما"), {}},
    };
    // Cases apply in sequence; each new search text replaces the previous filter.
    for (const auto& c : cases) {
        page->vault_search->setText(c.query);
        EXPECT_EQ(column(0), c.titles) << c.query.toStdString();
    }

    // A filtered row still reaches its own entry.
    page->vault_search->setText(QStringLiteral("کشو"));
    select_row(0);
    dialog_seams::set_next_answer(true);
    // With the filter on, row 0 is the third entry. Deleting it must remove that entry, leaving
    // the first two in their original order.
    page->vault_delete_btn->click();
    ASSERT_EQ(app.vault().entries.size(), 2);
    EXPECT_EQ(app.vault().entries[0].title, QStringLiteral("کتابخانه ملی"));
    EXPECT_EQ(app.vault().entries[1].title, QStringLiteral("بانک"));
}

// Each round reopens the vault, reveals passwords, confirms that staying on the vault page locks
// nothing, then fires one trigger. The lock must fully tear down: no rows, show box cleared, show
// and idle timers stopped, locked status text. Closing has an empty reason, so its toast is not
// checked. A second firing on the already-locked vault must show nothing.
TEST_F(VaultPageTest, EveryLockTriggerLocksAnOpenVaultWithItsReason) {
    open_vault_with({make_entry(QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("p"))});
    AppEvents& events = app.events();
    const struct {
        std::function<void()> fire;
        QString reason;
    } triggers[] = {
        {[&] { emit events.section_changed(SECTION_LETTERS); },
         QStringLiteral("خروج از جعبه‌ابزار")},
        {[&] { emit events.window_minimised(); }, QStringLiteral("پنجره کوچک شد")},
        {[&] { emit events.tool_page_changed(QString()); }, QStringLiteral("خروج از صفحه گاوصندوق")},
        {[&] { emit events.tool_page_changed(PASSWORD_GENERATOR_TOOL_ID); },
         QStringLiteral("خروج از صفحه گاوصندوق")},
        {[&] { emit events.closing(); }, QString()},
    };
    for (const auto& t : triggers) {
        // Clearing toasts each round makes last_toast reflect only this round's effects.
        Toast::dismiss_all();
        unlock_with(MASTER);
        page->vault_show_check->setChecked(true);
        ASSERT_EQ(page->vault_table->rowCount(), 1);

        emit events.tool_page_changed(VAULT_TOOL_ID); // staying on the vault page locks nothing
        ASSERT_TRUE(app.vault().is_unlocked());

        t.fire();
        EXPECT_FALSE(app.vault().is_unlocked()) << t.reason.toStdString();
        EXPECT_EQ(page->vault_table->rowCount(), 0);
        EXPECT_FALSE(page->vault_show_check->isChecked());
        EXPECT_FALSE(page->_vault_show_timer->isActive());
        EXPECT_FALSE(page->session().idle_timer->isActive());
        EXPECT_EQ(page->vault_status_label->text(), locked_status());
        if (!t.reason.isEmpty()) {
            EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("گاوصندوق برای امنیت قفل شد (%1)").arg(t.reason),
                                                   QStringLiteral("info")));
        }

        Toast::dismiss_all();
        t.fire(); // already locked: nothing
        EXPECT_TRUE(last_toast().first.isEmpty());
    }
}

// The driver types a title and then minimises the window while the entry dialog is open. The
// automatic lock must reject the dialog, so the add never saves.
TEST_F(VaultPageTest, AutomaticLockCancelsAnOpenEntryDialog) {
    open_vault_with({});
    vault_dialog_seams::set_next_driver([this](QDialog& d) {
        auto& dialog = dynamic_cast<VaultEntryDialog&>(d);
        dialog.title_edit->setText(QStringLiteral("late"));
        emit app.events().window_minimised();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    });
    page->vault_add_btn->click();
    EXPECT_FALSE(app.vault().is_unlocked());
    // Reopening the vault directly confirms the half-typed entry was not stored.
    app.vault().unlock(MASTER);
    EXPECT_TRUE(app.vault().entries.isEmpty());
}

TEST_F(VaultPageTest, HandEditedLockMinutesCountAsTheDefault) {
    // Outside 0/1/5/15: read as five minutes, as the combo shows, never 999 minutes nor "never lock".
    for (const char* stored : {"999", "-3", "7"}) {
        app.settings().setValue(QStringLiteral("vault_lock_minutes"), QString::fromLatin1(stored));
        EXPECT_EQ(read_vault_lock_minutes(app.settings()), 5) << stored;
    }
    // -1 is also outside the choices, so the opened page shows five minutes and arms the idle
    // timer for 5 × 60000 ms.
    app.settings().setValue(QStringLiteral("vault_lock_minutes"), QStringLiteral("-1"));
    open_vault_with({});
    EXPECT_EQ(page->vault_lock_combo->currentText(), QStringLiteral("۵ دقیقه"));
    ASSERT_TRUE(page->session().idle_timer->isActive());
    EXPECT_EQ(page->session().idle_timer->interval(), 5 * 60000);
}

// A non-numeric stored value is read as five minutes. Choosing never stores 0 and stops the idle
// timer, and later activity does not restart it. Choosing one minute stores 1 and arms a 60000 ms
// timer.
TEST_F(VaultPageTest, IdleLockFollowsTheStoredMinutes) {
    app.settings().setValue(QStringLiteral("vault_lock_minutes"), QStringLiteral("garbage"));
    open_vault_with({});
    VaultSession& session = page->session();
    EXPECT_EQ(page->vault_lock_combo->currentText(), QStringLiteral("۵ دقیقه"));
    EXPECT_EQ(session.idle_timer->interval(), 5 * 60000);

    page->vault_lock_combo->setCurrentIndex(3); // never
    EXPECT_EQ(app.settings().value(QStringLiteral("vault_lock_minutes")).toInt(), 0);
    EXPECT_FALSE(session.idle_timer->isActive());
    emit app.events().user_activity();
    EXPECT_FALSE(session.idle_timer->isActive());

    page->vault_lock_combo->setCurrentIndex(0); // one minute
    EXPECT_EQ(app.settings().value(QStringLiteral("vault_lock_minutes")).toInt(), 1);
    ASSERT_TRUE(session.idle_timer->isActive());
    EXPECT_EQ(session.idle_timer->interval(), 60000);

    // Activity restarts the countdown.
    test::settle(40);
    const int before = session.idle_timer->remainingTime();
    emit app.events().user_activity();
    EXPECT_GT(session.idle_timer->remainingTime(), before);

    // Shrinking a minute to 20 ms and touching activity rearms the one-minute timer at the new
    // scale, so the idle lock fires within wait_until. Its toast names idleness as the reason.
    session.idle_ms_per_minute = 20;
    session._touch_vault_activity();
    ASSERT_TRUE(wait_until([&] { return !app.vault().is_unlocked(); }));
    EXPECT_EQ(last_toast().first, QStringLiteral("گاوصندوق برای امنیت قفل شد (بی‌کاری)"));

    // A value outside the choices shows five minutes and is used as five minutes.
    app.settings().setValue(QStringLiteral("vault_lock_minutes"), 7);
    // Hiding and showing the page is how the combo picks up the newly stored 7 here.
    page->hide();
    page->show();
    EXPECT_EQ(page->vault_lock_combo->currentIndex(), 1);
    EXPECT_EQ(session.lock_minutes(), 5);
}

// The first three wrong passwords are answered at once; after that each failure imposes a wait
// that doubles from one second and is capped at thirty.
TEST_F(VaultPageTest, WaitingTimeGrowsAfterTheThirdFailure) {
    write_vault(app.vault().path(), MASTER, {});
    build();
    VaultSession& session = page->session();
    const QString waiting = QStringLiteral("به دلیل چند تلاش ناموفق، %1 ثانیه دیگر می‌توانید رمز را دوباره وارد کنید.");

    // The first three attempts are answered at once (an empty password counts like any other).
    for (const QString& attempt : {QString(""), QStringLiteral("wrong-1"), QStringLiteral("wrong-2")}) {
        unlock_with(attempt);
        EXPECT_EQ(shown_of(QStringLiteral("warn")).last().text, QStringLiteral("رمز اصلی اشتباه است یا فایل گاوصندوق خراب شده است"));
    }
    EXPECT_EQ(session.throttle.failures, 3);

    // From then on each failure costs 1, 2, 4, 8, 16 and then 30 seconds.
    const int waits[] = {1, 2, 4, 8, 16, 30, 30};
    // Each round traces the wait on the fake clock; for a 4 s wait, 0.25 s after the failure the
    // full 4 s is shown. At 3.5 s, 0.5 s remains and is shown rounded up as 1 s. At exactly 4 s
    // the prompt appears again and the wrong password adds one more failure.
    for (int wait : waits) {
        // Resetting the dialog log makes shown() hold only this round's dialogs.
        dialog_seams::reset();
        now += 0.25;
        page->vault_unlock_btn->click(); // soon after: refused without asking
        ASSERT_EQ(dialog_seams::shown().size(), 1);
        EXPECT_EQ(dialog_seams::shown()[0].title, QStringLiteral("کمی صبر کنید"));
        // The expected wait text is converted with persianize_digits, since the page shows numbers
        // in Persian digits.
        EXPECT_EQ(dialog_seams::shown()[0].text, persianize_digits(waiting.arg(wait)));
        now += wait - 0.75;
        page->vault_unlock_btn->click();
        EXPECT_EQ(dialog_seams::shown().last().text, persianize_digits(waiting.arg(1)));
        now += 0.5;
        unlock_with(QStringLiteral("still wrong"));
        // Only one password prompt appears per round, proving the two refusals before it never
        // asked for input.
        EXPECT_EQ(shown_of(QStringLiteral("text")).size(), 1);
    }
    // Three free failures plus seven timed ones make ten.
    EXPECT_EQ(session.throttle.failures, 10);

    // Thirty seconds covers the capped wait, so the correct master is accepted and clears the
    // failure count.
    now += 30;
    unlock_with(MASTER);
    EXPECT_TRUE(app.vault().is_unlocked());
    EXPECT_EQ(session.throttle.failures, 0);
}

// Covers backup, restore and CSV export. Backup copies the file unchanged even while locked.
// Restore needs the backup's own master and a confirmation before replacing the file. CSV export
// asks first and then writes plain entries.
TEST_F(VaultPageTest, BackupRestoreAndCsvExport) {
    build();
    // Without a vault file, backup only warns.
    page->_backup_vault_file();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("هنوز گاوصندوقی ساخته نشده است"), QStringLiteral("warn")));

    QList<VaultEntry> ten;
    for (int i = 0; i < 10; ++i)
        ten << make_entry(QStringLiteral("t%1").arg(i), QStringLiteral("u"), QStringLiteral("p"));
    write_vault(app.vault().path(), MASTER, ten);
    const QByteArray original = file_bytes(app.vault().path());
    page->_sync_vault_status(); // the file appeared behind the page's back

    // Backup: a byte-for-byte copy; the vault need not be open.
    dialog_seams::set_next_save_path(app.path(QStringLiteral("copy.vault")));
    page->vault_backup_btn->click();
    EXPECT_EQ(file_bytes(app.path(QStringLiteral("copy.vault"))), original);
    EXPECT_EQ(last_toast().first, QStringLiteral("پشتیبان ذخیره شد — با همان رمز اصلی باز می‌شود"));
    // The suggested save name includes a passwords-backup- prefix.
    EXPECT_TRUE(shown_of(QStringLiteral("save")).last().text.contains(QStringLiteral("passwords-backup-")));

    const QString three_path = app.path(QStringLiteral("three.vault"));
    const QString other_master = QStringLiteral("another-master");
    write_vault(three_path, other_master,
                {make_entry(QStringLiteral("a"), QString(), QStringLiteral("1")),
                 make_entry(QStringLiteral("b, c"), QString(), QStringLiteral("2"), QStringLiteral("x,y")),
                 make_entry(QStringLiteral("d"), QString(), QStringLiteral("3"))});

    // A wrong backup password: a warning, no waiting time, nothing replaced.
    dialog_seams::set_next_open_path(three_path);
    dialog_seams::set_next_text_input(QStringLiteral("wrong password"));
    page->vault_restore_btn->click();
    EXPECT_EQ(shown_of(QStringLiteral("warn")).last().text, QStringLiteral("رمز اصلی اشتباه است یا فایل گاوصندوق خراب شده است"));
    // A wrong password for a backup file does not add to the unlock throttle.
    EXPECT_EQ(page->session().throttle.failures, 0);
    EXPECT_EQ(file_bytes(app.vault().path()), original);

    // Declined replacement: nothing changes.
    dialog_seams::set_next_open_path(three_path);
    dialog_seams::set_next_text_input(other_master);
    dialog_seams::set_next_answer(false);
    page->vault_restore_btn->click();
    const auto question = shown_of(QStringLiteral("ask")).last();
    EXPECT_EQ(question.title, QStringLiteral("تأیید بازگرداندن"));
    // The confirmation reports the backup's entry count in Persian digits.
    EXPECT_TRUE(question.text.contains(QStringLiteral("(۳ رمز)")));
    EXPECT_EQ(file_bytes(app.vault().path()), original);

    dialog_seams::set_next_open_path(three_path);
    dialog_seams::set_next_text_input(other_master);
    dialog_seams::set_next_answer(true);
    page->vault_restore_btn->click();
    EXPECT_TRUE(app.vault().is_unlocked());
    EXPECT_EQ(page->vault_table->rowCount(), 3);
    EXPECT_EQ(last_toast().first, QStringLiteral("۳ رمز بازگردانده شد"));
    // After restore the vault file is byte-identical to the backup, so it now opens with
    // other_master, which is why it is already unlocked.
    EXPECT_EQ(file_bytes(app.vault().path()), file_bytes(three_path));

    // CSV: asks first, then writes the plain entries.
    dialog_seams::set_next_answer(false);
    page->vault_export_btn->click();
    EXPECT_TRUE(shown_of(QStringLiteral("ask")).last().text.contains(QStringLiteral("هر ۳ رمز")));
    // The only save dialog so far is the backup's: declining the CSV warning stops before a path
    // is asked for.
    EXPECT_TRUE(shown_of(QStringLiteral("save")).size() == 1);
    const QString csv_path = app.path(QStringLiteral("out.csv"));
    dialog_seams::set_next_answer(true);
    dialog_seams::set_next_save_path(csv_path);
    page->vault_export_btn->click();
    EXPECT_EQ(file_bytes(csv_path), vault_csv_bytes(app.vault().entries));
    // Fields containing commas are quoted, an empty username becomes an empty field and rows end
    // in CRLF.
    EXPECT_TRUE(file_bytes(csv_path).contains("\"b, c\",,2,\"x,y\"\r\n"));
    EXPECT_EQ(last_toast(),
              std::make_pair(QStringLiteral("فایل CSV ساخته شد — بعد از استفاده پاکش کنید"), QStringLiteral("warn")));

    // Emptying the in-memory entries is enough to reach the empty-vault warning; nothing is
    // written.
    app.vault().entries.clear();
    page->vault_export_btn->click();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("گاوصندوق خالی است"), QStringLiteral("warn")));
}

// The first click is cancelled because no answer is queued. After the second, the file must reject
// the old master with VaultError and open with the new one, keeping its single entry.
TEST_F(VaultPageTest, ChangeMasterPassword) {
    open_vault_with({make_entry(QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("p"))});
    page->vault_master_btn->click(); // cancelled
    EXPECT_EQ(shown_of(QStringLiteral("dialog")).last().title, QStringLiteral("تغییر رمز اصلی"));
    answer_new_master(QStringLiteral("a brand new master"));
    page->vault_master_btn->click();
    EXPECT_EQ(last_toast().first, QStringLiteral("رمز اصلی تغییر کرد"));
    PasswordVault reread(app.vault().path());
    EXPECT_THROW(reread.unlock(MASTER), VaultError);
    reread.unlock(QStringLiteral("a brand new master"));
    EXPECT_EQ(reread.entries.size(), 1);
}

// Checks the clipboard guard. Copied secrets carry a KDE password-hint format, and the timed clear
// empties the clipboard only if it still holds that secret. An empty secret arms nothing, and
// closing the app clears a pending secret at once.
TEST_F(VaultPageTest, ClipboardGuardHintsAndClearsOnlyItsOwnSecret) {
    std::unique_ptr<QMimeData> mime(SecretClipboard::make_mime_data(QStringLiteral("s3cret")));
    EXPECT_EQ(mime->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(mime->data(KDE_PASSWORD_HINT_FORMAT), QByteArray("secret"));
#ifndef Q_OS_WIN
    // Off Windows the mime data holds exactly two formats: the text and the hint.
    EXPECT_EQ(mime->formats().size(), 2);
#endif

    build();
    VaultSession& session = page->session();
    // A 20 ms clear delay lets the timed clearing finish within wait_until.
    session.clipboard->clear_after_ms = 20;

    session._copy_secret_to_clipboard(QStringLiteral("first"), QStringLiteral("رمز کپی شد"));
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(KDE_PASSWORD_HINT_FORMAT));
    EXPECT_EQ(clipboard_text(), QStringLiteral("first"));
    ASSERT_TRUE(wait_until([&] { return !session.clipboard->pending(); }));
    EXPECT_EQ(clipboard_text(), QString());

    session._copy_secret_to_clipboard(QStringLiteral("second"), QStringLiteral("رمز کپی شد"));
    // The user replaces the clipboard before the timer fires; the guard must leave that text
    // alone.
    QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
    ASSERT_TRUE(wait_until([&] { return !session.clipboard->pending(); }));
    EXPECT_EQ(clipboard_text(), QStringLiteral("the user's own text"));

    // An empty secret arms nothing: a picture copied afterwards stays.
    session._copy_secret_to_clipboard(QString(), QStringLiteral("رمز کپی شد"));
    EXPECT_FALSE(session.clipboard->pending());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    // Clearing with nothing armed must not touch the image now on the clipboard.
    session.clipboard->clear_pending();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());

    // A sixty-second delay ensures only the closing event, not the timer, can explain the cleared
    // clipboard.
    session.clipboard->clear_after_ms = 60000;
    session._copy_secret_to_clipboard(QStringLiteral("third"), QStringLiteral("رمز کپی شد"));
    emit app.events().closing();
    EXPECT_FALSE(session.clipboard->pending());
    EXPECT_EQ(clipboard_text(), QString());
}
