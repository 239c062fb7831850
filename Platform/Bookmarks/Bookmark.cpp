/*
 * Packs a path with its device and inode into bytes, and gives the path back only while it still
 * leads to that same file. The layout is 8 bytes of magic, two 64-bit big-endian numbers, then the
 * encoded path up to the end. Failures come back as an empty optional.
 */
#include "Bookmarks/Bookmark.h"

#include <QFile>
#include <QtEndian>
#include <sys/stat.h>

namespace kbl::bookmarks {

namespace {

constexpr char magic[] = "KBLBMK01"; // 8 bytes, no terminator stored
constexpr qsizetype magicSize = sizeof(magic) - 1;
// 8 + 2 * 8 = 24, the offset at which the path starts.
constexpr qsizetype headerSize = magicSize + 2 * 8;

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
};

std::optional<Identity> identityOf(const QString &path)
{
    struct stat st {};
    // stat follows symbolic links, so the identity is the target's.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

void append64(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    out.append(bytes, 8);
}

} // namespace

std::optional<QByteArray> make(const QString &path)
{
    // A relative path would depend on the working directory of a later run.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const auto identity = identityOf(path);
    if (!identity)
        return std::nullopt;
    QByteArray out(magic, magicSize);
    append64(out, identity->device);
    append64(out, identity->inode);
    out.append(QFile::encodeName(path));
    return out;
}

std::optional<QString> resolve(const QByteArray &bookmark)
{
    // At least one path byte must follow the header, which also keeps the two reads below in
    // bounds.
    if (bookmark.size() <= headerSize || !bookmark.startsWith(QByteArrayView(magic, magicSize)))
        return std::nullopt;
    const quint64 device = qFromBigEndian<quint64>(bookmark.constData() + magicSize);
    const quint64 inode = qFromBigEndian<quint64>(bookmark.constData() + magicSize + 8);
    const QByteArray encoded = bookmark.mid(headerSize);
    // A NUL would end the path early for stat, so the file checked would not be the path returned.
    if (encoded.contains('\0') || !encoded.startsWith('/'))
        return std::nullopt;
    const QString path = QFile::decodeName(encoded);
    const auto identity = identityOf(path);
    if (!identity || identity->device != device || identity->inode != inode)
        return std::nullopt;
    return path;
}

bool startAccessing(const QString &)
{
    return true;
}

void stopAccessing(const QString &) {}

} // namespace kbl::bookmarks
