#include "common/jobs.h"

#include "common/user_error.h"

#include <QFileInfo>

namespace tavindo {

Job::Job() : signals_(new JobSignals) {}

Job::~Job() {
    // Possibly on a pool thread: let the GUI thread delete its object after pending events.
    signals_->deleteLater();
}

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

BatchJob::BatchJob(QStringList items, Handler handler, Label label)
    : items_(std::move(items)), handler_(std::move(handler)), label_(label ? std::move(label) : Label(default_label)) {}

QString BatchJob::default_label(const QString& item) { return QFileInfo(item).fileName(); }

void BatchJob::run() {
    const int total = items_.size();
    int succeeded = 0, failed = 0;
    QStringList outputs;
    for (int i = 0; i < total; ++i) {
        if (should_stop())
            break;
        const QString& item = items_[i];
        QString name;
        try {
            name = label_(item);
        } catch (...) {
            name = item;
        }
        try {
            const QString result = handler_(item);
            outputs.append(result);
            ++succeeded;
            emit job_signals()->item_done(item, result);
        } catch (...) {
            ++failed;
            emit job_signals()->item_error(item, job_error_message(std::current_exception()));
        }
        emit job_signals()->progress(i + 1, total, name);
    }
    emit job_signals()->finished(succeeded, failed, QVariant(outputs));
}

SingleJob::SingleJob(Handler handler) : handler_(std::move(handler)) {}

void SingleJob::report(int done, int total, const QString& message) { emit job_signals()->progress(done, total, message); }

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
