/*
 * Framed building blocks for pages, each given an object name that the stylesheet's rules select
 * on. Card holds an optional title row whose trailing actions wrap, then a body. CollapsibleCard
 * has a checkable header button that animates its body's maximum height open or shut. Banner shows
 * a tone's icon beside right-aligned, bidi-isolated text. StatTile stacks a value over a caption.
 * The add() methods place LayoutItems in the body and return the card, so calls can be chained.
 */
#include "kit/widgets/cards.h"
#include "kit/widgets/bidi_text.h"
#include "kit/widgets/flow_layout.h"

#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace tavindo {

Card::Card(const QString& title, const QString& subtitle, bool flat, QWidget* parent) : QFrame(parent) {
    setObjectName(flat ? QStringLiteral("CardFlat") : QStringLiteral("Card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);
    // The header row exists only with a title, and add_action() does nothing without it.
    if (!title.isEmpty()) {
        header_ = new QHBoxLayout;
        header_->setContentsMargins(0, 0, 0, 0);
        header_->setSpacing(8);
        header_->addWidget(make_label(title, QStringLiteral("SectionTitle")));
        // This stretch sits at index 1 and pushes later items to the trailing side. add_action()
        // zeroes it when actions arrive.
        header_->addStretch(1);
        layout->addLayout(header_);
    }
    if (!subtitle.isEmpty())
        layout->addWidget(make_label(subtitle, QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(10);
    layout->addLayout(body_);
}

Card* Card::add(std::initializer_list<LayoutItem> items) {
    for (const LayoutItem& item : items)
        add_layout_item(body_, item);
    return this;
}

void Card::add_action(QWidget* widget) {
    if (!header_)
        return;
    // The actions wrap to a second row when the card is narrow, instead of widening the page.
    auto* actions = header_->findChild<QLayout*>(QStringLiteral("CardActions"), Qt::FindDirectChildrenOnly);
    // The action layout is looked up by object name among the header's direct children. The first
    // call creates it, and later calls append to the same one.
    if (!actions) {
        actions = new FlowLayout(nullptr, 8, 6);
        actions->setObjectName(QStringLiteral("CardActions"));
        actions->setAlignment(Qt::AlignTrailing);
        header_->setStretch(1, 0); // the actions take the room beside the title
        header_->addLayout(actions, 1);
    }
    actions->addWidget(widget);
}

CollapsibleCard::CollapsibleCard(const QString& title, bool expanded, const QString& badge, QWidget* parent)
    : QFrame(parent), title_(title), expanded_(expanded) {
    setObjectName(QStringLiteral("Card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);

    auto* header_row = new QHBoxLayout;
    header_row->setContentsMargins(0, 0, 0, 0);
    header_ = new QPushButton;
    header_->setObjectName(QStringLiteral("CardHeader"));
    header_->setCheckable(true);
    header_->setChecked(expanded);
    header_->setCursor(Qt::PointingHandCursor);
    header_row->addWidget(header_, 1);
    badge_ = make_label(QString(), QStringLiteral("Badge"), Qt::AlignCenter);
    header_row->addWidget(badge_, 0, Qt::AlignVCenter);
    layout->addLayout(header_row);

    content_ = new QWidget;
    body_ = new QVBoxLayout(content_);
    body_->setContentsMargins(8, 4, 8, 8);
    body_->setSpacing(10);
    layout->addWidget(content_);

    // The starting state is set without animation: a collapsed body is hidden and capped at zero
    // height.
    content_->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : 0);
    content_->setVisible(expanded);
    set_badge(badge);
    update_header_text();
    // clicked is emitted only for user clicks, not for setChecked. toggled_open therefore reports
    // user toggles, while set_expanded() called from code emits nothing.
    connect(header_, &QPushButton::clicked, this, [this](bool checked) {
        set_expanded(checked);
        emit toggled_open(checked);
    });
}

CollapsibleCard* CollapsibleCard::add(std::initializer_list<LayoutItem> items) {
    for (const LayoutItem& item : items)
        add_layout_item(body_, item);
    return this;
}

void CollapsibleCard::set_badge(const QString& text) {
    badge_->setText(text);
    badge_->setVisible(!text.isEmpty());
}

void CollapsibleCard::update_header_text() {
    header_->setText((expanded_ ? QStringLiteral("⌄") : QStringLiteral("⌃")) + QStringLiteral("   ") + title_);
}

void CollapsibleCard::set_expanded(bool expanded) {
    expanded_ = expanded;
    header_->setChecked(expanded);
    update_header_text();
    // The target is the body's size hint, measured before the height cap changes.
    const int target = content_->sizeHint().height();
    // The old animation is disconnected from this card before stopping. Otherwise its finished
    // handler could hide or uncap the body after the direction has changed.
    if (animation_) {
        animation_->disconnect(this);
        animation_->stop();
        animation_->deleteLater();
    }
    auto* anim = new QPropertyAnimation(content_, "maximumHeight", this);
    anim->setDuration(190);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // Expanding runs from 0 to the hint. When it finishes, the cap is lifted so the body can grow
    // with content added later.
    if (expanded) {
        content_->setVisible(true);
        content_->setMaximumHeight(0);
        anim->setStartValue(0);
        anim->setEndValue(target);
        connect(anim, &QPropertyAnimation::finished, this, [this] { content_->setMaximumHeight(QWIDGETSIZE_MAX); });
    } else {
        // Collapsing starts from the smaller of the current height and the hint. An expansion
        // interrupted at 60 of 200 pixels shrinks from 60, and the body is hidden at the end.
        anim->setStartValue(std::min(content_->height(), target));
        anim->setEndValue(0);
        connect(anim, &QPropertyAnimation::finished, this, [this] { content_->setVisible(false); });
    }
    animation_ = anim;
    anim->start();
}

// Info and any unlisted value fall back to the info style. Function statics keep the returned
// reference and its string pointers valid.
static const std::pair<const char*, const char*>& banner_style(Tone kind) {
    static const std::pair<const char*, const char*> info{"BannerInfo", "💡"}, warn{"BannerWarn", "⚠️"},
        success{"BannerSuccess", "✅"}, error{"BannerError", "❌"};
    switch (kind) {
    case Tone::Warn:
        return warn;
    case Tone::Success:
        return success;
    case Tone::Error:
        return error;
    case Tone::Info:
        break;
    }
    return info;
}

Banner::Banner(const QString& text, Tone kind, QWidget* parent) : QFrame(parent) {
    const auto& style = banner_style(kind);
    setObjectName(QString::fromLatin1(style.first));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 11, 14, 11);
    layout->setSpacing(10);
    // AlignAbsolute keeps the icon on the physical right even in a right-to-left layout.
    layout->addWidget(make_label(QString::fromUtf8(style.second)), 0, Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute);
    // set_text() isolates the same way, so replaced text keeps its Latin runs left to right.
    text_ = make_label(isolate_latin_runs(text), QString(), Qt::AlignRight | Qt::AlignVCenter, true);
    layout->addWidget(text_, 1);
}

void Banner::set_text(const QString& text) { text_->setText(isolate_latin_runs(text)); }

StatTile::StatTile(const QString& caption, const QString& value, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Tile"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(2);
    value_ = make_label(value, QStringLiteral("TileValue"), Qt::AlignCenter);
    caption_ = make_label(caption, QStringLiteral("TileCaption"), Qt::AlignCenter, true);
    layout->addWidget(value_);
    layout->addWidget(caption_);
}

void StatTile::set_value(const QString& value) { value_->setText(value); }
void StatTile::set_caption(const QString& caption) { caption_->setText(caption); }

} // namespace tavindo
