/*
 * Declares four framed containers: a titled card whose body layout takes LayoutItems and whose
 * header row can take action widgets, a card that opens and closes under a header button and has a
 * toggled_open signal, a banner that shows text in a Tone, and a tile that pairs a value with a
 * caption. Each class keeps raw pointers to its inner layouts and labels, and the accessors hand
 * them out so callers can adjust them directly.
 */
#pragma once
// Containers of the kit: cards, collapsible cards, banners and statistic tiles.

#include "kit/widgets/kit.h"

#include <QFrame>
#include <QPointer>

class QPropertyAnimation;

namespace tavindo {

class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(const QString& title = QString(), const QString& subtitle = QString(), bool flat = false,
                  QWidget* parent = nullptr);
    Card* add(std::initializer_list<LayoutItem> items);
    // The single-item overload wraps the item in a one-element list, so both forms share the list
    // version's behaviour and return value.
    Card* add(const LayoutItem& item) { return add({item}); }
    void add_action(QWidget* widget);
    // Gives direct access to the body layout for content that add does not cover.
    QVBoxLayout* body() const { return body_; }

private:
    // The header row, kept apart from the body so header content and body content do not share a
    // layout.
    QHBoxLayout* header_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

class CollapsibleCard : public QFrame {
    Q_OBJECT
public:
    explicit CollapsibleCard(const QString& title, bool expanded = false, const QString& badge = QString(),
                             QWidget* parent = nullptr);
    CollapsibleCard* add(std::initializer_list<LayoutItem> items);
    CollapsibleCard* add(const LayoutItem& item) { return add({item}); }
    void set_badge(const QString& text);
    void set_expanded(bool expanded);
    // Reads the stored flag rather than the content widget's visibility, so it does not depend on
    // whether the card is on screen.
    bool is_expanded() const { return expanded_; }
    QPushButton* header() const { return header_; }
    QLabel* badge() const { return badge_; }
    QWidget* content() const { return content_; }
    QVBoxLayout* body() const { return body_; }

signals:
    void toggled_open(bool expanded);

private:
    void update_header_text();

    QString title_;
    bool expanded_ = false;
    QPushButton* header_ = nullptr;
    QLabel* badge_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    // A guarded pointer: it reads as null once the animation object is destroyed, never as a
    // dangling address.
    QPointer<QPropertyAnimation> animation_;
};

class Banner : public QFrame {
    Q_OBJECT
public:
    explicit Banner(const QString& text, Tone kind = Tone::Info, QWidget* parent = nullptr);
    void set_text(const QString& text);
    QLabel* text_label() const { return text_; }

private:
    QLabel* text_ = nullptr;
};

class StatTile : public QFrame {
    Q_OBJECT
public:
    explicit StatTile(const QString& caption, const QString& value = QStringLiteral("۰"), QWidget* parent = nullptr);
    void set_value(const QString& value);
    void set_caption(const QString& caption);
    // Reads the value label's text directly; the tile stores no separate copy of the value.
    QString value() const { return value_->text(); }

private:
    QLabel* value_ = nullptr;
    QLabel* caption_ = nullptr;
};

} // namespace tavindo
