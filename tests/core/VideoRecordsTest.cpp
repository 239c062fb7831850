/*
 * Pins down the value records for videos: derived sizes and tags, equality with matching hashes,
 * exact JSON text, and the guess of where a video came from. Most tests walk a table of inputs and
 * expected answers, so a new rule usually means a new row. The JSON tests send a record through
 * toJson and json::encode, compare the text, then go back through json::parse and fromJson. Sample
 * records come from facts(), whose defaults let a test change just the field it is about.
 */
#include "Json/Json.h"
#include "Models/VideoRecords.h"

#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace kbl;

namespace {

// The struct is filled by position, so a field added to or moved within VideoFacts must be
// followed here. The parameters run in another order: rotation comes last for convenience but is
// the third field.
VideoFacts facts(qint64 w, qint64 h, double fps = 30, bool hdr = false, qint64 rotation = 0)
{
    return VideoFacts{w, h, rotation, fps, 12.5, QStringLiteral("avc1"), 8e6, 128000, 1, false, hdr, 12'345'678};
}

// The text is wrapped in an array because a QJsonDocument holds only an object or an array at the
// top, while some cases are a bare string. Text that does not parse gives an empty array, and so
// an undefined value.
QJsonValue parseValue(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

} // namespace

TEST(VideoFacts, DisplaySizeSwapsForQuarterTurns)
{
    // Only 90 and 270 swap the sides; a half turn leaves 1920 by 1080 as it is.
    const struct { qint64 rotation, w, h; } cases[] = {{0, 1920, 1080}, {90, 1080, 1920}, {180, 1920, 1080}, {270, 1080, 1920}};
    for (const auto &c : cases) {
        const VideoFacts f = facts(1920, 1080, 30, false, c.rotation);
        EXPECT_EQ(f.displayWidth(), c.w) << c.rotation;
        EXPECT_EQ(f.displayHeight(), c.h) << c.rotation;
    }
}

TEST(VideoFacts, IsHEVCOnlyForTheExactCodes)
{
    // Letter case and trailing spaces count, so "HVC1" and "hvc1 " are both refused.
    const struct { const char *codec; bool hevc; } cases[] = {
        {"hvc1", true}, {"hev1", true}, {"HVC1", false}, {"avc1", false}, {"hvc1 ", false}, {"", false}};
    for (const auto &c : cases) {
        VideoFacts f = facts(10, 10);
        f.videoCodec = QString::fromLatin1(c.codec);
        EXPECT_EQ(f.isHEVC(), c.hevc) << c.codec;
    }
}

// The shorter side picks the size name, whichever way the picture lies: from 2000 it is 4K, from
// 1400 1440p, from 1000 1080p, from 700 720p. Below that the number itself is shown, as in 699p,
// and zero or less gives no size at all. So 1999 by 3000 is 1440p, one pixel short of 4K.
TEST(VideoFacts, ResolutionTag)
{
    // The frame rate is compared before it is rounded: 46.99 shows nothing although it would round
    // to 47, while 47.5 shows 48. NaN shows nothing, and infinity is held at the largest 64-bit
    // integer. The frame rate and HDR parts bring their own leading space, which is why a video
    // without a size gives " 60" or " HDR".
    const struct { qint64 w, h; double fps; bool hdr; const char *tag; } cases[] = {
        {3840, 2160, 59.94, true, "4K 60 HDR"},
        {1920, 1080, 30, false, "1080p"},
        {2560, 1440, 25, false, "1440p"},
        {854, 480, 30, false, "480p"},
        {0, 0, 60, false, " 60"},
        {2000, 3000, 30, false, "4K"},
        {1999, 3000, 30, false, "1440p"},
        {3000, 1400, 30, false, "1440p"},
        {1399, 2000, 30, false, "1080p"},
        {1000, 1000, 30, false, "1080p"},
        {999, 1280, 30, false, "720p"},
        {700, 700, 30, false, "720p"},
        {699, 900, 30, false, "699p"},
        {1, 5, 30, false, "1p"},
        {0, 1920, 30, false, ""},
        {-5, 1920, 30, true, " HDR"},
        {1920, 1080, 47.0, false, "1080p 47"},
        {1920, 1080, 47.5, false, "1080p 48"},
        {1920, 1080, 46.99, false, "1080p"},
        {1920, 1080, 46.5, false, "1080p"},
        {1920, 1080, NAN, false, "1080p"},
        {1920, 1080, INFINITY, false, "1080p 9223372036854775807"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(facts(c.w, c.h, c.fps, c.hdr).resolutionTag(), QString::fromLatin1(c.tag)) << c.w << "x" << c.h << "@" << c.fps;
}

TEST(VideoFacts, EqualityComparesEveryFieldNumerically)
{
    const VideoFacts a = facts(1920, 1080);
    VideoFacts b = a;
    EXPECT_EQ(a, b);
    // Equal records must hash alike, or hashed containers would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    b.fileBytes += 1;
    EXPECT_NE(a, b);
    // NaN is unequal to itself, and the record follows: a shortcut that compares addresses or raw
    // bytes would call these two equal.
    VideoFacts nan = a;
    nan.fps = NAN;
    EXPECT_NE(nan, nan);
    // The two zeros compare equal but differ in their sign bit, so a hash taken over the raw bits
    // would break the match between equality and hash.
    VideoFacts zero = a, negativeZero = a;
    zero.duration = 0.0;
    negativeZero.duration = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
}

TEST(VideoFacts, JsonRoundTripAndStrictReading)
{
    // The file size is above the 32-bit range, and one bitrate is whole while the other has a
    // fraction. In the text the keys are sorted, 4.5e7 appears as 45000000 and 256000.5 keeps its
    // fraction.
    const VideoFacts f{3840, 2160, 90, 29.97, 61.25, QStringLiteral("hvc1"), 4.5e7, 256000.5, 2, true, true, 9'000'000'000};
    const auto text = json::encode(f.toJson().toObject());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QByteArray(R"({"audioBitrate":256000.5,"audioTrackCount":2,"duration":61.25,"fileBytes":9000000000,)"
                                R"("fps":29.97,"height":2160,"isHDR":true,"isTenBit":true,"rotation":90,)"
                                R"("videoBitrate":45000000,"videoCodec":"hvc1","width":3840})"));
    auto back = VideoFacts::fromJson(*json::parse(*text));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, f);

    // Each key is required, with its exact type; extra keys are ignored.
    const QJsonObject good = f.toJson().toObject();
    // Spoils one key at a time in three ways: removed, null, and of the wrong type. Taking the
    // keys from the encoded record means a new field is covered without a change here.
    for (const QString &key : good.keys()) {
        QJsonObject missing = good;
        missing.remove(key);
        EXPECT_FALSE(VideoFacts::fromJson(missing)) << qPrintable(key);
        QJsonObject null = good;
        null.insert(key, QJsonValue::Null);
        EXPECT_FALSE(VideoFacts::fromJson(null)) << qPrintable(key);
        QJsonObject wrong = good;
        // A string field gets a number and every other field gets the string "1", so the type is
        // wrong whichever key is being tried.
        wrong.insert(key, good.value(key).isString() ? QJsonValue(1) : QJsonValue(QStringLiteral("1")));
        EXPECT_FALSE(VideoFacts::fromJson(wrong)) << qPrintable(key);
    }
    QJsonObject fractional = good;
    fractional.insert(QStringLiteral("width"), 1.5);
    EXPECT_FALSE(VideoFacts::fromJson(fractional));
    QJsonObject extra = good;
    extra.insert(QStringLiteral("colour"), QStringLiteral("blue"));
    EXPECT_TRUE(VideoFacts::fromJson(extra));

    // The infinity passes through toJson unchanged; it is json::encode that refuses it.
    VideoFacts infinite = f;
    infinite.videoBitrate = INFINITY;
    EXPECT_FALSE(json::encode(infinite.toJson().toObject()));
}

TEST(SourceRef, KeysAndPaths)
{
    // The path has a colon of its own and is not escaped, so only the first colon of a key
    // separates the kind from the rest.
    EXPECT_EQ(SourceRef::file(QStringLiteral("/a:b.mov")).key(), QStringLiteral("file:/a:b.mov"));
    EXPECT_EQ(SourceRef::photos(QStringLiteral("AB-12/L0/001")).key(), QStringLiteral("photos:AB-12/L0/001"));
    EXPECT_EQ(SourceRef::file(QStringLiteral("/x.mov")).filePath(), QStringLiteral("/x.mov"));
    EXPECT_EQ(SourceRef::photos(QStringLiteral("id")).filePath(), std::nullopt);

    // A bookmark is part of equality; an empty bookmark is not the same as none.
    const auto plain = SourceRef::file(QStringLiteral("/x.mov"));
    // A null QByteArray still counts as a bookmark that was given, unlike leaving the argument
    // out.
    const auto empty = SourceRef::file(QStringLiteral("/x.mov"), QByteArray());
    const auto marked = SourceRef::file(QStringLiteral("/x.mov"), QByteArray("bm"));
    EXPECT_NE(plain, empty);
    EXPECT_NE(empty, marked);
    EXPECT_EQ(marked, SourceRef::file(QStringLiteral("/x.mov"), QByteArray("bm")));
    EXPECT_EQ(qHash(marked), qHash(SourceRef::file(QStringLiteral("/x.mov"), QByteArray("bm"))));
    // The kind takes part in equality, so the same text as a path and as a Photos identifier makes
    // two different sources.
    EXPECT_NE(SourceRef::file(QStringLiteral("id")), SourceRef::photos(QStringLiteral("id")));
}

TEST(SourceRef, JsonForms)
{
    // The bytes fb ff become +/8= in Base64. Slashes are written as \/ throughout, inside Base64
    // text as well as in paths, and an absent bookmark leaves no key behind.
    const struct { SourceRef ref; const char *json; } encoded[] = {
        {SourceRef::photos(QStringLiteral("A/1")), R"({"photos":{"localIdentifier":"A\/1"}})"},
        {SourceRef::file(QStringLiteral("/v/a.mov")), R"({"file":{"path":"\/v\/a.mov"}})"},
        {SourceRef::file(QStringLiteral("/v/a.mov"), QByteArray("\xfb\xff", 2)), R"({"file":{"bookmark":"+\/8=","path":"\/v\/a.mov"}})"},
    };
    for (const auto &c : encoded) {
        const auto text = json::encode(c.ref.toJson().toObject());
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, QByteArray(c.json));
        auto back = SourceRef::fromJson(*json::parse(*text));
        ASSERT_TRUE(back) << c.json;
        EXPECT_EQ(*back, c.ref);
    }

    // Exactly one of "file" and "photos" must be present; unknown keys are neither counted nor
    // refused, beside them or inside them. A null bookmark reads as none. In the rows that fail,
    // keyCountError set to false means only that the error's kind is not checked.
    const struct { const char *json; std::optional<SourceRef> expected; bool keyCountError; } decoded[] = {
        {R"({"file":{"path":"/p"}})", SourceRef::file(QStringLiteral("/p")), false},
        {R"({"file":{"path":"/p","bookmark":null}})", SourceRef::file(QStringLiteral("/p")), false},
        {R"({"file":{"path":"/p"},"other":1})", SourceRef::file(QStringLiteral("/p")), false},
        {R"({"photos":{"localIdentifier":"x","extra":true}})", SourceRef::photos(QStringLiteral("x")), false},
        {R"({})", std::nullopt, true},
        {R"({"other":{"path":"/p"}})", std::nullopt, true},
        {R"({"photos":{"localIdentifier":"x"},"file":{"path":"/p"}})", std::nullopt, true},
        {R"({"file":{}})", std::nullopt, false},
        {R"({"file":null})", std::nullopt, false},
        {R"({"file":{"path":5}})", std::nullopt, false},
        {R"({"file":{"path":"/p","bookmark":"not base64!"}})", std::nullopt, false},
        {R"({"file":{"path":"/p","bookmark":7}})", std::nullopt, false},
        {R"({"photos":{}})", std::nullopt, false},
        {R"("file:/p")", std::nullopt, false},
    };
    for (const auto &c : decoded) {
        auto result = SourceRef::fromJson(parseValue(c.json));
        if (c.expected) {
            ASSERT_TRUE(result) << c.json;
            EXPECT_EQ(*result, *c.expected) << c.json;
        } else {
            ASSERT_FALSE(result) << c.json;
            if (c.keyCountError) {
                EXPECT_EQ(result.error().kind, DecodingError::Kind::typeMismatch);
                // The message is compared word for word, so changing the wording breaks this test.
                EXPECT_EQ(result.error().description, QStringLiteral("Invalid number of keys found, expected one."));
            }
        }
    }
}

TEST(VideoOrigin, RawValuesTitlesAndHeaders)
{
    const struct { VideoOrigin::Value origin; const char *raw, *chip, *h0, *h1, *h2; } cases[] = {
        {VideoOrigin::camera, "camera", "Camera", "0 camera videos", "1 camera video", "2 camera videos"},
        {VideoOrigin::whatsapp, "whatsapp", "WhatsApp", "0 WhatsApp videos", "1 WhatsApp video", "2 WhatsApp videos"},
        {VideoOrigin::screenRecording, "screenRecording", "Screen rec.", "0 screen recordings", "1 screen recording", "2 screen recordings"},
        {VideoOrigin::downloads, "downloads", "Downloads", "0 videos in Downloads", "1 video in Downloads", "2 videos in Downloads"},
        {VideoOrigin::other, "other", "Other", "0 other videos", "1 other video", "2 other videos"},
    };
    // Steps through allCases alongside the table, so the rows must stay in the order of that list.
    size_t i = 0;
    for (const auto &c : cases) {
        const VideoOrigin o(c.origin);
        EXPECT_EQ(VideoOrigin::allCases[i++], c.origin);
        EXPECT_EQ(o.rawValue(), QString::fromLatin1(c.raw));
        EXPECT_EQ(VideoOrigin::fromRawValue(o.rawValue()), o);
        EXPECT_EQ(o.chipTitle(), QString::fromLatin1(c.chip));
        EXPECT_EQ(o.header(0), QString::fromLatin1(c.h0));
        EXPECT_EQ(o.header(1), QString::fromLatin1(c.h1));
        EXPECT_EQ(o.header(2), QString::fromLatin1(c.h2));
        auto back = VideoOrigin::fromJson(o.toJson());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, o);
    }
    // The count is written without a thousands separator.
    EXPECT_EQ(VideoOrigin(VideoOrigin::camera).header(1000), QStringLiteral("1000 camera videos"));
    // Raw values match in full and with exact case; neither a prefix such as "screen" nor the
    // empty string finds an origin.
    for (const char *bad : {"Camera", "WHATSAPP", "screen", ""}) {
        EXPECT_EQ(VideoOrigin::fromRawValue(QString::fromLatin1(bad)), std::nullopt) << bad;
        EXPECT_FALSE(VideoOrigin::fromJson(QString::fromLatin1(bad))) << bad;
    }
    EXPECT_FALSE(VideoOrigin::fromJson(QJsonValue(1)));
}

// Several signs can be present at once, and the rows fix which one wins. A WhatsApp name beats the
// Downloads folder, and the Downloads folder beats a camera name such as IMG_1234.MOV, which in a
// DCIM folder counts as camera.
TEST(VideoOrigin, GuessFromNameAndFolder)
{
    // Names are matched at their start without regard to case, so "my whatsapp.mov" is other.
    // Downloads must be a whole folder name after a slash: "/Users/a/Downloads/films" matches,
    // "/Users/a/Downloadsx" and a bare "downloads" do not. An accent joined to the last letter of
    // CAMERA stops the name from matching, yet a DCIM folder still makes the video a camera one.
    const struct { const char *name, *folder; VideoOrigin::Value origin; } cases[] = {
        {"WhatsApp Video 2024.mp4", "/Users/a/Downloads", VideoOrigin::whatsapp},
        {"IMG_1234.MOV", "/Users/a/Downloads", VideoOrigin::downloads},
        {"IMG_1234.MOV", "/Volumes/Card/DCIM/100APPLE", VideoOrigin::camera},
        {"Screen Recording 2024-01-02.mov", "/Users/a/Movies", VideoOrigin::screenRecording},
        {"RPReplay_Final.MP4", "/Users/a", VideoOrigin::screenRecording},
        {"screen_recording.mov", "/x", VideoOrigin::screenRecording},
        {"ScreenRec1.mov", "/x", VideoOrigin::screenRecording},
        {"clip.mov", "/Users/a/Screen Recordings", VideoOrigin::screenRecording},
        {"clip.mov", "/Users/a/ScreenRecorder/out", VideoOrigin::screenRecording},
        {"VID_2024.mp4", "/Users/a/WhatsApp/Media", VideoOrigin::whatsapp},
        {"clip.mov", "/Users/a/Downloads", VideoOrigin::downloads},
        {"clip.mov", "/Users/a/Download", VideoOrigin::downloads},
        {"clip.mov", "/Users/a/Downloads/films", VideoOrigin::downloads},
        {"clip.mov", "/Users/a/Downloadsx", VideoOrigin::other},
        {"clip.mov", "downloads", VideoOrigin::other},
        {"GOPR0001.MP4", "/Volumes/Cam", VideoOrigin::camera},
        {"PXL_20240101.mp4", "/x", VideoOrigin::camera},
        {"dji_0001.mp4", "/x", VideoOrigin::camera},
        {"Camera roll.mov", "/x", VideoOrigin::camera},
        {"clip.mov", "/media/card/dcim", VideoOrigin::camera},
        {"clip.mov", "/Users/a/Movies", VideoOrigin::other},
        {"my whatsapp.mov", "/x", VideoOrigin::other},
        {"ÏMG_1.mov", "/x", VideoOrigin::other},
        {"CAMERA\xCC\x81.mov", "/x", VideoOrigin::other},    // the accent joins the last letter
        {"CAMERA\xCC\x81.mov", "/x/DCIM", VideoOrigin::camera},
    };
    // The names are decoded as UTF-8 because some hold accented letters; read as Latin-1, each of
    // their bytes would become a character of its own.
    for (const auto &c : cases)
        EXPECT_EQ(VideoOrigin::guess(QString::fromUtf8(c.name), QString::fromUtf8(c.folder)), c.origin)
            << c.name << " in " << c.folder;
}

TEST(VideoItem, IdentityAndEquality)
{
    const VideoItem a{SourceRef::file(QStringLiteral("/v/a.mov")), QStringLiteral("a"), QStringLiteral("a.mov"),
                      std::nullopt, VideoOrigin::camera, facts(1920, 1080), false, false, false};
    VideoItem b = a;
    // Marking a favourite changes the record but not its id, which comes from the source alone. An
    // id can therefore find the same video again after its details change.
    b.isFavorite = true;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.id(), QStringLiteral("file:/v/a.mov"));
    EXPECT_EQ(a.sourceBytes(), 12'345'678);
    VideoItem dated = a;
    // The epoch is a real date and must not be taken for a missing one, although its count of
    // seconds is zero.
    dated.date = QDateTime::fromSecsSinceEpoch(0);
    EXPECT_NE(a, dated);
    EXPECT_EQ(a, VideoItem(a));
    EXPECT_EQ(qHash(a), qHash(VideoItem(a)));
}
