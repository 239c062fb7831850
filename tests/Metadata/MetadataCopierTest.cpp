/*
 * Checks which metadata items MetadataCopier carries into a new file, and how it finds a creation
 * date and a place in the old one. The first tests pass it item lists built in memory and go
 * through tables of cases. The fixture's tests write tiny movie files, boxes without any media,
 * and go through the functions that read and write files. Dates without a zone are expected as
 * Europe/Berlin time, so those cases depend on the time zone the tests run in.
 */
#include "BoxBuilder.h"
#include "ItemPrinter.h"
#include "Metadata/MetadataCopier.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::test;

namespace {

const QByteArray kCreation = "com.apple.quicktime.creationdate";
const QByteArray kLocation = "com.apple.quicktime.location.ISO6709";

// Builds an item as UTF-8 text without a locale. A value of nullopt stands for an item that is
// present but has no readable value, which several cases tell apart from an empty string.
MetadataItem item(const char *space, const QByteArray &key, std::optional<QByteArray> value,
                  std::optional<QString> tag = {})
{
    return {QString::fromLatin1(space), key, std::move(value), MetadataDataType::utf8, std::move(tag), std::nullopt};
}
MetadataItem mdta(const QByteArray &key, std::optional<QByteArray> value, std::optional<QString> tag = {})
{
    return item("mdta", key, std::move(value), std::move(tag));
}
MetadataItem udta(const char *code, const QByteArray &value) { return item("udta", QByteArray("\xA9") + code, value); }
MetadataItem itsk(const char *code, const QByteArray &value) { return item("itsk", QByteArray("\xA9") + code, value); }

// The items writerMetadata adds, as it makes them.
MetadataItem added(const QByteArray &key, const QByteArray &value) { return mdta(key, value, QStringLiteral("und")); }

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The search functions take loaded items, not raw ones, so their tests pass each list through the
// copier's own loading step first.
std::vector<MetadataCopier::Loaded> loaded(const std::vector<MetadataItem> &items)
{
    return MetadataCopier::load(items);
}

} // namespace

// ---- writerMetadata ----------------------------------------------------------------------------------

TEST(MetadataCopierWriter, WhichItemsAreCarriedOver)
{
    // The expected lists are compared with their order: copied items first, in source order, then
    // a date and a place if these were missing. Nearly every expected item carries the tag "und",
    // since that is what an item without a language gets.
    struct Case {
        const char *name;
        std::vector<MetadataItem> source;
        std::vector<MetadataItem> expected;
    } cases[] = {
        {"software and encoder items are dropped",
         {mdta("com.apple.quicktime.software", "16.1"), mdta("com.example.encoder", "x"),
          mdta("com.example.Encoder", "kept: the test is case-sensitive"), mdta("com.apple.quicktime.make", "Maker")},
         {mdta("com.example.Encoder", "kept: the test is case-sensitive", QStringLiteral("und")),
          mdta("com.apple.quicktime.make", "Maker", QStringLiteral("und"))}},
        {"other key spaces are not copied, but give the date and the place",
         {udta("nam", "title"), udta("day", "2019-07-04T10:00:00+0200"), udta("xyz", "+48.8577+002.2950/"),
          itsk("nam", "album title")},
         {added(kCreation, "2019-07-04T10:00:00+0200"), added(kLocation, "+48.8577+002.2950/")}},
        {"the first of two items with one identifier is copied",
         {mdta("com.example.a", "first"), mdta("com.example.a", "second")},
         {mdta("com.example.a", "first", QStringLiteral("und"))}},
        {"when the first has no value, the second is copied",
         {mdta("com.example.a", std::nullopt), mdta("com.example.a", "second")},
         {mdta("com.example.a", "second", QStringLiteral("und"))}},
        {"a language tag is kept, a missing one becomes und",
         {mdta("com.example.fr", "bonjour", QStringLiteral("fr")), mdta("com.example.none", "hello")},
         {mdta("com.example.fr", "bonjour", QStringLiteral("fr")),
          mdta("com.example.none", "hello", QStringLiteral("und"))}},
        {"copied date and place are not added again; copied items keep source order",
         {mdta(kLocation, "+1.5+2.5/"), mdta("com.example.b", "b"), mdta(kCreation, "2020-01-01T00:00:00Z"),
          udta("day", "2019-07-04T10:00:00+0200")},
         {mdta(kLocation, "+1.5+2.5/", QStringLiteral("und")), mdta("com.example.b", "b", QStringLiteral("und")),
          mdta(kCreation, "2020-01-01T00:00:00Z", QStringLiteral("und"))}},
        {"added items come after the copied ones, date before place",
         {udta("xyz", "+48.8577+002.2950/"), mdta("com.example.b", "b"), itsk("day", "2018-01-02T03:04:05Z")},
         {mdta("com.example.b", "b", QStringLiteral("und")), added(kCreation, "2018-01-02T03:04:05Z"),
          added(kLocation, "+48.8577+002.2950/")}},
        {"a QuickTime date without a value falls back to user data",
         {mdta(kCreation, std::nullopt), udta("day", "2019-07-04T10:00:00+0200")},
         {added(kCreation, "2019-07-04T10:00:00+0200")}},
        {"the date is added as found, not parsed", {udta("day", "2019")}, {added(kCreation, "2019")}},
        {"a place that is not ISO 6709 is not added", {udta("xyz", "Paris")}, {}},
        {"nothing", {}, {}},
    };
    // The name of the case goes into the failure message, as the loop would otherwise not show
    // which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(MetadataCopier::writerMetadata(c.source, QStringLiteral("mp4")), c.expected) << c.name;
}

TEST(MetadataCopierWriter, KeepsTypeAndLocale)
{
    // A value that is not text: its bytes, type code and locale must pass through unchanged, and
    // only the missing language tag is filled in.
    MetadataItem count{"mdta", "com.example.count", QByteArray::fromHex("0201"), 22, std::nullopt, QStringLiteral("de_DE")};
    const auto out = MetadataCopier::writerMetadata({count});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].dataType, 22u);
    EXPECT_EQ(out[0].value, QByteArray::fromHex("0201"));
    EXPECT_EQ(out[0].locale, QStringLiteral("de_DE"));
    EXPECT_EQ(out[0].extendedLanguageTag, QStringLiteral("und"));
    // The container type does not change the list.
    for (const char *type : {"mov", "mp4", "m4v"})
        EXPECT_EQ(MetadataCopier::writerMetadata({count}, QString::fromLatin1(type)), out);
}

// ---- firstString and locationString ----------------------------------------------------------------

TEST(MetadataCopierSearch, FirstString)
{
    // The search goes in stages: the identifiers in this order, then the common keys, then any
    // string that looks like an internet date. In the second identifier "%A9" is the escaped first
    // byte of the user data code.
    const QStringList keys{"creationDate"};
    const QStringList ids{"mdta/com.apple.quicktime.creationdate", "udta/%A9day"};
    // The second case shows the rule within a stage: the first creation date is empty, so its
    // identifier is given up, "second" is never tried and the user data wins. The last stage is
    // stricter than parseDate: it refuses fractional seconds, which parseDate accepts.
    struct Case {
        const char *name;
        std::vector<MetadataItem> items;
        std::optional<QString> expected;
    } cases[] = {
        {"identifiers in the order given",
         {udta("day", "from user data"), mdta(kCreation, "from metadata")}, QStringLiteral("from metadata")},
        {"only the first item of an identifier counts",
         {mdta(kCreation, ""), mdta(kCreation, "second"), udta("day", "user data")}, QStringLiteral("user data")},
        {"then common keys", {itsk("day", "release")}, QStringLiteral("release")},
        {"then any string that reads as an internet date",
         {mdta("com.example.other", "2023-05-01T12:34:56Z")}, QStringLiteral("2023-05-01T12:34:56Z")},
        {"a date alone is too short", {mdta("com.example.other", "2023-05-01")}, std::nullopt},
        {"fractional seconds are not the default form",
         {mdta("com.example.other", "2023-05-01T12:34:56.789Z")}, std::nullopt},
        {"shape without a date", {mdta("com.example.other", "2023-13-01T12:34:56Z")}, std::nullopt},
        {"numbers give their text", {MetadataItem{"mdta", kCreation, QByteArray("\x01"), 21, {}, {}}}, QStringLiteral("1")},
        {"nothing", {mdta(kCreation, std::nullopt)}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MetadataCopier::firstString(loaded(c.items), keys, ids), c.expected) << c.name;
}

TEST(MetadataCopierSearch, LocationString)
{
    // The same one-try rule holds for places. With "nowhere" as the first metadata location, the
    // valid "+2+2/" behind it is passed over and "+1+1/" from the user data is taken.
    struct Case {
        const char *name;
        std::vector<MetadataItem> items;
        std::optional<QString> expected;
    } cases[] = {
        {"QuickTime metadata first", {udta("xyz", "+1+1/"), mdta(kLocation, "+2+2/")}, QStringLiteral("+2+2/")},
        {"user data when the first metadata location is no place",
         {mdta(kLocation, "nowhere"), mdta(kLocation, "+2+2/"), udta("xyz", "+1+1/")}, QStringLiteral("+1+1/")},
        {"then any value of that shape", {itsk("nam", "+3.5-4.25/")}, QStringLiteral("+3.5-4.25/")},
        {"none", {udta("xyz", "48.8577+002.2950/")}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MetadataCopier::locationString(loaded(c.items)), c.expected) << c.name;
}

TEST(MetadataCopierSearch, IsISO6709)
{
    // A place needs a sign at the start, a slash at the end and at least two finite numbers
    // between. Only the form is checked, not the range: "+1e3+2/" passes although 1000 is no
    // latitude. A third number, as in "+37.3318-122.0312+011.000/", is allowed, but a trailing
    // reference system name is not.
    struct Case {
        const char *text;
        bool expected;
    } cases[] = {
        {"+48.8577+002.2950/", true},
        {"+37.3318-122.0312+011.000/", true},
        {"-12-7/", true},
        {"+1e3+2/", true},
        {"48.8577+002.2950/", false},
        {"+48.8577+002.2950", false},
        {"+48.8577/", false},
        {"+48.8577+/", false},
        {"+48.8577++002.2950/", true}, // empty pieces are left out
        {"+48.8577+002.2950CRSWGS_84/", false},
        {"+nan+inf/", false},
        {"+1 +2/", false},
        {"+/", false},
        {"/", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MetadataCopier::isISO6709(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// ---- parseDate ---------------------------------------------------------------------------------------

TEST(MetadataCopierDates, ParseDate)
{
    // TZ is Europe/Berlin (CEST in May).
    struct Case {
        // With a "T" the text must name its zone, and the offset is taken off: 10:00 at +0200 is
        // 08:00 UTC, 10:00 at -03:30 is 13:30. With a space there is no zone and local time
        // applies, so 08:00 gives 06:00 UTC in May but 07:00 in January.
        const char *text;
        // Impossible dates such as 30 February must give nothing rather than roll over into March,
        // and text after the zone makes the whole string fail.
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2023-05-01T12:34:56Z", utc(2023, 5, 1, 12, 34, 56)},
        {"2023-05-01T12:34:56.789Z", utc(2023, 5, 1, 12, 34, 56, 789)},
        {"2023-05-01T12:34:56.7+01:00", utc(2023, 5, 1, 11, 34, 56, 700)},
        {"2019-07-04T10:00:00+0200", utc(2019, 7, 4, 8, 0)},
        {"2019-07-04T10:00:00-03:30", utc(2019, 7, 4, 13, 30)},
        {"2023-05-01 08:00:00", utc(2023, 5, 1, 6, 0)},
        {"2023-01-01 08:00:00", utc(2023, 1, 1, 7, 0)},
        {"2023/05/01", std::nullopt},
        {"2023-05-01", std::nullopt},
        {"2023-05-01T12:34:56", std::nullopt},
        {"2023-02-30T00:00:00Z", std::nullopt},
        {"2023-05-01T24:00:00Z", std::nullopt},
        {"2023-05-01T12:34:56Zjunk", std::nullopt},
        {"2023-05-01T12:34:56.Z", std::nullopt},
        {"", std::nullopt},
    };
    // QDateTime compares moments, not zones, so the parsed value may be held in another zone than
    // the expected UTC one.
    for (const Case &c : cases)
        EXPECT_EQ(MetadataCopier::parseDate(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// ---- creationDate ------------------------------------------------------------------------------------

class MetadataCopierCreationDate : public ::testing::Test {
protected:
    // Writes a file into the test's folder and returns its path. The QFile closes as the function
    // returns, so the bytes are on disk before a caller reads them; an existing file of that name
    // is replaced.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // A movie with nothing but a header, plus the boxes in `more`. Both header times are the same,
    // and version 0 stores them in 32 bits, so a time must stay below 4,294,967,296.
    static QByteArray movie(quint64 headerTime, const QByteArray &more = {})
    {
        return box("moov", box("mvhd", headerBody(0, headerTime, headerTime)) + more);
    }
    QTemporaryDir dir;
    // Header times count seconds from the start of 1904: 2,082,844,800 up to 1970, then
    // 1,622,548,800 more.
    const quint64 header2021 = 3'705'393'600; // 2021-06-01T12:00:00Z
};

TEST_F(MetadataCopierCreationDate, FirstSourceThatGivesADate)
{
    // Holds two dates on purpose, 2018 in the user data and 2021 in the header, so the result
    // shows which one was used.
    const QString assetWithDate = write(
        "asset.mov", movie(header2021, box("udta", userText("day", "2018-03-04T05:06:07Z", packedLanguage("und")))));
    // Its date is found as text, but a bare year does not parse, so the search has to move on to
    // the next source instead of stopping here.
    const QString assetUnparsable
        = write("unparsable.mov", movie(header2021, box("udta", userText("day", "2018", packedLanguage("und")))));
    const QString headerOnly = write("header.mov", movie(header2021));
    const QString missing = dir.filePath(QStringLiteral("missing.mov"));
    // Not the first item, and in the form without a zone: 04:05:06 in Berlin's winter time is
    // 03:05:06 UTC.
    const std::vector<MetadataItem> metadata{mdta("com.example.x", "y"), mdta(kCreation, "2020-02-03 04:05:06")};

    // Each row takes away the source that won before it: the asset's own date, then the metadata
    // passed in, then the movie header at the URL. In the header row the metadata date "2019" is
    // there but does not parse, so it does not block the header.
    struct Case {
        const char *name;
        QString asset;
        std::vector<MetadataItem> metadata;
        std::optional<QString> url;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"the asset's own creation date", assetWithDate, metadata, headerOnly, utc(2018, 3, 4, 5, 6, 7)},
        {"the metadata when the asset's date does not read", assetUnparsable, metadata, headerOnly,
         utc(2020, 2, 3, 3, 5, 6)},
        {"the movie header", missing, {mdta(kCreation, "2019")}, headerOnly, utc(2021, 6, 1, 12, 0)},
        {"nothing without a URL", missing, {}, std::nullopt, std::nullopt},
        {"nothing for a missing file", missing, {}, missing, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MetadataCopier::creationDateBlocking(c.asset, c.metadata, c.url), c.expected) << c.name;
}

TEST_F(MetadataCopierCreationDate, FileDatesWhenTheHeaderHasNone)
{
    // Both values mean that no time was set: zero is the start of 1904, and the second is the
    // start of 1970, which a zero Unix time turns into.
    for (quint64 headerTime : {quint64{0}, MovieAtoms::secondsFrom1904To1970}) {
        const QString path = write("old.mov", movie(headerTime));
        const QDateTime modified = utc(2001, 9, 9, 1, 46, 40);
        {
            // The inner block closes the file before the copier opens it. The time is set after
            // the content is written, since writing would move it to now, and setFileTime needs an
            // open file.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        // Birth time, where the file system keeps one, is now: the modification time is earlier.
        EXPECT_EQ(MetadataCopier::creationDateBlocking(path, {}, path), modified) << headerTime;
    }
}

TEST_F(MetadataCopierCreationDate, AsyncForms)
{
    // The item refers to its name by number: entry 1 of ilst belongs to the first name in keys.
    // The header says 2021, so a 2022 result proves that the item was used.
    const QString path = write("asset.mov", movie(header2021, box("meta", handler("mdta") + keys({kCreation})
                                                                      + box("ilst", keyedItem(1, data(1, "2022-02-02T02:02:02Z"))))));
    // waitFor needs a default-constructible result: unwrap the Expected inside a coroutine.
    auto read = [](QString p) -> QCoro::Task<std::optional<std::vector<MetadataItem>>> {
        // The path is a parameter by value, so it lives in the coroutine's own frame and outlasts
        // the caller's temporary while the task is suspended.
        auto items = co_await MetadataCopier::readItems(std::move(p));
        co_return items ? std::optional(*items) : std::nullopt;
    };
    const auto items = QCoro::waitFor(read(path));
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(QCoro::waitFor(MetadataCopier::creationDate(path, *items, path)), utc(2022, 2, 2, 2, 2, 2));
    EXPECT_EQ(QCoro::waitFor(read(dir.filePath(QStringLiteral("none.mov")))), std::nullopt);

    const std::vector<MetadataItem> written{mdta("com.example.a", "b", QStringLiteral("und"))};
    // No error comes back as nullopt. The item goes in with the tag "und" and is read back below
    // without a tag, so an undetermined language counts as none.
    EXPECT_EQ(QCoro::waitFor(MetadataCopier::writeItems(path, written)), std::nullopt);
    // The written set replaces the file's earlier QuickTime metadata.
    EXPECT_EQ(QCoro::waitFor(read(path)), std::optional(std::vector<MetadataItem>{mdta("com.example.a", "b")}));
}

TEST_F(MetadataCopierCreationDate, ProbeReport)
{
    // One item of each origin: a binary cover in the QuickTime metadata, which is copied, and a
    // place in the user data, which has to be added under its QuickTime name.
    const QString path = write(
        "probe.mov", box("ftyp", "qt  " + be32(0))
                         + movie(header2021, box("udta", userText("xyz", "+48.8577+002.2950/", packedLanguage("und")))
                                                 + box("meta", handler("mdta") + keys({"com.example.cover"})
                                                                   + box("ilst", keyedItem(1, data(13, "\xFF\xD8"))))));
    const QJsonObject report = MetadataCopier::probeReport(path);
    // None of the items gives a date, so this one comes from the movie header.
    EXPECT_EQ(report.value("creationDate").toString(), QStringLiteral("2021-06-01T12:00:00Z"));
    EXPECT_FALSE(report.contains("error"));
    const QJsonArray items = report.value("items").toArray();
    // The list a new file would get: the copied cover first, then the added place. The header's
    // date is reported above but does not become an item.
    ASSERT_EQ(items.size(), 2);
    const QJsonObject cover = items[0].toObject();
    EXPECT_EQ(cover.value("identifier").toString(), QStringLiteral("mdta/com.example.cover"));
    EXPECT_EQ(cover.value("keySpace").toString(), QStringLiteral("mdta"));
    EXPECT_EQ(cover.value("type").toString(), QStringLiteral("JPEG"));
    EXPECT_EQ(cover.value("typeCode").toInt(), 13);
    // Bytes that are not text are given as base64 only: FF D8 becomes "/9g=", and there is no
    // plain value beside it.
    EXPECT_EQ(cover.value("valueBase64").toString(), QStringLiteral("/9g="));
    EXPECT_FALSE(cover.contains("value"));
    EXPECT_EQ(cover.value("extendedLanguageTag").toString(), QStringLiteral("und"));
    const QJsonObject place = items[1].toObject();
    EXPECT_EQ(place.value("key").toString(), QStringLiteral("com.apple.quicktime.location.ISO6709"));
    EXPECT_EQ(place.value("value").toString(), QStringLiteral("+48.8577+002.2950/"));
    // The items as found in the file, before any choice, with the user data ahead of the metadata.
    // The key's single byte A9 shows up in JSON as the character U+00A9, which takes two bytes in
    // UTF-8.
    EXPECT_EQ(report.value("sourceItems").toArray().size(), 2);
    EXPECT_EQ(report.value("sourceItems").toArray()[0].toObject().value("key").toString(), QString::fromUtf8("\xC2\xA9xyz"));

    // A file that can't be read still gives a report, with an error in it and no items.
    const QJsonObject missing = MetadataCopier::probeReport(dir.filePath(QStringLiteral("missing.mov")));
    EXPECT_TRUE(missing.contains("error"));
    EXPECT_TRUE(missing.value("items").toArray().isEmpty());
}
