/*
 * Runs one Job at a time on Qt's global thread pool and turns its signals into progress on a
 * ProgressPanel and into the caller's callbacks. start_job connects the job's progress,
 * item-error, finished and failed signals, then hands the job to the pool. When the job ends,
 * release drops it and its connections and closes the panel before any callback runs. start is the
 * older entry point, which reports a cancel as a failure; batch_outcome_text and
 * batch_outcome_tone summarise a JobOutcome, and run_uniform_batch combines all of this for a list
 * of independent files.
 */
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/dialogs.h"

#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "common/user_error.h"
#include "common/digits.h"
#include "common/unicode.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRunnable>
#include <QThreadPool>

namespace tavindo {

namespace {
// Keeps the job alive while the pool thread runs it.
class JobRunnable : public QRunnable {
public:
    // Holds its own reference so the Job outlives release() on the GUI thread; the pool deletes
    // the runnable after run.
    explicit JobRunnable(std::shared_ptr<Job> job) : job_(std::move(job)) { setAutoDelete(true); }
    void run() override {
        try {
            job_->run();
        } catch (...) {
            // Job::run reports its own failures; nothing may escape a pool thread.
        }
        // The reference is dropped on the pool thread as soon as the job returns.
        job_.reset();
    }

private:
    std::shared_ptr<Job> job_;
};
} // namespace

// The panel's cancel button stops the current job.
JobRunner::JobRunner(ProgressPanel* panel, QObject* parent) : QObject(parent), panel_(panel) {
    if (panel)
        connect(panel, &ProgressPanel::cancelled, this, &JobRunner::cancel);
}

// Only the counts pass through persianize_digits; the name is appended afterwards and keeps its
// own digits.
QString JobRunner::progress_text(int done, int total, const QString& name) {
    QString text = persianize_digits(QStringLiteral("%1 از %2").arg(done).arg(total));
    if (!name.isEmpty())
        text += QStringLiteral(" — ") + name;
    return text;
}

bool JobRunner::start(std::shared_ptr<Job> job, int total, Finished on_finished, Failed on_failed,
                      ItemError on_item_error, const QString& message) {
    Ended on_end;
    if (on_finished)
        on_end = [on_finished](const JobOutcome& o) { on_finished(o.succeeded, o.failed, o.result); };
    // Callers of this form hear of a cancel that ended the job early through `on_failed`, as they always did.
    reports_cancel_as_failure_ = true;
    const bool started = start_job(std::move(job), total, std::move(on_end), std::move(on_failed),
                                   std::move(on_item_error), message);
    // The flag is set only while start_job runs, because start_job copies it into its failed
    // handler at connect time; clearing it keeps later direct start_job calls on the newer
    // behaviour.
    reports_cancel_as_failure_ = false;
    return started;
}

bool JobRunner::start_job(std::shared_ptr<Job> job, int total, Ended on_end, Failed on_failed,
                          ItemError on_item_error, const QString& message) {
    // Refuses, connecting nothing, while another job runs or when no job is given.
    if (busy() || !job)
        return false;
    job_ = job;
    last_done_ = 0;
    if (panel_) {
        panel_->start(total, message);
        bring_into_view(panel_);
    }
    JobSignals* sig = job->job_signals();
    // The pool thread emits these signals; with this runner as context Qt queues them, so the
    // lambdas run on the runner's thread. The last progress count is kept for the failed path.
    connect(sig, &JobSignals::progress, this, [this](int done, int t, const QString& name) {
        last_done_ = done;
        if (panel_)
            panel_->update_progress(done, t, progress_text(done, t, name));
    });
    if (on_item_error)
        connect(sig, &JobSignals::item_error, this, [on_item_error](const QString& item, const QString& msg) {
            on_item_error(item, msg);
        });
    const bool batch = bool(std::dynamic_pointer_cast<BatchJob>(job));
    connect(sig, &JobSignals::finished, this,
            [this, on_end, total, batch](int succeeded, int failed, const QVariant& result) {
                JobOutcome outcome;
                outcome.succeeded = succeeded;
                outcome.failed = failed;
                outcome.total = total;
                outcome.result = result;
                // A batch stopped after its last item did everything; a single job stops inside its one item.
                const bool stopped = job_ && job_->should_stop();
                // A batch cancelled only after its last item counts as complete: with 10 items,
                // cancelled is true only if fewer than 10 were done. A single job that was asked
                // to stop is always cancelled.
                outcome.cancelled = stopped && (!batch || outcome.done() < total);
                release();
                if (on_end)
                    on_end(outcome);
            });
    const bool legacy = reports_cancel_as_failure_;
    connect(sig, &JobSignals::failed, this, [this, on_end, on_failed, total, legacy](const QString& msg) {
        // Whether the job was stopped is read before release clears job_. A stopped job goes to
        // on_end with a cancelled outcome built from the last reported progress, unless it was
        // started through start() or has no on_end; then on_failed gets the message.
        const bool stopped = job_ && job_->should_stop();
        JobOutcome outcome;
        outcome.cancelled = true;
        outcome.total = total;
        outcome.succeeded = std::clamp(last_done_, 0, total);
        outcome.message = msg;
        release();
        if (stopped && on_end && !legacy)
            on_end(outcome);
        else if (on_failed)
            on_failed(msg);
    });
    QThreadPool::globalInstance()->start(new JobRunnable(std::move(job)));
    return true;
}

void JobRunner::cancel() {
    if (!job_)
        return;
    // Only asks the job to stop; it still ends through its own finished or failed signal, and
    // until then the cancel button stays disabled.
    job_->cancel();
    if (panel_) {
        panel_->status->setText(QStringLiteral("در حال لغو..."));
        panel_->cancel_btn->setEnabled(false);
    }
}

void JobRunner::release() {
    if (job_)
        disconnect(job_->job_signals(), nullptr, this, nullptr);
    job_.reset();
    if (panel_)
        panel_->finish();
}

QString batch_outcome_text(const JobOutcome& outcome, const QString& what) {
    QString text;
    if (outcome.cancelled)
        text = QStringLiteral("لغو شد؛ %1 از %2 %3؛ بقیه دست\u200cنخورده ماند")
                   .arg(persianize_digits(QString::number(outcome.succeeded)),
                        persianize_digits(QString::number(outcome.total)), what);
    else
        text = persianize_digits(QString::number(outcome.succeeded)) + QLatin1Char(' ') + what;
    if (outcome.failed > 0)
        text += QStringLiteral(" — %1 مورد خطا داشت").arg(persianize_digits(QString::number(outcome.failed)));
    return text;
}

Tone batch_outcome_tone(const JobOutcome& outcome) {
    // Any cancel or any failed item makes the summary a warning.
    return outcome.cancelled || outcome.failed > 0 ? Tone::Warn : Tone::Success;
}

void run_uniform_batch(AppServices& app, JobRunner* runner, const QStringList& items, BatchJob::Handler handler,
                       QLabel* status, OutcomeText outcome_text, const QString& message, const QString& output_dir) {
    if (items.isEmpty()) {
        Toast::show_message(app.window_widget(), QStringLiteral("ابتدا فایل\u200cها را انتخاب کنید"), Tone::Warn);
        return;
    }
    if (runner->busy()) {
        Toast::show_message(app.window_widget(), QStringLiteral("یک کار دیگر در جریان است؛ صبر کنید یا لغوش کنید"), Tone::Warn);
        return;
    }
    // Shared between the per-item handler and the end handler, which shows at most the first 10
    // errors.
    auto errors = std::make_shared<QStringList>();
    // The label may be destroyed before the job ends; the QPointer is then null and the text is
    // not set.
    QPointer<QLabel> label(status);
    // The items are independent files: several at once.
    auto job = std::make_shared<BatchJob>(items, std::move(handler), BatchJob::Label{}, worker_count());
    // app is captured by reference, so it must outlive the job.
    runner->start_job(
        job, items.size(),
        [&app, errors, label, outcome_text, output_dir](const JobOutcome& outcome) {
            const QString text = outcome_text(outcome);
            if (label)
                label->setText(text);
            Toast::show_message(app.window_widget(), text, batch_outcome_tone(outcome), 5000);
            app.set_status(text);
            if (!errors->isEmpty())
                warn(app.window_widget(), QStringLiteral("خطاها:\n") + errors->mid(0, 10).join(QLatin1Char('\n')),
                     QStringLiteral("گزارش خطا"));
            // Opening the folder is offered only when at least one item succeeded and an output
            // folder was given.
            if (outcome.succeeded > 0 && !output_dir.isEmpty())
                app._offer_open_folder(output_dir);
        },
        {},
        [errors](const QString& item, const QString& msg) {
            errors->append(ltr_isolate(QFileInfo(item).fileName()) + QStringLiteral(": ") + msg);
        },
        message);
}

} // namespace tavindo
