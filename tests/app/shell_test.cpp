/*
 * Exercises the application's startup helpers and its main window through GoogleTest: crash
 * reporting and its dialog hook, integer settings read back from damaged values, font loading from
 * a resource folder set by environment variable, the single-instance lock, and then the window's
 * rail, status line, pages built on first show, geometry restore and batch runs. Tests that change
 * process-wide state (the crash hook, environment variables, the lock file) put it back before
 * returning. ShellTest resets the dialog seams and clears the app's QSettings before each window
 * test, so recorded dialogs and saved geometry or folders never carry over. Batch tests take a
 * runner from _new_progress and poll it with wait_until until it is idle before checking labels,
 * dialogs and toasts.
 */
#include "app/main_window.h"
#include "kit/settings.h"
#include "text/pages/text_page.h"
#include "app/startup.h"
#include "kit/theme/theme.h"
#include "app/toolbox_page.h"
#include "analysis/pages/ai_check_page.h"
#include "letters/pages/letter_page.h"
#include "app/settings_page.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "common/locations.h"
#include "common/user_error.h"
#include "tests/support/gui_support.h"
#include "tests/support/qstring_printer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {
// Counts occurrences of a newline followed by the separator "===== " in the crash log; the first
// test treats that as one per logged error. A log that can't be opened counts as zero, which is
// why that test can start from a removed file.
int crash_entries() {
    QFile f(crash_log_path());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(f.readAll()).count(QStringLiteral("\n===== "));
}

// A QObject whose event handler throws on a QEvent::User, so a test can push an exception out of
// Qt's event delivery; every other event goes to the base handler unchanged.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("boom in a slot");
        return QObject::event(e);
    }
};

// Polls done up to 1000 times, calling test::settle(5) between tries, and returns quietly on
// timeout so the expectations that follow report the failure instead.
template <typename F> void wait_until(F done) {
    for (int i = 0; i < 1000 && !done(); ++i)
        test::settle(5);
}
} // namespace

// The hook calls report_unhandled_error twice while it is itself running; the counts show those
// nested reports still reach the log (three entries in all) but open no second dialog.
TEST(Startup, ErrorsWhileTheDialogIsOpenAreLoggedButShownOnce) {
    // Starting without a log makes crash_entries count only this test's reports.
    QFile::remove(crash_log_path());
    int dialogs = 0;
    QString shown_text;
    set_crash_dialog_hook([&](const QString& text, const QString& details) {
        ++dialogs;
        shown_text = text;
        EXPECT_TRUE(details.contains("boom"));
        report_unhandled_error("std::runtime_error", "boom 2");
        report_unhandled_error("std::runtime_error", "boom 3");
    });
    report_unhandled_error("std::runtime_error", "boom 1");
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(crash_entries(), 3);
    // The dialog text includes the log's path, so the user is told where the details are.
    EXPECT_TRUE(shown_text.contains(crash_log_path()));
    // After the dialog closed, the next error shows a dialog again.
    set_crash_dialog_hook([&](const QString&, const QString&) { ++dialogs; });
    report_unhandled_error("x", "boom 4");
    EXPECT_EQ(dialogs, 2);
    // An empty hook goes in before returning, because the lambdas above capture this test's locals
    // by reference and a later report would otherwise call into a dead frame.
    set_crash_dialog_hook({});
}

// The details handed to the hook carry both the exception's type name and its message, and one
// thrown exception gives exactly one dialog.
TEST(Startup, ExceptionsEscapingAnEventHandlerAreCaught) {
    int dialogs = 0;
    set_crash_dialog_hook([&](const QString&, const QString& details) {
        ++dialogs;
        EXPECT_TRUE(details.contains("boom in a slot"));
        EXPECT_TRUE(details.contains("runtime_error"));
    });
    Thrower thrower;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event); // must not propagate
    EXPECT_EQ(dialogs, 1);
    set_crash_dialog_hook({});
}

// Each pair is a stored value and what read_int_setting must return with default 5. An invalid
// QVariant means the key is removed; surrounding spaces are accepted (" 7 " gives 7); empty text,
// letters and raw bytes all give the default.
TEST(Startup, ReadIntSettingSurvivesDamage) {
    // An INI file in the temp folder keeps these writes away from the app's own settings.
    QSettings settings(QDir::temp().filePath("tavindo-int-test.ini"), QSettings::IniFormat);
    settings.clear();
    const std::pair<QVariant, int> cases[] = {
        {QVariant(), 5}, {QVariant(""), 5}, {QVariant("abc"), 5}, {QVariant("42"), 42}, {QVariant(" 7 "), 7},
        {QVariant(QByteArray("\xff\x00", 2)), 5},
    };
    for (const auto& [stored, expected] : cases) {
        if (stored.isValid())
            settings.setValue("k", stored);
        else
            settings.remove("k");
        EXPECT_EQ(read_int_setting(settings, "k", 5), expected) << stored.toString().toStdString();
    }
}

// With the resource folder pointed at an empty directory, load_app_font must still return a
// non-empty family that is not the bundled one; with only the bold file copied in, the bundled
// family is returned, so one weight is enough to use it.
TEST(Startup, AppFontFamilyFromShippedFiles) {
    const QByteArray saved = qgetenv("TAVINDO_RESOURCE_DIR");
    QTemporaryDir empty;
    qputenv("TAVINDO_RESOURCE_DIR", empty.path().toUtf8());
    const QString fallback = load_app_font();
    EXPECT_FALSE(fallback.isEmpty());
    EXPECT_NE(fallback, QStringLiteral("Vazirmatn"));

    QTemporaryDir only_bold;
    QDir(only_bold.path()).mkdir("fonts");
    // The real resources come from the saved variable if it was set, else from a path relative to
    // the test data folder; if the copy fails, the second check is skipped rather than failed.
    const QString real = QString::fromUtf8(saved.isEmpty() ? QByteArray(TAVINDO_TEST_DATA "/../../resources") : saved);
    if (QFile::copy(real + "/fonts/Vazirmatn-Bold.ttf", only_bold.path() + "/fonts/Vazirmatn-Bold.ttf")) {
        qputenv("TAVINDO_RESOURCE_DIR", only_bold.path().toUtf8());
        EXPECT_EQ(load_app_font(), QStringLiteral("Vazirmatn"));
    }
    // The variable is put back, or unset if it was empty, and the font loaded again, so later
    // tests see the usual family.
    if (saved.isEmpty())
        qunsetenv("TAVINDO_RESOURCE_DIR");
    else
        qputenv("TAVINDO_RESOURCE_DIR", saved);
    load_app_font();
}

// Holding the returned object keeps the lock; resetting it releases the lock, which is why the
// third attempt succeeds.
TEST(Startup, SingleInstanceLockIsReleasedWithTheProcess) {
    auto first = acquire_single_instance_lock();
    ASSERT_NE(first, nullptr);
    // Same process, second attempt: QLockFile refuses while held.
    EXPECT_EQ(acquire_single_instance_lock(), nullptr);
    first.reset();
    EXPECT_NE(acquire_single_instance_lock(), nullptr);
}

TEST(Startup, StaleLockFilesAreReplaced) {
    // The lock path is rebuilt here from the data folder and the org and app names, so the test
    // can write fake leftovers straight into it.
    const QString path = QDir(app_data_dir()).filePath(APP_ORG + "-" + APP_NAME + "-full-single-instance.lock");
    // A running process of another program, started here so that its executable can be inspected.
    QProcess other;
    // sleep supplies a live process ID that belongs to another executable; QProcess kills it when
    // the object is destroyed at the end of the test.
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    const QByteArray other_pid = QByteArray::number(other.processId());
    const QByteArray contents[] = {
        QByteArray(),                                   // empty
        QByteArray("not a lock file\n"),                // unparsable
        QByteArray("\xff\xfe\x00"),                     // binary
        QByteArray("2147483000\ntavindo\nhost\n"),      // a process that does not exist
        other_pid + "\nsomething else\nhost\n",            // a running process that is not this program
    };
    // For every damaged or stale content the lock must be taken over: a lock object is returned
    // and no problem text is set.
    for (const QByteArray& content : contents) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QString problem;
        auto lock = acquire_single_instance_lock(&problem);
        EXPECT_NE(lock, nullptr) << content.toStdString();
        EXPECT_TRUE(problem.isEmpty());
    }
}

// A plain file sits where the org folder would be created under APPDATA, so the data folder can't
// be made; the lock fails, and the problem text names the blocked folder path rather than
// reporting another running copy.
TEST(Startup, AnUnusableDataFolderIsNamedNotCalledRunning) {
    const QByteArray saved = qgetenv("APPDATA");
    QTemporaryDir base;
    QFile blocker(base.filePath("Ornavet"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("APPDATA", base.path().toUtf8());
    QString problem;
    EXPECT_EQ(acquire_single_instance_lock(&problem), nullptr);
    EXPECT_TRUE(problem.contains(base.filePath("Ornavet/Tavindo"))) << problem.toStdString();
    EXPECT_FALSE(problem.contains(QStringLiteral("در حال اجرا")));
    if (saved.isNull())
        qunsetenv("APPDATA");
    else
        qputenv("APPDATA", saved);
}

// Fixture for the window tests: it resets recorded dialogs and queued answers and clears the app's
// saved settings, so each window starts with nothing saved.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_seams::reset();
        QSettings(APP_ORG, APP_NAME).clear();
    }
};

// A fresh window opens on the text section, laid out right to left, with five rail entries
// matching five stacked pages.
TEST_F(ShellTest, WindowFrame) {
    MainWindow w;
    EXPECT_EQ(w.windowTitle(), APP_DISPLAY_NAME);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.nav->count(), 5);
    EXPECT_EQ(w.pages->count(), 5);
    EXPECT_EQ(w.nav->current(), NAV_TEXT);
    EXPECT_EQ(w.pages->currentIndex(), NAV_TEXT);
    // The version label is found by its exact text among all child labels, so any change to its
    // wording or digits fails here.
    bool found_version = false;
    for (QLabel* l : w.findChildren<QLabel*>())
        found_version |= l->text() == QStringLiteral("نسخه ۳.۲");
    EXPECT_TRUE(found_version);
}

// A positive timeout clears the text once it passes; a timeout of 0 keeps it.
TEST_F(ShellTest, StatusLineClearsAfterItsTimeout) {
    MainWindow w;
    w.set_status("ذخیره شد", 30);
    EXPECT_EQ(w.status_label->text(), QStringLiteral("ذخیره شد"));
    test::settle(80);
    EXPECT_TRUE(w.status_label->text().isEmpty());
    w.set_status("بماند", 0);
    test::settle(50);
    EXPECT_EQ(w.status_label->text(), QStringLiteral("بماند"));
    // The timed text set here would wipe the permanent text set two lines below once its 30 ms ran
    // out, unless the empty status in between cancels that pending clear.
    w.set_status("موقت", 30);
    w.set_status(""); // clears now and cancels the pending clear
    w.set_status("ماندگار", 0);
    test::settle(80);
    EXPECT_EQ(w.status_label->text(), QStringLiteral("ماندگار"));
}

// Each rail change emits section_changed once with the section's name, in order, and moves the
// page stack to the same index.
TEST_F(ShellTest, TheRailAnnouncesEachSection) {
    MainWindow w;
    QStringList sections;
    QObject::connect(&w.events(), &AppEvents::section_changed, [&](const QString& s) { sections << s; });
    w.nav->set_current(NAV_TOOLBOX);
    w.nav->set_current(NAV_SETTINGS);
    EXPECT_EQ(sections, (QStringList{SECTION_TOOLBOX, SECTION_SETTINGS}));
    EXPECT_EQ(w.pages->currentIndex(), NAV_SETTINGS);
}

// The program's own window builds the text page at once and every other main page when it is first shown: the
// rail, the page stack, the shortcuts and opening a tool work the same as with every page built.
TEST_F(ShellTest, PagesBuiltWhenFirstShownWorkAsBuiltAtOnce) {
    // when_shown builds only the text page at first; the stack still counts five entries, and the
    // pages built later sit inside those entries (isAncestorOf below), so they fill the existing
    // slots rather than being appended.
    MainWindow w(nullptr, PageBuilding::when_shown);
    w.show();
    // The window must be active for the Ctrl+K key click to reach its shortcut.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_NE(w.text_page, nullptr);
    EXPECT_EQ(w.toolbox, nullptr);
    EXPECT_EQ(w.settings_page, nullptr);
    EXPECT_EQ(w.pages->count(), 5);
    EXPECT_EQ(w.findChild<LetterPage*>(), nullptr);

    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier); // Ctrl+K: the toolbox with its search field focused
    test::settle(10);
    ASSERT_NE(w.toolbox, nullptr);
    EXPECT_TRUE(w.toolbox->tool_search->hasFocus());
    EXPECT_EQ(w.pages->currentIndex(), NAV_TOOLBOX);
    EXPECT_EQ(w.pages->currentWidget(), w.toolbox);

    // The loop ends with a second visit to NAV_LETTER, and the findChildren counts below confirm
    // that a revisit builds no second page.
    for (int index : {NAV_LETTER, NAV_AI, NAV_SETTINGS, NAV_TEXT, NAV_LETTER}) {
        w.nav->set_current(index);
        EXPECT_EQ(w.pages->count(), 5);
        EXPECT_EQ(w.pages->currentIndex(), index);
    }
    EXPECT_NE(w.settings_page, nullptr);
    EXPECT_EQ(w.findChildren<LetterPage*>().size(), 1);
    EXPECT_EQ(w.findChildren<AICheckPage*>().size(), 1);
    // Each page sits where the rail expects it.
    EXPECT_TRUE(w.pages->widget(NAV_SETTINGS)->isAncestorOf(w.settings_page));
    EXPECT_TRUE(w.pages->widget(NAV_LETTER)->isAncestorOf(w.findChild<LetterPage*>()));
    EXPECT_TRUE(w.pages->widget(NAV_AI)->isAncestorOf(w.findChild<AICheckPage*>()));

    // Opening a tool from another section must move the rail to the toolbox and open the tool
    // there.
    w.nav->set_current(NAV_TEXT);
    w.open_tool(QStringLiteral("line"));
    EXPECT_EQ(w.nav->current(), NAV_TOOLBOX);
    EXPECT_EQ(w.toolbox->current_tool(), QStringLiteral("line"));
}

// send_to_text_page switches back to the text section and puts the text in the output box; the
// expected text shows the Latin digit 5 turned into its Persian form on the way.
TEST_F(ShellTest, HandOffToTheTextPage) {
    MainWindow w;
    auto* window = &w;
    TextPage* page = w.text_page;
    window->nav->set_current(NAV_TOOLBOX);
    window->send_to_text_page(QStringLiteral("متن 5"), QStringLiteral("متن به صفحه پاکسازی رفت"));
    EXPECT_EQ(window->nav->current(), NAV_TEXT);
    EXPECT_EQ(page->output_edit->toPlainText(), QStringLiteral("متن ۵"));
}


// The default width is the available width less 60, clamped to 880..1180: a 1920-wide area gives
// 1180 and a 900-wide area gives max(880, 840) = 880.
TEST_F(ShellTest, GeometryIsRestoredOrDefaultAndAlwaysOnScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        MainWindow w; // nothing saved: default size, centred
        EXPECT_EQ(w.width(), std::max(880, std::min(1180, area.width() - 60)));
        EXPECT_EQ(w.frameGeometry().center(), area.center());
    }
    {
        // Geometry placed far off-screen is saved by hand; the next window must pull it back so it
        // meets the available area.
        MainWindow w; // saved on a monitor that is gone
        w.setGeometry(-30000, -30000, 900, 600);
        QSettings(APP_ORG, APP_NAME).setValue("window_geometry", w.saveGeometry());
    }
    MainWindow w;
    EXPECT_TRUE(area.intersects(w.frameGeometry()));
    // Bytes that can't be read as geometry must fall back to the centred default.
    QSettings(APP_ORG, APP_NAME).setValue("window_geometry", QByteArray("damaged"));
    MainWindow damaged;
    EXPECT_EQ(damaged.frameGeometry().center(), area.center());
}

// Every item throws, so the summary reads zero successes and 14 failures; a single warning dialog
// lists the errors, at most ten lines under its heading though 14 failed, and no question about
// opening the output folder follows.
TEST_F(ShellTest, BatchWithFailuresShowsErrorsAndNoFolderQuestion) {
    MainWindow w;
    auto [panel, runner] = w._new_progress();
    QTemporaryDir out;
    QLabel status;
    QStringList list;
    for (int i = 0; i < 14; ++i)
        list << QStringLiteral("/in/f%1.png").arg(i);
    // The job function takes an input path and returns a QString; a thrown UserError makes that
    // item count as failed, with its message shown after the file name.
    w._run_batch(runner, list, [](const QString&) -> QString { throw UserError(QStringLiteral("نشد")); }, &status,
                 [](const JobOutcome& o) { return QStringLiteral("%1 موفق، %2 ناموفق").arg(o.succeeded).arg(o.failed); },
                 "…", out.path());
    wait_until([&] { return !runner->busy(); });
    // Settling after the runner goes idle lets queued completion work update the label and show
    // the dialog before the checks.
    test::settle(20);
    EXPECT_EQ(status.text(), QStringLiteral("0 موفق، 14 ناموفق"));
    const auto& shown = dialog_seams::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, QStringLiteral("warn"));
    EXPECT_EQ(shown[0].title, QStringLiteral("گزارش خطا"));
    EXPECT_EQ(shown[0].text.count('\n'), 10); // "خطاها:" + ten lines
    // The file name isolated left to right inside the Persian line.
    EXPECT_TRUE(shown[0].text.contains(QChar(0x2066) + QStringLiteral("f0.png") + QChar(0x2069) + QStringLiteral(": نشد")));
}

// A fully successful run shows no dialog; its toast carries the summary, with the count in Persian
// digits (1 becomes ۱), and an action button for the output folder.
TEST_F(ShellTest, BatchWithoutErrorsOffersTheOutputFolderOnItsToastNotInABox) {
    MainWindow w;
    w.show();
    auto [panel, runner] = w._new_progress();
    QTemporaryDir out;
    w._run_batch(runner, {"/in/a.png"}, [](const QString&) { return QString(); }, nullptr,
                 [](const JobOutcome& o) { return batch_outcome_text(o, QStringLiteral("عکس ذخیره شد")); }, "…",
                 out.path());
    wait_until([&] { return !runner->busy(); });
    test::settle(20);
    EXPECT_TRUE(dialog_seams::shown().isEmpty()) << "no question after a job";
    ASSERT_FALSE(Toast::active().isEmpty());
    Toast* toast = Toast::active().last();
    EXPECT_EQ(toast->text(), QStringLiteral("۱ عکس ذخیره شد"));
    ASSERT_NE(toast->action_button(), nullptr);
    EXPECT_EQ(toast->action_button()->text(), QStringLiteral("📂 باز کردن پوشه"));
    // Empty list and busy runner are refused with a toast and no job.
    w._run_batch(runner, {}, [](const QString&) { return QString(); }, nullptr,
                 [](const JobOutcome&) { return QString(); });
    EXPECT_FALSE(runner->busy());
}

// Item photo12, and any item that starts after twelve others, blocks until release, so at most
// twelve finish before the cancel. The status must start with the cancelled prefix, count out of
// 24 and never claim all 24, and the warning toast repeats the same text.
TEST_F(ShellTest, ACancelledBatchSaysSoWithHowFarItGot) {
    MainWindow w;
    w.show();
    auto [panel, runner] = w._new_progress();
    QTemporaryDir out;
    QLabel status;
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    QStringList photos;
    for (int i = 0; i < 24; ++i)
        photos << QStringLiteral("/in/photo%1.jpg").arg(i);
    // One item at a time would need one worker; whatever the workers, the 13th item waits for the cancel.
    w._run_batch(
        runner, photos,
        [&](const QString& item) {
            // fetch_add counts starts; the thirteenth start and later, or photo12 whenever it
            // starts, spin until release is set.
            if (item.endsWith(QLatin1String("photo12.jpg")) || started.fetch_add(1) >= 12)
                while (!release)
                    QThread::msleep(2);
            return item;
        },
        &status, [](const JobOutcome& o) { return batch_outcome_text(o, QStringLiteral("عکس ذخیره شد")); }, "…",
        out.path());
    wait_until([&] { return started >= 12; });
    // Cancel is requested before release so the blocked items return into a run already marked as
    // cancelled.
    runner->cancel();
    release = true;
    wait_until([&] { return !runner->busy(); });
    test::settle(20);
    EXPECT_TRUE(status.text().startsWith(QStringLiteral("لغو شد؛ "))) << status.text().toStdString();
    EXPECT_TRUE(status.text().contains(QStringLiteral(" از ۲۴ عکس ذخیره شد"))) << status.text().toStdString();
    EXPECT_FALSE(status.text().startsWith(QStringLiteral("۲۴ "))) << "never reported as the whole batch";
    ASSERT_FALSE(Toast::active().isEmpty());
    EXPECT_EQ(Toast::active().last()->kind(), Tone::Warn);
    EXPECT_EQ(Toast::active().last()->text(), status.text());
}

TEST_F(ShellTest, ClosingWithABusyJobAsksFirst) {
    auto w = std::make_unique<MainWindow>();
    w->show();
    auto [panel, runner] = w->_new_progress();
    std::atomic<int> processed{0};
    std::atomic<bool> release{false};
    // Each item waits for the test (at most 5 s): the job is surely busy while the window is closed.
    auto job = std::make_shared<BatchJob>(QStringList{"a", "b", "c", "d"}, [&](const QString&) {
        for (int i = 0; i < 500 && !release; ++i)
            QThread::msleep(10);
        ++processed;
        return QString();
    });
    ASSERT_TRUE(runner->start(job, 4, [](int, int, const QVariant&) {}));

    // The seam answers the close question with no: the event is left unaccepted, the job keeps
    // running, and the question counts one running job.
    dialog_seams::set_next_answer(false);
    QCloseEvent refused;
    QApplication::sendEvent(w.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(runner->busy());
    EXPECT_TRUE(dialog_seams::shown().last().text.startsWith(QStringLiteral("۱ کار در حال اجراست")));

    // Answering yes accepts the close, which cancels the job and saves the window geometry while
    // the window object still exists.
    dialog_seams::set_next_answer(true);
    QCloseEvent accepted;
    QApplication::sendEvent(w.get(), &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    release = true;
    wait_until([&] { return !runner->busy(); });
    EXPECT_LE(processed.load(), 1); // cancelled between items: the one running when the window closed
    EXPECT_TRUE(QSettings(APP_ORG, APP_NAME).contains("window_geometry"));
    // The window is destroyed and events settled inside the test, while processed and release,
    // which the job captured by reference, are still alive.
    w.reset();
    test::settle(20);
}

// Choosing a folder through the output row updates the row and the stored default output folder,
// and leaves the last input folder as it was.
TEST_F(ShellTest, OutputRowRemembersTheOutputFolderOnly) {
    MainWindow w;
    QTemporaryDir chosen;
    const QString input_before = last_input_dir();
    PathRow* out_row = w._make_output_row();
    // With nothing saved, the row starts at the desktop.
    EXPECT_EQ(out_row->value(), DESKTOP());
    dialog_seams::set_next_dir(chosen.path());
    out_row->button->click();
    EXPECT_EQ(out_row->value(), chosen.path());
    EXPECT_EQ(w._default_output_dir(), chosen.path());
    EXPECT_EQ(last_input_dir(), input_before);
    delete out_row;
}

// An existing folder is kept; an empty or missing one falls back to the desktop; and a folder with
// the synced-folder name falls back too, even though it exists.
TEST_F(ShellTest, DefaultOutputDirAvoidsMissingAndSyncedFolders) {
    MainWindow w;
    QTemporaryDir dir;
    const std::pair<QString, QString> cases[] = {
        {dir.path(), dir.path()},
        {QString(), DESKTOP()},
        {"/no/such/dir", DESKTOP()},
    };
    for (const auto& [stored, expected] : cases) {
        w.settings().setValue("output_dir", stored);
        EXPECT_EQ(w._default_output_dir(), expected);
    }
    QDir(dir.path()).mkdir("OneDrive");
    w.settings().setValue("output_dir", dir.path() + "/OneDrive");
    EXPECT_EQ(w._default_output_dir(), DESKTOP());
}
