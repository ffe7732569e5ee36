// The program itself on an X server with a window manager, on generated
// homes of 10,000 and 100,000 entries (ProgramWindowBenchHome.h), timed by
// what the screen shows (ProgramWindowBenchFrames.h: the whole screen
// captured every ~30 ms): from the process's start to the first frame after
// which the screen stops changing, once its journal window has drawn
// timeline rows; from a search word pasted into Find to the first frame of
// the settled results, for a rare word and then a common one; in the
// program started again, Find and the common word typed at once key by key:
// when the field first shows text, how many of the keys it showed one by
// one, when the first rows come and whether a frame shows the popover
// black; and its resident memory (VmRSS and PSS) once settled and after
// the searches. The
// program's paint marks (QUILLMARK_PAINT_MARKS=1, platform/ui/PaintMarks.h)
// only tell that rows were drawn, never the time. Baselines in the same
// run: a minimal Qt Widgets program showing a QListView over the first 50
// entries of the same store read by plain SQLite (start and memory, timed
// the same way), and one FTS4 query for each word of the newest 50 matches
// of the same texts with their snippets (search). Without DISPLAY the program runs itself again through
// scripts/xvfb-run.sh. Prints the medians, absolute and as ratios;
// QM_SCREENSHOT_DIR set saves the measured 100,000-entry window
// (speed/journal-window-100000.png).

#include "bench/BenchMain.h"
#include "bench/BenchMedian.h"
#include "bench/BenchProgramPath.h"
#include "ProgramWindowBenchFrames.h"
#include "ProgramWindowBenchHome.h"
#include "ProgramWindowBenchProcess.h"

#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/ui/PaintMarks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QProcess>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace programwindowbench;

namespace {

const QString kProgram = benchProgramPath(QM_BENCH_PROGRAM);
const QString kBaseline = QStringLiteral(QM_BENCH_BASELINE);
constexpr int kScreenshotEntries = 100000;
// A screen unchanged this long has settled (with its program idle).
constexpr int kQuietMs = 1000;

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
    platform::uitest::runTool(
        QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    return platform::uitest::runTool(
        QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination })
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

// From the start of `program` to the first frame of the screen it settled
// on once its list `view` had drawn rows; none when it never did.
std::optional<double> startToSettledFrame(ScreenFrames& frames, const BenchProgram& program, const QString& view)
{
    const std::optional<qint64> settled = frames.waitForSettledFrame(
        program, [&] { return !program.marks(view).isEmpty(); }, kQuietMs, 120000);
    if (!settled)
        return std::nullopt;
    return millisecondsBetween(program.startedAt(), *settled);
}

// Pastes `word` into the focused search field (replacing what it holds, one
// change of its text and so one search); the milliseconds from the paste to
// the first frame of the settled results, none when they never settled.
std::optional<double> searchToSettledFrame(BenchProgram& program, const QString& word)
{
    platform::uitest::runTool(
        QStringLiteral("xclip"), { QStringLiteral("-selection"), QStringLiteral("clipboard") }, word.toUtf8());
    platform::uitest::runTool(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a") });
    // The selection drawn before the frame the results are told from.
    program.settle(5000);
    ScreenFrames frames;
    const qint64 typed = platform::PaintMarks::monotonicNanoseconds();
    platform::uitest::runTool(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+v") });
    const std::optional<qint64> settled = frames.waitForSettledFrame(
        program, [] { return true; }, kQuietMs, 120000);
    if (!settled)
        return std::nullopt;
    return millisecondsBetween(typed, *settled);
}

// What Find followed at once by `word` typed key by key (one every
// kTypingDelayMs) shows in a program just started, read from frames of the
// popover's reach grabbed every ~15 ms while the keys go in.
struct TypedSearch {
    double echoMs = -1; // Find to the first frame with text in the field
    double lastEchoMs = -1; // the last key sent to the last change of the field
    double rowsMs = -1; // Find to the first frame with result rows
    int fieldStates = 0; // different texts the field showed (one a key when none waits)
    int blackFrames = 0; // frames in which the popover's reach was largely black
    int frames = 0;
};

constexpr int kTypingDelayMs = 150;
// The field's strip at the top of the popover; the rows come below it.
constexpr int kFieldStripHeight = 40;
constexpr int kRowsHeight = 500;

// Where the popover draws, as seen in a program that showed it.
struct PopoverPlace {
    QRect area; // the popover with its field alone
    QImage emptyField; // its field strip, empty
};

// The share of an image's pixels that are black or nearly so.
double blackShare(const QImage& image)
{
    if (image.isNull())
        return 0;
    qint64 black = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            black += qRed(line[x]) < 16 && qGreen(line[x]) < 16 && qBlue(line[x]) < 16;
    }
    return double(black) / (qint64(image.width()) * image.height());
}

// The shown popover emptied: its place and its empty field.
std::optional<PopoverPlace> emptiedPopover(BenchProgram& program, const QString& popover)
{
    platform::uitest::runTool(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a"),
            QStringLiteral("BackSpace") });
    program.settle(5000);
    PopoverPlace place;
    place.area = platform::uitest::windowAreaOnScreen(popover);
    if (place.area.isEmpty())
        return std::nullopt;
    place.emptyField = platform::uitest::settledScreenImage(
        QRect(place.area.topLeft(), QSize(place.area.width(), kFieldStripHeight)));
    return place;
}

std::optional<TypedSearch> typedSearch(const QString& window, const PopoverPlace& place, const QString& word)
{
    const QRect reach(place.area.topLeft(), QSize(place.area.width(), kFieldStripHeight + kRowsHeight));
    const QImage before = platform::uitest::grabScreenImage(reach);
    const QRect fieldStrip(0, 0, reach.width(), kFieldStripHeight);
    const QRect rowsStrip(0, kFieldStripHeight, reach.width(), kRowsHeight);
    platform::uitest::runTool(
        QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    QProcess typing;
    const qint64 began = platform::PaintMarks::monotonicNanoseconds();
    typing.start(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+f"), QStringLiteral("sleep"),
            QStringLiteral("0.1"), QStringLiteral("type"), QStringLiteral("--delay"), QString::number(kTypingDelayMs),
            word });
    qint64 typedAt = 0;
    qint64 lastFieldChange = 0;
    QImage lastField;
    TypedSearch typed;
    const bool settled = platform::uitest::waitUntil(
        [&] {
            const qint64 now = platform::PaintMarks::monotonicNanoseconds();
            if (!typedAt && typing.state() == QProcess::NotRunning)
                typedAt = now;
            const QImage frame = platform::uitest::grabScreenImage(reach);
            ++typed.frames;
            // The window under the popover is never black: a black box of
            // a good part of the reach is the popover shown unpainted.
            const bool black = blackShare(frame) > 0.3;
            typed.blackFrames += black;
            const QImage field = frame.copy(fieldStrip);
            const bool fieldHasText = ScreenFrames::differingPixels(field, before.copy(fieldStrip)) > 20
                && ScreenFrames::differingPixels(field, place.emptyField) > 20 && blackShare(field) < 0.3;
            if (fieldHasText && (lastField.isNull() || ScreenFrames::differingPixels(field, lastField) > 20)) {
                if (typed.echoMs < 0)
                    typed.echoMs = millisecondsBetween(began, now);
                ++typed.fieldStates;
                lastField = field;
                lastFieldChange = now;
            }
            if (typed.rowsMs < 0 && !black
                && ScreenFrames::differingPixels(frame.copy(rowsStrip), before.copy(rowsStrip)) > 4000)
                typed.rowsMs = millisecondsBetween(began, now);
            // Done once every key is in and the field has kept still a while.
            return typedAt && typed.rowsMs >= 0 && lastFieldChange
                && now - std::max(typedAt, lastFieldChange) > 1500LL * 1000 * 1000;
        },
        60000);
    typing.waitForFinished(5000);
    if (!settled)
        return std::nullopt;
    typed.lastEchoMs = std::max(0.0, millisecondsBetween(typedAt, lastFieldChange));
    return typed;
}

void BM_ProgramWindow(benchmark::State& state)
{
    const BenchHome& home = homeFor(state);
    for (auto _ : state) {
        ScreenFrames frames;
        BenchProgram program(kProgram, {}, { { QStringLiteral("QUILLMARK_HOME"), home.home } });
        const std::optional<double> firstPaint = startToSettledFrame(frames, program, QStringLiteral("timelineTable"));
        if (!firstPaint) {
            state.SkipWithError(
                ("no settled window with timeline rows: " + program.messages().right(2000)).constData());
            return;
        }
        state.SetIterationTime(*firstPaint / 1000);
        record("first_paint_ms", home.entries, *firstPaint);
        // The program's own mark of its first drawing with rows, for the gap
        // between what it drew and what the screen settled on.
        record("rows_mark_ms", home.entries,
            millisecondsBetween(program.startedAt(), program.marks(QStringLiteral("timelineTable")).front().second));

        const QString window = journalWindowOf(program);
        if (window.isEmpty() || !program.settle()) {
            state.SkipWithError("the journal window did not settle");
            return;
        }
        const Memory settled = program.memory();
        record("rss_mb", home.entries, settled.residentMB);
        record("pss_mb", home.entries, settled.proportionalMB);
        saveWindowScreenshot(window, home.entries);

        // Find opens the search popover, a window of its own, its field
        // focused: the rare word, then the common one in its place.
        if (!keys(window, QStringLiteral("ctrl+f"))
            || !platform::uitest::waitUntil([&] { return program.windows().size() == 2; }, 20000)
            || !program.settle()) {
            state.SkipWithError("Find opened no search");
            return;
        }
        const std::optional<double> rare = searchToSettledFrame(program, kSearchWord);
        const std::optional<double> common = rare ? searchToSettledFrame(program, kCommonSearchWord) : std::nullopt;
        if (!rare || !common || program.marks(QStringLiteral("searchResults")).isEmpty()) {
            state.SkipWithError("no search results settled");
            return;
        }
        record("search_ms", home.entries, *rare);
        record("search_common_ms", home.entries, *common);
        const QStringList shownWindows = program.windows();
        const QString popover
            = shownWindows.size() == 2 ? shownWindows.at(shownWindows.at(0) == window ? 1 : 0) : QString();
        const std::optional<PopoverPlace> place = popover.isEmpty() ? std::nullopt : emptiedPopover(program, popover);
        program.settle();
        const Memory searched = program.memory();
        record("rss_after_search_mb", home.entries, searched.residentMB);
        record("pss_after_search_mb", home.entries, searched.proportionalMB);
        state.PauseTiming();
        program.stop();
        state.ResumeTiming();
        if (!place) {
            state.SkipWithError("the search popover could not be emptied");
            return;
        }
        // Find and the word typed at once in a program just settled.
        BenchProgram again(kProgram, {}, { { QStringLiteral("QUILLMARK_HOME"), home.home } });
        const QString againWindow = journalWindowOf(again);
        const std::optional<TypedSearch> typed = !againWindow.isEmpty() && again.settle()
            ? typedSearch(againWindow, *place, kCommonSearchWord)
            : std::nullopt;
        if (!typed) {
            state.SkipWithError("the typed search never echoed or showed rows");
            return;
        }
        record("typed_echo_ms", home.entries, typed->echoMs);
        record("typed_last_echo_ms", home.entries, typed->lastEchoMs);
        record("typed_rows_ms", home.entries, typed->rowsMs);
        record("typed_field_states", home.entries, typed->fieldStates);
        record("typed_black_frames", home.entries, typed->blackFrames);
        record("typed_frames", home.entries, typed->frames);
        state.PauseTiming();
        again.stop();
        state.ResumeTiming();
    }
    publish(state, home.entries,
        { "first_paint_ms", "rows_mark_ms", "rss_mb", "pss_mb", "search_ms", "search_common_ms", "rss_after_search_mb",
            "pss_after_search_mb", "typed_echo_ms", "typed_last_echo_ms", "typed_rows_ms", "typed_field_states",
            "typed_black_frames", "typed_frames" });
}
BENCHMARK(BM_ProgramWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BaselineListWindow(benchmark::State& state)
{
    const BenchHome& home = homeFor(state);
    for (auto _ : state) {
        ScreenFrames frames;
        BenchProgram baseline(kBaseline, { home.store, home.firstScreenSQL }, {});
        const std::optional<double> firstPaint = startToSettledFrame(frames, baseline, QStringLiteral("baselineList"));
        if (!firstPaint) {
            state.SkipWithError(("no settled list window: " + baseline.messages().right(2000)).constData());
            return;
        }
        state.SetIterationTime(*firstPaint / 1000);
        record("first_paint_ms", -home.entries, *firstPaint);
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
BENCHMARK(BM_BaselineListWindow)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// What the search list's first answer needs of `word`: the newest 50
// matches with their snippets (snippets of the 50 alone: in the same
// select as the ORDER BY, SQLite would make one for every match before
// sorting). Its milliseconds; every match counted in `matches`.
double plainSearch(sqlite3* db, const QString& word, int& matches)
{
    const QByteArray text = word.toUtf8();
    const qint64 start = platform::PaintMarks::monotonicNanoseconds();
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT docid, snippet(texts) FROM texts WHERE texts MATCH ?1 AND docid IN (SELECT docid FROM texts WHERE "
        "texts MATCH ?1 ORDER BY date DESC LIMIT 50) ORDER BY date DESC",
        -1, &query, nullptr);
    sqlite3_bind_text(query, 1, text.constData(), int(text.size()), SQLITE_STATIC);
    while (sqlite3_step(query) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(query, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(query, 1));
    }
    sqlite3_finalize(query);
    const double milliseconds = millisecondsBetween(start, platform::PaintMarks::monotonicNanoseconds());
    // Counted apart, after the clock.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM texts WHERE texts MATCH ?1", -1, &query, nullptr);
    sqlite3_bind_text(query, 1, text.constData(), int(text.size()), SQLITE_STATIC);
    matches = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : 0;
    sqlite3_finalize(query);
    return milliseconds;
}

void BM_PlainFTSSearch(benchmark::State& state)
{
    const BenchHome& home = homeFor(state);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(home.plainIndex.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the plain index");
        sqlite3_close(db);
        return;
    }
    int matches = 0;
    int commonMatches = 0;
    for (auto _ : state) {
        const double rare = plainSearch(db, kSearchWord, matches);
        const double common = plainSearch(db, kCommonSearchWord, commonMatches);
        state.SetIterationTime(rare / 1000);
        record("search_ms", -home.entries, rare);
        record("search_common_ms", -home.entries, common);
    }
    sqlite3_close(db);
    publish(state, -home.entries, { "search_ms", "search_common_ms" });
    state.counters["matches"] = matches;
    state.counters["common_matches"] = commonMatches;
}
BENCHMARK(BM_PlainFTSSearch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

double ratio(double value, double baseline)
{
    return baseline > 0 ? value / baseline : 0.0;
}

void report()
{
    for (const int entries : { 10000, 100000 }) {
        const double paint = medianOf("first_paint_ms", entries), basePaint = medianOf("first_paint_ms", -entries);
        const double search = medianOf("search_ms", entries), baseSearch = medianOf("search_ms", -entries);
        const double common = medianOf("search_common_ms", entries);
        const double baseCommon = medianOf("search_common_ms", -entries);
        if (paint == 0 || basePaint == 0)
            continue;
        std::printf("program window, %d entries (medians, to the settled frame): start %.0f ms against %.0f ms for "
                    "the baseline window, ratio %.2f; search, rare word %.0f ms against %.2f ms plain FTS4, ratio "
                    "%.1f; common word %.0f ms against %.2f ms, ratio %.1f; memory settled RSS %.1f MB, PSS %.1f MB "
                    "(baseline %.1f / %.1f MB); after the searches RSS %.1f MB, PSS %.1f MB\n",
            entries, paint, basePaint, paint / basePaint, search, baseSearch, ratio(search, baseSearch), common,
            baseCommon, ratio(common, baseCommon), medianOf("rss_mb", entries), medianOf("pss_mb", entries),
            medianOf("rss_mb", -entries), medianOf("pss_mb", -entries), medianOf("rss_after_search_mb", entries),
            medianOf("pss_after_search_mb", entries));
        const double typedRows = medianOf("typed_rows_ms", entries);
        std::printf("Find and the common word typed at once at %d entries (medians): text in the field %.0f ms after "
                    "Find, the last after %.0f ms, the first rows after %.0f ms (%.2f the baseline window's first "
                    "paint); %.0f texts shown for %d keys; frames with the popover black: %.0f of %.0f\n",
            entries, medianOf("typed_echo_ms", entries), medianOf("typed_last_echo_ms", entries), typedRows,
            ratio(typedRows, basePaint), medianOf("typed_field_states", entries), int(kCommonSearchWord.size()),
            medianOf("typed_black_frames", entries), medianOf("typed_frames", entries));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // An X server and a window manager of its own, as the window tests have.
        std::vector<char*> again { const_cast<char*>("bash"), const_cast<char*>(QM_SOURCE_DIR "/scripts/xvfb-run.sh") };
        again.insert(again.end(), argv, argv + argc);
        again.push_back(nullptr);
        execvp("bash", again.data());
        std::perror("bash");
        return 1;
    }
    return qmRunBenchmarks<QApplication>(argc, argv, report, QByteArrayLiteral("xcb"));
}
