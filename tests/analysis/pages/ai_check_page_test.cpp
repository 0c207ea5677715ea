// The AI check page: running, showing, the background path for long texts, copying, saving and shortcuts.
#include "analysis/ai_report.h"
#include "analysis/pages/ai_check_page.h"
#include "kit/jobs/jobs.h"
#include "kit/theme/theme.h"
#include "kit/widgets/controls.h"
#include "tests/support/fake_app.h"
#include "tests/support/page_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTabWidget>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// `count` copies of the same filler word. Tests use it to reach word counts such as 30 or 40
// without adding findings.
QString words(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << q("سیب");
    return list.join(QLatin1Char(' '));
}

} // namespace

// Each test gets a fresh FakeApp hosting a new AICheckPage. Recorded feedback and the clipboard
// are cleared first, so toast and clipboard checks see only this test's actions.
class AICheckPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_feedback();
        QApplication::clipboard()->clear();
        app = std::make_unique<test::FakeApp>();
        page = app->host(new AICheckPage(*app));
    }
    // Text of the most recent toast; its second member is not checked here.
    QString toast_text() { return test::last_toast().first; }
    // Runs detection as the page's own run action would, on exactly `text`.
    void analyse(const QString& text) {
        page->ai_input->setPlainText(text);
        page->run_ai_detection();
    }
    // Polls until the page's background runner is no longer busy. It returns false if the runner
    // was still busy when test::wait_until gave up.
    bool wait_until_idle() {
        return test::wait_until([this] { return !page->ai_runner->busy(); });
    }
    std::unique_ptr<test::FakeApp> app;
    AICheckPage* page = nullptr;
};

TEST_F(AICheckPageTest, StartsEmpty) {
    EXPECT_EQ(page->ai_score_label->text(), q("—٪"));
    EXPECT_EQ(page->ai_score_bar->value(), 0);
    EXPECT_FALSE(page->ai_score_bar->isTextVisible());
    EXPECT_EQ(page->ai_caption->text(), q("برای شروع، متن را وارد و روی «تحلیل متن» کلیک کنید."));
    EXPECT_FALSE(page->ai_copy_btn->isEnabled());
    EXPECT_FALSE(page->ai_save_btn->isEnabled());
    EXPECT_TRUE(page->last_report().isEmpty());
    EXPECT_EQ(page->ai_tabs->count(), 2);
}

TEST_F(AICheckPageTest, BlankInputOnlyWarns) {
    // Whitespace only counts as blank input: it gives just a warning toast, and the score and
    // report stay empty.
    analyse(q("  \n\t \n "));
    EXPECT_EQ(toast_text(), q("ابتدا متنی وارد کنید"));
    EXPECT_EQ(page->ai_score_label->text(), q("—٪"));
    EXPECT_TRUE(page->last_report().isEmpty());
}

TEST_F(AICheckPageTest, ShowsScoreCaptionReportAndHighlight) {
    // Six set-phrase words plus 24 filler words make 30. The label shows Persian digits (۱۰٪)
    // while last_report uses Latin digits (10٪). A score of 10 is in the lowest band, hence the
    // success colour and the None verdict. Thirty words is under 40, hence the short-text remark.
    analyse(q("  بدون شک لازم به ذکر است ") + words(24) + q("\n\n"));
    EXPECT_EQ(page->ai_score_label->text(), q("۱۰٪"));
    EXPECT_TRUE(page->ai_score_label->styleSheet().contains(THEME.p.success));
    EXPECT_EQ(page->ai_score_bar->value(), 10);
    EXPECT_EQ(page->ai_caption->text(), ai_verdict_text(AIVerdictBand::None) +
                                            q(" — بر اساس ۳۰ کلمه بررسی\u200cشده  (متن کوتاه است؛ نتیجه ممکن است "
                                              "دقیق نباشد)"));
    const QString report = page->ai_report_view->toPlainText();
    EXPECT_TRUE(report.contains(q("— ۱ مورد یافت شد")));
    EXPECT_TRUE(report.contains(q("نمونه: «بدون شک»")));
    EXPECT_TRUE(page->ai_highlight_view->toHtml().contains(q("بدون شک")));
    EXPECT_TRUE(page->ai_copy_btn->isEnabled());
    EXPECT_TRUE(page->ai_save_btn->isEnabled());
    EXPECT_TRUE(page->last_report().startsWith(q("گزارش بررسی نشانه\u200cهای نوشتار هوش مصنوعی\nدرصد تخمینی: 10٪")));
}

TEST_F(AICheckPageTest, ShortTextRemarkBelowFortyWords) {
    // 39 words still gets the short-text remark. 40 words does not, so that caption ends with the
    // word count.
    analyse(words(39));
    EXPECT_TRUE(page->ai_caption->text().contains(q("۳۹ کلمه")));
    EXPECT_TRUE(page->ai_caption->text().endsWith(q("  (متن کوتاه است؛ نتیجه ممکن است دقیق نباشد)")));
    analyse(words(40));
    EXPECT_TRUE(page->ai_caption->text().endsWith(q("۴۰ کلمه بررسی\u200cشده")));
}

TEST_F(AICheckPageTest, BandColoursAtTheEdges) {
    // Band edges are 0–11 success, 12–34 tertiary, 35–64 warning, and 65 and up error. Each pair
    // of cases checks both sides of one boundary.
    const struct {
        int percent;
        QString colour;
    } cases[] = {{11, THEME.p.success}, {12, THEME.p.tertiary}, {34, THEME.p.tertiary},
                 {35, THEME.p.warning}, {64, THEME.p.warning},  {65, THEME.p.error}};
    for (const auto& c : cases) {
        // Overwriting only `percent` on an analysis of empty text lets _show_ai_results be tested
        // at any score, without finding a text that produces it.
        AIAnalysis analysis = analyze_ai_writing_signs(QString());
        analysis.percent = c.percent;
        page->_show_ai_results(QString(), analysis);
        EXPECT_TRUE(page->ai_score_label->styleSheet().contains(c.colour)) << c.percent;
        EXPECT_TRUE(page->ai_score_bar->styleSheet().contains(c.colour)) << c.percent;
        EXPECT_EQ(page->ai_score_bar->value(), c.percent);
        EXPECT_TRUE(page->ai_caption->text().startsWith(ai_verdict_text(ai_verdict_band(c.percent))));
    }
}

TEST_F(AICheckPageTest, ReportEscapesMatchesOnScreenOnly) {
    // Six bold-marked samples are matched. The on-screen report lists the first four with their
    // angle brackets shown as text, not read as markup, and the fifth is absent. The plain report
    // keeps the count 6 and the raw samples.
    analyse(QStringLiteral("**<a>** **<b>** **<c>** **<d>** **<e>** **<f>**"));
    const QString shown = page->ai_report_view->toPlainText();
    EXPECT_TRUE(shown.contains(q("— ۶ مورد یافت شد"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(q("«**<a>**»، «**<b>**»، «**<c>**»، «**<d>**»")));
    EXPECT_FALSE(shown.contains(QStringLiteral("<e>")));
    EXPECT_TRUE(page->last_report().contains(q("(6 مورد)")));
    EXPECT_TRUE(page->last_report().contains(q("نمونه\u200cها: **<a>**، **<b>**، **<c>**، **<d>**\n")));
}

TEST_F(AICheckPageTest, LongTextsRunInTheBackground) {
    // The limit counts characters, not UTF-16 units: 39 999 alefs plus one emoji are 40 000
    // characters but 40 001 units, and still run at once. Only more than 40 000 goes to the
    // background. The newlines and spaces added below push every case past 40 000 units, so the
    // limit is applied after trimming.
    const QString alef = q("ا");
    const QString emoji = q("🙂");
    const struct {
        const char* name;
        QString text;
        bool background;
    } cases[] = {
        {"40 000", alef.repeated(40000), false},
        {"40 000 characters in 40 001 units", alef.repeated(39999) + emoji, false},
        {"40 001", alef.repeated(40001), true},
    };
    for (const auto& c : cases) {
        // Clearing between cases empties last_report, so the checks below see only this case's
        // result.
        page->_clear_ai_detector();
        analyse(QStringLiteral("\n ") + c.text + QStringLiteral(" \n"));
        // A foreground run has its report at once; a background run has none until the runner is
        // idle.
        EXPECT_EQ(page->ai_runner->busy(), c.background) << c.name;
        EXPECT_EQ(page->last_report().isEmpty(), c.background) << c.name;
        ASSERT_TRUE(wait_until_idle()) << c.name;
        EXPECT_FALSE(page->last_report().isEmpty()) << c.name;
        // An unbroken alef run counts as a single word, however long it is.
        EXPECT_EQ(page->ai_caption->text().contains(q("۱ کلمه")), true) << c.name;
    }
}

TEST_F(AICheckPageTest, SecondLongAnalysisWhileBusyIsRefused) {
    // While a background run is busy, asking again is refused with a toast rather than queued.
    // Waiting at the end keeps the job from outliving the fixture.
    analyse(q("ا").repeated(40001));
    ASSERT_TRUE(page->ai_runner->busy());
    page->run_ai_detection();
    EXPECT_EQ(toast_text(), q("یک بررسی همین حالا در جریان است"));
    ASSERT_TRUE(wait_until_idle());
}

TEST_F(AICheckPageTest, LateBackgroundResultNeverReplacesANewerOne) {
    // 16 characters × 12 000 is 192 000 characters, so this runs in the background. The short text
    // that follows is shown at once. When the long run finishes, its result is dropped, so the
    // label and report still describe the 30-word text.
    analyse(QString(q("لازم به ذکر است ")).repeated(12000)); // 3× the phrase scored: 18
    ASSERT_TRUE(page->ai_runner->busy());
    analyse(q("بدون شک لازم به ذکر است ") + words(24)); // shown at once: 10
    EXPECT_EQ(page->ai_score_label->text(), q("۱۰٪"));
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(page->ai_score_label->text(), q("۱۰٪"));
    EXPECT_TRUE(page->last_report().contains(q("تعداد کلمات بررسی\u200cشده: 30")));
}

TEST_F(AICheckPageTest, ClearDropsARunningAnalysisResult) {
    // Clearing while the background run is going drops its result; after it finishes, the page
    // stays in its initial state.
    analyse(q("ا").repeated(40001));
    page->_clear_ai_detector();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(page->ai_score_label->text(), q("—٪"));
    EXPECT_TRUE(page->last_report().isEmpty());
    EXPECT_TRUE(page->ai_input->toPlainText().isEmpty());
}

TEST_F(AICheckPageTest, ClearRestoresTheInitialState) {
    analyse(q("بدون شک لازم به ذکر است ") + words(24));
    // Clear resets every part of the page to what StartsEmpty checks. That includes removing the
    // band colour from the score label's style sheet and disabling copy and save again.
    page->_clear_ai_detector();
    EXPECT_TRUE(page->ai_input->toPlainText().isEmpty());
    EXPECT_EQ(page->ai_score_label->text(), q("—٪"));
    EXPECT_TRUE(page->ai_score_label->styleSheet().isEmpty());
    EXPECT_EQ(page->ai_score_bar->value(), 0);
    EXPECT_EQ(page->ai_caption->text(), q("برای شروع، متن را وارد و روی «تحلیل متن» کلیک کنید."));
    EXPECT_TRUE(page->ai_report_view->toPlainText().isEmpty());
    EXPECT_TRUE(page->ai_highlight_view->toPlainText().isEmpty());
    EXPECT_FALSE(page->ai_copy_btn->isEnabled());
    EXPECT_FALSE(page->ai_save_btn->isEnabled());
    page->copy_ai_report();
    EXPECT_EQ(toast_text(), q("ابتدا یک متن را تحلیل کنید"));
}

TEST_F(AICheckPageTest, CopyNeedsAReport) {
    // With no report, copy only warns and leaves the clipboard empty. After an analysis, it puts
    // exactly last_report on the clipboard.
    page->copy_ai_report();
    EXPECT_EQ(toast_text(), q("ابتدا یک متن را تحلیل کنید"));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    analyse(q("بدون شک درست است."));
    page->copy_ai_report();
    EXPECT_EQ(toast_text(), q("گزارش و راهنمای اصلاح کپی شد"));
    EXPECT_EQ(QApplication::clipboard()->text(), page->last_report());
}

TEST_F(AICheckPageTest, SaveWritesUtf8WithBom) {
    // With no report, save warns without opening any dialog.
    page->save_ai_report();
    EXPECT_EQ(toast_text(), q("ابتدا یک متن را تحلیل کنید"));
    EXPECT_TRUE(dialog_seams::shown().isEmpty());

    analyse(q("بدون شک درست است."));
    // dialog_seams records each dialog it shows. With no path queued, the save dialog comes back
    // cancelled. The suggested path is the app's output folder plus a fixed file name.
    page->save_ai_report(); // cancelled dialog: nothing happens
    ASSERT_EQ(dialog_seams::shown().size(), 1);
    EXPECT_EQ(dialog_seams::shown().last().kind, QStringLiteral("save"));
    EXPECT_EQ(dialog_seams::shown().last().title, q("ذخیره گزارش بررسی"));
    EXPECT_EQ(dialog_seams::shown().last().text, QDir(app->output_dir).filePath(q("گزارش-بررسی-نوشتار.txt")));

    QTemporaryDir dir;
    const QString path = dir.filePath(q("گزارش.txt"));
    dialog_seams::set_next_save_path(path);
    // A queued path stands for the chosen file. The file must hold a UTF-8 BOM followed by exactly
    // last_report, and output_dir moves to the folder saved into.
    page->save_ai_report();
    EXPECT_EQ(toast_text(), q("گزارش ذخیره شد"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + page->last_report().toUtf8());
    EXPECT_EQ(app->output_dir, QFileInfo(path).absolutePath());

    // A path inside a folder that does not exist cannot be written. A warning dialog is shown
    // whose text starts with the failure prefix and a line break.
    dialog_seams::set_next_save_path(dir.filePath(QStringLiteral("missing/out.txt")));
    page->save_ai_report();
    ASSERT_FALSE(dialog_seams::shown().isEmpty());
    EXPECT_EQ(dialog_seams::shown().last().kind, QStringLiteral("warn"));
    EXPECT_TRUE(dialog_seams::shown().last().text.startsWith(q("ذخیره نشد:\n")));
}

TEST_F(AICheckPageTest, PasteShortcutKeepsTheInputWhenTheClipboardIsEmpty) {
    // The window is made active so key clicks reach its shortcuts. Ctrl+Shift+V replaces the input
    // with the clipboard text; an empty clipboard leaves the input as it was and shows a toast.
    QApplication::setActiveWindow(app->window_widget());
    page->ai_input->setFocus();
    page->ai_input->setPlainText(q("متن قبلی"));
    QTest::keyClick(page->ai_input, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->ai_input->toPlainText(), q("متن قبلی"));
    EXPECT_EQ(toast_text(), q("کلیپ\u200cبورد خالی است"));
    QApplication::clipboard()->setText(q("متن تازه"));
    QTest::keyClick(page->ai_input, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->ai_input->toPlainText(), q("متن تازه"));
    // Another page is current: the shortcut belongs to it.
    page->hide();
    QApplication::clipboard()->setText(q("متن سوم"));
    // The same keys sent to the window while the page is hidden leave the input unchanged.
    QTest::keyClick(app->window_widget(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->ai_input->toPlainText(), q("متن تازه"));
}

TEST_F(AICheckPageTest, RunShortcut) {
    QApplication::setActiveWindow(app->window_widget());
    page->ai_input->setFocus();
    page->ai_input->setPlainText(q("بدون شک درست است."));
    // Ctrl+Return runs the analysis and Ctrl+Shift+C copies the report, both while focus is in the
    // input box.
    QTest::keyClick(page->ai_input, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(page->last_report().isEmpty());
    QTest::keyClick(page->ai_input, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), page->last_report());
}
