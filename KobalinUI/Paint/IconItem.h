#pragma once

// The base of the small icons: an icon named by a string, with a fixed box that is its implicit
// size. The drawing is never scaled: an item of another size draws the box centred, and the
// overflow covers whatever the centred box and its reach stick out past the item.

#include "Paint/PaintedItem.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstddef>
#include <optional>

class QPainter;

namespace kbl {

// The kind called exactly `name`, where names holds the kinds' names in the order of the enum;
// nothing for any other text.
template <class Kind, std::size_t N>
std::optional<Kind> iconKindNamed(const std::array<const char16_t *, N> &names, QStringView name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == QStringView(names[i]))
            return Kind(i);
    return std::nullopt;
}

class IconItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
public:
    explicit IconItem(QQuickItem *parent = nullptr) : PaintedItem(parent) {}

    QString name() const { return m_name; }
    void setName(const QString &name);

    void paint(QPainter &painter) final;

signals:
    void nameChanged();

protected:
    // The icon's box; empty when the name is none of the icons.
    virtual QSizeF box() const = 0;
    // How far the drawing reaches past the box.
    virtual QMarginsF reach() const = 0;
    // The icon with its box's top-left corner at the painter's origin.
    virtual void paintIcon(QPainter &painter) = 0;
    // The name was set (before the box is measured again).
    virtual void nameSet(const QString &name) = 0;
    // Measures the box again and repaints; subclasses call it once constructed and whenever
    // the box or the reach change.
    void boxChanged();

    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QString m_name;
};

} // namespace kbl
