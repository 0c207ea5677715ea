/*
 * Toasts are frames parented to a top-level window, and one process-wide list of guarded pointers
 * tracks those showing. show_message dismisses every listed toast before adding the new one. A
 * toast fades in, gets a shadow once the fade is over, and dismisses itself when its single-shot
 * life timer fires. add_action restarts that timer with a longer span and places the toast again,
 * since the button changes its width. ProgressPanel is a hidden card: start shows it,
 * update_progress advances it, finish hides it, and clicks on its cancel button are forwarded as
 * cancelled.
 */
#include "kit/widgets/feedback.h"

#include "kit/widgets/bidi_text.h"
#include "kit/widgets/kit.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

namespace tavindo {

// The list is a function-local static, built on first use. Its QPointer entries become null once a
// toast is deleted, so every reader tests each entry.
QList<QPointer<Toast>>& Toast::active() {
    static QList<QPointer<Toast>> toasts;
    return toasts;
}

// Tone::Info, and any value outside the enum, fall through to the info symbol.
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
    // message_ keeps the text as given, while the label shows isolate_latin_runs(text). This is
    // why text() returns the unchanged string.
    message_ = text;
    text_ = make_label(isolate_latin_runs(text), QString(), Qt::AlignRight | Qt::AlignVCenter, true);
    layout->addWidget(text_, 1);
    setMaximumWidth(560);
}

QString Toast::text() const {
    return message_;
}

void Toast::dismiss_all() {
    // The list is copied before it is cleared, so the loop runs on a snapshot and the shared list
    // is already empty when the hiding starts.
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
    // A null parent gives no toast and returns nullptr.
    QWidget* window = parent ? parent->window() : nullptr;
    if (!window)
        return nullptr;
    dismiss_all();
    auto* toast = new Toast(window, text, kind);
    active().append(toast);
    toast->place();
    toast->show();
    toast->raise();
    fade_in(toast, 200);
    QPointer<Toast> guard(toast);
    // The 220 ms delay waits past the 200 ms fade. fade_in removes its opacity effect when it
    // ends, and a widget holds only one graphics effect, so a shadow set earlier would replace the
    // fade.
    QTimer::singleShot(220, toast, [guard] {
        if (guard)
            elevate(guard, 30, 6, 70);
    });
    // The timer is parented to the toast, so it dies with it; add_action restarts it with its own
    // span.
    toast->life_ = new QTimer(toast);
    toast->life_->setSingleShot(true);
    connect(toast->life_, &QTimer::timeout, toast, &Toast::dismiss);
    toast->life_->start(milliseconds);
    return toast;
}

void Toast::place() {
    QWidget* window = parentWidget();
    // A wrapping label asks for a narrow box: give the text the room it needs on one line, up to the
    // toast's full width (560 px, or the window's width), before it wraps.
    const int max_width = std::min(560, std::max(200, window->width() - 20));
    auto* box = static_cast<QHBoxLayout*>(layout());
    const QMargins margins = box->contentsMargins();
    // chrome adds the margins, plus, for each widget other than the text label (the symbol and any
    // action button), its hint width and one spacing.
    int chrome = margins.left() + margins.right();
    for (int i = 0; i < box->count(); ++i) {
        QWidget* w = box->itemAt(i)->widget();
        if (w && w != text_)
            chrome += w->sizeHint().width() + box->spacing();
    }
    const int one_line = text_->fontMetrics().horizontalAdvance(text_->text()) + 8;
    // The text gets its one-line width, capped by what chrome leaves and never below 80 px.
    // Example: a 300 px advance, max_width 560 and chrome 62 give min(308, 498) = 308.
    text_->setMinimumWidth(std::max(80, std::min(one_line, max_width - chrome)));
    setMaximumWidth(max_width);
    adjustSize();
    resize(sizeHint().boundedTo(QSize(max_width, QWIDGETSIZE_MAX)));
    // indexOf gives -1 for a toast missing from the list; clamping puts it in the bottom slot.
    // Each later index sits one toast height plus 8 px higher.
    const int i = std::max(0, int(active().indexOf(QPointer<Toast>(this))));
    const int x = std::max(10, (window->width() - width()) / 2);
    const int y = std::max(10, window->height() - height() - 26 - i * (height() + 8));
    move(x, y);
}

QPushButton* Toast::add_action(const QString& text, std::function<void()> action, int milliseconds) {
    // A second call only relabels the existing button. Its connection still runs the action
    // captured by the first call.
    if (!action_) {
        action_ = make_button(text, ButtonKind::Text);
        layout()->addWidget(action_);
        connect(action_, &QPushButton::clicked, this, [this, action] {
            // The toast leaves the active list before the action runs, so an action that shows a
            // new toast does not find this one.
            dismiss();
            if (action)
                action();
        });
    } else {
        action_->setText(text);
    }
    place();
    if (life_)
        life_->start(milliseconds);
    return action_;
}

ProgressPanel::ProgressPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("CardFlat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    status = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    cancel_btn = make_button(QStringLiteral("لغو"), ButtonKind::Text);
    // In this row, index 0 (the status label) gets stretch factor 1, and nullptr adds a separate
    // stretch before the cancel button.
    layout->addLayout(row({status, nullptr, cancel_btn}, 10, 0));
    bar = new QProgressBar;
    bar->setTextVisible(false);
    layout->addWidget(bar);
    connect(cancel_btn, &QPushButton::clicked, this, &ProgressPanel::cancelled);
    // The panel stays hidden until start is called.
    hide();
}

void ProgressPanel::start(int total, const QString& message) {
    // max(1, total) keeps the range non-empty: a total of 0 would give a 0..0 range, which
    // QProgressBar draws as a busy indicator.
    bar->setRange(0, std::max(1, total));
    bar->setValue(0);
    status->setText(message);
    cancel_btn->setEnabled(true);
    show();
}

void ProgressPanel::update_progress(int done, int total, const QString& message) {
    bar->setRange(0, std::max(1, total));
    bar->setValue(done);
    // An empty message keeps the previous status text.
    if (!message.isEmpty())
        status->setText(message);
}

void ProgressPanel::finish() {
    hide();
}

} // namespace tavindo
