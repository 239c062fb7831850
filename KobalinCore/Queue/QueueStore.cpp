/*
 * Loads, saves and deletes the batch file under one lock, and remembers whether what lies on disk
 * may be overwritten. load sets that flag from what it found; save asks mayReplaceFile first,
 * which reads the file again while the flag is unset. read and mayReplaceFile expect the lock to
 * be held and must not take it, since QMutex is not recursive.
 */
#include "Queue/QueueStore.h"

#include "Files/SetAside.h"
#include "Files/StateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace kbl {

namespace {

std::optional<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll gives back what it got before an error, so without this test a cut-off text could
    // pass for the whole file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

QString QueueStore::defaultDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) // never a shared name in the common temporary folder
        return QDir::tempPath() + QStringLiteral("/Kobalin-") + QString::number(::getuid());
    return base + QStringLiteral("/Kobalin");
}

QueueStore::QueueStore(const QString &directory, std::shared_ptr<files::FileOperations> operations)
    : m_files(operations ? std::move(operations) : std::make_shared<files::SystemFileOperations>())
    , m_url(QDir(directory).filePath(QStringLiteral("queue.json")))
{
    files::makeMissingFolders(QDir(directory).absolutePath(), *m_files);
}

std::optional<QByteArray> QueueStore::read()
{
    if (!m_files->isReadable(m_url))
        return std::nullopt;
    return readWhole(m_url);
}

std::optional<QueueFile> QueueStore::load()
{
    QMutexLocker locker(&m_lock);
    const auto bytes = read();
    if (!bytes) {
        // Nothing could be read, which is harmless only if there is no file; an existing one must
        // not be overwritten blindly.
        m_fileKnownGood = !QFileInfo::exists(m_url);
        return std::nullopt;
    }
    auto decoded = QueueFile::decode(*bytes);
    m_fileKnownGood = decoded.hasValue();
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

bool QueueStore::mayReplaceFile()
{
    if (m_fileKnownGood || !QFileInfo::exists(m_url))
        return true;
    const auto bytes = read();
    if (!bytes)
        return false;
    // The file may have become readable since load, or load was not called; a batch that decodes
    // may be replaced.
    if (QueueFile::decode(*bytes))
        return true;
    return setAsideUnreadable(m_url);
}

void QueueStore::save(const std::optional<QueueFile> &batch)
{
    QMutexLocker locker(&m_lock);
    if (!mayReplaceFile())
        return; // the file on disk stays until it reads or is set aside
    if (!batch) {
        QFile::remove(m_url);
        m_fileKnownGood = true;
        return;
    }
    const auto bytes = batch->encode();
    if (!bytes)
        return; // the previous file stays as it was
    if (files::writePrivateFile(m_url, *bytes))
        m_fileKnownGood = true;
}

QueueFile QueueStore::recovery(const QueueFile &batch)
{
    QueueFile copy = batch;
    // The loop changes the copy's own list; QList detaches on write, so the caller's batch keeps
    // its states.
    for (QueueItem &item : copy.items)
        if (item.state == ItemState::converting)
            item.state = ItemState::waiting;
    return copy;
}

} // namespace kbl
