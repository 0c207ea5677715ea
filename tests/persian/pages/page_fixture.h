#pragma once
// Shared set-up for the Persian tool page tests: a real window serves the pages (toasts, boxes, settings),
// and the clipboard, toasts and recorded boxes start empty.

#include "app/main_window.h"
#include "app/widgets/dialogs.h"
#include "app/widgets/feedback.h"
#include "tests/persian/qstring_printer.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <memory>

namespace tavindo::test {

inline const QString UNTOUCHED = QStringLiteral("<untouched>");

// The newest toast still showing: its text and kind (empty when there is none).
inline std::pair<QString, QString> last_toast() {
    const auto& active = Toast::active();
    if (active.isEmpty() || !active.last())
        return {};
    return {active.last()->text(), active.last()->kind()};
}

inline QString clipboard_text() {
    return QApplication::clipboard()->text();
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

template <typename Page> class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Toast::dismiss_all();
        dialog_seams::reset();
        QApplication::clipboard()->setText(UNTOUCHED);
        window = std::make_unique<MainWindow>();
        window->resize(1200, 900);
        page = new Page(*window, window.get());
        page->setWindowFlags(Qt::Widget);
        page->hide();
    }
    void TearDown() override { Toast::dismiss_all(); }

    std::unique_ptr<MainWindow> window;
    Page* page = nullptr;
};

} // namespace tavindo::test
