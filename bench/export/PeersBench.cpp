// The export of the reference design as whole processes, against two other tools doing the same
// picture work (decode, orient, cover-crop to the canvas and to each region, ellipse masks, PNG
// writes): ImageMagick's convert in one invocation, and a small libvips program (VipsPeer.cpp,
// built when pkg-config finds vips). Each runs seven times in turn with all cores, then pinned to
// the first two; the counters are medians of wall time and of peak memory (the largest resident
// size of the finished child), and ours / theirs ratios of the median times.

#include "BenchSupport.h"
#include "ReferenceDesign.h"

#include "export/RegionArtwork.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run
{
    double wallMs = 0;
    double peakMB = 0;
};

// Runs the command to its end; nothing when it cannot start or does not exit with 0.
std::optional<Run> runOnce(const QStringList &command)
{
    // Both vectors are filled before the fork. argv points into the buffers that bytes owns, so
    // bytes must stay unchanged until execvp has read them, and the closing null marks the end of
    // the list.
    std::vector<QByteArray> bytes;
    for (const QString &word : command) {
        bytes.push_back(word.toLocal8Bit());
    }
    std::vector<char *> argv;
    for (QByteArray &word : bytes) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        // What the tools print is not part of the work.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the parent's exit handlers and its copied
        // stdio buffers, and 127 makes the parent's status check return nothing.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 fills usage for this child, whereas getrusage with RUSAGE_CHILDREN would give the
    // largest peak of all children reaped so far.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    // ru_maxrss is in kilobytes on Linux, so 204800 becomes 200 MB.
    return Run{double(timer.nsecsElapsed()) / 1e6, double(usage.ru_maxrss) / 1024.0};
}

// Sorts its own copy, so the caller's list keeps its order. Seven values give index 3, the fourth
// smallest; an even count gives the upper of the two middle values, and an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// These must match the 1512 and 932 passed to pixelRect in both command builders, or the regions
// would be placed for another canvas size.
const QString canvasW = QStringLiteral("1512");
const QString canvasH = QStringLiteral("932");

// ImageMagick: the canvas once in memory, then every file written from one command.
QStringList magickCommand(const ReferenceDesign &design, const QString &out)
{
    // The ^ scales until both sides cover the canvas, and the centred -extent cuts the overhang: a
    // 3000×2000 photo becomes 1512×1008, then loses 38 rows at the top and at the bottom.
    // mpr:canvas keeps that full-size result for the region crops before the picture shrinks to
    // 1200 wide for the background.
    QStringList c = {QStringLiteral("convert"),       design.photoPath,
                     QStringLiteral("-auto-orient"),  QStringLiteral("-resize"),
                     canvasW + u'x' + canvasH + u'^', QStringLiteral("-gravity"),
                     QStringLiteral("center"),        QStringLiteral("-extent"),
                     canvasW + u'x' + canvasH,        QStringLiteral("+gravity"),
                     QStringLiteral("-write"),        QStringLiteral("mpr:canvas"),
                     QStringLiteral("-resize"),       QStringLiteral("1200x"),
                     QStringLiteral("-write"),        out + QStringLiteral("/background.png"),
                     QStringLiteral("+delete")};
    int index = 0;
    for (const SkinRegion &region : design.regions) {
        const QRect r = RegionArtwork::pixelRect(region, 1512, 932);
        const QString size = QString::number(r.width()) + u'x' + QString::number(r.height());
        c << QStringLiteral("(");
        if (region.hasOwnImage()) {
            c << *region.imagePath << QStringLiteral("-auto-orient") << QStringLiteral("-resize")
              << size + u'^' << QStringLiteral("-gravity") << QStringLiteral("center")
              << QStringLiteral("-extent") << size << QStringLiteral("+gravity");
        } else {
            // +repage drops the offset that -crop leaves on the picture, so the mask below lines
            // up with it at 0,0.
            c << QStringLiteral("mpr:canvas") << QStringLiteral("-crop")
              << size + u'+' + QString::number(r.x()) + u'+' + QString::number(r.y())
              << QStringLiteral("+repage");
        }
        if (region.isCircle) {
            // A white ellipse on black becomes the alpha channel. Centre and radii are both half
            // the size, so 300×200 draws "ellipse 150,100 150,100 0,360", which touches all four
            // sides.
            c << QStringLiteral("(") << QStringLiteral("-size") << size
              << QStringLiteral("xc:black") << QStringLiteral("+size") << QStringLiteral("-fill")
              << QStringLiteral("white") << QStringLiteral("-draw")
              << QStringLiteral("ellipse %1,%2 %1,%2 0,360")
                     .arg(r.width() / 2.0)
                     .arg(r.height() / 2.0)
              << QStringLiteral(")") << QStringLiteral("-alpha") << QStringLiteral("off")
              << QStringLiteral("-compose") << QStringLiteral("CopyOpacity")
              << QStringLiteral("-composite");
        }
        // Deleting the picture after the write leaves nothing in the image list for the next
        // region. The names count from region1.png.
        c << QStringLiteral("-write") << out + QStringLiteral("/region%1.png").arg(++index)
          << QStringLiteral("+delete") << QStringLiteral(")");
    }
    // convert needs an image to write last.
    c << QStringLiteral("-size") << QStringLiteral("1x1") << QStringLiteral("xc:none")
      << QStringLiteral("null:");
    return c;
}

// The regions follow the canvas size, one argument each: x, y, width, height, 1 for a circle or 0,
// and the path of the region's own picture if it has one. A 300×200 circle at 100,50 without a
// picture is "100,50,300,200,1".
QStringList vipsCommand(const ReferenceDesign &design, const QString &out)
{
    QStringList c = {QStringLiteral(VELLACOR_VIPS_PEER), out, design.photoPath, canvasW, canvasH};
    for (const SkinRegion &region : design.regions) {
        const QRect r = RegionArtwork::pixelRect(region, 1512, 932);
        QString regionArgument = QStringLiteral("%1,%2,%3,%4,%5")
                                     .arg(r.x())
                                     .arg(r.y())
                                     .arg(r.width())
                                     .arg(r.height())
                                     .arg(region.isCircle ? 1 : 0);
        if (region.hasOwnImage()) {
            regionArgument += u',' + *region.imagePath;
        }
        c << regionArgument;
    }
    return c;
}

// taskset sets the mask and then execs the command in the same process, so runOnce still measures
// the tool itself.
QStringList pinned(const QStringList &command, int cores)
{
    return cores > 0
               ? QStringList{QStringLiteral("taskset"), QStringLiteral("-c"), firstCpus(cores)} +
                     command
               : command;
}

} // namespace

static void BM_SelfTestAgainstPeers(benchmark::State &state)
{
    const ReferenceDesign design =
        ReferenceDesign::at(QDir::tempPath() + QStringLiteral("/vellacor-bench-design-1"));
    if (!QFile::exists(design.photoPath) || QStandardPaths::findExecutable("convert").isEmpty()) {
        state.SkipWithError("the design (run BM_SelfTestProcess first) or convert is missing");
        return;
    }
    // Must exist before the first run, since the children inherit both variables when they are
    // forked.
    const ScopedHome home;
    QTemporaryDir work;
    const QString project = work.filePath(QStringLiteral("p.skinproj"));
    if (!design.writeProject(project)) {
        state.SkipWithError("could not write the project");
        return;
    }
    QDir().mkpath(work.filePath(QStringLiteral("magick")));
    QDir().mkpath(work.filePath(QStringLiteral("vips")));
    const int cores = int(state.range(0));
    struct Tool
    {
        const char *name;
        QStringList command;
        std::vector<double> wall = {};
        std::vector<double> peak = {};
    };
    // Our program has to stay first, because the ratios below take tools.front() as ours.
    std::vector<Tool> tools = {
        {"ours", pinned({QStringLiteral(VELLACOR_PROGRAM), QStringLiteral("--selftest"),
                         QStringLiteral("--project"), project, QStringLiteral("--out"),
                         work.filePath(QStringLiteral("skins"))},
                        cores)},
        {"magick", pinned(magickCommand(design, work.filePath(QStringLiteral("magick"))), cores)},
    };
#if defined(VELLACOR_VIPS_PEER)
    tools.push_back(
        {"vips", pinned(vipsCommand(design, work.filePath(QStringLiteral("vips"))), cores)});
#endif
    for (auto _ : state) {
        for (int i = 0; i < 7; ++i) {
            // Taking the tools in turn spreads a slow spell of the machine over all of them.
            for (Tool &tool : tools) {
                const std::optional<Run> run = runOnce(tool.command);
                if (!run) {
                    state.SkipWithError((std::string(tool.name) + " failed").c_str());
                    return;
                }
                tool.wall.push_back(run->wallMs);
                tool.peak.push_back(run->peakMB);
            }
        }
    }
    for (const Tool &tool : tools) {
        state.counters[std::string(tool.name) + "_ms"] = median(tool.wall);
        state.counters[std::string(tool.name) + "_MB"] = median(tool.peak);
        // 300 ms against 400 ms gives 0.75, so a ratio below 1 means our program was faster.
        if (&tool != &tools.front()) {
            state.counters["ours_per_" + std::string(tool.name)] =
                median(tools.front().wall) / median(tool.wall);
        }
    }
    state.SetLabel(cores > 0 ? "cpus " + firstCpus(cores).toStdString() : "all cores");
}
// One iteration already holds the seven runs of each tool. Real time is used because the work
// happens in child processes, not on the benchmark's own thread.
BENCHMARK(BM_SelfTestAgainstPeers)
    ->ArgName("cores")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
