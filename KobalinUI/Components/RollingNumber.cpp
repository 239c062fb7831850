/*
 * Writes a number as text and draws it character by character, with digits in equal cells. A
 * change of value or decimals goes through rewrite(), which goes on to measure() when the text
 * differs; a change of font or tracking goes straight to measure(), which sets the implicit size
 * and baseline and repaints. paint() repeats the arithmetic of measure(), so the two must change
 * together.
 */
#include "Components/RollingNumber.h"

#include "Formatting/Numbers.h"
#include "Theme/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kbl {

namespace {
constexpr int maxDecimals = 6;
constexpr qreal glyphReach = 8; // room for glyphs that overhang their advance
} // namespace

RollingNumber::RollingNumber(QQuickItem *parent) : PaintedItem(parent), m_drawn(withTabularDigits(m_font))
{
    setOverflow(QMarginsF(glyphReach, glyphReach, glyphReach, glyphReach));
    // The initial "0" does not come from rewrite(), so it is measured here.
    measure();
}

QString RollingNumber::write(double value, int decimals)
{
    return fixed(value, std::clamp(decimals, 0, maxDecimals));
}

void RollingNumber::setValue(double value)
{
    // NaN differs even from itself, so it would pass the test below every time.
    if (!std::isfinite(value))
        value = 0;
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
    rewrite();
}

void RollingNumber::setDecimals(int decimals)
{
    decimals = std::clamp(decimals, 0, maxDecimals);
    if (decimals == m_decimals)
        return;
    m_decimals = decimals;
    emit decimalsChanged();
    rewrite();
}

void RollingNumber::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    // Before fontChanged, since digitWidth() reads this copy and notifies through that signal.
    m_drawn = withTabularDigits(font);
    emit fontChanged();
    measure();
}

void RollingNumber::setColor(const QColor &color)
{
    assign(m_color, color, &RollingNumber::colorChanged);
}

void RollingNumber::setTracking(qreal tracking)
{
    if (!std::isfinite(tracking))
        tracking = 0;
    if (tracking == m_tracking)
        return;
    m_tracking = tracking;
    emit trackingChanged();
    measure();
}

void RollingNumber::rewrite()
{
    const QString text = write(m_value, m_decimals);
    // From 1.23 to 1.24 with one decimal the text stays "1.2": valueChanged has gone out, but
    // nothing is measured again.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    measure();
}

qreal RollingNumber::digitWidth() const
{
    const QFontMetricsF metrics(m_drawn);
    qreal widest = 0;
    for (char c = '0'; c <= '9'; ++c)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(c)));
    return widest;
}

qreal RollingNumber::advance(QChar c) const
{
    return c.isDigit() ? digitWidth() : QFontMetricsF(m_drawn).horizontalAdvance(c);
}

void RollingNumber::measure()
{
    const QFontMetricsF metrics(m_drawn);
    qreal width = 0;
    for (const QChar c : m_text)
        width += advance(c) + m_tracking;
    // Negative tracking can bring the sum below zero.
    setImplicitSize(std::max<qreal>(width, 0), metrics.ascent() + metrics.descent());
    setBaselineOffset(metrics.ascent());
    repaint();
}

void RollingNumber::paint(QPainter &painter)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_drawn);
    painter.setPen(m_color);
    const QFontMetricsF metrics(m_drawn);
    const qreal cell = digitWidth();
    qreal x = 0;
    for (const QChar c : m_text) {
        const qreal own = metrics.horizontalAdvance(c);
        const qreal box = c.isDigit() ? cell : own;
        // A digit 8 wide in a cell of 10 starts 1 further right, and x still moves by 10 plus
        // tracking.
        painter.drawText(QPointF(x + (box - own) / 2, metrics.ascent()), QString(c));
        x += box + m_tracking;
    }
}

} // namespace kbl
