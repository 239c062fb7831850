/*
 * Sizes, centres and paints an icon whose box and drawing come from a subclass.
 */
#include "Paint/IconItem.h"

#include "Paint/Paths.h"

#include <QPainter>

#include <algorithm>

namespace kbl {

void IconItem::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // The subclass must know the new name before boxChanged() asks it for box() and reach().
    nameSet(name);
    emit nameChanged();
    boxChanged();
}

void IconItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        boxChanged();
}

void IconItem::boxChanged()
{
    const QSizeF size = box();
    // Set before width() and height() are read, because an item without an explicit size takes its
    // implicit one.
    setImplicitSize(size.width(), size.height());
    QMarginsF overflow;
    if (!size.isEmpty() && Paint::isDrawableSize(width(), height())) {
        const QRectF icon(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        const QRectF drawn = icon.marginsAdded(reach());
        // A 24-wide box with reach 1 in a 20-wide item spans -3 to 23, so 3 overflows on each
        // side.
        overflow = QMarginsF(std::max(0.0, -drawn.left()), std::max(0.0, -drawn.top()),
                             std::max(0.0, drawn.right() - width()), std::max(0.0, drawn.bottom() - height()));
    }
    setOverflow(overflow);
    repaint();
}

void IconItem::paint(QPainter &painter)
{
    const QSizeF size = box();
    if (size.isEmpty())
        return;
    painter.translate((width() - size.width()) / 2, (height() - size.height()) / 2);
    paintIcon(painter);
}

} // namespace kbl
