#pragma once
// A layout for chips: rows that wrap instead of widening the page.

#include <QLayout>
#include <QList>

namespace tavindo {

// Lays its items out in rows, from the start side (right in a right-to-left window), starting a new row when
// the next item does not fit.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int h_spacing = 8, int v_spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int h_spacing_, v_spacing_;
};

} // namespace tavindo
