#pragma once

// The small icons of the felt look, in the felt palette, most with a small soft shadow.
//
//   FeltIcon { name: "pause" }                        // 16 × 18
//   FeltIcon { name: "simpleGear"; size: 26 }         // size × size
//   FeltIcon { name: "chevron"; pointsLeft: true; size: 20 }
//   FeltIcon { name: "cloud" }                        // the one icon a screen reader announces
//
// Names: cross, stack, sort, arrow, simpleGear, chevron, pause, play, close, cloud, plus; any
// other name draws nothing. Each icon has a fixed frame (its implicit size); an item larger than
// the frame draws the icon unscaled, centred. The shadows reach outside the item (PaintedItem).
// The colours follow the theme's appearance; the look does not matter.

#include "Paint/IconItem.h"
#include "Theme/Palette.h"

#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QPainter;

namespace kbl {

namespace FeltIcon {

enum class Kind { Cross, Stack, Sort, Arrow, SimpleGear, Chevron, Pause, Play, Close, Cloud, Plus };

// "cross", "stack", … exactly; nothing for any other text.
std::optional<Kind> kindNamed(QStringView name);

// The icon's frame; side is the frame of the gear and the chevron.
QSizeF frame(Kind kind, qreal side);

// The icon in its frame with the frame's top-left corner at the painter's origin. Pictures with
// a shadow are cached by kind, side, direction, appearance and device scale.
void paint(QPainter &painter, Kind kind, qreal side, bool left, Appearance appearance);

// How far an icon's drawing reaches outside its frame.
QMarginsF reach(Kind kind);

} // namespace FeltIcon

// The drawing behind the FeltIcon QML type (which adds the cloud's spoken label).
class FeltIconItem : public kbl::IconItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(FeltIconPicture)
    Q_PROPERTY(qreal size READ side WRITE setSide NOTIFY sizeChanged FINAL)
    // true: the chevron points left (an item's "left" is its anchor line).
    Q_PROPERTY(bool pointsLeft READ pointsLeft WRITE setPointsLeft NOTIFY pointsLeftChanged FINAL)
    // The label a screen reader gives the icon; empty for every icon but the cloud.
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY nameChanged FINAL)
public:
    explicit FeltIconItem(QQuickItem *parent = nullptr);

    qreal side() const { return m_side; }
    void setSide(qreal side);
    bool pointsLeft() const { return m_left; }
    void setPointsLeft(bool left);
    QString accessibleLabel() const;

signals:
    void sizeChanged();
    void pointsLeftChanged();

protected:
    QSizeF box() const override;
    QMarginsF reach() const override;
    void paintIcon(QPainter &painter) override;
    void nameSet(const QString &name) override;

private:
    std::optional<FeltIcon::Kind> m_kind;
    qreal m_side = 0;
    bool m_left = false;
};

} // namespace kbl
