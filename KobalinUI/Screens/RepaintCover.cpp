#include "RepaintCover.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace kbl {

RepaintCover::RepaintCover(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
}

void RepaintCover::touch()
{
    update();
}

QSGNode *RepaintCover::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGRectangleNode *>(old);
    if (!node)
        node = window()->createRectangleNode();
    node->setRect(boundingRect());
    // Two fully transparent colours: a changed colour damages the node's whole rectangle, and
    // a transparent fill paints nothing.
    m_flip = !m_flip;
    node->setColor(m_flip ? QColor(0, 0, 0, 0) : QColor(255, 255, 255, 0));
    return node;
}

} // namespace kbl
