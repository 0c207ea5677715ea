#pragma once
// A window stand-in for page tests of every subsystem: settings and data in a temporary folder, a host widget
// for the pages and their toasts, real progress panels and job runners, and a record of what pages asked
// of the window (status lines, text sent to the text page, tools opened).

#include "kit/app_events.h"
#include "kit/services.h"

#include <QList>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

namespace tavindo::test {

class FakeApp : public AppServices {
public:
    FakeApp();
    ~FakeApp() override;

    QSettings& settings() override { return settings_; }
    AppEvents& events() override { return events_; }
    QString data_dir() override { return dir_.path(); }
    QWidget* window_widget() override { return &host_; }
    void set_status(const QString& text, int timeout_ms = 6000) override;
    std::pair<ProgressPanel*, JobRunner*> _new_progress() override;
    void _run_batch(JobRunner* runner, const QStringList& items, BatchJob::Handler handler, QLabel* status_label,
                    OutcomeText outcome_text,
                    const QString& message = QStringLiteral("در حال پردازش..."),
                    const QString& output_dir = QString()) override;
    void _offer_open_folder(const QString& output_dir) override { offered_folders.append(output_dir); }
    QString _default_output_dir() override { return output_dir; }
    void _remember_output_dir(const QString& path) override { output_dir = path; }
    PathRow* _make_output_row(const QString& label = QStringLiteral("پوشهٔ خروجی:")) override;
    void send_to_text_page(const QString& text, const QString& toast = QString()) override;
    void open_tool(const QString& tool_id) override { opened_tools.append(tool_id); }

    // Adds the page to the shown host widget and returns it.
    template <typename Page> Page* host(Page* page) {
        add_to_host(page);
        return page;
    }
    void add_to_host(QWidget* page);
    QString path(const QString& name) const { return dir_.filePath(name); }

    QString status;
    QStringList sent_texts;
    QStringList opened_tools;
    QStringList offered_folders;
    QString output_dir;
    QList<JobRunner*> runners;

private:
    QTemporaryDir dir_;
    QSettings settings_;
    AppEvents events_;
    QWidget host_; // destroyed first: pages never outlive what they use
};

} // namespace tavindo::test
