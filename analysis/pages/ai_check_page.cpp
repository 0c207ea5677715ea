/*
 * Builds the AI-signs page and runs the analysis: an input box, action buttons, a score header,
 * two result tabs, and copy or save of the plain report. run_ai_detection analyses short texts on
 * the calling thread and hands longer ones to the page's job runner. Both paths end in
 * _show_ai_results, which fills the score, caption, both views and ai_last_report. Every run and
 * every clear bumps generation_, so a background result that arrives after a newer run or a clear
 * is dropped. Copy and save read only ai_last_report, which stays empty until a first result and
 * is emptied again by a clear.
 */
#include "analysis/pages/ai_check_page.h"

#include "analysis/ai_report.h"
#include "common/digits.h"
#include "common/jobs.h"
#include "common/output_files.h"
#include "common/user_error.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "text/pages/text_file_loading.h"
#include "text/text_clean.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTextBrowser>

namespace tavindo {

namespace {

const QString INITIAL_CAPTION = QStringLiteral("برای شروع، متن را وارد و روی «تحلیل متن» کلیک کنید.");
// Placeholder score shown before any analysis and again after a clear.
const QString NO_SCORE = QStringLiteral("—\u066A");

AIHtmlColours theme_colours() {
    // Palette colours are read at each call, so each new result uses the theme current at that
    // moment.
    const Palette& p = THEME.p;
    return AIHtmlColours{p.warning_container, p.on_warning_container, p.success, p.primary, p.on_surface_variant};
}

QString band_colour(AIVerdictBand band) {
    const Palette& p = THEME.p;
    // Uses the same band-to-role mapping as ai_verdict_role, but returns the palette's colour
    // value instead of the role name.
    switch (band) {
    case AIVerdictBand::Many:
        return p.error;
    case AIVerdictBand::Some:
        return p.warning;
    case AIVerdictBand::Few:
        return p.tertiary;
    case AIVerdictBand::None:
        break;
    }
    return p.success;
}

QTextBrowser* make_view() {
    auto* view = new QTextBrowser;
    view->setReadOnly(true);
    // With link opening disabled, clicking an anchor in either view neither opens it nor navigates
    // the view.
    view->setOpenExternalLinks(false);
    view->setOpenLinks(false);
    view->setLayoutDirection(Qt::RightToLeft);
    view->setMinimumHeight(230);
    return view;
}

} // namespace

AICheckPage::AICheckPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    ai_sign_categories(); // patterns compiled before the first analysis
    QVBoxLayout* layout =
        _page_shell(this, QStringLiteral("🤖 بررسی نشانه\u200cهای نوشتار هوش مصنوعی"),
                    QStringLiteral("متن با فهرست بزرگی از الگوهای سبکی رایج مقایسه می\u200cشود و یک درصد تقریبی "
                                   "می\u200cگیرد."));

    layout->addWidget(new Banner(
        QStringLiteral("این ابزار متن را با نشانه\u200cهای رایج نوشتار هوش مصنوعی (بر اساس راهنمای ویکی\u200cپدیا "
                       "Wikipedia:Signs of AI writing و چند منبع تخصصی دیگر) مطابقت می\u200cدهد. توجه: این یک تخمین "
                       "سبک\u200cشناختی است، نه اثبات فنی قطعی — همه این منابع هم تأکید می\u200cکنند هیچ نشانه\u200cای "
                       "به\u200cتنهایی کافی نیست."),
        Tone::Warn));

    auto* input_card = new Card(QStringLiteral("متن مورد بررسی"));
    ai_input = new TextDropEdit;
    ai_input->setLayoutDirection(Qt::RightToLeft);
    ai_input->setFont(app_font(12));
    ai_input->setMinimumHeight(180);
    ai_input->setAcceptRichText(false);
    ai_input->setPlaceholderText(QStringLiteral("متنی که می\u200cخواهید بررسی شود را اینجا وارد یا پیست کنید، یا "
                                                "فایلش را روی همین کادر بکشید..."));
    input_card->add(ai_input);
    layout->addWidget(input_card, 1);
    // A dropped file's text is loaded into the input box; it is not analysed until the user asks.
    connect(ai_input, &TextDropEdit::fileDropped, this,
            [this](const QString& path) { _load_text_file_into(ai_input, path); });

    QPushButton* run_btn = make_button(QStringLiteral("🔍 تحلیل متن"), ButtonKind::Filled);
    QPushButton* paste_btn = make_button(QStringLiteral("📋 ورود از کلیپ\u200cبورد"), ButtonKind::Outlined);
    QPushButton* open_btn = make_button(QStringLiteral("📂 باز کردن فایل"), ButtonKind::Outlined,
                                        QStringLiteral("باز کردن فایل txt، md، csv یا docx  (Ctrl+O)"));
    QPushButton* clear_btn = make_button(QStringLiteral("پاک کردن"), ButtonKind::Text);
    connect(run_btn, &QPushButton::clicked, this, &AICheckPage::run_ai_detection);
    connect(paste_btn, &QPushButton::clicked, this, &AICheckPage::paste_ai_input);
    connect(open_btn, &QPushButton::clicked, this, &AICheckPage::open_ai_file);
    connect(clear_btn, &QPushButton::clicked, this, &AICheckPage::_clear_ai_detector);
    layout->addLayout(row({run_btn, paste_btn, open_btn, clear_btn, nullptr}));

    auto* result_card = new Card(QStringLiteral("نتیجه تحلیل"));
    ai_score_label = make_label(NO_SCORE, QStringLiteral("Hero"), Qt::AlignCenter);
    ai_score_bar = new QProgressBar;
    ai_score_bar->setRange(0, 100);
    ai_score_bar->setValue(0);
    ai_score_bar->setTextVisible(false);
    ai_caption = make_label(INITIAL_CAPTION, QStringLiteral("Muted"), Qt::AlignCenter, true);
    ai_report_view = make_view();
    ai_highlight_view = make_view();
    ai_tabs = new QTabWidget;
    ai_tabs->addTab(ai_report_view, QStringLiteral("گزارش و راهنمای اصلاح"));
    ai_tabs->addTab(ai_highlight_view, QStringLiteral("متن با نشانه\u200cهای مشخص\u200cشده"));
    auto [panel, runner] = app_._new_progress();
    ai_progress = panel;
    ai_runner = runner;
    ai_copy_btn = make_button(QStringLiteral("📋 کپی گزارش و راهنمای اصلاح"), ButtonKind::Success);
    ai_save_btn = make_button(QStringLiteral("💾 ذخیره گزارش"), ButtonKind::Outlined, QStringLiteral("میانبر: Ctrl+S"));
    // Both stay disabled until _show_ai_results enables them, and _clear_ai_detector disables them
    // again.
    ai_copy_btn->setEnabled(false);
    ai_save_btn->setEnabled(false);
    connect(ai_copy_btn, &QPushButton::clicked, this, &AICheckPage::copy_ai_report);
    connect(ai_save_btn, &QPushButton::clicked, this, &AICheckPage::save_ai_report);
    result_card->add(
        {ai_score_label, ai_score_bar, ai_caption, ai_tabs, ai_progress, row({ai_copy_btn, ai_save_btn, nullptr})});
    layout->addWidget(result_card, 2);

    const std::pair<QKeySequence, void (AICheckPage::*)()> shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Return), &AICheckPage::run_ai_detection},
        {QKeySequence(Qt::CTRL | Qt::Key_Enter), &AICheckPage::run_ai_detection},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &AICheckPage::copy_ai_report},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &AICheckPage::save_ai_report},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &AICheckPage::paste_ai_input},
        {QKeySequence(Qt::CTRL | Qt::Key_O), &AICheckPage::open_ai_file},
    };
    // Window shortcuts of a widget fire only while it is visible: while this page is the current one.
    for (const auto& [keys, slot] : shortcuts) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    }
}

void AICheckPage::run_ai_detection() {
    // The stripped text is what gets analysed and highlighted, so leading and trailing white space
    // from the box never appears in the views.
    const QString text = strip_whitespace(ai_input->toPlainText());
    if (text.isEmpty()) {
        Toast::show_message(this, QStringLiteral("ابتدا متنی وارد کنید"), Tone::Warn);
        return;
    }
    if (!ai_needs_background(text)) {
        // Bumping the generation here makes any pending background result stale, so it cannot
        // later overwrite this result.
        ++generation_;
        _show_ai_results(text, analyze_ai_writing_signs(text));
        return;
    }
    // Only one background job may run at a time; a second long text is refused, while a short one
    // still runs at once.
    if (ai_runner->busy()) {
        Toast::show_message(this, QStringLiteral("یک بررسی همین حالا در جریان است"), Tone::Warn);
        return;
    }
    const quint64 generation = ++generation_;
    // The job captures the text by value and touches no widget.
    auto job = std::make_shared<SingleJob>([text](SingleJob& job) -> QVariant {
        job.report(0, 1, QStringLiteral("در حال بررسی نشانه\u200cها..."));
        AIAnalysis analysis = analyze_ai_writing_signs(text);
        // When a stop is requested, an empty QVariant is returned, and the completion check
        // rejects it because it holds no AIAnalysis.
        if (job.should_stop())
            return QVariant();
        return QVariant::fromValue(analysis);
    });
    // The QPointer becomes null if the page is destroyed before the job finishes.
    QPointer<AICheckPage> self(this);
    ai_runner->start(
        job, 1,
        [self, text, generation](int, int, const QVariant& result) {
            // The result is applied only if the page still exists, no newer run or clear has
            // happened since, and the result really holds an AIAnalysis.
            if (!self || generation != self->generation_ || result.userType() != qMetaTypeId<AIAnalysis>())
                return;
            self->_show_ai_results(text, result.value<AIAnalysis>());
        },
        [self](const QString& message) {
            // Failures are shown in a warning dialog, but only while the page still exists.
            if (self)
                warn(self->window(), QStringLiteral("بررسی متن ممکن نشد:\n%1").arg(message));
        },
        {}, QStringLiteral("در حال بررسی متن بزرگ..."));
}

void AICheckPage::_show_ai_results(const QString& text, const AIAnalysis& analysis) {
    const AIVerdictBand band = ai_verdict_band(analysis.percent);
    const QString colour = band_colour(band);
    // The score appears in Persian digits, followed by the Arabic percent sign.
    ai_score_label->setText(persianize_digits(QString::number(analysis.percent)) + QChar(0x066A));
    ai_score_label->setStyleSheet(QStringLiteral("font-size:44px; font-weight:bold; color:%1;").arg(colour));
    ai_score_bar->setValue(analysis.percent);
    ai_score_bar->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background-color:%1; border-radius:6px; }").arg(colour));
    ai_caption->setText(ai_result_caption(analysis.percent, analysis.word_count));
    const AIHtmlColours colours = theme_colours();
    ai_report_view->setHtml(diff_document(ai_report_html(analysis.results, colours)));
    ai_highlight_view->setHtml(diff_document(highlight_ai_signs_html(text, analysis.results, colours)));
    // The plain report is kept so that copy and save do not need the analysis again.
    ai_last_report = ai_report_text(analysis);
    ai_copy_btn->setEnabled(true);
    ai_save_btn->setEnabled(true);
}

void AICheckPage::_clear_ai_detector() {
    // The running job is not stopped, so ai_runner stays busy until it finishes; the bump only
    // makes its result be ignored.
    ++generation_;
    ai_input->clear();
    ai_score_label->setText(NO_SCORE);
    // Removes the band colour left by the last result.
    ai_score_label->setStyleSheet(QString());
    ai_score_bar->setValue(0);
    ai_caption->setText(INITIAL_CAPTION);
    ai_report_view->clear();
    ai_highlight_view->clear();
    ai_copy_btn->setEnabled(false);
    ai_save_btn->setEnabled(false);
    ai_last_report.clear();
}

// Returns true after warning when no result has been shown yet.
bool AICheckPage::_report_missing() {
    if (!ai_last_report.isEmpty())
        return false;
    Toast::show_message(this, QStringLiteral("ابتدا یک متن را تحلیل کنید"), Tone::Warn);
    return true;
}

void AICheckPage::copy_ai_report() {
    if (_report_missing())
        return;
    QApplication::clipboard()->setText(ai_last_report);
    Toast::show_message(this, QStringLiteral("گزارش و راهنمای اصلاح کپی شد"));
}

void AICheckPage::save_ai_report() {
    if (_report_missing())
        return;
    const QString path =
        get_save_file_name(window(), QStringLiteral("ذخیره گزارش بررسی"),
                           QDir(app_._default_output_dir()).filePath(QStringLiteral("گزارش-بررسی-نوشتار.txt")),
                           QStringLiteral("فایل متنی (*.txt)"));
    if (path.isEmpty())
        return;
    // Line breaks become CRLF only in the saved file on Windows; the copied text keeps plain
    // newlines.
    QString text = ai_last_report;
#ifdef Q_OS_WIN
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
#endif
    try {
        // A failed write raises UserError; the user is warned, and the output folder is not
        // remembered.
        write_text_file_with_bom(path, text);
    } catch (const UserError& e) {
        warn(window(), QStringLiteral("ذخیره نشد:\n%1").arg(e.message()));
        return;
    }
    // The folder is remembered only after a successful write, so the next save dialog opens there.
    app_._remember_output_dir(QFileInfo(path).absolutePath());
    Toast::show_message(this, QStringLiteral("گزارش ذخیره شد"));
}

void AICheckPage::paste_ai_input() {
    const QString text = QApplication::clipboard()->text();
    // An empty clipboard leaves the box unchanged.
    if (text.isEmpty()) {
        Toast::show_message(this, QStringLiteral("کلیپ\u200cبورد خالی است"), Tone::Warn);
        return;
    }
    // Pasting replaces the whole box content and does not start an analysis.
    ai_input->setPlainText(text);
}

void AICheckPage::open_ai_file() {
    _open_text_file_into(ai_input);
}

} // namespace tavindo
