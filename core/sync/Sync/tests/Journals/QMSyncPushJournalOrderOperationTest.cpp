// The journal order push: a reorder made on this device reaches the server
// in the next journal pass and the pending mark is cleared; what is sent,
// and what a refusal leaves.

#include "core/sync/Sync/Journals/QMSyncJournalUpdater.h"
#include "core/sync/Sync/Journals/QMSyncPushJournalOrderOperation.h"
#include "core/sync/Sync/tests/Journals/JournalSyncTestSupport.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <condition_variable>

using testsupport::QMFakeSyncServer;

namespace qmsyncpushjournalorder_test {

// Used both to pick out the recorded requests and to make the server refuse them, so the two
// always mean the same endpoint.
const QByteArray kOrderPath = "/api/v2/users/journal-order";

// Counts finished passes and gathers errors. It is called from the updater's side while the test
// thread waits, so the mutex guards both fields.
class PassEnd : public QMSyncJournalUpdaterDelegate {
public:
    void handleJournalSyncErrors(const QList<QMError>& errors) override
    {
        std::lock_guard lock(mutex);
        // Appended and not replaced, so a check at the end of a test covers the errors of all its
        // passes.
        reportedErrors += errors;
    }
    void notePullReceivedData() override { }
    void syncEntriesNow() override { }
    void completePullHelpers(bool, QMSyncCompletionHelperType) override
    {
        std::lock_guard lock(mutex);
        ++passes;
        changed.notify_all();
    }

    // Blocks until `count` passes have ended (a safety net, not a timing check).
    void waitForPasses(int count)
    {
        std::unique_lock lock(mutex);
        // The count runs from the creation of the delegate and is never reset, so a second pass is
        // awaited with 2, not 1. When time runs out the method simply returns, and the checks
        // after it have to notice.
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return passes >= count; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    int passes = 0;
    QList<QMError> reportedErrors;
};

// A store, one working context and a fake server that keeps an account record. The session signs
// in with the server's default user ID and token, and the constructor makes a local user with the
// same ID, so the account and the current user belong together.
struct OrderFixture {
    QMTestStore store;
    std::shared_ptr<QMManagedObjectContext> context { store.newPrivateContext() };
    QMFakeSyncServer server;
    QMWebSession session { server.baseURL(),
        QMWebAuthToken { QString::fromLatin1(QMFakeSyncServer::defaultUserID),
            QString::fromLatin1(QMFakeSyncServer::defaultToken), {} } };
    std::shared_ptr<journal_sync_test::FakeJournalCrypto> crypto
        = std::make_shared<journal_sync_test::FakeJournalCrypto>();

    OrderFixture()
    {
        // The server presents its own certificate, so the client has to accept it before the first
        // request is made.
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
        context->performAndWait([&] {
            // Must be saved before any journal is made or pushed: the pending mark lives on the
            // user, and the helpers below use the current user without a null check.
            QMUser::insertInManagedObjectContext(context.get())
                ->setUserID(QString::fromLatin1(QMFakeSyncServer::defaultUserID));
            QMTestStore::save(*context);
        });
    }

    // A journal made as the user makes one (its sort order marks the order
    // as changed); with `syncID` it counts as on the server already.
    void journal(const QString& name, const QString& syncID = {}, bool shared = false, bool localOnly = false)
    {
        context->performAndWait([&] {
            QMJournal* made = QMJournal::insertJournalWithBaseName(name, *context);
            // Marked checked, so that a full pass does not hold back its pull for these journals
            // and goes on to push them.
            made->setHasCheckedForRemoteJournalValue(true);
            if (!syncID.isEmpty())
                made->setSyncJournalID(syncID);
            if (shared)
                made->setJournalType(QMJournalType::shared);
            // A local-only journal may still have a server ID; the two are set independently so
            // that a test can combine them.
            made->setLocalOnlyValue(localOnly);
            QMTestStore::save(*context);
        });
    }

    // The journals in the order given, as the sidebar's drag does it.
    void reorder(const QStringList& names)
    {
        // The reorder is made and saved in a context of its own, as an edit from the interface
        // would be. The working context has to pick the change up from the store.
        auto ui = store.newPrivateContext();
        ui->performAndWait([&] {
            QList<QMJournal*> journals;
            for (const QString& name : names)
                journals.append(QMJournal::existingJournalWithName(name, *ui));
            // Besides the sort orders, this leaves the pending mark on the user, which is what a
            // later push looks for.
            QMJournal::updateJournalOrder(journals);
            QMTestStore::save(*ui);
        });
    }

    // Making a journal already sets the mark, so a test that needs no pending change has to clear
    // it afterwards.
    void setPending(bool pending)
    {
        context->performAndWait([&] {
            QMUser::currentUserInContext(*context)->setHasPendingJournalOrderChangeValue(pending);
            QMTestStore::save(*context);
        });
    }

    bool pendingInStore()
    {
        // Read through a new context, so a mark changed in the working context but not yet saved
        // does not count.
        auto reader = store.newPrivateContext();
        bool pending = false;
        reader->performAndWait(
            [&] { pending = QMUser::currentUserInContext(*reader)->hasPendingJournalOrderChangeValue(); });
        return pending;
    }

    QString syncIDOf(const QString& name)
    {
        // The ID is read from the store, so it is the saved one. The journal must exist, as the
        // lookup is dereferenced unchecked.
        auto reader = store.newPrivateContext();
        QString syncID;
        reader->performAndWait([&] { syncID = QMJournal::existingJournalWithName(name, *reader)->syncJournalID(); });
        return syncID;
    }

    // A full pass sends other requests too; filtering by path leaves only the order pushes, in the
    // order they arrived.
    QList<testsupport::QMFakeRequest> orderRequests() const
    {
        QList<testsupport::QMFakeRequest> found;
        for (const testsupport::QMFakeRequest& request : server.requests()) {
            if (request.path == kOrderPath)
                found.append(request);
        }
        return found;
    }

    // Runs one order push by itself on the working context.
    std::shared_ptr<QMSyncPushJournalOrderOperation> push()
    {
        auto operation = std::make_shared<QMSyncPushJournalOrderOperation>(context, session);
        platform::OperationQueue queue;
        queue.addOperation(operation);
        queue.waitUntilAllOperationsAreFinished();
        // The operation changes the working context and leaves the save to whoever runs it. Its
        // updated flag says that there is something to save; without this step pendingInStore
        // would still see the old mark.
        if (operation->result().contains(JournalSyncResult::updatedLocalJournals()))
            context->performAndWait([&] { QMTestStore::save(*context); });
        return operation;
    }
};

nlohmann::json bodyOf(const testsupport::QMFakeRequest& request)
{
    // Exceptions are turned off, so a body that is not valid JSON yields a discarded value. That
    // fails the comparison in the test and does not end it with a throw.
    return nlohmann::json::parse(request.body.toStdString(), nullptr, false);
}

} // namespace qmsyncpushjournalorder_test

using namespace qmsyncpushjournalorder_test;

TEST(QMSyncPushJournalOrderOperation, a_reorder_reaches_the_server_in_the_next_journal_pass)
{
    OrderFixture f;
    // Neither journal has a server ID, so the order can only be sent once the same pass has pushed
    // them and received their IDs.
    f.journal(QStringLiteral("Garden"));
    f.journal(QStringLiteral("Travel"));
    auto delegate = std::make_shared<PassEnd>();
    QMSyncJournalUpdater::Environment environment;
    environment.syncBlocked = [] { return false; };
    environment.statusBoard = [] { return nullptr; };
    environment.hasMasterKey = [] { return false; };
    environment.restrictedEntryInfo = [] { return std::nullopt; };
    QMSyncJournalUpdater updater(*f.context, f.session, f.crypto, environment);
    updater.setDelegate(delegate);

    // The first pass creates both journals on the server and sends the
    // order they were made in.
    updater.syncJournals(false);
    delegate->waitForPasses(1);
    // The end of the pass is reported from within it, so the queue must drain before the IDs and
    // the mark are read from the store.
    updater.queue().waitUntilAllOperationsAreFinished();
    const QString garden = f.syncIDOf(QStringLiteral("Garden"));
    const QString travel = f.syncIDOf(QStringLiteral("Travel"));
    ASSERT_FALSE(garden.isEmpty());
    ASSERT_FALSE(travel.isEmpty());
    // Making the journals had set the mark, so finding it cleared shows that the first pass pushed
    // the order as well.
    EXPECT_FALSE(f.pendingInStore());

    f.reorder({ QStringLiteral("Travel"), QStringLiteral("Garden") });
    ASSERT_TRUE(f.pendingInStore());
    // Drops the first pass's order push, so the count of one below belongs to the reorder alone.
    f.server.clearRequests();
    updater.syncJournals(false);
    delegate->waitForPasses(2);
    updater.queue().waitUntilAllOperationsAreFinished();

    const QList<testsupport::QMFakeRequest> sent = f.orderRequests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    // The IDs go up as strings, while the server's account record holds them as numbers, hence
    // toLongLong below. The empty shared list needs json::array(), since empty braces would not
    // give an array in nlohmann/json.
    EXPECT_EQ(bodyOf(sent[0]),
        (nlohmann::json { { "private_journal_order", { travel.toStdString(), garden.toStdString() } },
            { "shared_journal_order", nlohmann::json::array() } }));
    // Looks at the other end as well: the server has taken the new order over into the account,
    // and the request was not merely sent.
    const nlohmann::json user = nlohmann::json::parse(f.server.userJSON().toStdString());
    EXPECT_EQ(user["journalOrder"], (nlohmann::json { travel.toLongLong(), garden.toLongLong() }));
    EXPECT_FALSE(f.pendingInStore());
    std::lock_guard lock(delegate->mutex);
    EXPECT_TRUE(delegate->reportedErrors.isEmpty());
}

TEST(QMSyncPushJournalOrderOperation, sends_server_journals_split_private_and_shared_in_sort_order)
{
    OrderFixture f;
    f.journal(QStringLiteral("Beta"), QStringLiteral("1002"));
    f.journal(QStringLiteral("Family"), QStringLiteral("S-7"), true);
    f.journal(QStringLiteral("Alpha"), QStringLiteral("1001"));
    // Draft has no server ID, so the server could not place it and it is left out. The local-only
    // journal after it is left out too, even though it has the ID 1009.
    f.journal(QStringLiteral("Draft"));
    f.journal(QStringLiteral("Private"), QStringLiteral("1009"), false, true);
    // Alpha and Beta share a sort order: their names decide.
    f.context->performAndWait([&] {
        // Beta was made before Alpha, so the order of creation would give 1002, 1001. With both at
        // 3 the names decide, and 1001 comes first. Family's lower value of 1 does not move it
        // ahead of them, because shared journals go in a list of their own.
        QMJournal::existingJournalWithName(QStringLiteral("Alpha"), *f.context)->setSortOrderValue(3);
        QMJournal::existingJournalWithName(QStringLiteral("Beta"), *f.context)->setSortOrderValue(3);
        QMJournal::existingJournalWithName(QStringLiteral("Family"), *f.context)->setSortOrderValue(1);
        QMTestStore::save(*f.context);
    });
    ASSERT_TRUE(f.pendingInStore());

    const auto operation = f.push();
    const QList<testsupport::QMFakeRequest> sent = f.orderRequests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(bodyOf(sent[0]),
        (nlohmann::json { { "private_journal_order", { "1001", "1002" } }, { "shared_journal_order", { "S-7" } } }));
    // The updated flag is set although no journal changed. It tells the caller that the user
    // record, with its cleared mark and new order, needs saving.
    EXPECT_EQ(operation->result(), JournalSyncResult::updatedLocalJournals());
    EXPECT_FALSE(operation->error().has_value());
    EXPECT_FALSE(f.pendingInStore());
    // The account record the server answered with is the current user's now.
    auto reader = f.store.newPrivateContext();
    reader->performAndWait([&] {
        // The combined order puts the private journals first and the shared ones after them, which
        // is why S-7 is last despite its sort order of 1.
        EXPECT_EQ(QMUser::currentUserInContext(*reader)->combinedJournalOrder(),
            (QStringList { QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("S-7") }));
    });
}

TEST(QMSyncPushJournalOrderOperation, sends_nothing_without_a_pending_change)
{
    OrderFixture f;
    f.journal(QStringLiteral("Garden"), QStringLiteral("1001"));
    // Has to come after the journal is made, since making it sets the mark again.
    f.setPending(false);
    const auto operation = f.push();
    // The mark alone decides: a journal with a server ID is present and could be sent, yet no
    // request is made.
    EXPECT_TRUE(f.orderRequests().isEmpty());
    EXPECT_TRUE(operation->result().isEmpty());
    EXPECT_FALSE(operation->error().has_value());
}

TEST(QMSyncPushJournalOrderOperation, a_refused_push_keeps_the_change_pending_for_the_next_pass)
{
    OrderFixture f;
    f.journal(QStringLiteral("Garden"), QStringLiteral("1001"));
    // Only one request is refused, so the second push meets a server that accepts it.
    f.server.failNextRequests(kOrderPath, 1, 503);

    const auto refused = f.push();
    ASSERT_TRUE(refused->error().has_value());
    // Kept out of the pass's result: only the log tells of it.
    EXPECT_TRUE(refused->result().isEmpty());
    // The mark may be cleared only after the server has accepted the order; cleared any earlier, a
    // refused reorder would never be sent again.
    EXPECT_TRUE(f.pendingInStore());

    // Nothing is marked or reordered in between. The retry goes out only because the mark outlived
    // the refusal.
    const auto retried = f.push();
    EXPECT_FALSE(retried->error().has_value());
    // The server records refused requests as well, so the two are the refused push and the retry.
    EXPECT_EQ(f.orderRequests().size(), 2);
    EXPECT_FALSE(f.pendingInStore());
}

TEST(QMSyncPushJournalOrderOperation, what_the_reply_leaves_out_stays_as_stored)
{
    OrderFixture f;
    f.journal(QStringLiteral("Garden"), QStringLiteral("1001"));
    f.context->performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(*f.context);
        // The fingerprint and the email are stored locally first and then missing from the reply,
        // so any loss would come from applying that reply.
        user->setUserKeyFingerprint(QStringLiteral("FP-1"));
        user->setEmail(QStringLiteral("ada@example.org"));
        QMTestStore::save(*f.context);
    });
    // The server's record of the account names no user key.
    f.server.setUser(R"({"id": "U1", "displayName": "Ada"})");

    const auto operation = f.push();
    ASSERT_FALSE(operation->error().has_value());
    auto reader = f.store.newPrivateContext();
    reader->performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(*reader);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->userKeyFingerprint(), QStringLiteral("FP-1"));
        EXPECT_EQ(user->email(), QStringLiteral("ada@example.org"));
        // This value exists only in the reply, so it proves that the reply was applied. Without
        // it, the unchanged fields above could just mean that it was ignored.
        EXPECT_EQ(user->displayName(), QStringLiteral("Ada"));
        EXPECT_FALSE(user->hasPendingJournalOrderChangeValue());
        // The account in the reply must be merged into the existing user. A second record could
        // hide the stored fingerprint from whatever looks up the current user.
        EXPECT_EQ(*reader->countForFetchRequest(QMUser::fetchRequest()), 1) << "a second user was made";
    });
}
