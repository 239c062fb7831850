#pragma once

// The writing end of a conversion: a QuickTime-family muxer over a file it creates itself.
// moov is written last (no faststart), so later passes may grow it in place.

#include "Encode/EditList.h"
#include "Media/FFmpeg.h"
#include "WorkFolders/FileOperations.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace kbl::encode {

enum class ContainerFormat {
    QuickTime, // "mov"
    Mpeg4,     // "mp4"
    AppleM4V,  // "mp4" with major brand "M4V "
};

class Muxer {
public:
    // Allocates the muxer; no file is touched until start(). Null with the AVERROR in *error.
    static std::unique_ptr<Muxer> create(ContainerFormat format, int *error = nullptr);
    ~Muxer();
    Muxer(const Muxer &) = delete;
    Muxer &operator=(const Muxer &) = delete;

    // Encoders must put their parameter sets into extradata.
    bool wantsGlobalHeader() const;
    // Whether a stream of this codec can be copied into the container unchanged.
    bool canCopy(AVCodecID codec) const;

    // Before start(): a new stream; its time base is a wish the muxer may change.
    AVStream *addStream();
    int streamCount() const;

    // Creates the file through `files` (refusing one that exists, and never through a symbolic
    // link) and writes the header. Stream time bases are final afterwards.
    int start(const QString &path, files::FileOperations &files);
    // Removes the file start() created, unless something else has taken its name since.
    void removeCreatedFile();
    AVRational streamTimeBase(int streamIndex) const;

    // From any thread: rescales the packet from `from` to its stream's time base and hands it to
    // the interleaver, which takes its data. The packet is left blank.
    int write(AVPacket *packet, AVRational from);

    // The sound of this stream presents exactly `duration` of its media from `mediaStart` on (after
    // an encoder's priming), beginning at `start` on the movie's time line; all in `timeBase`.
    // Written with the trailer.
    void present(int streamIndex, AVRational timeBase, std::int64_t start, std::int64_t mediaStart,
                 std::int64_t duration);

    // Trailer and edit lists, then flushed to the disk and closed. Only once no writer is left.
    int finish();
    // Closes the file without a trailer; the caller removes it.
    void abandon();

private:
    struct Output;
    Muxer() = default;
    void closeOutput();

    ContainerFormat m_container = ContainerFormat::Mpeg4;
    AVFormatContext *m_context = nullptr;
    std::unique_ptr<Output> m_output;
    QString m_path;
    std::optional<std::pair<dev_t, ino_t>> m_created; // the file start() made
    bool m_started = false;
    bool m_finished = false;
    std::vector<Presentation> m_presentations;
    std::mutex m_writeLock; // serialises write() and present(); the interleaver is not thread-safe
};

} // namespace kbl::encode
