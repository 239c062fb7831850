#pragma once

// Keeps "queue.json" in the state folder: read at launch, rewritten after every change, deleted
// when the batch is closed. Every error is absorbed; a bad or missing file means no batch.

#include "Queue/QueueFile.h"
#include "WorkFolders/FileOperations.h"

#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

namespace kbl {

class QueueStore final {
public:
    // The user's data folder + "/Kobalin". Creates nothing.
    static QString defaultDirectory();

    // Creates the folder, and any missing folder above it, 0700 when it is missing. `operations`
    // none: the system's.
    explicit QueueStore(const QString &directory, std::shared_ptr<files::FileOperations> operations = {});

    QString url() const { return m_url; }

    std::optional<QueueFile> load();
    // Writes the batch atomically (mode 0600), or deletes the file when given nothing.
    void save(const std::optional<QueueFile> &batch);

    // A copy in which no item is converting any more.
    static QueueFile recovery(const QueueFile &batch);

private:
    // The file's bytes, or nothing when it cannot be read.
    std::optional<QByteArray> read();
    // Whether the file may be replaced or deleted. A file that exists but does not decode as a
    // batch is moved aside first, and one that cannot be read at all is left as it is: either may
    // be the only record of originals that still wait to be cleared.
    bool mayReplaceFile();

    const std::shared_ptr<files::FileOperations> m_files;
    QString m_url;
    QMutex m_lock;             // held for the whole of load() and save()
    bool m_fileKnownGood = false; // guarded by m_lock: the file is one we read or wrote, or absent
};

} // namespace kbl
