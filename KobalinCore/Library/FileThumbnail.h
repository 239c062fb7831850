#pragma once

// The still picture of a video file: near 1 s (or a third of a shorter video), upright, fitted
// into a square. Never fails; every failure is no picture.

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <optional>

namespace kbl::FileThumbnail {

// The duration as loaded: `loaded` false when it could not be loaded; `seconds` none when it
// is not a number.
struct DurationLoad {
    bool loaded = false;
    std::optional<double> seconds;
};

// A third of the duration but at most 1 s; 1 s for a duration that is not a number; 0 s when
// it could not be loaded. On a 1/600 s grid.
double askedTime(const DurationLoad &duration);

// Runs on a worker thread.
QCoro::Task<std::optional<QImage>> image(QString path, qint64 maxPixels);
// For callers already on a worker thread.
std::optional<QImage> imageSync(const QString &path, qint64 maxPixels);

} // namespace kbl::FileThumbnail
