/*
 * Turns container properties into one VideoFacts record, replacing missing or unusable values with
 * fallbacks. Every probe ends in probeSync on an opened asset, which checks for an open error and
 * then for a picture track before load copies the properties and facts computes the result. The
 * path overload opens the file first, and the coroutine taking a path runs that on a worker
 * thread. Nothing is shared between calls, so probes can overlap.
 */
#include "Probe/VideoProbe.h"

#include "Formatting/Numbers.h"
#include "Probe/ColorInfo.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace kbl::VideoProbe {

namespace {

constexpr double fallbackFps = 30.0;

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

qint64 roundedSide(double value)
{
    return std::max<qint64>(0, rounded(value));
}

LoadedProperties load(const media::MediaFile &asset, const media::Track &video)
{
    LoadedProperties loaded;
    loaded.duration = asset.duration();
    loaded.preferredTransform = video.preferredTransform;
    loaded.naturalWidth = video.naturalWidth;
    loaded.naturalHeight = video.naturalHeight;
    loaded.formatDescription = video.format;
    loaded.nominalFrameRate = video.nominalFrameRate;
    loaded.estimatedDataRate = video.estimatedDataRate;
    loaded.minFrameDuration = video.minFrameDuration;
    loaded.containsHDRVideo = video.containsHdrVideo;
    // One entry is added per sound track even if its rate is 0, because facts takes the track
    // count from this list's size.
    for (const media::Track *sound : asset.tracks(media::TrackType::Sound))
        loaded.audioDataRates.push_back(sound->estimatedDataRate);
    return loaded;
}

} // namespace

VideoFacts facts(const LoadedProperties &loaded, qint64 fileBytes)
{
    VideoFacts f;
    const qint64 naturalWidth = roundedSide(loaded.naturalWidth);
    const qint64 naturalHeight = roundedSide(loaded.naturalHeight);
    if (const auto &description = loaded.formatDescription) {
        // Width alone chooses between the description and the natural size, so a width of 1920
        // with a height of -1 gives 1920 by 0.
        if (description->width >= 1) {
            f.width = description->width;
            f.height = std::max(0, description->height);
        } else {
            f.width = naturalWidth;
            f.height = naturalHeight;
        }
        f.videoCodec = fourCC(description->mediaSubtype);
        const ColorInfo color(*description);
        f.isHDR = loaded.containsHDRVideo || color.isHDRTransfer();
        // An HDR transfer also counts as ten-bit, but containsHDRVideo alone does not.
        f.isTenBit = color.bitsPerComponent > 8 || color.hevcMain10 || color.isHDRTransfer();
    } else {
        f.width = naturalWidth;
        f.height = naturalHeight;
        f.videoCodec = QStringLiteral("????");
        f.isHDR = loaded.containsHDRVideo;
        f.isTenBit = false;
    }
    f.rotation = VideoProbe::rotationDegrees(loaded.preferredTransform);

    const double duration = loaded.duration.value_or(0.0);
    f.duration = std::isfinite(duration) && duration > 0 ? duration : 0.0;

    double fps = finiteOr(loaded.nominalFrameRate, 0.0);
    // Without a nominal rate the shortest frame gives it: 0.04 s becomes 25 fps. A duration so
    // small that 1 / frame overflows ends at fallbackFps.
    if (!(fps > 0)) {
        const double frame = loaded.minFrameDuration.value_or(0.0);
        fps = std::isfinite(frame) && frame > 0 ? finiteOr(1.0 / frame, 0.0) : 0.0;
    }
    f.fps = fps > 0 ? fps : fallbackFps;

    double audio = 0;
    for (const double rate : loaded.audioDataRates)
        audio += std::isfinite(rate) && rate > 0 ? rate : 0.0;
    f.audioBitrate = finiteOr(audio, 0.0);
    f.audioTrackCount = static_cast<qint64>(loaded.audioDataRates.size());

    const double estimated = std::max(0.0, finiteOr(loaded.estimatedDataRate, 0.0));
    if (estimated > 0) {
        f.videoBitrate = estimated;
    } else if (fileBytes > 0 && f.duration > 0) {
        // The whole file's bits per second less the audio: 10,000,000 bytes over 80 s is
        // 1,000,000, and 128,000 of audio leaves 872,000.
        const double rest = static_cast<double>(fileBytes) * 8.0 / f.duration - f.audioBitrate;
        f.videoBitrate = std::isfinite(rest) && rest > 0 ? rest : 0.0;
    } else {
        f.videoBitrate = estimated;
    }
    f.fileBytes = fileBytes;
    return f;
}

ProbeResult probeSync(const media::MediaFile &asset, qint64 fileBytes)
{
    if (!asset.isOpen())
        return ProbeError::unreadable(asset.error().message);
    const media::Track *video = asset.firstTrack(media::TrackType::Picture);
    if (!video)
        return ProbeError::noVideoTrack();
    return facts(load(asset, *video), fileBytes);
}

ProbeResult probeSync(const QString &path, const media::CancelFlag &cancel)
{
    const QFileInfo info(path);
    const qint64 fileBytes = info.exists() ? std::max<qint64>(0, info.size()) : 0;
    const media::MediaFile asset = media::MediaFile::open(path, {cancel});
    return probeSync(asset, fileBytes);
}

// No temporaries inside the co_await expressions: g++ 12 may destroy them twice.
QCoro::Task<ProbeResult> probe(QString path)
{
    // The path is captured by value, so the worker has its own copy and does not depend on the
    // coroutine frame.
    QFuture<ProbeResult> work = QtConcurrent::run([path] { return probeSync(path); });
    ProbeResult result = co_await work;
    co_return result;
}

// Nothing is awaited here, so the work runs on the calling thread. A null asset is reported as
// unreadable with the text for EINVAL.
QCoro::Task<ProbeResult> probe(std::shared_ptr<const media::MediaFile> asset, qint64 fileBytes)
{
    if (!asset)
        co_return ProbeError::unreadable(media::failureText(AVERROR(EINVAL)));
    co_return probeSync(*asset, fileBytes);
}

QString fourCC(quint32 code)
{
    QString text;
    text.reserve(4);
    // Takes the top byte first: 0x68766331 gives "hvc1". One byte of 128 or more rejects the whole
    // code, so no partial text is returned.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>((code >> shift) & 0xFF);
        if (byte >= 128)
            return QStringLiteral("????");
        text.append(QChar(byte));
    }
    return text;
}

int rotationDegrees(const media::AffineTransform &transform)
{
    return media::rotationDegrees(transform);
}

} // namespace kbl::VideoProbe
