/*
 * Converts integers to and from big-endian bytes by shifting, so the host's byte order does not
 * matter, and reads or writes a byte range of a QIODevice at an absolute offset. Both device
 * functions seek first, which moves the device's position, and return failures as AtomFileError
 * values. The pointer helpers rely on the caller for a buffer of 2, 4 or 8 bytes.
 */
#pragma once

// Big-endian fields and positioned reads and writes, shared by the box walker and the metadata code.

#include "Metadata/MovieAtoms.h"

#include <QByteArray>
#include <QIODevice>
#include <limits>

namespace kbl::box {

// A box type as the big-endian 32-bit code it has in the file.
constexpr quint32 fourcc(const char (&s)[5])
{
    // Each char passes through quint8 first, since a negative char would otherwise sign-extend
    // into the higher bytes. "moov" gives 0x6D6F6F76.
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8)
        | quint32(quint8(s[3]));
}

inline quint16 be16(const unsigned char *p) { return quint16((p[0] << 8) | p[1]); }
inline quint32 be32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}
inline quint64 be64(const unsigned char *p) { return (quint64(be32(p)) << 32) | be32(p + 4); }

inline void putBe16(char *p, quint16 v)
{
    p[0] = char(v >> 8);
    p[1] = char(v);
}
inline void putBe32(char *p, quint32 v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}
inline void putBe64(char *p, quint64 v)
{
    putBe32(p, quint32(v >> 32));
    putBe32(p + 4, quint32(v));
}

inline AtomFileError deviceError(const QIODevice &device, const char *what)
{
    const QString detail = device.errorString();
    return {detail.isEmpty() ? QString::fromLatin1(what) : QStringLiteral("%1: %2").arg(QLatin1String(what), detail)};
}

// QIODevice offsets are signed 64-bit; anything above 2^63 - 1 would turn negative in the cast
// before seek().
inline bool fitsOffset(quint64 offset) { return offset <= quint64(std::numeric_limits<qint64>::max()); }

// Up to `length` bytes at `offset`; fewer (or none) at the end of the data.
inline Expected<QByteArray, AtomFileError> readAt(QIODevice &device, quint64 offset, quint64 length)
{
    if (!fitsOffset(offset) || length > quint64(std::numeric_limits<int>::max()))
        return AtomFileError{QStringLiteral("offset out of range")};
    if (!device.seek(qint64(offset)))
        return deviceError(device, "seek failed");
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    qsizetype filled = 0;
    // One read() may deliver less than was asked, so it repeats until full or until 0 bytes come.
    // Asking for 100 bytes with 30 left returns 30 without an error; callers must check the size.
    while (filled < bytes.size()) {
        const qint64 n = device.read(bytes.data() + filled, bytes.size() - filled);
        if (n < 0)
            return deviceError(device, "read failed");
        if (n == 0)
            break;
        filled += qsizetype(n);
    }
    bytes.truncate(filled);
    return bytes;
}

inline std::optional<AtomFileError> writeAt(QIODevice &device, quint64 offset, const char *data, qint64 length)
{
    if (!fitsOffset(offset))
        return AtomFileError{QStringLiteral("offset out of range")};
    if (!device.seek(qint64(offset)))
        return deviceError(device, "seek failed");
    if (device.write(data, length) != length)
        return deviceError(device, "write failed");
    return std::nullopt;
}

} // namespace kbl::box
