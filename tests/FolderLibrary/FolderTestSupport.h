#pragma once

#include "../support/AwaitTask.h"

// A private home for every test (HOME, XDG_DATA_HOME, XDG_CACHE_HOME inside a temporary folder,
// and the current folder there too), file helpers, and a file-operations seam that faults chosen
// operations on chosen paths.

#include "FolderLibrary/FolderLibrary.h"
#include "MediaFixtures.h"
#include "WorkFolders/FileOperations.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace kbl::testing {

// Faults keyed by path; every other call goes to the real file system.
class FaultyFiles : public files::SystemFileOperations {
public:
    using SystemFileOperations::SystemFileOperations;

    QSet<QString> unreadable;                      // folders that cannot be listed, files that cannot be read
    QSet<QString> vanished;                        // listed, but gone when looked at
    QHash<QString, files::FileError> renameFaults; // by the path renamed
    QHash<QString, files::FileError> copyFaults;   // by the path copied
    QHash<QString, files::FileError> trashFaults;
    QHash<QString, files::FileError> removeFaults;
    QHash<QString, files::FileError> makeFolderFaults; // by the folder made
    QHash<QString, files::FileError> createFaults;     // by the file made
    std::function<void(const QString &, files::FileStatus &)> adjustStatus;

    static files::FileError error(int code) { return files::FileError::fromErrno(code); }

    // Makes `top` and all below it a volume of its own (renames still work for real).
    void separateVolume(const QString &top) { m_volumes << top; }
    // Makes `path` look like someone else's.
    void ownedByAnother(const QString &path) { m_notOurs << path; }

    std::optional<files::FileStatus> status(const QString &path) override
    {
        if (vanished.contains(path))
            return std::nullopt;
        auto status = SystemFileOperations::status(path);
        if (!status)
            return status;
        for (qsizetype i = 0; i < m_volumes.size(); ++i)
            if (path == m_volumes[i] || path.startsWith(m_volumes[i] + QLatin1Char('/')))
                status->device = otherDevice + quint64(i);
        if (m_notOurs.contains(path))
            status->owner = ::geteuid() + 1;
        if (adjustStatus)
            adjustStatus(path, *status);
        return status;
    }
    std::optional<QList<files::FolderEntry>> folderEntries(const QString &folder) override
    {
        if (unreadable.contains(folder))
            return std::nullopt;
        return SystemFileOperations::folderEntries(folder);
    }
    bool isReadable(const QString &path) override
    {
        return !unreadable.contains(path) && SystemFileOperations::isReadable(path);
    }
    std::optional<files::FileError> renameNoReplace(const QString &from, const QString &to) override
    {
        if (renameFaults.contains(from))
            return renameFaults.value(from);
        return SystemFileOperations::renameNoReplace(from, to);
    }
    std::optional<files::FileError> copyNoReplace(const QString &from, const QString &to) override
    {
        if (copyFaults.contains(from))
            return copyFaults.value(from);
        return SystemFileOperations::copyNoReplace(from, to);
    }
    std::optional<files::FileError> removeFile(const QString &path) override
    {
        if (removeFaults.contains(path))
            return removeFaults.value(path);
        return SystemFileOperations::removeFile(path);
    }
    std::optional<files::FileError> makeFolder(const QString &path, uint mode) override
    {
        if (makeFolderFaults.contains(path))
            return makeFolderFaults.value(path);
        return SystemFileOperations::makeFolder(path, mode);
    }
    std::optional<files::FileError> createNew(const QString &path, const QByteArray &contents, uint mode) override
    {
        if (createFaults.contains(path))
            return createFaults.value(path);
        return SystemFileOperations::createNew(path, contents, mode);
    }
    std::optional<files::FileError> moveToTrash(const QString &path) override
    {
        if (trashFaults.contains(path))
            return trashFaults.value(path);
        return SystemFileOperations::moveToTrash(path);
    }

private:
    static constexpr quint64 otherDevice = 0xFEED'0001;
    QStringList m_volumes;
    QSet<QString> m_notOurs;
};


class FolderTest : public ::testing::Test {
protected:
    static constexpr unsigned watchdogSeconds = 120;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        alarm(watchdogSeconds); // the default action of SIGALRM ends the process
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            m_savedEnvironment.append({name, qgetenv(name)});
        qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("home/.local/share"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheFolder()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("home/.config"))));
        QDir().mkpath(path(QStringLiteral("home")));
        m_savedFolder = QDir::currentPath();
        QDir::setCurrent(m_root); // nothing a test does may land in the build folder
    }

    void TearDown() override
    {
        QDir::setCurrent(m_savedFolder);
        for (const auto &[name, value] : m_savedEnvironment)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        alarm(0);
    }

    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    QString stateFolder() const { return path(QStringLiteral("home/.local/share/Kobalin")); }
    QString trashFolder() const { return path(QStringLiteral("home/.local/share/Trash")); }
    QString cacheFolder() const { return path(QStringLiteral("home/.cache")); }

    // Writes `bytes` bytes of noise (any parents made); answers the path.
    QString file(const QString &relative, qint64 bytes = 100, std::uint64_t seed = 1) const
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).path());
        const auto error = fixtures::writeRandomBytes(p, bytes, seed);
        EXPECT_FALSE(error) << relative.toStdString();
        return p;
    }

    QString folder(const QString &relative) const
    {
        const QString p = path(relative);
        EXPECT_TRUE(QDir().mkpath(p));
        return p;
    }

    QString clip(const QString &relative, const fixtures::ClipSpec &spec = {}) const
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).path());
        const auto error = fixtures::makeClip(p, spec);
        EXPECT_FALSE(error) << relative.toStdString() << ": " << error.value_or(QString()).toStdString();
        return p;
    }

    static QByteArray contents(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static bool exists(const QString &p) { return files::status(p).has_value(); }

    // A done item of the folder library: its original with its size, and its new file with the
    // size it was saved with.
    static QueueItem doneItem(const QString &original, const std::optional<QString> &newFile)
    {
        QueueItem item;
        item.sourceRef = SourceRef::file(original);
        item.id = item.sourceRef.key();
        item.fileName = QFileInfo(original).fileName();
        item.state = ItemState::done;
        item.sourceBytes = QFileInfo(original).size();
        if (newFile) {
            item.outputRef = OutputRef::file(*newFile);
            item.outputBytes = QFileInfo(*newFile).size();
        }
        return item;
    }

    std::unique_ptr<FolderLibrary> library(QList<FolderSource> folders = {},
                                           std::shared_ptr<files::FileOperations> files = {},
                                           FolderLibrary::ProbeFunction probe = {}) const
    {
        return std::make_unique<FolderLibrary>(
            std::move(folders), stateFolder(), FolderLibrary::Options{std::move(files), cacheFolder(), std::move(probe)});
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_savedFolder;
    QList<std::pair<const char *, QByteArray>> m_savedEnvironment;
};

} // namespace kbl::testing
