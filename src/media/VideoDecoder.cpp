#include "VideoDecoder.h"

#include "media/FfmpegLibrary.h"
#include "media/HdrToneMapper.h"

#include <QThread>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// Every FFmpeg object here was made after the decoder opened the libraries.
const FfmpegLibrary &ffmpeg()
{
    return FfmpegLibrary::loaded();
}

} // namespace

namespace VideoDecoderInternal {

void FormatCloser::operator()(AVFormatContext *context) const
{
    ffmpeg().avformat_close_input(&context);
}

void CodecFreer::operator()(AVCodecContext *context) const
{
    ffmpeg().avcodec_free_context(&context);
}

void FrameFreer::operator()(AVFrame *frame) const
{
    ffmpeg().av_frame_free(&frame);
}

void PacketFreer::operator()(AVPacket *packet) const
{
    ffmpeg().av_packet_free(&packet);
}

void ScalerFreer::operator()(SwsContext *context) const
{
    ffmpeg().sws_freeContext(context);
}

// The display matrix of a stream, if it has one.
const int32_t *displayMatrix(const AVStream *stream)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
    const AVPacketSideData *side = ffmpeg().av_packet_side_data_get(
        stream->codecpar->coded_side_data, stream->codecpar->nb_coded_side_data,
        AV_PKT_DATA_DISPLAYMATRIX);
    if (side && side->size >= 9 * sizeof(int32_t)) {
        return reinterpret_cast<const int32_t *>(side->data);
    }
#else
    size_t size = 0;
    const uint8_t *data =
        ffmpeg().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (data && size >= 9 * sizeof(int32_t)) {
        return reinterpret_cast<const int32_t *>(data);
    }
#endif
    return nullptr;
}

// ffmpeg().av_display_rotation_get() gives the angle by which the matrix turns the picture
// counterclockwise. Pixel rows run downwards, where QTransform::rotate() with a positive angle
// turns clockwise, so the angle is negated (the ffmpeg command does the same before choosing its
// transpose filter). Only quarter turns are applied.
int clockwiseQuarterTurns(const AVStream *stream)
{
    const int32_t *matrix = displayMatrix(stream);
    if (!matrix) {
        return 0;
    }
    const double counterclockwise = ffmpeg().av_display_rotation_get(matrix);
    if (!std::isfinite(counterclockwise)) {
        return 0;
    }
    const long quarters = std::lround(-counterclockwise / 90.0);
    return int(((quarters % 4) + 4) % 4) * 90;
}

// How long a decoded picture stays on screen, in the stream's time base; 0 when unknown.
int64_t frameDuration(const AVFrame *picture)
{
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    return picture->duration;
#else
    return picture->pkt_duration;
#endif
}

// True for frames in a YUV colour model (not RGB, not grey).
bool isYuv(const AVFrame *picture)
{
    const AVPixFmtDescriptor *format = ffmpeg().av_pix_fmt_desc_get(AVPixelFormat(picture->format));
    return format && !(format->flags & AV_PIX_FMT_FLAG_RGB) && format->nb_components >= 3;
}

// See openVideoStream().
constexpr int maxDecodingThreads = 12;

// FFmpeg's own log lines ("moov atom not found", …) would reach standard error; every failure
// is reported through this interface instead. The level is process-wide; it is set once.
void silenceLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] { ffmpeg().av_log_set_level(AV_LOG_QUIET); });
}

} // namespace VideoDecoderInternal

using namespace VideoDecoderInternal;

DecodedFrame::DecodedFrame()
    : m_frame(FfmpegLibrary::load() ? ffmpeg().av_frame_alloc() : nullptr)
{}

void DecodedFrame::clear()
{
    if (m_frame) {
        ffmpeg().av_frame_unref(m_frame.get());
    }
    m_valid = false;
    m_time = 0;
    m_duration = 0;
}

void DecodedFrame::swap(DecodedFrame &other) noexcept
{
    std::swap(m_frame, other.m_frame);
    std::swap(m_time, other.m_time);
    std::swap(m_duration, other.m_duration);
    std::swap(m_valid, other.m_valid);
}

bool DecodedFrame::shareFrom(const DecodedFrame &other)
{
    clear();
    if (!m_frame || !other.m_frame || !other.m_valid ||
        ffmpeg().av_frame_ref(m_frame.get(), other.m_frame.get()) < 0) {
        return false;
    }
    m_time = other.m_time;
    m_duration = other.m_duration;
    m_valid = true;
    return true;
}

std::unique_ptr<VideoDecoder> VideoDecoder::open(const QString &path)
{
    if (!FfmpegLibrary::load()) {
        return nullptr;
    }
    silenceLibraryLog();
    AVFormatContext *raw = nullptr;
    if (ffmpeg().avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0) {
        return nullptr;
    }
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder);
    decoder->m_format.reset(raw);
    AVFormatContext *format = decoder->m_format.get();
    if (ffmpeg().avformat_find_stream_info(format, nullptr) < 0) {
        return nullptr;
    }
    decoder->m_duration = format->duration != AV_NOPTS_VALUE
                              ? double(format->duration) / AV_TIME_BASE
                              : std::numeric_limits<double>::quiet_NaN();
    decoder->m_videoDuration = decoder->m_duration;
    decoder->m_packet.reset(ffmpeg().av_packet_alloc());
    if (!decoder->m_packet) {
        return nullptr;
    }
    // A file without a usable video stream still has a duration; it just yields no frames.
    decoder->openVideoStream();
    return decoder;
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::openVideoStream()
{
    AVFormatContext *format = m_format.get();
    const AVCodec *codec = nullptr;
    const int index = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        return false;
    }
    const AVStream *stream = format->streams[index];
    CodecPtr context(ffmpeg().avcodec_alloc_context3(codec));
    if (!context || ffmpeg().avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
        return false;
    }
    // Every decoding thread keeps a frame in flight and a context of its own (about 7 MB each at
    // 1080p), so their number is bounded: twelve decode a 1080p clip about twice as fast as the
    // ffmpeg command does while a conversion stays well under 200 MB (bench/media). The bound
    // does not grow with the clip.
    context->thread_count = std::clamp(QThread::idealThreadCount(), 1, maxDecodingThreads);
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    context->pkt_timebase = stream->time_base;
    if (ffmpeg().avcodec_open2(context.get(), codec, nullptr) < 0) {
        return false;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }

    m_codec = std::move(context);
    m_stream = index;
    m_timeBase = av_q2d(stream->time_base);
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    m_frameStep = rate.num > 0 && rate.den > 0 ? double(rate.den) / rate.num : 0;
    // Times count from the start of the video, not of the file: a clip whose video begins late
    // (an empty edit, a timestamp offset, audio that starts first, an MPEG-TS clock) still puts its
    // first frame at 0, as the ffmpeg command's fps filter does.
    if (stream->start_time != AV_NOPTS_VALUE) {
        m_startPts = stream->start_time;
    } else if (format->start_time != AV_NOPTS_VALUE) {
        m_startPts = ffmpeg().av_rescale_q(format->start_time, AV_TIME_BASE_Q, stream->time_base);
    }
    m_rotation = clockwiseQuarterTurns(stream);
    const double trackDuration =
        stream->duration != AV_NOPTS_VALUE ? double(stream->duration) * m_timeBase : 0;
    if (std::isnan(m_duration) && trackDuration > 0) {
        m_duration = trackDuration;
    }
    if (trackDuration > 0 && std::isfinite(trackDuration)) {
        m_videoDuration = trackDuration;
    } else if (stream->start_time != AV_NOPTS_VALUE && format->start_time != AV_NOPTS_VALUE) {
        // The track does not tell its length (Matroska): the file's, less the time before the
        // video begins.
        const double late =
            double(stream->start_time) * m_timeBase - double(format->start_time) / AV_TIME_BASE;
        m_videoDuration = late > 0 && m_duration - late > 0 ? m_duration - late : m_duration;
    }
    return true;
}

bool VideoDecoder::receive(DecodedFrame &frame)
{
    AVFrame *picture = frame.m_frame.get();
    if (ffmpeg().avcodec_receive_frame(m_codec.get(), picture) != 0) {
        return false;
    }
    qint64 pts = picture->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        pts = picture->pts;
    }
    if (pts != AV_NOPTS_VALUE) {
        frame.m_time = double(pts - m_startPts) * m_timeBase;
    } else {
        frame.m_time = m_lastTime < 0 ? 0 : m_lastTime + m_frameStep;
    }
    m_lastTime = frame.m_time;
    frame.m_duration =
        frameDuration(picture) > 0 ? double(frameDuration(picture)) * m_timeBase : m_frameStep;
    frame.m_valid = true;
    return true;
}

bool VideoDecoder::decodeNext(DecodedFrame &frame)
{
    frame.clear();
    if (!m_codec || !frame.m_frame || m_finished) {
        return false;
    }
    AVPacket *packet = m_packet.get();
    while (true) {
        if (receive(frame)) {
            return true;
        }
        if (m_flushing) {
            // Drained (or the decoder failed while draining): the stream is over.
            m_finished = true;
            return false;
        }
        // The decoder wants input. Damaged packets are passed over; the next one may decode.
        const int read = ffmpeg().av_read_frame(m_format.get(), packet);
        if (read < 0) {
            ffmpeg().avcodec_send_packet(m_codec.get(), nullptr);
            m_flushing = true;
            continue;
        }
        if (packet->stream_index == m_stream) {
            // A frame no time wants is dropped by the decoder before any of its work, unless
            // other frames refer to it. Frame threads take the setting with the packet.
            if (!m_wanted.empty()) {
                const bool skippable = unwanted(*packet);
                m_codec->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                if (!skippable) {
                    remember(*packet);
                }
            }
            ffmpeg().avcodec_send_packet(m_codec.get(), packet);
        }
        ffmpeg().av_packet_unref(packet);
    }
}

bool VideoDecoder::seek(double seconds)
{
    if (!m_codec || !(m_timeBase > 0)) {
        return false;
    }
    const qint64 target = m_startPts + qint64(std::floor(seconds / m_timeBase));
    if (ffmpeg().av_seek_frame(m_format.get(), m_stream, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    ffmpeg().avcodec_flush_buffers(m_codec.get());
    m_flushing = false;
    m_finished = false;
    m_lastTime = -1;
    m_sent.fill(std::numeric_limits<double>::quiet_NaN());
    return true;
}

void VideoDecoder::setWantedTimes(std::vector<double> times, double tolerance)
{
    m_wanted = std::move(times);
    m_wantedTolerance = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0;
    m_sent.fill(std::numeric_limits<double>::quiet_NaN());
    if (m_codec && m_wanted.empty()) {
        m_codec->skip_frame = AVDISCARD_DEFAULT;
    }
}

double VideoDecoder::packetTime(const AVPacket &packet) const
{
    if (packet.pts == AV_NOPTS_VALUE || !(m_timeBase > 0)) {
        return std::numeric_limits<double>::quiet_NaN(); // only known once decoded
    }
    return double(packet.pts - m_startPts) * m_timeBase;
}

void VideoDecoder::remember(const AVPacket &packet)
{
    m_sent[m_sentNext] = packetTime(packet);
    m_sentNext = (m_sentNext + 1) % m_sent.size();
}

bool VideoDecoder::passedOver(double time, double wanted) const
{
    // Times a hair before the wanted one count as at it (the two clocks round differently).
    constexpr double epsilon = 1e-6;
    for (const double sent : m_sent) {
        if (time < wanted ? sent > time && sent <= wanted + epsilon
                          : sent < time && sent >= wanted - epsilon && time > wanted) {
            return true;
        }
    }
    return false;
}

bool VideoDecoder::unwanted(const AVPacket &packet) const
{
    const double time = packetTime(packet);
    const double length =
        std::max(double(std::max<int64_t>(packet.duration, 0)) * m_timeBase, m_frameStep);
    if (!(length > 0) || !std::isfinite(time)) {
        return false;
    }
    // A time takes the nearest frame within the tolerance, else the frame on screen then (the
    // last one starting at or before it) or the first one after it; the decoder also reads the
    // frames on both sides of it. All of them lie within a frame's length or the tolerance of
    // the time; half as much again covers frames of slightly uneven lengths.
    const double reach = 1.5 * std::max(length, m_wantedTolerance);
    // Near a wanted time the frame is still passed over when a frame already handed to the
    // decoder lies between it and that time, or at the time: the choice then never falls on it,
    // and it is not the first frame at or after the time either. Frames come in decoding order,
    // so this is known for the frames a stream sends after their neighbours (most B-frames).
    for (auto wanted = std::lower_bound(m_wanted.begin(), m_wanted.end(), time - reach);
         wanted != m_wanted.end() && *wanted <= time + reach; ++wanted) {
        if (!passedOver(time, *wanted)) {
            return false;
        }
    }
    return true;
}

QImage VideoDecoder::image(const DecodedFrame &frame, double maxSide)
{
    if (!m_codec) {
        return QImage();
    }
    return m_scaler.image(frame, maxSide, m_rotation);
}

FrameScaler::FrameScaler() = default;

FrameScaler::~FrameScaler() = default;

QImage FrameScaler::image(const DecodedFrame &frame, double maxSide, int rotation)
{
    if (!frame.isValid()) {
        return QImage();
    }
    const AVFrame *picture = frame.m_frame.get();
    const int width = picture->width;
    const int height = picture->height;
    if (width <= 0 || height <= 0) {
        return QImage();
    }

    // The display size honours non-square pixels; it is fitted within maxSide × maxSide.
    double displayWidth = width;
    const AVRational sar = picture->sample_aspect_ratio;
    if (sar.num > 0 && sar.den > 0) {
        displayWidth = width * av_q2d(sar);
    }
    const double limit =
        std::isnan(maxSide) ? std::numeric_limits<double>::infinity() : std::max(1.0, maxSide);
    const double scale = std::min(1.0, limit / std::max(displayWidth, double(height)));
    const int outWidth = std::max(1, int(std::lround(displayWidth * scale)));
    const int outHeight = std::max(1, int(std::lround(height * scale)));

    // A high-dynamic-range frame is tone-mapped and scaled by the filter graph; what is left is
    // a plain RGB copy at the final size.
    const AVFrame *source = picture;
    const AVFrame *mapped = nullptr;
    if (HdrToneMapper::isHdr(picture)) {
        if (!m_toneMapper) {
            m_toneMapper = std::make_unique<HdrToneMapper>();
        }
        source = mapped = m_toneMapper->map(picture, outWidth, outHeight);
        if (!source || source->width != outWidth || source->height != outHeight) {
            return QImage();
        }
    } else if (isYuv(picture)) {
        // swscale's scaling paths that write packed RGB leave a magenta cast of several levels on
        // neutral areas of 4:2:0 frames next to saturated ones (white comes out 255, 251, 255)
        // unless chroma is interpolated at full width, which triples the cost of a frame. So a
        // YUV frame is first scaled to the final size as 8-bit 4:2:0, which stays neutral, and
        // only then converted to RGB at 1:1, as the ffmpeg command does after `-vf scale`.
        source = reduce(picture, outWidth, outHeight);
        if (!source) {
            return QImage();
        }
    }

    // Packed 32-bit output (native-endian 0xAARRGGBB, QImage's RGB32) takes swscale's faster
    // paths; 24-bit output costs about a third more per frame.
    SwsContext *scaler = ffmpeg().sws_getCachedContext(
        m_scaler.release(), source->width, source->height, AVPixelFormat(source->format), outWidth,
        outHeight, AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr);
    m_scaler.reset(scaler);
    if (!scaler) {
        return QImage();
    }
    if (source != mapped) {
        const int sourceFullRange = picture->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        ffmpeg().sws_setColorspaceDetails(
            scaler, ffmpeg().sws_getCoefficients(picture->colorspace), sourceFullRange,
            ffmpeg().sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }

    // swscale writes whole aligned blocks, so rows get an aligned stride and the buffer a margin.
    const int stride = FFALIGN(outWidth * 4, 64);
    uint8_t *buffer = static_cast<uint8_t *>(ffmpeg().av_malloc(size_t(stride) * outHeight + 64));
    if (!buffer) {
        return QImage();
    }
    QImage scaled(
        buffer, outWidth, outHeight, stride, QImage::Format_RGB32,
        [](void *data) { ffmpeg().av_free(data); }, buffer);
    uint8_t *planes[4] = {buffer, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    if (ffmpeg().sws_scale(scaler, source->data, source->linesize, 0, source->height, planes,
                           strides) <= 0) {
        return QImage();
    }
    if (rotation == 0) {
        return scaled;
    }
    return scaled.transformed(QTransform().rotate(rotation));
}

const AVFrame *FrameScaler::reduce(const AVFrame *picture, int width, int height)
{
    constexpr AVPixelFormat reducedFormat = AV_PIX_FMT_YUV420P;
    if (picture->format == reducedFormat && picture->width == width && picture->height == height) {
        return picture;
    }
    if (!m_reduced) {
        m_reduced.reset(ffmpeg().av_frame_alloc());
    }
    AVFrame *reduced = m_reduced.get();
    if (!reduced) {
        return nullptr;
    }
    if (reduced->width != width || reduced->height != height || !reduced->data[0]) {
        ffmpeg().av_frame_unref(reduced);
        reduced->width = width;
        reduced->height = height;
        reduced->format = reducedFormat;
        if (ffmpeg().av_frame_get_buffer(reduced, 0) < 0) {
            ffmpeg().av_frame_unref(reduced);
            return nullptr;
        }
    }
    SwsContext *reducer = ffmpeg().sws_getCachedContext(
        m_reducer.release(), picture->width, picture->height, AVPixelFormat(picture->format), width,
        height, reducedFormat, SWS_BICUBIC, nullptr, nullptr, nullptr);
    m_reducer.reset(reducer);
    if (!reducer) {
        return nullptr;
    }
    // Luma and chroma are scaled as they are, in the frame's own range and matrix, which the
    // conversion to RGB then reads from the decoded frame.
    const int range = picture->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    const int *coefficients = ffmpeg().sws_getCoefficients(picture->colorspace);
    ffmpeg().sws_setColorspaceDetails(reducer, coefficients, range, coefficients, range, 0, 1 << 16,
                                      1 << 16);
    if (ffmpeg().sws_scale(reducer, picture->data, picture->linesize, 0, picture->height,
                           reduced->data, reduced->linesize) <= 0) {
        return nullptr;
    }
    return reduced;
}
