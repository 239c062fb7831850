#pragma once

// Keeps "queue.json" in the state folder: read at launch, rewritten after every change, deleted
// when the batch is closed. Every error is absorbed; a bad or missing file means no batch.

#include "Queue/QueueFile.h"

#include <QMutex>
#include <QString>
#include <optional>

namespace kbl {

class QueueStore final {
public:
    // The user's data folder + "/Kobalin". Creates nothing.
    static QString defaultDirectory();

    // Creates the folder (private to the user) when it is missing.
    explicit QueueStore(const QString &directory);

    QString url() const { return m_url; }

    std::optional<QueueFile> load();
    // Writes the batch atomically (mode 0600), or deletes the file when given nothing.
    void save(const std::optional<QueueFile> &batch);

    // A copy in which no item is converting any more.
    static QueueFile recovery(const QueueFile &batch);

private:
    // A file that exists but does not read as a batch is moved aside, never overwritten or
    // deleted: it may be the only record of originals that still wait to be cleared.
    bool setAsideUnreadableFile();

    QString m_url;
    QMutex m_lock;             // held for the whole of load() and save()
    bool m_fileKnownGood = false; // guarded by m_lock: the file is one we read or wrote, or absent
};

} // namespace kbl
