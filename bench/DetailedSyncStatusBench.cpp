// The detailed sync status over 100,000 entries of one synced journal, nine
// in ten with a remote entry of the same change ID, against the same run's
// baseline: one raw SQL join of the entries and their remote entries read
// row by row. Both read one store made once per run in a scratch folder;
// the ratio is printed at the end.
//
//   build/bin/detailed_sync_status_bench --benchmark_filter=...

#include "BenchMean.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/sync/Sync/QMDetailedSyncStatus.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// With every tenth entry left without a remote entry, 100,000 / 10 = 10,000 are pending. Both
// benchmarks check their result against this quotient, so the two constants have to keep matching
// what fillStatusStore() writes.
constexpr int kStatusEntries = 100000;
constexpr int kUnsyncedEvery = 10;
// Limits how many unsaved objects the filling context gathers: 100,000 entries make 50 saves.
constexpr int kStatusSaveEvery = 2000;

// For failures while the store is made or opened, where no measurement is possible. A wrong count
// skips only the benchmark concerned.
[[noreturn]] void statusBenchFailure(const QString& what)
{
    std::fprintf(stderr, "detailed_sync_status_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// What both benchmarks share. The read context is given a plain pointer to the coordinator, so the
// coordinator must live at least as long; declared first, it would also be destroyed after the
// context.
struct StatusBenchStore {
    QTemporaryDir scratch;
    QString file;
    std::unique_ptr<platform::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<QMManagedObjectContext> readContext;
    QByteArray baselineSQL;
};

// The baseline's join, from the store's own table and column names.
QByteArray entriesWithRemoteEntriesSQL(const platform::PersistentStore& store)
{
    // The names come from the open store's mapping, so the query follows the model if its tables
    // or columns are renamed in the file.
    const platform::SchemaMapping& mapping = store.mapping();
    const platform::ManagedObjectModel& model = QMQuillmarkModel();
    const platform::EntityDescription* entry = model.entityNamed(QStringLiteral("Entry"));
    const platform::EntityDescription* remoteEntry = model.entityNamed(QStringLiteral("RemoteEntry"));
    const auto column = [&](const platform::EntityDescription* entity, const char* name) {
        return mapping.columnName(entity->attributeNamed(QString::fromLatin1(name)));
    };
    // The left join keeps entries without a remote entry and gives them a null fourth column,
    // which the baseline counts as pending. The order of the columns matters: its loop reads them
    // by position, 0 for the uuid, 1 and 3 for the two change IDs, 2 for the modified date.
    return QStringLiteral("SELECT e.%1, e.%2, e.%3, r.%4 FROM %5 e LEFT JOIN %6 r ON r.%7 = e.%1 ORDER BY e.%8 DESC")
        .arg(column(entry, "uuid"), column(entry, "changeID"), column(entry, "modifiedDate"),
            column(remoteEntry, "changeID"), mapping.tableName(entry), mapping.tableName(remoteEntry),
            column(remoteEntry, "uuid"), column(entry, "creationDate"))
        .toUtf8();
}

// Writes one journal and its remote counterpart, then the entries. Entries 0, 10, 20 and so on get
// no remote entry; the other 90,000 get one with the same uuid and change ID, so only the first
// group should turn up as pending.
void fillStatusStore(platform::PersistentStoreCoordinator& coordinator)
{
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    context.performAndWait([&] {
        setMakesAutomatedChanges(context, true);
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Journal"));
        // The same ID is given to the remote journal below, which is what ties the two together.
        journal->setSyncJournalID(QStringLiteral("J1"));
        QMRemoteJournal* remoteJournal = QMRemoteJournal::insertInManagedObjectContext(&context);
        remoteJournal->setJournalID(QStringLiteral("J1"));
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        for (int index = 0; index < kStatusEntries; ++index) {
            // The index as 32 upper-case hex digits. The entry and its remote entry share it, and
            // the baseline joins on it.
            const QString uuid = QStringLiteral("%1").arg(index, 32, 16, QLatin1Char('0')).toUpper();
            const QString changeID = QStringLiteral("C%1").arg(index);
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setUuid(uuid);
            entry->setJournal(journal);
            entry->setChangeID(changeID);
            // One minute apart, so no two entries share a creation date and the baseline's sort
            // order is unambiguous. The last lies 99,999 minutes, a little over 69 days, after the
            // start.
            entry->setCreationDate(start.addSecs(index * 60));
            entry->setModifiedDate(start.addSecs(index * 60));
            if (index % kUnsyncedEvery != 0) {
                QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context);
                remote->setUuid(uuid);
                remote->setJournal(remoteJournal);
                remote->setChangeID(changeID);
                entry->setRemoteEntry(remote);
            }
            // True at indexes 1999, 3999 and so on, after each full batch of 2,000.
            if (index % kStatusSaveEvery == kStatusSaveEvery - 1) {
                if (const QMStatus saved = context.save(); !saved.ok())
                    statusBenchFailure(saved.error().description());
            }
        }
        // Saves what an incomplete last batch leaves. With the present constants the save at index
        // 99,999 has already taken everything.
        if (const QMStatus saved = context.save(); !saved.ok())
            statusBenchFailure(saved.error().description());
    });
}

StatusBenchStore& statusBenchStore()
{
    // The lambda runs once, at the first call, so whichever benchmark comes first builds the store
    // and the other reuses it. Both call this before their timing loop, which keeps the build out
    // of the figures.
    static StatusBenchStore* store = [] {
        auto* made = new StatusBenchStore;
        QMRegisterValueTransformers();
        // The home folder is moved into the scratch folder before the preferences and the store
        // are made, so the run does not use the user's own.
        qputenv("QUILLMARK_HOME", made->scratch.filePath(QStringLiteral("home")).toUtf8());
        if (QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting())
            QMPrefs::setSharedPrefs(*prefs);
        made->file = made->scratch.filePath(QStringLiteral("Quillmark.sqlite"));
        made->coordinator = std::make_unique<platform::PersistentStoreCoordinator>(QMQuillmarkModel());
        auto opened = made->coordinator->addPersistentStore(platform::SQLiteStoreType, made->file);
        if (!opened)
            statusBenchFailure(opened.error().description());
        made->baselineSQL = entriesWithRemoteEntriesSQL(**opened);
        fillStatusStore(*made->coordinator);
        // A context apart from the one that filled the store, so the first timed pass does not
        // find the 100,000 entries already held in it.
        made->readContext
            = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        made->readContext->setPersistentStoreCoordinator(made->coordinator.get());
        return made;
    }();
    return *store;
}

using StatusMean = BenchMean;
// Kept outside the benchmarks because main needs both means after all runs have ended.
StatusMean statusMean;
StatusMean sqlMean;

// Fixed answers for the storage setting and the overall description, so that neither depends on
// the machine's state. Only the time is real.
QMDetailedSyncStatus::Environment benchEnvironment()
{
    QMDetailedSyncStatus::Environment environment;
    environment.optimizesDeviceStorage = [] { return false; };
    environment.overallDescription = [] { return QStringLiteral("Up to date"); };
    environment.now = &QMClock::currentDateUtc;
    return environment;
}

void BM_DetailedSyncStatus(benchmark::State& state)
{
    StatusBenchStore& store = statusBenchStore();
    const QMDetailedSyncStatus::Environment environment = benchEnvironment();
    qint64 pending = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        QMDetailedSyncStatus status;
        // The context has a private queue, so its work goes through performAndWait, which returns
        // when the block is done; `status` is therefore filled before the clock is read.
        store.readContext->performAndWait([&] {
            status = QMDetailedSyncStatus::collect(*store.readContext, environment);
            // Clears the context after each pass, so that a later pass does not profit from
            // objects the one before it loaded. The clearing is part of the measured time.
            store.readContext->reset();
        });
        const auto end = std::chrono::steady_clock::now();
        pending = status.pendingEntryUploadCount;
        statusMean.add(end - begin);
    }
    // A wrong count means that the status was not worked out over the expected data, so its time
    // is not reported as a result.
    if (pending != kStatusEntries / kUnsyncedEvery)
        state.SkipWithError("unexpected pending count");
    state.counters["pending"] = double(pending);
}
BENCHMARK(BM_DetailedSyncStatus)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SQLiteEntriesJoinRemoteEntries(benchmark::State& state)
{
    StatusBenchStore& store = statusBenchStore();
    sqlite3* db = nullptr;
    // A read-only connection of its own beside the coordinator's, which still has the file open.
    if (sqlite3_open_v2(store.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        statusBenchFailure(QStringLiteral("cannot open the store file"));
    sqlite3_stmt* statement = nullptr;
    // Prepared once, outside the loop: the baseline times the stepping through the rows, not the
    // parsing of the SQL.
    if (sqlite3_prepare_v2(db, store.baselineSQL.constData(), -1, &statement, nullptr) != SQLITE_OK)
        statusBenchFailure(QString::fromUtf8(sqlite3_errmsg(db)));
    qint64 pending = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // Starts again for each pass; otherwise five passes would add up to 50,000 and fail the
        // check below.
        pending = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* local = sqlite3_column_text(statement, 1);
            const unsigned char* remote = sqlite3_column_text(statement, 3);
            // The uuid and the date play no part in the count. They are read all the same, and
            // kept from being optimised away, so that the baseline pays for fetching every
            // selected column.
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
            benchmark::DoNotOptimize(sqlite3_column_double(statement, 2));
            // Pending is an entry without a remote change ID, or with a local one that differs
            // from it. An entry with a remote ID but no local one is not counted, and the null
            // test on `local` also keeps strcmp from a null pointer.
            if (!remote
                || (local
                    && std::strcmp(reinterpret_cast<const char*>(local), reinterpret_cast<const char*>(remote)) != 0))
                ++pending;
        }
        // Takes the statement back to its start for the next pass and ends its read of the
        // database. This lies within the measured time, as the context's reset does in the other
        // benchmark.
        sqlite3_reset(statement);
        const auto end = std::chrono::steady_clock::now();
        sqlMean.add(end - begin);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (pending != kStatusEntries / kUnsyncedEvery)
        state.SkipWithError("unexpected pending count");
    state.counters["pending"] = double(pending);
}
BENCHMARK(BM_SQLiteEntriesJoinRemoteEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed only when both benchmarks ran, as a filter can leave one out. The last test keeps
    // the ratio from a division by zero.
    if (statusMean.runs && sqlMean.runs && sqlMean.value() > 0)
        std::printf("detailed sync status / raw SQL join: %.1fx (%.2f ms / %.2f ms, %d entries)\n",
            statusMean.value() / sqlMean.value(), statusMean.value(), sqlMean.value(), kStatusEntries);
    return 0;
}
