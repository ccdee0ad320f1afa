#pragma once

#include <QStringList>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

// The FFmpeg functions the video code calls. They are not linked into the program: the five
// FFmpeg libraries and the hundred-odd libraries they pull in would cost every start, the
// headless export included, several tens of milliseconds in the dynamic loader. They are
// opened the first time a video is read, and stay open until the process ends.
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
#define VELLACOR_FFMPEG_SIDE_DATA(X) X(av_packet_side_data_get)
#else
#define VELLACOR_FFMPEG_SIDE_DATA(X) X(av_stream_get_side_data)
#endif

#define VELLACOR_FFMPEG_FUNCTIONS(X)                                                               \
    X(av_buffersink_get_frame)                                                                     \
    X(av_buffersrc_add_frame_flags)                                                                \
    X(av_display_rotation_get)                                                                     \
    X(av_find_best_stream)                                                                         \
    X(av_frame_alloc)                                                                              \
    X(av_frame_free)                                                                               \
    X(av_frame_get_buffer)                                                                         \
    X(av_frame_ref)                                                                                \
    X(av_frame_unref)                                                                              \
    X(av_free)                                                                                     \
    X(av_log_set_level)                                                                            \
    X(av_malloc)                                                                                   \
    X(av_packet_alloc)                                                                             \
    X(av_packet_free)                                                                              \
    X(av_packet_unref)                                                                             \
    X(av_pix_fmt_desc_get)                                                                         \
    X(av_read_frame)                                                                               \
    X(av_rescale_q)                                                                                \
    X(av_seek_frame)                                                                               \
    X(av_strdup)                                                                                   \
    X(avcodec_alloc_context3)                                                                      \
    X(avcodec_flush_buffers)                                                                       \
    X(avcodec_free_context)                                                                        \
    X(avcodec_open2)                                                                               \
    X(avcodec_parameters_to_context)                                                               \
    X(avcodec_receive_frame)                                                                       \
    X(avcodec_send_packet)                                                                         \
    X(avfilter_get_by_name)                                                                        \
    X(avfilter_graph_alloc)                                                                        \
    X(avfilter_graph_config)                                                                       \
    X(avfilter_graph_create_filter)                                                                \
    X(avfilter_graph_free)                                                                         \
    X(avfilter_graph_parse_ptr)                                                                    \
    X(avfilter_inout_alloc)                                                                        \
    X(avfilter_inout_free)                                                                         \
    X(avformat_close_input)                                                                        \
    X(avformat_find_stream_info)                                                                   \
    X(avformat_open_input)                                                                         \
    X(sws_freeContext)                                                                             \
    X(sws_getCachedContext)                                                                        \
    X(sws_getCoefficients)                                                                         \
    X(sws_scale)                                                                                   \
    X(sws_setColorspaceDetails)                                                                    \
    VELLACOR_FFMPEG_SIDE_DATA(X)

// One pointer per function, named as the function.
struct FfmpegLibrary
{
#define VELLACOR_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    VELLACOR_FFMPEG_FUNCTIONS(VELLACOR_FFMPEG_POINTER)
#undef VELLACOR_FFMPEG_POINTER

    // The functions, the libraries opened on the first call (thread-safe); null when a library
    // or a function is missing, and then for the rest of the process. The libraries are looked
    // for in folders(), in order, all five from one folder.
    static const FfmpegLibrary *load();
    // Where load() looks: the folder of the program's own libraries (a macOS bundle keeps them in
    // Contents/Frameworks), the folder the build found FFmpeg in, then an empty entry that stands
    // for the system's own search.
    static QStringList folders();
    // The five libraries of the major versions the headers were written for, taken from the
    // first folder that holds all of them and every function; null when none does. An empty
    // folder name leaves the search to the system.
    static std::unique_ptr<FfmpegLibrary> openFrom(const QStringList &folders);
    // The functions once load() has given them; calling it before is a programming error.
    static const FfmpegLibrary &loaded();
};
