#pragma once
// Small readers and actions shared by every page test: toasts, recorded boxes, the clipboard, typing.

#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "tests/support/qstring_printer.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <functional>

namespace tavindo::test {

inline const QString UNTOUCHED = QStringLiteral("<untouched>");

// The newest toast still showing: its text and kind (empty when there is none).
inline std::pair<QString, QString> last_toast() {
    const auto& active = Toast::active();
    if (active.isEmpty() || !active.last())
        return {};
    return {active.last()->text(), tone_name(active.last()->kind())};
}

inline QString clipboard_text() { return QApplication::clipboard()->text(); }

// Boxes of one kind ("warn", "info", "ask") recorded since the last reset.
inline QList<dialog_seams::Shown> shown_of(const QString& kind) {
    QList<dialog_seams::Shown> out;
    for (const auto& s : dialog_seams::shown())
        if (s.kind == kind)
            out.append(s);
    return out;
}

// No toasts, no recorded boxes or queued answers, a marker on the clipboard.
inline void reset_feedback() {
    Toast::dismiss_all();
    dialog_seams::reset();
    QApplication::clipboard()->setText(UNTOUCHED);
}

// Types `text` into a widget one character at a time, any script (QTest::keyClicks takes only ASCII).
inline void type_text(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Processes events until `done` holds or `timeout_ms` passes; returns whether it holds.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout_ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace tavindo::test
