// FFmpeg is loaded when the program first uses it, not when it starts: its libraries and theirs
// would take longer to load than the window takes to show. This program links only what the
// application links.

#include "Media/FFmpeg.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <link.h>
#include <string>
#include <vector>

namespace {

// The shared objects of the process whose file name contains `part`.
std::vector<std::string> loaded(const std::string &part)
{
    std::pair<std::string, std::vector<std::string>> search{part, {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<std::pair<std::string, std::vector<std::string>> *>(data);
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find(s->first) != std::string::npos)
                s->second.push_back(name);
            return 0;
        },
        &search);
    return search.second;
}

} // namespace

TEST(FFmpegLoading, TheLibrariesLoadWithTheFirstCall)
{
    for (const char *library : {"libavutil.so", "libavcodec.so", "libavformat.so", "libswscale.so", "libswresample.so"})
        EXPECT_TRUE(loaded(library).empty()) << library << " is loaded before any use";

    const kbl::av::FramePtr frame = kbl::av::makeFrame();
    ASSERT_NE(frame, nullptr);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 64;
    frame->height = 36;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    EXPECT_EQ(kbl::av::errorText(AVERROR(ENOENT)), QStringLiteral("No such file or directory"));
    EXPECT_STREQ(av_color_space_name(AVCOL_SPC_BT709), "bt709");

    for (const char *library : {"libavutil.so", "libavcodec.so", "libavformat.so", "libswscale.so", "libswresample.so"})
        EXPECT_EQ(loaded(library).size(), 1u) << library;
}
