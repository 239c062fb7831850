#pragma once

// The few icons of the minimal look: thin strokes and small fills on a fixed grid, in the colour
// the caller passes (QML has no inherited foreground colour).
//
//   MiniIcon { name: "check"; color: theme.mini.onAccent }     // 16 × 16
//   MiniIcon { name: "chevron"; pointsRight: false; color: theme.mini.accent }
//
// Names: check, pause, play, arrow, chevron, gear; any other name draws nothing. Each icon's box
// is its implicit size and its drawing is never scaled: an item larger than the box draws the
// icon centred. Without a colour the icon draws in the appearance's primary foreground (black,
// or white in the dark). Hidden from accessibility: the control around it carries the label.

#include "Paint/IconItem.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QPainter;

namespace kbl {

namespace MiniIcon {

enum class Kind { Check, Pause, Play, Arrow, Chevron, Gear };

// "check", "pause", … exactly; nothing for any other text.
std::optional<Kind> kindNamed(QStringView name);

QSizeF box(Kind kind);

// The icon in its box with the box's top-left corner at the painter's origin.
void paint(QPainter &painter, Kind kind, bool right, const QColor &color);

} // namespace MiniIcon

class MiniIconItem : public kbl::IconItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(MiniIcon)
    // false: the chevron points left (an item's "right" is its anchor line).
    Q_PROPERTY(bool pointsRight READ pointsRight WRITE setPointsRight NOTIFY pointsRightChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged FINAL)
public:
    explicit MiniIconItem(QQuickItem *parent = nullptr);

    bool pointsRight() const { return m_right; }
    void setPointsRight(bool right);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void resetColor() { setColor({}); }

signals:
    void pointsRightChanged();
    void colorChanged();

protected:
    QSizeF box() const override;
    QMarginsF reach() const override;
    void paintIcon(QPainter &painter) override;
    void nameSet(const QString &name) override;

private:
    std::optional<MiniIcon::Kind> m_kind;
    bool m_right = true;
    QColor m_color;
};

} // namespace kbl
