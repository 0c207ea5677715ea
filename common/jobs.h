#pragma once
// Work that runs off the calling thread: batch jobs (items one after another) and single jobs that poll a
// stop flag and report progress. No widgets: the command line and the core libraries use them too; the
// window's JobRunner starts them on the thread pool and shows their progress.
//
// Lifetimes: a job may be shared between the thread that started it and the thread that runs it. Its
// JobSignals object belongs to the creating thread and is released with deleteLater(), so queued
// notifications never reach a deleted object, whichever side finishes first.

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <set>

namespace tavindo {

// How a job ended: what its items gave, out of how many, and whether the user stopped it before the end.
struct JobOutcome {
    int succeeded = 0;
    int failed = 0;
    int total = 0;
    bool cancelled = false; // stopped on request before every item was done
    QVariant result;
    QString message; // a cancelled job's own account of what it left undone (may be empty)
    int done() const { return succeeded + failed; }
};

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

// Lets the items of a parallel batch do one step in list order (take the next number of a naming series,
// reserve an output name) while the rest of each item runs side by side. Every item the batch hands out must
// end its turn exactly once: by `take` (the step runs, then the turn ends, also when the step throws) or by
// `end` when it fails before reaching its step. An index below 0 (no batch) runs the step at once.
class ListTurns {
public:
    template <typename Step> auto take(int index, Step&& step) {
        if (index < 0)
            return step();
        wait_for(index);
        struct EndTurn {
            ListTurns* turns;
            int index;
            ~EndTurn() { turns->end(index); }
        } end_turn{this, index};
        return step();
    }
    void end(int index);

private:
    void wait_for(int index);
    std::mutex mutex_;
    std::condition_variable turn_changed_;
    int next_ = 0;
    std::set<int> ended_early_;
};

class BatchJob : public Job {
public:
    using Handler = std::function<QString(const QString& item)>;
    using Label = std::function<QString(const QString& item)>;

    // With `workers` above 1, that many items run at once (the handler must then be safe to call from
    // several threads); progress counts finished items and the result list keeps the items' order.
    BatchJob(QStringList items, Handler handler, Label label = {}, int workers = 1);
    void run() override;

    static QString default_label(const QString& item);
    // The list position of the item the calling thread's handler works on; -1 outside a batch handler.
    static int current_item_index();
    // Called from a handler: runs `step` once every earlier item's handler has run its own step or ended, so
    // what the step hands out (an output name, the next number of a series) follows the list while the rest
    // of the items runs side by side. Outside a batch handler the step runs at once. One step per item.
    template <typename Step> static auto in_list_order(Step&& step) {
        BatchJob* job = current_job();
        if (!job || turn_taken())
            return step();
        turn_taken() = true;
        return job->turns_.take(current_item_index(), std::forward<Step>(step));
    }

private:
    static BatchJob* current_job();
    static bool& turn_taken();

    QStringList items_;
    Handler handler_;
    Label label_;
    int workers_ = 1;
    ListTurns turns_;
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

// Called first thing in main: at most four C-library heaps for all threads. By default every thread that
// allocates (each libvips worker, each batch worker) may get a heap of its own, and freed picture buffers stay
// spread over them: a 300-photo batch peaked at 555 MB instead of 345 MB, with no loss of speed measured.
// MALLOC_ARENA_MAX in the environment still wins.
void limit_memory_arenas();

// How many independent items to work on at once: one per core, at most four (memory for large pictures and
// pages stays bounded).
int worker_count();

// Turns "what() of any exception" into the message shown to the user.
QString job_error_message(const std::exception_ptr& error);

} // namespace tavindo
