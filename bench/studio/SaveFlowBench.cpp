// Pressing "保存皮肤" until the report, for the reference design: a 3024 × 1864 photo and the
// two built-in regions. The main-thread part alone is what keeps the window from responding.

#include "PhotoLike.h"

#include "studio/ExportFlow.h"
#include "studio/ExportRunner.h"
#include "studio/StudioDesign.h"

#include "platform/Preferences.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A temporary home and preferences with the reference photo loaded into a design.
class ReferenceDesign
{
public:
    ReferenceDesign()
    {
        qputenv("VELLACOR_HOME", (m_dir.path() + QStringLiteral("/home")).toUtf8());
        qputenv("VELLACOR_SETTINGS", (m_dir.path() + QStringLiteral("/prefs.ini")).toUtf8());
        Preferences::reopen();
        const QString photo = m_dir.path() + QStringLiteral("/photo.jpg");
        photoLike(3024, 1864).save(photo, "JPEG", 90);
        // The editor starts without a photo; the user then loads one.
        m_design.loadInitialSlot();
        m_design.loadPhoto(photo);
    }

    StudioDesign &design() { return m_design; }

private:
    QTemporaryDir m_dir;
    StudioDesign m_design;
};

FlowPrompts quietPrompts()
{
    return {[](const Alert &) {}, [](const Question &) { return 0; }, [] {}};
}

} // namespace

// saveSkin: save the slot, the checks, the copy of the design; the worker is not started.
static void BM_SavePreparation(benchmark::State &state)
{
    ReferenceDesign reference;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ExportFlow::prepare(reference.design(), ExportCompletion::Save, false, quietPrompts()));
    }
}
BENCHMARK(BM_SavePreparation)->Unit(benchmark::kMillisecond)->UseRealTime();

// saveSkin through the worker to the report in the status line.
static void BM_SaveToReport(benchmark::State &state)
{
    ReferenceDesign reference;
    ExportRunner runner;
    QEventLoop loop;
    QObject::connect(&runner, &ExportRunner::finished, &loop,
                     [&](const ExportTask &task, const ExportOutcome &outcome) {
                         benchmark::DoNotOptimize(
                             ExportFlow::finish(reference.design(), task, outcome));
                         loop.quit();
                     });
    for (auto _ : state) {
        ExportFlow::Preparation preparation =
            ExportFlow::prepare(reference.design(), ExportCompletion::Save, false, quietPrompts());
        runner.start(*preparation.task);
        loop.exec();
    }
}
BENCHMARK(BM_SaveToReport)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
