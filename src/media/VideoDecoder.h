#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <limits>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
class HdrToneMapper;

// A thin owner of the FFmpeg objects needed to read one video stream: open a file, read its
// duration and display rotation, decode its frames in order and turn a frame into an upright,
// fitted QImage. Not thread-safe; one decoder per thread.
namespace VideoDecoderInternal {
struct FormatCloser
{
    void operator()(AVFormatContext *context) const;
};
struct CodecFreer
{
    void operator()(AVCodecContext *context) const;
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const;
};
struct PacketFreer
{
    void operator()(AVPacket *packet) const;
};
struct ScalerFreer
{
    void operator()(SwsContext *context) const;
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;
} // namespace VideoDecoderInternal

// One decoded picture, its presentation time in seconds from the start of the video (its first
// frame is at 0 whenever the video begins later than the file) and how long it stays on screen.
// Holds a reference to the decoder's buffer; clear() or reuse releases it.
class DecodedFrame
{
public:
    DecodedFrame();

    bool isValid() const { return m_valid; }
    double time() const { return m_time; }
    // Seconds until the next frame; 0 when neither the stream nor its frame rate tells.
    double duration() const { return m_duration; }
    // The time at which the picture leaves the screen.
    double end() const { return m_time + m_duration; }
    void clear();
    void swap(DecodedFrame &other) noexcept;
    // Makes this frame a second reference to other's picture (no pixels are copied), so it can
    // be converted on another thread while the decoder goes on. False when that fails.
    bool shareFrom(const DecodedFrame &other);

private:
    friend class VideoDecoder;
    friend class FrameScaler;
    VideoDecoderInternal::FramePtr m_frame;
    double m_time = 0;
    double m_duration = 0;
    bool m_valid = false;
};

// Turns decoded frames into upright, fitted QImages. One scaler per thread; several scalers may
// convert frames of one decoder on different threads while it decodes.
class FrameScaler
{
public:
    FrameScaler();
    ~FrameScaler();
    FrameScaler(const FrameScaler &) = delete;
    FrameScaler &operator=(const FrameScaler &) = delete;

    // The frame with its sample aspect ratio applied, scaled to fit within maxSide × maxSide
    // (never enlarged, aspect kept) and turned by rotation degrees clockwise (0, 90, 180, 270).
    // High-dynamic-range frames (PQ, HLG) are tone-mapped to standard range on the way. Null
    // when the conversion fails.
    QImage image(const DecodedFrame &frame, double maxSide, int rotation);

private:
    // Scales a YUV frame to the final size in its own colour model (see image()); the frame it
    // writes, or null when that fails.
    const AVFrame *reduce(const AVFrame *picture, int width, int height);

    VideoDecoderInternal::ScalerPtr m_scaler;
    VideoDecoderInternal::ScalerPtr m_reducer;
    VideoDecoderInternal::FramePtr m_reduced;
    std::unique_ptr<HdrToneMapper> m_toneMapper; // made for the first such frame
};

class VideoDecoder
{
public:
    // Opens the container; nothing when the file cannot be opened or is not a media file.
    static std::unique_ptr<VideoDecoder> open(const QString &path);
    ~VideoDecoder();

    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    // The file's duration in seconds; NaN when the container does not tell.
    double duration() const { return m_duration; }
    // The video track's duration in seconds (from its first frame to the end of its last), which
    // is shorter than the file's when the video starts late or another track lasts longer. The
    // file's duration when there is no video or its track does not tell.
    double videoDuration() const { return m_videoDuration; }
    // True when a video stream was found and its decoder opened.
    bool hasVideo() const { return m_codec != nullptr; }
    // Clockwise quarter turns, in degrees (0, 90, 180, 270), that make a frame upright.
    int rotation() const { return m_rotation; }

    // Decodes the next frame in presentation order into frame (whose previous picture is
    // released first). False at the end of the stream or when there is no video.
    bool decodeNext(DecodedFrame &frame);
    // Moves to the last keyframe at or before `seconds`; decoding then continues from there.
    bool seek(double seconds);
    // The times, in seconds and ascending, for which the caller wants the frame on screen, each
    // taken from the frames within `tolerance` of it or else from its neighbours. A frame that
    // no other frame is predicted from and that lies farther than the tolerance and a frame's
    // length (with a margin) from every such time is then not decoded at all: decodeNext() passes
    // over it. Every other frame comes out exactly as without the times. Empty: every frame.
    void setWantedTimes(std::vector<double> times, double tolerance);

    // The frame with its sample aspect ratio applied, scaled to fit within maxSide × maxSide
    // (never enlarged, aspect kept) and turned upright. Null when the conversion fails.
    QImage image(const DecodedFrame &frame, double maxSide);
    // True when a frame of this decoder can be converted (image() or a FrameScaler).
    bool canConvert() const { return m_codec != nullptr; }

private:
    VideoDecoder() = default;
    static std::array<double, 32> filledWithNaN()
    {
        std::array<double, 32> times;
        times.fill(std::numeric_limits<double>::quiet_NaN());
        return times;
    }
    bool openVideoStream();
    bool receive(DecodedFrame &frame);
    // True when the frames of the packet are wanted by no time of setWantedTimes().
    bool unwanted(const AVPacket &packet) const;
    // The packet's presentation time in seconds from the video's start; NaN when unknown.
    double packetTime(const AVPacket &packet) const;
    // Notes the time of a packet handed to the decoder to be decoded.
    void remember(const AVPacket &packet);
    // True when a remembered packet lies between `time` and `wanted`, or at `wanted`.
    bool passedOver(double time, double wanted) const;

    VideoDecoderInternal::FormatPtr m_format;
    VideoDecoderInternal::CodecPtr m_codec;
    VideoDecoderInternal::PacketPtr m_packet;
    FrameScaler m_scaler;
    int m_stream = -1;
    double m_duration = 0;
    double m_videoDuration = 0;
    double m_timeBase = 0;
    double m_frameStep = 0;
    qint64 m_startPts = 0;
    double m_lastTime = -1;
    std::vector<double> m_wanted;
    double m_wantedTolerance = 0;
    // The times of the last packets handed to the decoder to be decoded (NaN: none yet), enough
    // for a stream's reordering depth.
    std::array<double, 32> m_sent = filledWithNaN();
    size_t m_sentNext = 0;
    int m_rotation = 0;
    bool m_flushing = false;
    bool m_finished = false;
};
