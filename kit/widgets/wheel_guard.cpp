#include "kit/widgets/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QWheelEvent>

namespace tavindo {

namespace {

bool is_wheel_guarded(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QSlider*>(widget);
}

// The guarded control the widget is or belongs to (a spin box's line edit, an editable combo's line edit).
QWidget* guarded_control(QWidget* widget) {
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (is_wheel_guarded(w))
            return w;
    }
    return nullptr;
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            // Qt gives a wheel-focus control the focus before it delivers the wheel: the control would
            // count as clicked into. Clicking and tabbing still focus it.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && is_wheel_guarded(widget) && widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        QWidget* control = guarded_control(static_cast<QWidget*>(watched));
        if (!control || !control->isEnabled())
            return false;
        const QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == control || control->isAncestorOf(focus)))
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        bool inside_area = false;
        for (QWidget* w = control->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            if (!area || !area->viewport()->isAncestorOf(control))
                continue;
            inside_area = true;
            const QPointF global = wheel->globalPosition();
            QWheelEvent passed(area->viewport()->mapFromGlobal(global.toPoint()), global, wheel->pixelDelta(),
                               wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                               wheel->inverted(), wheel->source());
            passed.setAccepted(false);
            QApplication::sendEvent(area->viewport(), &passed);
            if (passed.isAccepted())
                break;
        }
        if (!inside_area)
            return false;
        // Taken by the area, or nothing left to scroll: either way the control keeps its value.
        event->accept();
        return true;
    }
};

} // namespace

void install_wheel_guard() {
    static WheelGuard* guard = nullptr;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace tavindo
