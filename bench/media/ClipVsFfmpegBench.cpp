// A 60-second 1920 × 1080 H.264 clip (30 fps) converted to its 300 library frames with the
// defaults (one frame every 0.2 s, 900 px, quality 0.6), against the ffmpeg command that does
// the same job, `ffmpeg -i clip.mp4 -vf fps=5,scale=900:-2 -q:v 5 out/f%04d.jpg`, timed in the
// same iteration. The clip is made once with the ffmpeg command and kept in the system's
// temporary directory. Counters: both wall times, their ratio (below 1: the conversion is
// faster) and the peak memory of one conversion in a fresh process of this program.

#include "ChildProcess.h"
#include "ClipVsFfmpeg.h"

#include "media/VideoToFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace Internal {

const QString peakChildOption = QStringLiteral("--peak-convert");

int run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return process.exitCode();
}

// The clip, made on first use; empty when ffmpeg could not make it.
QString clip()
{
    const QString path = QDir::tempPath() + QStringLiteral("/vellacor-bench-clip-1080p-60s.mp4");
    if (QFile::exists(path)) {
        return path;
    }
    const QString partial = path + QStringLiteral(".part.mp4");
    const int status = run(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc2=size=1920x1080:rate=30"), QStringLiteral("-t"),
                            QStringLiteral("60"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                            QStringLiteral("-preset"), QStringLiteral("veryfast"),
                            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), partial});
    return status == 0 && QFile::rename(partial, path) ? path : QString();
}

} // namespace Internal

int runPeakConvertChild(const QStringList &arguments)
{
    const int at = int(arguments.indexOf(Internal::peakChildOption));
    if (at < 0 || at + 2 >= arguments.size()) {
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    int frames = 0;
    try {
        frames = VideoToFrames::convert(arguments.at(at + 1), arguments.at(at + 2));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "conversion failed: %s\n", error.what());
        return 1;
    }
    std::printf("frames %d\nconvert_ms %.1f\npeak_MB %.1f\n", frames,
                double(timer.nsecsElapsed()) / 1e6, peakResidentMegabytes());
    return 0;
}

static void BM_Convert60sClipVsFfmpeg(benchmark::State &state)
{
    const QString video = Internal::clip();
    if (video.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("skin/bg_library_frames"));
    const QString theirs = dir.filePath(QStringLiteral("ffmpeg"));
    double convertSeconds = 0;
    double ffmpegSeconds = 0;
    int frames = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        frames = VideoToFrames::convert(video, ours);
        convertSeconds += double(timer.nsecsElapsed()) / 1e9;

        QDir(theirs).removeRecursively();
        QDir().mkpath(theirs);
        timer.restart();
        const int status =
            Internal::run(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-i"), video, QStringLiteral("-vf"),
                           QStringLiteral("fps=5,scale=900:-2"), QStringLiteral("-q:v"),
                           QStringLiteral("5"), theirs + QStringLiteral("/f%04d.jpg")});
        ffmpegSeconds += double(timer.nsecsElapsed()) / 1e9;
        if (status != 0) {
            state.SkipWithError("the ffmpeg command failed");
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["frames"] = frames;
    state.counters["convert_s"] = convertSeconds / n;
    state.counters["ffmpeg_s"] = ffmpegSeconds / n;
    state.counters["ratio"] = ffmpegSeconds > 0 ? convertSeconds / ffmpegSeconds : 0;
}
BENCHMARK(BM_Convert60sClipVsFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One conversion in a fresh process; peak_MB is its VmHWM.
static void BM_Convert60sClipPeakMemory(benchmark::State &state)
{
    const QString video = Internal::clip();
    if (video.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    QTemporaryDir dir;
    double peak = 0;
    double convertMs = 0;
    for (auto _ : state) {
        const std::optional<QMap<QByteArray, double>> values = runSelfAsChild(
            {Internal::peakChildOption, video, dir.filePath(QStringLiteral("frames"))}, 600000);
        if (!values) {
            state.SkipWithError("the conversion process failed");
            return;
        }
        peak = std::max(peak, values->value("peak_MB"));
        convertMs = values->value("convert_ms");
    }
    state.counters["peak_MB"] = peak;
    state.counters["convert_ms"] = convertMs;
}
BENCHMARK(BM_Convert60sClipPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
