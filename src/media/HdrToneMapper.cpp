#include "HdrToneMapper.h"

#include "media/FfmpegLibrary.h"

#include <QByteArray>

namespace {

// Every FFmpeg object here was made after the libraries were opened.
const FfmpegLibrary &ffmpeg()
{
    return FfmpegLibrary::loaded();
}

} // namespace

namespace HdrToneMapperInternal {

void GraphFreer::operator()(AVFilterGraph *graph) const
{
    ffmpeg().avfilter_graph_free(&graph);
}

void FrameFreer::operator()(AVFrame *frame) const
{
    ffmpeg().av_frame_free(&frame);
}

} // namespace HdrToneMapperInternal

namespace {

// The filters between the source and the sink. zscale reads the source's transfer, primaries,
// matrix, range and chroma siting from each picture; it resizes in the first step, so the float
// stages work on the small picture.
QByteArray filterChain(int width, int height)
{
    return QByteArray("zscale=w=") + QByteArray::number(width) +
           ":h=" + QByteArray::number(height) +
           ":f=bicubic:t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
           "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=full,format=gbrp";
}

} // namespace

HdrToneMapper::HdrToneMapper()
    : m_input(FfmpegLibrary::load() ? ffmpeg().av_frame_alloc() : nullptr)
    , m_output(FfmpegLibrary::load() ? ffmpeg().av_frame_alloc() : nullptr)
{}

HdrToneMapper::~HdrToneMapper() = default;

bool HdrToneMapper::isHdr(const AVFrame *picture)
{
    return picture && (picture->color_trc == AVCOL_TRC_SMPTE2084 ||
                       picture->color_trc == AVCOL_TRC_ARIB_STD_B67);
}

HdrToneMapper::Shape HdrToneMapper::shapeOf(const AVFrame *picture, int width, int height)
{
    Shape shape;
    shape.width = picture->width;
    shape.height = picture->height;
    shape.format = picture->format;
    shape.sarNum = picture->sample_aspect_ratio.num;
    shape.sarDen = picture->sample_aspect_ratio.den;
    shape.transfer = picture->color_trc;
    shape.primaries = picture->color_primaries;
    shape.matrix = picture->colorspace;
    shape.range = picture->color_range;
    shape.outWidth = width;
    shape.outHeight = height;
    return shape;
}

bool HdrToneMapper::build(const Shape &shape)
{
    m_graph.reset();
    m_source = nullptr;
    m_sink = nullptr;
    m_graph.reset(ffmpeg().avfilter_graph_alloc());
    if (!m_graph) {
        return false;
    }
    // The mappers of a conversion already run side by side, one per encoding thread.
    m_graph->nb_threads = 1;

    const int sarNum = shape.sarNum > 0 && shape.sarDen > 0 ? shape.sarNum : 1;
    const int sarDen = shape.sarNum > 0 && shape.sarDen > 0 ? shape.sarDen : 1;
    const QByteArray source = "video_size=" + QByteArray::number(shape.width) + "x" +
                              QByteArray::number(shape.height) +
                              ":pix_fmt=" + QByteArray::number(shape.format) +
                              ":time_base=1/1:pixel_aspect=" + QByteArray::number(sarNum) + "/" +
                              QByteArray::number(sarDen);
    if (ffmpeg().avfilter_graph_create_filter(&m_source, ffmpeg().avfilter_get_by_name("buffer"),
                                              "in", source.constData(), nullptr,
                                              m_graph.get()) < 0 ||
        ffmpeg().avfilter_graph_create_filter(&m_sink, ffmpeg().avfilter_get_by_name("buffersink"),
                                              "out", nullptr, nullptr, m_graph.get()) < 0) {
        m_graph.reset();
        return false;
    }

    AVFilterInOut *outputs = ffmpeg().avfilter_inout_alloc();
    AVFilterInOut *inputs = ffmpeg().avfilter_inout_alloc();
    bool ok = outputs && inputs;
    if (ok) {
        outputs->name = ffmpeg().av_strdup("in");
        outputs->filter_ctx = m_source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = ffmpeg().av_strdup("out");
        inputs->filter_ctx = m_sink;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        const QByteArray chain = filterChain(shape.outWidth, shape.outHeight);
        ok = ffmpeg().avfilter_graph_parse_ptr(m_graph.get(), chain.constData(), &inputs, &outputs,
                                               nullptr) >= 0 &&
             ffmpeg().avfilter_graph_config(m_graph.get(), nullptr) >= 0;
    }
    ffmpeg().avfilter_inout_free(&inputs);
    ffmpeg().avfilter_inout_free(&outputs);
    if (!ok) {
        m_graph.reset();
        m_source = nullptr;
        m_sink = nullptr;
        return false;
    }
    m_shape = shape;
    return true;
}

const AVFrame *HdrToneMapper::map(const AVFrame *picture, int width, int height)
{
    if (!picture || !m_input || !m_output || width <= 0 || height <= 0) {
        return nullptr;
    }
    const Shape shape = shapeOf(picture, width, height);
    if ((!m_graph || !(shape == m_shape)) && !build(shape)) {
        return nullptr;
    }
    ffmpeg().av_frame_unref(m_output.get());
    if (ffmpeg().av_frame_ref(m_input.get(), picture) < 0) {
        return nullptr;
    }
    // The source takes the reference; the picture's own buffers are shared, not copied.
    if (ffmpeg().av_buffersrc_add_frame_flags(m_source, m_input.get(), 0) < 0) {
        ffmpeg().av_frame_unref(m_input.get());
        m_graph.reset();
        return nullptr;
    }
    if (ffmpeg().av_buffersink_get_frame(m_sink, m_output.get()) < 0) {
        // Every filter of the chain gives one picture for one; a graph that holds it back is
        // in a bad state and is built anew for the next picture.
        m_graph.reset();
        return nullptr;
    }
    return m_output.get();
}
