#pragma once
// The figures under the text page's output: words, characters, lines and changed characters, and the timing
// rules of the live preview.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavindo {

// Above this many characters in the input document the preview waits longer and a notice is shown.
constexpr int TEXT_LIVE_PREVIEW_LIMIT = 60000;
// Above this many characters in either text the changed count is the difference of the lengths.
constexpr int TEXT_DIFF_STAT_LIMIT = 200000;
// Pause in typing before the output is recomputed.
constexpr int TEXT_DEBOUNCE_MS = 180;
constexpr int TEXT_DEBOUNCE_BIG_MS = 600;

// Whether a document of this many characters (QTextDocument::characterCount, which includes the final
// paragraph separator) is big: longer debounce and the big-text banner.
constexpr bool is_big_text(int document_characters) {
    return document_characters > TEXT_LIVE_PREVIEW_LIMIT;
}
constexpr int text_debounce_ms(int document_characters) {
    return is_big_text(document_characters) ? TEXT_DEBOUNCE_BIG_MS : TEXT_DEBOUNCE_MS;
}

// Maximal runs of non-whitespace characters (a ZWNJ does not split a word).
int count_words(const QString& text);
// Length in characters (code points).
int count_chars(const QString& text);
// Lines (split at line feeds) that hold a non-whitespace character.
int count_lines(const QString& text);

struct TextCounts {
    int words = 0;
    int chars = 0;
    int lines = 0;
};
// The three counts in one pass.
TextCounts count_text(const QString& text);

struct ChangedCount {
    int count = 0;
    // True when a text was longer than TEXT_DIFF_STAT_LIMIT and `count` is only the difference of the lengths.
    bool length_only = false;
    bool operator==(const ChangedCount& o) const { return count == o.count && length_only == o.length_only; }
};

// The changed characters between a source and its cleaned form: for every non-equal stretch of the
// character-by-character edit script, the larger of its two lengths. So '123' -> '۱۲۳' counts 3.
// Quadratic in the worst case: run it off the GUI thread (ChangedCountWorker).
ChangedCount changed_char_count(const QString& source, const QString& output);
// The same, giving up (std::nullopt) as soon as `cancelled` returns true.
std::optional<ChangedCount> changed_char_count(const QString& source, const QString& output,
                                               const std::function<bool()>& cancelled);

// Caption of the changed tile: "نویسه تغییریافته", or "اختلاف طول (متن بزرگ)" for a length difference.
QString changed_count_caption(const ChangedCount& count);

// Counts changed characters on Qt's global thread pool. Only the latest request is answered: a new request
// cancels the one still running, and results of older requests are dropped. Live on the GUI thread.
class ChangedCountWorker : public QObject {
    Q_OBJECT
public:
    explicit ChangedCountWorker(QObject* parent = nullptr);
    ~ChangedCountWorker() override;

    // Starts counting; returns the request number that `counted` will carry.
    quint64 request(const QString& source, const QString& output);
    // Drops the running request (no `counted` signal for it).
    void cancel();
    // Whether a request is still being counted.
    bool pending() const { return pending_; }

signals:
    void counted(quint64 request, tavindo::ChangedCount count);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool pending_ = false;
};

} // namespace tavindo

Q_DECLARE_METATYPE(tavindo::ChangedCount)
