#include "Photos/CatalogueWatch.h"

#include "Photos/Catalogue.h"

#include <QFileInfo>

namespace kbl::photos {

CatalogueWatch::CatalogueWatch(const QString &catalogueFile, std::function<void()> changed)
    : m_catalogueFile(catalogueFile)
    , m_changed(std::move(changed))
    , m_connection(std::make_unique<detail::Catalogue>(catalogueFile))
{
    m_sequence = m_connection->changeSequence(); // also brings the journal files into being
    watchWhatExists();
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_watcher, [this] { check(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_watcher, [this] { check(); });
}

CatalogueWatch::~CatalogueWatch() = default;

void CatalogueWatch::watchWhatExists()
{
    // A file that was replaced or removed drops out of the watch; take up what is there now.
    const QString folder = QFileInfo(m_catalogueFile).path();
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    for (const QString &file : {m_catalogueFile, m_catalogueFile + QStringLiteral("-wal")})
        if (!m_watcher.files().contains(file) && QFileInfo(file).isFile())
            m_watcher.addPath(file);
}

void CatalogueWatch::check()
{
    watchWhatExists();
    const std::optional<qint64> now = m_connection->changeSequence();
    if (!now || now == m_sequence)
        return;
    m_sequence = now;
    m_changed();
}

} // namespace kbl::photos
