// The journal push: creations, deletions and updates as the server sees
// them, and what each reply leaves locally.

#include "core/sync/Sync/Journals/QMSyncPushJournalsOperation.h"
#include "core/sync/Sync/tests/Journals/JournalSyncTestSupport.h"
#include "core/entities/Journals/QMJournalTombstone.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using journal_sync_test::SyncFixture;
using testsupport::QMFakeReply;

namespace qmsyncpushjournalsoperation_test {

// Runs the journal push against a scripted server and checks both sides of it. A test stores
// journals or tombstones through the fixture, queues a reply where a request is expected, and
// calls runPush, which starts one operation on the fixture's context and returns when it has
// finished. The test then compares the recorded requests with the operation's result, its errors
// and the stored objects. Replies have to be queued before runPush, and stored objects are read
// back inside f.onContext.
std::shared_ptr<QMSyncPushJournalsOperation> runPush(SyncFixture& f)
{
    auto operation = std::make_shared<QMSyncPushJournalsOperation>(f.context, f.session, f.crypto);
    operation->start();
    operation->waitUntilFinished();
    return operation;
}

// A body without a name yields an empty string, so the comparison fails with readable text; a body
// that is not a JSON object makes the parser throw.
std::string sentName(const testsupport::QMFakeRequest& request)
{
    return nlohmann::json::parse(request.body.toStdString()).value("name", std::string());
}

} // namespace qmsyncpushjournalsoperation_test

using namespace qmsyncpushjournalsoperation_test;

TEST(QMSyncPushJournals, a_checked_new_journal_is_created_and_takes_the_server_identity)
{
    SyncFixture f;
    f.journal(QStringLiteral("Travel"));
    f.journal(QStringLiteral("Unchecked"), {}, false); // the match has not looked yet
    f.server.enqueue(QMFakeReply::json(200, R"({"id":"S9","name":"Travel","hash":"h1"})"));

    auto operation = runPush(f);

    // Two journals are stored, yet one request is expected: the unchecked one must stay local. The
    // ASSERT also guards the requests()[0] reads that follow.
    ASSERT_EQ(f.server.requestCount(), 1);
    EXPECT_EQ(f.server.requests()[0].method, "POST");
    EXPECT_EQ(f.server.requests()[0].target(), "/api/v3/sync/journals");
    EXPECT_EQ(sentName(f.server.requests()[0]), "Travel");
    // Compared for equality, not with contains, so an additional error flag in the result would
    // fail here.
    EXPECT_EQ(operation->result(), JournalSyncResult::updatedLocalJournals());
    EXPECT_TRUE(operation->errors().isEmpty());
    EXPECT_EQ(f.onContext([&] {
        return QMJournal::existingJournalWithName(QStringLiteral("Travel"), *f.context)->syncJournalID();
    }),
        QStringLiteral("S9"));
}

TEST(QMSyncPushJournals, a_journal_that_wants_encryption_goes_up_sealed_or_not_at_all)
{
    SyncFixture f;
    QMJournal* journal = f.journal(QStringLiteral("Secret"));
    // The wish for encryption is saved before the push, so the operation meets it as stored state.
    f.onContext([&] {
        journal->setWantsEncryptionValue(true);
        QMTestStore::save(*f.context);
    });
    // No reply is queued for this first run because nothing may be sent: posting the plain name
    // after a failed sealing would disclose it.
    f.crypto->sealingFails = true;
    auto refused = runPush(f);
    EXPECT_EQ(f.server.requestCount(), 0);
    ASSERT_EQ(refused->errors().size(), 1);
    EXPECT_TRUE(QMSyncErrorIs(refused->errors()[0], QMSyncError::encryptionFailed));
    EXPECT_TRUE(refused->result().contains(JournalSyncResult::hasErrors()));

    // The same journal is pushed again. This works only if the refused run left it eligible for
    // creation, without a server identity.
    f.crypto->sealingFails = false;
    f.server.enqueue(QMFakeReply::json(200, R"({"id":"S2","name":"sealed:Secret"})"));
    runPush(f);
    // The count runs over the fixture's whole life: 0 from the refused run plus 1 from this one.
    ASSERT_EQ(f.server.requestCount(), 1);
    EXPECT_EQ(sentName(f.server.requests()[0]), "sealed:Secret");
    // The reply's name is opened before it is copied onto the journal.
    EXPECT_EQ(f.onContext([&] { return journal->name(); }), QStringLiteral("Secret"));
}

TEST(QMSyncPushJournals, a_journal_without_a_name_is_never_created)
{
    SyncFixture f;
    // Apart from its null name this journal is set up like "Travel" above, so the name alone
    // accounts for the missing request.
    f.journal(QString());
    auto operation = runPush(f);
    EXPECT_EQ(f.server.requestCount(), 0);
    ASSERT_EQ(operation->errors().size(), 1);
    EXPECT_TRUE(QMSyncErrorIs(operation->errors()[0], QMSyncError::missingRequiredInformation));
}

// One server status and what it must leave behind. The two flags are opposites in the rows below:
// either the tombstone goes or an error is recorded.
struct DeleteCase {
    const char* name;
    int status;
    bool tombstoneRemoved;
    bool errorRecorded;
};

class QMSyncPushJournalDeletes : public ::testing::TestWithParam<DeleteCase> { };

// 404 and 410 count as success because the server no longer has the journal, so nothing is left to
// delete. After 500 or 403 the deletion has not happened, and the tombstone is the local record
// that it is still owed.
const DeleteCase kDeleteCases[] = {
    { "ok", 200, true, false },
    { "no_content", 204, true, false },
    { "not_found", 404, true, false },
    { "gone", 410, true, false },
    { "server_error", 500, false, true },
    { "forbidden", 403, false, true },
};

TEST_P(QMSyncPushJournalDeletes, the_reply_decides_whether_the_tombstone_goes)
{
    const DeleteCase& c = GetParam();
    SyncFixture f;
    f.onContext([&] {
        // The slash in the ID is deliberate: it has to reach the server as %2F, otherwise "T/1"
        // would read as two path segments.
        QMJournalTombstone::insertInManagedObjectContext(f.context.get())->setSyncJournalID(QStringLiteral("T/1"));
        QMTestStore::save(*f.context);
    });
    f.server.enqueue(QMFakeReply::empty(c.status));

    auto operation = runPush(f);

    ASSERT_EQ(f.server.requestCount(), 1);
    EXPECT_EQ(f.server.requests()[0].method, "DELETE");
    EXPECT_EQ(f.server.requests()[0].target(), "/api/sync/journals/T%2F1");
    EXPECT_EQ(f.onContext([&] { return QMJournalTombstone::tombstonesInContext(*f.context)->size(); }),
        c.tombstoneRemoved ? 0 : 1);
    EXPECT_EQ(operation->errors().size(), c.errorRecorded ? 1 : 0);
    // Dropping a tombstone counts as a local change, so this flag follows tombstoneRemoved: set
    // for 204, absent for 500.
    EXPECT_EQ(operation->result().contains(JournalSyncResult::updatedLocalJournals()), c.tombstoneRemoved);
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, QMSyncPushJournalDeletes, ::testing::ValuesIn(kDeleteCases),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST(QMSyncPushJournals, a_tombstone_of_a_living_journal_is_dropped_without_a_request)
{
    SyncFixture f;
    f.journal(QStringLiteral("Alive"), QStringLiteral("S1"));
    f.onContext([&] {
        // The tombstone carries the same ID, S1, as the stored journal. A DELETE sent for it would
        // remove a journal that still exists locally.
        QMJournalTombstone::insertInManagedObjectContext(f.context.get())->setSyncJournalID(QStringLiteral("S1"));
        QMTestStore::save(*f.context);
    });
    runPush(f);
    EXPECT_EQ(f.server.requestCount(), 0);
    EXPECT_EQ(f.onContext([&] { return QMJournalTombstone::tombstonesInContext(*f.context)->size(); }), 0);
}

TEST(QMSyncPushJournals, an_accepted_update_clears_the_dirty_date)
{
    SyncFixture f;
    // Having the server ID S1 already is what makes this journal an update, sent with PUT to its
    // own path, instead of a creation.
    QMJournal* journal = f.journal(QStringLiteral("Work"), QStringLiteral("S1"));
    f.onContext([&] {
        // The date marks the journal as changed since the last push. Its value plays no part in
        // the checks; they look only at whether it is null afterwards.
        journal->setDirtyModificationDate(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        QMTestStore::save(*f.context);
    });
    f.server.enqueue(QMFakeReply::json(200, R"({"id":"S1","name":"Work on server"})"));

    auto operation = runPush(f);

    ASSERT_EQ(f.server.requestCount(), 1);
    EXPECT_EQ(f.server.requests()[0].method, "PUT");
    EXPECT_EQ(f.server.requests()[0].target(), "/api/v3/sync/journals/S1");
    EXPECT_EQ(operation->result(), JournalSyncResult::updatedLocalJournals());
    f.onContext([&] {
        EXPECT_TRUE(journal->dirtyModificationDate().isNull());
        // The reply's name differs from the one pushed, which shows that the server's version is
        // copied back.
        EXPECT_EQ(journal->name(), QStringLiteral("Work on server"));
    });
}

TEST(QMSyncPushJournals, a_refused_update_keeps_the_journal_dirty)
{
    SyncFixture f;
    QMJournal* journal = f.journal(QStringLiteral("Work"), QStringLiteral("S1"));
    f.onContext([&] {
        journal->setDirtyModificationDate(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        QMTestStore::save(*f.context);
    });
    f.server.enqueue(QMFakeReply::errorDocument(500, 500, "no"));
    auto operation = runPush(f);
    EXPECT_EQ(operation->errors().size(), 1);
    // The date has to survive the refusal, because it is what marks the local change as not yet
    // accepted.
    EXPECT_FALSE(f.onContext([&] { return journal->dirtyModificationDate().isNull(); }));
}
