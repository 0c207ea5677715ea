#pragma once
// The one window: app bar, navigation rail, page stack and footer; the services pages use.

#include "kit/services.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QSettings>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QStackedWidget;
class QTimer;

namespace tavindo {

class NavRail;
class SettingsPage;
class TextPage;
class ToolboxPage;

constexpr int NAV_TEXT = 0;
constexpr int NAV_LETTER = 1;
constexpr int NAV_AI = 2;
constexpr int NAV_TOOLBOX = 3;
constexpr int NAV_SETTINGS = 4;

// The application icon in all its sizes (null when the icon files are missing).
QIcon app_icon();

// Which main pages the window builds at once: all of them (tests and the screenshot tool reach every page at
// once), or only the text page, shown first, and each other page when it is first shown (the program's start).
enum class PageBuilding { all_now, when_shown };

class MainWindow : public QMainWindow, public AppServices {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr, PageBuilding building = PageBuilding::all_now);
    ~MainWindow() override;

    // AppServices
    QSettings& settings() override { return settings_; }
    AppEvents& events() override { return events_; }
    QString data_dir() override;
    QWidget* window_widget() override { return this; }
    void set_status(const QString& text, int timeout_ms = 6000) override;
    std::pair<ProgressPanel*, JobRunner*> _new_progress() override;
    void _run_batch(JobRunner* runner, const QStringList& items, BatchJob::Handler handler, QLabel* status_label,
                    OutcomeText outcome_text,
                    const QString& message = QStringLiteral("در حال پردازش..."),
                    const QString& output_dir = QString()) override;
    void _offer_open_folder(const QString& output_dir) override;
    QString _default_output_dir() override;
    void _remember_output_dir(const QString& path) override;
    PathRow* _make_output_row(const QString& label = QStringLiteral("پوشه خروجی:")) override;
    void send_to_text_page(const QString& text, const QString& toast = QString()) override;
    void open_tool(const QString& tool_id) override;

    void center_window();
    void _choose_dir_into(QLineEdit* edit);
    void _save_all_preferences();
    // Asks, then removes every stored preference; closing this run then stores none of them again.
    void _reset_all_settings();
    bool settings_reset_made() const { return settings_reset_made_; }
    // The window-wide keyboard shortcuts (installed at the end of construction).
    void install_shortcuts();
    // _save_all_preferences and the pages' closing saves; after a reset the stored keys stay as they were.
    void _close_time_save();

    // The main page at `index` (NAV_TEXT…NAV_SETTINGS), built now if it was not yet.
    QWidget* ensure_page(int index);

    NavRail* nav = nullptr;
    QStackedWidget* pages = nullptr;
    TextPage* text_page = nullptr;
    ToolboxPage* toolbox = nullptr;           // null until the toolbox is first shown (PageBuilding::when_shown)
    SettingsPage* settings_page = nullptr;    // the same for the settings page
    QLabel* status_label = nullptr;
    QPushButton* help_btn = nullptr;
    QPushButton* support_btn = nullptr;
    QList<JobRunner*> _job_runners;
    // Upper bounds of the close-time wait for the thread pool (ms).
    int close_wait_busy_ms = 9000;
    int close_wait_idle_ms = 4000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* build_app_bar();
    QWidget* build_footer();
    void build_pages(PageBuilding building);
    QWidget* build_page(int index);
    void _on_nav_changed(int index);
    void restore_geometry();

    QSettings settings_;
    AppEvents events_;
    QTimer* _status_clear_timer = nullptr;
    bool filter_installed_ = false;
    bool settings_reset_made_ = false;
    bool page_built_[5] = {};
    std::function<void()> sync_shortcuts_; // which page handles the shared keys (install_shortcuts)
};

} // namespace tavindo
