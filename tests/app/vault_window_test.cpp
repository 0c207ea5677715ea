// The vault pages inside the real window: the window's lock triggers and its closing.
#include "app/main_window.h"
#include "app/toolbox_page.h"
#include "kit/widgets/controls.h"
#include "security/pages/password_generator_tool_page.h"
#include "security/pages/password_vault_tool_page.h"
#include "security/pages/vault_session.h"
#include "tests/security/pages/fake_vault_app.h"
#include "tests/support/gui_support.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Returns the first descendant of type Page inside the frame the toolbox holds for `id`, or null
// when there is no such frame, so each caller asserts on the result before using it.
template <typename Page> Page* built_page(MainWindow& window, const QString& id) {
    QWidget* frame = window.toolbox->tool_page(id);
    return frame ? frame->findChild<Page*>() : nullptr;
}

class VaultWindowTest : public ::testing::Test {
protected:
    // Each test starts from a vault file with exactly one entry (title "t", user "u", password
    // "p") under MASTER, and a shown window on the toolbox tab; the one-row and clipboard checks
    // below rely on that single entry.
    void SetUp() override {
        reset_vault_feedback();
        QFile::remove(vault_file_path());
        write_vault(vault_file_path(), MASTER,
                    {make_entry(QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("p"))});
        window.show();
        window.nav->set_current(NAV_TOOLBOX);
    }
    void TearDown() override { QFile::remove(vault_file_path()); }

    // MASTER is queued as the answer to the next text prompt before the unlock click, because the
    // click is what asks for it. Without a built page nothing is clicked and null comes back.
    PasswordVaultToolPage* open_vault_page() {
        window.open_tool(VAULT_TOOL_ID);
        auto* page = built_page<PasswordVaultToolPage>(window, VAULT_TOOL_ID);
        if (page) {
            dialog_seams::set_next_text_input(MASTER);
            page->vault_unlock_btn->click();
        }
        return page;
    }

    MainWindow window;
};

} // namespace

TEST_F(VaultWindowTest, LeavingTheVaultPageOrTheToolboxLocks) {
    const struct {
        std::function<void()> leave;
        QString reason;
    } cases[] = {
        {[&] { window.nav->set_current(NAV_TEXT); }, QStringLiteral("خروج از جعبه‌ابزار")},
        {[&] { window.toolbox->show_catalogue(); }, QStringLiteral("خروج از صفحه گاوصندوق")},
        {[&] { window.open_tool(PASSWORD_GENERATOR_TOOL_ID); }, QStringLiteral("خروج از صفحه گاوصندوق")},
        {[&] { window.showMinimized(); }, QStringLiteral("پنجره کوچک شد")},
    };
    // Every case starts again from a normal window on the toolbox with the vault freshly unlocked,
    // since the case before it left the vault locked and the window minimized or on another page.
    for (const auto& c : cases) {
        window.showNormal();
        window.nav->set_current(NAV_TOOLBOX);
        PasswordVaultToolPage* page = open_vault_page();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(VaultSession::of(window).vault().is_unlocked());
        EXPECT_EQ(page->vault_table->rowCount(), 1);
        c.leave();
        EXPECT_FALSE(VaultSession::of(window).vault().is_unlocked()) << c.reason.toStdString();
        EXPECT_EQ(last_toast().first, QStringLiteral("گاوصندوق برای امنیت قفل شد (%1)").arg(c.reason));
        // Locking also empties the table, so the one row seen before leaving is gone.
        EXPECT_EQ(page->vault_table->rowCount(), 0);
    }
}

TEST_F(VaultWindowTest, KeyPressesDelayTheIdleLock) {
    PasswordVaultToolPage* page = open_vault_page();
    ASSERT_NE(page, nullptr);
    QTimer* idle = page->session().idle_timer;
    ASSERT_TRUE(idle->isActive());
    // Lets some time pass so the remaining time read next is below the full period and a restart
    // can show up as a larger value.
    test::settle(40);
    const int before = idle->remainingTime();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(page->vault_search, &press);
    EXPECT_GT(idle->remainingTime(), before);
}

TEST_F(VaultWindowTest, ClosingTakesBackAPendingSecretAndLocks) {
    PasswordVaultToolPage* page = open_vault_page();
    ASSERT_NE(page, nullptr);
    // Row 0 is the only entry, so copying puts its password "p" on the clipboard.
    page->vault_table->setCurrentCell(0, 0);
    page->vault_copy_btn->click();
    ASSERT_EQ(clipboard_text(), QStringLiteral("p"));
    window.close();
    // Closing must take the copied password back off the clipboard as well as lock the vault.
    EXPECT_EQ(clipboard_text(), QString());
    EXPECT_FALSE(VaultSession::of(window).vault().is_unlocked());
}

TEST_F(VaultWindowTest, GeneratorIsRegistered) {
    window.open_tool(PASSWORD_GENERATOR_TOOL_ID);
    auto* page = built_page<PasswordGeneratorToolPage>(window, PASSWORD_GENERATOR_TOOL_ID);
    ASSERT_NE(page, nullptr);
    page->pw_generate_btn->click();
    EXPECT_EQ(page->pw_output->text().size(), 16);
}
