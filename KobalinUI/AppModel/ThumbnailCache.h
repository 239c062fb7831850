#pragma once

// The thumbnails of the videos in lists: loaded from the library that owns each video, at 160
// pixels, and kept in memory up to 64 MiB of pixels, the least recently used going first. A video
// without an image is asked for again next time. Main thread only.
//
//   ThumbPicture { thumbnails: AppModel.thumbnails; item: model.video }

#include "Library/MediaLibrary.h"
#include "Models/VideoRecords.h"

#include <QCache>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kbl {

class ThumbnailCache final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's thumbnails come from its app model.")

public:
    static constexpr qint64 cacheBytes = 64LL * 1024 * 1024;
    static constexpr qint64 pixels = 160;

    explicit ThumbnailCache(LibraryRouter *router, QObject *parent = nullptr);
    ~ThumbnailCache() override;

    std::optional<QImage> cached(const QString &id) const;
    // The cached image of `id`, else the image of `ref` from its library, kept under `id`.
    QCoro::Task<std::optional<QImage>> thumbnail(SourceRef ref, QString id);

private:
    LibraryRouter *const m_router;
    QCache<QString, QImage> m_cache;
};

} // namespace kbl
