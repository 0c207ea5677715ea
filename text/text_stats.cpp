/*
 * Counts characters, words and text lines, and measures how many characters a cleaning pass
 * changed. ChangedCountWorker runs that measurement on the global thread pool. A Shared block held
 * by both the worker and each task lets stale or cancelled requests be dropped, including after
 * the worker is destroyed.
 */
#include "text/text_stats.h"

#include "common/unicode.h"
#include "text/sequence_matcher.h"
#include "text/text_chars.h"

#include <QMetaObject>
#include <QMutex>
#include <QThreadPool>
#include <atomic>
#include <cstdlib>

namespace tavindo {

TextCounts count_text(const QString& text) {
    TextCounts counts;
    const QChar* src = text.constData();
    const int n = text.size();
    bool in_word = false;
    bool line_has_text = false;
    for (int i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        // A low surrogate right after a high one belongs to the same code point and is not counted
        // again.
        if (!(QChar::isLowSurrogate(c) && i > 0 && src[i - 1].isHighSurrogate()))
            ++counts.chars;
        if (c == u'\n') {
            // Only lines holding a non-whitespace character count. Example: "a\n\nb" gives 2
            // lines, 2 words and 4 characters, and the final line is counted without a trailing
            // newline.
            counts.lines += line_has_text ? 1 : 0;
            line_has_text = false;
        }
        if (is_whitespace(c)) {
            in_word = false;
        } else {
            if (!in_word)
                ++counts.words;
            in_word = true;
            line_has_text = true;
        }
    }
    counts.lines += line_has_text ? 1 : 0;
    return counts;
}

int count_words(const QString& text) {
    return count_text(text).words;
}
int count_chars(const QString& text) {
    return code_point_count(text);
}
int count_lines(const QString& text) {
    return count_text(text).lines;
}

std::optional<ChangedCount> changed_char_count(const QString& source, const QString& output,
                                               const std::function<bool()>& cancelled) {
    const int source_length = code_point_count(source);
    const int output_length = code_point_count(output);
    // Past the limit, no diff is run, and the count is the difference in length, flagged as
    // length_only.
    if (source_length > TEXT_DIFF_STAT_LIMIT || output_length > TEXT_DIFF_STAT_LIMIT)
        return ChangedCount{std::abs(source_length - output_length), true};
    if (source == output)
        return ChangedCount{0, false};
    SequenceMatcher matcher = SequenceMatcher::from_code_points(source, output);
    if (cancelled)
        matcher.set_cancel_check(cancelled);
    try {
        int count = 0;
        for (const Opcode& op : matcher.opcodes()) {
            if (op.tag != OpTag::Equal)
                count += std::max(op.a2 - op.a1, op.b2 - op.b1);
        }
        return ChangedCount{count, false};
    } catch (const MatchCancelled&) {
        return std::nullopt;
    }
}

ChangedCount changed_char_count(const QString& source, const QString& output) {
    return *changed_char_count(source, output, nullptr);
}

QString changed_count_caption(const ChangedCount& count) {
    return count.length_only ? QStringLiteral("اختلاف طول (متن بزرگ)") : QStringLiteral("نویسه تغییریافته");
}

// --- ChangedCountWorker ---

struct ChangedCountWorker::Shared {
    std::atomic<quint64> latest{0};
    QMutex mutex;
    ChangedCountWorker* owner = nullptr; // guarded by mutex; cleared when the worker goes away
};

ChangedCountWorker::ChangedCountWorker(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    qRegisterMetaType<tavindo::ChangedCount>("tavindo::ChangedCount");
    shared_->owner = this;
}

// The lock waits for any task that is posting a result, and clearing owner stops every later task
// from touching this object.
ChangedCountWorker::~ChangedCountWorker() {
    QMutexLocker lock(&shared_->mutex);
    shared_->owner = nullptr;
    ++shared_->latest;
}

void ChangedCountWorker::cancel() {
    ++shared_->latest;
    pending_ = false;
}

quint64 ChangedCountWorker::request(const QString& source, const QString& output) {
    const quint64 id = ++shared_->latest;
    pending_ = true;
    std::shared_ptr<Shared> shared = shared_;
    QThreadPool::globalInstance()->start([shared, id, source, output]() {
        try {
            const std::optional<ChangedCount> result =
                changed_char_count(source, output, [&shared, id]() { return shared->latest.load() != id; });
            if (!result)
                return;
            QMutexLocker lock(&shared->mutex);
            ChangedCountWorker* owner = shared->owner;
            // Checked again under the mutex, because the worker may have been destroyed or a new
            // request made while matching ran.
            if (!owner || shared->latest.load() != id)
                return;
            const ChangedCount count = *result;
            QMetaObject::invokeMethod(
                owner,
                [owner, shared, id, count]() {
                    // Checked once more on the worker's thread, since a cancel or a newer request
                    // may arrive between posting and delivery.
                    if (shared->latest.load() != id)
                        return;
                    owner->pending_ = false;
                    emit owner->counted(id, count);
                },
                Qt::QueuedConnection);
        } catch (...) {
            // A failed count leaves the tile pending; nothing may escape a pool thread.
        }
    });
    return id;
}

} // namespace tavindo
