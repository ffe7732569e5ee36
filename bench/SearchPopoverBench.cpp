// The journal window's search popover on a generated 100,000-entry store
// where a common word is in every other entry: from the word set in the
// field to the first rows of results drawn with their excerpts (and, as
// counters, to the rows drawn before their excerpts came and to the
// search's last report), against one plain FTS4 MATCH with
// snippets of the same texts. The store, the program's index rebuilt by its
// own maintainer and the plain FTS4 table are cached in the build tree
// (search-popover-bench-cache*/). Prints the medians and the ratio.
//
//   build/bin/search_popover_bench

#include "BenchMain.h"
#include "BenchMedian.h"
#include "EntryListBenchStore.h"

#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexQueue.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Odd numbers carry the common word, so indexes 1 to 100000 give 50000 matching entries.
constexpr int kEntries = 100000;
// Must stay a word of the odd texts in entryText, which spells it out separately. If only one of
// the two changes, both searches run without matches.
const QString kCommonWord = QStringLiteral("today");

// Feeds both the generated store and the plain FTS4 table, so the two sides search identical
// texts. Even entries say "a day", which is a different token and does not match the common word.
QByteArray entryText(int index)
{
    if (index % 2)
        return QStringLiteral("Entry %1: today I walked by the river and read until dark.").arg(index).toUtf8();
    return QStringLiteral("Entry %1: a day of writing, walking and reading.").arg(index).toUtf8();
}

struct PopoverBenchFiles {
    entrylistbench::ListBenchStore store;
    QString index;
    QString plainIndex;
};

// Writes each text under a docid equal to its index. The table is created first, then one
// transaction opened by BEGIN takes all the inserts, which spares a commit per row.
void writePlainIndex(const QString& file)
{
    sqlite3* db = nullptr;
    entrylistbench::checkListSQL(db, sqlite3_open(file.toUtf8().constData(), &db), "open plain index");
    entrylistbench::checkListSQL(db,
        sqlite3_exec(
            db, "CREATE VIRTUAL TABLE texts USING fts4(text, tokenize=unicode61); BEGIN", nullptr, nullptr, nullptr),
        "create plain index");
    sqlite3_stmt* insert = nullptr;
    entrylistbench::checkListSQL(db,
        sqlite3_prepare_v2(db, "INSERT INTO texts (docid, text) VALUES (?1, ?2)", -1, &insert, nullptr),
        "prepare plain index");
    for (int index = 1; index <= kEntries; ++index) {
        const QByteArray text = entryText(index);
        sqlite3_bind_int(insert, 1, index);
        // SQLITE_TRANSIENT makes SQLite take its own copy, because text is destroyed at the end of
        // each pass while the binding stays on the statement.
        sqlite3_bind_text(insert, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        entrylistbench::checkListSQL(db, sqlite3_step(insert), "fill plain index");
        // The statement is prepared once and reused, and it has to be reset before it accepts the
        // next pair of bindings.
        sqlite3_reset(insert);
    }
    // Finalized before the close, since sqlite3_close refuses a connection that still has
    // statements.
    sqlite3_finalize(insert);
    entrylistbench::checkListSQL(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit plain index");
    sqlite3_close(db);
}

PopoverBenchFiles makeFiles()
{
    const QString cacheDirectory = QStringLiteral(QM_BENCH_CACHE_DIR);
    PopoverBenchFiles files;
    files.store = entrylistbench::makeListBenchStore(
        cacheDirectory, QStringLiteral("search-popover-bench-cache"), kEntries, entryText);
    // The cache name holds neither the entry count nor anything of the texts, so a change to
    // kEntries or entryText calls for clearing the cached directories by hand.
    const benchcache::CachedStoreFile index = benchcache::cachedStoreFile(
        cacheDirectory, QStringLiteral("search-popover-bench-cache-index"), QStringLiteral("fts.db"));
    files.index = index.file;
    // Placed beside the program's index, so the one cached flag covers both files.
    files.plainIndex = QFileInfo(index.file).dir().filePath(QStringLiteral("plain-index.sqlite"));
    if (index.cached)
        return files;
    std::fprintf(stderr, "indexing %d entries in %s\n", kEntries, qPrintable(files.index));
    {
        // The maintainer is declared after the coordinator it works on and is therefore destroyed
        // before it. Both are gone when this block ends, ahead of the plain index and the ready
        // mark.
        platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
        if (!coordinator.addPersistentStore(platform::SQLiteStoreType, files.store.file))
            entrylistbench::benchStoreFailure(QStringLiteral("cannot open the generated store"));
        (void)QMSearchIndex::prepareIndexAtFileURL(files.index);
        std::unique_ptr<QMSearchMaintainer> maintainer
            = QMSearchMaintainer::createSearchMaintainerWithCoordinator(coordinator, files.index);
        if (!maintainer)
            entrylistbench::benchStoreFailure(QStringLiteral("no search maintainer for %1").arg(files.index));
        maintainer->rebuildSearchIndexWithProgressBlock();
        // The rebuild has to finish before the maintainer goes out of scope and the cache is
        // marked ready.
        maintainer->waitUntilIdle();
    }
    writePlainIndex(files.plainIndex);
    // Comes last, so the mark is set only once both indexes have been written.
    benchcache::markCachedStoreReady(index);
    return files;
}

const PopoverBenchFiles& benchFiles()
{
    // Built on the first call, from whichever benchmark runs first, and shared by both. The calls
    // sit before the timed loops, so generating the files is not measured.
    static const PopoverBenchFiles files = makeFiles();
    return files;
}

// Creates an empty list at the first use of a name. The lists live until the program ends and are
// not cleared between runs, which lets report() read them after the benchmarks and makes repeated
// runs add to the same medians.
std::vector<double>& samples(const char* what)
{
    static std::map<std::string, std::vector<double>> all;
    return all[what];
}

// Serves the main queue until `done` or a generous bound (only against a hang).
bool serveUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(120000);
    // The condition is tested before any event is served: if it already holds, the function
    // returns true without touching the queue. Callers that also need pending events delivered
    // call processEvents themselves.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_SearchPopoverFirstPage(benchmark::State& state)
{
    const PopoverBenchFiles& files = benchFiles();
    platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
    if (!coordinator.addPersistentStore(platform::SQLiteStoreType, files.store.file)) {
        state.SkipWithError("cannot open the store");
        return;
    }
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    std::shared_ptr<QMSearchIndexQueue> indexQueue = QMSearchIndexQueue::queueWithIndexFileURL(files.index);
    if (!indexQueue) {
        state.SkipWithError("cannot open the index");
        return;
    }
    auto controller = std::make_unique<SearchPopoverViewController>();
    controller->setSearchContext(&context);
    controller->setSearchIndexQueue(indexQueue);
    // Tells the controller that the index is ready to be searched.
    controller->indexIsRebuilding = [] { return false; };
    controller->view()->show();
    QLineEdit* field = controller->searchField();
    int reports = 0;
    // With the controller as context object the connection ends with it. The lambda refers to the
    // local counter, which outlives the controller.
    QObject::connect(
        controller.get(), &SearchPopoverViewController::searchResultsChanged, controller.get(), [&] { ++reports; });
    const auto idle = [&] { return controller->searchQueue().operationCount() == 0; };
    for (auto _ : state) {
        // QLineEdit signals a change only when its text differs, so the field must be emptied
        // before the same word can start another search.
        field->clear();
        serveUntil(idle);
        QCoreApplication::processEvents();
        // Zeroed only after the queue is idle and its events are served, so that a report from
        // clearing the field is not taken for the new search's first one.
        reports = 0;
        QElapsedTimer timer;
        timer.start();
        field->setText(kCommonWord);
        if (!serveUntil([&] { return reports > 0; })) {
            state.SkipWithError("no results reported");
            return;
        }
        // The rows the list shows, drawn; then drawn with their excerpts,
        // which the search sends after the rows.
        QCoreApplication::processEvents();
        // grab() paints the widget into a pixmap before it returns, so the drawing is part of the
        // time read next.
        benchmark::DoNotOptimize(controller->view()->grab());
        const double firstRows = double(timer.nsecsElapsed()) / 1e6;
        // Takes the first row that has an entry, passing over rows without one. It stays null if
        // there is none, and the run is then skipped with an error.
        QMEntry* first = nullptr;
        for (const SearchPopoverResult& row : controller->searchResults())
            first = first ? first : row.entry();
        if (!first || !serveUntil([&] { return !controller->excerptForEntry(first, nullptr).isEmpty(); })) {
            state.SkipWithError("the first row got no excerpt");
            return;
        }
        benchmark::DoNotOptimize(controller->view()->grab());
        const double firstPage = double(timer.nsecsElapsed()) / 1e6;
        // The same timer keeps running, so the last-report time includes both drawings above. An
        // idle queue may leave events undelivered, hence the extra processEvents.
        serveUntil(idle);
        QCoreApplication::processEvents();
        const double everything = double(timer.nsecsElapsed()) / 1e6;
        // The library expects seconds: a first page at 250 ms is passed as 0.25.
        state.SetIterationTime(firstPage / 1000);
        samples("first_rows_ms").push_back(firstRows);
        samples("first_page_ms").push_back(firstPage);
        samples("last_report_ms").push_back(everything);
    }
    state.counters["first_rows_ms"] = benchMedian(samples("first_rows_ms"));
    state.counters["first_page_ms"] = benchMedian(samples("first_page_ms"));
    state.counters["last_report_ms"] = benchMedian(samples("last_report_ms"));
    state.counters["rows"] = double(controller->searchResults().size());
    // The controller goes first, while the context, coordinator and index queue it was given still
    // exist.
    controller.reset();
    indexQueue.reset();
}
BENCHMARK(BM_SearchPopoverFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Every match's docid and snippet in one FTS4 MATCH.
void BM_PlainFTSMatchWithSnippets(benchmark::State& state)
{
    const PopoverBenchFiles& files = benchFiles();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(files.plainIndex.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the plain index");
        // A failed open can still leave a handle that needs closing, and closing a null one does
        // nothing.
        sqlite3_close(db);
        return;
    }
    // Bound with SQLITE_STATIC, so SQLite may read this buffer directly and it has to outlive
    // every query in the loop.
    const QByteArray word = kCommonWord.toUtf8();
    int matches = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt* query = nullptr;
        // Prepared inside the timed part, so parsing and planning count in every run.
        sqlite3_prepare_v2(db, "SELECT docid, snippet(texts) FROM texts WHERE texts MATCH ?1", -1, &query, nullptr);
        sqlite3_bind_text(query, 1, word.constData(), int(word.size()), SQLITE_STATIC);
        matches = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(query, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(query, 1));
            ++matches;
        }
        sqlite3_finalize(query);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000);
        samples("plain_ms").push_back(elapsed);
    }
    sqlite3_close(db);
    state.counters["matches"] = matches;
}
BENCHMARK(BM_PlainFTSMatchWithSnippets)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void report()
{
    const double firstPage = benchMedian(samples("first_page_ms"));
    const double everything = benchMedian(samples("last_report_ms"));
    const double plain = benchMedian(samples("plain_ms"));
    // A name with no samples has an empty list. A zero median on either side drops the whole line,
    // which also keeps plain from being a zero divisor. Otherwise 30 ms against 20 ms prints as
    // 1.50.
    if (firstPage == 0 || plain == 0)
        return;
    std::printf("search popover, common word, %d entries (medians): first page drawn %.1f ms, last report %.1f ms, "
                "against %.1f ms for one FTS4 MATCH with snippets; ratio %.2f (first page), %.2f (last report)\n",
        kEntries, firstPage, everything, plain, firstPage / plain, everything / plain);
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets are shown and grabbed here, which takes a QApplication rather than a
    // QCoreApplication.
    return qmRunBenchmarks<QApplication>(argc, argv, report);
}
