/*
 * Implements the text, JSON and hash forms of the video records, and guesses a video's kind from
 * its name and folder. The JSON readers collect their values through an ObjectReader and hand the
 * result to finish, which yields either the record or an error. SourceRef is stored as an object
 * with a single key that names its case. The hashes cover the same members that the defaulted
 * comparisons look at, so equal records hash alike.
 */
#include "Models/VideoRecords.h"

#include "Formatting/Numbers.h"
#include "Json/Json.h"

#include <QJsonObject>

namespace kbl {

// ---- VideoFacts ------------------------------------------------------------------------------

bool VideoFacts::isHEVC() const
{
    // HEVC goes by two sample entry codes in MP4 and QuickTime files, and both count. The
    // comparison is case-sensitive.
    return videoCodec == u"hvc1" || videoCodec == u"hev1";
}

QString VideoFacts::resolutionTag() const
{
    // The shorter side is the same for portrait and landscape, so rotation plays no part. 3840 x
    // 2160 gives 2160 and "4K"; 1080 x 1920 gives 1080 and "1080p".
    const qint64 s = std::min(width, height);
    QString tag;
    // The limits sit below the nominal heights, so slightly cropped pictures keep the familiar
    // name: 1920 x 1036 is still "1080p". They must be tested from large to small. Below 700 the
    // exact number is shown, as in "480p".
    if (s >= 2000)
        tag = QStringLiteral("4K");
    else if (s >= 1400)
        tag = QStringLiteral("1440p");
    else if (s >= 1000)
        tag = QStringLiteral("1080p");
    else if (s >= 700)
        tag = QStringLiteral("720p");
    else if (s >= 1)
        tag = QString::number(s) + QLatin1Char('p');
    // Ordinary rates such as 24, 25 and 30 are not mentioned; a 1080-line HDR video at 60 fps
    // reads "1080p 60 HDR".
    if (fps >= 47)
        tag += QLatin1Char(' ') + QString::number(rounded(fps));
    if (isHDR)
        tag += QStringLiteral(" HDR");
    return tag;
}

QJsonValue VideoFacts::toJson() const
{
    return QJsonObject{
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("rotation"), rotation},
        {QStringLiteral("fps"), fps},
        {QStringLiteral("duration"), duration},
        {QStringLiteral("videoCodec"), videoCodec},
        {QStringLiteral("videoBitrate"), videoBitrate},
        {QStringLiteral("audioBitrate"), audioBitrate},
        {QStringLiteral("audioTrackCount"), audioTrackCount},
        {QStringLiteral("isTenBit"), isTenBit},
        {QStringLiteral("isHDR"), isHDR},
        {QStringLiteral("fileBytes"), fileBytes},
    };
}

Expected<VideoFacts> VideoFacts::fromJson(const QJsonValue &value, const QString &path)
{
    json::ObjectReader r(value, path);
    // Filled by position, so the reads must stay in the order in which VideoFacts declares its
    // fields. Swapping width and height here would still compile and would silently exchange the
    // values.
    VideoFacts facts{
        r.integer(u"width"),
        r.integer(u"height"),
        r.integer(u"rotation"),
        r.number(u"fps"),
        r.number(u"duration"),
        r.string(u"videoCodec"),
        r.number(u"videoBitrate"),
        r.number(u"audioBitrate"),
        r.integer(u"audioTrackCount"),
        r.boolean(u"isTenBit"),
        r.boolean(u"isHDR"),
        r.integer(u"fileBytes"),
    };
    return r.finish(std::move(facts));
}

// ---- SourceRef -------------------------------------------------------------------------------

QString SourceRef::key() const
{
    // The prefix keeps the two cases apart even when an identifier and a path are the same text.
    // The bookmark is left out, so a file keeps its key when its bookmark changes.
    if (const auto *p = asPhotos())
        return QStringLiteral("photos:") + p->localIdentifier;
    return QStringLiteral("file:") + asFile()->path;
}

std::optional<QString> SourceRef::filePath() const
{
    if (const auto *f = asFile())
        return f->path;
    return std::nullopt;
}

QJsonValue SourceRef::toJson() const
{
    if (const auto *p = asPhotos())
        return QJsonObject{{QStringLiteral("photos"), QJsonObject{{QStringLiteral("localIdentifier"), p->localIdentifier}}}};
    // The variant has just two cases, so what is not Photos is File. A third case would make this
    // dereference a null pointer, here as in key() and qHash.
    const File &f = *asFile();
    QJsonObject payload{{QStringLiteral("path"), f.path}};
    json::setOptional(payload, QStringLiteral("bookmark"), f.bookmark, &json::bytes);
    return QJsonObject{{QStringLiteral("file"), payload}};
}

Expected<SourceRef> SourceRef::fromJson(const QJsonValue &value, const QString &path)
{
    json::ObjectReader r(value, path);
    // When this check fails, the reader already holds the error that is returned. Past it, an
    // object without "photos" is taken to be a file.
    if (!r.hasOneCaseOf(u"photos", u"file"))
        return *r.error();

    if (r.contains(u"photos")) {
        // The payload gets its own reader, started with the path handed to the lambda, so that
        // errors inside it can be placed. Its finish reports on the inner object, the outer one on
        // the whole.
        const auto decodePhotos = [](const QJsonValue &v, const QString &p) -> Expected<SourceRef> {
            json::ObjectReader nested(v, p);
            QString identifier = nested.string(u"localIdentifier");
            return nested.finish(SourceRef::photos(std::move(identifier)));
        };
        SourceRef ref = r.required(u"photos", decodePhotos);
        return r.finish(std::move(ref));
    }
    const auto decodeFile = [](const QJsonValue &v, const QString &p) -> Expected<SourceRef> {
        json::ObjectReader nested(v, p);
        QString filePath = nested.string(u"path");
        std::optional<QByteArray> bookmark = nested.optionalBytes(u"bookmark");
        return nested.finish(SourceRef::file(std::move(filePath), std::move(bookmark)));
    };
    SourceRef ref = r.required(u"file", decodeFile);
    return r.finish(std::move(ref));
}

// ---- VideoOrigin -----------------------------------------------------------------------------

namespace {

bool startsWithAny(const QString &text, std::initializer_list<const char16_t *> prefixes)
{
    for (const char16_t *p : prefixes)
        if (text.startsWith(QStringView(p)))
            return true;
    return false;
}

} // namespace

QString VideoOrigin::chipTitle() const
{
    static constexpr std::array<const char16_t *, 5> titles{u"Camera", u"WhatsApp", u"Screen rec.", u"Downloads",
                                                            u"Other"};
    return QString::fromUtf16(titles[index()]);
}

QString VideoOrigin::header(qint64 count) const
{
    // Zero takes the plural: "0 camera videos", "1 camera video". For downloads the s goes before
    // the place, as in "3 videos in Downloads".
    const QString n = QString::number(count);
    const QString s = count == 1 ? QString() : QStringLiteral("s");
    switch (Value(*this)) {
    case camera:
        return n + QStringLiteral(" camera video") + s;
    case whatsapp:
        return n + QStringLiteral(" WhatsApp video") + s;
    case screenRecording:
        return n + QStringLiteral(" screen recording") + s;
    case downloads:
        return n + QStringLiteral(" video") + s + QStringLiteral(" in Downloads");
    case other:
        break;
    }
    return n + QStringLiteral(" other video") + s;
}

VideoOrigin VideoOrigin::guess(const QString &fileName, const QString &folderPath)
{
    // Composed form, so a name typed with combining marks compares like its precomposed twin.
    const QString name = fileName.toLower().normalized(QString::NormalizationForm_C);
    const QString folder = folderPath.toLower().normalized(QString::NormalizationForm_C);

    // The first match wins, so the order of the tests decides. IMG_0001.MOV in a Downloads folder
    // is a download, not a camera video, and a screenrecorder folder below DCIM counts as screen
    // recordings. Both texts are lower case by now, so the patterns must be too.
    if (name.startsWith(u"whatsapp") || folder.contains(u"whatsapp"))
        return whatsapp;
    if (startsWithAny(name, {u"screen recording", u"screenrecording", u"rpreplay", u"screen_recording", u"screenrec"}))
        return screenRecording;
    if (folder.contains(u"screen recording") || folder.contains(u"screenrecord"))
        return screenRecording;
    // The leading slash ties the match to the start of a folder name: /home/a/mydownloads does not
    // count.
    if (folder.endsWith(u"/downloads") || folder.contains(u"/downloads/") || folder.endsWith(u"/download"))
        return downloads;
    if (startsWithAny(name, {u"img_", u"vid_", u"pxl_", u"mvi_", u"dji_", u"gopr", u"camera"}))
        return camera;
    if (folder.contains(u"/dcim"))
        return camera;
    return other;
}

// ---- Hashes ----------------------------------------------------------------------------------

size_t qHash(const VideoFacts &f, size_t seed)
{
    return qHashMulti(seed, f.width, f.height, f.rotation, f.fps, f.duration, f.videoCodec, f.videoBitrate,
                      f.audioBitrate, f.audioTrackCount, f.isTenBit, f.isHDR, f.fileBytes);
}

size_t qHash(const SourceRef &ref, size_t seed)
{
    // The 0 or 1 mixes in which case is held, so a photo and a file with equal text are hashed
    // from different input. has_value() likewise tells a missing bookmark from an empty one.
    if (const auto *p = ref.asPhotos())
        return qHashMulti(seed, 0, p->localIdentifier);
    const auto *f = ref.asFile();
    return qHashMulti(seed, 1, f->path, f->bookmark.has_value(), f->bookmark.value_or(QByteArray()));
}

size_t qHash(const VideoItem &item, size_t seed)
{
    // QDateTime compares by instant, whatever the time zone, so the milliseconds since the epoch
    // are hashed to agree with that. A missing date also gives 0; has_value() sets it apart from
    // the epoch itself.
    const qint64 date = item.date ? item.date->toMSecsSinceEpoch() : 0;
    return qHashMulti(seed, item.ref, item.title, item.fileName, item.date.has_value(), date, item.origin,
                      item.facts, item.isFavorite, item.isCloudOnly, item.sizeIsEstimated);
}

} // namespace kbl
