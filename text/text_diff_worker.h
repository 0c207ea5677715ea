#pragma once
// Runs the comparison of two texts on Qt's global thread pool, for texts too large for the GUI thread.
// Only the latest request is answered: a new request or cancel() stops the one still running, and results
// of older requests are dropped. The result is the same as compare_texts() on the GUI thread.

#include "text/text_diff.h"

#include <QObject>
#include <memory>

namespace tavindo {

class TextDiffWorker : public QObject {
    Q_OBJECT
public:
    explicit TextDiffWorker(QObject* parent = nullptr);
    ~TextDiffWorker() override;

    // Starts comparing; returns the request number that `compared` will carry.
    quint64 request(const QString& first, const QString& second, const CompareOptions& options);
    // Stops the running request (no `compared` signal for it).
    void cancel();
    bool pending() const { return pending_; }

signals:
    void compared(quint64 request, const tavindo::TextDiff& diff);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool pending_ = false;
};

} // namespace tavindo

Q_DECLARE_METATYPE(tavindo::TextDiff)
