/*
 * Thumbnails are answered from memory when possible; otherwise the router names the library for
 * the ref and its answer is awaited, copied into the cache and returned.
 */
#include "AppModel/ThumbnailCache.h"

#include <QPointer>

namespace kbl {

ThumbnailCache::ThumbnailCache(LibraryRouter *router, QObject *parent) : QObject(parent), m_router(router)
{
    m_cache.setMaxCost(cacheBytes);
}

ThumbnailCache::~ThumbnailCache() = default;

std::optional<QImage> ThumbnailCache::cached(const QString &id) const
{
    if (const QImage *image = m_cache.object(id))
        return *image;
    return std::nullopt;
}

QCoro::Task<std::optional<QImage>> ThumbnailCache::thumbnail(SourceRef ref, QString id)
{
    std::optional<QImage> image = cached(id);
    MediaLibrary *library = image ? nullptr : m_router->library(ref);
    if (image || !library)
        co_return image;
    // The cache object may be destroyed while the load is suspended, so m_cache is touched
    // afterwards only if this pointer still holds; the caller gets the image either way.
    QPointer<ThumbnailCache> self(this);
    auto task = library->thumbnail(ref, pixels);
    image = co_await std::move(task);
    if (image && image->isNull())
        image.reset();
    if (image && self) // the cache evicts the least recently used images beyond its size
        self->m_cache.insert(id, new QImage(*image), std::max<qsizetype>(1, image->sizeInBytes()));
    co_return image;
}

} // namespace kbl
