#pragma once
// Transient messages (toasts) and the progress panel with its cancel button.

#include "kit/widgets/kit.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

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

private:
    Toast(QWidget* window, const QString& text, Tone kind);
    void dismiss();

    QLabel* text_ = nullptr;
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
