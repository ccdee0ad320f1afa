#include "VideoToFrames.h"

#include "media/VideoDecoder.h"
#include "model/NumberText.h"
#include "platform/FileOps.h"
#include "platform/WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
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

namespace {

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

// Converts and writes the chosen frames as tasks of the shared pool while the caller decodes on.
// At most `capacity` frames are out at once (references to the decoder's pictures, no copies), so
// memory stays at a few frames whatever the clip's length; submit() waits for a free slot. A task
// waits for nothing; when the pool has no idle thread the caller converts the frame itself, so
// the conversion goes on however busy the pool is.
class FrameWriter
{
public:
    FrameWriter(const QString &dir, double maxSide, double quality, int rotation, int capacity)
        : m_state(std::make_shared<State>(dir, maxSide, quality, rotation, std::max(capacity, 1)))
    {}

    ~FrameWriter() { finish(); }

    FrameWriter(const FrameWriter &) = delete;
    FrameWriter &operator=(const FrameWriter &) = delete;

    // Writes the frame as number (1-based) on the pool; a frame that cannot be shared is skipped
    // like one that cannot be converted.
    void submit(const DecodedFrame &frame, int number)
    {
        State &state = *m_state;
        state.free.acquire();
        int slot = 0;
        {
            QMutexLocker lock(&state.mutex);
            slot = state.idle.back();
            state.idle.pop_back();
        }
        if (!state.outs[size_t(slot)].frame.shareFrom(frame)) {
            state.giveBack(slot);
            return;
        }
        const std::shared_ptr<State> shared = m_state;
        if (!WorkerPool::shared().tryStart(
                [shared, slot, number] { shared->write(slot, number); })) {
            state.write(slot, number);
        }
    }

    // Waits for every submitted frame; returns the number of files written.
    int finish()
    {
        State &state = *m_state;
        state.free.acquire(int(state.outs.size()));
        state.free.release(int(state.outs.size()));
        return state.written.load();
    }

private:
    // One frame out for conversion, with the scaler that converts it: a scaler keeps its
    // conversion set up from one frame to the next.
    struct Slot
    {
        DecodedFrame frame;
        FrameScaler scaler;
    };

    // Shared with the tasks, which may still hold it for an instant after their last release.
    struct State
    {
        State(const QString &dir, double maxSide, double quality, int rotation, int count)
            : dir(dir)
            , maxSide(maxSide)
            , quality(quality)
            , rotation(rotation)
            , outs(size_t(count))
            , free(count)
        {
            for (int i = count - 1; i >= 0; --i) {
                idle.push_back(i);
            }
        }

        void write(int slot, int number)
        {
            Slot &out = outs[size_t(slot)];
            try {
                const QImage image = out.scaler.image(out.frame, maxSide, rotation);
                out.frame.clear();
                const QString name = QString::asprintf("f%04d.jpg", number);
                if (!image.isNull() && writeJpeg(image, dir + QLatin1Char('/') + name, quality)) {
                    ++written;
                }
            } catch (...) {
                out.frame.clear(); // out of memory: the frame is skipped
            }
            giveBack(slot);
        }

        void giveBack(int slot)
        {
            {
                QMutexLocker lock(&mutex);
                idle.push_back(slot);
            }
            free.release();
        }

        const QString dir;
        const double maxSide;
        const double quality;
        const int rotation;
        std::vector<Slot> outs;
        QMutex mutex;
        std::vector<int> idle;
        QSemaphore free;
        std::atomic<int> written{0};
    };

    std::shared_ptr<State> m_state;
};

// Frames out for conversion at once: enough to keep the decoder busy on all cores, one on a
// single core.
int conversionSlots()
{
    return std::clamp(WorkerPool::shared().maxThreadCount(), 1, 3);
}

} // namespace

int convert(const QString &video, const QString &outputDir, double maxSide, double fps,
            int maxFrames, double quality, const FrameProgress &progress)
{
    const QString dir = QDir::cleanPath(outputDir);
    FileOps::removePath(dir);
    if (!QDir().mkpath(dir)) {
        throw OperationError(
            QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(dir)));
    }

    const std::unique_ptr<VideoDecoder> decoder = VideoDecoder::open(video);
    const double duration =
        decoder ? loopDuration(*decoder) : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(duration) || duration <= minimumDuration) {
        throw VideoToFramesError(VideoToFramesError::noDuration);
    }

    const int count = frameCount(duration, fps, maxFrames);
    const double step = duration / count;
    if (progress) {
        progress(0, count);
    }
    // One pass in presentation order; the decoder holds at most two frames for the choice, and
    // the writer a bounded few while it converts them.
    FrameWriter writer(dir, maxSide, quality, decoder->rotation(), conversionSlots());
    std::vector<double> times(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        times[size_t(i)] = std::round(i * step * timeScale) / timeScale;
    }
    // Frames between the wanted times that nothing refers to are not decoded.
    decoder->setWantedTimes(times, tolerance);
    DecodedFrame previous;
    DecodedFrame current;
    bool ended = false;
    for (int i = 0; i < count && decoder->canConvert(); ++i) {
        const double t = times[size_t(i)];
        advanceTo(*decoder, previous, current, ended, t);
        const DecodedFrame *frame = onScreen(previous, current, t, tolerance + 1e-9);
        if (frame && !(ended && pastTheEnd(*frame, t))) {
            writer.submit(*frame, i + 1);
        }
        if (progress) {
            progress(i + 1, count);
        }
    }
    previous.clear();
    current.clear();
    const int written = writer.finish();
    if (progress) {
        progress(count, count);
    }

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
    advanceTo(*decoder, previous, current, ended, t);
    const DecodedFrame *frame =
        nearest(previous, current, t, std::numeric_limits<double>::infinity());
    return frame ? decoder->image(*frame, maxSide) : QImage();
}

} // namespace VideoToFrames
