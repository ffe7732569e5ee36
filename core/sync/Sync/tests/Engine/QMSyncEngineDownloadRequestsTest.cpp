// Stored entry download requests become entry fetches: in batches, at most
// once every ten minutes, and never for revisions this build cannot apply.

#include "core/sync/Sync/Operations/QMSyncFetchEntryOperation.h"
#include "core/sync/Sync/tests/QMSyncEngineEntryWorkFixture.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"

#include <gtest/gtest.h>

namespace engine_test {

// Stores download requests, runs a round of the engine's processing and reads the fetch operations
// it put on the sync queue. SetUp() suspends that queue so the operations stay there to be
// inspected, and processAndTakeFetches() cancels them once read. Since no fetch succeeds, the
// stored requests remain for later rounds.
class QMSyncEngineDownloadRequests : public EntryWorkFixture {
protected:
    void SetUp() override
    {
        EntryWorkFixture::SetUp();
        // Fetches stay queued, so the test reads what was enqueued.
        host->syncQueue().setSuspended(true);
    }
    void TearDown() override
    {
        // Cancelled first, so that releasing the queue does not set the remaining fetches to work.
        host->syncQueue().cancelAllOperations();
        host->syncQueue().setSuspended(false);
        EntryWorkFixture::TearDown();
    }

    void storeRequest(const QString& journalID, const QString& entryID, const QString& flags = {})
    {
        QMEntryDownloadRequest* request = QMEntryDownloadRequest::insertInManagedObjectContext(&main());
        request->setJournalID(journalID);
        request->setEntryID(entryID);
        request->setFeatureFlagsString(flags);
        QMTestStore::save(main());
    }
    // Runs a round on the engine's context; the entries it enqueued since
    // the last call, sorted.
    QStringList processAndTakeFetches()
    {
        host->context().performAndWait([&] { parts->processEntryDownloadRequests(host->context()); });
        QStringList fetched;
        for (const std::shared_ptr<platform::Operation>& operation : host->syncQueue().operations()) {
            auto fetch = std::dynamic_pointer_cast<QMSyncFetchEntryOperation>(operation);
            // A suspended queue may still hold the fetches cancelled by an earlier call, and those
            // must not be counted again.
            if (fetch && !fetch->isCancelled())
                fetched.append(fetch->entryIdentifier().description());
        }
        host->syncQueue().cancelAllOperations();
        fetched.sort();
        return fetched;
    }
};

} // namespace engine_test

using namespace engine_test;

TEST_F(QMSyncEngineDownloadRequests, each_complete_request_is_fetched_unless_its_flags_are_unknown_here)
{
    struct Case {
        const char* entryID;
        const char* flags;
        bool fetched;
    };
    // The flags are read as hexadecimal. A bit unknown to this build holds the request back, as
    // with 1000, while text that is not a number, "zz", does not.
    const std::vector<Case> cases = {
        { "E-PLAIN", "", true },
        { "E-KNOWN", "1", true },
        { "E-TESTFLAG", "400", false }, // the developer test flag, off in this build
        { "E-FUTURE", "1000", false },
        { "E-NOT-HEX", "zz", true },
    };
    QStringList expected;
    for (const Case& c : cases) {
        storeRequest(QStringLiteral("J1"), QString::fromLatin1(c.entryID), QString::fromLatin1(c.flags));
        if (c.fetched)
            expected.append(QStringLiteral("J1/") + QString::fromLatin1(c.entryID));
    }
    // Neither of these two is complete, one lacking its entry ID and the other its journal ID, so
    // neither is added to the expected fetches.
    storeRequest(QStringLiteral("J1"), QString());
    storeRequest(QString(), QStringLiteral("E-NO-JOURNAL"));
    expected.sort();
    EXPECT_EQ(processAndTakeFetches(), expected);
}

TEST_F(QMSyncEngineDownloadRequests, a_round_waits_ten_minutes_after_the_last_one_that_enqueued)
{
    QMSyncLogCapture logs;
    EXPECT_TRUE(processAndTakeFetches().isEmpty());
    storeRequest(QStringLiteral("J1"), QStringLiteral("E1"));
    host->advanceClock(1);
    EXPECT_EQ(processAndTakeFetches(), QStringList { "J1/E1" }) << "a round that found nothing started no pause";

    // The pause is counted from the round that enqueued J1/E1: 599 seconds later is one too few,
    // and the next second makes the 600.
    host->advanceClock(599);
    EXPECT_TRUE(processAndTakeFetches().isEmpty());
    EXPECT_TRUE(logs.logged("Skipping processing download requests because we already processed some recently; we "
                            "want to give the existing ones time to clear out."));
    host->advanceClock(1);
    EXPECT_EQ(processAndTakeFetches(), QStringList { "J1/E1" }) << "the request stays until its fetch succeeds";
}
