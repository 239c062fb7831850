#pragma once

// HEVC encoders behind one interface: the hardware ones (VA-API, Quick Sync, NVENC), each only
// when the encoder is built in and its device opens, and libx265. Frames go in from system memory;
// uploading to a device is done here.

#include "Media/FFmpeg.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/mastering_display_metadata.h>
}

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kbl::encode {

enum class HevcEncoderKind { Vaapi, Qsv, Nvenc, X265 };

const char *encoderName(HevcEncoderKind kind);
bool isHardware(HevcEncoderKind kind);
// In order of preference: hardware first, then (unless hardwareOnly) libx265.
std::vector<HevcEncoderKind> hevcEncoderKinds(bool hardwareOnly);

struct VideoColour {
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    bool operator==(const VideoColour &) const = default;
};

struct HevcEncoderConfig {
    int width = 0;
    int height = 0;
    bool tenBit = false;                 // 10-bit input and output, else 8-bit
    AVRational timeBase{1, 90000};       // of the frames' timestamps
    AVRational sampleAspectRatio{0, 1};  // 0/1: unknown
    std::int64_t bitRate = 0;            // average bit/s; 0 = the encoder's default
    int frameRate = 0;                   // expected frames per second, for rate control; 0 = unknown
    int keyFrameInterval = 0;            // at most this many frames between key frames; 0 = default
    std::optional<bool> main10;          // profile Main 10 or Main; none = the encoder's choice
    bool speedOverQuality = false;
    std::optional<VideoColour> colour;   // tagged in the stream
    bool fullRange = false;              // pictures in full range, else video range
    std::optional<AVMasteringDisplayMetadata> masteringDisplay;
    std::optional<AVContentLightMetadata> contentLight;
    bool globalHeader = true;            // parameter sets in extradata, not in every key frame
};

// The x265-params text for a configuration: quiet, closed GOPs, forced key frames as IDR, and
// the HDR10 static metadata.
std::string x265Params(const HevcEncoderConfig &config);

// The devices of one conversion, each opened at most once; a kind whose encoder is missing or
// whose device does not open stays unavailable.
class HardwareDevices {
public:
    HardwareDevices() = default;
    ~HardwareDevices();
    HardwareDevices(const HardwareDevices &) = delete;
    HardwareDevices &operator=(const HardwareDevices &) = delete;

    bool available(HevcEncoderKind kind);
    AVBufferRef *device(HevcEncoderKind kind); // none for libx265

private:
    struct Slot {
        bool tried = false;
        bool ok = false;
        AVBufferRef *device = nullptr;
    };
    std::array<Slot, 4> m_slots;
};

class HevcEncoder {
public:
    // Configures and opens one encoder. Null with the AVERROR in *error when it refuses.
    static std::unique_ptr<HevcEncoder> open(HevcEncoderKind kind, const HevcEncoderConfig &config,
                                             HardwareDevices &devices, int *error = nullptr);
    ~HevcEncoder();
    HevcEncoder(const HevcEncoder &) = delete;
    HevcEncoder &operator=(const HevcEncoder &) = delete;

    HevcEncoderKind kind() const { return m_kind; }
    const HevcEncoderConfig &config() const { return m_config; }
    const AVCodecContext *context() const { return m_ctx.get(); }
    // The system-memory format send() takes: yuv420p(10le) for libx265, NV12/P010 for hardware.
    AVPixelFormat inputFormat() const { return m_inputFormat; }

    // A frame at the configured size and inputFormat(); null starts the flush. AVERROR(EAGAIN)
    // means packets must be received first.
    int send(const AVFrame *frame);
    // 0 with a packet in the context's time base, AVERROR(EAGAIN) when more input is needed,
    // AVERROR_EOF once flushed.
    int receive(AVPacket *packet);

private:
    HevcEncoder() = default;
    int receiveFiltered(AVPacket *packet);

    HevcEncoderKind m_kind = HevcEncoderKind::X265;
    HevcEncoderConfig m_config;
    AVPixelFormat m_inputFormat = AV_PIX_FMT_NONE;
    av::CodecContextPtr m_ctx;
    av::FramePtr m_upload;
    AVBSFContext *m_bsf = nullptr; // drops in-band parameter sets (VA-API repeats them)
    bool m_bsfFlushed = false;
};

} // namespace kbl::encode
