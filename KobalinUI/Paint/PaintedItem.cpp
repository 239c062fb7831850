/*
 * Gives an item a surface to draw on in one of two ways: a child canvas that calls the item's
 * paint(), or a scene graph node built from its picture(). Whether m_canvas is set tells the two
 * apart from construction on. Changes of theme, overflow and size end in repaint(), which goes to
 * whichever surface is in use, while placeCanvas() decides whether the area can be drawn at all.
 * renderImage() runs the same paint() into an image, without a window.
 */
#include "Paint/PaintedItem.h"

#include "Paint/Paths.h"
#include "Paint/PictureNode.h"
#include "Theme/ThemeEnvironment.h"

#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>

#include <cmath>

namespace kbl {

class PaintedItem::Canvas : public QQuickPaintedItem {
public:
    explicit Canvas(PaintedItem *owner) : QQuickPaintedItem(owner), m_owner(owner)
    {
        setAntialiasing(true);
        setFlag(ItemHasContents);
    }

    void paint(QPainter *painter) override
    {
        if (!Paint::isDrawableSize(m_owner->width(), m_owner->height()))
            return;
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The canvas starts at the overflow's corner, so with a left overflow of 6 it sits at x =
        // -6, and moving by 6 puts the owner's own top-left corner back at the origin.
        painter->translate(m_owner->m_overflow.left(), m_owner->m_overflow.top());
        m_owner->paint(*painter);
    }

protected:
    // A hidden canvas keeps its paint for when it shows.
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override
    {
        if (!isVisible()) {
            m_paintWhenShown = true;
            return old;
        }
        m_paintWhenShown = false;
        return QQuickPaintedItem::updatePaintNode(old, data);
    }

    void itemChange(ItemChange change, const ItemChangeData &value) override
    {
        QQuickPaintedItem::itemChange(change, value);
        if (change == ItemVisibleHasChanged && value.boolValue && m_paintWhenShown)
            update();
    }

private:
    PaintedItem *m_owner;
    bool m_paintWhenShown = false;
};

PaintedItem::PaintedItem(QQuickItem *parent, Drawing drawing) : QQuickItem(parent)
{
    if (drawing == Drawing::Painted) {
        m_canvas = new Canvas(this);
        m_canvas->setZ(-1); // under any children the item is given
    } else {
        setFlag(ItemHasContents);
        // The node is built with smooth(), so a change of it needs a new node update.
        connect(this, &QQuickItem::smoothChanged, this, &QQuickItem::update);
    }
    placeCanvas();
}

PaintedItem::~PaintedItem() = default;

void PaintedItem::setTheme(const AppTheme &theme)
{
    // Set before the comparison, so that setting a theme equal to the current one still stops the
    // item from following the environment.
    m_themeSet = true;
    disconnect(m_environment);
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit themeChanged();
    repaint();
}

void PaintedItem::resetTheme()
{
    m_themeSet = false;
    // Before completion nothing is connected here; componentComplete() does it, as m_themeSet is
    // now false.
    if (isComponentComplete())
        followEnvironment();
}

void PaintedItem::followEnvironment()
{
    ThemeEnvironment *environment = ThemeEnvironment::instance();
    // Drops the earlier connection, so repeated resets don't leave several handlers behind.
    disconnect(m_environment);
    m_environment = connect(environment, &ThemeEnvironment::currentChanged, this, [this, environment] {
        if (environment->current() != m_theme) {
            m_theme = environment->current();
            emit themeChanged();
            repaint();
        }
    });
    // The signal tells of later changes; a theme that already differs has to be picked up here.
    if (environment->current() != m_theme) {
        m_theme = environment->current();
        emit themeChanged();
        repaint();
    }
}

void PaintedItem::componentComplete()
{
    QQuickItem::componentComplete();
    if (!m_themeSet)
        followEnvironment();
}

void PaintedItem::setOverflow(const QMarginsF &overflow)
{
    if (overflow == m_overflow)
        return;
    m_overflow = overflow;
    // Needed even when the size stays the same: going from 4 on the left to 4 on the right just
    // moves the canvas, yet shifts the origin paint() draws from.
    placeCanvas();
    repaint();
}

void PaintedItem::repaint()
{
    if (m_canvas)
        m_canvas->update();
    else
        update();
}

void PaintedItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        placeCanvas();
        repaint();
    }
}

void PaintedItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        placeCanvas(); // the texture bound depends on the window's pixel ratio
    if (change == ItemVisibleHasChanged && value.boolValue && m_pictureWhenShown)
        update();
}

void PaintedItem::placeCanvas()
{
    const QRectF area = QRectF(0, 0, width(), height()).marginsAdded(m_overflow);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    // Counted in device pixels and in floating point, so a huge item can't overflow an int. A 100
    // × 50 item with 10 of overflow all round at ratio 2 makes 240 × 140 = 33600.
    const qreal pixels = area.width() * ratio * area.height() * ratio;
    // Under a device pixel the canvas gets no texture to paint into.
    const bool drawable = Paint::isDrawableSize(width(), height()) && area.width() * ratio >= 1
                          && area.height() * ratio >= 1 && pixels <= qreal(maxCanvasPixels);
    // Kept for updatePaintNode(), which drops the node when this is false.
    m_drawable = drawable;
    if (!m_canvas) {
        update();
        return;
    }
    m_canvas->setVisible(drawable);
    if (!drawable)
        return;
    m_canvas->setPosition(area.topLeft());
    m_canvas->setSize(area.size());
}

Paint::Picture PaintedItem::picture(qreal)
{
    return {};
}

QSGNode *PaintedItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (m_canvas || !m_drawable || !window()) {
        // Returning null doesn't free the old node, so it is deleted here.
        delete old;
        return nullptr;
    }
    // A hidden item's picture is made when it shows.
    if (!isVisible()) {
        m_pictureWhenShown = true;
        return old;
    }
    m_pictureWhenShown = false;
    return Paint::updatePictureNode(old, window(), picture(window()->effectiveDevicePixelRatio()), smooth(),
                                    Paint::pictureNodeKind(window()));
}

QImage PaintedItem::renderImage(qreal devicePixelRatio) const
{
    // The finite check catches NaN, which would pass the comparison with 0.
    if (!Paint::isDrawableSize(width(), height()) || !std::isfinite(devicePixelRatio) || devicePixelRatio <= 0)
        return {};
    const QRectF area = QRectF(0, 0, width(), height()).marginsAdded(m_overflow);
    const qreal pixels = area.width() * devicePixelRatio * area.height() * devicePixelRatio;
    if (pixels > qreal(Paint::maxPicturePixels))
        return {};
    // Rounded up so that a partly covered last pixel isn't cut: 33 wide at 1.25 is 41.25, which
    // gives 42.
    QImage image(QSize(int(std::ceil(area.width() * devicePixelRatio)), int(std::ceil(area.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    // Set before the painter is opened, so that paint() works in item units.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(m_overflow.left(), m_overflow.top());
    const_cast<PaintedItem *>(this)->paint(painter);
    return image;
}

} // namespace kbl
