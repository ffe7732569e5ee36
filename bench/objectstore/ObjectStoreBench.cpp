// The object store against the same work done with plain SQLite prepared
// statements, on a generated store of 100,000 entries (20 journals, 200
// tags, 0-5 tags per entry). Every measurement has an "objectstore" and a
// "sqlite" variant; the table printed at the end gives their ratio (of the
// medians when run with repetitions).
//
//   build-release/bin/objectstore_bench [--benchmark_filter=FetchMonth]
//       [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
//
// The reads are in ObjectStoreBenchReads.cpp, the writes in
// ObjectStoreBenchWrites.cpp, and what needs a second process (the first
// open in a fresh process, another process's save) in
// ObjectStoreBenchProcesses.cpp, whose children are this program started
// with "--objectstore-bench-child <role> <store>".

#include "ObjectStoreBenchHarness.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace objectstorebench;

namespace {

// Prints the usual console output, then each objectstore/sqlite pair's ratio
// of CPU time per iteration (wall time for the two-process measurements),
// and of wall time: the medians of repeated runs, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            const std::string name = run.run_name.str();
            // A median replaces the single runs it summarizes.
            if (!median && m_fromMedian.count(name))
                continue;
            m_fromMedian[name] = median;
            m_times[name] = run.GetAdjustedRealTime();
            m_units[name] = run.time_unit;
            const auto wall = run.counters.find("wall_ms");
            if (wall != run.counters.end())
                m_wall[name] = double(wall->second.value);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        std::fprintf(out, "\nTime per iteration, objectstore against sqlite (wall-clock ratio beside it)\n");
        std::fprintf(out, "%-52s %14s %14s %8s %8s\n", "measurement", "objectstore", "sqlite", "ratio", "wall");
        const std::string storeTag = "_objectstore";
        for (const auto& [name, time] : m_times) {
            const std::string::size_type at = name.find(storeTag);
            if (at == std::string::npos)
                continue;
            std::string raw = name;
            raw.replace(at, storeTag.size(), "_sqlite");
            const auto other = m_times.find(raw);
            if (other == m_times.end())
                continue;
            const char* unit = benchmark::GetTimeUnitString(m_units[name]);
            std::string label = name;
            label.erase(at, storeTag.size());
            const double wallRatio = m_wall[raw] > 0 ? m_wall[name] / m_wall[raw] : 0;
            std::fprintf(out, "%-52s %11.3f %-2s %11.3f %-2s %7.2fx %7.2fx\n", label.c_str(), time, unit, other->second,
                unit, time / other->second, wallRatio);
        }
    }

private:
    std::map<std::string, bool> m_fromMedian;
    std::map<std::string, double> m_times;
    std::map<std::string, benchmark::TimeUnit> m_units;
    std::map<std::string, double> m_wall;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], childFlag) == 0)
        return runProcessChild(argv[2], QString::fromLocal8Bit(argv[3])) ? 0 : 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built (or found in the build tree) before anything is timed.
    (void)cachedStore(10000);
    (void)cachedStore(storeEntries);
    registerReadBenchmarks();
    registerWriteBenchmarks();
    registerProcessBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
