/*
 * Picks a moment early in the video, opens the file, grabs one frame near that moment and hands
 * back its image. A file that does not open or a frame that cannot be had ends in nullopt. The
 * coroutine moves this blocking work to a pool thread and resumes its caller with the result.
 */
#include "Library/FileThumbnail.h"

#include "Media/FrameGrabber.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace kbl::FileThumbnail {

namespace {

constexpr double latestTime = 1.0;
constexpr double tolerance = 2.0;
constexpr double timescale = 600.0;

} // namespace

double askedTime(const DurationLoad &duration)
{
    if (!duration.loaded)
        return 0.0;
    // NAN stands in for a missing duration, so none, NaN and infinity share one branch and ask for
    // 1 s. A 2.4 s video asks for 0.8 s (480/600), a 90 s one is clamped to 1 s.
    const double seconds = duration.seconds.value_or(NAN);
    const double time = std::isfinite(seconds) ? std::clamp(seconds / 3.0, 0.0, latestTime) : latestTime;
    return std::round(time * timescale) / timescale;
}

std::optional<QImage> imageSync(const QString &path, qint64 maxPixels)
{
    media::MediaFile file = media::MediaFile::open(path);
    if (!file)
        return std::nullopt;
    media::GrabRequest request;
    request.time = askedTime({true, file.duration()});
    request.toleranceBefore = tolerance;
    request.toleranceAfter = tolerance;
    request.appliesPreferredTransform = true;
    request.maxPixels = std::max<qint64>(0, maxPixels);
    media::FrameGrabber grabber(file);
    auto frame = grabber.frameAt(request);
    if (!frame)
        return std::nullopt;
    return std::move(frame->image);
}

// No temporaries inside the co_await expression: g++ 12 may destroy them twice.
QCoro::Task<std::optional<QImage>> image(QString path, qint64 maxPixels)
{
    QFuture<std::optional<QImage>> work = QtConcurrent::run([path, maxPixels] { return imageSync(path, maxPixels); });
    std::optional<QImage> result = co_await work;
    co_return result;
}

} // namespace kbl::FileThumbnail
