/*
 * Lets the entry work run against an engine whose answers a test controls. EntryWorkFixture hands
 * the host to QMSyncEngineParts, which then finds its queue, context, crypto service, session and
 * clock here. What the entry work asks of the rest of the engine is not carried out: each such
 * request becomes one line of text in a call recorder. A test acts, calls drain() so that queued
 * work and saves have ended, and then compares calls() or the board's printed states.
 */
#pragma once
// An engine for the entry-work tests: a serial queue and a private context
// on a test store, a crypto service on a key store in memory, a status
// board, and a record of every call the entry work makes into the rest of
// the engine, in order.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Engine/QMSyncEngineParts.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/testsupport/CallRecorder.h"

#include <QStringList>

#include <mutex>

namespace engine_test {

// The context and the crypto service are built on the test's store, so the store has to outlive
// the host. EntryWorkFixture keeps to this by resetting the parts first, then the host, then the
// store.
class FakeEngineHost : public QMSyncEngineHost {
public:
    // The initialisers read `keys` and `clock`, which works because those members are declared
    // above the private ones and so are constructed first. Moving them below m_crypto or m_status
    // would hand over pointers not yet constructed.
    explicit FakeEngineHost(QMTestStore& store)
        : m_context(store.newPrivateContext())
        , m_crypto(std::make_shared<QMSyncCryptoService>(store.coordinator(), keys))
        , m_status(std::make_shared<QMNetServicesStatus>(
              QMNetServicesStatus::Environment { [] { return true; }, [] { return std::optional<QDateTime>(); },
                  [] { return QDateTime(); }, [] { return std::optional<bool>(); }, clock }))
    {
        m_queue.setName(QStringLiteral("QMSyncEngine"));
        // One operation at a time, so the recorded calls of queued operations keep the order in
        // which the operations ran.
        m_queue.setMaxConcurrentOperationCount(1);
    }

    platform::OperationQueue& syncQueue() override { return m_queue; }
    std::shared_ptr<platform::ManagedObjectContext> syncContext() override { return m_context; }
    std::shared_ptr<QMSyncCryptoService> cryptoService() override { return m_crypto; }
    QMWebSession session() const override { return webSession; }
    std::shared_ptr<QMNSEntryUploadClient> entryUploadClient() override
    {
        std::lock_guard lock(m_mutex);
        return uploadClient;
    }
    bool isRunning() const override { return running; }
    std::shared_ptr<QMNetServicesStatus> netServicesStatus() override { return m_status; }

    void addPendingDirtyChecks(const QList<QMSyncEntryIdentifier>& identifiers) override
    {
        QStringList names;
        for (const QMSyncEntryIdentifier& identifier : identifiers)
            names.append(identifier.description());
        // Sorted so that the recorded line does not depend on the order in which the caller
        // collected the identifiers: B before A and A before B both give "dirtyChecks A,B" when
        // those are the descriptions.
        names.sort();
        record(QStringLiteral("dirtyChecks ") + names.join(QLatin1Char(',')));
    }
    void syncJournalsNow(bool forceSync) override
    {
        record(QStringLiteral("syncJournals ") + (forceSync ? "force" : "normal"));
    }
    void syncEntriesNow(const std::optional<QString>& journalID, const std::optional<QString>& cursor) override
    {
        // A missing journal or cursor is written as "-", so a pass over everything from the start
        // reads "syncEntries - -".
        record(QStringLiteral("syncEntries ") + journalID.value_or("-") + " " + cursor.value_or("-"));
    }
    void scheduleStatusCounts() override { record(QStringLiteral("statusCounts")); }
    void enqueueMediaUploadScan(const QList<QMSyncEntryIdentifier>& entryIDs) override
    {
        // Records the first identifier alone. An empty list falls back to an identifier made of
        // empty parts instead of reading past the end, so the call still leaves a line.
        record(QStringLiteral("mediaUploadScan ") + entryIDs.value(0, { {}, {} }).description());
    }
    void enqueueThumbnailDownloadScan(const QMSyncEntryIdentifier& entryID) override
    {
        record(QStringLiteral("thumbnailScan ") + entryID.description());
    }
    void enqueueSyncMediaDownloadScan(const QMSyncEntryIdentifier& entryID) override
    {
        record(QStringLiteral("mediaDownloadScan ") + entryID.description());
    }
    void notePullReceivedData() override { record(QStringLiteral("pullReceivedData")); }
    void notePullError(const QMError& error) override
    {
        record(QStringLiteral("pullError %1 %2").arg(error.domain()).arg(error.code()));
    }
    void completePullHelpers(QMSyncCompletionHelperType finished) override
    {
        record(QStringLiteral("complete ") + QMSyncCompletionHelperTypeRawValue(finished));
    }
    void trackEntryUploadSuccess() override { record(QStringLiteral("trackSuccess")); }
    QDateTime now() const override { return clock->now(); }
    void advanceClock(qint64 seconds) { clock->advance(std::chrono::seconds(seconds)); }

    // Runs the queue and the context's queue until both are idle, then
    // writes at once what the throttled saves would write a moment later.
    void drain()
    {
        // A block on the context may add an operation to the queue after the queue was found idle,
        // so the count is read again after the context has been waited for. Twenty rounds bound
        // the loop if work keeps producing more work.
        for (int round = 0; round < 20; ++round) {
            m_queue.waitUntilAllOperationsAreFinished();
            m_context->performAndWait([] {});
            if (m_queue.operationCount() == 0)
                break;
        }
        // The pending throttled save is cancelled before saving in its place. Both steps run
        // inside performAndWait because the context belongs to its own queue. After this, a reader
        // on another context, such as the fixture's readStore(), sees the changes.
        m_context->performAndWait([this] {
            cancelThrottledSave(*m_context);
            saveIfPossible(*m_context);
        });
    }

    QStringList calls() const { return m_calls.calls(); }
    QStringList callsStartingWith(const QString& prefix) const
    {
        return m_calls.matching([&](const QString& call) { return call.startsWith(prefix); });
    }
    platform::ManagedObjectContext& context() { return *m_context; }
    // The board's entry upload and download states as it prints them
    // ("Active", "Idle(0m)", "Error(domain, code)", ...).
    QString entryUploadState() const { return entryPart(0); }
    QString entryDownloadState() const { return entryPart(1); }
    QMNetServicesStatus& status() { return *m_status; }

    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    // The engine's clock, which the board reads too; moves only when a test
    // moves it.
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
    QMWebSession webSession;
    // Atomic because a test may change it while operations on the sync queue read it through
    // isRunning().
    std::atomic<bool> running { true };
    // Null until a test sets it, and entryUploadClient() then returns null as well.
    std::shared_ptr<QMNSEntryUploadClient> uploadClient;

private:
    // Cuts one state out of the board's printed text; index 1 is the download, any other index the
    // upload. It depends on the exact wording of description() and on the entry part coming last.
    // A text ending in "Entry: (u: 2-Active, d: Idle(0m))" gives "Active" for 0 and "Idle(0m)" for
    // 1.
    QString entryPart(int index) const
    {
        const QString text = m_status->description();
        const qsizetype entry = text.indexOf(QStringLiteral("Entry: (u: "));
        // 11 is the length of the marker "Entry: (u: " and the 5 below that of ", d: "; change the
        // numbers together with the markers.
        const QString rest = text.mid(entry + 11);
        const qsizetype download = rest.indexOf(QStringLiteral(", d: "));
        // The last character is the bracket that closes the entry part, not part of the state.
        if (index == 1)
            return rest.mid(download + 5).chopped(1);
        // Drops what stands before the first dash and keeps later dashes, so "2-Error(a-b, 1)"
        // becomes "Error(a-b, 1)". A text without a dash gives an empty string.
        return rest.left(download).section(QLatin1Char('-'), 1);
    }
    void record(const QString& call) { m_calls.record(call); }

    mutable std::mutex m_mutex;
    platform::OperationQueue m_queue;
    std::shared_ptr<platform::ManagedObjectContext> m_context;
    std::shared_ptr<QMSyncCryptoService> m_crypto;
    std::shared_ptr<QMNetServicesStatus> m_status;
    testsupport::CallRecorder<QString> m_calls;
};

} // namespace engine_test
