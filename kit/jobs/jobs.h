#pragma once
// The per-tool runner: starts a job (common/jobs.h) on the global thread pool and shows its progress.

#include "kit/widgets/feedback.h"
#include "common/jobs.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;

namespace tavindo {

class JobRunner : public QObject {
    Q_OBJECT
public:
    using Finished = std::function<void(int succeeded, int failed, const QVariant& result)>;
    using Failed = std::function<void(const QString& message)>;
    using ItemError = std::function<void(const QString& item, const QString& message)>;

    JobRunner(ProgressPanel* panel, QObject* parent = nullptr);

    bool busy() const { return bool(job_); }
    bool start(std::shared_ptr<Job> job, int total, Finished on_finished, Failed on_failed = {},
               ItemError on_item_error = {}, const QString& message = QStringLiteral("در حال پردازش..."));
    void cancel();
    ProgressPanel* panel() const { return panel_; }

    // "{done} از {total}" in Persian digits, then " — name" when a name is given.
    static QString progress_text(int done, int total, const QString& name);

private:
    void release();

    QPointer<ProgressPanel> panel_;
    std::shared_ptr<Job> job_;
};

class AppServices;

// The uniform end of every batch tool: runs `handler` over `items` on `runner`, then shows the success text
// (toast, status line, `status_label`), a box with the first ten errors, or the offer to open `output_dir`.
// Nothing runs when `items` is empty or the runner is busy (a warning toast says why).
void run_uniform_batch(AppServices& app, JobRunner* runner, const QStringList& items, BatchJob::Handler handler,
                       QLabel* status_label, std::function<QString(int succeeded, int failed)> success_text,
                       const QString& message, const QString& output_dir);

} // namespace tavindo
