#pragma once

// Pictures shown in the scene graph, for items whose whole drawing is one cached picture.
//
// A picture is shown at its rectangle in item coordinates. Where the window renders with a
// painter (the software renderer), the node draws the picture at render time as drawPicture()
// does: pixel for pixel where it lands on whole pixels, smoothly where the item is scaled or
// placed between pixels. Elsewhere the node shows the picture as a texture, shared per window:
// every node of a window that shows the same image (the same cached picture) shows one texture,
// made on first use and released with the last node showing it. Either way a picture found in
// the cache costs no painting into a texture of the item's own.

#include "Paint/Pictures.h"

class QQuickWindow;
class QSGNode;

namespace kbl::Paint {

enum class PictureNodeKind { Painter, Texture };

// How the window shows pictures: Painter where it renders with a painter, else Texture.
PictureNodeKind pictureNodeKind(QQuickWindow *window);

// The node of an item's updatePaintNode() showing the picture in the window, made or updated
// from old (a node this function returned for the same kind, or null); null (old deleted) when
// the picture is null or cannot be shown. smooth filters a texture linearly where it is scaled.
// Call it on the render thread, from updatePaintNode().
QSGNode *updatePictureNode(QSGNode *old, QQuickWindow *window, const Picture &picture, bool smooth,
                           PictureNodeKind kind);

// How many picture textures the window's nodes hold now.
int pictureTextureCount(const QQuickWindow *window);

} // namespace kbl::Paint
