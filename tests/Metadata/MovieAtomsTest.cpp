/*
 * Checks how MovieAtoms walks boxes and how it reads and patches header dates, using small files
 * assembled byte by byte. The walk tests put the bytes in a QBuffer and compare the boxes found
 * with their expected offsets. The date tests write a movie into a temporary directory, run
 * setTimestamps() on it and compare the whole file with what it should be, or read the date back
 * with creationDate(). Malformed input is mostly expected to end the walk or leave the file as it
 * was without an error; a missing file or an invalid date has to be reported.
 */
#include "BoxBuilder.h"
#include "Metadata/MovieAtoms.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::test;

namespace {

// start counts from the beginning of the device, even when the walk begins further in, and size
// includes the header. A box at 16 with a 64-bit size and 40 bytes of content has headerSize 16
// and size 56.
struct Expect {
    std::string type;
    quint64 start;
    quint64 headerSize;
    quint64 size;
    bool operator==(const Expect &) const = default;
};

// Lets GoogleTest print a readable mismatch, such as mdat@16+16/56, in place of raw bytes.
std::ostream &operator<<(std::ostream &os, const Expect &e)
{
    return os << e.type << "@" << e.start << "+" << e.headerSize << "/" << e.size;
}

// to is an absolute end offset, not a length, and defaults to the end of the bytes. The EXPECT
// holds for malformed input too: a bad box shortens the list but is not an error.
std::vector<Expect> walk(const QByteArray &bytes, quint64 from = 0, std::optional<quint64> to = {})
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto atoms = MovieAtoms::atoms(buffer, from, to.value_or(quint64(bytes.size())));
    EXPECT_TRUE(atoms.hasValue());
    std::vector<Expect> out;
    if (atoms) {
        for (const auto &a : *atoms)
            out.push_back({a.type.toStdString(), a.start, a.headerSize, a.size});
    }
    return out;
}

class TempFiles : public ::testing::Test {
protected:
    // Cases in a loop share the default name, so Truncate is needed to keep bytes of a longer
    // earlier file from surviving. The data reaches the disk when file is destroyed at the end,
    // before the caller opens the path.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("clip.mov"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QTemporaryDir dir;
};

// A movie: ftyp, mdat, then moov holding mvhd and one trak per version in `trackVersions`.
QByteArray movie(int movieVersion, const std::vector<int> &trackVersions, quint64 created = 0)
{
    // The same value goes into both time fields. With n track versions the movie has 1 + 2n header
    // boxes, and an empty list leaves mvhd alone in moov.
    QByteArray moovBody = box("mvhd", headerBody(movieVersion, created, created));
    for (int v : trackVersions) {
        moovBody += box("trak", box("tkhd", headerBody(v, created, created))
                                    + box("mdia", box("mdhd", headerBody(v, created, created))
                                                      + box("hdlr", QByteArray(25, '\0'))));
    }
    return box("ftyp", "qt  " + be32(0)) + box("mdat", QByteArray(32, '\x11')) + box("moov", moovBody);
}

} // namespace

// ---- the walk ----------------------------------------------------------------------------------------

TEST(MovieAtomsWalk, FollowsSizesAndStopsQuietlyAtMalformedBoxes)
{
    const QByteArray ftyp = box("ftyp", "isom" + be32(0));  // 16 bytes
    const QByteArray bigMdat = largeBox("mdat", QByteArray(40, '\0')); // 56 bytes, 64-bit size
    const QByteArray moov = box("moov", QByteArray(8, '\0'));          // 16 bytes
    // Boxes before the bad one must still be listed. A size of 4 is smaller than the 8-byte header
    // and 15 smaller than the 16-byte one, so neither can be stepped over. In the 2^64 case, start
    // 16 plus size 2^64 - 1 wraps round to 15, which would pass a plain comparison with the end.
    // For size 0 the box takes its 8-byte header plus the 100 bytes left, 108.
    struct Case {
        const char *name;
        QByteArray bytes;
        std::vector<Expect> expected;
    } cases[] = {
        {"32- and 64-bit sizes", ftyp + bigMdat + moov,
         {{"ftyp", 0, 8, 16}, {"mdat", 16, 16, 56}, {"moov", 72, 8, 16}}},
        {"size 0 runs to the end", ftyp + boxWithSize(0, "mdat", QByteArray(100, '\0')),
         {{"ftyp", 0, 8, 16}, {"mdat", 16, 8, 108}}},
        {"size 4 ends the walk", ftyp + boxWithSize(4, "free") + moov, {{"ftyp", 0, 8, 16}}},
        {"64-bit size below 16 ends the walk", ftyp + be32(1) + "mdat" + be64(15) + moov, {{"ftyp", 0, 8, 16}}},
        {"64-bit size without its field", ftyp + be32(1) + "mdat" + be32(0), {{"ftyp", 0, 8, 16}}},
        {"box past the end", ftyp + boxWithSize(64, "moov", QByteArray(8, '\0')), {{"ftyp", 0, 8, 16}}},
        {"64-bit size past 2^64", ftyp + be32(1) + "mdat" + be64(~quint64(0)) + QByteArray(8, '\0'),
         {{"ftyp", 0, 8, 16}}},
        {"trailing bytes shorter than a header", ftyp + QByteArray(7, '\0'), {{"ftyp", 0, 8, 16}}},
        {"empty", QByteArray(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(walk(c.bytes), c.expected) << c.name;
}

TEST(MovieAtomsWalk, WalksARangeAndNamesNonAsciiTypes)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and d and a
    // are such digits.
    const QByteArray children = box("mvhd", QByteArray(4, '\0')) + boxWithSize(0, "\xA9" "day", "x");
    // The first free box takes bytes 0 to 7 and moov's header 8 to 15, so the children start at
    // 16. mvhd is 12 bytes long, which puts the second child at 28 with 8 + 1 = 9 bytes.
    const QByteArray bytes = box("free") + box("moov", children) + box("free");
    // Size 0 inside moov runs to the end of moov, not of the file.
    EXPECT_EQ(walk(bytes, 16, 16 + children.size()),
              (std::vector<Expect>{{"mvhd", 16, 8, 12}, {"????", 28, 8, 9}}));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto atoms = MovieAtoms::atoms(buffer, 16, 16 + children.size());
    ASSERT_TRUE(atoms.hasValue());
    // Must stop the test on a mismatch, since the next line indexes the second atom.
    ASSERT_EQ(atoms->size(), 2u);
    EXPECT_EQ((*atoms)[1].code, 0xA9646179u) << "the code keeps the bytes";
}

TEST(MovieAtomsWalk, HeaderBoxesOnlyWhereTheyBelong)
{
    // Of the three boxes that carry dates, tkhd counts only directly in trak, mdhd only in mdia,
    // and mvhd in moov. The stray tkhd and mdhd must be passed over, leaving four of six.
    QByteArray moovBody = box("tkhd", headerBody(0, 1, 1)) // not inside a trak
        + box("trak", box("tkhd", headerBody(0, 1, 1)) + box("mdhd", headerBody(0, 1, 1)) // mdhd outside mdia
                          + box("mdia", box("mdhd", headerBody(0, 1, 1))))
        + box("mvhd", headerBody(0, 1, 1)); // after the track: found in walk order
    // The mdat with a 64-bit size has to be skipped correctly to reach the first moov, and the
    // second moov shows that the search does not stop at one.
    const QByteArray bytes = largeBox("mdat", QByteArray(24, '\0')) + box("moov", moovBody)
        + box("moov", box("mvhd", headerBody(1, 1, 1)));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto headers = MovieAtoms::headerAtoms(buffer, quint64(bytes.size()));
    ASSERT_TRUE(headers.hasValue());
    QStringList types;
    for (const auto &a : *headers)
        types << a.type;
    EXPECT_EQ(types, (QStringList{"tkhd", "mdhd", "mvhd", "mvhd"}));
}

// ---- setTimestamps ---------------------------------------------------------------------------------

class MovieAtomsDates : public TempFiles {};

TEST_F(MovieAtomsDates, WritesEveryHeaderBoxInPlace)
{
    const QDateTime date(QDate(2021, 6, 1), QTime(12, 0), Qt::UTC);
    // Version 0 has two 32-bit time fields, 8 bytes together; version 1 has the same two numbers
    // as 64-bit fields, 16 bytes.
    const QByteArray v0 = QByteArray::fromHex("DCDBD1C0DCDBD1C0");
    const QByteArray v1 = QByteArray::fromHex("00000000DCDBD1C000000000DCDBD1C0");
    for (int version : {0, 1}) {
        const QByteArray before = movie(version, {version, version});
        const QString path = write(before);
        ASSERT_EQ(MovieAtoms::setTimestamps(path, date), std::nullopt);

        // Five boxes (mvhd, two tkhd, two mdhd) get the time fields; every other byte stays.
        QByteArray expected = before;
        const QByteArray zeros(version == 1 ? 16 : 8, '\0');
        const QByteArray patched = version == 1 ? v1 : v0;
        int count = 0;
        for (const char *type : {"mvhd", "tkhd", "mdhd"}) {
            // The search can resume one byte further on because the replacement has the same
            // length and contains no box name.
            for (qsizetype at = expected.indexOf(type); at >= 0; at = expected.indexOf(type, at + 1)) {
                // Skips the four letters of the type, then the four bytes of version and flags.
                const qsizetype fields = at + 4 + 4;
                // Guards the expectation itself: a match that is not followed by zeroed time
                // fields is not one of the boxes movie() built.
                ASSERT_EQ(expected.mid(fields, zeros.size()), zeros);
                expected.replace(fields, patched.size(), patched);
                ++count;
            }
        }
        EXPECT_EQ(count, 5);
        EXPECT_EQ(contents(path), expected) << "version " << version;

        const auto read = MovieAtoms::creationDate(path);
        ASSERT_TRUE(read.hasValue());
        EXPECT_EQ(*read, date);
    }
}

TEST_F(MovieAtomsDates, SecondsSince1904)
{
    // seconds is the full count and version0Field what a 32-bit field can hold of it, its low 32
    // bits: 2^32 becomes zero. A date before 1970 is raised to 2,082,844,800, the count for
    // 1970-01-01, and the 999 milliseconds are cut off, not rounded up.
    struct Case {
        QDateTime date;
        quint64 seconds;
        QByteArray version0Field;
    } cases[] = {
        {QDateTime(QDate(2021, 6, 1), QTime(12, 0), Qt::UTC), 3'705'393'600, QByteArray::fromHex("DCDBD1C0")},
        {QDateTime(QDate(1969, 7, 20), QTime(20, 17), Qt::UTC), 2'082'844'800, QByteArray::fromHex("7C25B080")},
        {QDateTime(QDate(2040, 2, 6), QTime(6, 28, 16), Qt::UTC), quint64{1} << 32, QByteArray::fromHex("00000000")},
        {QDateTime(QDate(2021, 6, 1), QTime(12, 0, 0, 999), Qt::UTC), 3'705'393'600, QByteArray::fromHex("DCDBD1C0")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MovieAtoms::movieSeconds(c.date), c.seconds) << c.date.toString(Qt::ISODateWithMs).toStdString();
        const QString path = write(movie(0, {}));
        ASSERT_EQ(MovieAtoms::setTimestamps(path, c.date), std::nullopt);
        const QByteArray bytes = contents(path);
        EXPECT_EQ(bytes.mid(bytes.indexOf("mvhd") + 8, 4), c.version0Field);
    }
}

TEST_F(MovieAtomsDates, NeverWritesPastABoxOrGrowsTheFile)
{
    // Each header box claims less than its time fields need; a sentinel box follows it.
    const QByteArray sentinel = box("free", QByteArray(24, '\x55'));
    // Version 0 needs 4 + 8 = 12 body bytes and version 1 needs 4 + 16 = 20, so 11 and 16 are too
    // few. The empty body does not even have a version byte. Skipping such a box counts as
    // success.
    struct Case {
        const char *name;
        QByteArray header;
    } cases[] = {
        {"version 0, body of 11 bytes", box("mvhd", headerBody(0, 0, 0, {}).left(11))},
        {"version 1, room for 32-bit fields only", box("mvhd", headerBody(1, 0, 0, {}).left(16))},
        {"body of 1 byte", box("mvhd", QByteArray(1, '\0'))},
        {"empty body", box("mvhd")},
    };
    for (const Case &c : cases) {
        // The sentinel directly follows the short header, so a write that ran over would change
        // its size field or its 0x55 bytes.
        const QByteArray before = box("moov", c.header + sentinel);
        const QString path = write(before);
        EXPECT_EQ(MovieAtoms::setTimestamps(path, QDateTime::currentDateTimeUtc()), std::nullopt) << c.name;
        EXPECT_EQ(contents(path), before) << c.name;
    }

    // A moov whose size runs past the end of the file is not walked at all.
    const QByteArray truncated = boxWithSize(400, "moov", box("mvhd", headerBody(0, 0, 0)));
    const QString path = write(truncated);
    EXPECT_EQ(MovieAtoms::setTimestamps(path, QDateTime::currentDateTimeUtc()), std::nullopt);
    EXPECT_EQ(contents(path), truncated);
}

TEST_F(MovieAtomsDates, MissingFileFailsAndIsNotCreated)
{
    const QString path = dir.filePath(QStringLiteral("absent.mov"));
    // QFile creates a missing file when opened for writing in the ordinary way, so the error alone
    // is not enough and the next line looks for a leftover.
    EXPECT_NE(MovieAtoms::setTimestamps(path, QDateTime::currentDateTimeUtc()), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(MovieAtoms::creationDate(path).hasValue());
    // The file is well formed here, which leaves the date as the only reason to fail.
    EXPECT_NE(MovieAtoms::setTimestamps(write(movie(0, {})), QDateTime()), std::nullopt) << "invalid date";
}

TEST_F(MovieAtomsDates, CreationDateOfTheFirstMovieHeader)
{
    const quint64 y2021 = 3'705'393'600;
    const QDateTime date2021(QDate(2021, 6, 1), QTime(12, 0), Qt::UTC);
    // No date is a normal answer, not an error: the outer result has a value and the optional
    // inside is empty. That goes for 1970-01-01 exactly as well, the count setTimestamps() stores
    // for earlier dates. The 11-byte mvhd is refused although its creation field, bytes 4 to 7,
    // would fit. The second movie is 60 seconds later, so taking the wrong one would show.
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"version 0", movie(0, {0}, y2021), date2021},
        {"version 1", movie(1, {1}, y2021), date2021},
        {"version 1 beyond 32 bits", box("moov", box("mvhd", headerBody(1, quint64{1} << 32, 0))),
         QDateTime(QDate(2040, 2, 6), QTime(6, 28, 16), Qt::UTC)},
        {"first of two movies", box("moov", box("mvhd", headerBody(0, y2021, 0))) + movie(0, {}, y2021 + 60), date2021},
        {"time 0", movie(0, {0}, 0), std::nullopt},
        {"1970-01-01 exactly", movie(0, {0}, 2'082'844'800), std::nullopt},
        {"no mvhd", box("moov", box("trak")), std::nullopt},
        {"mvhd body of 11 bytes", box("moov", box("mvhd", headerBody(0, y2021, 0, {}).left(11)) + box("free", be32(0))),
         std::nullopt},
        {"no moov", box("mdat", QByteArray(20, '\0')), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto date = MovieAtoms::creationDate(write(c.bytes));
        ASSERT_TRUE(date.hasValue()) << c.name;
        EXPECT_EQ(*date, c.expected) << c.name;
    }
}
