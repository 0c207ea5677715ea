/*
 * Runs work off the calling thread and reports through a JobSignals object. BatchJob hands its
 * items to up to workers_ threads, the calling one included, through a shared atomic counter; for
 * each item it emits item_done or item_error and then progress, and at the end finished with the
 * successful results in list order. Thread-local variables record which batch and item the current
 * thread handles, so in_list_order can reach the job's ListTurns. IndexScope sets them per item
 * and ends the item's turn if the handler never took it. SingleJob calls one handler and emits
 * either finished or failed.
 */
#include "common/jobs.h"

#include "common/user_error.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavindo {

Job::Job() : signals_(new JobSignals) {}

Job::~Job() {
    // Possibly on a pool thread: let the GUI thread delete its object after pending events.
    signals_->deleteLater();
}

// UserError is caught before std::exception, so its own message() is used even if it also derives
// from std::exception. Anything else becomes a generic message.
QString job_error_message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const UserError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("خطای ناشناخته");
    }
}

namespace {

// Each worker thread has its own copy; -1 and nullptr mean the thread is not inside a batch
// handler.
thread_local int current_index = -1;
thread_local BatchJob* current_batch = nullptr;
thread_local bool current_turn_taken = false;

// Marks the item the calling thread works on; at its end, the item's turn in list order is ended unless the
// handler took it.
struct IndexScope {
    // turn_taken is reset so a flag left by this thread's previous item does not carry over.
    IndexScope(BatchJob* job, ListTurns& turns, int index) : turns(turns), index(index) {
        current_index = index;
        current_batch = job;
        current_turn_taken = false;
    }
    ~IndexScope() {
        // If the handler used in_list_order, take has already ended this turn. Skipping it here
        // keeps every index ended exactly once.
        if (!current_turn_taken)
            turns.end(index);
        current_index = -1;
        current_batch = nullptr;
        current_turn_taken = false;
    }
    IndexScope(const IndexScope&) = delete;
    IndexScope& operator=(const IndexScope&) = delete;
    ListTurns& turns;
    int index;
};

} // namespace

int BatchJob::current_item_index() {
    return current_index;
}

BatchJob* BatchJob::current_job() {
    return current_batch;
}

bool& BatchJob::turn_taken() {
    return current_turn_taken;
}

// Blocks until every earlier index has ended, that is, until next_ has reached this index.
void ListTurns::wait_for(int index) {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_changed_.wait(lock, [&] { return next_ >= index; });
}

// An out-of-order end is parked in ended_early_ until the gap closes. For example, with next_ at
// 0, end(2) is parked; end(0) makes next_ 1; end(1) makes next_ 2, then erasing the parked 2 makes
// it 3. Waiters are notified after the mutex is released.
void ListTurns::end(int index) {
    if (index < 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (index != next_) {
            ended_early_.insert(index);
            return;
        }
        ++next_;
        while (ended_early_.erase(next_))
            ++next_;
    }
    turn_changed_.notify_all();
}

void limit_memory_arenas() {
#ifdef __GLIBC__
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 4);
#endif
}

// For example, 8 cores give 4. If the thread count cannot be found (idealThreadCount returns -1),
// the result is 1.
int worker_count() {
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

// A missing label falls back to the file name, and a worker count below 1 becomes 1.
BatchJob::BatchJob(QStringList items, Handler handler, Label label, int workers)
    : items_(std::move(items)), handler_(std::move(handler)), label_(label ? std::move(label) : Label(default_label)),
      workers_(std::max(1, workers)) {}

QString BatchJob::default_label(const QString& item) {
    return QFileInfo(item).fileName();
}

void BatchJob::run() {
    const int total = items_.size();
    std::atomic<int> next{0}, done{0}, succeeded{0}, failed{0};
    std::vector<std::optional<QString>> results(static_cast<size_t>(total));
    auto work = [&] {
        // Stop is checked before an item is taken, so every item taken reaches the handler (an item left
        // halfway would hold up later ones waiting for their turn in list order).
        while (!should_stop()) {
            // The atomic post-increment hands each index to exactly one thread. Once the counter
            // passes total, that thread stops.
            const int i = next++;
            if (i >= total)
                break;
            const QString& item = items_[i];
            QString name;
            try {
                name = label_(item);
            } catch (...) {
                name = item;
            }
            // Created before the handler runs, so in_list_order inside it sees this item. Its
            // destructor ends the turn even when the handler throws.
            const IndexScope scope(this, turns_, i);
            try {
                results[size_t(i)] = handler_(item);
                ++succeeded;
                emit job_signals()->item_done(item, *results[size_t(i)]);
            } catch (...) {
                ++failed;
                emit job_signals()->item_error(item, job_error_message(std::current_exception()));
            }
            emit job_signals()->progress(++done, total, name);
        }
    };
    std::vector<std::thread> helpers;
    try {
        // Starts min(workers_, total) - 1 helpers, because the calling thread is the last worker.
        // With no items, none are started.
        for (int w = 1; w < std::min(workers_, total); ++w)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the items.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    // Failed items leave empty slots and are skipped, so outputs keeps list order but can be
    // shorter than the item list.
    QStringList outputs;
    for (const auto& result : results)
        if (result)
            outputs.append(*result);
    emit job_signals()->finished(succeeded, failed, QVariant(outputs));
}

SingleJob::SingleJob(Handler handler) : handler_(std::move(handler)) {}

void SingleJob::report(int done, int total, const QString& message) {
    emit job_signals()->progress(done, total, message);
}

// Emits exactly one of failed or finished. On success it reports one success and no failures.
void SingleJob::run() {
    QVariant result;
    try {
        result = handler_(*this);
    } catch (...) {
        emit job_signals()->failed(job_error_message(std::current_exception()));
        return;
    }
    emit job_signals()->finished(1, 0, result);
}

} // namespace tavindo
