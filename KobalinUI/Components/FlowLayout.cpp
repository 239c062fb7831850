/*
 * Turns the implicit sizes of the visible children into positions and widths and applies them in
 * Qt Quick's polish step. Setters, added or removed children, a changed width and completion only
 * call polish(), so several changes before a frame share one pass. updatePolish() then gathers the
 * children, has arrange() compute the whole result from plain numbers, and writes it back to them.
 * Size and visibility signals of watched children lead to polish() too, except while m_arranging
 * is set.
 */
#include "FlowLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kbl {

FlowArrangement arrange(const QList<QSizeF> &sizes, qreal spacing, qreal rowSpacing, qreal available, bool fillRow)
{
    FlowArrangement out{{}, {}, QSizeF(0, 0)};
    out.positions.reserve(sizes.size());
    out.widths.reserve(sizes.size());

    qreal row = 0;
    qreal height = 0;
    for (const QSizeF &size : sizes) {
        row += size.width();
        height = std::max(height, size.height());
    }
    row += spacing * qreal(std::max<qsizetype>(sizes.size() - 1, 0));
    // An infinite width has no spare part to share out, so it takes the wrapping path below, which
    // then never wraps.
    if (fillRow && !sizes.isEmpty() && std::isfinite(available) && row <= available) {
        // Widths 30 and 40 with spacing 10 in 101 need 80. Of the spare 21 each child gets 10, and
        // the last 1 is halved, so the children are 40 and 50 wide, starting at 0.5 and 50.5.
        const qreal share = std::floor((available - row) / qreal(sizes.size()));
        qreal x = (available - row - share * qreal(sizes.size())) / 2;
        for (const QSizeF &size : sizes) {
            out.positions.append(QPointF(x, 0));
            out.widths.append(size.width() + share);
            x += size.width() + share + spacing;
        }
        out.size = QSizeF(available, height);
        return out;
    }

    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal widest = 0;
    for (const QSizeF &size : sizes) {
        // With widths 40, 40, 40 and spacing 10 in 90, the second child ends exactly at 90 and
        // stays; the third would start at 100 and wraps.
        if (x > 0 && x + size.width() > available) {
            y += rowHeight + rowSpacing;
            x = 0;
            rowHeight = 0;
        }
        out.positions.append(QPointF(x, y));
        out.widths.append(size.width());
        x += size.width() + spacing;
        // x already includes the gap after this child, which must not count towards the row's
        // width.
        widest = std::max(widest, x - spacing);
        rowHeight = std::max(rowHeight, size.height());
    }
    if (!sizes.isEmpty())
        out.size = QSizeF(std::min(widest, available), y + rowHeight);
    return out;
}

FlowLayout::FlowLayout(QQuickItem *parent) : QQuickItem(parent) {}

FlowLayout::~FlowLayout()
{
    // The lambdas from watch() use this object, so they are disconnected before the base
    // destructor runs and children can still emit signals.
    for (QQuickItem *child : childItems())
        unwatch(child);
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    polish();
}

void FlowLayout::setRowSpacing(qreal rowSpacing)
{
    if (qFuzzyCompare(m_rowSpacing, rowSpacing))
        return;
    m_rowSpacing = rowSpacing;
    Q_EMIT rowSpacingChanged();
    polish();
}

void FlowLayout::setFillRow(bool fill)
{
    if (m_fillRow == fill)
        return;
    m_fillRow = fill;
    Q_EMIT fillRowChanged();
    polish();
}

QList<QQuickItem *> FlowLayout::placedChildren() const
{
    QList<QQuickItem *> out;
    // A Repeater among the children is not laid out; the items it makes are.
    for (QQuickItem *child : childItems())
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            out.append(child);
    return out;
}

void FlowLayout::updatePolish()
{
    const QList<QQuickItem *> children = placedChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    // Implicit sizes are read, not actual ones: the actual width is what this pass writes, and
    // reading it back would add the fillRow share again each time.
    for (QQuickItem *child : children)
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    // Without an explicit width, width() merely repeats the implicit width of the last pass and
    // would hold the row to it.
    const qreal available = widthValid() ? width() : std::numeric_limits<qreal>::infinity();
    const FlowArrangement arranged = arrange(sizes, m_spacing, m_rowSpacing, available, m_fillRow);

    // Placing moves the children, which would ask for another pass.
    m_arranging = true;
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(arranged.positions[i]);
        children[i]->setSize(QSizeF(arranged.widths[i], sizes[i].height()));
    }
    setImplicitSize(arranged.size.width(), arranged.size.height());
    m_arranging = false;
}

void FlowLayout::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height does not influence the arrangement. When no width is given, the implicit width set by
    // updatePolish() arrives here and asks for one more pass, which finds the same width and ends.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange)
        watch(value.item);
    else if (change == ItemChildRemovedChange)
        unwatch(value.item);
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
}

void FlowLayout::watch(QQuickItem *child)
{
    const auto again = [this] {
        if (!m_arranging)
            polish();
    };
    connect(child, &QQuickItem::implicitWidthChanged, this, again);
    connect(child, &QQuickItem::implicitHeightChanged, this, again);
    connect(child, &QQuickItem::visibleChanged, this, again);
}

// Null for signal and slot matches every connection from the child to this layout, so watch() need
// not keep handles to its lambdas.
void FlowLayout::unwatch(QQuickItem *child) { disconnect(child, nullptr, this, nullptr); }

} // namespace kbl
