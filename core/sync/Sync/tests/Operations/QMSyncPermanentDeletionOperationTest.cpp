// The permanent deletion of one entry against a scripted server: what goes
// out, and what stays of the entry's sync bookkeeping after each answer.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/sync/Sync/Operations/QMSyncPermanentDeletionOperation.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

namespace permanent_deletion_test {

const QString kJournal = QStringLiteral("J1");
const QString kEntry = QStringLiteral("E7");
const QString kTombstoneLine = QStringLiteral("PERMANENT DELETION - Deleted Entry Tombstones (J1/E7)");

class QMSyncPermanentDeletionOperationTest : public ::testing::Test {
protected:
    QMSyncPermanentDeletionOperationTest()
    {
        session.baseURL = server.baseURL();
        session.authToken = QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("secret-token"), std::nullopt };
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
        freshStore();
    }

    void freshStore()
    {
        context.reset();
        store = std::make_unique<QMTestStore>();
        context = std::shared_ptr<QMManagedObjectContext>(store->newPrivateContext());
        setMakesAutomatedChanges(store->mainContext(), true);
    }

    // The entry deleted here: its journal and, as asked, its tombstone and
    // the remote entry of what the server took. A second entry of the
    // journal keeps its own bookkeeping throughout.
    void seed(bool withTombstone, bool withRemoteEntry)
    {
        QMManagedObjectContext& main = store->mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
        journal->setSyncJournalID(kJournal);
        QMRemoteJournal* remoteJournal = QMRemoteJournal::insertInManagedObjectContext(&main);
        remoteJournal->setJournalID(kJournal);
        const auto remoteEntry = [&](const QString& uuid) {
            QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main);
            remote->setUuid(uuid);
            remote->setJournal(remoteJournal);
            remote->setChangeID(QStringLiteral("C1"));
        };
        if (withTombstone) {
            QMEntryTombstone* tombstone = QMEntryTombstone::insertInManagedObjectContext(&main);
            tombstone->setJournal(journal);
            tombstone->setUuid(kEntry);
            tombstone->setChangeID(QStringLiteral("C2"));
        }
        if (withRemoteEntry)
            remoteEntry(kEntry);
        QMEntryTombstone* other = QMEntryTombstone::insertInManagedObjectContext(&main);
        other->setJournal(journal);
        other->setUuid(QStringLiteral("E8"));
        other->setChangeID(QStringLiteral("C3"));
        remoteEntry(QStringLiteral("E8"));
        QMTestStore::save(main);
    }

    std::shared_ptr<QMSyncPermanentDeletionOperation> run(bool cancelFirst = false)
    {
        auto operation = std::make_shared<QMSyncPermanentDeletionOperation>(
            session, QMSyncEntryIdentifier(kJournal, kEntry), context);
        if (cancelFirst)
            operation->cancel();
        platform::OperationQueue queue(QStringLiteral("permanent-deletion-test"));
        queue.addOperation(operation);
        operation->waitUntilFinished();
        return operation;
    }

    // What the store holds now, read in a context of its own.
    struct Held {
        int tombstones = 0;
        int remoteEntries = 0;
        bool otherKept = false;
    };
    Held held(const QString& uuid = kEntry)
    {
        Held result;
        std::unique_ptr<QMManagedObjectContext> reader = store->newPrivateContext();
        reader->performAndWait([&] {
            result.tombstones = int(QMEntryTombstone::tombstonesForUUID(uuid, kJournal, *reader).size());
            result.remoteEntries = QMRemoteEntry::entryWithUUID(uuid, kJournal, *reader) ? 1 : 0;
            result.otherKept = QMEntryTombstone::tombstonesForUUID(QStringLiteral("E8"), kJournal, *reader).size() == 1
                && QMRemoteEntry::entryWithUUID(QStringLiteral("E8"), kJournal, *reader);
        });
        return result;
    }

    QMFakeHTTPSServer server;
    std::unique_ptr<QMTestStore> store;
    QMWebSession session;
    std::shared_ptr<platform::ManagedObjectContext> context;
};

TEST_F(QMSyncPermanentDeletionOperationTest, the_entry_goes_to_the_server_as_one_journal_and_entry_name)
{
    seed(true, true);
    server.enqueue(QMFakeReply::empty(200));
    run();
    ASSERT_EQ(server.requestCount(), 1);
    const testsupport::QMFakeRequest sent = server.requests().first();
    EXPECT_EQ(sent.method, "DELETE");
    EXPECT_EQ(sent.target(), "/api/v2/sync/entries");
    EXPECT_EQ(sent.body, R"(["J1:E7"])");
    EXPECT_EQ(sent.header("Authorization"), "secret-token");
}

TEST_F(QMSyncPermanentDeletionOperationTest, only_an_accepted_deletion_drops_the_entrys_bookkeeping)
{
    struct Case {
        const char* name;
        QMFakeReply reply;
        bool withTombstone;
        bool withRemoteEntry;
        bool deleted;
        bool tombstoneLine;
    };
    const Case cases[] = {
        { "accepted", QMFakeReply::empty(200), true, true, true, true },
        { "accepted, only a remote entry", QMFakeReply::json(200, R"({"deleted":1})"), false, true, true, false },
        { "accepted, nothing kept here", QMFakeReply::empty(200), false, false, true, false },
        { "refused", QMFakeReply::errorDocument(400, 400, "No"), true, true, false, false },
        { "server failure", QMFakeReply::html(503, "<h1>busy</h1>"), true, true, false, false },
        { "connection dropped", QMFakeReply::dropped(), true, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore();
        seed(c.withTombstone, c.withRemoteEntry);
        const QMSyncLogCapture log;
        server.enqueue(c.reply);
        const auto operation = run();
        EXPECT_TRUE(operation->isFinished());
        EXPECT_EQ(operation->deleted(), c.deleted);
        const Held after = held();
        EXPECT_EQ(after.tombstones, c.deleted ? 0 : int(c.withTombstone));
        EXPECT_EQ(after.remoteEntries, c.deleted ? 0 : int(c.withRemoteEntry));
        EXPECT_TRUE(after.otherKept) << "another entry's bookkeeping was touched";
        EXPECT_EQ(log.logged(kTombstoneLine), c.tombstoneLine);
        bool unsaved = true;
        context->performAndWait([&] { unsaved = context->hasChanges(); });
        EXPECT_FALSE(unsaved);
    }
}

TEST_F(QMSyncPermanentDeletionOperationTest, a_cancelled_operation_sends_nothing_and_keeps_everything)
{
    seed(true, true);
    const auto operation = run(true);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->deleted());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(held().tombstones, 1);
    EXPECT_EQ(held().remoteEntries, 1);
}

} // namespace permanent_deletion_test
