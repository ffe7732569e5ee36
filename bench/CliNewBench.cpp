// `quillmark2 new` from a cold process on a store of 100,000 entries,
// against a minimal program that opens the same file with SQLite and
// inserts one row with a synchronous commit, in the same run. Prints both
// means and their ratio (goal for `new`: at most 50 ms), and what loading the
// command-line framework alone takes against the same program: the part of
// `new` that its link set fixes before any of its own work.
//
// The store is made once through the data model, filled by SQL through the
// store's own table and column names, and cached in the build tree
// (cli-bench-cache/).

#include "BenchMean.h"
#include "BenchProgramPath.h"
#include "QMXKit/DataModel/QMXDataModel.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMQuillmarkModel.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTimeZone>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>
#include <sys/wait.h>

// Three benchmarks each start a child program repeatedly and time it from spawn to exit on the
// wall clock, collecting the times in file-wide means that main compares at the end. Two of them
// first need benchStore(), which builds or reuses the cached store and points QUILLMARK_HOME at
// its folder. The children inherit that variable through environ, so the launcher works on the
// prepared container without being told its path. The raw insert program instead gets the file,
// table and column names as arguments. The third benchmark only loads the framework and needs no
// store.
extern char** environ;

namespace {

// Also part of the cache folder's name, so a new count gets a store of its own. A change to how
// rows are filled under the same count does not: the old cache folder has to be removed by hand.
constexpr int kStoreEntries = 100000;

[[noreturn]] void benchFailure(const QString& message)
{
    std::fprintf(stderr, "cli_new_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// Where the store lies and what its entry table and columns are called. The names are read from
// the store's mapping on every run, cached or not, as the marker file keeps none of them.
struct BenchStore {
    QString container;
    QString file;
    QString table;
    QString uuidColumn;
    QString dateColumn;
    QString textColumn;
};

// The first .sqlite file at any depth below the container, or an empty string if there is none,
// which prepareStore() treats as a failure.
QString storeFileIn(const QString& container)
{
    QDirIterator it(container, { QStringLiteral("*.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// SQLITE_DONE counts as success because a finished INSERT step returns it rather than SQLITE_OK.
// SQLITE_ROW would be a failure, so this does not suit statements that return rows.
void checkSQL(sqlite3* db, int status, const char* what)
{
    if (status != SQLITE_OK && status != SQLITE_DONE)
        benchFailure(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// Entries straight into the entry table in one transaction.
void fillEntries(const BenchStore& store, int count)
{
    sqlite3* db = nullptr;
    checkSQL(db, sqlite3_open(store.file.toUtf8().constData(), &db), "open");
    checkSQL(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
    // Names cannot be bound as SQL parameters, so they go into the text through %1 to %4, while
    // the values are bound to ?1 to ?4. Z_MAX stays as it was during the whole loop, which makes
    // each key Z_MAX plus the row's index: with Z_MAX at 0 the keys run from 1 to 100,000.
    const QByteArray insert
        = QStringLiteral("INSERT INTO %1 (Z_PK, Z_ENT, Z_OPT, %2, %3, %4) "
                         "SELECT Z_MAX + ?1, Z_ENT, 1, ?2, ?3, ?4 FROM Z_PRIMARYKEY WHERE Z_NAME = 'Entry'")
              .arg(store.table, store.uuidColumn, store.dateColumn, store.textColumn)
              .toUtf8();
    sqlite3_stmt* statement = nullptr;
    checkSQL(db, sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr), "prepare");
    const qint64 start = QDateTime(QDate(2015, 1, 1), QTime(8, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    for (int index = 1; index <= count; ++index) {
        // The index as 32 upper-case hex digits, unique for each row: 255 becomes thirty zeros and
        // FF.
        const QByteArray uuid = QStringLiteral("%1").arg(index, 32, 16, QLatin1Char('0')).toUpper().toLatin1();
        const QByteArray text = QStringLiteral("Entry %1: a day of writing, walking and reading.").arg(index).toUtf8();
        sqlite3_bind_int64(statement, 1, index);
        sqlite3_bind_text(statement, 2, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
        // Entries lie 26 minutes apart, from 08:26 on 1 January 2015 to 11 December 2019 for
        // 100,000 of them. The widening to qint64 comes before the multiplication because the last
        // offset, 156,000,000,000 ms, does not fit 32 bits.
        sqlite3_bind_int64(statement, 3, start + qint64(index) * 26 * 60 * 1000);
        sqlite3_bind_text(statement, 4, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        checkSQL(db, sqlite3_step(statement), "insert");
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    // Raised once, after the rows and in the same transaction, so that the next key handed out
    // from Z_MAX lies beyond all the filled ones.
    const QByteArray counter
        = QStringLiteral("UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + %1 WHERE Z_NAME = 'Entry'").arg(count).toUtf8();
    checkSQL(db, sqlite3_exec(db, counter.constData(), nullptr, nullptr, nullptr), "counter");
    checkSQL(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    // Moves the write-ahead log into the database file and empties it, so that the first timed
    // process does not inherit the log of the whole fill.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

BenchStore prepareStore()
{
    BenchStore store;
    store.container = QStringLiteral(QM_BENCH_CACHE_DIR "/cli-bench-cache/container-%1").arg(kStoreEntries);
    const QString ready = store.container + QStringLiteral("/.ready");
    // Set even when the cache is ready: the launcher started later reads it from the inherited
    // environment. For a fresh store it must come before the data model is prepared below.
    qputenv("QUILLMARK_HOME", store.container.toLocal8Bit());
    // The marker is written last, so a folder without it may hold a half-made store. Such a folder
    // is removed and built again from nothing.
    if (!QFile::exists(ready)) {
        QDir(store.container).removeRecursively();
        QDir().mkpath(store.container);
        // The store as the application creates it, with its default journal.
        QMDataModel::setTestingProcessCheck([] { return true; });
        QMXDataModel::setGarbageCollectionRunner([](const std::shared_ptr<QMDataModel>&) {});
        if (const QMStatus prepared = QMXDataModel::prepDataModelWithCreateIfNeeded(true); !prepared.ok())
            benchFailure(prepared.error().description());
        std::shared_ptr<QMDataModel> shared = QMDataModel::sharedDataModel();
        platform::ManagedObjectContext& context = shared->mainContext();
        context.performAndWait([&context] {
            QMJournal::defaultJournalInContext(context);
            if (const QMStatus saved = context.save(); !saved.ok())
                benchFailure(saved.error().description());
        });
        // The data model is shut down and no longer shared before the file is opened again, first
        // for its names and then for the raw fill.
        shared->tearDown();
        QMDataModel::setSharedDataModel({});
    }
    store.file = storeFileIn(store.container);
    if (store.file.isEmpty())
        benchFailure(QStringLiteral("no store in ") + store.container);
    {
        // Opened only to learn the table and column names. The block ends the coordinator before
        // fillEntries() writes to the file through its own connection.
        platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
        auto opened = coordinator.addPersistentStore(platform::SQLiteStoreType, store.file);
        if (!opened)
            benchFailure(opened.error().description());
        const platform::SchemaMapping& mapping = (*opened)->mapping();
        const platform::EntityDescription* entry = QMQuillmarkModel().entityNamed(QStringLiteral("Entry"));
        store.table = mapping.tableName(entry);
        store.uuidColumn = mapping.columnName(entry->attributeNamed(QStringLiteral("uuid")));
        store.dateColumn = mapping.columnName(entry->attributeNamed(QStringLiteral("creationDate")));
        store.textColumn = mapping.columnName(entry->attributeNamed(QStringLiteral("markdownText")));
    }
    // Still missing only if the store was made in this run. The marker follows the committed fill,
    // so an interrupted fill is never taken for a finished one.
    if (!QFile::exists(ready)) {
        fillEntries(store, kStoreEntries);
        QFile marker(ready);
        marker.open(QIODevice::WriteOnly);
    }
    return store;
}

// Built at the first call and kept for the whole run. Callers fetch it before their timing loop,
// so the cost of the fill stays out of the means, and a run filtered to the framework load alone
// never makes the store.
const BenchStore& benchStore()
{
    static const BenchStore store = prepareStore();
    return store;
}

// Runs a program to its end with standard output discarded; its exit status.
int runProgram(const QList<QByteArray>& words)
{
    // The pointers lead into the byte arrays of `words`, which outlive the call. The list must end
    // with a null pointer.
    std::vector<char*> argv;
    for (const QByteArray& word : words)
        argv.push_back(const_cast<char*>(word.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // An empty standard input gives a child that reads it an immediate end of file instead of a
    // wait on the terminal. Standard error is left alone, so a failing child's message still
    // shows.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // posix_spawn does not search PATH, so the first word has to be a path to the program.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and yields -1, the same as one that could not
    // be started. Both count as failures in timedRuns().
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using Mean = BenchMean;
Mean newMean;
Mean insertMean;
Mean loadMean;

// The measured span covers starting the process, loading it, its work and the wait for its end.
// The first non-zero status stops the benchmark, and that run is not added to the mean.
void timedRuns(benchmark::State& state, const QList<QByteArray>& words, Mean& mean)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = runProgram(words);
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("the program failed");
            return;
        }
        mean.add(end - start);
    }
}

void BM_QuillmarkNewColdProcess(benchmark::State& state)
{
    // Called for its effects alone: the filled store and QUILLMARK_HOME.
    benchStore();
    timedRuns(
        state, { benchProgramPath(QM_BENCH_LAUNCHER).toLocal8Bit(), "new", "--no-stdin", "Benchmark entry" }, newMean);
}
// Real time is needed because the work happens in a child process, whose processor time the
// benchmark's own thread does not show.
BENCHMARK(BM_QuillmarkNewColdProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_SQLiteInsertColdProcess(benchmark::State& state)
{
    const BenchStore& store = benchStore();
    // The order has to match the arguments cli_bench_sqlite_insert reads: store, table, then the
    // uuid, date and text columns.
    timedRuns(state,
        { QByteArrayLiteral(QM_BENCH_SQLITE_INSERT), store.file.toLocal8Bit(), store.table.toLatin1(),
            store.uuidColumn.toLatin1(), store.dateColumn.toLatin1(), store.textColumn.toLatin1() },
        insertMean);
}
BENCHMARK(BM_SQLiteInsertColdProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_FrameworkLoadColdProcess(benchmark::State& state)
{
    // The framework of the launcher's build: the same place beside its bin/.
    const QString launcher = benchProgramPath(QM_BENCH_LAUNCHER);
    // Takes the path from the configured launcher's folder to the configured framework and applies
    // it to the folder of the launcher in use. With /a/bin/tool and /a/lib/kit configured, a
    // launcher at /b/bin/tool gives /b/bin/../lib/kit.
    const QString framework = QFileInfo(launcher).dir().filePath(
        QFileInfo(QStringLiteral(QM_BENCH_LAUNCHER)).dir().relativeFilePath(QStringLiteral(QM_BENCH_FRAMEWORK)));
    timedRuns(state, { benchProgramPath(QM_BENCH_FRAMEWORK_LOAD).toLocal8Bit(), framework.toLocal8Bit() }, loadMean);
}
BENCHMARK(BM_FrameworkLoadColdProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark left out by a filter, or failed at its first run, has no runs, so its line is
    // not printed and no empty mean is divided.
    if (newMean.runs && insertMean.runs)
        std::printf("quillmark2 new: %.1f ms, SQLite insert program: %.1f ms, ratio %.1f (goal for new: 50 ms)\n",
            newMean.value(), insertMean.value(), newMean.value() / insertMean.value());
    if (loadMean.runs && insertMean.runs)
        std::printf("the framework loaded alone: %.1f ms, ratio %.1f\n", loadMean.value(),
            loadMean.value() / insertMean.value());
    return 0;
}
