#include "app/main_window.h"

#include "app/startup.h"
#include "app/tool_registry.h"
#include "analysis/pages/ai_check_page.h"
#include "app/settings_page.h"
#include "app/toolbox_page.h"
#include "common/digits.h"
#include "common/locations.h"
#include "kit/settings.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "kit/widgets/kit.h"
#include "kit/widgets/module_checks.h"
#include "images/image_ops.h"
#include "letters/pages/letter_page.h"
#include "text/pages/text_page.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace tavindo {

// Each folder is tried in order and the first one holding any of the listed sizes wins, e.g. a
// folder with only tavindo-32.png and tavindo-256.png gives a two-size icon; when no folder has
// any, the result is a null icon and callers keep the default one.
QIcon app_icon() {
    // Made from resources/icon.svg at build time: next to the other resources once installed, in the build tree
    // while developing.
    QStringList dirs = {resource_path(QStringLiteral("icons"))};
#ifdef TAVINDO_ICON_DIR
    dirs.append(QStringLiteral(TAVINDO_ICON_DIR));
#endif
    for (const QString& dir : qAsConst(dirs)) {
        QIcon icon;
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString path = QDir(dir).filePath(QStringLiteral("tavindo-%1.png").arg(size));
            if (QFileInfo::exists(path))
                icon.addFile(path, QSize(size, size));
        }
        if (!icon.isNull())
            return icon;
    }
    return QIcon();
}

MainWindow::MainWindow(QWidget* parent, PageBuilding building)
    : QMainWindow(parent), settings_(APP_ORG, APP_NAME) {
    // The last input folder and the font scale are restored before any page is built, so the pages
    // made below start with them.
    remember_input_dir(read_setting_text(settings_, settings_keys::LAST_INPUT_DIR));
    THEME.set_font_percent(read_setting_int(settings_, settings_keys::UI_FONT_PERCENT));
    // Filtering at the application level sees events for every widget, which eventFilter needs to
    // report user activity; the flag lets closeEvent and the destructor remove the filter only
    // once.
    qApp->installEventFilter(this);
    filter_installed_ = true;
    // HEIC/HEIF pictures open when start-up found a libheif that decodes them.
    set_module_check(QStringLiteral("heif"), [] { return IMAGE_EXTRA_FORMATS.heif; });

    setWindowTitle(APP_DISPLAY_NAME);
    const QIcon icon = app_icon();
    if (!icon.isNull())
        setWindowIcon(icon);
    setMinimumSize(880, 560);
    setLayoutDirection(Qt::RightToLeft);

    auto* central = new QWidget;
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(build_app_bar());
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    nav = new NavRail;
    nav->add_header(QStringLiteral("بخش‌ها"));
    nav->add_item(QStringLiteral("📝"), QStringLiteral("پردازش متن"));
    nav->add_item(QStringLiteral("✉️"), QStringLiteral("نامه‌نگاری"));
    nav->add_item(QStringLiteral("🤖"), QStringLiteral("بررسی متن ماشینی"));
    nav->add_item(QStringLiteral("🧰"), QStringLiteral("جعبه‌ابزار"));
    nav->add_item(QStringLiteral("⚙️"), QStringLiteral("تنظیمات و درباره"));
    nav->add_stretch();
    connect(nav, &NavRail::currentChanged, this, &MainWindow::_on_nav_changed);
    body->addWidget(nav);
    pages = new QStackedWidget;
    body->addWidget(pages, 1);
    root->addLayout(body, 1);
    root->addWidget(build_footer());
    setCentralWidget(central);

    // Pages are built after the stack exists and before set_current, so slot NAV_TEXT already
    // holds the text page when the first page is chosen.
    build_pages(building);
    nav->set_current(NAV_TEXT);
    restore_geometry();
    install_shortcuts();
}

MainWindow::~MainWindow() {
    if (filter_installed_)
        qApp->removeEventFilter(this);
}

QWidget* MainWindow::build_app_bar() {
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("AppBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(18, 4, 18, 4);
    layout->setSpacing(10);
    auto* brand = new QHBoxLayout;
    brand->setContentsMargins(0, 0, 0, 0);
    brand->setSpacing(8);
    const QIcon app_mark = app_icon();
    if (!app_mark.isNull()) {
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("AppMark"));
        icon->setPixmap(app_mark.pixmap(28, 28));
        icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        brand->addWidget(icon);
    }
    for (QLabel* label :
         {make_label(APP_DISPLAY_NAME, QStringLiteral("Brand")),
          make_label(QStringLiteral("نسخه ") + persianize_digits(APP_VERSION), QStringLiteral("Muted"))}) {
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        brand->addWidget(label);
    }
    layout->addLayout(brand);
    layout->addStretch(1);
    // The glyph and its word are one button: the word is as clickable as the glyph.
    auto action = [layout](const QString& glyph, const QString& caption, const QString& tooltip) {
        QPushButton* button = make_button(glyph + QStringLiteral("  ") + caption, ButtonKind::Ghost, tooltip);
        button->setAccessibleName(caption);
        layout->addWidget(button);
        return button;
    };
    help_btn = action(QStringLiteral("❓"), QStringLiteral("راهنما"), QStringLiteral("راهنمای استفاده از برنامه (F1)"));
    support_btn = action(QStringLiteral("🛟"), QStringLiteral("پشتیبانی"), QStringLiteral("ارتباط با پشتیبانی"));
    connect(help_btn, &QPushButton::clicked, this, [this] { show_help_dialog(this); });
    connect(support_btn, &QPushButton::clicked, this, [this] { show_support_dialog(this); });
    return bar;
}

QWidget* MainWindow::build_footer() {
    auto* footer = new QFrame;
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(18, 4, 18, 8);
    status_label = make_label(QString(), QStringLiteral("Footer"), Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(status_label);
    layout->addStretch(1);
    layout->addWidget(
        make_label(QStringLiteral("%1 — ساخته‌شده توسط %2").arg(APP_DISPLAY_NAME, APP_AUTHOR),
                   QStringLiteral("Footer")));
    return footer;
}

void MainWindow::build_pages(PageBuilding building) {
    for (int index = NAV_TEXT; index <= NAV_SETTINGS; ++index) {
        if (index == NAV_TEXT || building == PageBuilding::all_now) {
            pages->addWidget(build_page(index));
            page_built_[index] = true;
        } else {
            pages->addWidget(new QWidget); // stands in until the page is first shown
        }
    }
}

// Every page except the toolbox is wrapped in a scroll area; the toolbox is returned bare, its
// page changes are forwarded as tool_page_changed, and they also reach the shortcut sync when one
// is already set.
QWidget* MainWindow::build_page(int index) {
    switch (index) {
    case NAV_TEXT:
        text_page = new TextPage(*this);
        return wrap_scrollable(text_page);
    case NAV_LETTER:
        return wrap_scrollable(new LetterPage(*this));
    case NAV_AI:
        return wrap_scrollable(new AICheckPage(*this));
    case NAV_TOOLBOX:
        toolbox = new ToolboxPage(*this);
        connect(toolbox, &ToolboxPage::page_changed, &events_, &AppEvents::tool_page_changed);
        if (sync_shortcuts_)
            connect(toolbox, &ToolboxPage::page_changed, this, sync_shortcuts_);
        return toolbox;
    default:
        settings_page = new SettingsPage(*this);
        return wrap_scrollable(settings_page);
    }
}

QWidget* MainWindow::ensure_page(int index) {
    if (index < NAV_TEXT || index > NAV_SETTINGS)
        return nullptr;
    if (!page_built_[index]) {
        page_built_[index] = true;
        QWidget* stand_in = pages->widget(index);
        pages->insertWidget(index, build_page(index));
        pages->removeWidget(stand_in);
        stand_in->deleteLater();
    }
    return pages->widget(index);
}

void MainWindow::_on_nav_changed(int index) {
    static const QString sections[] = {SECTION_TEXT, SECTION_LETTERS, SECTION_AI, SECTION_TOOLBOX, SECTION_SETTINGS};
    ensure_page(index);
    // An index outside 0 to 4 emits no section.
    if (index >= 0 && index < int(std::size(sections)))
        emit events_.section_changed(sections[index]);
    pages->setCurrentIndex(index);
    fade_in(pages->currentWidget());
}

void MainWindow::set_status(const QString& text, int timeout_ms) {
    if (!status_label)
        return;
    status_label->setText(text);
    // The single-shot clear timer is created on first use and reused by every later call.
    if (!_status_clear_timer) {
        _status_clear_timer = new QTimer(this);
        _status_clear_timer->setSingleShot(true);
        connect(_status_clear_timer, &QTimer::timeout, this, [this] { status_label->clear(); });
    }
    // Stopping first gives new text its full timeout: text set 5 s into an earlier 6 s timeout is
    // not cleared 1 s later. Empty text, or a timeout of 0 or less, leaves the label as set until
    // the next call.
    _status_clear_timer->stop();
    if (!text.isEmpty() && timeout_ms > 0)
        _status_clear_timer->start(timeout_ms);
}

void MainWindow::center_window() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void MainWindow::restore_geometry() {
    const QByteArray saved = read_setting_bytes(settings_, settings_keys::WINDOW_GEOMETRY);
    // A stored geometry is kept only if restoring it succeeds and the frame still overlaps a
    // screen's available area; one saved on a monitor that is no longer attached falls through to
    // the default size below.
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
        if (!screen)
            screen = this->screen();
        if (screen && screen->availableGeometry().intersects(frameGeometry()))
            return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
    // The default leaves a margin inside the available area: 1366×728 gives min(1180, 1306)=1180
    // by min(820, 658)=658, and with no screen the 1280×900 fallback gives 1180×820.
    resize(std::min(1180, area.width() - 60), std::min(820, area.height() - 70));
    center_window();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::Wheel)
        emit events_.user_activity();
    // The event is only observed, never consumed, so the base class handles it as usual.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The tool grid is laid out again only when the toolbox has been built and reports that it
    // needs it.
    if (toolbox && toolbox->needs_relayout())
        toolbox->_refresh_tool_grid();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        emit events_.window_minimised();
    QMainWindow::changeEvent(event);
}

void MainWindow::_save_all_preferences() {
    write_setting(settings_, settings_keys::WINDOW_GEOMETRY, saveGeometry());
    write_setting(settings_, settings_keys::LAST_INPUT_DIR, last_input_dir());
    settings_.sync();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QList<JobRunner*> busy;
    // Only runners that are still busy are counted; their number goes into the question in Persian
    // digits.
    for (JobRunner* runner : qAsConst(_job_runners)) {
        if (runner->busy())
            busy.append(runner);
    }
    if (!busy.isEmpty()) {
        const QString text =
            QStringLiteral(
                "%1 کار در حال اجراست و با بستن برنامه ناتمام می‌ماند؛ فایل‌هایی که هنوز "
                "پردازش "
                "نشده‌اند دست‌نخورده می‌مانند.\n\nبرنامه بسته شود؟")
                .arg(persianize_digits(QString::number(busy.size())));
        // Refusing ignores the close event, so the window stays open and the jobs keep running.
        if (!ask(this, text, QStringLiteral("کاری در حال اجراست"))) {
            event->ignore();
            return;
        }
        // Cancelling asks each busy runner's job to stop; the bounded pool wait further down gives
        // them time to end.
        for (JobRunner* runner : qAsConst(busy))
            runner->cancel();
    }
    // The flag is cleared here so the destructor does not remove the filter a second time.
    if (filter_installed_) {
        qApp->removeEventFilter(this);
        filter_installed_ = false;
    }
    _close_time_save(); // the window's preferences, then the pages store what they keep
    settings_.sync();
    // The wait is capped at 9000 ms when jobs were cancelled and 4000 ms otherwise; the close goes
    // on after the cap even if work is still running.
    QThreadPool::globalInstance()->waitForDone(busy.isEmpty() ? close_wait_idle_ms : close_wait_busy_ms);
    QMainWindow::closeEvent(event);
}

// Both objects are parented to the window, and the runner is recorded so closeEvent can find it if
// it is still busy.
std::pair<ProgressPanel*, JobRunner*> MainWindow::_new_progress() {
    auto* panel = new ProgressPanel(this);
    auto* runner = new JobRunner(panel, this);
    _job_runners.append(runner);
    return {panel, runner};
}

void MainWindow::_run_batch(JobRunner* runner, const QStringList& items, BatchJob::Handler handler, QLabel* status,
                            OutcomeText outcome_text, const QString& message,
                            const QString& output_dir) {
    run_uniform_batch(*this, runner, items, std::move(handler), status, std::move(outcome_text), message, output_dir);
}

void MainWindow::_offer_open_folder(const QString& output_dir) {
    offer_open_folder(this, output_dir);
}

QString MainWindow::_default_output_dir() {
    const QString dir = read_setting_text(settings_, settings_keys::OUTPUT_DIR);
    // The desktop is used when no folder is stored, when the stored path contains "onedrive" in
    // any letter case, or when it is no longer a directory, e.g. after the stored output folder
    // was deleted.
    if (dir.isEmpty() || dir.contains(QLatin1String("onedrive"), Qt::CaseInsensitive) || !QFileInfo(dir).isDir())
        return DESKTOP();
    return dir;
}

void MainWindow::_remember_output_dir(const QString& path) {
    // Only an existing directory is stored; an empty or vanished path leaves the previous setting
    // in place.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        write_setting(settings_, settings_keys::OUTPUT_DIR, path);
}

void MainWindow::_choose_dir_into(QLineEdit* edit) {
    // The picker starts from the edit's current text, or from the desktop when that is empty; a
    // cancelled dialog returns empty text, which leaves the edit unchanged.
    const QString start = edit->text().isEmpty() ? DESKTOP() : edit->text();
    const QString dir = get_existing_directory(this, QStringLiteral("انتخاب پوشه خروجی"), start);
    if (!dir.isEmpty())
        edit->setText(dir);
}

PathRow* MainWindow::_make_output_row(const QString& label) {
    const QString initial = _default_output_dir();
    auto* path_row = new PathRow(label, QStringLiteral("dir"), QStringLiteral("همه فایل‌ها (*)"), initial);
    path_row->set_value(initial);
    // A folder picked here is remembered as the output folder, not as the last input folder.
    path_row->remember_dir = [this](const QString& dir) { _remember_output_dir(dir); };
    return path_row;
}

void MainWindow::send_to_text_page(const QString& text, const QString& toast) {
    // text_page is used directly because the text page is built in both building modes.
    text_page->set_input_and_update(text);
    nav->set_current(NAV_TEXT);
    if (!toast.isEmpty())
        Toast::show_message(this, toast, Tone::Info);
}

void MainWindow::open_tool(const QString& tool_id) {
    // Unknown tool ids are ignored, and the rail is switched only when it is not already on the
    // toolbox.
    if (!find_tool(tool_id))
        return;
    if (nav->current() != NAV_TOOLBOX)
        nav->set_current(NAV_TOOLBOX);
    toolbox->open_tool(tool_id);
}

QString MainWindow::data_dir() {
    return app_data_dir();
}

} // namespace tavindo
