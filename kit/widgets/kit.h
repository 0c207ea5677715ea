#pragma once
// The widget kit: buttons, labels, chips, hairlines, layout shorthands and small effects.

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <initializer_list>

class QAbstractSpinBox;


namespace tavindo {

// Button looks of the theme.
enum class ButtonKind { Filled, Tonal, Outlined, Text, Success, Danger, Ghost, Icon, Fab, Info, Purple, Warning };
// Kinds of toasts and banners.
enum class Tone { Success, Info, Warn, Error };
// "success", "info", "warn", "error" (recorded by tests and logs).
QString tone_name(Tone tone);

// Button kind -> object name ("" = default tonal look).
QString button_object_name(ButtonKind kind);

QPushButton* make_button(const QString& text, ButtonKind kind = ButtonKind::Tonal, const QString& tooltip = QString(),
                         int min_width = 0);
// Labels always show plain text.
QLabel* make_label(const QString& text, const QString& role = QString(),
                   Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter, bool wrap = false);
QPushButton* make_chip(const QString& text, bool checkable = true, bool checked = false);
QFrame* hairline(bool vertical = false);

// One item of row()/field_row()/Card::add(): nothing (a stretch), a fixed spacing, a layout or a widget.
struct LayoutItem {
    enum Kind { Stretch, Spacing, Layout, Widget } kind = Stretch;
    int spacing = 0;
    QLayout* layout = nullptr;
    QWidget* widget = nullptr;

    LayoutItem(std::nullptr_t = nullptr) {}
    LayoutItem(int pixels) : kind(Spacing), spacing(pixels) {}
    LayoutItem(QLayout* l) : kind(l ? Layout : Stretch), layout(l) {}
    LayoutItem(QWidget* w) : kind(w ? Widget : Stretch), widget(w) {}
};

void add_layout_item(QBoxLayout* layout, const LayoutItem& item, int stretch = 0);

QHBoxLayout* row(std::initializer_list<LayoutItem> items, int spacing = 10, int stretch_at = -1);
QHBoxLayout* field_row(const QString& label_text, std::initializer_list<LayoutItem> widgets, int spacing = 10);
QScrollArea* wrap_scrollable(QWidget* content);
// The frame every main page starts with: margins 26/22, spacing 16, a PageTitle and, when given, a wrapping
// PageSubtitle. Installs the layout on `page` and returns it.
QVBoxLayout* _page_shell(QWidget* page, const QString& title, const QString& subtitle);

// Keyboard tracking on; the whole text is selected on focus/click so typing replaces it.
void setup_spinbox(QAbstractSpinBox* spin);

// Scrolls the scroll areas holding `widget` so that it shows whole (once the layout placed it): a panel that
// appears below the fold, the field a shortcut jumps to.
void bring_into_view(QWidget* widget, int margin = 24);

void elevate(QWidget* widget, double blur = 26, double dy = 5, int alpha = 40);
void fade_in(QWidget* widget, int duration_ms = 170);

} // namespace tavindo
