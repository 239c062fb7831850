/*
 * Draws the square picture of a video or queue item: its thumbnail image if there is one,
 * otherwise a felt scene chosen from the item's origin and index. The item setters reduce a
 * QVariant to a source ref, a key and an origin; the origin drives the scene at once, while ref
 * and key drive reload, which takes the image from the thumbnail cache or starts a coroutine for
 * it. A generation counter ties each load to the request that started it. Painting goes through a
 * shared picture cache, keyed by what the drawing depends on.
 */
#include "FeltViews/Thumbnails.h"

#include "AppModel/ModelValues.h"
#include "AppModel/ThumbnailCache.h"
#include "Paint/Paths.h"
#include "Paint/Strokes.h"
#include "Theme/Palette.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace kbl {

ThumbStyle thumbStyle(ThumbKind kind, const AppTheme &theme, qreal side)
{
    const bool funky = theme.isFunky();
    const bool video = kind == ThumbKind::Video;
    ThumbStyle style;
    // At side 56 a video's corner radius is 14 in the flat look; the other cases scale 11 / 64, so
    // 11 at side 64.
    style.radius = video && !funky ? side * 14 / 56 : side * 11 / 64;
    if (funky) {
        style.stitchWidth = video ? 1.6 : 1.3;
        style.stitchDash = video ? 4 : 3;
        style.stitchGap = video ? 3 : 2.5;
    }
    QColor shadow = Felt::shadow.resolve(theme.appearance());
    shadow.setAlphaF(funky ? 0.3 : 0);
    style.shadow = video ? Paint::Shadow{shadow, 1.2, {0.6, 1.4}} : Paint::Shadow{shadow, 1, {0.5, 1.2}};
    style.flatScene = !funky;
    return style;
}

namespace {

void paintPicture(QPainter &painter, qreal side, const ThumbStyle &style, const QImage &image,
                  std::optional<FeltScene> scene, bool dark)
{
    const QRectF square(0, 0, side, side);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipPath(Paint::smoothRoundedRect(square, style.radius), Qt::IntersectClip);
    if (!image.isNull()) {
        const QSizeF size = image.deviceIndependentSize();
        // The larger ratio makes the image cover the whole square, and centring lets the clip trim
        // both overhanging sides equally. A 320 × 180 image on side 64 is scaled by 64 / 180 to
        // about 113.8 × 64 and starts at x ≈ -24.9.
        const qreal fill = std::max(side / size.width(), side / size.height());
        const QSizeF drawn = size * fill;
        painter.drawImage(QRectF(QPointF((side - drawn.width()) / 2, (side - drawn.height()) / 2), drawn), image);
        if (style.stitchWidth > 0) {
            const qreal inset = side * 2 / 64;
            Paint::StrokeStyle stroke{style.stitchWidth, style.stitchDash, style.stitchGap, Qt::RoundCap,
                                      Qt::MiterJoin, 10};
            QColor thread = Felt::threadCream.resolve(dark ? Appearance::Dark : Appearance::Light);
            thread.setAlphaF(thread.alphaF() * 0.9);
            // The stitch is stroked outside the rounded clip; the restore at the end brings the
            // painter's earlier clip state back.
            painter.setClipping(false);
            painter.strokePath(Paint::smoothRoundedRect(square.adjusted(inset, inset, -inset, -inset), 0.8 * style.radius),
                               stroke.pen(thread));
        }
    } else if (scene) {
        paintFeltScene(painter, side, *scene, style.flatScene, dark);
    }
    painter.restore();
}

} // namespace

void paintThumbnail(QPainter &painter, qreal side, const ThumbStyle &style, const QImage &image,
                    std::optional<FeltScene> scene, bool dark)
{
    if (!Paint::isDrawableSize(side, side))
        return;
    // Cached also without a shadow: a list showing a row again then only copies its picture.
    const qreal scale = Paint::deviceScale(painter);
    // The key has to hold every input paintPicture reads, and the shadow as well. An input left
    // out would let a picture drawn for another value be shown. An image is told apart by its
    // cacheKey, with 0 standing for no image, and -1 stands for no scene.
    Paint::PictureKey key("thumbnail");
    key.add(side).add(scale).add(style.radius).add(style.stitchWidth).add(style.stitchDash).add(style.stitchGap);
    key.add(style.shadow.color).add(style.shadow.radius).add(style.shadow.offset.x()).add(style.shadow.offset.y());
    key.add(dark).add(style.flatScene).add(image.isNull() ? qint64(0) : image.cacheKey());
    key.add(scene ? scene->index() : -1);
    const std::array shadows{style.shadow};
    const Paint::Picture picture = Paint::PictureCache::shared().picture(key, [&] {
        return Paint::renderWithShadows(QRectF(0, 0, side, side), scale,
                                        [&](QPainter &p) { paintPicture(p, side, style, image, scene, dark); },
                                        shadows);
    });
    Paint::drawPicture(painter, picture);
}

ThumbPictureItem::ThumbPictureItem(QQuickItem *parent) : PaintedItem(parent)
{
    // The style depends on both the theme and the width, so either change has to recompute it.
    connect(this, &PaintedItem::themeChanged, this, &ThumbPictureItem::updateOverflow);
    connect(this, &QQuickItem::widthChanged, this, &ThumbPictureItem::updateOverflow);
}

ThumbPictureItem::~ThumbPictureItem() = default;

void ThumbPictureItem::setKind(Kind kind)
{
    if (assign(m_kind, kind, &ThumbPictureItem::kindChanged))
        updateOverflow();
}

void ThumbPictureItem::setItem(const QVariant &item)
{
    // A variant of any other type leaves all three empty, which clears the scene and, through
    // reload, the image.
    std::optional<SourceRef> ref;
    QString key;
    std::optional<VideoOrigin> origin;
    if (item.metaType() == QMetaType::fromType<VideoValue>()) {
        const VideoItem video = item.value<VideoValue>().item();
        ref = video.ref;
        key = video.ref.key();
        origin = video.origin;
    } else if (item.metaType() == QMetaType::fromType<QueueItemValue>()) {
        const QueueItem queued = item.value<QueueItemValue>().item();
        ref = queued.sourceRef;
        key = queued.id;
        origin = queued.origin;
    }
    m_item = item;
    emit itemChanged();
    m_origin = origin;
    // Done before the early return below, since the origin can change while key and ref stay the
    // same. In that case the image and a load still under way are kept.
    updateScene();
    if (key == m_key && ref == m_ref)
        return;
    m_ref = ref;
    const bool keyChanged = key != m_key;
    m_key = key;
    // The local bool hides the signal of the same name, hence this->. Ref and key are both stored
    // by now, so a handler sees the new pair.
    if (keyChanged)
        emit this->keyChanged();
    reload();
}

void ThumbPictureItem::setIndex(int index)
{
    if (assign(m_index, index, &ThumbPictureItem::indexChanged))
        updateScene();
}

void ThumbPictureItem::setThumbnails(ThumbnailCache *thumbnails)
{
    if (thumbnails == m_thumbnails)
        return;
    m_thumbnails = thumbnails;
    emit thumbnailsChanged();
    reload();
}

void ThumbPictureItem::componentComplete()
{
    PaintedItem::componentComplete();
    updateOverflow();
    reload();
}

void ThumbPictureItem::updateScene()
{
    const std::optional<FeltScene> scene =
        m_origin ? std::optional(FeltScene::forOrigin(*m_origin, m_index)) : std::nullopt;
    if (scene == m_scene)
        return;
    m_scene = scene;
    emit sceneChanged();
    repaint();
}

void ThumbPictureItem::updateOverflow()
{
    const std::array shadows{style().shadow};
    setOverflow(Paint::shadowReach(shadows));
    emit styleChanged();
    repaint();
}

void ThumbPictureItem::reload()
{
    // Properties set while QML is still building the item start no load; componentComplete calls
    // this again once they are all in place.
    if (!isComponentComplete())
        return;
    // Counted up even when no load follows, so that a cleared or cached picture is not overwritten
    // by an older load finishing late. If load 4 is waiting when the item changes, the counter
    // becomes 5 and the result of 4 is dropped.
    const quint64 generation = ++m_generation;
    ThumbnailCache *source = m_thumbnails;
    if (!source || !m_ref) {
        setImage(QImage());
        return;
    }
    // A cached entry counts as an answer even if its image is null; the scene is then drawn and no
    // load starts.
    if (const std::optional<QImage> cached = source->cached(m_key)) {
        setImage(*cached);
        return;
    }
    load(source, generation, *m_ref, m_key);
}

// Ref and key are taken by value because the coroutine outlives the call from reload, so
// references to the members could change or dangle while it waits.
QCoro::Task<> ThumbPictureItem::load(ThumbnailCache *source, quint64 generation, SourceRef ref, QString key)
{
    // The item may be destroyed during the wait; the QPointer then turns null, and it must be
    // tested before m_generation is read.
    QPointer<ThumbPictureItem> self(this);
    auto task = source->thumbnail(std::move(ref), std::move(key));
    const std::optional<QImage> image = co_await std::move(task);
    if (self && self->m_generation == generation)
        self->setImage(image.value_or(QImage()));
}

void ThumbPictureItem::setImage(const QImage &image)
{
    // Going from no image to no image changes nothing on screen, so a failed load without a
    // picture before it causes no signal or repaint.
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    emit imageChanged();
    repaint();
}

void ThumbPictureItem::paint(QPainter &painter)
{
    paintThumbnail(painter, width(), style(), m_image, m_scene, isDark());
}

} // namespace kbl
