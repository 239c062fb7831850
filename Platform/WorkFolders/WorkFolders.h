#pragma once

// Private work folders, each on the same device as the file it is for, so that a finished file
// can be renamed into place instead of copied:
//   <cache>/Kobalin/work/kbl-XXXXXX           when the cache folder is on that device;
//   <mount root>/.kbl-work-<uid>/kbl-XXXXXX   otherwise;
//   <cache>/Kobalin/kbl-work                  the one shared fallback.
// Every folder is made 0700 and checked to be a real folder owned by the user. Removal touches
// only folders of these forms and never follows a link.

#include <QString>
#include <optional>

namespace kbl::files {

class WorkFolders {
public:
    // `cacheDirectory` empty: the user's cache folder ($XDG_CACHE_HOME, ~/.cache).
    explicit WorkFolders(QString cacheDirectory = {});

    // A new, empty folder on the device of `path` (an existing file or folder), or nothing.
    std::optional<QString> makeFolderNear(const QString &path) const;
    // The shared fallback folder, made when missing; nothing when it cannot be made private.
    std::optional<QString> sharedFolder() const;
    QString sharedFolderPath() const { return m_base + QLatin1String("/kbl-work"); }
    // Where the cache's per-call folders go.
    QString cacheWorkRoot() const { return m_base + QLatin1String("/work"); }

    // Whether `folder` has one of the forms above and is a real folder of ours in a real folder of ours.
    static bool isWorkFolder(const QString &folder);
    // Deletes a work folder and all it holds (links inside are removed, not followed), and the
    // volume's ".kbl-work-<uid>" folder when that is left empty. Anything else is left alone.
    static bool remove(const QString &folder);

private:
    QString m_base; // <cache>/Kobalin
};

// Makes `path` (and any missing parents, 0700) and answers whether it is now a real folder, not a
// link, owned by the user, with no access for anyone else.
bool ensurePrivateFolder(const QString &path);

} // namespace kbl::files
