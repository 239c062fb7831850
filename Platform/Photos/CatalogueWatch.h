#pragma once

// Notices changes that other processes store in a photo library. It watches the library folder,
// the catalogue and its write-ahead journal; on any event it reads the change sequence and calls
// `changed` when the sequence moved, so that events without a change (a checkpoint, a reader
// opening the catalogue) say nothing. The sequence is read through a connection of its own that
// stays open: while it is open the journal files stay in place, so its own reads never wake it.
// Lives on the thread that made it, which needs an event loop; `changed` runs there.

#include <QFileSystemWatcher>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kbl::photos {

namespace detail {
class Catalogue;
} // namespace detail

class CatalogueWatch {
public:
    // `catalogueFile` is the library's "library.sqlite".
    CatalogueWatch(const QString &catalogueFile, std::function<void()> changed);
    ~CatalogueWatch();
    CatalogueWatch(const CatalogueWatch &) = delete;
    CatalogueWatch &operator=(const CatalogueWatch &) = delete;

private:
    void check();
    void watchWhatExists();

    const QString m_catalogueFile;
    const std::function<void()> m_changed;
    std::unique_ptr<detail::Catalogue> m_connection;
    std::optional<qint64> m_sequence;
    QFileSystemWatcher m_watcher;
};

} // namespace kbl::photos
