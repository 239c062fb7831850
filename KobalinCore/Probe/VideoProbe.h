#pragma once

// Measures the facts of one video from the container's own properties, without decoding a
// picture. Stateless: any number of probes may run at once on any thread.

#include "Json/Expected.h"
#include "Media/MediaFile.h"
#include "Models/VideoRecords.h"
#include "Probe/ProbeError.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kbl {

using ProbeResult = Expected<VideoFacts, ProbeError>;

namespace VideoProbe {

// The properties one probe loads from the asset, its first picture track and its sound tracks.
struct LoadedProperties {
    std::optional<double> duration; // none when not numeric
    media::AffineTransform preferredTransform;
    double naturalWidth = 0;
    double naturalHeight = 0;
    std::optional<media::VideoFormatDescription> formatDescription; // the first one
    double nominalFrameRate = 0;
    double estimatedDataRate = 0;
    std::optional<double> minFrameDuration; // seconds; none when not numeric
    bool containsHDRVideo = false;           // the track's media characteristic
    std::vector<double> audioDataRates;      // one per sound track, in track order
};

// Opens the file (the media stack's one safe open) and probes it; the file size is 0 when it
// cannot be read. Runs the blocking work on a worker thread.
QCoro::Task<ProbeResult> probe(QString path);
// Probes an asset already opened; `fileBytes` is stored unchanged and feeds the bit-rate fallback.
// Everything was read at open, so this does no I/O.
QCoro::Task<ProbeResult> probe(std::shared_ptr<const media::MediaFile> asset, qint64 fileBytes);

// The same, for callers already on a worker thread.
ProbeResult probeSync(const QString &path, const media::CancelFlag &cancel = {});
ProbeResult probeSync(const media::MediaFile &asset, qint64 fileBytes);

// The facts built from loaded properties; every number comes out finite.
VideoFacts facts(const LoadedProperties &loaded, qint64 fileBytes);

// The four bytes of a media subtype, most significant first, as ASCII; "????" otherwise.
QString fourCC(quint32 code);
// 0, 90, 180 or 270, from the transform's a and b.
int rotationDegrees(const media::AffineTransform &transform);

} // namespace VideoProbe

} // namespace kbl
