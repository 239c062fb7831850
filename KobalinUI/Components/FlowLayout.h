#pragma once

// Lays its children out left to right at their implicit sizes, like words in a paragraph, and
// starts a new row when a child would pass the right edge. A child that starts a row never
// wraps, so one wider than the layout sits alone on its row and overflows. Children of a row
// share their top edge; rows are neither centred nor justified. Hidden children and Repeaters
// take no place.
//
//   FlowLayout { width: parent.width; spacing: 8; rowSpacing: 4; Repeater { … } }
//
// The width given to the layout is the width it wraps in; without one it keeps every child on one
// row. Its implicit size is what the children need: as wide as its widest row (never wider than
// the width given) and as high as its rows. With fillRow, children that all fit on one row are
// widened to fill the width given: the spare width is shared out evenly in whole points, and
// what is left of it is split between the two ends.

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace kbl {

struct FlowArrangement {
    QList<QPointF> positions; // each child's top-left corner, in order
    QList<qreal> widths;      // each child's width: its own, or widened to fill the row
    QSizeF size;              // min(widest row, available) × the rows' height
};

// Both passes of the layout at once: where the children of these sizes go in `available` width
// (infinity for none). Wrapping happens when x > 0 and x + w > available, so touching the edge stays.
FlowArrangement arrange(const QList<QSizeF> &sizes, qreal spacing, qreal rowSpacing, qreal available,
                        bool fillRow = false);

class FlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)
    Q_PROPERTY(qreal rowSpacing READ rowSpacing WRITE setRowSpacing NOTIFY rowSpacingChanged FINAL)
    Q_PROPERTY(bool fillRow READ fillRow WRITE setFillRow NOTIFY fillRowChanged FINAL)

public:
    explicit FlowLayout(QQuickItem *parent = nullptr);
    ~FlowLayout() override;

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal rowSpacing() const { return m_rowSpacing; }
    void setRowSpacing(qreal rowSpacing);
    bool fillRow() const { return m_fillRow; }
    void setFillRow(bool fill);

signals:
    void spacingChanged();
    void rowSpacingChanged();
    void fillRowChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    void watch(QQuickItem *child);
    void unwatch(QQuickItem *child);
    QList<QQuickItem *> placedChildren() const;

    qreal m_spacing = 0;
    qreal m_rowSpacing = 0;
    bool m_fillRow = false;
    bool m_arranging = false;
};

} // namespace kbl
