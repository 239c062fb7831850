// Metadata and header dates written into real clips, read back by us and by libavformat.

#include "ItemPrinter.h"
#include "MediaFixtures.h"
#include "Metadata/MetadataCopier.h"
#include "Metadata/MovieAtoms.h"
#include "Media/FFmpeg.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kbl;

namespace {

// The defaults describe a clip that could not be read: probe() hands them back unchanged from both
// early returns. opened is what tells that result from a readable file without packets or tags.
struct Seen {
    bool opened = false;
    int64_t duration = AV_NOPTS_VALUE;
    unsigned streams = 0;
    int packets = 0;
    QMap<QString, QString> tags;
};

// What libavformat makes of the file, opened as the application opens media.
Seen probe(const QString &path)
{
    Seen seen;
    AVFormatContext *raw = nullptr;
    AVDictionary *options = nullptr;
    // Keeps libavformat to local files, so a reference inside the clip cannot make it reach out
    // over the network.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Naming the demuxer skips format detection, so the .mov, .mp4 and .m4v clips go through the
    // same reader. On failure avformat_open_input frees the context itself, which is why the early
    // return below has nothing to close.
    const int rc = avformat_open_input(&raw, QFile::encodeName(path).constData(), av_find_input_format("mov"), &options);
    // After the call the dictionary holds the options that were not consumed. They belong to the
    // caller whether or not the open succeeded.
    av_dict_free(&options);
    if (rc < 0)
        return seen;
    // From here the smart pointer owns the context, so the remaining returns need no explicit
    // close.
    av::InputContextPtr fc(raw);
    if (avformat_find_stream_info(fc.get(), nullptr) < 0)
        return seen;
    seen.opened = true;
    seen.duration = fc->duration;
    seen.streams = fc->nb_streams;
    const AVDictionaryEntry *entry = nullptr;
    // Passing the previous entry back resumes the search after it, which walks the whole
    // dictionary. If a key occurs twice the later value stays, because QMap::insert replaces.
    while ((entry = av_dict_get(fc->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        seen.tags.insert(QString::fromUtf8(entry->key), QString::fromUtf8(entry->value));
    av::PacketPtr packet = av::makePacket();
    // End of file and a read error both end the loop, so lost media data shows up as a lower count
    // than before the edit, not as an error.
    while (av_read_frame(fc.get(), packet.get()) >= 0) {
        ++seen.packets;
        // av_read_frame hands over a reference to the packet's data. It must be dropped before the
        // packet is reused, or the buffer leaks.
        av_packet_unref(packet.get());
    }
    return seen;
}

// Keeps file order and drops items of other key spaces, so the result can be compared directly
// with the list that was written. A failed read is recorded as a test failure and gives an empty
// list.
std::vector<MetadataItem> quickTimeItems(const QString &path)
{
    auto items = QuickTimeMetadata::read(path);
    EXPECT_TRUE(items.hasValue());
    std::vector<MetadataItem> mdta;
    if (items) {
        for (const MetadataItem &item : *items) {
            if (item.keySpace == MetadataKeySpace::quickTimeMetadata)
                mdta.push_back(item);
        }
    }
    return mdta;
}

MetadataItem text(const QByteArray &key, const QString &value, std::optional<QString> tag = {},
                  std::optional<QString> locale = {})
{
    return {QStringLiteral("mdta"), key, value.toUtf8(), MetadataDataType::utf8, std::move(tag), std::move(locale)};
}

struct Clip {
    const char *name;
    fixtures::ClipSpec spec;
};

// The .mov gets one sound entry with default settings, the .mp4 is HEVC and the .m4v uses the
// default spec, so the loops below meet files of different makeup.
std::vector<Clip> clips()
{
    fixtures::ClipSpec movWithSound;
    movWithSound.sound.push_back({});
    fixtures::ClipSpec hevc = fixtures::ClipSpec::sdr709(fixtures::VideoCodec::Hevc);
    return {{"clip.mov", movWithSound}, {"clip.mp4", hevc}, {"clip.m4v", fixtures::ClipSpec{}}};
}

class MetadataRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { av::silenceLogging(); }
    // An ASSERT can only be used in a function returning void, so this uses EXPECT and returns the
    // path even when the clip could not be made.
    QString make(const QString &name, const fixtures::ClipSpec &spec)
    {
        const QString path = dir.filePath(name);
        const auto error = fixtures::makeClip(path, spec);
        EXPECT_EQ(error, std::nullopt) << error.value_or(QString()).toStdString();
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MetadataRoundTrip, WrittenItemsReadBackAndTheFileStillPlays)
{
    // The bytes 02 01 read as a big-endian integer are 2 * 256 + 1 = 513, the text expected from
    // libavformat for the count below. The note combines non-ASCII text with a language.
    const std::vector<MetadataItem> items{
        text("com.apple.quicktime.creationdate", QStringLiteral("2019-07-04T10:00:00+0200")),
        text("com.apple.quicktime.location.ISO6709", QStringLiteral("+48.8577+002.2950/")),
        text("com.example.note", QString::fromUtf8("na\xC3\xAFve caf\xC3\xA9"), QStringLiteral("fr-FR"), QStringLiteral("fr_FR")),
        {QStringLiteral("mdta"), "com.example.count", QByteArray::fromHex("0201"), 22, std::nullopt, std::nullopt},
    };
    for (const Clip &clip : clips()) {
        const QString path = make(QString::fromLatin1(clip.name), clip.spec);
        const Seen before = probe(path);
        ASSERT_TRUE(before.opened) << clip.name;
        const qint64 sizeBefore = QFileInfo(path).size();

        ASSERT_EQ(MetadataCopier::writeItemsBlocking(path, items), std::nullopt) << clip.name;
        EXPECT_GT(QFileInfo(path).size(), sizeBefore) << clip.name;
        EXPECT_EQ(quickTimeItems(path), items) << clip.name;

        // Nothing moved: same streams, same duration, every packet still found.
        const Seen after = probe(path);
        ASSERT_TRUE(after.opened) << clip.name;
        EXPECT_EQ(after.streams, before.streams) << clip.name;
        EXPECT_EQ(after.duration, before.duration) << clip.name;
        EXPECT_EQ(after.packets, before.packets) << clip.name;
        EXPECT_EQ(after.tags.value("com.apple.quicktime.creationdate"), QStringLiteral("2019-07-04T10:00:00+0200"))
            << clip.name;
        EXPECT_EQ(after.tags.value("com.apple.quicktime.location.ISO6709"), QStringLiteral("+48.8577+002.2950/"))
            << clip.name;
        EXPECT_EQ(after.tags.value("com.example.note"), QString::fromUtf8("na\xC3\xAFve caf\xC3\xA9")) << clip.name;
        EXPECT_EQ(after.tags.value("com.example.count"), QStringLiteral("513")) << clip.name;
    }
}

TEST_F(MetadataRoundTrip, HeaderDatesPatchedInPlace)
{
    const QDateTime date(QDate(2021, 6, 1), QTime(12, 0), Qt::UTC);
    for (const Clip &clip : clips()) {
        const QString path = make(QString::fromLatin1(clip.name), clip.spec);
        const Seen before = probe(path);
        // Unlike added items, dates overwrite fields the headers already have, so the file must
        // not change size by a single byte.
        const qint64 size = QFileInfo(path).size();
        ASSERT_EQ(MovieAtoms::setTimestamps(path, date), std::nullopt) << clip.name;
        EXPECT_EQ(QFileInfo(path).size(), size) << clip.name;

        const auto read = MovieAtoms::creationDate(path);
        ASSERT_TRUE(read.hasValue()) << clip.name;
        EXPECT_EQ(*read, date) << clip.name;
        const Seen after = probe(path);
        EXPECT_EQ(after.tags.value("creation_time"), QStringLiteral("2021-06-01T12:00:00.000000Z")) << clip.name;
        EXPECT_EQ(after.duration, before.duration) << clip.name;
        EXPECT_EQ(after.packets, before.packets) << clip.name;
    }
}

// The converter's use: items chosen from the source go into the new file, then the source's
// creation date goes into the new file's headers.
TEST_F(MetadataRoundTrip, CarriesASourcesMetadataIntoANewFile)
{
    const QString source = make(QStringLiteral("source.mov"), fixtures::ClipSpec{});
    // Two of these four items, software and encoder, must stay behind; make and creationdate must
    // arrive, in this order.
    ASSERT_EQ(MetadataCopier::writeItemsBlocking(
                  source, {text("com.apple.quicktime.software", QStringLiteral("17.1")),
                           text("com.example.encoder", QStringLiteral("some encoder")),
                           text("com.apple.quicktime.make", QStringLiteral("Maker")),
                           text("com.apple.quicktime.creationdate", QStringLiteral("2020-08-09T10:11:12+0200"))}),
              std::nullopt);
    const QString output = make(QStringLiteral("output.mp4"), fixtures::ClipSpec::sdr709(fixtures::VideoCodec::Hevc));

    const auto sourceItems = MetadataCopier::readItemsBlocking(source);
    ASSERT_TRUE(sourceItems.hasValue());
    // writerMetadata() does the choosing before anything is written, so the dropped items do not
    // get into the output.
    ASSERT_EQ(MetadataCopier::writeItemsBlocking(output, MetadataCopier::writerMetadata(*sourceItems, "mp4")),
              std::nullopt);
    // The expected date is that of the creationdate item: 10:11:12 at +0200 is 08:11:12 UTC, which
    // libavformat reports as creation_time at the end.
    const auto date = MetadataCopier::creationDateBlocking(source, *sourceItems, source);
    ASSERT_TRUE(date.has_value());
    ASSERT_EQ(MovieAtoms::setTimestamps(output, *date), std::nullopt);

    EXPECT_EQ(quickTimeItems(output),
              (std::vector<MetadataItem>{text("com.apple.quicktime.make", QStringLiteral("Maker")),
                                         text("com.apple.quicktime.creationdate", QStringLiteral("2020-08-09T10:11:12+0200"))}));
    const Seen seen = probe(output);
    ASSERT_TRUE(seen.opened);
    EXPECT_FALSE(seen.tags.contains("com.apple.quicktime.software"));
    EXPECT_FALSE(seen.tags.contains("com.example.encoder"));
    EXPECT_EQ(seen.tags.value("com.apple.quicktime.make"), QStringLiteral("Maker"));
    EXPECT_EQ(seen.tags.value("creation_time"), QStringLiteral("2020-08-09T08:11:12.000000Z"));
}
