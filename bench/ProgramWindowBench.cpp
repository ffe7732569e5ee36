// The program itself on an X server with a window manager, on generated
// homes of 10,000 and 100,000 entries (ProgramWindowBenchHome.h): from the
// process's start to its journal window's first drawing with timeline rows,
// from the search word pasted into Find to its results drawn, and its
// resident memory (VmRSS and PSS) once settled and after the search. The
// program marks its drawings when QUILLMARK_PAINT_MARKS=1
// (platform/ui/PaintMarks.h). Baselines in the same run: a minimal Qt
// Widgets program showing a QListView over the first 50 entries of the same
// store read by plain SQLite (start and memory), and one FTS4 query with
// snippets of the same texts (search). Without DISPLAY the program runs
// itself again through scripts/xvfb-run.sh. Prints the medians, absolute and
// as ratios; QM_SCREENSHOT_DIR set saves the measured 100,000-entry window
// (speed/journal-window-100000.png).

#include "BenchMain.h"
#include "BenchMedian.h"
#include "ProgramWindowBenchHome.h"
#include "ProgramWindowBenchProcess.h"

#include "QMCore/Transformers/QMArchiveTransformers.h"

#include "platform/ui/PaintMarks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace programwindowbench;

namespace {

const QString kProgram = QStringLiteral(QM_BENCH_PROGRAM);
const QString kBaseline = QStringLiteral(QM_BENCH_BASELINE);
constexpr int kScreenshotEntries = 100000;

// Every figure of every run, by what and entries.
std::map<std::pair<std::string, int>, std::vector<double>>& figures()
{
    static std::map<std::pair<std::string, int>, std::vector<double>> all;
    return all;
}

void record(const char* what, int entries, double value)
{
    figures()[{ what, entries }].push_back(value);
}

double medianOf(const char* what, int entries)
{
    return benchMedian(figures()[{ what, entries }]);
}

// The medians as the run's counters (ms, MB).
void publish(benchmark::State& state, int entries, std::initializer_list<const char*> whats)
{
    for (const char* what : whats)
        state.counters[what] = medianOf(what, entries);
}

const BenchHome& homeFor(benchmark::State& state)
{
    return benchHome(QStringLiteral(QM_BENCH_CACHE_DIR), kProgram, int(state.range(0)));
}

double millisecondsBetween(qint64 from, qint64 to)
{
    return double(to - from) / 1e6;
}

// The program's journal window once shown at its width; empty when none.
QString journalWindowOf(const BenchProgram& program)
{
    QString window;
    platform::uitest::waitUntil(
        [&] {
            const QStringList windows = program.windows();
            window = windows.size() == 1 ? windows.front() : QString();
            return !window.isEmpty() && platform::uitest::windowAreaOnScreen(window).width() >= 800;
        },
        30000);
    return window;
}

bool keys(const QString& window, const QString& combination)
{
    platform::uitest::runTool(QStringLiteral("xdotool"),
                              { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    return platform::uitest::runTool(QStringLiteral("xdotool"),
                                     { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination })
        .ok();
}

void saveWindowScreenshot(const QString& window, int entries)
{
    if (qEnvironmentVariableIsEmpty("QM_SCREENSHOT_DIR") || entries != kScreenshotEntries)
        return;
    const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(
        platform::uitest::grabScreenImage(platform::uitest::windowAreaOnScreen(window)), QStringLiteral("speed"),
        QStringLiteral("journal-window-%1").arg(entries));
    if (!shot.ok())
        std::fprintf(stderr, "no screenshot: %s\n", qPrintable(shot.problem));
}

void BM_ProgramWindow(benchmark::State& state)
{
    const BenchHome& home = homeFor(state);
    for (auto _ : state) {
        BenchProgram program(kProgram, {}, { { QStringLiteral("QUILLMARK_HOME"), home.home } });
        const std::optional<qint64> painted = program.waitForMark(QStringLiteral("timelineTable"), 120000);
        if (!painted) {
            state.SkipWithError(("no timeline drawn: " + program.messages().right(2000)).constData());
            return;
        }
        const double firstPaint = millisecondsBetween(program.startedAt(), *painted);
        state.SetIterationTime(firstPaint / 1000);
        record("first_paint_ms", home.entries, firstPaint);

        const QString window = journalWindowOf(program);
        if (window.isEmpty() || !program.settle()) {
            state.SkipWithError("the journal window did not settle");
            return;
        }
        const Memory settled = program.memory();
        record("rss_mb", home.entries, settled.residentMB);
        record("pss_mb", home.entries, settled.proportionalMB);
        saveWindowScreenshot(window, home.entries);

        // Find opens the search popover, a window of its own; the word is
        // pasted, one change of the field's text and so one search.
        if (!keys(window, QStringLiteral("ctrl+f"))
            || !platform::uitest::waitUntil([&] { return program.windows().size() == 2; }, 20000)) {
            state.SkipWithError("Find opened no search");
            return;
        }
        platform::uitest::runTool(QStringLiteral("xclip"), { QStringLiteral("-selection"), QStringLiteral("clipboard") },
                                  kSearchWord.toUtf8());
        const qint64 typed = platform::PaintMarks::monotonicNanoseconds();
        platform::uitest::runTool(QStringLiteral("xdotool"),
                                  { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+v") });
        const std::optional<qint64> results = program.waitForMark(QStringLiteral("searchResults"), 60000);
        if (!results) {
            state.SkipWithError("no search results drawn");
            return;
        }
        record("search_ms", home.entries, millisecondsBetween(typed, *results));
        program.settle();
        const Memory searched = program.memory();
        record("rss_after_search_mb", home.entries, searched.residentMB);
        record("pss_after_search_mb", home.entries, searched.proportionalMB);
        state.PauseTiming();
        program.stop();
        state.ResumeTiming();
    }
    publish(state, home.entries,
            { "first_paint_ms", "rss_mb", "pss_mb", "search_ms", "rss_after_search_mb", "pss_after_search_mb" });
}
BENCHMARK(BM_ProgramWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BaselineListWindow(benchmark::State& state)
{
    const BenchHome& home = homeFor(state);
    for (auto _ : state) {
        BenchProgram baseline(kBaseline, { home.store, home.firstScreenSQL }, {});
        const std::optional<qint64> painted = baseline.waitForMark(QStringLiteral("baselineList"), 60000);
        if (!painted) {
            state.SkipWithError(("no list drawn: " + baseline.messages().right(2000)).constData());
            return;
        }
        const double firstPaint = millisecondsBetween(baseline.startedAt(), *painted);
        state.SetIterationTime(firstPaint / 1000);
        record("first_paint_ms", -home.entries, firstPaint);
        baseline.settle();
        const Memory settled = baseline.memory();
        record("rss_mb", -home.entries, settled.residentMB);
        record("pss_mb", -home.entries, settled.proportionalMB);
        state.PauseTiming();
        baseline.stop();
        state.ResumeTiming();
    }
    publish(state, -home.entries, { "first_paint_ms", "rss_mb", "pss_mb" });
}
BENCHMARK(BM_BaselineListWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Every match's docid and snippet, as the search list's first answer needs.
void BM_PlainFTSSearch(benchmark::State& state)
{
    const BenchHome& home = homeFor(state);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(home.plainIndex.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the plain index");
        sqlite3_close(db);
        return;
    }
    const QByteArray word = kSearchWord.toUtf8();
    int matches = 0;
    for (auto _ : state) {
        const qint64 start = platform::PaintMarks::monotonicNanoseconds();
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT docid, snippet(texts) FROM texts WHERE texts MATCH ?1", -1, &query, nullptr);
        sqlite3_bind_text(query, 1, word.constData(), int(word.size()), SQLITE_STATIC);
        matches = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(query, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(query, 1));
            ++matches;
        }
        sqlite3_finalize(query);
        const double elapsed = millisecondsBetween(start, platform::PaintMarks::monotonicNanoseconds());
        state.SetIterationTime(elapsed / 1000);
        record("search_ms", -home.entries, elapsed);
    }
    sqlite3_close(db);
    publish(state, -home.entries, { "search_ms" });
    state.counters["matches"] = matches;
}
BENCHMARK(BM_PlainFTSSearch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void report()
{
    for (const int entries : { 10000, 100000 }) {
        const double paint = medianOf("first_paint_ms", entries), basePaint = medianOf("first_paint_ms", -entries);
        const double search = medianOf("search_ms", entries), baseSearch = medianOf("search_ms", -entries);
        if (paint == 0 || basePaint == 0)
            continue;
        std::printf("program window, %d entries (medians): first paint %.0f ms against %.0f ms for the baseline "
                    "window, ratio %.2f; search %.0f ms against %.2f ms plain FTS4, ratio %.1f; memory settled "
                    "RSS %.1f MB, PSS %.1f MB (baseline %.1f / %.1f MB); after the search RSS %.1f MB, PSS %.1f MB\n",
                    entries, paint, basePaint, paint / basePaint, search, baseSearch,
                    baseSearch > 0 ? search / baseSearch : 0.0, medianOf("rss_mb", entries),
                    medianOf("pss_mb", entries), medianOf("rss_mb", -entries), medianOf("pss_mb", -entries),
                    medianOf("rss_after_search_mb", entries), medianOf("pss_after_search_mb", entries));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // An X server and a window manager of its own, as the window tests have.
        std::vector<char*> again{ const_cast<char*>("bash"), const_cast<char*>(QM_SOURCE_DIR "/scripts/xvfb-run.sh") };
        again.insert(again.end(), argv, argv + argc);
        again.push_back(nullptr);
        execvp("bash", again.data());
        std::perror("bash");
        return 1;
    }
    return qmRunBenchmarks<QApplication>(argc, argv, report, QByteArrayLiteral("xcb"));
}
