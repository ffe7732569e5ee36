// A device's first sync of 10,000 entries from the fake sync server, half of
// them in an encrypted journal, through what a real first sync runs: the
// journal pull (with the journal key's import), then the entry feeds
// streamed, parsed, decrypted, advanced into the store and saved, against
// the object store inserting the same entries (same texts) in one
// transaction. Both in the same run; the program ends with their ratio.
//
// Set-up, outside the timings: an account on the fake server whose two
// journals a first device pushed through its engine, and whose entries were
// sealed by that device's crypto service as an upload seals them and stored
// on the server without the HTTP round. Every measured run starts on a
// fresh store file. $QM_SYNC_BENCH_ENTRIES makes the account smaller (for
// profiling), $QM_SYNC_BENCH_RUNS sets the runs of each side (default 3).
#include "SyncBenchDevice.h"
#include "ObjectStoreBenchSupport.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadFile.h"
#include "core/sync/NetServices/Transfers/QMNSSyncCryptoUploadEncryptor.h"
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using syncbench::BenchDevice;
using syncbench::benchFailure;
using syncbench::BenchStore;
using testsupport::QMFakeSyncServer;

namespace {

const QString kPlainJournal = QStringLiteral("Field notes");
const QString kSealedJournal = QStringLiteral("Private letters");

int entryTotal()
{
    static const int total = [] {
        const int given = qEnvironmentVariableIntValue("QM_SYNC_BENCH_ENTRIES");
        return given > 0 ? given : 10000;
    }();
    return total;
}

// Entry `index` of the account: the object-store benchmarks' data set (its
// texts and dates), every other entry in the encrypted journal.
struct SeedEntry {
    QString uuid;
    QDateTime creationDate;
    QString text;
    bool sealed = false;
};

SeedEntry seedEntry(int index)
{
    const objectstorebench::EntryValues values = objectstorebench::entryValues(index);
    SeedEntry entry;
    entry.uuid = QString(values.uuid).remove(QLatin1Char('-'));
    entry.creationDate = values.creationDate;
    entry.text = values.markdownText;
    entry.sealed = index % 2 == 1;
    return entry;
}

// The fake server with its account, and the user key both devices hold.
struct BenchAccount {
    QMFakeSyncServer server;
    QMWebSession session;
    std::shared_ptr<CryptoKeyPair> userKey = crypto_test::processWidePair();
    QString plainJournalID;
    QString sealedJournalID;
    QByteArray sealedSample; // a payload of the encrypted journal as stored

    BenchAccount()
        : session { server.baseURL(),
            QMWebAuthToken { QString::fromLatin1(QMFakeSyncServer::defaultUserID),
                QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } }
    {
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
        BenchDevice first(session, userKey);
        pushJournals(first);
        storeEntries(first);
    }

    // The two journals go up through the first device's engine, the
    // encrypted one sealed with a vault granting its key to the user.
    void pushJournals(BenchDevice& first)
    {
        QMManagedObjectContext& main = first.store().mainContext();
        for (const QString& name : { kPlainJournal, kSealedJournal }) {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
            journal->setName(name);
            journal->setHiddenValue(false);
            journal->setWantsEncryptionValue(name == kSealedJournal);
        }
        first.store().save();
        first.start();
        for (int pass = 0; pass < 3; ++pass)
            first.syncOnce();
        first.stop();
        // The engine saved the identifiers on its own context.
        std::unique_ptr<QMManagedObjectContext> reader = first.store().newPrivateContext();
        reader->performAndWait([&] {
            for (QMJournal* journal : QMJournal::allJournalsInContext(*reader)) {
                if (journal->name() == kPlainJournal)
                    plainJournalID = journal->syncJournalID();
                else if (journal->name() == kSealedJournal)
                    sealedJournalID = journal->syncJournalID();
            }
        });
        if (plainJournalID.isEmpty() || sealedJournalID.isEmpty() || server.journalIDs().size() != 2)
            benchFailure(
                QStringLiteral("the journals did not reach the server (%1 there)").arg(server.journalIDs().size()));
    }

    // Every entry's upload body made as the upload client makes it (the
    // record of a local entry, sealed for its journal by the crypto
    // service) and stored by the server as an upload.
    void storeEntries(BenchDevice& first)
    {
        std::unique_ptr<QMManagedObjectContext> writer = first.store().newPrivateContext();
        QMManagedObjectContext& main = *writer;
        const auto encryptor = std::make_shared<QMNSSyncCryptoUploadEncryptor>(
            std::shared_ptr<QMSyncCryptoService>(&first.cryptoService(), [](QMSyncCryptoService*) {}));
        main.performAndWait([&] {
            QMJournal* plain = QMJournal::journalWithSyncJournalID(plainJournalID, &main);
            QMJournal* sealed = QMJournal::journalWithSyncJournalID(sealedJournalID, &main);
            for (int index = 0; index < entryTotal(); ++index) {
                const SeedEntry seed = seedEntry(index);
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
                entry->setUuid(seed.uuid);
                entry->setCreationDate(seed.creationDate);
                entry->setMarkdownText(seed.text);
                entry->setJournal(seed.sealed ? sealed : plain);
                const std::optional<QMWebEntry> record = QMWebEntry::fromEntry(entry);
                if (!record)
                    benchFailure(QStringLiteral("no record of entry %1").arg(index));
                QMWebRevision revision;
                revision.entryID = seed.uuid;
                revision.type = RevisionType::create;
                revision.entry = std::make_shared<QMWebEntry>(*record);
                const QString journalID = seed.sealed ? sealedJournalID : plainJournalID;
                const QMResult<QMNSEntryUploadBody> body
                    = QMNSMakeEntryUploadBody(QMNSWebUploadRevision(revision), seed.uuid, journalID, encryptor.get());
                if (!body)
                    benchFailure(body.error().description());
                const int status = server.storeEntryUpload(journalID, seed.uuid, body->data, body->boundary);
                if (status != 200)
                    benchFailure(QStringLiteral("the server refused entry %1 (%2)").arg(index).arg(status));
            }
            main.rollback();
        });
        const QList<QMFakeSyncServer::StoredRevision> stored = server.revisions(sealedJournalID, seedEntry(1).uuid);
        if (stored.isEmpty() || !stored.last().encrypted || stored.last().payload.contains(seedEntry(1).text.toUtf8()))
            benchFailure(QStringLiteral("the encrypted journal's entries are not sealed"));
    }
};

BenchAccount& account()
{
    static BenchAccount made;
    return made;
}

// Ends the run when the synced store lacks an entry or holds a wrong text
// (a sample of each journal).
void checkSyncedStore(BenchStore& store)
{
    if (store.entryCount() != entryTotal())
        benchFailure(QStringLiteral("%1 of %2 entries synced").arg(store.entryCount()).arg(entryTotal()));
    std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
    reader->performAndWait([&] {
        for (const int index : { 0, 1, entryTotal() - 1 }) {
            const SeedEntry seed = seedEntry(index);
            QMEntry* entry = QMEntryQueries::entryForUUID(seed.uuid, *reader);
            if (!entry || entry->markdownText() != seed.text)
                benchFailure(QStringLiteral("entry %1 arrived wrong").arg(index));
        }
    });
}

syncbench::BenchMean syncMean;
syncbench::BenchMean insertMean;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_FirstSync(benchmark::State& state)
{
    BenchAccount& bench = account();
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<BenchDevice>(bench.session, bench.userKey);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        device->start();
        device->syncOnce();
        // Until the last page is saved: the engine's saves are throttled.
        device->stop();
        const double elapsed = millisecondsSince(start);

        state.PauseTiming();
        checkSyncedStore(device->store());
        syncMean.add(elapsed);
        device.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = entryTotal();
}

void BM_ObjectStoreInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<BenchStore>();
        QMManagedObjectContext& main = store->mainContext();
        QMJournal* journals[2] = {};
        main.performAndWait([&] {
            for (QMJournal*& journal : journals) {
                journal = QMJournal::insertInManagedObjectContext(&main);
                journal->setName(&journal == &journals[0] ? kPlainJournal : kSealedJournal);
                journal->setHiddenValue(false);
            }
        });
        store->save();
        QList<SeedEntry> seeds;
        for (int index = 0; index < entryTotal(); ++index)
            seeds.append(seedEntry(index));
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        main.performAndWait([&] {
            for (const SeedEntry& seed : seeds) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
                entry->setUuid(seed.uuid);
                entry->setCreationDate(seed.creationDate);
                entry->setMarkdownText(seed.text);
                entry->setJournal(journals[seed.sealed ? 1 : 0]);
            }
        });
        store->save();
        const double elapsed = millisecondsSince(start);

        state.PauseTiming();
        if (store->entryCount() != entryTotal())
            benchFailure(QStringLiteral("the insert lost entries"));
        insertMean.add(elapsed);
        store.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = entryTotal();
}

} // namespace

int main(int argc, char** argv)
{
    // Everything the devices write stays in a scratch home.
    QTemporaryDir home;
    syncbench::useScratchHome(home.path());
    qputenv("QM_KEYCHAIN_STORE", "file");
    QCoreApplication application(argc, argv);
    syncbench::runBenchmarks(argc, argv,
        { { "BM_FirstSync", &BM_FirstSync }, { "BM_ObjectStoreInsert", &BM_ObjectStoreInsert } },
        qEnvironmentVariableIntValue("QM_SYNC_BENCH_RUNS"));
    if (syncMean.runs && insertMean.runs)
        std::printf("first sync of %d entries: %.1f ms, object-store insert: %.1f ms, ratio %.1f\n", entryTotal(),
            syncMean.value(), insertMean.value(), syncMean.value() / insertMean.value());
    return 0;
}
