#pragma once

// Box walker for ISO base media / QuickTime files, and the movie header dates it reads and patches.

#include "Json/Expected.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace kbl {

// Why a file could not be opened, sized, sought, read or written.
struct AtomFileError {
    QString message;
    bool operator==(const AtomFileError &) const = default;
};

class MovieAtoms {
public:
    MovieAtoms() = delete;

    struct Atom {
        QString type;            // four characters, or "????" when the bytes are not ASCII
        quint64 start = 0;       // file offset of the first byte
        quint64 headerSize = 0;  // 8, or 16 with a 64-bit size
        quint64 size = 0;        // whole box, header included
        quint32 code = 0;        // the four type bytes, big-endian (keeps "©day" that `type` shows as "????")

        quint64 bodyStart() const { return start + headerSize; }
        quint64 end() const { return start + size; }
        bool operator==(const Atom &) const = default;
    };

    // 1970-01-01 00:00:00 UTC in seconds since 1904-01-01 00:00:00 UTC.
    static constexpr quint64 secondsFrom1904To1970 = 2'082'844'800;

    // A walk stops after this many boxes in one range, as it does at a malformed box.
    static constexpr std::size_t maxAtomsPerRange = std::size_t{1} << 20;

    // The boxes that follow one another from `from` up to `to`. A malformed box ends the walk
    // quietly; only a failed seek or read fails.
    static Expected<std::vector<Atom>, AtomFileError> atoms(QIODevice &file, quint64 from, quint64 to);

    // Same walk without collecting: `visit` returns false to stop early.
    static std::optional<AtomFileError> forEachAtom(QIODevice &file, quint64 from, quint64 to,
                                                    const std::function<bool(const Atom &)> &visit);

    // Every mvhd of a top-level moov, tkhd of moov/trak and mdhd of moov/trak/mdia, in walk order.
    static Expected<std::vector<Atom>, AtomFileError> headerAtoms(QIODevice &file, quint64 fileSize);

    // The first movie header's creation time; nothing when it is 1970-01-01 or earlier.
    static Expected<std::optional<QDateTime>, AtomFileError> creationDate(const QString &path);
    static Expected<std::optional<QDateTime>, AtomFileError> creationDate(QIODevice &file, quint64 fileSize);

    // Writes `date` as creation and modification time of every header box, in place. A box too short
    // for its time fields is left alone; the file never grows. Nothing is rolled back on failure.
    static std::optional<AtomFileError> setTimestamps(const QString &path, const QDateTime &date);
    static std::optional<AtomFileError> setTimestamps(QIODevice &file, quint64 fileSize, const QDateTime &date);

    // Seconds since 1904 for `date`: negative times count as 1970, fractions are dropped.
    static quint64 movieSeconds(const QDateTime &date);
};

} // namespace kbl
