/*
 * Makes sample video values for QML and answers their thumbnail requests with a painted picture,
 * so no video file has to exist. The kind of SourceRef an item carries settles the result: a file
 * ref gets the painting, a photos ref gets no image. The withPicture argument picks that kind.
 * Items travel to QML as values, while the thumbnail cache, its router and the one library live
 * together in Parts for as long as the GalleryVideos object does.
 */
#include "GalleryVideos.h"

#include "AppModel/ModelValues.h"
#include "Demo/DemoLibrary.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kbl::gallery {

namespace {

// A wide evening picture: sky, sun, hills; what a camera video's first frame might look like.
QImage picture(qint64 maxPixels)
{
    // maxPixels is the width, the longer side, and the height follows at 16:9 in whole pixels: 320
    // gives 320 × 180.
    const int w = int(maxPixels), h = int(maxPixels * 9 / 16);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x3B5BA5));
    // The last stop lies at 0.6, so the sky keeps this colour from there down to the bottom edge.
    sky.setColorAt(0.6, QColor(0xF2A65A));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFE28A));
    p.drawEllipse(QPointF(w * 0.68, h * 0.55), h * 0.14, h * 0.14);
    p.setBrush(QColor(0x2F5233));
    QPainterPath hills;
    hills.moveTo(0, h);
    hills.lineTo(0, h * 0.7);
    hills.cubicTo(w * 0.3, h * 0.5, w * 0.5, h * 0.85, w, h * 0.62);
    hills.lineTo(w, h);
    p.drawPath(hills);
    return image;
}

// Claims whatever ref it is asked about, so one library is enough for the router. Apart from
// thumbnail() the overrides answer at once with empty or zero results, and save() hands the work
// path straight back as the output.
class PictureLibrary final : public MediaLibrary {
public:
    bool owns(const SourceRef &) const override { return true; }
    QCoro::Task<Expected<QList<VideoItem>, LibraryError>> scan(qint64, std::function<void(qint64)>) override
    {
        co_return QList<VideoItem>{};
    }
    QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem) override
    {
        co_return PreparedSource(QString());
    }
    QString workURL(const QueueItem &, const QString &) override { return {}; }
    QCoro::Task<Expected<OutputRef, LibraryError>> save(QString work, QueueItem) override
    {
        co_return OutputRef::file(work);
    }
    QCoro::Task<Expected<ClearedOutputs, LibraryError>> clearOriginals(QList<QueueItem>, OriginalsChoice, ClearedItem) override
    {
        co_return ClearedOutputs{};
    }
    qint64 freeSpace(const QueueItem &) override { return 0; }
    std::optional<VolumeID> spaceVolume(const QueueItem &) override { return std::nullopt; }
    std::optional<VolumeID> volumeFreedByClearing(const QueueItem &, OriginalsChoice) override { return std::nullopt; }
    void removeWorkFiles() override {}
    QCoro::Task<std::optional<QImage>> thumbnail(SourceRef ref, qint64 maxPixels) override
    {
        // The kind of the ref decides alone; its path is not opened, so a made-up one will do.
        if (ref.isFile())
            co_return picture(maxPixels);
        co_return std::nullopt;
    }
};

VideoItem sample(const QString &origin, double duration, bool cloudOnly, bool withPicture)
{
    // The count outlives the call, so two calls with the same arguments still give different refs:
    // gallery-1, then gallery-2.
    static int made = 0;
    const QString name = QStringLiteral("gallery-%1").arg(++made);
    VideoItem item;
    item.ref = withPicture ? SourceRef::file(QStringLiteral("/gallery/") + name + QStringLiteral(".mov"))
                           : SourceRef::photos(name);
    item.title = name;
    item.fileName = name + QStringLiteral(".mov");
    // A raw value that matches no origin becomes `other`, so a misspelt name in QML still yields a
    // video.
    item.origin = VideoOrigin::fromRawValue(origin).value_or(VideoOrigin::other);
    item.facts.duration = duration;
    item.isCloudOnly = cloudOnly;
    return item;
}

} // namespace

// The order of the members matters: the router takes the library's address and the cache the
// router's, and destruction runs the other way round.
struct GalleryVideos::Parts {
    PictureLibrary library;
    LibraryRouter router{{&library}};
    ThumbnailCache thumbnails{&router};
};

GalleryVideos::GalleryVideos(QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>()) {}

// Defined here because unique_ptr can delete Parts only where the type is complete.
GalleryVideos::~GalleryVideos() = default;

ThumbnailCache *GalleryVideos::thumbnails() const { return &m_parts->thumbnails; }

QVariant GalleryVideos::video(const QString &origin, double duration, bool cloudOnly, bool withPicture) const
{
    return QVariant::fromValue(VideoValue(sample(origin, duration, cloudOnly, withPicture)));
}

QVariant GalleryVideos::demoVideo(int index, const QString &title, bool cloudOnly, bool withPicture) const
{
    const QList<VideoItem> demo = DemoLibrary::items(false);
    // An index out of range takes the nearest end: with five rows, 9 gives row 4 and -1 gives row
    // 0. The list must hold at least one row.
    VideoItem item = demo.at(std::clamp(index, 0, int(demo.size()) - 1));
    // The part of the key after its last slash; a key without a slash is taken whole.
    const QString name = item.ref.key().section(QLatin1Char('/'), -1);
    item.ref = withPicture ? SourceRef::file(QStringLiteral("/gallery/demo-") + name) : SourceRef::photos(name);
    if (!title.isEmpty())
        item.title = title;
    item.isCloudOnly = cloudOnly;
    return QVariant::fromValue(VideoValue(item));
}

QVariant GalleryVideos::queueItem(const QString &origin, bool withPicture) const
{
    // Makes a new sample, 30 seconds long and not cloud-only, so its ref differs from that of an
    // earlier video() call with the same origin.
    return QVariant::fromValue(
        QueueItemValue(QueueItem(sample(origin, 30, false, withPicture), ConversionSettings::defaults())));
}

} // namespace kbl::gallery
