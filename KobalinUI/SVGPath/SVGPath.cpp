/*
 * Turns SVG path data into a list of drawing operations, then into a QPainterPath, and maps that
 * path from its own box into a given rectangle. The parser picks a command, pulls its numbers from
 * the tokenizer and appends operations in absolute coordinates, with shorthand curves and arcs
 * written out as plain ones. Between commands it carries the current point, the subpath's start
 * and the last control point. Parsing stops at the first thing it cannot read, and the operations
 * gathered so far are kept.
 */
#include "SVGPath/SVGPath.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <locale.h>
#include <optional>
#include <stdlib.h>
#include <vector>

namespace kbl {

namespace {

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// arcTo() turns equal endpoints into a line; a fuzzy match would flatten very small arcs as well.
bool same(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y(); // QPointF's == is fuzzy
}

// Reads the path data one user-perceived character at a time.
class Tokenizer {
public:
    explicit Tokenizer(QStringView data) : m_text(data.toString())
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end != -1 && end <= m_text.size(); end = finder.toNextBoundary()) {
            if (end > start)
                m_chars.push_back({start, end - start});
            start = end;
        }
    }

    bool atEnd() const { return m_next >= m_chars.size(); }
    QStringView peek() const
    {
        if (atEnd())
            return {};
        return QStringView(m_text).mid(m_chars[m_next].start, m_chars[m_next].length);
    }
    void advance() { ++m_next; }

    static bool is(QStringView c, char16_t ch) { return c.size() == 1 && c.front() == QChar(ch); }
    static char32_t firstCodePoint(QStringView c)
    {
        if (c.size() >= 2 && c[0].isHighSurrogate() && c[1].isLowSurrogate())
            return QChar::surrogateToUcs4(c[0], c[1]);
        return c.isEmpty() ? 0 : c[0].unicode();
    }
    static bool isLetter(QStringView c) { return !c.isEmpty() && QChar::isLetter(firstCodePoint(c)); }
    static bool isNumeric(QStringView c) { return !c.isEmpty() && QChar::isNumber(firstCodePoint(c)); }
    static bool isSeparator(QStringView c)
    {
        return is(c, u' ') || is(c, u',') || is(c, u'\n') || is(c, u'\t');
    }

    void skipSeparators()
    {
        while (!atEnd() && isSeparator(peek()))
            advance();
    }

    // A number; absent (nothing taken, a lone sign, ...) reads as 0. Non-finite when it overflows.
    double number()
    {
        skipSeparators();
        QString taken;
        auto take = [&] {
            taken += peek();
            advance();
        };
        if (is(peek(), u'-') || is(peek(), u'+'))
            take();
        // A second dot, or a sign that does not follow the exponent letter, ends the number
        // without being taken, so packed data splits by itself: "1.5.5-2" reads as 1.5, 0.5 and -2
        // over three calls.
        bool dot = false;
        bool exponent = false;
        while (!atEnd()) {
            const QStringView c = peek();
            if (isNumeric(c)) {
                take();
            } else if (is(c, u'.') && !dot && !exponent) {
                take();
                dot = true;
            } else if ((is(c, u'e') || is(c, u'E')) && !exponent) {
                take();
                exponent = true;
                if (is(peek(), u'-') || is(peek(), u'+'))
                    take();
            } else {
                break;
            }
        }
        return convert(taken);
    }

private:
    static double convert(const QString &taken)
    {
        if (taken.isEmpty())
            return 0;
        for (QChar c : taken) {
            if (c.unicode() > 0x7F)
                return 0; // other numerals are taken but do not convert
        }
        // strtod() follows the process locale, where a decimal comma would end "1.5" at the dot; a
        // C locale, made once and kept for later calls, avoids that.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        const QByteArray ascii = taken.toLatin1();
        char *end = nullptr;
        const double value = strtod_l(ascii.constData(), &end, cLocale);
        // Text left over means a malformed number: a lone "-" or "1e" gives 0. An overflow such as
        // "1e999" is consumed whole and returns infinity, which the parser's number() records as a
        // failure.
        if (end != ascii.constData() + ascii.size())
            return 0;
        return value;
    }

    struct Char {
        qsizetype start, length;
    };
    QString m_text;
    std::vector<Char> m_chars;
    std::size_t m_next = 0;
};

class Parser {
public:
    explicit Parser(QStringView data) : m_tokens(data) {}

    QList<SVGPath::Op> run()
    {
        for (;;) {
            m_tokens.skipSeparators();
            if (m_tokens.atEnd())
                return m_ops;
            const QStringView c = m_tokens.peek();
            if (Tokenizer::isLetter(c) && !Tokenizer::is(c, u'e') && !Tokenizer::is(c, u'E')) {
                if (c.size() != 1 || !QStringView(u"MmLlHhVvCcSsQqTtAaZz").contains(c.front()))
                    return m_ops;
                m_command = c.front();
                m_tokens.advance();
            } else if (Tokenizer::isNumeric(c) || Tokenizer::is(c, u'-') || Tokenizer::is(c, u'+') ||
                       Tokenizer::is(c, u'.')) {
                if (m_command == u'Z' || m_command == u'z')
                    return m_ops; // close-path takes no numbers
            } else {
                return m_ops;
            }
            if (!execute())
                return m_ops;
        }
    }

private:
    using Op = SVGPath::Op;

    double number()
    {
        const double value = m_tokens.number();
        if (!std::isfinite(value))
            m_failed = true;
        return value;
    }

    // Carries out the current command once; false ends the parsing.
    bool execute()
    {
        const bool relative = m_command.isLower();
        // Relative points of one command all count from where it began: at (10,10), "c1 1 2 2 3 3"
        // has controls (11,11) and (12,12) and ends at (13,13).
        const QPointF base = m_current;
        auto point = [&](double x, double y) { return relative ? base + QPointF(x, y) : QPointF(x, y); };
        // Mirrors the last control point through the current point, so it must run before
        // m_current moves: current (10,10) and control (8,6) give (12,14). Without a matching
        // curve just before, the control is the current point itself.
        auto reflect = [&](const std::optional<QPointF> &control) {
            return control ? 2 * m_current - *control : m_current;
        };
        auto valid = [&](std::initializer_list<QPointF> points) {
            // The points are checked as well as the numbers, since adding a finite offset to a
            // finite base can overflow.
            return !m_failed && std::all_of(points.begin(), points.end(), finite);
        };
        // These start empty and replace the members at the end, so only a curve leaves a control
        // point behind: S after a line, or T after C, finds none to mirror.
        std::optional<QPointF> cubic;
        std::optional<QPointF> quad;

        switch (m_command.toUpper().unicode()) {
        case u'M': {
            // A declaration per number fixes the reading order; calls placed directly in point()'s
            // argument list could run in either order.
            const double x = number();
            const double y = number();
            const QPointF p = point(x, y);
            if (!valid({p}))
                return false;
            m_ops.append({Op::Kind::Move, p, {}, {}});
            m_start = m_current = p;
            // Further pairs after a move are lines: "M0 0 5 5" gives a move to (0,0) and a line to
            // (5,5).
            m_command = relative ? u'l' : u'L';
            break;
        }
        case u'L': {
            const double x = number();
            const double y = number();
            const QPointF p = point(x, y);
            if (!valid({p}))
                return false;
            lineTo(p);
            break;
        }
        case u'H': {
            const double x = number();
            const QPointF p(relative ? base.x() + x : x, m_current.y());
            if (!valid({p}))
                return false;
            lineTo(p);
            break;
        }
        case u'V': {
            const double y = number();
            const QPointF p(m_current.x(), relative ? base.y() + y : y);
            if (!valid({p}))
                return false;
            lineTo(p);
            break;
        }
        case u'C': {
            const double x1 = number(), y1 = number(), x2 = number(), y2 = number(), x = number(), y = number();
            const QPointF c1 = point(x1, y1), c2 = point(x2, y2), p = point(x, y);
            if (!valid({c1, c2, p}))
                return false;
            cubicTo(c1, c2, p);
            cubic = c2;
            break;
        }
        case u'S': {
            const double x2 = number(), y2 = number(), x = number(), y = number();
            const QPointF c1 = reflect(m_cubic), c2 = point(x2, y2), p = point(x, y);
            if (!valid({c1, c2, p}))
                return false;
            cubicTo(c1, c2, p);
            cubic = c2;
            break;
        }
        case u'Q': {
            const double x1 = number(), y1 = number(), x = number(), y = number();
            const QPointF c = point(x1, y1), p = point(x, y);
            if (!valid({c, p}))
                return false;
            quadTo(c, p);
            quad = c;
            break;
        }
        case u'T': {
            const double x = number(), y = number();
            const QPointF c = reflect(m_quad), p = point(x, y);
            if (!valid({c, p}))
                return false;
            quadTo(c, p);
            quad = c;
            break;
        }
        case u'A': {
            const double rx = number(), ry = number(), rotation = number();
            const double large = number(), sweep = number(), x = number(), y = number();
            const QPointF p = point(x, y);
            if (!valid({p}) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rotation))
                return false;
            arcTo(rx, ry, rotation, large != 0, sweep != 0, p);
            break;
        }
        case u'Z':
            m_ops.append({Op::Kind::Close, m_start, {}, {}});
            m_current = m_start;
            break;
        default:
            return false;
        }
        m_cubic = cubic;
        m_quad = quad;
        return true;
    }

    void lineTo(const QPointF &p)
    {
        m_ops.append({Op::Kind::Line, p, {}, {}});
        m_current = p;
    }
    void cubicTo(const QPointF &c1, const QPointF &c2, const QPointF &p)
    {
        m_ops.append({Op::Kind::Cubic, p, c1, c2});
        m_current = p;
    }
    void quadTo(const QPointF &c, const QPointF &p)
    {
        m_ops.append({Op::Kind::Quad, p, c, {}});
        m_current = p;
    }

    // Endpoint-to-centre conversion, then at most a quarter turn per cubic segment.
    void arcTo(double rx, double ry, double rotation, bool large, bool sweep, const QPointF &p1)
    {
        const QPointF p0 = m_current;
        if (rx == 0 || ry == 0 || same(p0, p1)) {
            lineTo(p1);
            return;
        }
        rx = std::abs(rx);
        ry = std::abs(ry);
        const double phi = rotation * M_PI / 180;
        const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
        // Half the chord, turned into the ellipse's own axes, so the steps below can treat the
        // ellipse as unrotated until the centre and the points are turned back.
        const double dx = (p0.x() - p1.x()) / 2, dy = (p0.y() - p1.y()) / 2;
        const double x1 = cosPhi * dx + sinPhi * dy;
        const double y1 = -sinPhi * dx + cosPhi * dy;
        // Above 1 the radii are too small to span the endpoints, so both grow by the same factor:
        // from (0,0) to (10,0) with radii of 1, lambda is 25 and the radii become 5.
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx, ry2 = ry * ry;
        // Rounding can push the numerator slightly below zero once the radii were enlarged;
        // std::max keeps the root real. Two ellipses fit, and the flags pick one: from (0,0) to
        // (10,10) with radii of 10, the centre is (0,10) when the flags differ and (10,0) when
        // they are equal.
        double c = std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / (rx2 * y1 * y1 + ry2 * x1 * x1)));
        if (large == sweep)
            c = -c;
        const double cxp = c * rx * y1 / ry;
        const double cyp = -c * ry * x1 / rx;
        const QPointF centre(cosPhi * cxp - sinPhi * cyp + (p0.x() + p1.x()) / 2,
                             sinPhi * cxp + cosPhi * cyp + (p0.y() + p1.y()) / 2);
        // u and v point from the centre to the arc's start and end, scaled to a unit circle. The
        // clamps below keep acos() from returning NaN when rounding gives a cosine just past 1.
        const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
        const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
        double theta1 = std::acos(std::clamp(ux / std::hypot(ux, uy), -1.0, 1.0));
        if (uy < 0)
            theta1 = -theta1;
        double delta = std::acos(std::clamp((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy)), -1.0, 1.0));
        if (ux * vy - uy * vx < 0)
            delta = -delta;
        // acos() yields the shorter turn, but the sweep flag sets the direction, so the arc may
        // have to go the other way round: 90° without sweep becomes -270°.
        if (sweep && delta < 0)
            delta += 2 * M_PI;
        else if (!sweep && delta > 0)
            delta -= 2 * M_PI;

        // Collected apart from m_ops, so a non-finite point halfway leaves no partial arc behind;
        // the empty list then makes the whole arc one line.
        const std::vector<Op> segments = [&]() -> std::vector<Op> {
            if (!std::isfinite(theta1) || !std::isfinite(delta) || !finite(centre))
                return {};
            // A turn of 200° gives 3 segments of about 66.7°. The minimum of 1 keeps a zero turn
            // from dividing by zero.
            const int n = std::max(1, int(std::ceil(std::abs(delta) / (M_PI / 2))));
            const double step = delta / n;
            // Length of the control arms, relative to the radius, that makes a cubic follow an arc
            // of this step; 90° gives about 0.5523. It is negative for a negative step, so the
            // arms still point along the direction of travel.
            const double k = 4.0 / 3.0 * std::tan(step / 4);
            auto place = [&](double x, double y) {
                return QPointF(cosPhi * x - sinPhi * y, sinPhi * x + cosPhi * y) + centre;
            };
            std::vector<Op> out;
            for (int i = 0; i < n; ++i) {
                const double a = theta1 + i * step;
                const double b = a + step;
                const QPointF c1 = place(rx * (std::cos(a) - k * std::sin(a)), ry * (std::sin(a) + k * std::cos(a)));
                const QPointF c2 = place(rx * (std::cos(b) + k * std::sin(b)), ry * (std::sin(b) - k * std::cos(b)));
                const QPointF end = place(rx * std::cos(b), ry * std::sin(b));
                if (!finite(c1) || !finite(c2) || !finite(end))
                    return {};
                out.push_back({Op::Kind::Cubic, end, c1, c2});
            }
            return out;
        }();
        if (segments.empty()) {
            lineTo(p1); // the arithmetic left the finite range
            return;
        }
        for (const Op &op : segments)
            m_ops.append(op);
        m_current = p1; // as read, not the computed end of the last segment
    }

    Tokenizer m_tokens;
    QList<Op> m_ops;
    // Data that starts with numbers therefore reads as a move: "10 20 30 40" moves to (10,20) and
    // draws a line to (30,40).
    QChar m_command = u'M';
    QPointF m_current;
    QPointF m_start;
    std::optional<QPointF> m_cubic;
    std::optional<QPointF> m_quad;
    // Set by the first number that overflows and not reset; valid() reads it, so the command in
    // progress adds no operation and ends the parsing.
    bool m_failed = false;
};

} // namespace

namespace SVGPath {

QList<Op> operations(QStringView data)
{
    return Parser(data).run();
}

QPainterPath toPainterPath(const QList<Op> &ops)
{
    QPainterPath path;
    // SVG fills by the nonzero rule by default, while QPainterPath starts with odd-even, which
    // would leave holes where subpaths overlap.
    path.setFillRule(Qt::WindingFill);
    for (const Op &op : ops) {
        switch (op.kind) {
        case Op::Kind::Move: path.moveTo(op.to); break;
        case Op::Kind::Line: path.lineTo(op.to); break;
        case Op::Kind::Quad: path.quadTo(op.c1, op.to); break;
        case Op::Kind::Cubic: path.cubicTo(op.c1, op.c2, op.to); break;
        case Op::Kind::Close: path.closeSubpath(); break;
        }
    }
    return path;
}

QPainterPath path(QStringView data)
{
    return toPainterPath(operations(data));
}

} // namespace SVGPath

SVGShape::SVGShape(QStringView data, const QRectF &box) : m_path(SVGPath::path(data)), m_box(box) {}

QTransform SVGShape::mapping(const QRectF &box, const QRectF &rect)
{
    // Applied from left to right. A box at (10,10) of 20 by 20, mapped to a rectangle at (100,0)
    // of 40 by 60, takes (20,20) to (10,10), then (20,30), then (120,30). Width and height scale
    // separately, so the proportions may change.
    return QTransform::fromTranslate(-box.x(), -box.y()) *
           QTransform::fromScale(rect.width() / box.width(), rect.height() / box.height()) *
           QTransform::fromTranslate(rect.x(), rect.y());
}

QPainterPath SVGShape::path(const QRectF &rect) const
{
    // mapping() divides by both sides of the box, so a box without width or height gives an empty
    // path.
    if (!(m_box.width() != 0 && m_box.height() != 0))
        return {};
    QPainterPath mapped = mapping(m_box, rect).map(m_path);
    mapped.setFillRule(Qt::WindingFill);
    return mapped;
}

} // namespace kbl
