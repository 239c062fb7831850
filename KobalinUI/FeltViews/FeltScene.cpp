/*
 * Paints small square scenes laid out on a 64-unit grid. Each scene function returns a background
 * and a list of pieces, where later pieces cover earlier ones. paintFeltScene works out the
 * resolution, asks the shared cache for a picture and has renderScene make it when there is none,
 * then stretches the result to the requested width. FeltSceneView turns a scene name into a scene
 * and paints it, or nothing while the name matches none.
 */
#include "FeltViews/FeltScene.h"

#include "Paint/Paths.h"
#include "Paint/Pictures.h"
#include "Paint/Strokes.h"
#include "SVGPath/SVGPath.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kbl {

namespace {

// One piece of a scene, in grid units.
struct ScenePiece {
    // Felt casts a shadow unless the scene is flat, Fill never does, and Stroke draws the outline
    // with the stroke style.
    enum class Kind { Felt, Fill, Stroke };
    Kind kind = Kind::Felt;
    QPainterPath shape;
    QColor color;
    Paint::StrokeStyle stroke; // strokes only
};

struct SceneDrawing {
    QColor background;
    QList<ScenePiece> pieces;
};

using Kind = ScenePiece::Kind;

// The path data below is written for this size, so changing it alone would crop the scenes or
// leave them short.
constexpr qreal grid = 64;

// Each entry is centre x, centre y, radius and colour. weddingBeads hands out the same table, so a
// change here reaches its callers too.
constexpr std::array<Bead, 19> beads{{
    {3, 10, 3.3, 0xEDA54E},    {9, 14.6, 3.3, 0xE57F4F},  {15.5, 16.6, 3.3, 0xEDA54E}, {22, 16, 3.3, 0xE57F4F},
    {28, 12.4, 3.3, 0xEDA54E}, {36, 12.4, 3.3, 0xE57F4F}, {42, 16, 3.3, 0xEDA54E},    {48.5, 16.6, 3.3, 0xE57F4F},
    {55, 14.6, 3.3, 0xEDA54E}, {61, 10, 3.3, 0xE57F4F},   {32, 8.5, 3.6, 0xF3D27A},   {9, 21, 2.6, 0xEDA54E},
    {9, 26.4, 2.6, 0xE57F4F},  {9, 31.8, 2.6, 0xEDA54E},  {9, 37.2, 2.6, 0xE57F4F},   {55, 21, 2.6, 0xE57F4F},
    {55, 26.4, 2.6, 0xEDA54E}, {55, 31.8, 2.6, 0xE57F4F}, {55, 37.2, 2.6, 0xEDA54E},
}};

QColor rgb(quint32 value, qreal opacity = 1)
{
    // fromRgb ignores the alpha bits and gives an opaque colour, so six-digit values suffice and
    // the opacity is set separately.
    QColor color = QColor::fromRgb(value);
    color.setAlphaF(opacity);
    return color;
}

QPainterPath svg(QStringView data)
{
    return SVGPath::path(data);
}

QPainterPath circle(qreal x, qreal y, qreal side)
{
    // The arguments x and y are the corner of the bounding box, not the centre: circle(38.5, 7.5,
    // 15) is centred on (46, 15).
    return Paint::ellipse(QRectF(x, y, side, side));
}

ScenePiece felt(QPainterPath shape, quint32 color)
{
    return {Kind::Felt, std::move(shape), rgb(color), {}};
}

// A stroke given by its width alone: butt caps, miter joins.
ScenePiece line(QStringView data, qreal width, QColor color)
{
    return {Kind::Stroke, svg(data), color, Paint::StrokeStyle::plain(width)};
}

// A dashed stroke with round caps and miter joins (dash 0: solid).
ScenePiece roundLine(QStringView data, qreal width, qreal dash, qreal gap, QColor color)
{
    return {Kind::Stroke, svg(data), color, {width, dash, gap, Qt::RoundCap, Qt::MiterJoin}};
}

SceneDrawing beach()
{
    // The wide shapes run from -2 to 66, past the grid on both sides. The clip in renderScene
    // trims them, so their side edges and the shadows there do not show.
    return {rgb(0xD3E6E0),
            {
                felt(circle(38.5, 7.5, 15), 0xE9967C),
                felt(svg(u"M-2 30 C10 27 20 32 32 29 C44 26 54 31 66 28 L66 46 L-2 46 Z"), 0x94BCB2),
                roundLine(u"M6 36 C12 34.5 18 37 24 35.5 M34 38 C40 36.5 46 39 52 37.5", 1.4, 3, 2.4, rgb(0xFFF8EA)),
                felt(svg(u"M-2 44 C14 39 34 46 66 40 L66 66 L-2 66 Z"), 0xF2DC9E),
                felt(svg(u"M15 60 C15 50 17 41 22 33 L24.6 34 C20.4 42 18.8 50 19 60 Z"), 0xB08463),
                felt(svg(u"M23 33 C17 28 10 29 6 33 C12 31 17 32 23 34 Z M23 33 C21 26 25 21 31 20 C27 25 25 29 24 34 Z "
                         u"M23.5 33 C29 29 36 30 39 35 C33 32 29 32 24 34 Z M22.6 33.4 C16 33 12 37 11 42 C15 37 19 35 23 34.6 Z"),
                     0x8FAA7E),
            }};
}

SceneDrawing wedding()
{
    SceneDrawing drawing{rgb(0xEEC0B8),
                         {
                             felt(svg(u"M16 66 L16 36 C16 24 48 24 48 36 L48 66 Z"), 0xF4E8D2),
                             felt(svg(u"M22 66 L22 38 C22 31 42 31 42 38 L42 66 Z"), 0xDCD2EB),
                             line(u"M-2 6 C10 20 22 20 32 9 C42 20 54 20 66 6", 1, rgb(0x8C5A3C, 0.6)),
                         }};
    // Appended after the curved line, so the beads lie on top of it. The centre becomes a box
    // corner: the first bead, at (3, 10) with radius 3.3, gets a box at (-0.3, 6.7) with side 6.6.
    for (const Bead &b : beads)
        drawing.pieces.append(felt(circle(b.x - b.r, b.y - b.r, 2 * b.r), b.rgb));
    drawing.pieces.append(felt(svg(u"M25 66 L28 50 L36 50 L39 66 Z"), 0xB9C9A6));
    return drawing;
}

SceneDrawing recording()
{
    // The small circle shares the centre (32, 42) with the felt one beneath it. It is a Fill, so
    // it stays without a shadow even when the scene is not flat.
    return {rgb(0xDCD2EB),
            {
                felt(Paint::smoothRoundedRect(QRectF(18, 7, 28, 52), 6), 0x6B4E42),
                felt(Paint::smoothRoundedRect(QRectF(21.5, 12, 21, 40), 3), 0xFDF9F0),
                roundLine(u"M25 20 H38 M25 25 H35 M25 30 H39", 2, 3, 2, rgb(0xAEC39B)),
                felt(circle(26.6, 36.6, 10.8), 0xDD7A61),
                {Kind::Fill, circle(30, 40, 4), rgb(0xFFF8EA), {}},
            }};
}

SceneDrawing kids()
{
    // The thin lines come before the ellipses, which hide their upper ends: the first line starts
    // at y 30, and its ellipse reaches down to 30.5.
    return {rgb(0xFAF0CF),
            {
                felt(svg(u"M-2 52 C14 44 34 50 66 44 L66 66 L-2 66 Z"), 0xAEC39B),
                line(u"M18 30 C22 40 28 46 31 56 M32 25 C31 38 32 46 31 56 M46 30 C40 40 35 46 31 56", 1.1,
                     rgb(0x6B4E42, 0.75)),
                felt(Paint::ellipse(QRectF(10, 11.5, 16, 19)), 0xE6A29A),
                felt(Paint::ellipse(QRectF(38, 12.5, 16, 19)), 0xC7B9DC),
                felt(Paint::ellipse(QRectF(23.5, 5, 17, 20)), 0xEFC75E),
                roundLine(u"M14 17 C15 14 17 13 18.5 13 M28.5 11 C29.5 8.5 31 7.5 33 7.5 M42.5 18 C43.5 15.5 45 14.4 46.5 14.4",
                          1.6, 0, 0, rgb(0xFFF8EA, 0.85)),
            }};
}

SceneDrawing download()
{
    // The dashed lines at x 30 and 34 run within the arrow's shaft, which spans 27 to 37, so they
    // have to follow it in the list.
    return {rgb(0xC9DAB6),
            {
                felt(svg(u"M12 46 L12 54 C12 57 14 58 17 58 L47 58 C50 58 52 57 52 54 L52 46 L45 46 L45 51 L19 51 L19 46 Z"),
                     0xEEC0B8),
                felt(svg(u"M27 9 L37 9 L37 28 L45 28 L32 43 L19 28 L27 28 Z"), 0xFDF9F0),
                roundLine(u"M30 13 L30 30 M34 13 L34 30", 1.5, 2.6, 2.2, rgb(0xDD7A61)),
            }};
}

// The scene's background and pieces in drawing order, built once per process.
const SceneDrawing &sceneDrawing(FeltScene scene)
{
    // The order must agree with scene.index(), which is used unchecked as the subscript.
    // Initialising a local static is thread-safe in C++, so a first call from two threads still
    // builds the array once.
    static const std::array<SceneDrawing, 5> drawings{beach(), wedding(), recording(), kids(), download()};
    return drawings[scene.index()];
}

// The shadow of a felt piece, in grid units (it scales with the scene).
const Paint::Shadow pieceShadow{rgb(0x4A2F24, 0.38), 1.1, {0.6, 1.4}};

// One scene at the given device scale per grid unit, as an image of side × side grid units.
Paint::Picture renderScene(FeltScene scene, bool flat, bool dark, qreal unitScale)
{
    // Rounding up keeps a fractional last pixel: a scale of 1.3 gives 83.2, so 84 pixels. The
    // minimum of 1 avoids a null QImage at tiny scales.
    const int pixels = std::max(1, int(std::ceil(grid * unitScale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is returned.
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.scale(unitScale, unitScale);
        const SceneDrawing &drawing = sceneDrawing(scene);
        // The clip is set under the grid scale and keeps its place when the transform is reset for
        // felt pieces, so their shadows are cut at the rounded corners too.
        p.setClipPath(Paint::smoothRoundedRect(QRectF(0, 0, grid, grid), 11));
        p.fillRect(QRectF(0, 0, grid, grid), drawing.background);
        // Felt pieces are laid out in pixels, so their shadow layers work at any scale.
        const QTransform toPixels = QTransform::fromScale(unitScale, unitScale);
        // Radius and offset are converted along with the shape, since the layer is rendered at
        // scale 1. At 4 pixels per unit the radius 1.1 becomes 4.4 and the offset (2.4, 5.6).
        const std::array<Paint::Shadow, 1> shadows{
            Paint::Shadow{pieceShadow.color, pieceShadow.radius * unitScale, pieceShadow.offset * unitScale}};
        for (const ScenePiece &piece : drawing.pieces) {
            switch (piece.kind) {
            case Kind::Felt:
                // A flat scene skips the shadow and falls through to the plain fill, in grid
                // units. The other branch leaves the switch after restoring the transform.
                if (!flat) {
                    const QPainterPath shape = toPixels.map(piece.shape);
                    p.save();
                    p.resetTransform();
                    Paint::drawPicture(p, Paint::renderWithShadows(
                                              shape.boundingRect().adjusted(-1, -1, 1, 1), 1,
                                              [&](QPainter &layer) { layer.fillPath(shape, piece.color); }, shadows));
                    p.restore();
                    break;
                }
                [[fallthrough]];
            case Kind::Fill:
                p.fillPath(piece.shape, piece.color);
                break;
            case Kind::Stroke:
                p.strokePath(piece.shape, piece.stroke.pen(piece.color));
                break;
            }
        }
        // The stitched border comes after the pieces so that none covers it; flat scenes go
        // without.
        if (!flat) {
            const Paint::StrokeStyle frame{1.6, 4, 3, Qt::RoundCap, Qt::MiterJoin};
            p.strokePath(Paint::smoothRoundedRect(QRectF(2, 2, 60, 60), 9), frame.pen(rgb(0xFFF8EA, 0.9)));
        }
        // The dark veil goes last, dimming the border as well. Its alpha is 255 × 0.18 = 45.9,
        // rounded to 46.
        if (dark)
            p.fillRect(QRectF(0, 0, grid, grid), QColor(0, 0, 0, int(std::lround(255 * 0.18))));
    }
    // Only the image matters here: paintFeltScene places it itself and does not read the other
    // member.
    return {image, {}};
}

} // namespace

FeltScene FeltScene::forOrigin(VideoOrigin origin, qint64 index)
{
    switch (origin) {
    case VideoOrigin::whatsapp: return wedding;
    case VideoOrigin::screenRecording: return recording;
    case VideoOrigin::downloads: return download;
    case VideoOrigin::camera:
    // Camera and other have no scene of their own and go on to the choice by index below.
    case VideoOrigin::other: break;
    }
    // The lowest bit alternates the two scenes, odd giving kids. It also works for negative
    // numbers, where index % 2 would give -1.
    return (index & 1) ? kids : beach;
}

std::span<const Bead> weddingBeads()
{
    // The table has static storage, so the span stays valid for the life of the program.
    return beads;
}

void paintFeltScene(QPainter &painter, qreal width, FeltScene scene, bool flat, bool dark)
{
    if (!Paint::isDrawableSize(width, width))
        return;
    // Past the largest picture the scene is drawn at a lower resolution.
    const qreal largest = std::sqrt(qreal(Paint::maxPicturePixels)) / grid;
    // Pixels per grid unit: width 128 at device scale 2 gives 2 × 128 / 64 = 4, an image of 256
    // pixels a side. Beyond the cap, larger widths share one scale and thus one cached picture.
    const qreal unitScale = std::min(Paint::deviceScale(painter) * width / grid, largest);
    Paint::PictureKey key("feltScene");
    key.add(scene.index()).add(flat).add(dark).add(unitScale);
    const Paint::Picture picture =
        Paint::PictureCache::shared().picture(key, [&] { return renderScene(scene, flat, dark, unitScale); });
    if (picture.isNull())
        return;
    painter.save();
    // The image is drawn into a 64-unit square scaled to width, so its size on screen does not
    // depend on the resolution it was rendered at.
    painter.scale(width / grid, width / grid);
    painter.drawImage(QRectF(0, 0, grid, grid), picture.image);
    painter.restore();
}

void FeltSceneView::setSceneName(const QString &name)
{
    if (name == m_sceneName)
        return;
    m_sceneName = name;
    // The name is kept even when it matches no scene. Both fields are set before the signal, so a
    // listener sees them in agreement.
    m_scene = FeltScene::fromRawValue(name);
    emit sceneChanged();
    repaint();
}

void FeltSceneView::setFlat(bool flat)
{
    assign(m_flat, flat, &FeltSceneView::flatChanged);
}

QString FeltSceneView::forOrigin(const QString &origin, int index)
{
    // An origin that cannot be parsed gives an empty string instead of a default scene.
    const auto parsed = VideoOrigin::fromRawValue(origin);
    return parsed ? FeltScene::forOrigin(*parsed, index).rawValue() : QString();
}

void FeltSceneView::paint(QPainter &painter)
{
    if (m_scene)
        paintFeltScene(painter, width(), *m_scene, m_flat, isDark());
}

} // namespace kbl
