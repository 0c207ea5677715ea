#include "kit/widgets/feedback.h"

#include "kit/widgets/kit.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

namespace tavindo {

QList<QPointer<Toast>>& Toast::active() {
    static QList<QPointer<Toast>> toasts;
    return toasts;
}

static QString toast_symbol(Tone kind) {
    switch (kind) {
    case Tone::Success:
        return QStringLiteral("✅");
    case Tone::Warn:
        return QStringLiteral("⚠️");
    case Tone::Error:
        return QStringLiteral("❌");
    case Tone::Info:
        break;
    }
    return QStringLiteral("ℹ️");
}

Toast::Toast(QWidget* window, const QString& text, Tone kind) : QFrame(window), kind_(kind) {
    setObjectName(QStringLiteral("Toast"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(make_label(toast_symbol(kind)));
    text_ = make_label(text, QString(), Qt::AlignRight | Qt::AlignVCenter, true);
    layout->addWidget(text_, 1);
    setMaximumWidth(560);
}

QString Toast::text() const {
    return text_->text();
}

void Toast::dismiss_all() {
    const auto toasts = active();
    active().clear();
    for (const QPointer<Toast>& t : toasts) {
        if (t) {
            t->hide();
            t->deleteLater();
        }
    }
}

void Toast::dismiss() {
    active().removeAll(QPointer<Toast>(this));
    hide();
    deleteLater();
}

Toast* Toast::show_message(QWidget* parent, const QString& text, Tone kind, int milliseconds) {
    QWidget* window = parent ? parent->window() : nullptr;
    if (!window)
        return nullptr;
    dismiss_all();
    auto* toast = new Toast(window, text, kind);
    // A wrapping label asks for a narrow box: give the text the room it needs on one line, up to the
    // toast's full width (560 px, or the window's width), before it wraps.
    const int max_width = std::min(560, std::max(200, window->width() - 20));
    const QMargins margins = toast->layout()->contentsMargins();
    const int chrome =
        margins.left() + margins.right() + toast->layout()->spacing() + toast->findChild<QLabel*>()->sizeHint().width();
    const int one_line = toast->text_->fontMetrics().horizontalAdvance(text) + 8;
    toast->text_->setMinimumWidth(std::min(one_line, max_width - chrome));
    toast->setMaximumWidth(max_width);
    toast->adjustSize();
    toast->resize(toast->sizeHint().boundedTo(QSize(max_width, QWIDGETSIZE_MAX)));
    active().append(toast);
    const int i = active().size() - 1;
    const int x = std::max(10, (window->width() - toast->width()) / 2);
    const int y = std::max(10, window->height() - toast->height() - 26 - i * (toast->height() + 8));
    toast->move(x, y);
    toast->show();
    toast->raise();
    fade_in(toast, 200);
    QPointer<Toast> guard(toast);
    QTimer::singleShot(220, toast, [guard] {
        if (guard)
            elevate(guard, 30, 6, 70);
    });
    QTimer::singleShot(milliseconds, toast, [guard] {
        if (guard)
            guard->dismiss();
    });
    return toast;
}

ProgressPanel::ProgressPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("CardFlat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    status = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    cancel_btn = make_button(QStringLiteral("لغو"), ButtonKind::Text);
    layout->addLayout(row({status, nullptr, cancel_btn}, 10, 0));
    bar = new QProgressBar;
    bar->setTextVisible(false);
    layout->addWidget(bar);
    connect(cancel_btn, &QPushButton::clicked, this, &ProgressPanel::cancelled);
    hide();
}

void ProgressPanel::start(int total, const QString& message) {
    bar->setRange(0, std::max(1, total));
    bar->setValue(0);
    status->setText(message);
    cancel_btn->setEnabled(true);
    show();
}

void ProgressPanel::update_progress(int done, int total, const QString& message) {
    bar->setRange(0, std::max(1, total));
    bar->setValue(done);
    if (!message.isEmpty())
        status->setText(message);
}

void ProgressPanel::finish() {
    hide();
}

} // namespace tavindo
