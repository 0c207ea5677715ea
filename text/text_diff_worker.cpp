/*
 * Runs `compare_texts` on the global thread pool and hands the result back to the worker through a
 * queued call, keeping only the newest request. A shared counter is raised by each request, each
 * cancel and the destructor; a run whose id no longer matches stops at the matcher's cancel polls,
 * again before posting, and again on the worker's thread before `compared` is emitted. The shared
 * state is held by `shared_ptr` so pool tasks can outlive the worker, and its mutex keeps `owner`
 * from being read while the destructor clears it.
 */
#include "text/text_diff_worker.h"

#include <QMetaObject>
#include <QMutex>
#include <QThreadPool>
#include <atomic>

namespace tavindo {

struct TextDiffWorker::Shared {
    std::atomic<quint64> latest{0};
    QMutex mutex;
    TextDiffWorker* owner = nullptr; // guarded by mutex; cleared when the worker goes away
};

TextDiffWorker::TextDiffWorker(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    qRegisterMetaType<tavindo::TextDiff>("tavindo::TextDiff");
    shared_->owner = this;
}

TextDiffWorker::~TextDiffWorker() {
    QMutexLocker lock(&shared_->mutex);
    shared_->owner = nullptr;
    ++shared_->latest;
}

void TextDiffWorker::cancel() {
    ++shared_->latest;
    pending_ = false;
}

quint64 TextDiffWorker::request(const QString& first, const QString& second, const CompareOptions& options) {
    const quint64 id = ++shared_->latest;
    pending_ = true;
    std::shared_ptr<Shared> shared = shared_;
    // Texts and options are captured by value, so the caller's strings may change once `request`
    // returns.
    QThreadPool::globalInstance()->start([shared, id, first, second, options]() {
        try {
            std::optional<TextDiff> result =
                compare_texts(first, second, options, [&shared, id]() { return shared->latest.load() != id; });
            if (!result)
                return;
            QMutexLocker lock(&shared->mutex);
            TextDiffWorker* owner = shared->owner;
            if (!owner || shared->latest.load() != id)
                return;
            auto diff = std::make_shared<TextDiff>(std::move(*result));
            QMetaObject::invokeMethod(
                owner,
                [owner, shared, id, diff]() {
                    if (shared->latest.load() != id)
                        return;
                    owner->pending_ = false;
                    emit owner->compared(id, *diff);
                },
                Qt::QueuedConnection);
        } catch (...) {
            // Nothing may escape a pool thread; a failed comparison leaves the request pending.
        }
    });
    return id;
}

} // namespace tavindo
