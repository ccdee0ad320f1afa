#include "VideoToFrames.h"

#include "media/VideoDecoder.h"
#include "model/NumberText.h"
#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

VideoToFramesError::VideoToFramesError(int code)
    : OperationError(description(code))
    , m_code(code)
{}

QString VideoToFramesError::description(int code)
{
    if (code == noDuration) {
        return QStringLiteral("读不到视频时长，文件可能损坏或格式不受支持");
    }
    return QStringLiteral("视频抽帧失败");
}

namespace VideoToFrames {

namespace Internal {

// A frame may lie this far before or after the time it stands for.
constexpr double tolerance = 0.04;
// Times are requested on a clock of 600 ticks per second.
constexpr double timeScale = 600;
// Clips this short or shorter count as having no duration.
constexpr double minimumDuration = 0.05;

int frameCount(double duration, double fps, int maxFrames)
{
    double count = std::round(duration * fps);
    if (!(count <= maxFrames)) {
        count = maxFrames;
    }
    return count < 1 ? 1 : int(count);
}

// The nearer of two decoded frames to time t, or nothing when neither lies within limit.
const DecodedFrame *nearest(const DecodedFrame &a, const DecodedFrame &b, double t, double limit)
{
    const DecodedFrame *best = nullptr;
    double bestDistance = limit;
    for (const DecodedFrame *frame : {&a, &b}) {
        if (!frame->isValid()) {
            continue;
        }
        const double distance = std::abs(frame->time() - t);
        if (distance <= bestDistance) {
            best = frame;
            bestDistance = distance;
        }
    }
    return best;
}

// The frame on screen at time t, from the two decoded frames around it: the nearer one when it
// lies within limit, else the last one starting at or before t (a clip of few frames per
// second, or one whose frame rate varies, shows it until the next begins), else the first one
// after t. Nothing only when neither frame could be decoded.
const DecodedFrame *onScreen(const DecodedFrame &a, const DecodedFrame &b, double t, double limit)
{
    if (const DecodedFrame *closest = nearest(a, b, t, limit)) {
        return closest;
    }
    const DecodedFrame *before = nullptr;
    const DecodedFrame *after = nullptr;
    for (const DecodedFrame *frame : {&a, &b}) {
        if (!frame->isValid()) {
            continue;
        }
        if (frame->time() <= t) {
            if (!before || frame->time() > before->time()) {
                before = frame;
            }
        } else if (!after || frame->time() < after->time()) {
            after = frame;
        }
    }
    return before ? before : after;
}

// The length of the loop the frames make: the video track's, so that a video that begins late
// or stops before the sound does is sampled over the time it is seen. The file's when the track
// tells nothing usable (a single still picture with a sound track, say).
double loopDuration(const VideoDecoder &decoder)
{
    const double video = decoder.videoDuration();
    return std::isfinite(video) && video > minimumDuration ? video : decoder.duration();
}

// True when time t lies after the last decoded frame has left the screen (the video track
// stopped early, or the file was cut short): nothing is shown then, so the time is skipped like a
// frame that cannot be extracted, instead of repeating that frame.
bool pastTheEnd(const DecodedFrame &last, double t)
{
    return last.duration() > 0 && t >= last.end() - 1e-6;
}

// Decodes forward until `current` is the first frame at or after t (or the stream ends);
// `previous` then holds the frame before it.
void advanceTo(VideoDecoder &decoder, DecodedFrame &previous, DecodedFrame &current, bool &ended,
               double t)
{
    while (!ended && (!current.isValid() || current.time() < t)) {
        previous.swap(current);
        if (!decoder.decodeNext(current)) {
            ended = true;
        }
    }
}

// True only when the JPEG file was completely written and closed; a failed file is removed.
bool writeJpeg(const QImage &image, const QString &path, double quality)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(qRound(std::clamp(std::isnan(quality) ? 0.6 : quality, 0.0, 1.0) * 100));
    bool ok = writer.write(image) && file.flush();
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok) {
        file.remove();
    }
    return ok;
}

// Converts and writes the chosen frames on encoder threads while the caller decodes on. The
// hand-over holds at most `capacity` frames (references to the decoder's pictures, no copies), so
// memory stays at a few frames whatever the clip's length; submit() waits while it is full.
class FrameWriter
{
public:
    FrameWriter(const QString &dir, double maxSide, double quality, int rotation, int threads)
        : m_dir(dir)
        , m_maxSide(maxSide)
        , m_quality(quality)
        , m_rotation(rotation)
    {
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { work(); });
        }
    }

    ~FrameWriter() { finish(); }

    FrameWriter(const FrameWriter &) = delete;
    FrameWriter &operator=(const FrameWriter &) = delete;

    // Queues the frame to be written as number (1-based); a frame that cannot be shared is
    // skipped like one that cannot be converted.
    void submit(const DecodedFrame &frame, int number)
    {
        Job job;
        job.number = number;
        if (!job.frame.shareFrom(frame)) {
            return;
        }
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [this] { return m_jobs.size() < capacity; });
        m_jobs.push_back(std::move(job));
        m_ready.notify_one();
    }

    // Waits for every queued frame; returns the number of files written.
    int finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
        for (std::thread &thread : m_threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
        return m_written;
    }

private:
    static constexpr size_t capacity = 2;

    struct Job
    {
        DecodedFrame frame;
        int number = 0;
    };

    void work()
    {
        FrameScaler scaler;
        while (true) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_closed || !m_jobs.empty(); });
                if (m_jobs.empty()) {
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_space.notify_one();
            }
            const QImage image = scaler.image(job.frame, m_maxSide, m_rotation);
            job.frame.clear();
            if (image.isNull()) {
                continue;
            }
            const QString name = QString::asprintf("f%04d.jpg", job.number);
            if (writeJpeg(image, m_dir + QLatin1Char('/') + name, m_quality)) {
                std::lock_guard lock(m_mutex);
                ++m_written;
            }
        }
    }

    const QString m_dir;
    const double m_maxSide;
    const double m_quality;
    const int m_rotation;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::deque<Job> m_jobs;
    bool m_closed = false;
    int m_written = 0;
    std::vector<std::thread> m_threads;
};

// Two encoder threads keep up with a decoder on all cores; one is enough on a single core.
int encoderThreads()
{
    return QThread::idealThreadCount() > 1 ? 2 : 1;
}

} // namespace Internal

int convert(const QString &video, const QString &outputDir, double maxSide, double fps,
            int maxFrames, double quality)
{
    const QString dir = QDir::cleanPath(outputDir);
    FileOps::removePath(dir);
    if (!QDir().mkpath(dir)) {
        throw OperationError(
            QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(dir)));
    }

    const std::unique_ptr<VideoDecoder> decoder = VideoDecoder::open(video);
    const double duration =
        decoder ? Internal::loopDuration(*decoder) : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(duration) || duration <= Internal::minimumDuration) {
        throw VideoToFramesError(VideoToFramesError::noDuration);
    }

    const int count = Internal::frameCount(duration, fps, maxFrames);
    const double step = duration / count;
    // One pass in presentation order; the decoder holds at most two frames for the choice, and
    // the writer a bounded few while it converts them.
    Internal::FrameWriter writer(dir, maxSide, quality, decoder->rotation(),
                                 decoder->canConvert() ? Internal::encoderThreads() : 0);
    DecodedFrame previous;
    DecodedFrame current;
    bool ended = false;
    for (int i = 0; i < count && decoder->canConvert(); ++i) {
        const double t = std::round(i * step * Internal::timeScale) / Internal::timeScale;
        Internal::advanceTo(*decoder, previous, current, ended, t);
        const DecodedFrame *frame =
            Internal::onScreen(previous, current, t, Internal::tolerance + 1e-9);
        if (frame && !(ended && Internal::pastTheEnd(*frame, t))) {
            writer.submit(*frame, i + 1);
        }
    }
    previous.clear();
    current.clear();
    const int written = writer.finish();

    const QString fpsPath = QFileInfo(dir).absolutePath() + QStringLiteral("/bg_library.fps");
    FileOps::writeAtomically(fpsPath, (NumberText::fixed(count / duration, 3) + '\n').toUtf8());

    if (written == 0) {
        throw VideoToFramesError(VideoToFramesError::noFrames);
    }
    return written;
}

QImage frameAt(const QString &video, double seconds, int maxSide)
{
    const std::unique_ptr<VideoDecoder> decoder = VideoDecoder::open(video);
    if (!decoder || !decoder->hasVideo()) {
        return QImage();
    }
    const double t = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    if (t > 0) {
        decoder->seek(t);
    }
    DecodedFrame previous;
    DecodedFrame current;
    bool ended = false;
    Internal::advanceTo(*decoder, previous, current, ended, t);
    const DecodedFrame *frame =
        Internal::nearest(previous, current, t, std::numeric_limits<double>::infinity());
    return frame ? decoder->image(*frame, maxSide) : QImage();
}

} // namespace VideoToFrames
