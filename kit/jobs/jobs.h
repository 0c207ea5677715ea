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
    using Ended = std::function<void(const JobOutcome& outcome)>;
    using Failed = std::function<void(const QString& message)>;
    using ItemError = std::function<void(const QString& item, const QString& message)>;

    JobRunner(ProgressPanel* panel, QObject* parent = nullptr);

    bool busy() const { return bool(job_); }
    bool start(std::shared_ptr<Job> job, int total, Finished on_finished, Failed on_failed = {},
               ItemError on_item_error = {}, const QString& message = QStringLiteral("در حال پردازش..."));
    // The same, the end told as one outcome, `cancelled` set when the user stopped the job first: also when
    // the job ended by throwing after the stop (its message then goes into the outcome; `succeeded` counts
    // the steps its progress reported done). `on_failed` hears only of failures that were no cancel.
    bool start_job(std::shared_ptr<Job> job, int total, Ended on_end, Failed on_failed = {},
                   ItemError on_item_error = {}, const QString& message = QStringLiteral("در حال پردازش..."));
    void cancel();
    ProgressPanel* panel() const { return panel_; }

    // "{done} از {total}" in Persian digits, then " — name" when a name is given.
    static QString progress_text(int done, int total, const QString& name);

private:
    void release();

    QPointer<ProgressPanel> panel_;
    std::shared_ptr<Job> job_;
    int last_done_ = 0;
    bool reports_cancel_as_failure_ = false;
};

class AppServices;

// What a batch page says at its end. `what` follows the count of items done: "عکس پردازش و در «…» ذخیره شد".
//   the whole batch:  "۲۴ عکس پردازش و در «…» ذخیره شد"
//   cancelled:        "لغو شد؛ ۱۲ از ۲۴ عکس پردازش و در «…» ذخیره شد؛ بقیه دست‌نخورده ماند"
// then " — ۲ مورد خطا داشت" when items failed.
QString batch_outcome_text(const JobOutcome& outcome, const QString& what);
// The tone of that message: success only for a whole batch without errors.
Tone batch_outcome_tone(const JobOutcome& outcome);

using OutcomeText = std::function<QString(const JobOutcome& outcome)>;

// The uniform end of every batch tool: runs `handler` over `items` on `runner`, then shows the outcome's text
// (toast, status line, `status_label`), a box with the first ten errors, and the way to open `output_dir`.
// Nothing runs when `items` is empty or the runner is busy (a warning toast says why).
void run_uniform_batch(AppServices& app, JobRunner* runner, const QStringList& items, BatchJob::Handler handler,
                       QLabel* status_label, OutcomeText outcome_text, const QString& message,
                       const QString& output_dir);

} // namespace tavindo
