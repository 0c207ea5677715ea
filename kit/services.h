#pragma once
// What pages may ask of the main window. Pages never reach into each other's members.

#include "kit/app_events.h"
#include "kit/jobs/jobs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QLabel;
class QSettings;
class QWidget;

namespace tavindo {

class PathRow;
class ProgressPanel;

class AppServices {
public:
    virtual ~AppServices() = default;

    virtual QSettings& settings() = 0;
    virtual AppEvents& events() = 0;
    // The folder of the program's data files (letter book, vault, presets, dictionaries).
    virtual QString data_dir() = 0;
    virtual QWidget* window_widget() = 0;
    virtual void set_status(const QString& text, int timeout_ms = 6000) = 0;

    // Background work.
    virtual std::pair<ProgressPanel*, JobRunner*> _new_progress() = 0;
    virtual void _run_batch(JobRunner* runner, const QStringList& items, BatchJob::Handler handler,
                            QLabel* status_label, OutcomeText outcome_text,
                            const QString& message = QStringLiteral("در حال پردازش..."),
                            const QString& output_dir = QString()) = 0;
    virtual void _offer_open_folder(const QString& output_dir) = 0;

    // Output folders.
    virtual QString _default_output_dir() = 0;
    virtual void _remember_output_dir(const QString& path) = 0;
    virtual PathRow* _make_output_row(const QString& label = QStringLiteral("پوشهٔ خروجی:")) = 0;

    // Hands text to the text page and shows it.
    virtual void send_to_text_page(const QString& text, const QString& toast = QString()) = 0;
    // Shows the toolbox page of the tool with this id (nothing for an unknown id).
    virtual void open_tool(const QString& tool_id) = 0;
};

} // namespace tavindo
