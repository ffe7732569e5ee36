// The journal updater: which passes start, what a pass saves and what it
// reports to the engine.

#include "core/sync/Sync/Journals/JournalSyncResult.h"
#include "core/sync/Sync/Journals/QMSyncJournalUpdater.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerObjC.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/Encryption/tests/QMTestKeyPairs.h"
#include "core/sync/Sync/tests/Journals/JournalSyncTestSupport.h"
#include "core/entities/Users/QMUser.h"
#include "core/entities/Users/QMUserIdentifierCache.h"

#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"

#include <nlohmann/json.hpp>

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>

using journal_sync_test::SyncFixture;
using testsupport::QMFakeReply;

namespace qmsyncjournalupdater_test {

class RecordingDelegate : public QMSyncJournalUpdaterDelegate {
public:
    // Keeps the errors of the latest report only and adds nothing to calls. A test that compares
    // calls therefore never sees "errors" in the list; only onCall gets that word.
    void handleJournalSyncErrors(const QList<QMError>& errors) override
    {
        {
            std::lock_guard lock(mutex);
            reportedErrors = errors;
        }
        // Called after the lock's scope has ended, so a callback may take the mutex itself or
        // destroy the updater without a deadlock.
        if (onCall)
            onCall(QStringLiteral("errors"));
    }
    void notePullReceivedData() override { note("data"); }
    void syncEntriesNow() override { note("entries"); }
    void completePullHelpers(bool, QMSyncCompletionHelperType type) override
    {
        // The raw value of the type becomes the recorded word. A journal pass ends with "Journal",
        // the word waitForCompletion looks for.
        note(QMSyncCompletionHelperTypeRawValue(type));
    }

    // Blocks until the pass reported its end (a safety net, not a timing check).
    QStringList waitForCompletion()
    {
        std::unique_lock lock(mutex);
        // The predicate is checked under the lock, so a report made before the wait began is not
        // missed. After 30 seconds the wait gives up and the list is returned as it stands,
        // leaving the caller's comparison to fail.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return calls.contains(QStringLiteral("Journal")); });
        return calls;
    }

    std::mutex mutex;
    std::condition_variable changed;
    QStringList calls;
    QList<QMError> reportedErrors;
    // Runs after each report has been recorded, on the updater's thread.
    std::function<void(const QString&)> onCall;

private:
    void note(const QString& call)
    {
        {
            std::lock_guard lock(mutex);
            calls.append(call);
            changed.notify_all();
        }
        if (onCall)
            onCall(call);
    }
};

// The updater is declared last and so destroyed first, while the delegate and the inherited store,
// server and context still exist. The environment captures this, so a fixture must stay where it
// was built.
struct UpdaterFixture : SyncFixture {
    bool blocked = false;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::unique_ptr<QMSyncJournalUpdater> updater;

    UpdaterFixture()
    {
        QMSyncJournalUpdater::Environment environment;
        // Reads the flag at the moment of the call, so a test can set blocked after the updater
        // has been built.
        environment.syncBlocked = [this] { return blocked; };
        environment.statusBoard = [] { return nullptr; };
        environment.hasMasterKey = [] { return false; };
        environment.restrictedEntryInfo = [] { return std::nullopt; };
        updater = std::make_unique<QMSyncJournalUpdater>(*context, session, crypto, environment);
        updater->setDelegate(delegate);
    }
};

} // namespace qmsyncjournalupdater_test

using namespace qmsyncjournalupdater_test;

TEST(JournalSyncResultTest, merging_joins_flags_and_appends_errors_in_order)
{
    JournalSyncResult a = JournalSyncResult::failed({ QMSyncErrorMake(QMSyncError::paused) });
    JournalSyncResult b = JournalSyncResult::updatedLocalJournals();
    // b holds the updated flag and gains an error before it is merged into a. The order in a is
    // then its own paused error first and decryptionFailed second.
    b.merge(JournalSyncResult::failed({ QMSyncErrorMake(QMSyncError::decryptionFailed) }));
    a.merge(b);
    // The error flag and the updated flag together make 5. Further down, 7 with the bits of 5
    // toggled leaves 2, the flag for new journal keys.
    EXPECT_EQ(a.rawValue(), 5);
    ASSERT_EQ(a.errors().size(), 2);
    EXPECT_TRUE(QMSyncErrorIs(a.errors()[1], QMSyncError::decryptionFailed));
    // Equality and set operations look at the bits only.
    EXPECT_EQ(a, JournalSyncResult(5));
    EXPECT_TRUE(a.contains(JournalSyncResult::hasErrors()));
    EXPECT_FALSE(a.contains(JournalSyncResult::gotNewJournalKeys()));
    EXPECT_EQ(a.subtracting(JournalSyncResult::hasErrors()), JournalSyncResult::updatedLocalJournals());
    EXPECT_EQ(a.symmetricDifference(JournalSyncResult(7)), JournalSyncResult::gotNewJournalKeys());
    EXPECT_TRUE(JournalSyncResult(1).isSubset(a));
}

TEST(QMSyncJournalUpdater, no_pass_starts_while_sync_is_blocked)
{
    UpdaterFixture f;
    f.blocked = true;
    f.updater->syncJournals(true);
    // Checked straight after the call without waiting: a blocked call must not even queue an
    // operation.
    EXPECT_FALSE(f.updater->inProgress());
    EXPECT_EQ(f.updater->queue().operationCount(), 0);
}

TEST(QMSyncJournalUpdater, a_quiet_pass_completes_without_asking_for_entries)
{
    UpdaterFixture f;
    f.server.setHandler([](const testsupport::QMFakeRequest&) { return QMFakeReply::json(200, "[]"); });
    f.updater->syncJournals(false);
    const QStringList calls = f.delegate->waitForCompletion();
    // The completion report comes from inside the pass, so the pass may still be winding down when
    // the wait returns. The queue has to drain before inProgress and result are read.
    f.updater->queue().waitUntilAllOperationsAreFinished();
    // The exact list matters: "data" or "entries" in it would mean that an empty answer was taken
    // for a change.
    EXPECT_EQ(calls, QStringList { QStringLiteral("Journal") });
    EXPECT_FALSE(f.updater->inProgress());
    EXPECT_TRUE(f.updater->result().isEmpty());
}

TEST(QMSyncJournalUpdater, a_pulled_journal_is_saved_and_asks_for_an_entry_sync)
{
    UpdaterFixture f;
    f.server.setHandler([](const testsupport::QMFakeRequest& request) {
        // Only the journal list answers with a record. Other requests of the pass get an empty
        // list, so the pulled journal is the only news.
        if (request.path == "/api/v6/sync/journals")
            return QMFakeReply::json(200, R"([{"id":"A","name":"Garden","state":"active","hash":"h1"}])");
        return QMFakeReply::json(200, "[]");
    });
    f.updater->syncJournals(false);
    const QStringList calls = f.delegate->waitForCompletion();
    f.updater->queue().waitUntilAllOperationsAreFinished();
    // The order is part of the contract: received data is noted first, then entries are asked for,
    // and the end of the pass is reported last.
    EXPECT_EQ(calls, (QStringList { QStringLiteral("data"), QStringLiteral("entries"), QStringLiteral("Journal") }));
    // A new private context reads what was saved. The updater's own context would also show a
    // journal that was only pending.
    auto reader = f.store.newPrivateContext();
    reader->performAndWait(
        [&] { EXPECT_NE(QMJournal::journalWithSyncJournalID(QStringLiteral("A"), reader.get()), nullptr); });
}

TEST(QMSyncJournalUpdater, passes_asked_for_while_one_runs_make_one_more_pass_after_it)
{
    UpdaterFixture f;
    std::promise<void> inPass;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> requests { 0 };
    std::atomic<int> pulls { 0 };
    // Runs on the server's side while the test thread goes on, hence the atomic counters. Pulls
    // are counted apart from requests, because one pass may send several requests but fetches the
    // list once.
    f.server.setHandler([&](const testsupport::QMFakeRequest& request) {
        if (request.path == "/api/v6/sync/journals")
            ++pulls;
        // Only the very first request stops here. The counter also keeps set_value to a single
        // call, as a second one on the same promise would throw.
        if (requests++ == 0) {
            inPass.set_value();
            released.wait_for(std::chrono::seconds(30));
        }
        return QMFakeReply::json(200, "[]");
    });
    f.updater->syncJournals(false);
    // From this point the first pass is known to be waiting for its answer, so the next two calls
    // surely arrive while it runs.
    ASSERT_EQ(inPass.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Two callers while the first pass waits for the server: neither cuts it
    // short, and together they ask for one more pass.
    f.updater->syncJournals(false);
    f.updater->syncJournals(false);
    EXPECT_TRUE(f.updater->inProgress());
    release.set_value();
    {
        // waitForCompletion would return at the first "Journal", so this waits for two of them
        // with the delegate's own mutex and condition variable.
        std::unique_lock lock(f.delegate->mutex);
        f.delegate->changed.wait_for(
            lock, std::chrono::seconds(30), [&] { return f.delegate->calls.count(QStringLiteral("Journal")) >= 2; });
    }
    f.updater->queue().waitUntilAllOperationsAreFinished();
    std::lock_guard lock(f.delegate->mutex);
    // Three calls make two passes: the first runs to its end, and the two made meanwhile share the
    // second. Three entries would mean that each call got its own pass, one that a waiting request
    // was lost.
    EXPECT_EQ(f.delegate->calls.join(QLatin1Char(' ')).toStdString(), "Journal Journal");
    EXPECT_EQ(pulls.load(), 2);
    EXPECT_FALSE(f.updater->inProgress());
}

TEST(QMSyncJournalUpdater, a_failed_match_skips_the_rest_and_reports_the_error)
{
    UpdaterFixture f;
    // A journal with no server ID that has not been checked yet makes the pass begin with a match,
    // which is the request that then fails.
    f.journal(QStringLiteral("Fresh"), {}, false);
    f.server.setHandler([](const testsupport::QMFakeRequest&) { return QMFakeReply::errorDocument(500, 500, "down"); });
    f.updater->syncJournals(false);
    f.delegate->waitForCompletion();
    f.updater->queue().waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(f.updater->inProgress());
    ASSERT_EQ(f.server.requestCount(), 1); // the match only: no pull, no push
    EXPECT_EQ(f.server.requests()[0].path, "/api/sync/journals/matches");
    std::lock_guard lock(f.delegate->mutex);
    // The 500 is reported once, although several later steps of the pass are skipped because of
    // it.
    EXPECT_EQ(f.delegate->reportedErrors.size(), 1);
}

// Each case destroys the updater from inside a different report, on the thread that is making the
// report. The destructor must not wait for the running pass there, since the pass cannot go on
// until the report returns.
TEST(QMSyncJournalUpdater, the_last_owner_may_let_go_of_the_updater_inside_any_report_of_its_pass)
{
    struct Case {
        const char* name;
        const char* droppedAt;
        bool serverFails;
        bool pullsAJournal;
    };
    // The three cases reach their report by different routes: a refused match gives "errors", a
    // pulled journal gives "data", and empty answers leave only "Journal".
    const std::vector<Case> cases = {
        { "errors of a failed pass", "errors", true, false },
        { "data of a pass that pulled a journal", "data", false, true },
        { "the end of a quiet pass", "Journal", false, false },
    };
    for (const Case& c : cases) {
        UpdaterFixture f;
        // The case is captured by copy, so the handler does not depend on the loop variable.
        f.server.setHandler([c](const testsupport::QMFakeRequest& request) {
            if (c.serverFails)
                return QMFakeReply::errorDocument(500, 500, "down");
            if (c.pullsAJournal && request.path == "/api/v6/sync/journals")
                return QMFakeReply::json(200, R"([{"id":"A","name":"Garden","state":"active","hash":"h1"}])");
            return QMFakeReply::json(200, "[]");
        });
        // Without an unmatched journal there would be no match to refuse. With it, the failure
        // strikes at the first step of the pass.
        if (c.serverFails)
            f.journal(QStringLiteral("Fresh"), {}, false);
        std::promise<void> released;
        // Once the updater is gone, later reports return at the null check. That keeps reset and
        // set_value to one call each, even when the same word is reported again.
        f.delegate->onCall = [&f, &released, droppedAt = QString::fromLatin1(c.droppedAt)](const QString& call) {
            if (call != droppedAt || !f.updater)
                return;
            f.updater.reset(); // the owner lets go on the updater's own thread
            released.set_value();
        };
        f.updater->syncJournals(false);
        // A bound for an updater that waits for itself, not a timing check;
        // such an updater never returns, so the test cannot clean up after it.
        if (released.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the updater waited for the report that let it go";
            std::abort();
        }
        EXPECT_EQ(f.updater, nullptr) << c.name;
        // The callback refers to the fixture and the promise, both local to this round of the
        // loop. Waiting for the end of the pass lets the remaining reports arrive while they still
        // exist. The returned list is not compared.
        f.delegate->waitForCompletion();
    }
}

namespace qmsyncjournalupdater_test {

// The signed-in user's key in the shared key store, the way a device that
// has synced holds it.
class QMSyncJournalUpdaterKeys : public keychain_test::SharedKeychainTest {
protected:
    // The folder must exist before the key manager is pointed at it. The key folder and the
    // current user ID are process-wide settings, so each test sets its own.
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        const QString folder = QDir(testsupport::makeScratchDirectory(QStringLiteral("updater-keys")))
                                   .filePath(QStringLiteral("SyncKeys"));
        ASSERT_TRUE(QDir().mkpath(folder));
        CryptoKeyManagerObjC::setKeyStoreFolder(folder);
        QMUserIdentifierCache::shared().setCurrentUserID(QStringLiteral("u1"));
    }
    // Undoes SetUp in reverse order. Left in place, the user ID and the key folder would leak into
    // whichever test runs next in the process.
    void TearDown() override
    {
        QMUserIdentifierCache::shared().setCurrentUserID(std::nullopt);
        CryptoKeyManagerObjC::setKeyStoreFolder(QString());
        SharedKeychainTest::TearDown();
    }
};

} // namespace qmsyncjournalupdater_test

TEST_F(QMSyncJournalUpdaterKeys, a_pulled_journal_offered_to_the_user_is_taken_over_with_the_users_signature)
{
    const QByteArray userKeyPEM
        = CryptoKeyPair(encryption_test::freshKeyPair().release()).privateKeyPEMData().value_or(QByteArray());
    // The key is filed under the user ID that SetUp made current, so the updater can find it as
    // the user's own.
    const QMResult<CryptoKeyManager::KeyPair> userKey
        = CryptoKeyManager().importKeyPairForKeyUsage(CryptoKeyUsage::forUserID(QStringLiteral("u1")), userKeyPEM);
    // Two checks in one: the import must have succeeded, and the pair it returned must not be
    // null, since it is dereferenced below.
    ASSERT_TRUE(userKey && *userKey);
    // The previous owner's key is one the user's own key vouches for: here
    // the user's own, which the trust walk always counts.
    const QString ownerKey = QString::fromLatin1((*userKey)->publicKeyPEMData().value_or(QByteArray()));

    UpdaterFixture f;
    f.server.setHandler([](const testsupport::QMFakeRequest& request) {
        if (request.path == "/api/v6/sync/journals")
            return QMFakeReply::json(200, R"([{"id":"S1","name":"Shared","state":"active","hash":"h2"}])");
        return QMFakeReply::json(200, "[]");
    });
    // The journal is already linked to S1 before the pull, so the server's record meets a local
    // journal that carries the offer.
    f.journal(QStringLiteral("Shared"), QStringLiteral("S1"));
    f.onContext([&] {
        // The user's ID equals the cached current ID and the ID the offer is addressed to. All
        // three must agree for the offer to be this user's to accept.
        QMUser* user = QMUser::insertInManagedObjectContext(f.context.get());
        user->setUserID(QStringLiteral("u1"));
        QMJournal* journal = QMJournal::journalWithSyncJournalID(QStringLiteral("S1"), f.context.get());
        journal_sync_test::offerJournalToNextOwner(*journal, ownerKey, QStringLiteral("u1"));
        QMTestStore::save(*f.context);
    });

    f.updater->syncJournals(false);
    f.delegate->waitForCompletion();
    f.updater->queue().waitUntilAllOperationsAreFinished();
    std::optional<testsupport::QMFakeRequest> confirmation;
    // The confirmation is polled for even though the queue has drained, so it may also arrive
    // after the pass itself has ended.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const testsupport::QMFakeRequest& request : f.server.requests()) {
            if (request.path == "/api/shares/S1/transfer/confirm")
                confirmation = request;
        }
        return confirmation.has_value();
    })) << "the pull offers the transfer to the user's key";
    EXPECT_EQ(confirmation->method, "POST");
    const nlohmann::json body = nlohmann::json::parse(confirmation->body.toStdString());
    const QByteArray signature = QByteArray::fromBase64(
        QByteArray::fromStdString(body.at("previous_owner_public_key_signature_by_new_owner").get<std::string>()));
    // The signed message is the previous owner's public key as PEM text, byte for byte, and the
    // signer is the new owner. In this test both are the same key pair, so the user's key verifies
    // a signature over its own public half.
    EXPECT_TRUE(RSACryptor::initWithKey((*userKey)->key())->verifySignature(signature, ownerKey.toUtf8()));
}
