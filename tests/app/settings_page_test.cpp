// The settings page, the help, shortcuts and support dialogs, the reset and the window's shortcuts.
#include "analysis/pages/ai_check_page.h"
#include "app/main_window.h"
#include "app/settings_page.h"
#include "kit/widgets/bidi_text.h"
#include "app/toolbox_page.h"
#include "common/locations.h"
#include "images/image_ops.h"
#include "kit/settings.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/spell_check.h"
#include "security/pages/vault_session.h"
#include "tests/support/gui_support.h"
#include "tests/support/page_helpers.h"
#include "text/pages/text_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>
#include <QTextBrowser>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Each test starts and ends with an empty store for the app's organization and name and with the
// default font percent. MainWindow reads the store when it is built, and THEME is shared by every
// test in the process, so without this a choice made in one test would leak into the next.
class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the recorded toasts and dialogs so that shown_of and last_toast see only what
        // this test produced.
        reset_feedback();
        QSettings(APP_ORG, APP_NAME).clear();
        THEME.set_font_percent(UI_SCALE_DEFAULT);
    }
    void TearDown() override {
        QSettings(APP_ORG, APP_NAME).clear();
        THEME.set_font_percent(UI_SCALE_DEFAULT);
        // Help tests point resource lookup at their own folder through this variable; unsetting it
        // returns later tests to the default lookup.
        qunsetenv("TAVINDO_RESOURCE_DIR");
    }
};

// Returns the titles of the recorded "dialog" entries in the order they were shown, so a test can
// compare a whole sequence at once.
QStringList shown_dialog_titles() {
    QStringList titles;
    for (const auto& s : shown_of(QStringLiteral("dialog")))
        titles << s.title;
    return titles;
}

// Sends a plain close event to the window so that its close handling, which stores settings, runs
// inside the test.
void close_window(MainWindow& w) {
    QCloseEvent event;
    QApplication::sendEvent(&w, &event);
}

} // namespace

// The first window sets the font to 115 and the vault lock to 15, then closes inside its own
// scope, so it is destroyed before the second window is built.
TEST_F(SettingsPageTest, ChoicesSurviveARestart) {
    {
        MainWindow w;
        SettingsPage* page = w.settings_page;
        page->font_combo->setCurrentIndex(page->font_combo->findData(115));
        EXPECT_EQ(THEME.font_percent, 115);
        EXPECT_EQ(last_toast().first, QStringLiteral("اندازه فونت برنامه تغییر کرد"));
        // The input's point size must equal app_font(12) evaluated at the new percent, which shows
        // the change reached a widget that already existed.
        EXPECT_EQ(w.text_page->input_edit->font().pointSizeF(), app_font(12).pointSizeF());
        page->vault_lock_combo->setCurrentIndex(page->vault_lock_combo->findData(15));
        EXPECT_EQ(VaultSession::of(w).lock_minutes(), 15);
        close_window(w);
    }
    // Putting the shared theme back to the default proves that the 115 seen below was read back
    // from the store, not left over in THEME.
    THEME.set_font_percent(UI_SCALE_DEFAULT);
    MainWindow again;
    EXPECT_EQ(THEME.font_percent, 115);
    EXPECT_EQ(again.settings_page->font_combo->currentData().toInt(), 115);
    EXPECT_EQ(again.settings_page->vault_lock_combo->currentData().toInt(), 15);
}

// Collecting the announced values in a list catches duplicates: the list must hold exactly one 90.
// The value must also be written under the font-percent key.
TEST_F(SettingsPageTest, TheFontSizeChangeIsAnnounced) {
    MainWindow w;
    QList<int> announced;
    QObject::connect(&w.events(), &AppEvents::font_percent_changed, [&](int p) { announced << p; });
    w.settings_page->font_combo->setCurrentIndex(w.settings_page->font_combo->findData(90));
    EXPECT_EQ(announced, QList<int>{90});
    EXPECT_EQ(read_setting_int(w.settings(), settings_keys::UI_FONT_PERCENT), 90);
}

// Each case stores one malformed value on its own, after clearing the store, and then builds a
// window. The font combo must still show 100, the lock combo 5 and the output folder the desktop.
// The cases cover text where a number belongs, a list where a path belongs, broken JSON, JSON of
// the wrong shape, junk geometry bytes and a folder that does not exist.
TEST_F(SettingsPageTest, DamagedValuesNeverStopStartUp) {
    const struct {
        const char* key;
        QVariant value;
    } damaged[] = {
        {"ui_font_percent", QStringLiteral("بزرگ")},        {"vault_lock_minutes", QStringLiteral("x")},
        {"window_geometry", QByteArray("\x01\x02garbage")}, {"text_options", QStringLiteral("{not json")},
        {"letter_choices", QStringLiteral("[1,2]")},        {"recent_tools", QStringLiteral("{\"a\":1}")},
        {"output_dir", QStringLiteral("/no/such/folder")},  {"last_input_dir", QVariantList{1, 2}},
    };
    for (const auto& d : damaged) {
        QSettings(APP_ORG, APP_NAME).clear();
        QSettings(APP_ORG, APP_NAME).setValue(QString::fromLatin1(d.key), d.value);
        MainWindow w;
        // Streaming the key into the failure message shows which damaged value broke start-up.
        EXPECT_EQ(w.settings_page->font_combo->currentData().toInt(), 100) << d.key;
        EXPECT_EQ(w.settings_page->vault_lock_combo->currentData().toInt(), 5) << d.key;
        EXPECT_EQ(w.settings_page->output_dir_edit->text(), DESKTOP()) << d.key;
    }
}

// 105 is not one of the combo's items. The combo therefore falls back to its medium entry, while
// the theme still applies 105 rather than snapping it to a listed size.
TEST_F(SettingsPageTest, AnUnlistedFontSizeKeepsTheComboOnMediumButTheThemeUsesIt) {
    QSettings(APP_ORG, APP_NAME).setValue("ui_font_percent", 105);
    MainWindow w;
    EXPECT_EQ(w.settings_page->font_combo->currentText(), QStringLiteral("متوسط"));
    EXPECT_EQ(THEME.font_percent, 105);
}

// The lock is changed through VaultSession while the settings page is current. Leaving the page
// and coming back must make the combo show the new value of 1; settle lets queued updates run
// first.
TEST_F(SettingsPageTest, TheVaultLockChoiceFollowsTheStoredValueWhenShownAgain) {
    MainWindow w;
    w.show();
    w.nav->set_current(NAV_SETTINGS);
    VaultSession::of(w).set_lock_minutes(1); // as the vault page does
    w.nav->set_current(NAV_TEXT);
    w.nav->set_current(NAV_SETTINGS);
    settle(20);
    EXPECT_EQ(w.settings_page->vault_lock_combo->currentData().toInt(), 1);
}

// At 1024 × 700 the settings page is taller than its viewport, which the ASSERT on the scroll
// bar's maximum confirms. Two downward notches of -120 each go straight to each combo. Neither
// combo may change its index, the scroll area must have moved, and the stored lock must still be
// the default 5, so no choice was saved by accident.
TEST_F(SettingsPageTest, AWheelPassingOverTheCombosScrollsInsteadOfChangingThem) {
    MainWindow w;
    w.resize(1024, 700);
    w.show();
    w.nav->set_current(NAV_SETTINGS);
    settle(20);
    auto* area = qobject_cast<QScrollArea*>(w.pages->currentWidget());
    ASSERT_NE(area, nullptr);
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    area->verticalScrollBar()->setValue(0);
    for (QComboBox* combo : {w.settings_page->font_combo, w.settings_page->vault_lock_combo}) {
        const int before = combo->currentIndex();
        for (int delta : {-120, -120}) {
            // The wheel is aimed at the combo's centre in its own coordinates, with the global
            // point taken from mapToGlobal, so the event lands on the combo and not on the page
            // around it.
            const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
            QWheelEvent wheel(at, QPointF(combo->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &wheel);
        }
        EXPECT_EQ(combo->currentIndex(), before);
    }
    EXPECT_GT(area->verticalScrollBar()->value(), 0); // the page moved on instead
    EXPECT_EQ(read_setting_int(w.settings(), settings_keys::VAULT_LOCK_MINUTES), 5);
}

// There must be one banner per optional component. Index 1 is checked in the not-installed state,
// where the text carries the install command, and index 2 in the installed state. No banner label
// may carry a check or warning symbol.
TEST_F(SettingsPageTest, ComponentBannersNameEachComponentAndItsState) {
    MainWindow w;
    ASSERT_EQ(w.settings_page->component_banners.size(), optional_components().size());
    // The banner draws the symbol; the text must not repeat it.
    EXPECT_EQ(component_status_text(optional_components()[1], false),
              QStringLiteral("تبدیل ورد به پی‌دی‌اف: نصب نیست — sudo apt install "
                             "libreoffice-writer-nogui"));
    EXPECT_EQ(component_status_text(optional_components()[2], true), QStringLiteral("تولید کد کیوآر: نصب است"));
    for (const Banner* banner : w.settings_page->component_banners) {
        const QString text = banner->text_label()->text();
        EXPECT_FALSE(text.contains(QStringLiteral("✅")) || text.contains(QStringLiteral("⚠"))) << text.toStdString();
    }
}

// Saves the shared IMAGE_EXTRA_FORMATS and builds a window once with HEIF support and once
// without. Each time, the last banner's object name and its text must match that state. The saved
// value is restored at the end so later tests see what start-up really found.
TEST_F(SettingsPageTest, TheHeifBannerFollowsWhatStartUpFound) {
    const ExtraImageFormats found = IMAGE_EXTRA_FORMATS;
    // The HEIF component must be last, so back() on both lists refers to it.
    ASSERT_EQ(optional_components().back().id, QStringLiteral("heif"));
    for (bool heif : {true, false}) {
        IMAGE_EXTRA_FORMATS = ExtraImageFormats{heif, false};
        MainWindow w;
        const Banner* banner = w.settings_page->component_banners.back();
        EXPECT_EQ(banner->objectName(), heif ? QStringLiteral("BannerSuccess") : QStringLiteral("BannerWarn"));
        // Shown with its Latin words (the package names) isolated left to right.
        EXPECT_EQ(banner->text_label()->text(),
                  isolate_latin_runs(component_status_text(optional_components().back(), heif)));
    }
    IMAGE_EXTRA_FORMATS = found;
}

// Every shortcut's description stays on one line: the dialog widens to the longest one and still fits a
// 1024 × 700 window.
TEST_F(SettingsPageTest, ShortcutDescriptionsKeepToOneLine) {
    QWidget window;
    window.resize(1024, 700);
    window.show();
    // processEvents lets the dialog lay itself out before its size and its labels' widths are
    // measured.
    std::unique_ptr<QDialog> dialog(build_shortcuts_dialog(&window));
    dialog->show();
    QApplication::processEvents();
    EXPECT_LE(dialog->width(), 1024);
    EXPECT_LE(dialog->height(), 700);
    // Counts the labels whose text equals a row description. Each such label must not wrap and
    // must be at least as wide as its text's advance in its own font. The final count must equal
    // the number of rows, so a description that is missing or shown twice fails.
    int found = 0;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        for (const ShortcutRow& row : shortcut_rows()) {
            if (label->text() != row.description)
                continue;
            ++found;
            EXPECT_FALSE(label->wordWrap()) << row.description.toStdString();
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(row.description))
                << row.description.toStdString();
        }
    }
    EXPECT_EQ(found, int(shortcut_rows().size()));
}

// Every shipped contact needs both a link and shown text. A one-contact list whose link holds <, >
// and & must appear once as a flat card, with those characters escaped inside href, and with no
// help button. An empty list gives no cards, names the crash-log path, shows a right-aligned
// notice and offers a help button.
TEST_F(SettingsPageTest, SupportRowsShowOnlyAddressesThatExist) {
    for (const SupportContact& contact : support_contacts()) {
        EXPECT_FALSE(contact.url.isEmpty());
        EXPECT_FALSE(contact.shown.isEmpty());
    }
    const std::vector<SupportContact> contacts = {
        {QStringLiteral("📧"), QStringLiteral("ایمیل"), QStringLiteral("mailto:a@example.org?subject=<x>&y"),
         QStringLiteral("a@example.org")},
    };
    std::unique_ptr<QDialog> with(build_support_dialog(nullptr, contacts));
    const QList<QFrame*> rows = with->findChildren<QFrame*>(QStringLiteral("CardFlat"));
    ASSERT_EQ(rows.size(), 1);
    const QString html = rows.first()->findChild<QLabel*>()->text();
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"mailto:a@example.org?subject=&lt;x&gt;&amp;y\"")))
        << html.toStdString();
    EXPECT_EQ(with->findChild<QPushButton*>(QStringLiteral("SupportHelp")), nullptr);

    std::unique_ptr<QDialog> without(build_support_dialog(nullptr, {}));
    EXPECT_TRUE(without->findChildren<QFrame*>(QStringLiteral("CardFlat")).isEmpty());
    bool names_log = false, says_none = false;
    for (const QLabel* label : without->findChildren<QLabel*>()) {
        names_log = names_log || label->text().contains(crash_log_path());
        says_none = says_none || label->text().startsWith(QStringLiteral("برای این نسخه نشانی پشتیبانی ثبت نشده"));
    }
    EXPECT_TRUE(names_log);
    EXPECT_TRUE(says_none);
    // The notice is body text, read from the right: no smaller than the path under it.
    without->ensurePolished();
    for (const QLabel* label : without->findChildren<QLabel*>()) {
        if (!label->text().startsWith(QStringLiteral("برای این نسخه")))
            continue;
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        EXPECT_FALSE(label->alignment() & Qt::AlignHCenter);
        for (const QLabel* other : without->findChildren<QLabel*>()) {
            if (other->text().contains(crash_log_path())) {
                EXPECT_GE(QFontInfo(label->font()).pixelSize(), QFontInfo(other->font()).pixelSize());
            }
        }
    }
    // Without contacts, the help button is the way onward: clicking it must record exactly one
    // dialog, titled as the help.
    without->findChild<QPushButton*>(QStringLiteral("SupportHelp"))->click();
    EXPECT_EQ(shown_dialog_titles(), QStringList{QStringLiteral("راهنمای تاویندو")});
}

// The first reset is declined and the second accepted. After the accepted one, every known setting
// key is gone and exactly one info message has been shown, so the declined click showed none. A
// lock choice made afterwards is the only value the close writes back. Window state, text options,
// the last input folder and the font stay absent, and a new window again defaults its output to
// the desktop.
TEST_F(SettingsPageTest, ResetRemovesEveryKeyAndTheCloseStoresNoneOfThemAgain) {
    {
        MainWindow w;
        w.settings_page->font_combo->setCurrentIndex(w.settings_page->font_combo->findData(130));
        // Remembering an output folder writes a key of its own, so the reset has more to remove
        // than the font.
        w._remember_output_dir(QDir::tempPath());
        dialog_seams::set_next_answer(false);
        w.settings_page->reset_btn->click();
        EXPECT_TRUE(w.settings().contains("ui_font_percent")); // declined: nothing removed

        dialog_seams::set_next_answer(true);
        w.settings_page->reset_btn->click();
        for (const SettingKey* key : all_setting_keys())
            EXPECT_FALSE(w.settings().contains(QString::fromLatin1(key->key))) << key->key;
        ASSERT_EQ(shown_of("info").size(), 1);
        EXPECT_EQ(shown_of("info").first().text, QStringLiteral("تنظیمات بازنشانی شد. تغییرها با اجرای بعدی برنامه "
                                                                "کامل اعمال می‌شوند."));
        // A later choice in the same run is stored as usual.
        w.settings_page->vault_lock_combo->setCurrentIndex(w.settings_page->vault_lock_combo->findData(1));
        close_window(w);
    }
    QSettings store(APP_ORG, APP_NAME);
    EXPECT_FALSE(store.contains("window_geometry"));
    EXPECT_FALSE(store.contains("text_options"));
    EXPECT_FALSE(store.contains("last_input_dir"));
    EXPECT_FALSE(store.contains("ui_font_percent"));
    EXPECT_EQ(store.value("vault_lock_minutes").toInt(), 1);
    MainWindow next;
    EXPECT_EQ(next._default_output_dir(), DESKTOP());
}

// The box starts checked. Toggling it stores 0 or 1 under "spell_check" and switches the one
// shared SpellService on or off, so every editor using that service follows.
TEST_F(SettingsPageTest, SpellingSwitchIsStoredAndTurnsTheMarksOffEverywhere) {
    MainWindow w;
    ASSERT_TRUE(w.settings_page->spell_check_box->isChecked()); // on by default
    SpellService* service = SpellService::existing(); // the text page's input made it
    ASSERT_NE(service, nullptr);
    w.settings_page->spell_check_box->setChecked(false);
    EXPECT_EQ(w.settings().value("spell_check").toInt(), 0);
    EXPECT_FALSE(service->enabled());
    w.settings_page->spell_check_box->setChecked(true);
    EXPECT_EQ(w.settings().value("spell_check").toInt(), 1);
    EXPECT_TRUE(service->enabled());
    close_window(w);
}

// The counterpart to the reset test: with no reset, closing writes both the window geometry and
// the text options.
TEST_F(SettingsPageTest, WithoutAResetTheCloseStoresTheWindowState) {
    MainWindow w;
    close_window(w);
    QSettings store(APP_ORG, APP_NAME);
    EXPECT_TRUE(store.contains("window_geometry"));
    EXPECT_TRUE(store.contains("text_options"));
}

// Four clicks must record four dialogs with these titles in this order, and no toast at all.
TEST_F(SettingsPageTest, AppBarButtonsOpenHelpAndSupport) {
    MainWindow w;
    w.help_btn->click();
    w.support_btn->click();
    w.settings_page->help_btn->click();
    w.settings_page->shortcuts_btn->click();
    EXPECT_EQ(
        shown_dialog_titles(),
        (QStringList{QStringLiteral("راهنمای تاویندو"), QStringLiteral("ارتباط با پشتیبانی"),
                     QStringLiteral("راهنمای تاویندو"), QStringLiteral("میانبرهای صفحه‌کلید")}));
    EXPECT_TRUE(last_toast().first.isEmpty());
}

// Resource lookup is pointed at an empty temporary folder, so the help dialog says the file is
// missing and its open-in-browser button is disabled. A help file is then written there and a
// fresh dialog is built. It shows the file's first heading, enables the button and carries the
// help title. The first dialog is destroyed at the end of its scope.
TEST_F(SettingsPageTest, TheHelpDialogShowsTheDocumentOrSaysItIsMissing) {
    QTemporaryDir dir;
    qputenv("TAVINDO_RESOURCE_DIR", dir.path().toUtf8());
    {
        std::unique_ptr<QDialog> dialog(build_help_dialog(nullptr));
        auto* browser = dialog->findChild<QTextBrowser*>();
        EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("فایل راهنما همراه این نسخه نیست.")));
        EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("HelpOpenInBrowser"))->isEnabled());
    }
    QFile file(QDir(dir.path()).filePath(HELP_FILE_NAME));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<html><body><h1>راهنمای کوتاه</h1><p>متن</p></body></html>").toUtf8());
    file.close();
    std::unique_ptr<QDialog> dialog(build_help_dialog(nullptr));
    auto* browser = dialog->findChild<QTextBrowser*>();
    EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("راهنمای کوتاه")));
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("HelpOpenInBrowser"))->isEnabled());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("راهنمای تاویندو"));
}

// Looks for the help document among the repository's resources, relative to the test data folder,
// and skips when it is absent. Otherwise the text must contain each of the four section headings.
TEST_F(SettingsPageTest, TheShippedHelpDocumentOpens) {
    qputenv("TAVINDO_RESOURCE_DIR", QByteArray(TAVINDO_TEST_DATA "/../../resources"));
    if (!QFile::exists(resource_path(HELP_FILE_NAME)))
        GTEST_SKIP() << "no help document in resources";
    std::unique_ptr<QDialog> dialog(build_help_dialog(nullptr));
    const QString text = dialog->findChild<QTextBrowser*>()->toPlainText();
    for (const char* heading : {"پردازش متن", "نامه‌نگاری", "جعبه‌ابزار", "تنظیمات"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
}

// With the crash log removed, the opener must show one info message under the crash-report title.
// After one byte is written so the file exists, the opener must toast that the log was opened. The
// file is removed again at the end.
TEST_F(SettingsPageTest, CrashLogOpenerSaysWhenThereIsNone) {
    QFile::remove(crash_log_path());
    MainWindow w;
    w.settings_page->crash_log_btn->click();
    ASSERT_EQ(shown_of("info").size(), 1);
    EXPECT_EQ(shown_of("info").first().title, QStringLiteral("گزارش خطا"));
    QFile log(crash_log_path());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("x");
    log.close();
    w.settings_page->crash_log_btn->click();
    EXPECT_EQ(last_toast().first, QStringLiteral("فایل گزارش خطاها باز شد"));
    QFile::remove(crash_log_path());
}

// --- Keyboard shortcuts on the real window ---

class ShortcutTest : public SettingsPageTest {
protected:
    // Keyboard shortcuts are delivered only to an active window, so setup shows the window,
    // activates it and fails unless activation is confirmed.
    void SetUp() override {
        SettingsPageTest::SetUp();
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // The window is destroyed before the base class clears the store and restores the theme.
        window.reset();
        SettingsPageTest::TearDown();
    }
    // Ctrl is the default modifier. settle(10) lets the shortcut's queued work finish before the
    // test checks anything.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(window.get(), key, modifiers);
        settle(10);
    }
    std::unique_ptr<MainWindow> window;
};

// Pressing out of order (4, 2, 0, 3, 1) makes every press move to a different section. Ctrl+1
// selects index 0, and so on, and the navigation and the page stack must agree on the index.
TEST_F(ShortcutTest, CtrlDigitSelectsEachSection) {
    const Qt::Key keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5};
    for (int i : {4, 2, 0, 3, 1}) {
        press(keys[i]);
        EXPECT_EQ(window->nav->current(), i);
        EXPECT_EQ(window->pages->currentIndex(), i);
    }
}

// The search holds text, a tool is open and the text section is current. Ctrl+K must go to the
// toolbox, leave the tool page for the list, focus the search and select all of its text.
TEST_F(ShortcutTest, CtrlKFocusesTheToolSearchWithItsTextSelected) {
    window->toolbox->tool_search->setText(QStringLiteral("رمز"));
    window->open_tool(QStringLiteral("line"));
    press(Qt::Key_1);
    press(Qt::Key_K);
    EXPECT_EQ(window->nav->current(), NAV_TOOLBOX);
    EXPECT_FALSE(window->toolbox->showing_tool());
    EXPECT_TRUE(window->toolbox->tool_search->hasFocus());
    EXPECT_EQ(window->toolbox->tool_search->selectedText(), QStringLiteral("رمز"));
}

// On a tool page, Escape returns to the tool list without leaving the toolbox. On the text page it
// must change neither the section nor the typed text.
TEST_F(ShortcutTest, EscapeLeavesAToolPageAndDoesNothingElsewhere) {
    window->open_tool(QStringLiteral("line"));
    ASSERT_TRUE(window->toolbox->showing_tool());
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(window->toolbox->showing_tool());
    EXPECT_EQ(window->nav->current(), NAV_TOOLBOX);
    press(Qt::Key_1);
    window->text_page->input_edit->setPlainText(QStringLiteral("متن"));
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(window->nav->current(), NAV_TEXT);
    EXPECT_EQ(window->text_page->input_edit->toPlainText(), QStringLiteral("متن"));
}

// With search text entered in the toolbox, Ctrl+Return opens the first id that _matching_tool_ids
// returns, which must not be empty.
TEST_F(ShortcutTest, CtrlEnterOpensTheFirstSearchResult) {
    press(Qt::Key_4);
    window->toolbox->tool_search->setText(QStringLiteral("تاریخ"));
    const QStringList matches = window->toolbox->_matching_tool_ids();
    ASSERT_FALSE(matches.isEmpty());
    press(Qt::Key_Return);
    EXPECT_EQ(window->toolbox->current_tool(), matches.first());
}

// setPlainText alone leaves the output empty while the debounce waits. Ctrl with the keypad Enter
// must compute at once, giving the output with the digits in Persian form.
TEST_F(ShortcutTest, CtrlEnterOnTheTextPageRecomputesAtOnce) {
    window->text_page->input_edit->setPlainText(QStringLiteral("عدد 12"));
    EXPECT_TRUE(window->text_page->output_edit->toPlainText().isEmpty()); // still waiting for the debounce
    press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(window->text_page->output_edit->toPlainText(), QStringLiteral("عدد ۱۲"));
}

// F1 is pressed without a modifier on the text, toolbox and settings sections. Each press records
// one dialog, three in all, and the first is titled as the help.
TEST_F(ShortcutTest, F1OpensTheHelpOnEveryPage) {
    for (Qt::Key section : {Qt::Key_1, Qt::Key_4, Qt::Key_5}) {
        press(section);
        press(Qt::Key_F1, Qt::NoModifier);
    }
    EXPECT_EQ(shown_dialog_titles().size(), 3);
    EXPECT_EQ(shown_dialog_titles().value(0), QStringLiteral("راهنمای تاویندو"));
}

// On the settings section, Ctrl+O and Ctrl+S must each answer with a toast saying the action does
// not apply there, instead of opening anything.
TEST_F(ShortcutTest, OpenAndSaveWhereThePageHasNone) {
    press(Qt::Key_5);
    press(Qt::Key_O);
    EXPECT_EQ(last_toast().first, QStringLiteral("در این صفحه «باز کردن فایل متنی» معنا ندارد"));
    press(Qt::Key_S);
    EXPECT_EQ(last_toast().first, QStringLiteral("در این صفحه چیزی برای ذخیره نیست"));
}

// The text section is current from setup. Ctrl+O records one open dialog, and Ctrl+S with an empty
// output answers with a toast.
TEST_F(ShortcutTest, OpenAndSaveOnTheTextPage) {
    press(Qt::Key_O);
    EXPECT_EQ(shown_of("open").size(), 1); // the open dialog (cancelled in tests)
    press(Qt::Key_S);
    EXPECT_EQ(last_toast().first, QStringLiteral("خروجی خالی است"));
}

// Ctrl+Shift+V with an empty clipboard keeps the input, and with text replaces it.
// update_output_live fills the output so that Ctrl+Shift+C copies the converted text, digits
// included.
TEST_F(ShortcutTest, PasteAndCopyOnTheTextPage) {
    window->text_page->input_edit->setPlainText(QStringLiteral("بماند"));
    QApplication::clipboard()->clear();
    press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->text_page->input_edit->toPlainText(), QStringLiteral("بماند"));
    QApplication::clipboard()->setText(QStringLiteral("عدد 7"));
    press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->text_page->input_edit->toPlainText(), QStringLiteral("عدد 7"));
    window->text_page->update_output_live();
    QApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard_text(), QStringLiteral("عدد ۷"));
}

// On the AI check section, paste follows the same rules as on the text page. Ctrl+O must record
// the page's own open dialog rather than the window's toast.
TEST_F(ShortcutTest, TheAiPageKeepsItsOwnKeysAndAnEmptyClipboardKeepsItsText) {
    press(Qt::Key_3);
    auto* ai = window->findChild<AICheckPage*>();
    ai->ai_input->setPlainText(QStringLiteral("متن بررسی"));
    QApplication::clipboard()->clear();
    press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ai->ai_input->toPlainText(), QStringLiteral("متن بررسی"));
    QApplication::clipboard()->setText(QStringLiteral("متن تازه"));
    press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ai->ai_input->toPlainText(), QStringLiteral("متن تازه"));
    press(Qt::Key_O);
    EXPECT_EQ(shown_of("open").size(), 1); // the page's own open, not the window's "makes no sense" toast
}

// On the settings section, paste, Ctrl+Return and Escape must leave the section current and the
// text page's input untouched.
TEST_F(ShortcutTest, KeysOnTheSettingsPageDoNothingHarmful) {
    press(Qt::Key_5);
    window->text_page->input_edit->setPlainText(QStringLiteral("بماند"));
    QApplication::clipboard()->setText(QStringLiteral("دیگر"));
    press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Return);
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(window->nav->current(), NAV_SETTINGS);
    EXPECT_EQ(window->text_page->input_edit->toPlainText(), QStringLiteral("بماند"));
}
