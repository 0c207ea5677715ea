/*
 * A QLayout that wraps its items. They are kept in insertion order, and arrange walks them in
 * logical coordinates, opening a new row when the next item would pass the right edge. One pass
 * serves both heightForWidth, which only measures, and setGeometry, which places. Each rectangle
 * is mirrored through QStyle::visualRect, so rows start on the right in right-to-left windows.
 * sizeHint reports everything on one row, while minimumSize covers only the largest single item.
 */
#include "kit/widgets/flow_layout.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace tavindo {

FlowLayout::FlowLayout(QWidget* parent, int h_spacing, int v_spacing)
    : QLayout(parent), h_spacing_(h_spacing), v_spacing_(v_spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items: takeAt removes each one, which is then deleted, until takeAt
    // returns nullptr.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int FlowLayout::count() const {
    return items_.size();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // QList::value returns nullptr for an index out of range, which is what callers iterating with
    // itemAt expect at the end.
    return items_.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // Rows are measured against a zero-height rectangle at the origin; apply is false, so nothing
    // moves.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row when there is room for it.
    int width = 0, height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width ? h_spacing_ : 0) + hint.width();
        height = qMax(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : QApplication::layoutDirection();
    // Rows hug the start side; with alignment AlignTrailing they hug the end side (a card's header actions).
    const bool to_end = alignment() & Qt::AlignTrailing;
    QList<QPair<QLayoutItem*, QRect>> row;
    auto place_row = [&] {
        if (apply && !row.isEmpty()) {
            // With trailing alignment the whole row is shifted to end at the area's right edge.
            // Example: area x 0, width 300, last item's right 199 gives a shift of 100, so the row
            // ends at 299 before mirroring.
            const int shift = to_end ? area.x() + area.width() - row.last().second.right() - 1 : 0;
            for (const auto& [item, placed] : row)
                item->setGeometry(QStyle::visualRect(direction, area, placed.translated(shift, 0)));
        }
        row.clear();
    };
    int x = area.x(), y = area.y(), row_height = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is clamped to the area's width.
        const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // x > area.x() keeps the first item of each row on that row even when it is too wide, so
        // no empty row is opened.
        if (x > area.x() && x + hint.width() > area.x() + area.width()) {
            place_row();
            x = area.x();
            y += row_height + v_spacing_;
            row_height = 0;
        }
        row.append({item, QRect(QPoint(x, y), hint)});
        x += hint.width() + h_spacing_;
        row_height = qMax(row_height, hint.height());
    }
    place_row();
    const QMargins margins = contentsMargins();
    // The height runs from the rectangle's top to the last row's bottom plus the bottom margin,
    // with the top margin already inside area.y(). Example: two rows 30 px high, 8 px apart, no
    // margins: 38 + 30 = 68.
    return y + row_height - rect.y() + margins.bottom();
}

} // namespace tavindo
