#pragma once
// Background work on the global thread pool: batch jobs, single jobs and the per-tool runner.
//
// Lifetimes: a job is shared between the runner (GUI thread) and the pool thread that runs it, so it
// lives until both let go. Its JobSignals object belongs to the GUI thread and is released with
// deleteLater(), so queued notifications never reach a deleted object, whichever side finishes first.

#include "app/widgets/feedback.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

namespace tavindo {

class JobSignals : public QObject {
    Q_OBJECT
signals:
    void progress(int done, int total, const QString& name);
    void item_done(const QString& item, const QString& result);
    void item_error(const QString& item, const QString& message);
    void finished(int succeeded, int failed, const QVariant& result);
    void failed(const QString& message);
};

class Job {
public:
    Job();
    virtual ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    JobSignals* job_signals() const { return signals_; }
    void cancel() { stop_.store(true); }
    bool should_stop() const { return stop_.load(); }
    // Runs the job on the calling thread (the pool calls it; tests may too).
    virtual void run() = 0;

private:
    JobSignals* signals_;
    std::atomic<bool> stop_{false};
};

class BatchJob : public Job {
public:
    using Handler = std::function<QString(const QString& item)>;
    using Label = std::function<QString(const QString& item)>;

    BatchJob(QStringList items, Handler handler, Label label = {});
    void run() override;

    static QString default_label(const QString& item);

private:
    QStringList items_;
    Handler handler_;
    Label label_;
};

class SingleJob : public Job {
public:
    using Handler = std::function<QVariant(SingleJob& job)>;

    explicit SingleJob(Handler handler);
    void report(int done, int total, const QString& message = QString());
    void run() override;

private:
    Handler handler_;
};

// Turns "what() of any exception" into the message shown to the user.
QString job_error_message(const std::exception_ptr& error);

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

} // namespace tavindo
