/*
 * Opens an HEVC encoder of a chosen kind (VA-API, Quick Sync, NVENC or libx265) through FFmpeg,
 * then takes pictures and gives back packets. HardwareDevices probes a kind on first use and
 * remembers the outcome; open asks it before configuring the codec and takes its device from
 * there. After that, callers send pictures and receive packets, and a null picture starts the
 * drain. With VA-API a picture is first uploaded to a GPU surface and the packets pass through a
 * bitstream filter; the other kinds talk to the codec directly.
 */
#include "Encode/HevcEncoder.h"

#include "Encode/Threads.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstring>

namespace kbl::encode {

namespace {

// The enum's value is the index into m_slots, so that array needs an entry for each kind.
constexpr std::size_t slot(HevcEncoderKind kind) { return static_cast<std::size_t>(kind); }

AVHWDeviceType deviceType(HevcEncoderKind kind)
{
    switch (kind) {
    case HevcEncoderKind::Vaapi: return AV_HWDEVICE_TYPE_VAAPI;
    case HevcEncoderKind::Qsv: return AV_HWDEVICE_TYPE_QSV;
    case HevcEncoderKind::Nvenc: return AV_HWDEVICE_TYPE_CUDA;
    case HevcEncoderKind::X265: break;
    }
    return AV_HWDEVICE_TYPE_NONE;
}

// Mastering-display chromaticities count in 0.00002, luminance in 0.0001 cd/m².
long long units(AVRational value, double perUnit)
{
    // Rounded, because the division can land just below a whole number: 0.64 / 0.00002 gives
    // 32000, and 1000 cd/m² gives 10000000. A zero denominator or a negative value gives 0.
    const double v = value.den != 0 ? av_q2d(value) / perUnit : 0.0;
    return std::isfinite(v) && v > 0 ? std::llround(v) : 0;
}

std::string point(AVRational x, AVRational y)
{
    return "(" + std::to_string(units(x, 0.00002)) + "," + std::to_string(units(y, 0.00002)) + ")";
}

void attachHdr(AVFrame *frame, const HevcEncoderConfig &config)
{
    // Metadata that came with the picture wins; the configured values just fill the gap.
    if (config.masteringDisplay
        && !av_frame_get_side_data(frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
        if (AVMasteringDisplayMetadata *m = av_mastering_display_metadata_create_side_data(frame))
            *m = *config.masteringDisplay;
    }
    if (config.contentLight && !av_frame_get_side_data(frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
        if (AVContentLightMetadata *c = av_content_light_metadata_create_side_data(frame))
            *c = *config.contentLight;
    }
}

// libx265 refuses primaries above 12 (SMPTE EG 432); every transfer and matrix FFmpeg names fits.
VideoColour x265Colour(VideoColour colour)
{
    // EBU Tech 3213 (22) has the red and blue of SMPTE 170M and a green 0.015 from its green.
    if (colour.primaries == AVCOL_PRI_EBU3213)
        colour.primaries = AVCOL_PRI_SMPTE170M;
    return colour;
}

} // namespace

const char *encoderName(HevcEncoderKind kind)
{
    switch (kind) {
    case HevcEncoderKind::Vaapi: return "hevc_vaapi";
    case HevcEncoderKind::Qsv: return "hevc_qsv";
    case HevcEncoderKind::Nvenc: return "hevc_nvenc";
    case HevcEncoderKind::X265: return "libx265";
    }
    return "";
}

bool isHardware(HevcEncoderKind kind) { return kind != HevcEncoderKind::X265; }

// Software comes last, so a caller that takes the first available kind gets hardware where it
// works.
std::vector<HevcEncoderKind> hevcEncoderKinds(bool hardwareOnly)
{
    std::vector<HevcEncoderKind> kinds{HevcEncoderKind::Vaapi, HevcEncoderKind::Qsv, HevcEncoderKind::Nvenc};
    if (!hardwareOnly)
        kinds.push_back(HevcEncoderKind::X265);
    return kinds;
}

// Builds the colon-separated name=value list that goes to libx265 as one option. The HDR parts
// appear only when the configuration has the data for them.
std::string x265Params(const HevcEncoderConfig &config)
{
    // The threads are counted beforehand (Threads.h), so their numbers are given, not left to x265.
    std::string params = "log-level=none:open-gop=0:pools=" + std::to_string(x265PoolThreads())
        + ":frame-threads=" + std::to_string(x265FrameThreads());
    const auto &m = config.masteringDisplay;
    // The master-display value needs primaries, white point and luminance together, so metadata
    // with one half missing is left out.
    const bool mastering = m && m->has_primaries && m->has_luminance;
    if (mastering || config.contentLight)
        params += ":hdr10=1";
    // A P3 display with a D65 white point, 1000 cd/m² at most and 0.0001 at least gives
    // G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1).
    if (mastering) {
        // FFmpeg orders the primaries R, G, B; x265 wants G, B, R.
        params += ":master-display=G" + point(m->display_primaries[1][0], m->display_primaries[1][1]) + "B"
            + point(m->display_primaries[2][0], m->display_primaries[2][1]) + "R"
            + point(m->display_primaries[0][0], m->display_primaries[0][1]) + "WP"
            + point(m->white_point[0], m->white_point[1]) + "L(" + std::to_string(units(m->max_luminance, 0.0001))
            + "," + std::to_string(units(m->min_luminance, 0.0001)) + ")";
    }
    if (config.contentLight)
        params += ":max-cll=" + std::to_string(config.contentLight->MaxCLL) + ","
            + std::to_string(config.contentLight->MaxFALL);
    return params;
}

// ---- Devices ----------------------------------------------------------------------------------

HardwareDevices::~HardwareDevices()
{
    // Slots that were never probed or hold no device are null, which av_buffer_unref accepts.
    for (Slot &s : m_slots)
        av_buffer_unref(&s.device);
}

bool HardwareDevices::available(HevcEncoderKind kind)
{
    Slot &s = m_slots[slot(kind)];
    if (s.tried)
        return s.ok;
    // Set before the probe, so a failure is remembered as well and a missing device is not looked
    // for again.
    s.tried = true;
    av::silenceLogging();
    if (!avcodec_find_encoder_by_name(encoderName(kind)))
        return false;
    // libx265 needs no device: it counts as available once FFmpeg has the encoder, and its slot
    // stays null.
    if (isHardware(kind) && av_hwdevice_ctx_create(&s.device, deviceType(kind), nullptr, nullptr, 0) < 0) {
        av_buffer_unref(&s.device);
        return false;
    }
    s.ok = true;
    return true;
}

// The reference stays with this object; whoever keeps the device takes one of its own. Null means
// that the kind is not available or is the software encoder.
AVBufferRef *HardwareDevices::device(HevcEncoderKind kind)
{
    return available(kind) ? m_slots[slot(kind)].device : nullptr;
}

// ---- Encoder ----------------------------------------------------------------------------------

std::unique_ptr<HevcEncoder> HevcEncoder::open(HevcEncoderKind kind, const HevcEncoderConfig &config,
                                               HardwareDevices &devices, int *error)
{
    auto fail = [error](int rc) {
        if (error)
            *error = rc;
        return std::unique_ptr<HevcEncoder>();
    };
    const AVCodec *codec = avcodec_find_encoder_by_name(encoderName(kind));
    if (!codec)
        return fail(AVERROR_ENCODER_NOT_FOUND);
    if (!devices.available(kind))
        return fail(AVERROR(ENODEV));
    if (config.width <= 0 || config.height <= 0 || config.timeBase.num <= 0 || config.timeBase.den <= 0)
        return fail(AVERROR(EINVAL));

    // From here on the encoder owns what is built, so a failing return frees it.
    std::unique_ptr<HevcEncoder> encoder(new HevcEncoder);
    encoder->m_kind = kind;
    encoder->m_config = config;
    encoder->m_ctx.reset(avcodec_alloc_context3(codec));
    encoder->m_upload = av::makeFrame();
    if (!encoder->m_ctx || !encoder->m_upload)
        return fail(AVERROR(ENOMEM));
    AVCodecContext *ctx = encoder->m_ctx.get();

    ctx->width = config.width;
    ctx->height = config.height;
    ctx->time_base = config.timeBase;
    // Here and below, a value that is not positive leaves FFmpeg's default in place.
    if (config.frameRate > 0)
        ctx->framerate = {config.frameRate, 1};
    if (config.sampleAspectRatio.num > 0 && config.sampleAspectRatio.den > 0)
        ctx->sample_aspect_ratio = config.sampleAspectRatio;
    if (config.bitRate > 0)
        ctx->bit_rate = config.bitRate;
    if (config.keyFrameInterval > 0)
        ctx->gop_size = config.keyFrameInterval;
    if (config.colour) {
        const VideoColour colour = kind == HevcEncoderKind::X265 ? x265Colour(*config.colour) : *config.colour;
        ctx->color_primaries = colour.primaries;
        ctx->color_trc = colour.transfer;
        ctx->colorspace = colour.matrix;
    }
    ctx->color_range = config.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    ctx->thread_count = 0; // as many as suit the machine; the default of 1 halves libx265's speed
    if (config.globalHeader)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    // libx265 gets three separate planes, the hardware encoders luma plus interleaved chroma.
    // m_inputFormat records which of them the pictures given to send must have.
    const AVPixelFormat planar = config.tenBit ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
    const AVPixelFormat semiPlanar = config.tenBit ? AV_PIX_FMT_P010LE : AV_PIX_FMT_NV12;
    // Null leaves the profile to the encoder. It is chosen apart from the bit depth, so 8-bit
    // pictures can still be marked Main 10.
    const char *profile = config.main10 ? (*config.main10 ? "main10" : "main") : nullptr;
    // Hardware rate control: variable, peaks at twice the average.
    const std::int64_t peak = config.bitRate > 0 ? 2 * config.bitRate : 0;

    AVDictionary *options = nullptr;
    switch (kind) {
    case HevcEncoderKind::X265:
        encoder->m_inputFormat = planar;
        ctx->pix_fmt = planar;
        if (config.speedOverQuality)
            av_dict_set(&options, "preset", "faster", 0);
        if (profile)
            av_dict_set(&options, "profile", profile, 0);
        av_dict_set(&options, "forced-idr", "1", 0);
        av_dict_set(&options, "x265-params", x265Params(config).c_str(), 0);
        break;
    case HevcEncoderKind::Vaapi: {
        encoder->m_inputFormat = semiPlanar;
        ctx->pix_fmt = AV_PIX_FMT_VAAPI;
        // The pool of GPU surfaces that send draws from. sw_format is the layout in which pictures
        // are uploaded, so it has to match m_inputFormat. The pool takes its own reference to the
        // device.
        AVBufferRef *frames = av_hwframe_ctx_alloc(devices.device(kind));
        if (!frames)
            return fail(AVERROR(ENOMEM));
        auto *fc = reinterpret_cast<AVHWFramesContext *>(frames->data);
        fc->format = AV_PIX_FMT_VAAPI;
        fc->sw_format = semiPlanar;
        fc->width = config.width;
        fc->height = config.height;
        fc->initial_pool_size = 16;
        if (const int rc = av_hwframe_ctx_init(frames); rc < 0) {
            av_buffer_unref(&frames);
            return fail(rc);
        }
        // The codec context owns the reference from here and frees it, so it is not released
        // again. It has to be set before avcodec_open2.
        ctx->hw_frames_ctx = frames;
        if (config.main10)
            ctx->profile = *config.main10 ? FF_PROFILE_HEVC_MAIN_10 : FF_PROFILE_HEVC_MAIN;
        if (peak > 0) {
            ctx->rc_max_rate = peak;
            av_dict_set(&options, "rc_mode", "VBR", 0);
        }
        if (config.speedOverQuality)
            ctx->compression_level = 7; // the driver clamps to its fastest level
        break;
    }
    case HevcEncoderKind::Qsv:
        encoder->m_inputFormat = semiPlanar;
        ctx->pix_fmt = semiPlanar;
        // Unlike VA-API, this encoder takes pictures in system memory and uploads them itself, so
        // a device is enough and no surface pool is made. The context gets its own reference;
        // NVENC below works the same way.
        ctx->hw_device_ctx = av_buffer_ref(devices.device(kind));
        ctx->rc_max_rate = peak;
        if (config.speedOverQuality)
            av_dict_set(&options, "preset", "veryfast", 0);
        if (profile)
            av_dict_set(&options, "profile", profile, 0);
        break;
    case HevcEncoderKind::Nvenc:
        encoder->m_inputFormat = semiPlanar;
        ctx->pix_fmt = semiPlanar;
        ctx->hw_device_ctx = av_buffer_ref(devices.device(kind));
        ctx->rc_max_rate = peak;
        if (peak > 0)
            av_dict_set(&options, "rc", "vbr", 0);
        if (config.speedOverQuality)
            av_dict_set(&options, "preset", "p2", 0);
        av_dict_set(&options, "forced-idr", "1", 0);
        if (profile)
            av_dict_set(&options, "profile", profile, 0);
        break;
    }

    const int rc = avcodec_open2(ctx, codec, &options);
    // avcodec_open2 leaves the entries it did not use in the dictionary, so it is freed on success
    // and on failure.
    av_dict_free(&options);
    if (rc < 0)
        return fail(rc);

    if (kind == HevcEncoderKind::Vaapi) {
        // VA-API repeats VPS, SPS and PPS in key frames; hvc1 keeps them in the sample entry only.
        if (const int brc = av_bsf_list_parse_str("filter_units=remove_types=32|33|34", &encoder->m_bsf); brc < 0)
            return fail(brc);
        // The filter needs the opened encoder's parameters, extradata included, and its time base
        // before av_bsf_init.
        if (const int prc = avcodec_parameters_from_context(encoder->m_bsf->par_in, ctx); prc < 0)
            return fail(prc);
        encoder->m_bsf->time_base_in = ctx->time_base;
        if (const int irc = av_bsf_init(encoder->m_bsf); irc < 0)
            return fail(irc);
    }
    return encoder;
}

HevcEncoder::~HevcEncoder()
{
    av_bsf_free(&m_bsf);
}

int HevcEncoder::send(const AVFrame *frame)
{
    // A null picture has nothing to upload and goes straight to the codec to start the drain.
    if (!frame || m_kind != HevcEncoderKind::Vaapi)
        return avcodec_send_frame(m_ctx.get(), frame);
    AVFrame *upload = m_upload.get();
    // One frame object serves all uploads; it must be blank before it takes a surface from the
    // pool.
    av_frame_unref(upload);
    int rc = av_hwframe_get_buffer(m_ctx->hw_frames_ctx, upload, 0);
    if (rc >= 0)
        rc = av_hwframe_transfer_data(upload, frame, 0);
    // The transfer moves pixels only. Without this copy the timestamp and a forced picture type
    // would be lost.
    if (rc >= 0)
        rc = av_frame_copy_props(upload, frame);
    if (rc < 0) {
        av_frame_unref(upload);
        return rc;
    }
    attachHdr(upload, m_config); // VA-API writes HDR10 SEI from frame side data
    rc = avcodec_send_frame(m_ctx.get(), upload);
    // The encoder holds its own reference, so the surface returns to the pool when it is done with
    // it. The caller's frame is unchanged and can be sent again after EAGAIN.
    av_frame_unref(upload);
    return rc;
}

int HevcEncoder::receive(AVPacket *packet)
{
    return m_bsf ? receiveFiltered(packet) : avcodec_receive_packet(m_ctx.get(), packet);
}

// Asks the filter first and fetches from the encoder only when the filter wants input. The
// caller's packet carries data both ways: a successful av_bsf_send_packet takes its contents and
// leaves it blank for the next round.
int HevcEncoder::receiveFiltered(AVPacket *packet)
{
    for (;;) {
        int rc = av_bsf_receive_packet(m_bsf, packet);
        if (rc != AVERROR(EAGAIN))
            return rc;
        // After the flush the filter gets no more input, so its request for some means the end.
        if (m_bsfFlushed)
            return AVERROR_EOF;
        rc = avcodec_receive_packet(m_ctx.get(), packet);
        if (rc == AVERROR_EOF) {
            // The null packet tells the filter that the stream is over; the loop then collects
            // whatever it still holds.
            av_bsf_send_packet(m_bsf, nullptr);
            m_bsfFlushed = true;
            continue;
        }
        // EAGAIN leaves here as well and tells the caller to send another picture.
        if (rc < 0)
            return rc;
        if ((rc = av_bsf_send_packet(m_bsf, packet)) < 0) {
            // A packet the filter refused still holds its data, so it is emptied before the error
            // goes back.
            av_packet_unref(packet);
            return rc;
        }
    }
}

} // namespace kbl::encode
