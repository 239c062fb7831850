/*
 * Checks that a batch of conversions survives being written as JSON text and read back, and that
 * texts which are no batch are refused. The sample batch from goldenBatch() and the stored golden
 * text are two forms of the same data: encoding the one must give the other, and decoding the
 * other must give the one. The remaining queue tests start from either form, change a little and
 * look at the outcome. The last tests leave the text aside and check rules of the items and the
 * batch themselves: ids, size estimates, saved bytes and completeness.
 */
#include "Bitrate/BitratePlanner.h"
#include "Json/Json.h"
#include "QueueSamples.h"

#include <QFile>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::samples;

namespace {

// The folder comes from a compile-time definition, so the test does not depend on the working
// directory. Trimming drops the line end a text file usually closes with, which would otherwise
// break the byte comparison. If the file cannot be opened the expectation fails but the function
// goes on and returns empty bytes.
QByteArray golden()
{
    QFile file(QStringLiteral(KBL_TEST_DATA_DIR "/../golden/queue.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().trimmed();
}

} // namespace

TEST(QueueFile, EncodesTheGoldenFileByteForByte)
{
    const auto text = goldenBatch().encode();
    ASSERT_TRUE(text);
    // Bytes are compared, not parsed JSON, so a change in key order, spacing or number format
    // fails here even when the meaning stays the same.
    EXPECT_EQ(*text, golden());
}

TEST(QueueFile, DecodesTheGoldenFileToTheSameBatch)
{
    const QueueFile expected = goldenBatch();
    auto decoded = QueueFile::decode(golden());
    // The decoding error names the place in the JSON as well as the problem, so both are printed
    // when the golden text no longer loads.
    ASSERT_TRUE(decoded) << qPrintable(decoded.error().path) << ": " << qPrintable(decoded.error().description);
    EXPECT_EQ(decoded->batchID, expected.batchID);
    EXPECT_EQ(decoded->settings, expected.settings);
    EXPECT_EQ(decoded->items, expected.items);
    EXPECT_EQ(decoded->startedAt, expected.startedAt);
    EXPECT_EQ(decoded->finishedAt, expected.finishedAt);
    EXPECT_EQ(decoded->activeSeconds, expected.activeSeconds);
    EXPECT_EQ(decoded->userPaused, expected.userPaused);
}

TEST(QueueFile, RoundTripDropsOnlyFractionsOfSeconds)
{
    QueueFile batch = goldenBatch();
    // 999 ms tells cutting off from rounding: a rounded time would come back one second later than
    // the sample's.
    batch.startedAt = batch.startedAt.addMSecs(999);
    batch.items[1].finishedAt = batch.items[1].finishedAt->addMSecs(400);
    // The sum is 0.30000000000000004, not 0.3, so writing it with fewer than 17 significant digits
    // would read back as a different double.
    batch.activeSeconds = 0.1 + 0.2; // a double that needs all its digits
    auto back = QueueFile::decode(*batch.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->startedAt, goldenBatch().startedAt);
    EXPECT_EQ(back->items[1].finishedAt, goldenBatch().items[1].finishedAt);
    EXPECT_EQ(back->activeSeconds, 0.1 + 0.2);
    EXPECT_EQ(back->items[0], batch.items[0]);
}

// Videos carry dates of every kind; the file holds four-digit years, so dates beyond them are held
// at the ends and the batch still reads back.
TEST(QueueFile, DatesOutsideFourDigitYearsAreHeldAtTheEnds)
{
    // These are the first and last whole seconds that a four-digit year can express. Both also
    // appear as cases of their own, which shows that the ends themselves pass through unchanged.
    const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // QDate has no year 0, so 31 December of year -1 is the day just before the lower end.
    const struct {
        QDateTime date;
        QDateTime readBack;
    } cases[] = {
        {QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), last},
        {QDateTime(QDate(275000, 6, 1), QTime(12, 0), Qt::UTC), last},
        {QDateTime(QDate(-1, 12, 31), QTime(23, 0), Qt::UTC), first},
        {QDateTime(QDate(-4713, 1, 2), QTime(0, 0), Qt::UTC), first},
        {first, first},
        {last, last},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString());
        QueueFile batch = goldenBatch();
        // The same date goes into an item and into the batch, since both fields must be held at
        // the ends.
        batch.items[0].date = c.date;
        batch.startedAt = c.date;
        const auto text = batch.encode();
        ASSERT_TRUE(text);
        auto back = QueueFile::decode(*text);
        ASSERT_TRUE(back) << qPrintable(back.error().description);
        EXPECT_EQ(back->items[0].date, c.readBack);
        EXPECT_EQ(back->startedAt, c.readBack);
    }
}

TEST(QueueFile, NonFiniteNumbersCannotBeEncoded)
{
    // JSON has no notation for NaN or infinity, so encoding has to give no text at all. The bad
    // value is tried at three depths, in the batch, in an item and in an item's facts, each in a
    // fresh batch so that one failure cannot hide another.
    for (double bad : {double(NAN), double(INFINITY)}) {
        QueueFile a = goldenBatch();
        a.activeSeconds = bad;
        EXPECT_FALSE(a.encode());
        QueueFile b = goldenBatch();
        b.items[1].convertSeconds = bad;
        EXPECT_FALSE(b.encode());
        QueueFile c = goldenBatch();
        c.items[0].facts.fps = bad;
        EXPECT_FALSE(c.encode());
    }
}

TEST(QueueFile, TextsThatAreNoBatch)
{
    const QByteArray good = golden();
    // Parses the golden text, applies one edit and writes it out again, so that a case differs
    // from a valid batch in just the point it names.
    const auto edited = [&](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject root = QJsonDocument::fromJson(good).object();
        edit(root);
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    };
    const auto editItem = [&](int index, const std::function<void(QJsonObject &)> &edit) {
        return edited([&](QJsonObject &root) {
            // Qt's JSON values are returned as copies. The changed item must be put back into the
            // array and the array back into the root, or the edit would be lost.
            QJsonArray items = root.value(u"items").toArray();
            QJsonObject item = items.at(index).toObject();
            edit(item);
            items.replace(index, item);
            root.insert(QStringLiteral("items"), items);
        });
    };
    // The order of the rows matters, because one of them is picked by its index after the loop.
    // The huge sourceBytes of 1e19 lies above the largest qint64, about 9.22e18.
    const struct { const char *what; QByteArray text; } cases[] = {
        {"empty", ""},
        {"not json", "queue"},
        {"truncated", good.left(good.size() / 2)},
        {"an array", "[]"},
        {"a string", "\"batch\""},
        {"no items", edited([](QJsonObject &o) { o.remove(QStringLiteral("items")); })},
        {"null activeSeconds", edited([](QJsonObject &o) { o.insert(QStringLiteral("activeSeconds"), QJsonValue::Null); })},
        {"string activeSeconds", edited([](QJsonObject &o) { o.insert(QStringLiteral("activeSeconds"), QStringLiteral("1")); })},
        {"bad batchID", edited([](QJsonObject &o) { o.insert(QStringLiteral("batchID"), QStringLiteral("not-a-uuid")); })},
        {"local startedAt", edited([](QJsonObject &o) { o.insert(QStringLiteral("startedAt"), QStringLiteral("2024-06-02T07:59:00")); })},
        {"fractional startedAt", edited([](QJsonObject &o) { o.insert(QStringLiteral("startedAt"), QStringLiteral("2024-06-02T07:59:00.5Z")); })},
        {"numeric userPaused", edited([](QJsonObject &o) { o.insert(QStringLiteral("userPaused"), 0); })},
        {"bad settings", edited([](QJsonObject &o) { o.insert(QStringLiteral("settings"), QJsonObject{{QStringLiteral("speed"), QStringLiteral("warp")}}); })},
        {"item lacks title", editItem(0, [](QJsonObject &i) { i.remove(QStringLiteral("title")); })},
        {"item with unknown state", editItem(0, [](QJsonObject &i) { i.insert(QStringLiteral("state"), QStringLiteral("paused")); })},
        {"item with unknown origin", editItem(0, [](QJsonObject &i) { i.insert(QStringLiteral("origin"), QStringLiteral("Camera")); })},
        {"fractional estBytes", editItem(0, [](QJsonObject &i) { i.insert(QStringLiteral("estBytes"), 1.5); })},
        {"huge sourceBytes", editItem(0, [](QJsonObject &i) { i.insert(QStringLiteral("sourceBytes"), 1e19); })},
        {"facts lack width", editItem(0, [](QJsonObject &i) {
             QJsonObject f = i.value(u"facts").toObject();
             f.remove(QStringLiteral("width"));
             i.insert(QStringLiteral("facts"), f);
         })},
        {"sourceRef with two cases", editItem(0, [](QJsonObject &i) {
             // Either key would do alone; it is having both that makes the reference ambiguous.
             i.insert(QStringLiteral("sourceRef"), QJsonObject{{QStringLiteral("file"), QJsonObject{{QStringLiteral("path"), QStringLiteral("/a")}}},
                                                              {QStringLiteral("photos"), QJsonObject{{QStringLiteral("localIdentifier"), QStringLiteral("x")}}}});
         })},
        {"outputRef with two cases", editItem(1, [](QJsonObject &i) {
             i.insert(QStringLiteral("outputRef"), QJsonObject{{QStringLiteral("file"), QJsonObject{{QStringLiteral("path"), QStringLiteral("/a")}}},
                                                              {QStringLiteral("photos"), QJsonObject{{QStringLiteral("localIdentifier"), QStringLiteral("x")}}}});
         })},
        {"outputRef with no case", editItem(1, [](QJsonObject &i) { i.insert(QStringLiteral("outputRef"), QJsonObject{}); })},
        {"items not an array", edited([](QJsonObject &o) { o.insert(QStringLiteral("items"), QJsonObject{}); })},
    };
    for (const auto &c : cases) {
        auto decoded = QueueFile::decode(c.text);
        EXPECT_FALSE(decoded) << c.what;
    }
    // Index 20, counted from 0, is the row "outputRef with two cases". A row inserted before it
    // shifts the index, which must then be changed too.
    auto twoCases = QueueFile::decode(cases[20].text);
    ASSERT_FALSE(twoCases);
    EXPECT_EQ(twoCases.error().description, QStringLiteral("Invalid number of keys found, expected one."));
    // The path joins the array index and the key, here item 1, the one that row edited.
    EXPECT_EQ(twoCases.error().path, QStringLiteral("items[1].outputRef"));
}

TEST(QueueFile, UnknownKeysAndNullOptionalsStillLoad)
{
    QJsonObject root = QJsonDocument::fromJson(golden()).object();
    root.insert(QStringLiteral("future"), 1);
    // Null in an optional field reads as no value, whereas null in the required activeSeconds is
    // refused above.
    root.insert(QStringLiteral("finishedAt"), QJsonValue::Null);
    QJsonArray items = root.value(u"items").toArray();
    QJsonObject first = items.at(0).toObject();
    first.insert(QStringLiteral("extra"), QStringLiteral("x"));
    first.insert(QStringLiteral("reason"), QJsonValue::Null);
    // Unknown keys are put both inside the case and beside it. The one beside it does not count as
    // a second case, so the reference still reads as a plain file.
    first.insert(QStringLiteral("outputRef"), QJsonObject{{QStringLiteral("file"), QJsonObject{{QStringLiteral("path"), QStringLiteral("/n.mov")}, {QStringLiteral("x"), 1}}},
                                                          {QStringLiteral("other"), true}});
    items.replace(0, first);
    root.insert(QStringLiteral("items"), items);
    auto decoded = QueueFile::decode(QJsonDocument(root).toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->finishedAt, std::nullopt);
    EXPECT_EQ(decoded->items[0].reason, std::nullopt);
    EXPECT_EQ(decoded->items[0].outputRef, OutputRef::file(QStringLiteral("/n.mov")));
}

TEST(QueueItem, NewItemRule)
{
    const ConversionSettings settings{Quality::smallest, true, SpeedMode::gentle, HeatLevel::early, OriginalsChoice::trash};
    const VideoItem v = video(QStringLiteral("/v/a b.mov"));
    const QueueItem modelled(v, settings);
    // The id is the kind of source, a colon and the path as it stands; the space is not escaped.
    EXPECT_EQ(modelled.id, QStringLiteral("file:/v/a b.mov"));
    EXPECT_EQ(modelled.estBytes, BitratePlanner::estimatedBytes(v.facts, settings));
    EXPECT_EQ(modelled.sourceBytes, v.facts.fileBytes);
    EXPECT_EQ(modelled.state, ItemState::waiting);
    EXPECT_FALSE(modelled.outputRef || modelled.outputBytes || modelled.reason || modelled.finishedAt || modelled.convertSeconds
                 || modelled.sourceModified);
    EXPECT_FALSE(modelled.alreadyCompact);

    // A third argument replaces the planner's estimate and is taken as given. Zero does not mean
    // "no estimate", and a negative number is not raised to zero.
    EXPECT_EQ(QueueItem(v, settings, 0).estBytes, 0);
    EXPECT_EQ(QueueItem(v, settings, -5).estBytes, -5);

    VideoItem p = v;
    p.ref = SourceRef::photos(QStringLiteral("A/B:C"));
    p.isCloudOnly = true;
    EXPECT_EQ(QueueItem(p, settings).id, QStringLiteral("photos:A/B:C"));
    EXPECT_TRUE(QueueItem(p, settings).isCloudOnly);
}

TEST(QueueItem, SavedBytes)
{
    // Only done and cleared items count as saving, and the result never drops below zero: with a
    // source of 100, an output of 40 saves 60 and one of 140 saves 0. In the last row 100 minus
    // the smallest qint64 would overflow, so the result is held at the largest.
    const struct { ItemState::Value state; std::optional<qint64> out; qint64 saved; } cases[] = {
        {ItemState::waiting, 40, 0}, {ItemState::converting, 40, 0}, {ItemState::kept, 40, 0},
        {ItemState::done, std::nullopt, 0}, {ItemState::done, 140, 0}, {ItemState::done, 40, 60},
        {ItemState::cleared, 40, 60}, {ItemState::cleared, 100, 0},
        {ItemState::done, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
    };
    for (const auto &c : cases) {
        QueueItem i = item(QStringLiteral("/a"), c.state);
        i.sourceBytes = 100;
        i.outputBytes = c.out;
        EXPECT_EQ(i.savedBytes(), c.saved) << int(c.state);
    }
}

TEST(QueueFile, Completeness)
{
    // A batch without items has nothing left to do, so it counts as complete.
    QueueFile batch(ConversionSettings::defaults(), {});
    EXPECT_TRUE(batch.isComplete());
    EXPECT_FALSE(batch.batchID.isNull());
    EXPECT_EQ(batch.activeSeconds, 0);
    EXPECT_FALSE(batch.userPaused);
    EXPECT_FALSE(batch.finishedAt);
    batch.items = {item(QStringLiteral("/a"), ItemState::done), item(QStringLiteral("/b"), ItemState::kept),
                   item(QStringLiteral("/c"), ItemState::cleared)};
    EXPECT_TRUE(batch.isComplete());
    for (auto unfinished : {ItemState::waiting, ItemState::converting}) {
        // Works on a copy, so each unfinished state is tried alone beside the three finished
        // items.
        QueueFile open = batch;
        open.items.append(item(QStringLiteral("/d"), unfinished));
        EXPECT_FALSE(open.isComplete());
    }
    // Two batches made from the same settings still get different ids.
    EXPECT_NE(QueueFile(ConversionSettings::defaults(), {}).batchID, batch.batchID);
}
