#pragma once

// How many threads a conversion's decoder and encoder start, fixed up front, and whether the
// process may start that many: an encoder that cannot start its threads may wait for them forever.

namespace kbl::encode {

// The machine's cores, at least 1.
int coreCount();

// Picture decoding: one thread per core and one more, at most 16 (FFmpeg's own choice, made
// explicit so that it is known beforehand).
int pictureDecoderThreads();
// Scaling: one per core, at most 8.
int scalerThreads();
// libx265's worker pool (one per core, at most 32) and its frame encoders (its own rule by cores).
int x265PoolThreads();
int x265FrameThreads();

// Starts `count` threads that wait until all have started, then ends them. False when the process
// may not start that many now.
bool canStartThreads(int count);

} // namespace kbl::encode
