// The journal match: which server journal a never-synced local journal
// adopts, and what a failed or deferred match leaves behind.

#include "core/sync/Sync/Journals/QMSyncMatchJournalsOperation.h"
#include "core/sync/Sync/tests/Journals/JournalSyncTestSupport.h"
#include "core/entities/Journals/QMJournalTombstone.h"

#include <gtest/gtest.h>

using journal_sync_test::SyncFixture;
using testsupport::QMFakeReply;

namespace qmsyncmatchjournalsoperation_test {

struct MatchCase {
    const char* name;
    bool secondLinkedJournal; // another syncing journal exists
    QByteArray reply; // the server's match records
    bool serverJournalTombstoned;
    bool keyMissing;
    QString expectedSyncID; // empty: not adopted
    bool expectedChecked;
    std::optional<QMSyncError> expectedError;
};

// Starts the operation directly, without a queue, and waits for its end. No value means that the
// match succeeded, whether or not a journal was adopted.
std::optional<QMError> runMatch(SyncFixture& f)
{
    auto operation = std::make_shared<QMSyncMatchJournalsOperation>(f.context, f.crypto, f.session);
    operation->start();
    operation->waitUntilFinished();
    return operation->error();
}

class QMSyncMatchJournalsTable : public ::testing::TestWithParam<MatchCase> { };

// The first and third rows show how the choice works. Both offer S1 under a different name with 0
// matches out of 9. As the only journal, Travel takes S1 all the same; with a second, linked
// journal present it takes nothing and is just marked checked. In the fourth row a total of 0 is
// enough, since both sides are empty. The last two rows share a missing key: 0 matches gives an
// error and leaves the journal unchecked, while 2 matches adopt S1 without one.
const MatchCase kMatchCases[] = {
    { "single_empty_journal_takes_the_best_candidate", false,
        R"([{"journal":{"id":"S1","name":"Elsewhere"},"matches":0,"total":9}])", false, false, "S1", true, {} },
    { "name_matches_ignoring_case", true, R"([{"journal":{"id":"S1","name":"TRAVEL"},"matches":0,"total":9}])", false,
        false, "S1", true, {} },
    { "no_partner_marks_checked", true, R"([{"journal":{"id":"S1","name":"Other"},"matches":0,"total":9}])", false,
        false, "", true, {} },
    { "empty_local_takes_empty_remote", true, R"([{"journal":{"id":"S1","name":"Other"},"matches":0,"total":0}])",
        false, false, "S1", true, {} },
    { "tombstoned_server_journal_is_never_taken", false,
        R"([{"journal":{"id":"S1","name":"Travel"},"matches":3,"total":9}])", true, false, "", true, {} },
    { "missing_key_without_partner_stays_unchecked", true,
        R"([{"journal":{"id":"S1","name":"Other"},"matches":0,"total":9}])", false, true, "", false,
        QMSyncError::encryptionKeyNotFound },
    { "missing_key_with_matches_adopts_without_error", true,
        R"([{"journal":{"id":"S1","name":"x"},"matches":2,"total":9}])", false, true, "S1", true, {} },
};

} // namespace qmsyncmatchjournalsoperation_test

using namespace qmsyncmatchjournalsoperation_test;

TEST_P(QMSyncMatchJournalsTable, adopts_at_most_the_right_server_journal)
{
    const MatchCase& c = GetParam();
    SyncFixture f;
    // Travel has neither a server ID nor entries, so the name and the server's own counts are all
    // a match can go by.
    f.journal(QStringLiteral("Travel"), {}, false);
    // Its only effect on the match is that Travel is no longer the single journal.
    if (c.secondLinkedJournal)
        f.journal(QStringLiteral("Linked"), QStringLiteral("L1"), false);
    // The tombstone has to be saved before the match runs, as it is what rules S1 out even with a
    // matching name and 3 matches.
    if (c.serverJournalTombstoned) {
        f.onContext([&] {
            QMJournalTombstone::insertInManagedObjectContext(f.context.get())->setSyncJournalID(QStringLiteral("S1"));
            QMTestStore::save(*f.context);
        });
    }
    if (c.keyMissing)
        f.crypto->missingKey.insert(QStringLiteral("S1"));
    // Queued before the run, because runMatch does not return until the operation has its answer.
    f.server.enqueue(QMFakeReply::json(200, c.reply));

    const std::optional<QMError> error = runMatch(f);

    ASSERT_EQ(f.server.requestCount(), 1);
    EXPECT_EQ(f.server.requests()[0].target(), "/api/sync/journals/matches?includeEncrypted=true");
    EXPECT_TRUE(f.server.requests()[0].body.isEmpty()); // no entries, no keys
    // Presence is compared first, so an unexpected error and a missing one both fail; the code is
    // compared only when both sides have an error.
    EXPECT_EQ(error.has_value(), c.expectedError.has_value());
    if (error && c.expectedError) {
        EXPECT_TRUE(QMSyncErrorIs(*error, *c.expectedError)) << error->description().toStdString();
    }
    // The result was saved: a fresh context sees it.
    auto reader = f.store.newPrivateContext();
    reader->performAndWait([&] {
        QMJournal* travel = QMJournal::existingJournalWithName(QStringLiteral("Travel"), *reader);
        // A fatal check inside a lambda leaves only the lambda, which is enough to protect the
        // lines below from a null journal.
        ASSERT_NE(travel, nullptr);
        // An unset ID equals the empty string in the table, as Qt treats a null and an empty
        // QString as equal.
        EXPECT_EQ(travel->syncJournalID(), c.expectedSyncID);
        EXPECT_EQ(travel->hasCheckedForRemoteJournalValue(), c.expectedChecked);
        // The linked journal is marked checked in every row that has one, even where the missing
        // key leaves Travel unchecked.
        if (c.secondLinkedJournal) {
            EXPECT_TRUE(QMJournal::existingJournalWithName(QStringLiteral("Linked"), *reader)
                            ->hasCheckedForRemoteJournalValue());
        }
    });
}

// GoogleTest allows only letters, digits and underscores in these names, so a new row's name has
// to keep to them.
INSTANTIATE_TEST_SUITE_P(Cases, QMSyncMatchJournalsTable, ::testing::ValuesIn(kMatchCases),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(QMSyncMatchJournals, linked_journals_are_marked_checked_without_a_request)
{
    SyncFixture f;
    f.journal(QStringLiteral("Linked"), QStringLiteral("L1"), false);
    // No reply is queued, because a journal that already has a server ID has nothing to ask about.
    EXPECT_FALSE(runMatch(f).has_value());
    EXPECT_EQ(f.server.requestCount(), 0);
    EXPECT_TRUE(f.onContext([&] {
        return QMJournal::journalWithSyncJournalID(QStringLiteral("L1"), f.context.get())
            ->hasCheckedForRemoteJournalValue();
    }));
}

TEST(QMSyncMatchJournals, a_journal_being_imported_defers_the_match)
{
    SyncFixture f;
    QMJournal* journal = f.journal(QStringLiteral("Travel"), {}, false);
    f.onContext([&] {
        // The flag is saved, not just set, so the match finds it in the store as well. It stands
        // for a journal whose content is still changing and cannot be compared yet.
        journal->setImportingValue(true);
        QMTestStore::save(*f.context);
    });
    const std::optional<QMError> error = runMatch(f);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(QMSyncErrorIs(*error, QMSyncError::journalImportInProgress));
    // The delay is decided before anything is sent, so no answer about a half-imported journal can
    // be acted on.
    EXPECT_EQ(f.server.requestCount(), 0);
}

TEST(QMSyncMatchJournals, a_refused_request_fails_and_leaves_the_journal_unchecked)
{
    SyncFixture f;
    f.journal(QStringLiteral("Travel"), {}, false);
    f.server.enqueue(QMFakeReply::errorDocument(500, 500, "broken"));
    ASSERT_TRUE(runMatch(f).has_value());
    // A journal marked checked without an answer would look like one with no partner on the
    // server. Unchecked, it goes on holding the pull back until a match succeeds.
    EXPECT_FALSE(f.onContext([&] {
        return QMJournal::existingJournalWithName(QStringLiteral("Travel"), *f.context)
            ->hasCheckedForRemoteJournalValue();
    }));
}
