/*
 * Exercises JobRunner as it drives BatchJob and SingleJob work on pool threads and reports to a
 * ProgressPanel. Each test starts a job through runner.start with a total and a finished callback,
 * plus optional failure and per-item error callbacks. It then pumps the event loop with wait_until
 * until a callback has run. Worker functions spin on atomics, so tests can cancel, destroy the
 * runner or start again at known moments. The cases cover cancelling, error collection, refusal
 * while busy, destruction mid-run, several workers and list-order turns.
 */
#include "common/user_error.h"
#include "kit/jobs/jobs.h"
#include "kit/widgets/feedback.h"
#include "tests/support/gui_support.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {
// Runs the event loop until `done` or 10 s.
template <typename F> void wait_until(F done) {
    // Gives up after 10 s without failing. The expectations that follow then report a job that
    // never finished.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        test::settle(5);
}

// Builds "/data/item1.jpg" up to "/data/itemN.jpg", numbered from 1. No worker here opens them, so
// they need not exist.
QStringList items(int n) {
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QStringLiteral("/data/item%1.jpg").arg(i);
    return list;
}
} // namespace

TEST(Jobs, CancelDuringTheThirdItemFinishesIt) {
    ProgressPanel panel;
    JobRunner runner(&panel);
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    // The third item blocks until `release`, so cancel arrives while it is in progress.
    auto job = std::make_shared<BatchJob>(items(10), [&](const QString&) {
        if (++started == 3) {
            while (!release)
                QThread::msleep(1);
        }
        return QString();
    });
    int succeeded = -1, failed = -1;
    // start returns false when it refuses a job; here it must accept.
    ASSERT_TRUE(runner.start(job, 10, [&](int s, int f, const QVariant&) { succeeded = s, failed = f; }));
    wait_until([&] { return started == 3; });
    // Cancelling shows the cancelling status and disables the cancel button at once, while item 3
    // is still blocked.
    runner.cancel();
    EXPECT_EQ(panel.status->text(), QStringLiteral("در حال لغو..."));
    EXPECT_FALSE(panel.cancel_btn->isEnabled());
    release = true;
    wait_until([&] { return succeeded >= 0; });
    // Exactly three items are counted. The item in progress when cancel came finishes rather than
    // being abandoned, and nothing after it starts.
    EXPECT_EQ(succeeded + failed, 3);
    EXPECT_FALSE(runner.busy());
    EXPECT_TRUE(panel.isHidden());
}

TEST(Jobs, FailuresAreCollectedAndTheBatchGoesOn) {
    ProgressPanel panel;
    JobRunner runner(&panel);
    QStringList errors;
    QStringList progress;
    // Every item throws a UserError, yet the batch still visits all 12.
    auto job = std::make_shared<BatchJob>(items(12), [](const QString& item) -> QString {
        throw UserError(QStringLiteral("خراب: ") + item.section('/', -1));
    });
    // progress_text formats done, total and name. For example, 12 of 12 gives "۱۲ از ۱۲ —
    // item12.jpg", with Persian digits and only the file name.
    QObject::connect(job->job_signals(), &JobSignals::progress, &panel,
                     [&](int d, int t, const QString& n) { progress << JobRunner::progress_text(d, t, n); });
    int succeeded = -1, failed = -1;
    // After the finished callback come an empty whole-job failure callback and then a per-item
    // error callback. The per-item callback gets the item path and the UserError message.
    ASSERT_TRUE(runner.start(
        job, 12, [&](int s, int f, const QVariant&) { succeeded = s, failed = f; }, {},
        [&](const QString& item, const QString& msg) { errors << item + ": " + msg; }));
    wait_until([&] { return succeeded >= 0; });
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(failed, 12);
    ASSERT_EQ(errors.size(), 12);
    EXPECT_EQ(errors.first(), QStringLiteral("/data/item1.jpg: خراب: item1.jpg"));
    EXPECT_EQ(progress.last(), QStringLiteral("۱۲ از ۱۲ — item12.jpg"));
}

TEST(Jobs, BusyRunnerRefusesASecondStart) {
    ProgressPanel panel;
    JobRunner runner(&panel);
    std::atomic<bool> release{false};
    int finished_calls = 0;
    // Spins until released, then returns 7, so the runner is still busy when the second start
    // arrives.
    auto slow = std::make_shared<SingleJob>([&](SingleJob&) {
        while (!release)
            QThread::msleep(1);
        return QVariant(7);
    });
    QVariant result;
    ASSERT_TRUE(runner.start(slow, 1, [&](int, int, const QVariant& r) { ++finished_calls, result = r; }));
    auto second = std::make_shared<SingleJob>([](SingleJob&) { return QVariant(); });
    // A refused start returns false, and its callback must never run.
    EXPECT_FALSE(runner.start(second, 1, [&](int, int, const QVariant&) { ++finished_calls; }));
    release = true;
    wait_until([&] { return finished_calls > 0; });
    // The extra settle gives a stray second callback time to appear before the count is checked.
    test::settle(20);
    EXPECT_EQ(finished_calls, 1);
    EXPECT_EQ(result.toInt(), 7);
}

TEST(Jobs, SingleJobFailureCallsOnlyOnFailed) {
    ProgressPanel panel;
    JobRunner runner(&panel);
    bool finished = false;
    QString failure;
    // Reports 0 of 1, then throws. The failure callback gets the message, the finished callback
    // never runs, and the panel ends hidden.
    auto job = std::make_shared<SingleJob>([](SingleJob& self) -> QVariant {
        self.report(0, 1);
        throw UserError(QStringLiteral("فایل خراب است"));
    });
    QStringList progress;
    QObject::connect(job->job_signals(), &JobSignals::progress, &panel,
                     [&](int d, int t, const QString& n) { progress << JobRunner::progress_text(d, t, n); });
    ASSERT_TRUE(runner.start(
        job, 1, [&](int, int, const QVariant&) { finished = true; }, [&](const QString& m) { failure = m; }));
    wait_until([&] { return !failure.isEmpty(); });
    test::settle(20);
    EXPECT_FALSE(finished);
    EXPECT_EQ(failure, QStringLiteral("فایل خراب است"));
    EXPECT_EQ(progress, QStringList{QStringLiteral("۰ از ۱")});
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(runner.busy());
}

TEST(Jobs, RunnerDestroyedWhileTheJobRunsIsSafe) {
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    {
        auto panel = std::make_unique<ProgressPanel>();
        auto runner = std::make_unique<JobRunner>(panel.get());
        // Items spin until `release`, so the runner and panel can be destroyed while the job is
        // still running.
        auto job = std::make_shared<BatchJob>(items(3), [&](const QString&) {
            while (!release)
                QThread::msleep(1);
            return QString();
        });
        // Connected without a context object, so it still runs after runner and panel are gone. It
        // shows that the job itself still emits finished.
        QObject::connect(job->job_signals(), &JobSignals::finished, [&] { done = true; });
        // This callback belongs to the runner destroyed below, so it must never be called.
        ASSERT_TRUE(runner->start(job, 3, [](int, int, const QVariant&) { FAIL() << "runner is gone"; }));
        runner.reset();
        panel.reset();
    }
    release = true;
    // Waits for the pool threads, so the job ends before the captured locals go out of scope.
    QThreadPool::globalInstance()->waitForDone(5000);
    test::settle(50);
    EXPECT_TRUE(done);
}

TEST(Jobs, SeveralWorkersRunEveryItemOnceAndKeepTheOrder) {
    ProgressPanel panel;
    JobRunner runner(&panel);
    std::atomic<int> running{0}, most{0};
    QMutex lock;
    QStringList seen;
    // 40 items on 3 workers (the last constructor argument); item 7 throws.
    auto job = std::make_shared<BatchJob>(
        items(40),
        [&](const QString& item) -> QString {
            const int now = ++running;
            // Raises `most` to `now` unless it already holds as much. compare_exchange_weak
            // reloads m on failure, so the loop ends once most is at least now.
            for (int m = most; now > m && !most.compare_exchange_weak(m, now);) {
            }
            QThread::msleep(2);
            --running;
            {
                QMutexLocker locker(&lock);
                seen << item;
            }
            if (item.endsWith(QStringLiteral("item7.jpg")))
                throw UserError(QStringLiteral("خراب"));
            return item + QStringLiteral(".out");
        },
        BatchJob::Label{}, 3);
    int succeeded = -1, failed = -1;
    QStringList outputs;
    QList<int> progress;
    QObject::connect(job->job_signals(), &JobSignals::progress, &panel,
                     [&](int d, int, const QString&) { progress << d; });
    ASSERT_TRUE(runner.start(job, 40, [&](int s, int f, const QVariant& r) {
        succeeded = s, failed = f;
        outputs = r.toStringList();
    }));
    wait_until([&] { return succeeded >= 0; });
    EXPECT_EQ(succeeded, 39);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(seen.size(), 40);
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 40); // none twice
    QStringList expected;
    for (const QString& item : items(40))
        if (!item.endsWith(QStringLiteral("item7.jpg")))
            expected << item + QStringLiteral(".out");
    // Outputs follow list order, whatever order the workers finish in, and the failed item is left
    // out.
    EXPECT_EQ(outputs, expected);
    EXPECT_GT(most.load(), 1); // items really ran at the same time
    EXPECT_LE(most.load(), 3);
    // One progress signal per item, the failed one included, reaching 40.
    EXPECT_EQ(progress.size(), 40);
    EXPECT_TRUE(progress.contains(40));
}

// Items worked on side by side take their turns in list order: item k's step runs only after every earlier
// item has taken its turn or failed, whatever order the work itself finishes in. Cancelling while later items
// wait for their turn ends the batch instead of leaving them waiting.
TEST(Jobs, TurnsFollowTheListOrderWhateverFinishesFirst) {
    // Runs once to completion and once cancelled after ten items have started; both runs must
    // still end the batch.
    for (const bool cancel : {false, true}) {
        ProgressPanel panel;
        JobRunner runner(&panel);
        QMutex lock;
        QList<int> order;
        std::atomic<int> started{0};
        auto job = std::make_shared<BatchJob>(
            items(30),
            [&](const QString& item) -> QString {
                // Index in the list of the item this worker is on, read from inside the worker.
                const int index = BatchJob::current_item_index();
                EXPECT_EQ(item, items(30)[index]);
                ++started;
                // Indices divisible by 3 take 12 ms instead of 1 ms, so earlier items often end
                // after later ones.
                QThread::msleep(index % 3 == 0 ? 12 : 1); // early items often finish last
                // Indices 4, 11, 18 and 25 fail and never take a turn, which leaves 26 turns
                // without cancelling. Later items must still get their turns past them.
                if (index % 7 == 4)
                    throw UserError(QStringLiteral("خراب"));
                // Steps run through in_list_order go one at a time, in ascending index order.
                BatchJob::in_list_order([&] {
                    QMutexLocker locker(&lock);
                    order << index;
                });
                return item;
            },
            BatchJob::Label{}, 3);
        int succeeded = -1;
        ASSERT_TRUE(runner.start(job, 30, [&](int s, int, const QVariant&) { succeeded = s; }));
        if (cancel) {
            wait_until([&] { return started >= 10; });
            runner.cancel();
        }
        wait_until([&] { return succeeded >= 0; });
        ASSERT_GE(succeeded, 0) << "the batch did not finish";
        QList<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // The turns taken must already be sorted by index.
        EXPECT_EQ(order, sorted);
        for (int index : order) {
            EXPECT_NE(index % 7, 4);
        }
        if (!cancel) {
            EXPECT_EQ(order.size(), 30 - 4);
        }
    }
    // Outside a batch the step runs at once.
    EXPECT_EQ(BatchJob::current_item_index(), -1);
    // Outside a batch, the step's own return value is passed back.
    EXPECT_EQ(BatchJob::in_list_order([] { return 7; }), 7);
}
