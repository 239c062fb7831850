#pragma once

// Software decoding of one source stream, and the one conversion of decoded pictures to the
// encoder's size and pixel format.

#include "Media/FFmpeg.h"

#include <memory>

namespace kbl::encode {

// A decoder for the stream, with the stream's time base as packet time base; pictures are
// decoded on several threads. Null with the AVERROR in *error when none opens.
av::CodecContextPtr openDecoder(const AVStream *stream, int *error = nullptr);

// Pictures at the output size, pixel format and range (full or video). Never turns the picture.
class PictureScaler {
public:
    PictureScaler(int width, int height, AVPixelFormat format, bool fullRange = false);
    ~PictureScaler();
    PictureScaler(const PictureScaler &) = delete;
    PictureScaler &operator=(const PictureScaler &) = delete;

    // Fills `out` (blank) from `in`, sharing the buffers when nothing has to change. Copies the
    // frame's properties; leaves the picture type for the encoder to choose.
    int convert(const AVFrame *in, AVFrame *out);

private:
    struct Source {
        int width = 0;
        int height = 0;
        int format = AV_PIX_FMT_NONE;
        bool fullRange = false;
        bool operator==(const Source &) const = default;
    };
    int prepare(const Source &source);

    const int m_width;
    const int m_height;
    const AVPixelFormat m_format;
    const bool m_fullRange;
    Source m_source;
    av::SwsContextPtr m_sws;
};

} // namespace kbl::encode
