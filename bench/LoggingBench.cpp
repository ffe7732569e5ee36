// Cost of a log call: formatting a line, and a filtered call that must stay
// nearly free because hot paths log at debug and verbose level.
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "platform/logging/LogMessage.h"

#include <benchmark/benchmark.h>

static void FormatLine(benchmark::State& state)
{
    const auto& formatter = QMLogFormatter::defaultFormatter();
    platform::LogMessage message;
    message.message = QStringLiteral("Saved 12 entries in journal Travel");
    message.flag = 4;
    message.context = QMLogContext;
    message.captureCallSite();
    for (auto _ : state)
        benchmark::DoNotOptimize(formatter->formatLogMessage(message));
}
BENCHMARK(FormatLine);

static void FilteredDebugCall(benchmark::State& state)
{
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogFormatter::defaultLevel());
    const QString journal = QStringLiteral("Travel");
    for (auto _ : state)
        QMLogDebug("Saved %d entries in journal %@", 12, journal);
}
BENCHMARK(FilteredDebugCall);

BENCHMARK_MAIN();
