#pragma once

// Videos for the thumbnail cases: thumbnails of their own whose one library draws a picture for
// every file video and has none for a photo-library one.
//
//   VideoThumb { item: GalleryVideos.video("camera", 65, false, true); thumbnails: GalleryVideos.thumbnails }

#include "AppModel/ThumbnailCache.h"

#include <QObject>
#include <QTemporaryDir>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kbl::gallery {

class GalleryVideos : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(kbl::ThumbnailCache *thumbnails READ thumbnails CONSTANT FINAL)
public:
    explicit GalleryVideos(QObject *parent = nullptr);
    ~GalleryVideos() override;

    ThumbnailCache *thumbnails() const;

    // A VideoValue of the origin's raw value, `duration` seconds long; with a picture or without.
    Q_INVOKABLE QVariant video(const QString &origin, double duration, bool cloudOnly, bool withPicture) const;
    // A demonstration video (row `index` of the built-in list), optionally retitled.
    Q_INVOKABLE QVariant demoVideo(int index, const QString &title, bool cloudOnly, bool withPicture) const;
    // The same video as a QueueItemValue.
    Q_INVOKABLE QVariant queueItem(const QString &origin, bool withPicture) const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kbl::gallery
