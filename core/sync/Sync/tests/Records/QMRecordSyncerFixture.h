#pragma once
// One device's record syncer against the fake sync server, on the shared
// store stack (so the sync settings, and the opt-out, are real), with the
// recognisable stand-in crypto service and sync logging captured. A second
// device writes to the server through its own web client. Passes are run
// one at a time on the juniper queue and waited for.

#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/Sync/Records/QMRecordSyncerTypes.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/sync/Sync/tests/QMRecordSyncTestSupport.h"
#include "core/model/SyncRecords/RecordSync/QMJuniperSyncQueue.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>

namespace record_syncer_test {

using testsupport::QMFakeSyncServer;
using Kind = QMNetServicesStatusValue::Kind;
using TemplateRecord = QMWebRecord<QMWebTemplate>;

inline QMNetServicesStatus::Environment recordBoardEnvironment()
{
    QMNetServicesStatus::Environment environment;
    environment.clock = QMClock::system();
    environment.isSignedIn = [] { return true; };
    environment.pausedUntil = [] { return std::optional<QDateTime>(); };
    environment.appResumeDate = [] { return QDateTime(); };
    environment.isAppActive = [] { return std::optional<bool>(true); };
    return environment;
}

template <QMSyncable T> class RecordSyncerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        configuration->coordinator = &store().coordinator();
        configuration->status = status;
        // Only the passes a test runs: a save never brings one on its own.
        configuration->workInterval = 3600.0;
        syncer = std::make_shared<QMRecordSyncer<T>>(configuration);
    }
    void TearDown() override
    {
        std::promise<void> stopped;
        syncer->stop([&] { stopped.set_value(); });
        std::future<void> done = stopped.get_future();
        EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        juniperSyncQueue().sync([] {});
    }

    QMTestStore& store() { return shared.stack->store; }

    // Starts the syncer (which runs its first pass) and waits for that pass.
    void start()
    {
        const int before = syncer->completedPasses();
        syncer->start(device.session, {});
        waitForPassesAfter(before);
    }
    // One more pass, on the juniper queue, waited for with its last blocks.
    void pass()
    {
        const int before = syncer->completedPasses();
        std::shared_ptr<QMRecordSyncer<T>> running = syncer;
        juniperSyncQueue().async([running] { running->syncRecords(); });
        waitForPassesAfter(before);
    }
    void waitForPassesAfter(int before)
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return syncer->completedPasses() > before; }))
            << "the pass never ended";
        // The blocks queued with the pass's end (the deletion save, the
        // upload status) have run once this one has.
        juniperSyncQueue().sync([] {});
        // What the pass left in its context waits there for a throttled
        // save; the test's reads look at the store.
        QMManagedObjectContext& context = syncer->syncContext();
        context.performAndWait([&context] {
            if (context.hasChanges())
                saveIfPossible(context);
        });
    }

    // A block on a new context of the store, saved afterwards; a user's
    // edit unless `automated`.
    void edit(const std::function<void(QMManagedObjectContext&)>& block)
    {
        std::unique_ptr<QMManagedObjectContext> context = store().newPrivateContext();
        context->performAndWait([&] {
            block(*context);
            QMTestStore::save(*context);
        });
    }
    template <class F> auto read(F&& block)
    {
        std::unique_ptr<QMManagedObjectContext> context = store().newPrivateContext();
        using Result = decltype(block(*context));
        std::optional<Result> result;
        context->performAndWait([&] { result = block(*context); });
        return *result;
    }

    QList<T*> allObjects(platform::ManagedObjectContext& context)
    {
        QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(T::fetchRequest());
        QList<T*> objects;
        if (found) {
            for (platform::ManagedObject* object : found->objects)
                objects.append(static_cast<T*>(object));
        }
        return objects;
    }
    int remoteRecordCount()
    {
        return read([](platform::ManagedObjectContext& context) {
            return int(QMRemoteRecord::allRecordsInContext(context).size());
        });
    }
    std::optional<QString> storedCursor(const QString& kind)
    {
        return read([&](platform::ManagedObjectContext& context) -> std::optional<QString> {
            QMSyncCursor* row = QMSyncCursor::cursor(kind, context);
            if (!row || row->cursor().isNull())
                return std::nullopt;
            return row->cursor();
        });
    }
    QMNetServicesStatusValue kindStatus() const { return status->juniperStatus(QMRecordSyncer<T>::Content::kind()); }

    // Requests of the syncer's device whose method and path (without the
    // query) are these.
    int requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        int count = 0;
        for (const testsupport::QMFakeRequest& request : server.requests()) {
            if (request.method == method && request.path == path)
                ++count;
        }
        return count;
    }

    bool loggedWithPrefix(const QString& prefix) const
    {
        const QStringList lines = logging.messages();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(prefix); });
    }
    // Every request the server saw, one a line, for failure messages.
    std::string requestLog() const
    {
        std::string lines;
        for (const testsupport::QMFakeRequest& request : server.requests())
            lines += (request.method + " " + request.target() + "\n").toStdString();
        return lines;
    }

    QMSharedTestStoreStack shared;
    QMFakeSyncServer server;
    std::shared_ptr<recordsynctest::FakeCrypto> crypto = std::make_shared<recordsynctest::FakeCrypto>();
    recordsynctest::SharedCrypto sharedCrypto { crypto };
    recordsynctest::SyncLogging logging;
    fake_sync_server_test::Device device { server };
    fake_sync_server_test::Device otherDevice { server };
    std::shared_ptr<QMNetServicesStatus> status = std::make_shared<QMNetServicesStatus>(recordBoardEnvironment());
    std::shared_ptr<QMRecordSyncerConfiguration> configuration = std::make_shared<QMRecordSyncerConfiguration>();
    std::shared_ptr<QMRecordSyncer<T>> syncer;
};

// A record sent by the other device: created, or written over `syncID`.
template <class Record> QMResult<Record> sendFromOtherDevice(QMWebClient& client, const Record& record, bool update)
{
    std::promise<QMResult<Record>> promise;
    std::future<QMResult<Record>> future = promise.get_future();
    std::function<void(QMResult<Record>)> completion
        = [&promise](QMResult<Record> result) { promise.set_value(std::move(result)); };
    if (update)
        client.updateRecord(record, completion);
    else
        client.createRecord(record, completion);
    return fake_sync_server_test::await(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
}

inline TemplateRecord templateRecord(const QString& clientID, const QString& title, const QDateTime& edited)
{
    QMWebTemplate content;
    content.title = title;
    content.order = 1.0;
    TemplateRecord record(content, edited);
    record.clientID = clientID;
    return record;
}

} // namespace record_syncer_test
