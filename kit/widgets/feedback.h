#pragma once
// Transient messages (toasts) and the progress panel with its cancel button.

#include "kit/widgets/kit.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavindo {

class Toast : public QFrame {
    Q_OBJECT
public:
    // Shows a toast on parent's top-level window, dismissing any toast still showing.
    static Toast* show_message(QWidget* parent, const QString& text, Tone kind = Tone::Success, int milliseconds = 3200);
    static QList<QPointer<Toast>>& active();
    static void dismiss_all();
    QString text() const;
    Tone kind() const { return kind_; }
    // Adds a button to the toast (one click runs `action` and closes the toast); the toast then stays
    // `milliseconds` from now, time to reach it. Returns the button.
    QPushButton* add_action(const QString& text, std::function<void()> action, int milliseconds = 9000);
    QPushButton* action_button() const { return action_; }

private:
    Toast(QWidget* window, const QString& text, Tone kind);
    void dismiss();
    // Sizes the toast for its text (one line when it fits) and puts it at the bottom centre of the window.
    void place();

    QString message_; // as the page gave it (the label shows it with its Latin runs isolated)
    QLabel* text_ = nullptr;
    QPushButton* action_ = nullptr;
    QTimer* life_ = nullptr;
    Tone kind_;
};

class ProgressPanel : public QFrame {
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent = nullptr);
    void start(int total, const QString& message = QStringLiteral("در حال پردازش..."));
    void update_progress(int done, int total, const QString& message = QString());
    void finish();

    QLabel* status = nullptr;
    QPushButton* cancel_btn = nullptr;
    QProgressBar* bar = nullptr;

signals:
    void cancelled();
};

} // namespace tavindo
