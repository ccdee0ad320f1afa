// The export of the reference design (ReferenceDesign.h), whose input files the benchmarks
// generate on their first run. Arguments are the cores the process may use (0: all of them; 2: the
// first two processors and a global thread pool of two threads).
//
// BM_FullExport        every input from its file: decodes the photo and the library still with
//                      loadCGImage, then exports with an empty picture cache, so the export's own
//                      picture check decodes the eight region pictures. Counters split the time.
// BM_SaveExport        what pressing save costs in the editor, which decodes the still while it
//                      prepares the export but holds the photo decoded since it was loaded.
// BM_ExportSkin        the export alone, with the photo and the still decoded beforehand: what
//                      the editor's worker does.
// BM_FullExportPeakMemory  one full export in a fresh process of this program; peak_MB is its
//                      VmHWM.
// BM_SelfTestProcess   `vellacor --selftest --project <design> --out <folder>` as a whole
//                      process (the self-test has no library still); see the median.

#include "BenchSupport.h"
#include "ChildProcess.h"
#include "FullExport.h"
#include "ReferenceDesign.h"

#include "export/Exporter.h"
#include "export/ImageLoader.h"
#include "export/RegionArtwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace Internal {

const QString peakChildOption = QStringLiteral("--peak-export");

// The reference design's files. They are deterministic, so they are written once into a folder
// of the system's temporary directory and reused by later runs (and by the child processes).
const ReferenceDesign &referenceDesign()
{
    static const ReferenceDesign design = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/vellacor-bench-design-1");
        const QString stamp = dir + QStringLiteral("/complete");
        ReferenceDesign generated = ReferenceDesign::at(dir);
        if (!QFile::exists(stamp)) {
            QDir().mkpath(dir);
            QFile done(stamp);
            if (!generated.generate() || !done.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "could not write the reference design into %s\n",
                             qPrintable(dir));
            }
        }
        return generated;
    }();
    return design;
}

} // namespace Internal

ExportResult fullExport(const ReferenceDesign &design, const QString &exportRoot,
                        FullExportTimes *times)
{
    QElapsedTimer timer;
    timer.start();
    const auto lap = [&timer](double FullExportTimes::*field, FullExportTimes *into) {
        if (into) {
            into->*field += double(timer.nsecsElapsed()) / 1e6;
        }
        timer.restart();
    };
    RegionArtwork::clearCachesForTesting();
    const QImage photo = Exporter::loadCGImage(design.photoPath);
    lap(&FullExportTimes::photo, times);
    const QImage still = Exporter::loadCGImage(design.libraryStillPath);
    lap(&FullExportTimes::still, times);
    ExportResult result = Exporter::exportSkin(design.request(photo, still, exportRoot));
    lap(&FullExportTimes::exportSkin, times);
    return result;
}

int runPeakExportChild(const QStringList &arguments)
{
    const int at = int(arguments.indexOf(Internal::peakChildOption));
    if (at < 0 || at + 2 >= arguments.size()) {
        return -1;
    }
    const ScopedHome home;
    QElapsedTimer timer;
    timer.start();
    try {
        fullExport(ReferenceDesign::at(arguments.at(at + 1)), arguments.at(at + 2));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "export failed: %s\n", error.what());
        return 1;
    }
    std::printf("export_ms %.1f\npeak_MB %.1f\n", double(timer.nsecsElapsed()) / 1e6,
                peakResidentMegabytes());
    return 0;
}

static void BM_DecodeReferencePhoto(benchmark::State &state)
{
    const ReferenceDesign &design = Internal::referenceDesign();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Exporter::loadCGImage(design.photoPath));
    }
}
BENCHMARK(BM_DecodeReferencePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DecodeRegionPicture(benchmark::State &state)
{
    const ReferenceDesign &design = Internal::referenceDesign();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Exporter::loadCGImage(design.regionPicturePaths.first()));
    }
}
BENCHMARK(BM_DecodeRegionPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DecodeLibraryStill(benchmark::State &state)
{
    const ReferenceDesign &design = Internal::referenceDesign();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Exporter::loadCGImage(design.libraryStillPath));
    }
}
BENCHMARK(BM_DecodeLibraryStill)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string coresLabel(const CoreLimit &limit)
{
    return limit.cpuList().isEmpty() ? "all cores" : ("cpus " + limit.cpuList()).toStdString();
}

static void BM_FullExport(benchmark::State &state)
{
    const ReferenceDesign &design = Internal::referenceDesign();
    const ScopedHome home;
    QTemporaryDir out;
    const CoreLimit limit(int(state.range(0)));
    FullExportTimes times;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fullExport(design, out.path(), &times));
    }
    const double n = double(state.iterations());
    state.counters["photo_ms"] = times.photo / n;
    state.counters["still_ms"] = times.still / n;
    state.counters["exportSkin_ms"] = times.exportSkin / n;
    state.SetLabel(coresLabel(limit));
}
BENCHMARK(BM_FullExport)
    ->ArgName("cores")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// What pressing save costs in the editor, which holds the photo decoded since it was loaded: the
// still library picture decoded while the export is prepared, then the export on the worker.
static void BM_SaveExport(benchmark::State &state)
{
    const ReferenceDesign &design = Internal::referenceDesign();
    const ScopedHome home;
    QTemporaryDir out;
    const QImage photo = Exporter::loadCGImage(design.photoPath);
    const CoreLimit limit(int(state.range(0)));
    for (auto _ : state) {
        RegionArtwork::clearCachesForTesting();
        const QImage still = Exporter::loadCGImage(design.libraryStillPath);
        benchmark::DoNotOptimize(Exporter::exportSkin(design.request(photo, still, out.path())));
    }
    state.SetLabel(coresLabel(limit));
}
BENCHMARK(BM_SaveExport)
    ->ArgName("cores")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

static void BM_ExportSkin(benchmark::State &state)
{
    const ReferenceDesign &design = Internal::referenceDesign();
    const ScopedHome home;
    QTemporaryDir out;
    const ExportRequest request =
        design.request(Exporter::loadCGImage(design.photoPath),
                       Exporter::loadCGImage(design.libraryStillPath), out.path());
    const CoreLimit limit(int(state.range(0)));
    for (auto _ : state) {
        RegionArtwork::clearCachesForTesting();
        benchmark::DoNotOptimize(Exporter::exportSkin(request));
    }
    state.SetLabel(coresLabel(limit));
}
BENCHMARK(BM_ExportSkin)
    ->ArgName("cores")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

static void BM_FullExportPeakMemory(benchmark::State &state)
{
    const ReferenceDesign &design = Internal::referenceDesign();
    QTemporaryDir out;
    double peak = 0;
    double exportMs = 0;
    for (auto _ : state) {
        const std::optional<QMap<QByteArray, double>> values =
            runSelfAsChild({Internal::peakChildOption, design.dir, out.path()}, 120000);
        if (!values) {
            state.SkipWithError("the export process failed");
            return;
        }
        peak = std::max(peak, values->value("peak_MB"));
        exportMs = values->value("export_ms");
    }
    state.counters["peak_MB"] = peak;
    state.counters["cold_export_ms"] = exportMs;
}
BENCHMARK(BM_FullExportPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_SelfTestProcess(benchmark::State &state)
{
    const ReferenceDesign &design = Internal::referenceDesign();
    const ScopedHome home;
    QTemporaryDir work;
    const QString project = work.filePath(QStringLiteral("p.skinproj"));
    if (!design.writeProject(project)) {
        state.SkipWithError("could not write the project");
        return;
    }

    QString program = QStringLiteral(VELLACOR_PROGRAM);
    QStringList arguments = {QStringLiteral("--selftest"), QStringLiteral("--project"), project,
                             QStringLiteral("--out"), work.filePath(QStringLiteral("skins"))};
    const QString cpus = state.range(0) > 0 ? firstCpus(int(state.range(0))) : QString();
    if (!cpus.isEmpty()) {
        arguments = QStringList{QStringLiteral("-c"), cpus, program} + arguments;
        program = QStringLiteral("taskset");
    }
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            const QByteArray error = "the self-test failed: " + process.readAllStandardError();
            state.SkipWithError(error.constData());
            return;
        }
    }
    state.SetLabel(cpus.isEmpty() ? "all cores" : ("cpus " + cpus).toStdString());
}
BENCHMARK(BM_SelfTestProcess)
    ->ArgName("cores")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
