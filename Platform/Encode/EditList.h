#pragma once

// Edit lists written after the muxer is done: what a re-encoded sound track presents of its media.
// FFmpeg's muxer skips an encoder's priming only when the sound starts at the very beginning;
// sound that starts later gets the priming played as part of the track.

extern "C" {
#include <libavutil/rational.h>
}

#include <cstdint>
#include <vector>

namespace kbl::encode {

// What one track presents, in `timeBase`: the samples from media time `mediaStart` on, for
// `duration`, beginning at `start` on the movie's time line (an empty edit before it when later
// than 0).
struct Presentation {
    int track = 0; // position among the movie's tracks, from 0
    AVRational timeBase{1, 1};
    std::int64_t start = 0;
    std::int64_t mediaStart = 0;
    std::int64_t duration = 0;
};

// Rewrites the edit lists of those tracks of the movie in the file behind `fd`, their header
// durations and the movie's. The movie box must be the file's last box; it may grow or shrink
// (no sample moves). A track that is not sound is left as the muxer wrote it. 0 or an AVERROR.
int writeEditLists(int fd, const std::vector<Presentation> &presentations);

} // namespace kbl::encode
