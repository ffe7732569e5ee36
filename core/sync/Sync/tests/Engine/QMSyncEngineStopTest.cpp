// What an engine has applied is in the store once a caller hears that its
// stop or its pass has ended, even while the engine's context holds its
// delayed save back: the devices run the real collaborators against the
// fake server, with the engine context's save throttle set to an hour, so
// only an explicit flush writes what the engine applied.

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Engine/QMSyncDirtyCheckBatcher.h"
#include "core/sync/Sync/tests/QMSyncEngineDevice.h"
#include "platform/testsupport/WaitUntil.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <optional>

using testsupport::QMFakeSyncServer;

namespace engine_stop_test {

using EngineDevice = engine_device_test::Device;

const QString kJournalName = QStringLiteral("Field notes");

class QMSyncEngineStop : public ::testing::Test {
protected:
    QMSyncEngineStop()
    {
        session = QMWebSession { server.baseURL(),
            QMWebAuthToken { engine_device_test::kDeviceUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken),
                std::nullopt } };
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    }

    // A plain journal with entry E1 at change c1, synced to the server.
    void writeAndSync(EngineDevice& device, const QString& text)
    {
        QMManagedObjectContext& main = device.store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
        journal->setName(kJournalName);
        journal->setHiddenValue(false);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
        entry->setUuid(QStringLiteral("E1"));
        entry->setJournal(journal);
        entry->setMarkdownText(text);
        entry->setChangeID(QStringLiteral("E1-c1"));
        QMTestStore::save(main);
        ASSERT_TRUE(device.engine->start().ok());
        device.syncUntilQuiet();
        ASSERT_EQ(server.revisions(server.journalIDs().value(0), QStringLiteral("E1")).size(), 1);
    }

    // From now on the engine's context saves only when told to: its save
    // throttle waits an hour after its last run (a run asked for now, when
    // it has not run yet).
    static void holdBackEngineSaves(EngineDevice& device)
    {
        platform::ManagedObjectContext* context = device.engine->managedObjectContext();
        context->performAndWait([context] {
            setThrottledSaveInterval(*context, 3600);
            saveThrottled(*context);
        });
        // A throttle that never ran runs at once; one that did waits (so the
        // loop may end with the save still pending, after a short window).
        (void)testsupport::waitUntil(
            [&] {
                bool pending = true;
                context->performAndWait([&] { pending = context->userInfo().contains(QMSaveThrottleKeepAliveKey); });
                return !pending;
            },
            std::chrono::seconds(1));
    }

    // The change the server last accepted for E1, read on a fresh context.
    static std::optional<QString> acceptedChangeID(EngineDevice& device)
    {
        std::optional<QString> changeID;
        std::unique_ptr<QMManagedObjectContext> reader = device.store.newPrivateContext();
        reader->performAndWait([&] {
            QMEntry* entry = QMEntryQueries::entryForUUID(QStringLiteral("E1"), *reader);
            if (entry && entry->remoteEntry())
                changeID = entry->remoteEntry()->changeID();
        });
        return changeID;
    }

    QMFakeSyncServer server;
    QMWebSession session;
};

} // namespace engine_stop_test

using namespace engine_stop_test;

TEST_F(QMSyncEngineStop, a_stop_right_after_an_applied_feed_page_writes_the_page_to_the_store)
{
    const std::shared_ptr<CryptoKeyPair> userKey = crypto_test::newPair();
    EngineDevice first(session, userKey);
    writeAndSync(first, QStringLiteral("Heron at the weir"));

    EngineDevice second(session, userKey);
    holdBackEngineSaves(second);
    ASSERT_TRUE(second.engine->start().ok());
    second.engine->syncJournalsNow(false);
    second.settle();
    second.engine->syncEntriesNow(std::nullopt, std::nullopt);
    second.settle();
    ASSERT_TRUE(second.engineHasUnsavedChanges()) << "the applied page waits for the delayed save";

    std::atomic<bool> stopped = false;
    second.engine->stop([&stopped] { stopped = true; });
    ASSERT_TRUE(EngineDevice::waitUntil([&stopped] { return stopped.load(); })) << "the stop never ended";

    EXPECT_EQ(second.entryTexts()[kJournalName][QStringLiteral("E1")], QStringLiteral("Heron at the weir"));
    EXPECT_TRUE(acceptedChangeID(second)) << "the pulled revision is kept with the entry";
}

TEST_F(QMSyncEngineStop, a_pass_ends_only_once_its_uploads_and_pages_are_applied_and_saved)
{
    struct Case {
        const char* name;
        // The device that waits for the pass uploads the edit it made
        // itself; otherwise it pulls the edit the other device uploaded.
        bool uploads;
    };
    for (const Case c : { Case { "an upload's reply", true }, Case { "a pulled page", false } }) {
        QMFakeSyncServer caseServer;
        const QMWebSession caseSession { caseServer.baseURL(),
            QMWebAuthToken { engine_device_test::kDeviceUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken),
                std::nullopt } };
        QMWebClient::clientForWebSession(caseSession)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
        const std::shared_ptr<CryptoKeyPair> userKey = crypto_test::newPair();
        EngineDevice writer(caseSession, userKey);
        {
            QMManagedObjectContext& main = writer.store.mainContext();
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
            journal->setName(kJournalName);
            journal->setHiddenValue(false);
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
            entry->setUuid(QStringLiteral("E1"));
            entry->setJournal(journal);
            entry->setMarkdownText(QStringLiteral("First draft"));
            entry->setChangeID(QStringLiteral("E1-c1"));
            QMTestStore::save(main);
            ASSERT_TRUE(writer.engine->start().ok()) << c.name;
            writer.syncUntilQuiet();
        }
        EngineDevice reader(caseSession, userKey);
        ASSERT_TRUE(reader.engine->start().ok()) << c.name;
        reader.syncUntilQuiet();
        ASSERT_EQ(reader.savedEntryTexts()[kJournalName][QStringLiteral("E1")], QStringLiteral("First draft"))
            << c.name;

        EngineDevice& waiting = c.uploads ? writer : reader;
        holdBackEngineSaves(waiting);
        // The edit: the save starts its upload at once (the dirty-check
        // batcher's spacing has passed).
        writer.clock->advance(10);
        {
            // On a fresh context: the main one has not merged the sync's
            // changes.
            std::unique_ptr<QMManagedObjectContext> editor = writer.store.newPrivateContext();
            editor->performAndWait([&] {
                QMEntry* entry = QMEntryQueries::entryForUUID(QStringLiteral("E1"), *editor);
                ASSERT_TRUE(entry) << c.name;
                entry->setMarkdownText(QStringLiteral("Second draft"));
                entry->setChangeID(QStringLiteral("E1-c2"));
                QMTestStore::save(*editor);
            });
        }
        if (!c.uploads) {
            // The engine hears of the save on a queue of its own: until then
            // the writer looks quiet.
            const bool uploaded = EngineDevice::waitUntil([&] {
                writer.settle();
                return acceptedChangeID(writer) == QStringLiteral("E1-c2");
            });
            ASSERT_TRUE(uploaded) << c.name << ": the edit is on the server";
        }

        std::atomic<int> calls = 0;
        std::optional<QMSyncCompletionHelperStatus> status;
        waiting.engine->trackCompletion([&] { waiting.engine->syncEntriesNow(std::nullopt, std::nullopt); },
            [&](QMSyncCompletionHelperStatus answer) {
                status = answer;
                ++calls;
            });
        // The clock moves only while dirty checks wait for their batch.
        const auto passEnded = [&] {
            if (waiting.engine->pendingDirtyCheckCount() > 0)
                waiting.clock->advance(QMSyncDirtyCheckBatcher::workInterval);
            return calls.load() > 0;
        };
        ASSERT_TRUE(EngineDevice::waitUntil(passEnded)) << c.name << ": the pass never ended";

        if (c.uploads) {
            EXPECT_EQ(acceptedChangeID(waiting), QStringLiteral("E1-c2"))
                << c.name << ": the upload's reply is in the store when the pass ends";
        } else {
            EXPECT_EQ(waiting.entryTexts()[kJournalName][QStringLiteral("E1")], QStringLiteral("Second draft"))
                << c.name << ": the pulled edit is in the store when the pass ends";
        }
        EXPECT_FALSE(waiting.engineHasUnsavedChanges()) << c.name;
        EXPECT_EQ(calls.load(), 1) << c.name;
    }
}
