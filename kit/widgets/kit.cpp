/*
 * Builds the widgets and layouts that pages share: buttons and chips whose object names pick theme
 * styles, plain-text labels, hairlines, and box layouts assembled from LayoutItem lists. It also
 * supplies small behaviours. One shared event filter selects a spin box's text on focus or click,
 * bring_into_view scrolls the enclosing scroll areas once the event loop turns, and elevate and
 * fade_in add shadow and fade effects. Both of these install the widget's single graphics effect,
 * so a shadow wanted after a fade must be applied once the fade is over, since the fade removes
 * its own effect when it finishes.
 */
#include "kit/widgets/kit.h"
#include "kit/theme/theme.h"
#include "kit/theme/app_look.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>

namespace tavindo {

QString tone_name(Tone tone) {
    switch (tone) {
    case Tone::Success:
        return QStringLiteral("success");
    case Tone::Info:
        return QStringLiteral("info");
    case Tone::Warn:
        return QStringLiteral("warn");
    case Tone::Error:
        return QStringLiteral("error");
    }
    // A value outside the enum maps to "info".
    return QStringLiteral("info");
}

QString button_object_name(ButtonKind kind) {
    switch (kind) {
    case ButtonKind::Filled:
    // Filled, Info and Purple share the Filled name.
    case ButtonKind::Info:
    case ButtonKind::Purple:
        return QStringLiteral("Filled");
    case ButtonKind::Outlined:
        return QStringLiteral("Outlined");
    case ButtonKind::Text:
        return QStringLiteral("Text");
    case ButtonKind::Success:
        return QStringLiteral("Success");
    case ButtonKind::Danger:
        return QStringLiteral("Danger");
    case ButtonKind::Ghost:
        return QStringLiteral("Ghost");
    case ButtonKind::Icon:
        return QStringLiteral("IconBtn");
    case ButtonKind::Fab:
        return QStringLiteral("Fab");
    case ButtonKind::Tonal:
    case ButtonKind::Warning:
        // An empty name makes make_button leave the object name unset.
        return QString();
    }
    return QString();
}

QPushButton* make_button(const QString& text, ButtonKind kind, const QString& tooltip, int min_width) {
    // The button is created without a parent; adding it to a layout reparents it.
    auto* button = new QPushButton(text);
    const QString name = button_object_name(kind);
    if (!name.isEmpty())
        button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    if (min_width > 0)
        button->setMinimumWidth(min_width);
    return button;
}

QLabel* make_label(const QString& text, const QString& role, Qt::Alignment alignment, bool wrap) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!role.isEmpty())
        label->setObjectName(role);
    // Left and right mean the sides of the screen: without AlignAbsolute Qt mirrors them in right-to-left layouts.
    if (alignment & (Qt::AlignLeft | Qt::AlignRight))
        alignment |= Qt::AlignAbsolute;
    label->setAlignment(alignment);
    label->setWordWrap(wrap);
    return label;
}

QPushButton* make_chip(const QString& text, bool checkable, bool checked) {
    auto* chip = new QPushButton(text);
    chip->setObjectName(QStringLiteral("Chip"));
    chip->setCheckable(checkable);
    // A chip that is not checkable is never checked, whatever checked says.
    chip->setChecked(checkable && checked);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

QFrame* hairline(bool vertical) {
    auto* line = new QFrame;
    if (vertical) {
        line->setObjectName(QStringLiteral("VHairline"));
        // A hairline is fixed at 1 px across, and its object name picks its stylesheet look.
        line->setFixedWidth(1);
    } else {
        line->setObjectName(QStringLiteral("Hairline"));
        line->setFixedHeight(1);
    }
    return line;
}

void add_layout_item(QBoxLayout* layout, const LayoutItem& item, int stretch) {
    switch (item.kind) {
    case LayoutItem::Stretch:
        // A Stretch item always adds a stretch of 1, whatever the stretch argument is; spacing
        // items ignore that argument too.
        layout->addStretch(1);
        break;
    case LayoutItem::Spacing:
        layout->addSpacing(item.spacing);
        break;
    case LayoutItem::Layout:
        layout->addLayout(item.layout, stretch);
        break;
    case LayoutItem::Widget:
        layout->addWidget(item.widget, stretch);
        break;
    }
}

QHBoxLayout* row(std::initializer_list<LayoutItem> items, int spacing, int stretch_at) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    int index = 0;
    for (const LayoutItem& item : items) {
        // Only the item at index stretch_at gets stretch factor 1; the default of -1 matches none.
        add_layout_item(layout, item, index == stretch_at ? 1 : 0);
        ++index;
    }
    return layout;
}

QHBoxLayout* field_row(const QString& label_text, std::initializer_list<LayoutItem> widgets, int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    QLabel* label = make_label(label_text, QStringLiteral("FieldLabel"));
    // The 96 px minimum makes the fields of stacked rows start at the same offset whenever each
    // label fits in that width.
    label->setMinimumWidth(96);
    layout->addWidget(label);
    for (const LayoutItem& item : widgets)
        add_layout_item(layout, item);
    return layout;
}

QScrollArea* wrap_scrollable(QWidget* content) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // widgetResizable lets the content follow the viewport's size, so scroll bars appear only when
    // the content's minimum size does not fit.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(content);
    return area;
}

QVBoxLayout* _page_shell(QWidget* page, const QString& title, const QString& subtitle) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(26, 22, 26, 22);
    layout->setSpacing(16);
    layout->addWidget(make_label(title, QStringLiteral("PageTitle")));
    if (!subtitle.isEmpty())
        layout->addWidget(make_label(subtitle, QStringLiteral("PageSubtitle"), Qt::AlignRight | Qt::AlignVCenter, true));
    return layout;
}

namespace {

class AutoSelectFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Mouse release is watched as well as focus, so clicking into an edit that already has
        // focus also selects its text.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease) {
            QPointer<QObject> target(watched);
            // The selection is deferred so it happens after the line edit has handled the event
            // the filter is seeing; the guard drops the call if the edit has been deleted.
            QTimer::singleShot(10, this, [target] {
                if (!target)
                    return;
                // watched is the line edit inside a spin box, so its parent's selectAll is used. A
                // plain QLineEdit that is not inside a spin box selects itself.
                if (auto* spin = qobject_cast<QAbstractSpinBox*>(target->parent()))
                    spin->selectAll();
                else if (auto* edit = qobject_cast<QLineEdit*>(target.data()))
                    edit->selectAll();
            });
        }
        // Returning false lets every event go on to the line edit unchanged.
        return false;
    }
};

AutoSelectFilter* auto_select_filter() {
    // One filter serves the whole application. It is created on first call and parented to the
    // application object, so it is destroyed along with it.
    static AutoSelectFilter* filter = new AutoSelectFilter(QCoreApplication::instance());
    return filter;
}

} // namespace

void setup_spinbox(QAbstractSpinBox* spin) {
    // With keyboard tracking on, the value changes on each keystroke, not only when editing
    // finishes.
    spin->setKeyboardTracking(true);
    if (QLineEdit* edit = spin->findChild<QLineEdit*>())
        edit->installEventFilter(auto_select_filter());
}

void bring_into_view(QWidget* widget, int margin) {
    if (!widget)
        return;
    QPointer<QWidget> guard(widget);
    // A zero-delay single shot runs after the pending layout work. The widget is the context
    // object, so the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, widget, [guard, margin] {
        if (!guard || !guard->isVisible())
            return;
        // Every ancestor is walked, so nested scroll areas each scroll in turn.
        for (QWidget* p = guard->parentWidget(); p; p = p->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                // Only areas whose content widget contains the target scroll, which skips an area
                // reached through any other child.
                if (area->widget() && area->widget()->isAncestorOf(guard))
                    area->ensureWidgetVisible(guard, margin, margin);
            }
        }
    });
}

void elevate(QWidget* widget, double blur, double dy, int alpha) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, dy);
    shadow->setColor(QColor(0, 0, 0, alpha));
    // setGraphicsEffect deletes any effect the widget already had, including a running fade.
    widget->setGraphicsEffect(shadow);
}

void fade_in(QWidget* widget, int duration_ms) {
    if (!widget)
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    // The animation is parented to the effect, and DeleteWhenStopped frees it once it finishes.
    auto* anim = new QPropertyAnimation(effect, "opacity", effect);
    anim->setDuration(duration_ms);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<QWidget> target(widget);
    QPointer<QGraphicsOpacityEffect> guard(effect);
    QObject::connect(anim, &QPropertyAnimation::finished, widget, [target, guard] {
        // The opacity effect is removed only while it is still the installed one; an effect set in
        // the meantime is kept.
        if (target && guard && target->graphicsEffect() == guard)
            target->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void use_app_font(QWidget* widget, double point_size) {
    const QFont font = app_font(point_size);
    widget->setFont(font);
    // pointSize() returns an integer, so the style sheet gets the size rounded to whole points.
    widget->setStyleSheet(QStringLiteral("font-size: %1pt;").arg(font.pointSize()));
}

} // namespace tavindo
