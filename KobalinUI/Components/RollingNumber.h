#pragma once

// A number that can be animated digit by digit: value written with `decimals` digits after a
// full stop and no grouping, whatever the locale ("%.1f" of 1.23 is "1.2"). The digits are set
// in the font's tabular copy and each sits centred in a cell as wide as the widest digit, so
// the width does not jitter while value moves; other characters take their own width. Tracking
// is added after every character. The baseline offset is the font's ascent.
//
//   RollingNumber { value: root.shown; decimals: 1; font: theme.heroFont(72); color: theme.ink }
//
// Drawn only: the view around it says what it means to a screen reader.

#include "Paint/PaintedItem.h"

#include <QColor>
#include <QFont>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class RollingNumber : public kbl::PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged FINAL)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals NOTIFY decimalsChanged FINAL)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(qreal tracking READ tracking WRITE setTracking NOTIFY trackingChanged FINAL)
    Q_PROPERTY(QString text READ text NOTIFY textChanged FINAL)
    Q_PROPERTY(qreal digitWidth READ digitWidth NOTIFY fontChanged FINAL)

public:
    explicit RollingNumber(QQuickItem *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal tracking() const { return m_tracking; }
    void setTracking(qreal tracking);

    QString text() const { return m_text; }
    // The cell of every digit.
    qreal digitWidth() const;

    // value with decimals digits after the point, without the locale.
    static QString write(double value, int decimals);

    void paint(QPainter &painter) override;

signals:
    void valueChanged();
    void decimalsChanged();
    void fontChanged();
    void colorChanged();
    void trackingChanged();
    void textChanged();

private:
    void rewrite();
    void measure();
    qreal advance(QChar c) const;

    double m_value = 0;
    int m_decimals = 0;
    QFont m_font;     // as given
    QFont m_drawn;    // its tabular copy
    QColor m_color = Qt::black;
    qreal m_tracking = 0;
    QString m_text = QStringLiteral("0");
};

} // namespace kbl
