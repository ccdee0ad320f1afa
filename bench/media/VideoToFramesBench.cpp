// Converting a clip to library frames with the export's settings (900 px, 10 fps, quality 0.6).
// The clips are made with the ffmpeg command at start-up. Peak memory is reported as a counter:
// it should not grow with the clip's length.

#include "ClipVsFfmpeg.h"

#include "media/VideoToFrames.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A 1280 × 720 H.264 clip at 30 frames per second.
QString clip(int seconds)
{
    const QString path = workDir().filePath(QStringLiteral("clip%1.mp4").arg(seconds));
    if (QFile::exists(path)) {
        return path;
    }
    const int status = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=1280x720:rate=30"), QStringLiteral("-t"),
         QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"), path});
    return status == 0 ? path : QString();
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

void convertClip(benchmark::State &state)
{
    const QString video = clip(int(state.range(0)));
    if (video.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    const QString out = workDir().filePath(QStringLiteral("skin/bg_library_frames"));
    int frames = 0;
    for (auto _ : state) {
        frames = VideoToFrames::convert(video, out);
    }
    state.counters["frames"] = frames;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(convertClip)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);

void previewFrame(benchmark::State &state)
{
    const QString video = clip(4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VideoToFrames::frameAt(video, 0, 1200));
    }
}
BENCHMARK(previewFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A child run of one conversion for its peak memory (see BM_Convert60sClipPeakMemory).
    const int child = runPeakConvertChild(QCoreApplication::arguments());
    if (child >= 0) {
        return child;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
