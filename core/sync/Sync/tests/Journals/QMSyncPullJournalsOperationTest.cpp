// The journal pull: what the server's journal list creates, updates and
// deletes locally, and what a failed pull leaves untouched.

#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/sync/Sync/Journals/QMSyncPullJournalsOperation.h"
#include "core/sync/Sync/tests/Journals/JournalSyncTestSupport.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include <gtest/gtest.h>

using journal_sync_test::SyncFixture;
using testsupport::QMFakeReply;

namespace qmsyncpulljournalsoperation_test {

// Errors travel inside the returned result together with the flags, so callers need no separate
// error check.
JournalSyncResult runPull(SyncFixture& f)
{
    auto operation = std::make_shared<QMSyncPullJournalsOperation>(f.context, f.session, f.crypto);
    operation->start();
    operation->waitUntilFinished();
    return operation->result();
}

// Gives an empty string both when no cursor record exists and when the record is empty, so the
// tests treat the two as the same: nothing to ask after.
QString storedCursor(SyncFixture& f)
{
    return f.onContext([&] {
        QMSyncCursor* cursor = QMSyncCursor::cursor(QStringLiteral("journalSync"), *f.context);
        return cursor ? cursor->cursor() : QString();
    });
}

// Takes the place of the match that comes before a pull in a full pass. Without it, a journal
// created by one pull would hold the next one back, and no request would be sent.
void markAllChecked(SyncFixture& f)
{
    f.onContext([&] {
        for (QMJournal* journal : QMJournal::allJournalsInContext(*f.context))
            journal->setHasCheckedForRemoteJournalValue(true);
        QMTestStore::save(*f.context);
    });
}

} // namespace qmsyncpulljournalsoperation_test

using namespace qmsyncpulljournalsoperation_test;

TEST(QMSyncPullJournals, a_new_active_journal_is_created_with_its_hash_and_the_cursor_moves)
{
    SyncFixture f;
    // The reply covers several rules at once: the fake crypto opens "sealed:Garden" to "Garden",
    // and hideStreaks is stored inverted, so true becomes a false shouldBeIncludedInStreaks.
    f.server.enqueue(QMFakeReply::json(
        200, R"([{"id":"A","name":"sealed:Garden","state":"active","hash":"h1","cursor":"c1","hideStreaks":true}])"));

    const JournalSyncResult result = runPull(f);

    EXPECT_EQ(result, JournalSyncResult::updatedLocalJournals());
    EXPECT_EQ(f.server.requests()[0].path, "/api/v6/sync/journals");
    // With no cursor stored yet, the first request asks for the whole list and carries no query.
    EXPECT_TRUE(f.server.requests()[0].query.isEmpty());
    EXPECT_EQ(storedCursor(f), QStringLiteral("c1"));
    f.onContext([&] {
        QMJournal* journal = QMJournal::journalWithSyncJournalID(QStringLiteral("A"), f.context.get());
        ASSERT_NE(journal, nullptr);
        EXPECT_EQ(journal->name(), QStringLiteral("Garden"));
        EXPECT_FALSE(journal->shouldBeIncludedInStreaksValue());
        EXPECT_FALSE(journal->placeholderForEncryptedJournalValue());
        EXPECT_EQ(QMRemoteJournal::journalWithID(QStringLiteral("A"), *f.context, false)->lastKnownHash(),
            QStringLiteral("h1"));
    });

    // The next pass's match marks the new journal checked.
    markAllChecked(f);
    // The next pull asks after the stored cursor; the same hash changes nothing.
    f.server.enqueue(QMFakeReply::json(200, R"([{"id":"A","name":"Renamed","state":"active","hash":"h1"}])"));
    // The name differs but the hash is still h1. The stored hash decides, so the record is passed
    // over and the result stays empty.
    EXPECT_TRUE(runPull(f).isEmpty());
    EXPECT_EQ(f.server.requests()[1].target(), "/api/v6/sync/journals?cursor=c1");
    // The second reply names no cursor. The stored one must survive that, or the next pull would
    // start from the beginning.
    EXPECT_EQ(storedCursor(f), QStringLiteral("c1"));

    // A new hash applies the attributes.
    f.server.enqueue(QMFakeReply::json(200, R"([{"id":"A","name":"Renamed","state":"active","hash":"h2"}])"));
    EXPECT_EQ(runPull(f), JournalSyncResult::updatedLocalJournals());
    EXPECT_EQ(
        f.onContext([&] { return QMJournal::journalWithSyncJournalID(QStringLiteral("A"), f.context.get())->name(); }),
        QStringLiteral("Renamed"));
}

TEST(QMSyncPullJournals, a_journal_without_its_key_becomes_an_encrypted_placeholder)
{
    SyncFixture f;
    f.crypto->missingKey.insert(QStringLiteral("A"));
    f.server.enqueue(QMFakeReply::json(200, R"([{"id":"A","name":"c2VhbGVk","state":"active","hash":"h1"}])"));

    EXPECT_EQ(runPull(f), JournalSyncResult::updatedLocalJournals());
    f.onContext([&] {
        QMJournal* journal = QMJournal::journalWithSyncJournalID(QStringLiteral("A"), f.context.get());
        ASSERT_NE(journal, nullptr);
        // The name cannot be opened without the key, so the placeholder's name is built from the
        // server ID, A, and not from the sealed text.
        EXPECT_EQ(journal->name(), QStringLiteral("Encrypted Journal A"));
        EXPECT_TRUE(journal->placeholderForEncryptedJournalValue());
        EXPECT_TRUE(journal->wantsEncryptionValue());
        QMRemoteJournal* remote = QMRemoteJournal::journalWithID(QStringLiteral("A"), *f.context, false);
        ASSERT_NE(remote, nullptr);
        // h1 is deliberately not remembered for a placeholder. Had it been stored, the same h1
        // arriving after the key would look like no change, and the placeholder would stay for
        // good.
        EXPECT_TRUE(remote->lastKnownHash().isEmpty());
    });

    // Once the key is here, the same hash still replaces the placeholder.
    markAllChecked(f);
    f.crypto->missingKey.clear();
    f.server.enqueue(QMFakeReply::json(200, R"([{"id":"A","name":"Garden","state":"active","hash":"h1"}])"));
    EXPECT_EQ(runPull(f), JournalSyncResult::updatedLocalJournals());
    f.onContext([&] {
        QMJournal* journal = QMJournal::journalWithSyncJournalID(QStringLiteral("A"), f.context.get());
        EXPECT_EQ(journal->name(), QStringLiteral("Garden"));
        EXPECT_FALSE(journal->placeholderForEncryptedJournalValue());
    });
}

struct ListCase {
    const char* name;
    QByteArray list;
    bool expectChange;
    bool expectLocalA; // journal "A" (present before the pull) still exists
    bool expectB; // a journal "B" exists afterwards
};

class QMSyncPullJournalsTable : public ::testing::TestWithParam<ListCase> { };

// A removed state acts only on a journal that is present: "deleted" and "merged" both drop A,
// while "deleted" for the absent B changes nothing. A record with an unknown state, no state or no
// name is passed over without an error, and the nameless one stays unapplied even though h9 is a
// new hash.
const ListCase kListCases[] = {
    { "deleted_removes_the_local_copy", R"([{"id":"A","name":"x","state":"deleted"}])", true, false, false },
    { "merged_removes_the_local_copy", R"([{"id":"A","name":"x","state":"merged"}])", true, false, false },
    { "deleted_without_local_copy_does_nothing", R"([{"id":"B","name":"x","state":"deleted"}])", false, true, false },
    { "unexpected_state_is_left_out", R"([{"id":"B","name":"x","state":"frozen"}])", false, true, false },
    { "missing_state_is_left_out", R"([{"id":"B","name":"x"}])", false, true, false },
    { "tombstoned_active_journal_is_not_created_again", R"([{"id":"T","name":"x","state":"active"}])", false, true,
        false },
    { "nameless_record_never_applies", R"([{"id":"A","state":"active","hash":"h9"}])", false, true, false },
    { "empty_list_changes_nothing", R"([])", false, true, false },
};

TEST_P(QMSyncPullJournalsTable, applies_each_state_as_expected)
{
    const ListCase& c = GetParam();
    SyncFixture f;
    // Linked to A, and so not a reason to hold the pull back. It is the local copy that the rows
    // delete or leave alone.
    f.journal(QStringLiteral("Alpha"), QStringLiteral("A"));
    f.onContext([&] {
        // The tombstone for T is present in every row, so each row also shows that T stays away;
        // only one row has the server offer it as active.
        QMJournalTombstone::insertInManagedObjectContext(f.context.get())->setSyncJournalID(QStringLiteral("T"));
        QMTestStore::save(*f.context);
    });
    f.server.enqueue(QMFakeReply::json(200, c.list));

    const JournalSyncResult result = runPull(f);

    // An empty expected result also rules out errors, since an error would set its own flag.
    EXPECT_EQ(result, c.expectChange ? JournalSyncResult::updatedLocalJournals() : JournalSyncResult());
    auto reader = f.store.newPrivateContext();
    reader->performAndWait([&] {
        EXPECT_EQ(QMJournal::journalWithSyncJournalID(QStringLiteral("A"), reader.get()) != nullptr, c.expectLocalA);
        EXPECT_EQ(QMJournal::journalWithSyncJournalID(QStringLiteral("B"), reader.get()) != nullptr, c.expectB);
        EXPECT_EQ(QMJournal::journalWithSyncJournalID(QStringLiteral("T"), reader.get()), nullptr);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, QMSyncPullJournalsTable, ::testing::ValuesIn(kListCases),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(QMSyncPullJournals, an_unmatched_local_journal_holds_the_pull_back)
{
    SyncFixture f;
    f.journal(QStringLiteral("Fresh"), {}, false);
    // Holding back is not a failure: the result is empty, with no error flag. Pulling now could
    // create a second copy of a journal that the match would have linked to Fresh.
    EXPECT_TRUE(runPull(f).isEmpty());
    EXPECT_EQ(f.server.requestCount(), 0);
}

TEST(QMSyncPullJournals, a_failed_step_keeps_the_cursor_and_reports_the_error)
{
    SyncFixture f;
    // Not the same as a missing key: a missing key leads to a placeholder, while data that a
    // present key cannot open fails the step.
    f.crypto->undecryptable.insert(QStringLiteral("B")); // 14 on create is an error
    f.server.enqueue(QMFakeReply::json(200, R"([{"id":"B","name":"x","state":"active","cursor":"c5"}])"));
    const JournalSyncResult result = runPull(f);
    ASSERT_TRUE(result.contains(JournalSyncResult::hasErrors()));
    ASSERT_EQ(result.errors().size(), 1);
    EXPECT_TRUE(QMSyncErrorIs(result.errors()[0], QMSyncError::decryptionFailed));
    // c5 came with the failed record and must not be stored. Moving on to it would make the next
    // pull ask only for later changes, and B would never be offered again.
    EXPECT_TRUE(storedCursor(f).isEmpty());
}

TEST(QMSyncPullJournals, a_refused_list_fails_with_the_server_error)
{
    SyncFixture f;
    f.server.enqueue(QMFakeReply::errorDocument(503, 503, "later"));
    const JournalSyncResult result = runPull(f);
    // Equality looks at the flags alone, so this also shows that nothing local was marked as
    // updated.
    EXPECT_EQ(result, JournalSyncResult::hasErrors());
    EXPECT_EQ(result.errors().size(), 1);
}
