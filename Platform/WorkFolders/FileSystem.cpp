/*
 * Wraps Linux file calls that take a path, turning each failure into an empty optional, false or a
 * FileError made from errno. An empty optional<FileError> means success, whereas an empty result
 * from status, folderEntries or tags means failure. Functions that create a file or folder let the
 * kernel refuse a taken name in the same call, so no earlier check has to hold. Nothing is kept
 * between calls.
 */
#include "WorkFolders/FileSystem.h"
#include "WorkFolders/Descriptor.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kbl::files {

namespace {

// A pointer taken from the returned temporary lasts only to the end of that expression, so
// functions that need the name twice keep the array in a variable.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Call it before anything else that could overwrite errno.
std::optional<FileError> lastError()
{
    return FileError::fromErrno(errno);
}

std::optional<QDateTime> timeOf(const struct statx_timestamp &t)
{
    // 1 s and 500,000,000 ns give 1500 ms; what is finer than a millisecond is dropped.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

// write(2) may take only part: of 100 bytes with 60 taken, the next call offers the remaining 40.
// After false, errno still tells why.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

FileError FileError::fromErrno(int code)
{
    return {code, qt_error_string(code)};
}

// Describes a link itself, not its target, so a dangling link counts as present. A missing file
// and one that cannot be looked up both give nothing.
std::optional<FileStatus> status(const QString &path)
{
    struct statx st {};
    if (path.isEmpty()
        || ::statx(AT_FDCWD, native(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return std::nullopt;
    FileStatus out;
    if (S_ISREG(st.stx_mode))
        out.kind = FileKind::regular;
    else if (S_ISDIR(st.stx_mode))
        out.kind = FileKind::directory;
    else if (S_ISLNK(st.stx_mode))
        out.kind = FileKind::symlink;
    out.size = qint64(st.stx_size);
    // Both halves in one number, so devices compare with ==: major 8, minor 1 becomes 0x800000001.
    out.device = (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
    out.inode = st.stx_ino;
    out.owner = st.stx_uid;
    // Drops the file type but keeps the sticky bit, which the Trash tests on a shared folder:
    // 0100644 becomes 0644.
    out.mode = st.stx_mode & 07777;
    // The mask tells which times the file system really supplied; without this test a missing one
    // would read as 1970.
    if (st.stx_mask & STATX_BTIME)
        out.created = timeOf(st.stx_btime);
    if (st.stx_mask & STATX_MTIME)
        out.modified = timeOf(st.stx_mtime);
    return out;
}

std::optional<QList<FolderEntry>> folderEntries(const QString &folder)
{
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(native(folder).constData()), &::closedir);
    if (!dir)
        return std::nullopt;
    QList<FolderEntry> entries;
    while (const dirent *entry = ::readdir(dir.get())) {
        const char *name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        FolderEntry out{QFile::decodeName(name), FileKind::other};
        switch (entry->d_type) {
        case DT_REG: out.kind = FileKind::regular; break;
        case DT_DIR: out.kind = FileKind::directory; break;
        case DT_LNK: out.kind = FileKind::symlink; break;
        // Some file systems leave the type out of the listing, so it is asked for separately; an
        // entry gone by then stays "other".
        case DT_UNKNOWN:
            if (const auto st = status(folder + QLatin1Char('/') + out.name))
                out.kind = st->kind;
            break;
        default: break;
        }
        entries.append(std::move(out));
    }
    // readdir gives no useful order. This one goes by character code, so "B" comes before "a" in
    // every locale.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return entries;
}

bool isReadable(const QString &path)
{
    return !path.isEmpty() && ::access(native(path).constData(), R_OK) == 0;
}

std::optional<FileError> renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    // Errors such as EEXIST or EXDEV are final; only those that can mean an unsupported flag lead
    // to the hard link. Folders cannot be hard linked, so there they fail to move.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return lastError();
    // The file system has no such rename: a hard link fails just as surely on a taken name.
    if (::link(source.constData(), target.constData()) != 0)
        return lastError();
    ::unlink(source.constData()); // both names stay when this fails; the file is at `to` either way
    return std::nullopt;
}

std::optional<FileError> copyNoReplace(const QString &from, const QString &to)
{
    Descriptor in(::open(native(from).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return lastError();
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return lastError();
    // open followed any link, and the check is made on the descriptor, so it concerns the very
    // file that is read below.
    if (!S_ISREG(st.st_mode))
        return FileError::fromErrno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

    const QByteArray target = native(to);
    Descriptor out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
    if (!out.valid())
        return lastError();
    // The code comes in by value, before close and unlink can change errno.
    const auto fail = [&](int code) {
        out.close();
        ::unlink(target.constData()); // ours: made above with O_EXCL
        return FileError::fromErrno(code);
    };

    constexpr size_t chunk = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[chunk]);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.get(), chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            break;
        if (!writeAll(out.get(), buffer.get(), n))
            return fail(errno);
    }
    // Writes may sit in memory until now, so a full or failing disk can first show here.
    if (::fsync(out.get()) != 0)
        return fail(errno);
    // close can report a late write error too. The descriptor is given up even then, so only the
    // name is left to remove.
    if (const int error = out.close()) {
        ::unlink(target.constData());
        return FileError::fromErrno(error);
    }
    return std::nullopt;
}

std::optional<FileError> removeFile(const QString &path)
{
    if (::unlink(native(path).constData()) != 0)
        return lastError();
    return std::nullopt;
}

std::optional<FileError> makeFolder(const QString &path, uint mode)
{
    if (::mkdir(native(path).constData(), mode_t(mode)) != 0)
        return lastError();
    return std::nullopt;
}

std::optional<FileError> createNew(const QString &path, const QByteArray &contents, uint mode)
{
    const QByteArray target = native(path);
    Descriptor out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(mode)));
    if (!out.valid())
        return lastError();
    int error = 0;
    // fsync is skipped after a failed write, so errno belongs to whichever step failed first.
    if (!writeAll(out.get(), contents.constData(), contents.size()) || ::fsync(out.get()) != 0)
        error = errno;
    // Closes in every case, but an earlier error wins over the one from close.
    if (const int closed = out.close(); !error)
        error = closed;
    if (!error)
        return std::nullopt;
    ::unlink(target.constData()); // ours: made above with O_EXCL
    return FileError::fromErrno(error);
}

std::variant<Descriptor, FileError> openNew(const QString &path, uint mode)
{
    Descriptor file(::open(native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(mode)));
    if (!file.valid())
        return FileError::fromErrno(errno);
    // Moved into the variant, which leaves -1 in the local, so its destructor closes nothing and
    // the caller owns the open file.
    return file;
}

// Syncs the contents first, then the folder, since a new or renamed name is an entry of the folder
// and needs its own sync. Failures are not reported.
void syncFile(const QString &path)
{
    if (Descriptor file(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)); file.valid())
        ::fsync(file.get());
    const QString folder = QFileInfo(path).absolutePath();
    if (Descriptor dir(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.valid())
        ::fsync(dir.get());
}

std::optional<QByteArray> tags(const QString &path)
{
    const QByteArray file = native(path);
    // The size is asked for first and the value read second, so it can change between the two
    // calls; three tries bound the loop.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::getxattr(file.constData(), tagsAttribute, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t read = ::getxattr(file.constData(), tagsAttribute, value.data(), size_t(value.size()));
        if (read >= 0) {
            // The value may have shrunk meanwhile: with 20 bytes announced and 12 read, the 8
            // unset ones are cut off.
            value.truncate(read);
            return value;
        }
        if (errno != ERANGE) // grew in between: ask again
            return std::nullopt;
    }
    return std::nullopt;
}

bool setTags(const QString &path, const QByteArray &value)
{
    return ::setxattr(native(path).constData(), tagsAttribute, value.constData(), size_t(value.size()), 0) == 0;
}

bool copyModificationTime(const QString &from, const QString &to)
{
    struct stat st {};
    if (::stat(native(from).constData(), &st) != 0)
        return false;
    // The access time comes first and is left alone; the modification time keeps its nanoseconds.
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    return ::utimensat(AT_FDCWD, native(to).constData(), times, 0) == 0;
}

} // namespace kbl::files
