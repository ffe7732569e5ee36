// The media upload scan over 10,000 entries of one synced journal, each with
// a photo holding its data and the photo's remote moment, one moment in ten
// still waiting for its file on the server; against the same run's
// baseline: one raw SQL query of the attachments with data whose remote
// moment has no file and no upload. Both read one store made once per run
// in a scratch folder; the ratio is printed at the end.
//
//   build/bin/media_upload_scan_bench --benchmark_filter=...

#include "BenchMean.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/sync/Sync/Media/QMSyncMediaUploadScan.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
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
#include <memory>

namespace {

// Makes one store of entries, photos and remote moments, then times the scan and a raw SQL query
// that should each find the same thousand attachments. The store is built on the first benchmark's
// call and kept for the whole process: the scan reaches it through a coordinator and context, the
// query through its own connection to the file. Both benchmarks check the number they found
// against the constants here, so changing the data means keeping those in step. Their mean times
// stay in two globals, from which main prints the ratio.
constexpr int kScanEntries = 10000;
// Entries 0, 10, 20 and so on keep a moment without a file, which makes 10,000 / 10 = 1,000
// expected results.
constexpr int kPromisedEvery = 10;
constexpr int kScanSaveEvery = 500;

// Ends the process with status 1, so a store that was only partly built is never measured. It does
// not return, and callers go straight on to use the value they have just checked.
[[noreturn]] void uploadBenchFailure(const QString& what)
{
    std::fprintf(stderr, "media_upload_scan_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// What both benchmarks share. The context is tied to the coordinator by a plain pointer, so the
// coordinator has to live at least as long as the context.
struct UploadScanBenchStore {
    QTemporaryDir scratch;
    QString file;
    std::unique_ptr<platform::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<QMManagedObjectContext> scanContext;
    QByteArray baselineSQL;
};

// The baseline's query, from the store's own table and column names.
QByteArray promisedAttachmentsSQL(const platform::PersistentStore& store)
{
    const platform::SchemaMapping& mapping = store.mapping();
    const platform::ManagedObjectModel& model = QMQuillmarkModel();
    const platform::EntityDescription* attachment = model.entityNamed(QStringLiteral("Attachment"));
    const platform::EntityDescription* entry = model.entityNamed(QStringLiteral("Entry"));
    const platform::EntityDescription* remoteEntry = model.entityNamed(QStringLiteral("RemoteEntry"));
    const platform::EntityDescription* moment = model.entityNamed(QStringLiteral("RemoteMoment"));
    // Looks a name up as an attribute first and as a relationship second, so "entry" gives the
    // column holding the foreign key. The name must be one or the other in that entity.
    const auto column = [&](const platform::EntityDescription* entity, const char* name) {
        const QString key = QString::fromLatin1(name);
        if (const auto* attribute = entity->attributeNamed(key))
            return mapping.columnName(attribute);
        return mapping.columnName(entity->relationshipNamed(key));
    };
    // Goes from the attachment to its entry, on to the remote entry with the same uuid, and to
    // that entry's moment whose ID is the attachment's identifier. Table and column names can't be
    // bound as SQL parameters, so they are put in as text. The first arg call fills %1 to %9 and
    // the second takes the lowest markers left, %10 to %14, so the order of the arguments must
    // follow the numbers.
    return QStringLiteral("SELECT a.%1, a.%2 FROM %3 a JOIN %4 e ON a.%5 = e.Z_PK JOIN %6 r ON r.%7 = e.%8 "
                          "JOIN %9 m ON m.%10 = r.Z_PK AND m.%11 = a.%1 "
                          "WHERE a.%12 = 1 AND m.%13 IS NULL AND m.%14 IS NULL")
        .arg(column(attachment, "identifier"), column(attachment, "md5"), mapping.tableName(attachment),
            mapping.tableName(entry), column(attachment, "entry"), mapping.tableName(remoteEntry),
            column(remoteEntry, "uuid"), column(entry, "uuid"), mapping.tableName(moment))
        .arg(column(moment, "entry"), column(moment, "momentID"), column(attachment, "hasData"),
            column(moment, "fileMD5"), column(moment, "lastUploadDate"))
        .toUtf8();
}

void fillUploadScanStore(platform::PersistentStoreCoordinator& coordinator)
{
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    // Everything is inserted on the context's own queue, and the call waits until the last save is
    // done.
    context.performAndWait([&] {
        setMakesAutomatedChanges(context, true);
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Journal"));
        journal->setSyncJournalID(QStringLiteral("J1"));
        QMRemoteJournal* remoteJournal = QMRemoteJournal::insertInManagedObjectContext(&context);
        remoteJournal->setJournalID(QStringLiteral("J1"));
        for (int index = 0; index < kScanEntries; ++index) {
            // The index in hexadecimal, padded to 32 digits: entry 26 ends in 1A after thirty
            // zeros. The moment's ID is an M and 31 digits, so it has the same length but never
            // equals a uuid.
            const QString uuid = QStringLiteral("%1").arg(index, 32, 16, QLatin1Char('0')).toUpper();
            const QString momentID = QStringLiteral("M%1").arg(index, 31, 16, QLatin1Char('0')).toUpper();
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setUuid(uuid);
            entry->setJournal(journal);
            QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context);
            // The entry and its remote entry need the same uuid, because the baseline query joins
            // them on it and not on the relationship set below.
            remote->setUuid(uuid);
            remote->setJournal(remoteJournal);
            entry->setRemoteEntry(remote);
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            // The moment further down gets this same ID, which is what pairs a photo with its
            // remote moment.
            photo->setIdentifier(momentID);
            photo->setType(QStringLiteral("jpeg"));
            photo->setEntry(entry);
            // The index is part of the bytes, so no two photos have the same content.
            if (!photo->importDataBytes(QByteArray("photo bytes ") + QByteArray::number(index)).ok())
                uploadBenchFailure(QStringLiteral("photo data not stored"));
            QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
            moment->setMomentID(momentID);
            moment->setMomentType(QStringLiteral("image"));
            moment->setEntry(remote);
            // Nine moments in ten get the photo's checksum and so count as having their file. The
            // checksum is read after the import above, once the bytes have been handed over.
            if (index % kPromisedEvery != 0)
                moment->setFileMD5(photo->md5());
            // Saves after entries 499, 999 and so on, which makes 20 saves for 10,000 entries and
            // keeps each one small.
            if (index % kScanSaveEvery == kScanSaveEvery - 1) {
                if (const QMStatus saved = context.save(); !saved.ok())
                    uploadBenchFailure(saved.error().description());
            }
        }
        // Picks up what is left when the number of entries is not a multiple of the save interval.
        if (const QMStatus saved = context.save(); !saved.ok())
            uploadBenchFailure(saved.error().description());
    });
}

UploadScanBenchStore& uploadScanBenchStore()
{
    // Built once and never deleted, so the scratch folder and the open store last for the whole
    // process.
    static UploadScanBenchStore* store = [] {
        auto* made = new UploadScanBenchStore;
        QMRegisterValueTransformers();
        // Points the home folder into the scratch folder before the preferences, the store and the
        // photo data are made.
        qputenv("QUILLMARK_HOME", made->scratch.filePath(QStringLiteral("home")).toUtf8());
        if (QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting())
            QMPrefs::setSharedPrefs(*prefs);
        made->file = made->scratch.filePath(QStringLiteral("Quillmark.sqlite"));
        made->coordinator = std::make_unique<platform::PersistentStoreCoordinator>(QMQuillmarkModel());
        auto opened = made->coordinator->addPersistentStore(platform::SQLiteStoreType, made->file);
        if (!opened)
            uploadBenchFailure(opened.error().description());
        // Needs nothing but the opened store's mapping, so it can be made before there are any
        // rows.
        made->baselineSQL = promisedAttachmentsSQL(**opened);
        fillUploadScanStore(*made->coordinator);
        // A context of its own, so the scan does not find objects already loaded by the one that
        // filled the store, which is gone by now.
        made->scanContext
            = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        made->scanContext->setPersistentStoreCoordinator(made->coordinator.get());
        made->scanContext->performAndWait([&] { setMakesAutomatedChanges(*made->scanContext, true); });
        return made;
    }();
    return *store;
}

using UploadScanMean = BenchMean;
UploadScanMean scanMean;
UploadScanMean sqlMean;

void BM_MediaUploadScan(benchmark::State& state)
{
    UploadScanBenchStore& store = uploadScanBenchStore();
    qint64 requests = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // A new scan for each iteration. Its result is read straight after start(), so the
        // benchmark depends on the scan having ended by the time that call returns.
        auto scan = std::make_shared<QMSyncMediaUploadScan>(store.scanContext, std::nullopt, nullptr);
        scan->start();
        const auto end = std::chrono::steady_clock::now();
        if (scan->result().kind != QMSyncMediaUploadScanResult::Kind::completed)
            state.SkipWithError("scan did not complete");
        requests = scan->result().requests.size();
        // Each run starts from the store, not from objects the last one left.
        store.scanContext->performAndWait([&] { store.scanContext->reset(); });
        // The span was taken before the reset, so the printed mean leaves the reset out. The
        // benchmark library's own time covers the whole loop body and includes it.
        scanMean.add(end - begin);
    }
    // A scan that finds more or fewer than 1,000 requests is reported as an error, since its time
    // could not be compared with the query's.
    if (requests != kScanEntries / kPromisedEvery)
        state.SkipWithError("unexpected request count");
    state.counters["requests"] = double(requests);
}
BENCHMARK(BM_MediaUploadScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_SQLitePromisedAttachments(benchmark::State& state)
{
    UploadScanBenchStore& store = uploadScanBenchStore();
    // Opened and prepared once, outside the loop, so the baseline times running the query and not
    // compiling it. The file exists by now, as the store was built above; a read-only open would
    // not create it.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        uploadBenchFailure(QStringLiteral("cannot open the store file"));
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, store.baselineSQL.constData(), -1, &statement, nullptr) != SQLITE_OK)
        uploadBenchFailure(QString::fromUtf8(sqlite3_errmsg(db)));
    qint64 rows = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Both columns are read so that the baseline also pays for fetching the values and not
            // just for counting rows.
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
            ++rows;
        }
        // Takes the statement back to its start so that the next iteration runs the query again.
        // Its cost is inside the timed span.
        sqlite3_reset(statement);
        const auto end = std::chrono::steady_clock::now();
        sqlMean.add(end - begin);
    }
    // The statement has to be finalized first, because sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rows != kScanEntries / kPromisedEvery)
        state.SkipWithError("unexpected row count");
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SQLitePromisedAttachments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter left out either benchmark, nothing is printed, and the division can't meet a
    // zero.
    if (scanMean.runs && sqlMean.runs && sqlMean.value() > 0)
        std::printf("media upload scan / raw SQL query: %.1fx (%.2f ms / %.2f ms, %d entries)\n",
            scanMean.value() / sqlMean.value(), scanMean.value(), sqlMean.value(), kScanEntries);
    return 0;
}
