// The engine's default collaborators: which real ones the factory makes,
// the journal updater's poll registration, and the user-key results as the
// engine reads them.

#include "core/sync/Sync/Engine/QMSyncEngineCollaboratorAdapters.h"
#include "core/sync/Sync/Requests/QMSyncRequestsProcessor.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/sync/Sync/Engine/QMSyncEngineParts.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

namespace engine_adapters_test {

// Checks the adapters through which the engine reaches its feed puller, journal updater, deferred
// items, user keys and request processor. The fixture supplies the store, crypto service, session
// and notification center that the factory's inputs need, and its tests cast what the factory
// returns to the class they expect. The two updater tests keep the updater's pass queue suspended,
// so a started pass can be counted without running; they cancel and release the queue before they
// end. The user-key test needs no fixture, as it calls a static conversion.
const QString kPollNow = QStringLiteral("QMNetServicesPollNowNotification");

class QMSyncEngineCollaboratorAdapters : public ::testing::Test {
protected:
    // The context is passed both as the object and as its shared pointer, and the two lambdas give
    // fixed answers, false and null.
    QMSyncEngineCollaboratorFactory::Inputs inputs()
    {
        return { session, store.coordinator(), *context, context, queue, crypto, {}, {}, nullptr, center,
            [] { return false; }, [] { return nullptr; }, nullptr, nullptr };
    }

    // Declared before the context and the crypto service that are built from it, so it is
    // destroyed after them.
    QMTestStore store;
    std::shared_ptr<QMManagedObjectContext> context
        = std::shared_ptr<QMManagedObjectContext>(store.newPrivateContext());
    platform::OperationQueue queue { QStringLiteral("adapters") };
    std::shared_ptr<QMSyncCryptoService> crypto
        = std::make_shared<QMSyncCryptoService>(store.coordinator(), std::make_shared<crypto_test::MemoryKeyStore>());
    platform::NotificationCenter center;
    QMWebSession session { QUrl(QStringLiteral("https://127.0.0.1:9")), QMWebAuthToken { "ada", "t1", {} } };
    QMSyncEngineCollaboratorFactory factory;
};

} // namespace engine_adapters_test

using namespace engine_adapters_test;

TEST_F(QMSyncEngineCollaboratorAdapters, the_default_factory_makes_the_real_collaborators)
{
    const QMSyncEngineCollaboratorFactory::Inputs in = inputs();
    // The factory returns interfaces, so the cast shows which class stands behind each one;
    // another class would give null.
    EXPECT_NE(std::dynamic_pointer_cast<QMSyncEngineFeedPullerAdapter>(factory.makeFeedPuller(in)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QMSyncEngineJournalUpdaterAdapter>(factory.makeJournalUpdater(in)), nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<QMSyncEngineDeferredItemsAdapter>(factory.makeDeferredItemsProcessor(in)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QMSyncEngineUserKeyFetcherAdapter>(factory.makeUserKeyFetcher(in)), nullptr);
    const std::shared_ptr<QMSyncEngineRequestsProcessing> requests = factory.makeSyncRequestsProcessor(in);
    ASSERT_NE(std::dynamic_pointer_cast<QMSyncRequestsProcessor>(requests), nullptr);
    EXPECT_FALSE(requests->isRunning()) << "a new processor waits for the engine's start";
}

TEST_F(QMSyncEngineCollaboratorAdapters, the_updater_answers_polls_only_while_it_observes_them_and_after_a_cancel)
{
    auto updater = std::dynamic_pointer_cast<QMSyncEngineJournalUpdaterAdapter>(factory.makeJournalUpdater(inputs()));
    ASSERT_NE(updater, nullptr);
    platform::OperationQueue& passes = updater->updater().queue();
    // A suspended queue holds a started pass as a waiting operation, so the operation count tells
    // whether a pass was started.
    passes.setSuspended(true);

    struct Step {
        const char* name;
        // The calls made, in order, before the poll is posted. The last one decides: { true, false
        // } ends unobserved, { true, false, true } observed.
        std::vector<bool> observes;
        bool pollStartsPass;
    };
    const std::vector<Step> steps = {
        { "never observed", {}, false },
        { "observing", { true }, true },
        { "observing twice", { true, true }, true },
        { "observed, then not", { true, false }, false },
        { "again after stopping", { true, false, true }, true },
    };
    for (const Step& step : steps) {
        for (bool observes : step.observes)
            updater->setObservesPollNotifications(observes);
        // As the engine's stop() does: the cancelled pass is over.
        updater->cancelAllOperations();
        // The cancelled operations leave the queue only when it runs, so it is released for the
        // wait and suspended again before the poll.
        passes.setSuspended(false);
        passes.waitUntilAllOperationsAreFinished();
        passes.setSuspended(true);
        // A pass left over from the step before would blur the count below, which must come from
        // this step's poll alone.
        ASSERT_FALSE(updater->updater().inProgress()) << step.name;
        center.post(kPollNow);
        // Read straight after post() returns, with no wait: the updater has to have queued its
        // pass by then.
        EXPECT_EQ(passes.operationCount() > 0, step.pollStartsPass) << step.name;
        EXPECT_EQ(updater->observesPollNotifications(), step.pollStartsPass) << step.name;
        EXPECT_EQ(updater->updater().observesPollNotifications(), step.pollStartsPass) << step.name;
        // The steps share one updater, so each hands it on unobserved; otherwise "never observed"
        // would hold only as the first row.
        updater->setObservesPollNotifications(false);
    }
    updater->cancelAllOperations();
    passes.setSuspended(false);
    passes.waitUntilAllOperationsAreFinished();
}

TEST_F(QMSyncEngineCollaboratorAdapters, a_cursor_reset_deletes_the_journal_cursor_and_starts_a_pass)
{
    auto updater = std::dynamic_pointer_cast<QMSyncEngineJournalUpdaterAdapter>(factory.makeJournalUpdater(inputs()));
    ASSERT_NE(updater, nullptr);
    platform::OperationQueue& passes = updater->updater().queue();
    passes.setSuspended(true);
    QMManagedObjectContext& main = store.mainContext();
    main.performAndWait([&] {
        QMSyncCursor* cursor = QMSyncCursor::insertInManagedObjectContext(&main);
        cursor->setName(QStringLiteral("journalSync"));
        cursor->setCursor(QStringLiteral("17"));
    });
    // The cursor has to be in the store, since both the reset and the check below look for it from
    // outside this context's unsaved changes.
    QMTestStore::save(main);

    const auto cursorKept = [&] {
        // A new context for each look reads what was saved, not an object that the main context
        // still holds.
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        bool kept = false;
        reader->performAndWait([&] { kept = QMSyncCursor::cursor(QStringLiteral("journalSync"), *reader) != nullptr; });
        return kept;
    };
    // Without this check the expectation after the reset would also pass if the cursor had never
    // been stored.
    ASSERT_TRUE(cursorKept());
    updater->resetJournalSyncCursor();
    // There is no wait in between: the deletion is saved by the time resetJournalSyncCursor()
    // returns, ahead of the pass it starts.
    EXPECT_FALSE(cursorKept());
    EXPECT_GT(passes.operationCount(), 0) << "no journal pass was started";

    // Cancelled before the queue is released, so the pass that was only meant to be counted does
    // not do its work.
    updater->cancelAllOperations();
    passes.setSuspended(false);
    passes.waitUntilAllOperationsAreFinished();
}

TEST(QMSyncEngineUserKeyResults, the_fetchers_results_reach_the_engine_with_their_kind_and_error)
{
    using Fetched = QMUserKeyFetcher::UserKeyResult;
    using Kind = QMUserKeyResult::Kind;
    const std::shared_ptr<CryptoKeyPair> pair = crypto_test::newPair();
    struct Case {
        const char* name;
        Fetched fetched;
        Kind kind;
        bool masterKeyDoesNotOpen;
    };
    // Three rows arrive as Kind::error, but only decryptionFailed means that the master key does
    // not open the user key. A missing key or a server error 500 must not be taken for that.
    const std::vector<Case> cases = {
        { "existing", Fetched::existing(pair), Kind::existingKey, false },
        { "downloaded", Fetched::downloaded(pair), Kind::downloadedNewKey, false },
        { "none on the account", Fetched::noKey(), Kind::noKeyOnAccount, false },
        { "does not open", Fetched::failure(QMSyncErrorMake(QMSyncError::decryptionFailed)), Kind::error, true },
        { "key not found", Fetched::failure(QMSyncErrorMake(QMSyncError::encryptionKeyNotFound)), Kind::error, false },
        { "server error", Fetched::failure(QMError(QMWebErrorDomain, QMWebErrorCode(500))), Kind::error, false },
    };
    for (const Case& c : cases) {
        const QMUserKeyResult result = QMSyncEngineUserKeyFetcherAdapter::engineResult(c.fetched);
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(result.masterKeyDoesNotOpenUserKey(), c.masterKeyDoesNotOpen) << c.name;
        // The engine's result and the fetcher's answer the same question separately, so the two
        // are compared to keep them in step.
        EXPECT_EQ(result.masterKeyDoesNotOpenUserKey(), c.fetched.masterKeyDoesNotOpenUserKey()) << c.name;
        if (c.kind == Kind::error) {
            // An assertion, because the lines below read the error; the conversion must keep both
            // its domain and its code.
            ASSERT_TRUE(result.error.has_value()) << c.name;
            EXPECT_EQ(result.error->domain(), c.fetched.error->domain()) << c.name;
            EXPECT_EQ(result.error->code(), c.fetched.error->code()) << c.name;
        }
    }
}
