/*
 * Draws a shape as a piece of felt into a cached picture and shows that picture as a Qt Quick
 * item. The item's setters feed changed(), which rebuilds the path and the overflow; picture()
 * later hands that stored path to feltPicture(), so the path has to be current before drawing.
 * feltPicture() looks the piece up by a key and otherwise has paintPiece() mix fill, texture,
 * bevel and edge into a layer, under which the shadows are laid. FeltLayers::of() supplies the
 * colours and shadows both for drawing and for feltReach(), which keeps the reserved margin in
 * step with what is painted.
 */
#include "FeltViews/FeltSurface.h"

#include "Paint/Blend.h"
#include "Paint/Blur.h"
#include "Paint/Paths.h"
#include "Paint/Strokes.h"
#include "Theme/Palette.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace kbl {

namespace {

// The stroke is centred on the outline, so 1.5 units fall inside the shape; the outer half is
// masked away by the fill's coverage.
constexpr qreal bevelWidth = 3;
constexpr qreal bevelBlur = 1;
constexpr qreal edgeWidth = 1.5;
// Where the bevel's light fades out and its shadow begins, down the frame's height.
constexpr qreal lightEnds = 0.35;
constexpr qreal shadowStarts = 0.7;
// The painter looks a gradient up in a table of 1024 colours.
constexpr qreal gradientSteps = 1023;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// What draw paints in opaque black over the device pixels of window: the alpha of each pixel is
// the coverage. Opaque black is the painter's fast way; translucent strokes and brushes take a
// much slower one.
QImage coverage(const QRect &window, QPointF origin, qreal scale, const std::function<void(QPainter &)> &draw)
{
    // A new QImage holds uninitialised memory, so the fill below is needed before anything is
    // painted.
    QImage mask(window.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    // The transform added last acts first on a point: subtract origin, scale, then shift by the
    // window's corner. With scale 2, origin x -10 and window left 4, x = 0 lands on pixel (0 + 10)
    // * 2 - 4 = 16.
    painter.translate(-window.topLeft());
    painter.scale(scale, scale);
    painter.translate(-origin);
    draw(painter);
    return mask;
}

// One colour of the bevel's gradient: the stroke's coverage times the gradient's alpha along
// its rows, blurred. Alpha8 rows of the stroke's width, from row top on.
struct BevelBand {
    QImage alpha;
    int top = 0;

    // Null means the band has no light or shadow on that row; paintPiece() then reads a row of
    // zeros instead. A default band has height 0 and answers null for every row.
    const uchar *row(int y) const
    {
        return y >= top && y < top + alpha.height() ? alpha.constScanLine(y - top) : nullptr;
    }
};

// Works on the rows where the gradient has alpha, widened by the blur's spread so the blur has
// room to run out. If no row has alpha the band stays empty and no blur is done.
BevelBand bevelBand(const QImage &stroke, const std::vector<uchar> &alphaOfRow, qreal sigma)
{
    const int h = stroke.height(), w = stroke.width();
    const auto first = std::find_if(alphaOfRow.begin(), alphaOfRow.end(), [](uchar a) { return a > 0; });
    if (first == alphaOfRow.end())
        return {};
    const auto last = std::find_if(alphaOfRow.rbegin(), alphaOfRow.rend(), [](uchar a) { return a > 0; });
    const int spread = Paint::blurSpread(sigma);
    const int top = std::max(0, int(first - alphaOfRow.begin()) - spread);
    // rend() - last is one past the last row with alpha. With alpha in rows 0 to 20, a spread of 3
    // and 60 rows, the band runs from 0 up to, not including, 21 + 3 = 24.
    const int bottom = std::min(h, int(alphaOfRow.rend() - last) + spread);
    BevelBand band{QImage(w, bottom - top, QImage::Format_Alpha8), top};
    for (int y = top; y < bottom; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(stroke.constScanLine(y));
        uchar *out = band.alpha.scanLine(y - top);
        const uint a = alphaOfRow[y];
        // Adding 127 before dividing rounds to nearest: coverage 128 times alpha 107 gives (13696
        // + 127) / 255 = 54.
        for (int x = 0; x < w; ++x)
            out[x] = uchar((qAlpha(in[x]) * a + 127) / 255);
    }
    Paint::blurImage(band.alpha, sigma);
    return band;
}

// The colour premultiplied at every alpha.
std::array<QRgb, 256> ramp(const QColor &color)
{
    std::array<QRgb, 256> out{};
    // The colour's own alpha is dropped here because the row tables already contain it; using it
    // again would fade the bevel twice.
    const QRgb rgb = color.rgb();
    for (int a = 0; a < 256; ++a)
        out[a] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a));
    return out;
}

// The felt piece, layer by layer, into the transparent layer whose pixel (0, 0) lies at origin:
// the fill, the texture and the bevel inside the shape, the edge over them. The painter gives
// the coverages; the layers are mixed here, pixel by pixel, as the painter would mix them.
void paintPiece(QImage &layer, QPointF origin, qreal scale, const QRectF &frame, const QPainterPath &shape,
                const QColor &color, const FeltLayers &layers, bool dark, const FeltTextures &textures)
{
    // The device pixels the piece touches: its bounds, the bevel's stroke and the antialiasing.
    const qreal reach = std::max(bevelWidth, edgeWidth) / 2 + bevelBlur * 3 + 1 / scale;
    // At scale 2 the reach is 3 / 2 + 3 + 1 / 2 = 5 units on each side.
    const QRectF bounds = shape.boundingRect().adjusted(-reach, -reach, reach, reach);
    // Edges round outward so partly covered pixels are kept. The intersection with the layer is
    // what keeps the scanLine writes at the end within the image.
    const QRect window = QRect(QPoint(int(std::floor((bounds.left() - origin.x()) * scale)),
                                      int(std::floor((bounds.top() - origin.y()) * scale))),
                               QPoint(int(std::ceil((bounds.right() - origin.x()) * scale)),
                                      int(std::ceil((bounds.bottom() - origin.y()) * scale))))
                             .intersected(layer.rect());
    if (window.isEmpty())
        return;
    const int w = window.width(), h = window.height();
    const QImage fill = coverage(window, origin, scale, [&](QPainter &p) { p.fillPath(shape, Qt::black); });
    const QImage stroke = coverage(window, origin, scale, [&](QPainter &p) {
        p.strokePath(shape, Paint::StrokeStyle::plain(bevelWidth).pen(Qt::black));
    });
    const QImage edge = coverage(window, origin, scale, [&](QPainter &p) {
        p.strokePath(shape, Paint::StrokeStyle::plain(edgeWidth).pen(Qt::black));
    });
    // The frame's corner in window pixels, not the shape's: the texture stays fixed to the frame
    // wherever the outline lies in it. It can be negative or lie inside the window.
    const QPointF corner = (frame.topLeft() - origin) * scale - QPointF(window.topLeft());
    const TextureTile texture = feltTextureTile(textures, dark, scale, corner, window.size());

    // The bevel's vertical gradient at each row's centre, as the painter looks it up: light from
    // the top fading out, shadow growing to the bottom.
    std::vector<uchar> lightOfRow(size_t(h), 0), shadowOfRow(size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const qreal at = origin.y() + (window.y() + y + 0.5) / scale;
        const qreal t = frame.height() > 0 ? (at - frame.top()) / frame.height() : 0;
        // Rows above or below the frame clamp to the end stops, and a frame without height uses
        // the top stop. In the light appearance, a row centre 17.5 units down a 100-unit frame
        // gives t = 0.175, stop 179 / 1023, and light alpha 0.42 * (1 - 0.49993) * 255, rounded to
        // 54.
        const qreal stop = std::clamp(std::round(t * gradientSteps), 0.0, gradientSteps) / gradientSteps;
        if (stop < lightEnds)
            lightOfRow[y] = uchar(std::lround(layers.bevelLight.alphaF() * (1 - stop / lightEnds) * 255));
        else if (stop > shadowStarts)
            shadowOfRow[y] =
                uchar(std::lround(layers.bevelShadow.alphaF() * (stop - shadowStarts) / (1 - shadowStarts) * 255));
    }
    // The masks are in device pixels, so the blur radius has to grow with the scale too.
    const qreal sigma = Paint::blurSigma(bevelBlur) * scale;
    const BevelBand light = bevelBand(stroke, lightOfRow, sigma);
    const BevelBand shadow = bevelBand(stroke, shadowOfRow, sigma);
    const std::array<QRgb, 256> lightRamp = ramp(layers.bevelLight), shadowRamp = ramp(layers.bevelShadow);

    const QRgb paint = qPremultiply(color.rgba()), ink = qPremultiply(layers.edge.rgba());
    const std::vector<uchar> none(size_t(w), 0);
    const int tileW = texture.image.width(), tileH = texture.image.height();
    for (int y = 0; y < h; ++y) {
        const auto *covered = reinterpret_cast<const QRgb *>(fill.constScanLine(y));
        const auto *edged = reinterpret_cast<const QRgb *>(edge.constScanLine(y));
        const uchar *lit = light.row(y) ? light.row(y) : none.data();
        const uchar *shaded = shadow.row(y) ? shadow.row(y) : none.data();
        const QRgb *texel = nullptr;
        int tx = 0;
        // An empty tile leaves texel null, and the piece is drawn without texture; this check also
        // prevents a modulo by zero.
        if (tileW > 0) {
            // In C++ the remainder of a negative number is negative, hence the second addition and
            // modulo. For y = 2, a corner at 5 and a tile 64 high: -3 becomes 61.
            texel = reinterpret_cast<const QRgb *>(
                texture.image.constScanLine(((y - texture.corner.y()) % tileH + tileH) % tileH));
            tx = (-texture.corner.x() % tileW + tileW) % tileW;
        }
        auto *out = reinterpret_cast<QRgb *>(layer.scanLine(window.y() + y)) + window.x();
        for (int x = 0; x < w; ++x) {
            const uint c = qAlpha(covered[x]), e = qAlpha(edged[x]);
            QRgb p = 0;
            // Shortcut for the plain interior, where full coverage makes the scaling by c
            // needless.
            if (c == 255 && e == 0 && !(lit[x] | shaded[x])) {
                p = texel ? Paint::over(texel[tx], paint) : paint; // inside, clear of the bevel and the edge
            } else if (c) {
                // Fill, texture and bevel are each scaled by the coverage before mixing, which
                // clips them to the antialiased outline.
                p = Paint::byteMul(paint, c);
                if (texel)
                    p = Paint::over(Paint::byteMul(texel[tx], c), p);
                // The two premultiplied pixels are added as whole integers, which works while no
                // channel passes 255. FeltLayers::of() gives at most 107 + 38 = 145 in the light
                // appearance, and less than that for light in the dark one; larger opacities must
                // keep the sum within a byte or channels carry into each other.
                if (lit[x] | shaded[x])
                    p = Paint::over(Paint::byteMul(lightRamp[lit[x]] + shadowRamp[shaded[x]], c), p);
            }
            // The edge is not scaled by c: its stroke straddles the outline, and its outer half
            // must show where the fill has no coverage.
            if (e)
                p = Paint::over(Paint::byteMul(ink, e), p);
            out[x] = p;
            if (texel && ++tx == tileW)
                tx = 0;
        }
    }
}

} // namespace

QPainterPath ShapeSpec::in(const QRectF &frame) const
{
    switch (kind) {
    case FeltShape::RoundedRect:
        return Paint::smoothRoundedRect(frame, radius);
    case FeltShape::Capsule:
        return Paint::capsule(frame);
    case FeltShape::Circle: {
        // A 100 × 60 frame gives a circle of diameter 60 whose left edge is at x = 20.
        const qreal side = std::min(frame.width(), frame.height());
        return Paint::ellipse(QRectF(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
    }
    case FeltShape::Path: {
        QPainterPath path = svg.path(frame);
        // QPainterPath defaults to odd-even filling, where overlapping subpaths cut holes; with
        // winding, overlaps running the same way stay filled.
        path.setFillRule(Qt::WindingFill);
        return path;
    }
    }
    return {};
}

FeltLayers FeltLayers::of(FeltFlags f)
{
    const Appearance appearance = f.dark ? Appearance::Dark : Appearance::Light;
    const QColor shadow = Felt::shadow.resolve(appearance);
    FeltLayers layers;
    layers.bevelLight = withAlpha(Qt::white, f.dark ? 0.10 : 0.42);
    layers.bevelShadow = withAlpha(shadow, f.dark ? 0.30 : 0.15);
    layers.edge = withAlpha(shadow, f.dark ? 0.35 : 0.09);
    // Serves as both the blur radius and the downward offset of the soft shadow, so pressing
    // halves the two together.
    const qreal softRadius = f.pressed ? 2 : 4;
    // A dropped shadow keeps its place with alpha 0, so the order lip, soft, ambient holds for all
    // flags.
    layers.shadows = {
        Paint::Shadow{withAlpha(shadow, f.dark ? 0.5 : 0.24), 0, {0, f.pressed ? 0.5 : 1}},
        Paint::Shadow{withAlpha(shadow, f.flat ? 0 : f.dark ? 0.45 : 0.16), softRadius,
                      {f.pressed ? 0.5 : 1, softRadius}},
        Paint::Shadow{withAlpha(shadow, f.flat || f.pressed ? 0 : f.dark ? 0.25 : 0.06), 12, {2, 8}},
    };
    return layers;
}

// The shadows are cast by the piece including its edge, so the half edge outside the outline adds
// to their reach.
QMarginsF feltReach(FeltFlags flags)
{
    const FeltLayers layers = FeltLayers::of(flags);
    const qreal edge = edgeWidth / 2;
    return Paint::shadowReach(layers.shadows) + QMarginsF(edge, edge, edge, edge);
}

// An empty shape, an invalid colour or bounds that cannot be drawn give an empty picture, and
// nothing is put in the cache.
Paint::Picture feltPicture(const QRectF &frame, const QPainterPath &shape, const QColor &color, FeltFlags flags,
                           qreal scale, const FeltTextures &textures, Paint::PictureCache *cache)
{
    if (shape.isEmpty() || !color.isValid())
        return {};
    const QRectF bounds = shape.boundingRect();
    if (!Paint::isDrawableSize(bounds.width(), bounds.height()))
        return {};
    const FeltLayers layers = FeltLayers::of(flags);
    const qreal edge = edgeWidth / 2;
    const QRectF ink = bounds.adjusted(-edge, -edge, edge, edge);
    // Captures locals by reference, so it must not be kept beyond this call.
    auto make = [&] {
        return Paint::renderLayerWithShadows(
            ink, scale,
            [&](QImage &layer, QPointF origin, qreal layerScale) {
                paintPiece(layer, origin, layerScale, frame, shape, color, layers, flags.dark, textures);
            },
            layers.shadows);
    };
    if (!cache)
        return make();
    Paint::PictureKey key("felt");
    // The frame is keyed besides the shape because the bevel's gradient and the texture's start
    // depend on it: one path in two frames gives different pixels. The layers need no entry, as
    // they follow from the flags. Any new input to paintPiece() belongs in this key, or a stale
    // picture would be returned.
    key.add(shape).add(frame).add(color).add(flags.flat).add(flags.pressed).add(flags.dark).add(scale);
    key.add(textures.grain.cacheKey()).add(textures.fibre.cacheKey());
    return cache->picture(key, make);
}

void paintFeltSurface(QPainter &painter, const QRectF &frame, const QPainterPath &shape, const QColor &color,
                      FeltFlags flags, const FeltTextures &textures, Paint::PictureCache *cache)
{
    Paint::drawPicture(painter, feltPicture(frame, shape, color, flags, Paint::deviceScale(painter), textures, cache));
}

FeltSurfaceItem::FeltSurfaceItem(QQuickItem *parent) : PaintedItem(parent, Drawing::Picture)
{
    connect(this, &PaintedItem::themeChanged, this, &FeltSurfaceItem::changed); // dark shadows reach farther
    changed();
}

void FeltSurfaceItem::setColor(const QColor &color)
{
    // A colour moves neither the outline nor the shadows' reach, so path and overflow stay as they
    // are.
    assign(m_color, color, &FeltSurfaceItem::colorChanged);
}

void FeltSurfaceItem::setShape(FeltShape shape)
{
    if (assign(m_shape.kind, shape, &FeltSurfaceItem::shapeChanged))
        changed();
}

void FeltSurfaceItem::setRadius(qreal radius)
{
    if (assign(m_shape.radius, radius, &FeltSurfaceItem::radiusChanged))
        changed();
}

void FeltSurfaceItem::setPathData(const QString &data)
{
    if (data == m_pathData)
        return;
    m_pathData = data;
    // Parsing happens here, so a resize merely maps the parsed shape onto the new frame. The
    // current view box is carried over.
    m_shape.svg = SVGShape(m_pathData, m_shape.svg.box());
    emit pathDataChanged();
    changed();
}

void FeltSurfaceItem::setViewBox(const QRectF &box)
{
    if (box == m_shape.svg.box())
        return;
    // Rebuilt from the stored text, so path and viewBox may be set in either order.
    m_shape.svg = SVGShape(m_pathData, box);
    emit viewBoxChanged();
    changed();
}

void FeltSurfaceItem::setFlat(bool flat)
{
    // The flags change the shadows' extent, so the overflow is computed again even though the
    // outline is the same.
    if (assign(m_flat, flat, &FeltSurfaceItem::flatChanged))
        changed();
}

void FeltSurfaceItem::setPressed(bool pressed)
{
    if (assign(m_pressed, pressed, &FeltSurfaceItem::pressedChanged))
        changed();
}

void FeltSurfaceItem::setTextures(const FeltTextures &textures)
{
    m_ownTextures = textures;
    // Points at the item's own copy, so the caller's textures need not outlive the call.
    m_textures = &m_ownTextures;
    repaint();
}

void FeltSurfaceItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    // The path is in item coordinates starting at (0, 0), so a mere move leaves it valid.
    if (newGeometry.size() != oldGeometry.size())
        changed();
}

// The shape on the frame, kept for the pictures; the overflow covers the shape's ink beyond the
// frame and the reach of its shadows.
void FeltSurfaceItem::changed()
{
    const QRectF frame(0, 0, width(), height());
    QMarginsF overflow;
    // Cleared first, so a size that cannot be drawn leaves an empty path, for which feltPicture()
    // returns nothing.
    m_path = QPainterPath();
    if (Paint::isDrawableSize(width(), height())) {
        m_path = m_shape.in(frame);
        const QRectF bounds = m_path.boundingRect();
        const QRectF reach = (bounds.isEmpty() ? frame : bounds).marginsAdded(feltReach({m_flat, m_pressed, isDark()}));
        // A side whose shadows end inside the frame is clamped to 0. A reach from -6 to 108 on a
        // 100-unit wide frame gives 6 on the left and 8 on the right.
        overflow = QMarginsF(std::max(0.0, -reach.left()), std::max(0.0, -reach.top()),
                             std::max(0.0, reach.right() - frame.right()), std::max(0.0, reach.bottom() - frame.bottom()));
    }
    setOverflow(overflow);
    repaint();
}

void FeltSurfaceItem::paint(QPainter &painter)
{
    Paint::drawPicture(painter, picture(Paint::deviceScale(painter)));
}

Paint::Picture FeltSurfaceItem::picture(qreal scale)
{
    // Must be the same frame that changed() used, since m_path was laid out on it.
    const QRectF frame(0, 0, width(), height());
    return feltPicture(frame, m_path, m_color, {m_flat, m_pressed, isDark()}, scale, FeltTextures::orStandard(m_textures));
}

} // namespace kbl
