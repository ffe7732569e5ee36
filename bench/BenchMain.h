#pragma once
// The main() of a benchmark program: the application object (widget benches
// draw offscreen unless they name another platform), the value transformers the store's archives need, the
// benchmarks, then the program's own ratio lines.

#include "BenchMean.h"

#include "core/model/Transformers/QMArchiveTransformers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <type_traits>

template <class Application>
int qmRunBenchmarks(int& argc, char** argv, const std::function<void()>& report,
    const QByteArray& platform = QByteArrayLiteral("offscreen"))
{
    if constexpr (!std::is_same_v<Application, QCoreApplication>)
        qputenv("QT_QPA_PLATFORM", platform);
    Application application(argc, argv);
    QMRegisterValueTransformers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (report)
        report();
    // Ended as a program quits: what the windows keep until aboutToQuit
    // (the timeline's measuring card) goes while the application stands,
    // instead of crashing the exit.
    QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    return application.exec();
}

// "what: 12.00 ms vs 3.00 ms in SQLite, ratio 4.00"
inline void qmPrintSQLiteRatio(const char* what, const BenchMean& ours, const BenchMean& sqlite)
{
    const double a = ours.value();
    const double b = sqlite.value();
    std::printf("%s: %.2f ms vs %.2f ms in SQLite, ratio %.2f\n", what, a, b, b > 0 ? a / b : 0.0);
}
