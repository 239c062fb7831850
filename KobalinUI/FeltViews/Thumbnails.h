#pragma once

// The square picture of a video in a list: the library's thumbnail once the thumbnails handed in
// have it, and until then, or when there is none, the felt scene of the video's origin and row.
//
//   ThumbPicture { width: 56; height: 56; kind: ThumbPicture.Video; item: model.video; index: index
//                  thumbnails: AppModel.thumbnails }
//   ThumbPicture { width: 40; height: 40; kind: ThumbPicture.Queue; item: queueItemValue }
//
// item is a VideoValue (key: SourceRef.key) or a QueueItemValue (key: its id). When the item
// becomes complete, and again whenever the key or the thumbnails change, the picture looks the key
// up in the thumbnails' cache and otherwise asks them to load it; the image shown so far stays
// until that ends. Without thumbnails it shows the scene. Only the newest request may set the image: a load that ends after the key changed is
// dropped. The look of the theme picks the corner radius, the stitched frame over an image, the
// shadow and the flat scene (thumbStyle). The shadow reaches outside the item.

#include "FeltViews/FeltScene.h"
#include "Models/VideoRecords.h"
#include "Paint/PaintedItem.h"
#include "Paint/Pictures.h"

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <optional>

Q_MOC_INCLUDE("AppModel/ThumbnailCache.h")

class QPainter;

namespace kbl {

class ThumbnailCache;

enum class ThumbKind { Video, Queue };

struct ThumbStyle {
    qreal radius = 0;
    // The dashed frame over an image; none at width 0.
    qreal stitchWidth = 0;
    qreal stitchDash = 0;
    qreal stitchGap = 0;
    Paint::Shadow shadow; // alpha 0 in the minimal look
    bool flatScene = false;
};

ThumbStyle thumbStyle(ThumbKind kind, const AppTheme &theme, qreal side);

// The picture on a side × side square at the painter's origin: the image scaled to fill it
// (its aspect ratio kept, the overflow cut) with the style's frame over it, or else the scene;
// both clipped to the style's rounded square, over the style's shadow.
void paintThumbnail(QPainter &painter, qreal side, const ThumbStyle &style, const QImage &image,
                    std::optional<FeltScene> scene, bool dark);

class ThumbPictureItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThumbPicture)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(QVariant item READ item WRITE setItem NOTIFY itemChanged FINAL)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged FINAL)
    // Where the images come from; none: the scene only.
    Q_PROPERTY(kbl::ThumbnailCache *thumbnails READ thumbnails WRITE setThumbnails NOTIFY thumbnailsChanged FINAL)
    Q_PROPERTY(QString key READ key NOTIFY keyChanged FINAL)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged FINAL)
    // The scene drawn while there is no image ("beach", …).
    Q_PROPERTY(QString scene READ sceneName NOTIFY sceneChanged FINAL)
    Q_PROPERTY(qreal radius READ radius NOTIFY styleChanged FINAL)
public:
    enum Kind { Video = int(ThumbKind::Video), Queue = int(ThumbKind::Queue) };
    Q_ENUM(Kind)

    explicit ThumbPictureItem(QQuickItem *parent = nullptr);
    ~ThumbPictureItem() override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QVariant item() const { return m_item; }
    void setItem(const QVariant &item);
    int index() const { return m_index; }
    void setIndex(int index);
    ThumbnailCache *thumbnails() const { return m_thumbnails; }
    void setThumbnails(ThumbnailCache *thumbnails);

    QString key() const { return m_key; }
    bool hasImage() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }
    QString sceneName() const { return m_scene ? m_scene->rawValue() : QString(); }
    ThumbStyle style() const { return thumbStyle(ThumbKind(m_kind), theme(), width()); }
    qreal radius() const { return style().radius; }

    void paint(QPainter &painter) override;

signals:
    void kindChanged();
    void itemChanged();
    void indexChanged();
    void thumbnailsChanged();
    void keyChanged();
    void imageChanged();
    void sceneChanged();
    void styleChanged();

protected:
    void componentComplete() override;

private:
    void updateScene();
    void updateOverflow();
    void reload();
    QCoro::Task<> load(ThumbnailCache *source, quint64 generation, SourceRef ref, QString key);
    void setImage(const QImage &image);

    Kind m_kind = Video;
    QVariant m_item;
    int m_index = 0;
    QPointer<ThumbnailCache> m_thumbnails;
    std::optional<SourceRef> m_ref;
    QString m_key;
    std::optional<VideoOrigin> m_origin;
    std::optional<FeltScene> m_scene;
    quint64 m_generation = 0; // of the newest lookup; a load of an older one is dropped
    QImage m_image;
};

} // namespace kbl
