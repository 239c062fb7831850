// FFmpeg, loaded when first used: its libraries and the hundred-odd libraries they need take longer
// to load than the window takes to show, so the program does not link them. Each FFmpeg function
// the code calls is defined here and forwards to the library's own, which the first call of any of
// them loads (all five libraries at once). A definition whose signature differs from the header's
// does not compile. A process that links FFmpeg itself (a test) reaches the same functions.

#include "Media/FFmpeg.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/hwcontext.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <array>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

// Each value is an index into the handles in address(), so the order here must be the order of the
// names there: avutil is 0 and swscale is 4. swr_init, listed under swresample, is therefore
// looked up in handles[3]. Another library needs a value here, a name at the same position there,
// and a larger size for the arrays, which are fixed at 5.
enum Library { avutil, avcodec, avformat, swresample, swscale };

// As the dynamic loader would have refused to start the program.
[[noreturn]] void refuse()
{
    // dlerror() describes the latest failed dl call and forgets it once read. So refuse() must be
    // called straight after the dlopen or dlsym that failed, with no other dl call between them,
    // and the text can be fetched only once.
    std::fprintf(stderr, "kobalin: %s\n", dlerror());
    // The forwarders return pointers, numbers or nothing, so there is no common value that could
    // report a missing library to their callers. Ending the process here also keeps the promise of
    // [[noreturn]]: address() relies on it and has no path for a null handle or function. abort()
    // runs no destructors and no exit handlers.
    std::abort();
}

// Builds the versioned file name: "avutil" with major 7 would give "libavutil.so.7". The major
// number comes from the headers this code is compiled against, so a library with another major
// version, whose structures may be laid out differently, is not picked up by mistake. The plain
// name without a number is often installed only with the development files.
std::string soname(const char *name, int major) { return "lib" + std::string(name) + ".so." + std::to_string(major); }

// Turns a function's name into its address in one library, loading the libraries on the way if
// this is the first call. It never returns null, since both kinds of failure end the process, so
// the forwarders call the result without a check. Each forwarder keeps the address in a static of
// its own, so this runs once for each function used and not on each call.
void *address(Library library, const char *name)
{
    // A static inside a function is initialised once, even when several threads make their first
    // FFmpeg call together: one of them loads and the others wait for it. That first call can
    // therefore take noticeably longer than later ones. The array holds plain pointers and has no
    // destructor to run, so FFmpeg objects freed late, while the process exits, can still reach
    // their functions.
    static const std::array<void *, 5> handles = [] {
        // In the order of Library. avutil comes first, and the other four depend on it: when they
        // are opened, the loader finds that name already loaded and uses the same copy.
        // Process-wide settings such as the log level, set through the avutil handle, therefore
        // hold for the other libraries too.
        const std::array<std::string, 5> names{
            soname("avutil", LIBAVUTIL_VERSION_MAJOR), soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
            soname("avformat", LIBAVFORMAT_VERSION_MAJOR), soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
            soname("swscale", LIBSWSCALE_VERSION_MAJOR)};
        std::array<void *, 5> opened{};
        // RTLD_NOW resolves everything a library needs while it is opened, so a broken
        // installation shows up here and not in the middle of a conversion. RTLD_LOCAL keeps the
        // libraries' names out of the global scope, which is why each function has to be looked up
        // through a handle. The first failure ends the process, so the loop never leaves a null
        // handle behind.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!(opened[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL)))
                refuse();
        // The handles are never closed: the forwarders keep the addresses found through them until
        // the process ends, and closing a library could leave those pointing at unmapped code.
        return opened;
    }();
    // The search covers the given library and the libraries it depends on. An avutil function
    // listed under avcodec would still be found, but an avcodec function listed under avutil would
    // not. Searching the global scope instead of a handle could find the forwarder of the same
    // name in this program, which would then call itself without end.
    void *found = dlsym(handles[library], name);
    // A function's address is never null, so null means that the library lacks the name. This
    // shows only when that function is first called, not when the libraries load: an entry under
    // the wrong library compiles and then ends the process on first use.
    if (!found)
        refuse();
    return found;
}

} // namespace

// Defines `name` with the header's signature, forwarding to the library's function.
#define KBL_FORWARD(library, result, name, parameters, arguments)                                  \
    extern "C" result name parameters                                                              \
    {                                                                                              \
        static const auto real = reinterpret_cast<decltype(&name)>(address(library, #name));       \
        return real arguments;                                                                     \
    }

// One entry for each function, grouped by library. The first call of av_audio_fifo_size looks it
// up in handles[0] and keeps the address; later calls go straight there. Parameters and arguments
// stand in parentheses so that their commas do not split the macro's arguments, and both lists
// must name the same letters in the same order. For void functions the macro returns a void
// expression, which C++ allows. Functions with a variable argument list cannot be forwarded this
// way. A new FFmpeg call elsewhere needs an entry here, or the program does not link.
KBL_FORWARD(avutil, AVAudioFifo *, av_audio_fifo_alloc, (enum AVSampleFormat a, int b, int c), (a, b, c))
KBL_FORWARD(avutil, int, av_audio_fifo_drain, (AVAudioFifo *a, int b), (a, b))
KBL_FORWARD(avutil, void, av_audio_fifo_free, (AVAudioFifo *a), (a))
KBL_FORWARD(avutil, int, av_audio_fifo_read, (AVAudioFifo *a, void **b, int c), (a, b, c))
KBL_FORWARD(avutil, int, av_audio_fifo_realloc, (AVAudioFifo *a, int b), (a, b))
KBL_FORWARD(avutil, int, av_audio_fifo_size, (AVAudioFifo *a), (a))
KBL_FORWARD(avutil, int, av_audio_fifo_write, (AVAudioFifo *a, void **b, int c), (a, b, c))
KBL_FORWARD(avutil, AVBufferRef *, av_buffer_ref, (const AVBufferRef *a), (a))
KBL_FORWARD(avutil, void, av_buffer_unref, (AVBufferRef **a), (a))
KBL_FORWARD(avutil, int, av_channel_layout_compare, (const AVChannelLayout *a, const AVChannelLayout *b), (a, b))
KBL_FORWARD(avutil, int, av_channel_layout_copy, (AVChannelLayout *a, const AVChannelLayout *b), (a, b))
KBL_FORWARD(avutil, void, av_channel_layout_default, (AVChannelLayout *a, int b), (a, b))
KBL_FORWARD(avutil, void, av_channel_layout_uninit, (AVChannelLayout *a), (a))
KBL_FORWARD(avutil, const char *, av_color_primaries_name, (enum AVColorPrimaries a), (a))
KBL_FORWARD(avutil, const char *, av_color_space_name, (enum AVColorSpace a), (a))
KBL_FORWARD(avutil, const char *, av_color_transfer_name, (enum AVColorTransferCharacteristic a), (a))
KBL_FORWARD(avutil, AVContentLightMetadata *, av_content_light_metadata_create_side_data, (AVFrame *a), (a))
KBL_FORWARD(avutil, void, av_dict_free, (AVDictionary **a), (a))
KBL_FORWARD(avutil, AVDictionaryEntry *, av_dict_get, (const AVDictionary *a, const char *b, const AVDictionaryEntry *c, int d), (a, b, c, d))
KBL_FORWARD(avutil, int, av_dict_set, (AVDictionary **a, const char *b, const char *c, int d), (a, b, c, d))
KBL_FORWARD(avutil, AVFrame *, av_frame_alloc, (), ())
KBL_FORWARD(avutil, int, av_frame_copy_props, (AVFrame *a, const AVFrame *b), (a, b))
KBL_FORWARD(avutil, void, av_frame_free, (AVFrame **a), (a))
KBL_FORWARD(avutil, int, av_frame_get_buffer, (AVFrame *a, int b), (a, b))
KBL_FORWARD(avutil, AVFrameSideData *, av_frame_get_side_data, (const AVFrame *a, enum AVFrameSideDataType b), (a, b))
KBL_FORWARD(avutil, void, av_frame_move_ref, (AVFrame *a, AVFrame *b), (a, b))
KBL_FORWARD(avutil, int, av_frame_ref, (AVFrame *a, const AVFrame *b), (a, b))
KBL_FORWARD(avutil, void, av_frame_unref, (AVFrame *a), (a))
KBL_FORWARD(avutil, void, av_free, (void *a), (a))
KBL_FORWARD(avutil, void, av_freep, (void *a), (a))
KBL_FORWARD(avutil, int, av_hwdevice_ctx_create, (AVBufferRef **a, enum AVHWDeviceType b, const char *c, AVDictionary *d, int e), (a, b, c, d, e))
KBL_FORWARD(avutil, AVBufferRef *, av_hwframe_ctx_alloc, (AVBufferRef *a), (a))
KBL_FORWARD(avutil, int, av_hwframe_ctx_init, (AVBufferRef *a), (a))
KBL_FORWARD(avutil, int, av_hwframe_get_buffer, (AVBufferRef *a, AVFrame *b, int c), (a, b, c))
KBL_FORWARD(avutil, int, av_hwframe_transfer_data, (AVFrame *a, const AVFrame *b, int c), (a, b, c))
KBL_FORWARD(avutil, void, av_log_set_level, (int a), (a))
KBL_FORWARD(avutil, void *, av_malloc, (size_t a), (a))
KBL_FORWARD(avutil, AVMasteringDisplayMetadata *, av_mastering_display_metadata_create_side_data, (AVFrame *a), (a))
KBL_FORWARD(avutil, int, av_opt_set_int, (void *a, const char *b, int64_t c, int d), (a, b, c, d))
KBL_FORWARD(avutil, const AVPixFmtDescriptor *, av_pix_fmt_desc_get, (enum AVPixelFormat a), (a))
KBL_FORWARD(avutil, int64_t, av_rescale_q, (int64_t a, AVRational b, AVRational c), (a, b, c))
KBL_FORWARD(avutil, int, av_strerror, (int a, char *b, size_t c), (a, b, c))
KBL_FORWARD(avcodec, void, av_bsf_free, (AVBSFContext **a), (a))
KBL_FORWARD(avcodec, int, av_bsf_init, (AVBSFContext *a), (a))
KBL_FORWARD(avcodec, int, av_bsf_list_parse_str, (const char *a, AVBSFContext **b), (a, b))
KBL_FORWARD(avcodec, int, av_bsf_receive_packet, (AVBSFContext *a, AVPacket *b), (a, b))
KBL_FORWARD(avcodec, int, av_bsf_send_packet, (AVBSFContext *a, AVPacket *b), (a, b))
KBL_FORWARD(avcodec, int, av_get_bits_per_sample, (enum AVCodecID a), (a))
KBL_FORWARD(avcodec, AVPacket *, av_packet_alloc, (), ())
KBL_FORWARD(avcodec, void, av_packet_free, (AVPacket **a), (a))
KBL_FORWARD(avcodec, void, av_packet_rescale_ts, (AVPacket *a, AVRational b, AVRational c), (a, b, c))
KBL_FORWARD(avcodec, void, av_packet_unref, (AVPacket *a), (a))
KBL_FORWARD(avcodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *a), (a))
KBL_FORWARD(avcodec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID a), (a))
KBL_FORWARD(avcodec, const AVCodec *, avcodec_find_encoder_by_name, (const char *a), (a))
KBL_FORWARD(avcodec, void, avcodec_flush_buffers, (AVCodecContext *a), (a))
KBL_FORWARD(avcodec, void, avcodec_free_context, (AVCodecContext **a), (a))
KBL_FORWARD(avcodec, int, avcodec_open2, (AVCodecContext *a, const AVCodec *b, AVDictionary **c), (a, b, c))
KBL_FORWARD(avcodec, int, avcodec_parameters_copy, (AVCodecParameters *a, const AVCodecParameters *b), (a, b))
KBL_FORWARD(avcodec, int, avcodec_parameters_from_context, (AVCodecParameters *a, const AVCodecContext *b), (a, b))
KBL_FORWARD(avcodec, int, avcodec_parameters_to_context, (AVCodecContext *a, const AVCodecParameters *b), (a, b))
KBL_FORWARD(avcodec, int, avcodec_receive_frame, (AVCodecContext *a, AVFrame *b), (a, b))
KBL_FORWARD(avcodec, int, avcodec_receive_packet, (AVCodecContext *a, AVPacket *b), (a, b))
KBL_FORWARD(avcodec, int, avcodec_send_frame, (AVCodecContext *a, const AVFrame *b), (a, b))
KBL_FORWARD(avcodec, int, avcodec_send_packet, (AVCodecContext *a, const AVPacket *b), (a, b))
KBL_FORWARD(avformat, const AVInputFormat *, av_find_input_format, (const char *a), (a))
KBL_FORWARD(avformat, int, av_interleaved_write_frame, (AVFormatContext *a, AVPacket *b), (a, b))
KBL_FORWARD(avformat, int, av_read_frame, (AVFormatContext *a, AVPacket *b), (a, b))
KBL_FORWARD(avformat, int, av_seek_frame, (AVFormatContext *a, int b, int64_t c, int d), (a, b, c, d))
KBL_FORWARD(avformat, uint8_t *, av_stream_get_side_data, (const AVStream *a, enum AVPacketSideDataType b, size_t *c), (a, b, c))
KBL_FORWARD(avformat, uint8_t *, av_stream_new_side_data, (AVStream *a, enum AVPacketSideDataType b, size_t c), (a, b, c))
KBL_FORWARD(avformat, int, av_write_trailer, (AVFormatContext *a), (a))
KBL_FORWARD(avformat, AVFormatContext *, avformat_alloc_context, (), ())
KBL_FORWARD(avformat, int, avformat_alloc_output_context2, (AVFormatContext **a, const AVOutputFormat *b, const char *c, const char *d), (a, b, c, d))
KBL_FORWARD(avformat, void, avformat_close_input, (AVFormatContext **a), (a))
KBL_FORWARD(avformat, void, avformat_free_context, (AVFormatContext *a), (a))
KBL_FORWARD(avformat, int, avformat_index_get_entries_count, (const AVStream *a), (a))
KBL_FORWARD(avformat, const AVIndexEntry *, avformat_index_get_entry, (AVStream *a, int b), (a, b))
KBL_FORWARD(avformat, AVStream *, avformat_new_stream, (AVFormatContext *a, const AVCodec *b), (a, b))
KBL_FORWARD(avformat, int, avformat_open_input, (AVFormatContext **a, const char *b, const AVInputFormat *c, AVDictionary **d), (a, b, c, d))
KBL_FORWARD(avformat, int, avformat_query_codec, (const AVOutputFormat *a, enum AVCodecID b, int c), (a, b, c))
KBL_FORWARD(avformat, int, avformat_seek_file, (AVFormatContext *a, int b, int64_t c, int64_t d, int64_t e, int f), (a, b, c, d, e, f))
KBL_FORWARD(avformat, int, avformat_write_header, (AVFormatContext *a, AVDictionary **b), (a, b))
KBL_FORWARD(avformat, AVIOContext *, avio_alloc_context, (unsigned char *a, int b, int c, void *d, int (*e)(void *, uint8_t *, int), int (*f)(void *, uint8_t *, int), int64_t (*g)(void *, int64_t, int)), (a, b, c, d, e, f, g))
KBL_FORWARD(avformat, int, avio_closep, (AVIOContext **a), (a))
KBL_FORWARD(avformat, void, avio_context_free, (AVIOContext **a), (a))
KBL_FORWARD(avformat, void, avio_flush, (AVIOContext *a), (a))
KBL_FORWARD(swresample, int, swr_alloc_set_opts2, (struct SwrContext **a, AVChannelLayout *b, enum AVSampleFormat c, int d, AVChannelLayout *e, enum AVSampleFormat f, int g, int h, void *i), (a, b, c, d, e, f, g, h, i))
KBL_FORWARD(swresample, int, swr_convert, (struct SwrContext *a, uint8_t **b, int c, const uint8_t **d, int e), (a, b, c, d, e))
KBL_FORWARD(swresample, void, swr_free, (struct SwrContext **a), (a))
KBL_FORWARD(swresample, int, swr_get_out_samples, (struct SwrContext *a, int b), (a, b))
KBL_FORWARD(swresample, int, swr_init, (struct SwrContext *a), (a))
KBL_FORWARD(swscale, struct SwsContext *, sws_alloc_context, (), ())
KBL_FORWARD(swscale, void, sws_freeContext, (struct SwsContext *a), (a))
KBL_FORWARD(swscale, struct SwsContext *, sws_getCachedContext, (struct SwsContext *a, int b, int c, enum AVPixelFormat d, int e, int f, enum AVPixelFormat g, int h, SwsFilter *i, SwsFilter *j, const double *k), (a, b, c, d, e, f, g, h, i, j, k))
KBL_FORWARD(swscale, const int *, sws_getCoefficients, (int a), (a))
KBL_FORWARD(swscale, struct SwsContext *, sws_getContext, (int a, int b, enum AVPixelFormat c, int d, int e, enum AVPixelFormat f, int g, SwsFilter *h, SwsFilter *i, const double *j), (a, b, c, d, e, f, g, h, i, j))
KBL_FORWARD(swscale, int, sws_init_context, (struct SwsContext *a, SwsFilter *b, SwsFilter *c), (a, b, c))
KBL_FORWARD(swscale, int, sws_scale, (struct SwsContext *a, const uint8_t *const b[], const int c[], int d, int e, uint8_t *const f[], const int g[]), (a, b, c, d, e, f, g))
KBL_FORWARD(swscale, int, sws_scale_frame, (struct SwsContext *a, AVFrame *b, const AVFrame *c), (a, b, c))
KBL_FORWARD(swscale, int, sws_setColorspaceDetails, (struct SwsContext *a, const int b[4], int c, const int d[4], int e, int f, int g, int h), (a, b, c, d, e, f, g, h))
