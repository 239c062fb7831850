/*
 * Walks the nested boxes of a movie file and reads or overwrites the dates in its header boxes.
 * One walker turns raw box headers into Atom records with absolute offsets, and the search for
 * headers goes a level down by walking the body range of a box it has found. The date functions
 * first gather the mvhd, tkhd and mdhd boxes and then work at fixed offsets inside them, so a
 * failed walk ends the call before a byte is written. I/O failures come back as values, while a
 * malformed box only cuts its own range short.
 */
#include "Metadata/MovieAtoms.h"

#include "Metadata/BoxIO.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>

namespace kbl {

using Atom = MovieAtoms::Atom;

namespace {

using box::fourcc;

constexpr quint32 kMoov = fourcc("moov");
constexpr quint32 kTrak = fourcc("trak");
constexpr quint32 kMdia = fourcc("mdia");
constexpr quint32 kMvhd = fourcc("mvhd");
constexpr quint32 kTkhd = fourcc("tkhd");
constexpr quint32 kMdhd = fourcc("mdhd");

// A single high byte turns the whole type into question marks, so two different © types look alike
// here and comparisons go through Atom::code.
QString typeText(const char *bytes)
{
    for (int i = 0; i < 4; ++i) {
        if (static_cast<unsigned char>(bytes[i]) > 0x7F)
            return QStringLiteral("????");
    }
    return QString::fromLatin1(bytes, 4);
}

AtomFileError openError(const QFile &file)
{
    return {QStringLiteral("%1: %2").arg(file.fileName(), file.errorString())};
}

} // namespace

// Each turn reads a header at an absolute offset, so visit may read elsewhere in the same file. A
// box at 100 with size 24 puts the next header at 124. Accepted boxes have at least 8 bytes and
// end inside the range, which keeps the walk moving forward and position at or below to.
std::optional<AtomFileError> MovieAtoms::forEachAtom(QIODevice &file, quint64 from, quint64 to,
                                                     const std::function<bool(const Atom &)> &visit)
{
    quint64 position = from;
    std::size_t count = 0;
    while (position <= to && to - position >= 8 && count < maxAtomsPerRange) {
        // 16 bytes cover both header forms in one read; near the end of the range fewer are asked
        // for, so a final box of just 8 bytes is still found.
        auto header = box::readAt(file, position, std::min<quint64>(16, to - position));
        if (!header)
            return header.error();
        const QByteArray &bytes = *header;
        if (bytes.size() < 8)
            break;
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        const quint32 size32 = box::be32(p);
        Atom atom;
        atom.code = box::be32(p + 4);
        atom.type = typeText(bytes.constData() + 4);
        atom.start = position;
        // Size 0 means that the box runs to the end of its range, which makes it the last one.
        if (size32 == 0) {
            atom.headerSize = 8;
            atom.size = to - position;
        } else if (size32 == 1) {
            if (bytes.size() < 16)
                break;
            atom.headerSize = 16;
            // Size 1 announces the real size in the 8 bytes after the type, and that size counts
            // all 16 header bytes.
            atom.size = box::be64(p + 8);
            if (atom.size < 16)
                break;
        } else {
            atom.headerSize = 8;
            atom.size = size32;
            if (atom.size < 8)
                break;
        }
        if (atom.size > to - position)
            break; // ends beyond the range (this also covers an end past 2^64)
        ++count;
        if (!visit(atom))
            break;
        position += atom.size;
    }
    return std::nullopt;
}

Expected<std::vector<Atom>, AtomFileError> MovieAtoms::atoms(QIODevice &file, quint64 from, quint64 to)
{
    std::vector<Atom> found;
    if (auto error = forEachAtom(file, from, to, [&](const Atom &atom) {
            found.push_back(atom);
            return true;
        }))
        return *error;
    return found;
}

Expected<std::vector<Atom>, AtomFileError> MovieAtoms::headerAtoms(QIODevice &file, quint64 fileSize)
{
    std::optional<AtomFileError> failure;
    // The boxes of one range whose type is one of `codes`; each level is collected before descending.
    auto collect = [&](quint64 from, quint64 to, std::initializer_list<quint32> codes) {
        std::vector<Atom> matching;
        // After a failure every later collect returns nothing, so the nested loops below run out
        // by themselves and need no checks of their own.
        if (!failure) {
            failure = forEachAtom(file, from, to, [&](const Atom &atom) {
                if (std::find(codes.begin(), codes.end(), atom.code) != codes.end())
                    matching.push_back(atom);
                return true;
            });
        }
        return matching;
    };

    std::vector<Atom> found;
    for (const Atom &moov : collect(0, fileSize, {kMoov})) {
        for (const Atom &child : collect(moov.bodyStart(), moov.end(), {kMvhd, kTrak})) {
            if (child.code == kMvhd) {
                found.push_back(child);
                continue;
            }
            for (const Atom &part : collect(child.bodyStart(), child.end(), {kTkhd, kMdia})) {
                if (part.code == kTkhd) {
                    found.push_back(part);
                    continue;
                }
                for (const Atom &mdhd : collect(part.bodyStart(), part.end(), {kMdhd}))
                    found.push_back(mdhd);
            }
        }
    }
    if (failure)
        return *failure;
    return found;
}

Expected<std::optional<QDateTime>, AtomFileError> MovieAtoms::creationDate(QIODevice &file, quint64 fileSize)
{
    auto headers = headerAtoms(file, fileSize);
    if (!headers)
        return headers.error();
    const Atom *mvhd = nullptr;
    for (const Atom &atom : *headers) {
        if (atom.code == kMvhd) {
            mvhd = &atom;
            break;
        }
    }
    if (!mvhd)
        return std::optional<QDateTime>{};
    // Never read past the box: a short mvhd gives no date rather than bytes of its neighbour.
    auto body = box::readAt(file, mvhd->bodyStart(), std::min<quint64>(20, mvhd->size - mvhd->headerSize));
    if (!body)
        return body.error();
    // Twelve bytes hold version, flags and the 8-byte creation time of version 1; version 0 has a
    // 4-byte time at the same offset.
    if (body->size() < 12)
        return std::optional<QDateTime>{};
    const auto *p = reinterpret_cast<const unsigned char *>(body->constData());
    const quint64 seconds = p[0] == 1 ? box::be64(p + 4) : box::be32(p + 4);
    if (seconds <= secondsFrom1904To1970)
        return std::optional<QDateTime>{};
    // For example, 2082931200 - 2082844800 = 86400, the start of the second day of 1970.
    const quint64 sinceEpoch = seconds - secondsFrom1904To1970;
    // QDateTime holds milliseconds in 64 bits; beyond that there is no date to give.
    if (sinceEpoch > quint64(std::numeric_limits<qint64>::max() / 1000))
        return std::optional<QDateTime>{};
    return std::optional<QDateTime>{QDateTime::fromSecsSinceEpoch(qint64(sinceEpoch), Qt::UTC)};
}

Expected<std::optional<QDateTime>, AtomFileError> MovieAtoms::creationDate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return openError(file);
    return creationDate(file, quint64(file.size()));
}

quint64 MovieAtoms::movieSeconds(const QDateTime &date)
{
    const qint64 sinceEpoch = date.toSecsSinceEpoch();
    return (sinceEpoch < 0 ? 0 : quint64(sinceEpoch)) + secondsFrom1904To1970;
}

std::optional<AtomFileError> MovieAtoms::setTimestamps(QIODevice &file, quint64 fileSize, const QDateTime &date)
{
    if (!date.isValid())
        return AtomFileError{QStringLiteral("invalid date")};
    const quint64 seconds = movieSeconds(date);
    // Each box keeps its version, which fixes the width of its time fields, so both widths are
    // prepared here. Creation time comes first and modification time follows directly, as in all
    // three header types.
    std::array<char, 16> wide{};
    std::array<char, 8> narrow{};
    box::putBe64(wide.data(), seconds);
    box::putBe64(wide.data() + 8, seconds);
    box::putBe32(narrow.data(), quint32(seconds));
    box::putBe32(narrow.data() + 4, quint32(seconds));

    auto headers = headerAtoms(file, fileSize);
    if (!headers)
        return headers.error();
    for (const Atom &atom : *headers) {
        // The time fields must lie inside the box; a box that claims less is not written.
        const quint64 bodySize = atom.size - atom.headerSize;
        // Even version 0 needs 12 body bytes: 4 for version and flags, 8 for the two times.
        if (bodySize < 4 + narrow.size())
            continue;
        auto version = box::readAt(file, atom.bodyStart(), 1);
        if (!version)
            return version.error();
        if (version->isEmpty())
            continue;
        const bool v1 = version->at(0) == 1;
        const qint64 length = v1 ? qint64(wide.size()) : qint64(narrow.size());
        // Version 1 needs 4 + 16 = 20 bytes, which can be checked only once the version byte is
        // known.
        if (bodySize < 4 + quint64(length))
            continue;
        if (auto error = box::writeAt(file, atom.bodyStart() + 4, v1 ? wide.data() : narrow.data(), length))
            return error;
    }
    return std::nullopt;
}

std::optional<AtomFileError> MovieAtoms::setTimestamps(const QString &path, const QDateTime &date)
{
    QFile file(path);
    // ExistingOnly makes a wrong path fail here instead of creating an empty file.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return openError(file);
    auto error = setTimestamps(file, quint64(file.size()), date);
    if (!error && !file.flush())
        error = AtomFileError{QStringLiteral("%1: %2").arg(path, file.errorString())};
    file.close();
    return error;
}

} // namespace kbl
