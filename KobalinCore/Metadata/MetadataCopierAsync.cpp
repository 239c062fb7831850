// The suspending forms: each runs its blocking counterpart on a worker thread.

#include "Metadata/MetadataCopier.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace kbl {

// Each future is made outside its co_await: g++ 12 destroys temporaries of a co_await expression twice.

QCoro::Task<Expected<std::vector<MetadataItem>, AtomFileError>> MetadataCopier::readItems(QString path)
{
    auto future = QtConcurrent::run([path = std::move(path)] { return readItemsBlocking(path); });
    co_return co_await future;
}

QCoro::Task<std::optional<AtomFileError>> MetadataCopier::writeItems(QString path, std::vector<MetadataItem> items)
{
    auto future = QtConcurrent::run(
        [path = std::move(path), items = std::move(items)] { return writeItemsBlocking(path, items); });
    co_return co_await future;
}

QCoro::Task<std::optional<QDateTime>> MetadataCopier::creationDate(QString assetPath, std::vector<MetadataItem> metadata,
                                                                   std::optional<QString> url)
{
    auto future = QtConcurrent::run(
        [assetPath = std::move(assetPath), metadata = std::move(metadata), url = std::move(url)] {
            return creationDateBlocking(assetPath, metadata, url);
        });
    co_return co_await future;
}

} // namespace kbl
