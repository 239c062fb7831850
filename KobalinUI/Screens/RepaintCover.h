#pragma once

// An invisible item that marks its whole rectangle for repainting in one piece whenever touch()
// is called. The software renderer keeps the damage of a frame as a region: when many small
// pieces move at once (a scrolling list), that region splits into hundreds of rectangles and
// merging them costs more than the drawing. A cover over the list, touched as the list moves,
// makes the damage one rectangle from the start. It draws nothing and takes no input.
//
//   RepaintCover { id: cover; anchors.fill: list }
//   ListView { id: list; onContentYChanged: cover.touch() }

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class RepaintCover : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RepaintCover(QQuickItem *parent = nullptr);

    Q_INVOKABLE void touch();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

private:
    bool m_flip = false;
};

} // namespace kbl
