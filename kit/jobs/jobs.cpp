#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/dialogs.h"

#include "kit/widgets/feedback.h"
#include "common/user_error.h"
#include "common/digits.h"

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
    explicit JobRunnable(std::shared_ptr<Job> job) : job_(std::move(job)) { setAutoDelete(true); }
    void run() override {
        try {
            job_->run();
        } catch (...) {
            // Job::run reports its own failures; nothing may escape a pool thread.
        }
        job_.reset();
    }

private:
    std::shared_ptr<Job> job_;
};
} // namespace

JobRunner::JobRunner(ProgressPanel* panel, QObject* parent) : QObject(parent), panel_(panel) {
    if (panel)
        connect(panel, &ProgressPanel::cancelled, this, &JobRunner::cancel);
}

QString JobRunner::progress_text(int done, int total, const QString& name) {
    QString text = persianize_digits(QStringLiteral("%1 از %2").arg(done).arg(total));
    if (!name.isEmpty())
        text += QStringLiteral(" — ") + name;
    return text;
}

bool JobRunner::start(std::shared_ptr<Job> job, int total, Finished on_finished, Failed on_failed,
                      ItemError on_item_error, const QString& message) {
    if (busy() || !job)
        return false;
    job_ = job;
    if (panel_)
        panel_->start(total, message);
    JobSignals* sig = job->job_signals();
    connect(sig, &JobSignals::progress, this, [this](int done, int t, const QString& name) {
        if (panel_)
            panel_->update_progress(done, t, progress_text(done, t, name));
    });
    if (on_item_error)
        connect(sig, &JobSignals::item_error, this, [on_item_error](const QString& item, const QString& msg) {
            on_item_error(item, msg);
        });
    connect(sig, &JobSignals::finished, this,
            [this, on_finished](int succeeded, int failed, const QVariant& result) {
                release();
                if (on_finished)
                    on_finished(succeeded, failed, result);
            });
    connect(sig, &JobSignals::failed, this, [this, on_failed](const QString& msg) {
        release();
        if (on_failed)
            on_failed(msg);
    });
    QThreadPool::globalInstance()->start(new JobRunnable(std::move(job)));
    return true;
}

void JobRunner::cancel() {
    if (!job_)
        return;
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

void run_uniform_batch(AppServices& app, JobRunner* runner, const QStringList& items, BatchJob::Handler handler,
                       QLabel* status, std::function<QString(int, int)> success_text, const QString& message,
                       const QString& output_dir) {
    if (items.isEmpty()) {
        Toast::show_message(app.window_widget(), QStringLiteral("ابتدا فایل‌ها را انتخاب کنید"), Tone::Warn);
        return;
    }
    if (runner->busy()) {
        Toast::show_message(app.window_widget(), QStringLiteral("یک کار دیگر در جریان است؛ صبر کنید یا لغوش کنید"), Tone::Warn);
        return;
    }
    auto errors = std::make_shared<QStringList>();
    QPointer<QLabel> label(status);
    // The items are independent files: several at once.
    auto job = std::make_shared<BatchJob>(items, std::move(handler), BatchJob::Label{}, worker_count());
    runner->start(
        job, items.size(),
        [&app, errors, label, success_text, output_dir](int succeeded, int failed, const QVariant&) {
            const QString text = success_text(succeeded, failed);
            if (label)
                label->setText(text);
            Toast::show_message(app.window_widget(), text, failed == 0 ? Tone::Success : Tone::Warn, 5000);
            app.set_status(text);
            if (!errors->isEmpty())
                warn(app.window_widget(), QStringLiteral("خطاها:\n") + errors->mid(0, 10).join(QLatin1Char('\n')),
                     QStringLiteral("گزارش خطا"));
            else if (succeeded > 0 && !output_dir.isEmpty())
                app._offer_open_folder(output_dir);
        },
        {},
        [errors](const QString& item, const QString& msg) {
            errors->append(QFileInfo(item).fileName() + QStringLiteral(": ") + msg);
        },
        message);
}

} // namespace tavindo
