#pragma once

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

// The main of the benchmarks of state objects, which answer by queued calls: the benchmarks run
// inside an application's event loop (a QGuiApplication for those that draw views).
template <typename Application = QCoreApplication>
int runBenchmarksInApplication(int argc, char **argv)
{
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
