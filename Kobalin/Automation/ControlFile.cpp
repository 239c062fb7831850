/*
 * Opens the control file afresh for each operation and touches its content only once check() has
 * passed the open descriptor. Since the descriptor is inspected rather than the path, renaming
 * another file over the path afterwards does not change which one is emptied or read.
 * openFailure() sorts errno values into refused or unreadable for both operations.
 */
#include "Automation/ControlFile.h"

#include "WorkFolders/Descriptor.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbl::automation {

namespace {

// Non-blocking, so that opening a named pipe cannot hang the poll before the check refuses it.
constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

ControlFileError refused(const QString &path, const char *why)
{
    return {ControlFileError::Kind::refused,
            QStringLiteral("control file %1 refused: %2").arg(path, QString::fromLatin1(why))};
}

} // namespace

ControlFile::ControlFile(QString path, uid_t owner) : m_path(std::move(path)), m_owner(owner) {}

std::optional<ControlFileError> ControlFile::check(int fd) const
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return ControlFileError{ControlFileError::Kind::unreadable, QString::fromLocal8Bit(std::strerror(errno))};
    if (!S_ISREG(st.st_mode))
        return refused(m_path, "it is not a regular file");
    if (st.st_uid != m_owner)
        return refused(m_path, "it belongs to another user");
    // Mode 0644 passes, since others may read the file; 0664 is refused.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return refused(m_path, "other users can write to it");
    if (st.st_nlink > 1)
        return refused(m_path, "it has more than one hard link");
    return std::nullopt;
}

ControlFileError ControlFile::openFailure(int error) const
{
    switch (error) {
    // O_NOFOLLOW makes open() fail this way when the last part of the path is a link.
    case ELOOP:
        return refused(m_path, "it is a symbolic link");
    case EISDIR:
    case ENXIO: // a socket, or a device without its driver
        return refused(m_path, "it is not a regular file");
    default:
        return {ControlFileError::Kind::unreadable,
                QStringLiteral("control file %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(error)))};
    }
}

std::optional<ControlFileError> ControlFile::createEmpty() const
{
    // O_TRUNC is left out because the file must pass the check before its content is lost.
    files::Descriptor fd(::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | openFlags, 0600));
    if (!fd.valid())
        return openFailure(errno);
    if (auto problem = check(fd.get()))
        return problem;
    // The mode given to open() counts only for a new file, so an existing 0644 file is narrowed
    // here.
    if (::ftruncate(fd.get(), 0) != 0 || ::fchmod(fd.get(), 0600) != 0)
        return openFailure(errno);
    return std::nullopt;
}

Expected<QByteArray, ControlFileError> ControlFile::readAfter(qint64 offset, qint64 limit) const
{
    files::Descriptor fd(::open(QFile::encodeName(m_path).constData(), O_RDONLY | openFlags));
    if (!fd.valid())
        return openFailure(errno);
    if (auto problem = check(fd.get()))
        return *problem;
    QByteArray out;
    char buffer[64 * 1024];
    off_t at = off_t(offset);
    while (out.size() < limit) {
        // With a limit of 100 KiB the first call asks for 64 KiB and, if that is filled, the next
        // for 36 KiB.
        const ssize_t n = ::pread(fd.get(), buffer, size_t(std::min<qint64>(sizeof buffer, limit - out.size())), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes gathered so far are discarded with the error, so the caller must keep its old
            // offset to read them again.
            return openFailure(errno);
        }
        if (n == 0)
            return out;
        out.append(buffer, n);
        at += n;
    }
    return out;
}

} // namespace kbl::automation
