#include "FullExport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // A child run of one export for its peak memory (see BM_FullExportPeakMemory).
    const int child = runPeakExportChild(QCoreApplication::arguments());
    if (child >= 0) {
        return child;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
