#pragma once

// The base of every drawn item: a QQuickItem whose drawing may reach outside its bounds.
//
// QQuickPaintedItem clips to its own rectangle, so shadows under a piece would be cut off. A
// PaintedItem keeps the layout size of its shape and paints through a child canvas that is
// larger by overflow() on each side. Subclasses implement paint() in item coordinates (0, 0 is
// the item's top-left corner; the overflow lies at negative coordinates and beyond the size),
// call setOverflow() when their reach changes and repaint() when a property changes.
//
// An item whose whole drawing is one cached picture is made with Drawing::Picture and gives
// that picture in picture(): the window then shows it as a texture shared by every item of the
// window showing the same picture, so an item whose picture is in the cache paints nothing at
// all. Its paint() still serves renderImage() and painting it into other pictures.
//
// Items whose size is not drawable (zero, negative, not finite, or 100,000 points and more on a
// side) draw nothing, and so do items whose canvas would exceed maxCanvasPixels device pixels
// (a full 5K window at twice the pixels is within it): no unbounded image is ever made.
//
// theme: the look the item draws in. Unless QML or C++ sets it, an item made by QML follows the
// theme environment (Theme.current); one made in C++ draws minimal and light.
//
// A hidden item draws nothing until it shows: the drawing asked for meanwhile is made then.
//
// Hidden from accessibility, and lets clicks and touches through (it accepts no input).

#include "Paint/Pictures.h"
#include "Theme/AppTheme.h"

#include <QImage>
#include <QMarginsF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

class PaintedItem : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(kbl::AppTheme theme READ theme WRITE setTheme RESET resetTheme NOTIFY themeChanged FINAL)

public:
    static constexpr qint64 maxCanvasPixels = qint64(1) << 25;

    enum class Drawing { Painted, Picture };

    explicit PaintedItem(QQuickItem *parent = nullptr, Drawing drawing = Drawing::Painted);
    ~PaintedItem() override;

    AppTheme theme() const { return m_theme; }
    void setTheme(const AppTheme &theme);
    void resetTheme();
    bool isDark() const { return m_theme.isDark(); }

    QMarginsF overflow() const { return m_overflow; }

    // The item as drawn, overflow included, into an image at the given device pixel ratio; the
    // item's (0, 0) is at pixel (overflow().left(), overflow().top()) × ratio. Null when the
    // size is not drawable.
    QImage renderImage(qreal devicePixelRatio = 1) const;

    // Draws the item's picture with the painter's origin at the item's (0, 0).
    virtual void paint(QPainter &painter) = 0;

signals:
    void themeChanged();

protected:
    void setOverflow(const QMarginsF &overflow);
    // The item's drawing at the device scale, for Drawing::Picture (null: nothing). Called on the
    // render thread while the GUI thread waits.
    virtual Paint::Picture picture(qreal scale);
    // Schedules a new paint.
    void repaint();
    // The usual setter: nothing when unchanged, else store, notify and repaint. True if changed.
    template <typename T, typename Owner>
    bool assign(T &field, const T &value, void (Owner::*changed)())
    {
        if (field == value)
            return false;
        field = value;
        emit(static_cast<Owner *>(this)->*changed)();
        repaint();
        return true;
    }

    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    class Canvas;
    void followEnvironment();
    void placeCanvas();

    Canvas *m_canvas = nullptr; // Drawing::Painted only
    bool m_drawable = false;
    bool m_pictureWhenShown = false; // asked to draw while hidden
    AppTheme m_theme;
    bool m_themeSet = false;
    QMarginsF m_overflow;
    QMetaObject::Connection m_environment;
};

} // namespace kbl
