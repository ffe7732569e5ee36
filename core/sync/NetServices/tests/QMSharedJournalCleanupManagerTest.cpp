// Shared journals left behind by a signed-out account are removed; personal
// journals and a signed-in account's journals stay.

#include "core/sync/NetServices/QMSharedJournalCleanupManager.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Users/QMUser.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

namespace shared_journal_cleanup_test {

// Runs the cleanup manager on the main context of a test store and records the log. Signed in or
// out is decided by the store's content: a store without a user row counts as signed out.
class QMSharedJournalCleanupManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logger = std::make_shared<testsupport::RecordingLogger>();
        // Loggers are registered through static calls and so outlive a single test. TearDown has
        // to remove this one, or lines from later tests would still reach it.
        platform::Log::addLogger(logger);
    }
    void TearDown() override { platform::Log::removeLogger(logger); }

    // Inserts a journal without saving it. The tests save before they call the manager, so a later
    // check that the context has no changes speaks for the manager's own work.
    QMJournal* journal(const QString& name, bool shared)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(name);
        journal->setJournalType(shared ? QMJournalType::shared : QMJournalType::personal);
        return journal;
    }

    QStringList journalNames()
    {
        QStringList names;
        for (QMJournal* journal : QMJournal::allJournalsInContext(store.mainContext()))
            names.append(journal->name());
        // Sorting makes the comparison independent of fetch order, so expected names must be
        // written in sorted order, such as Changed before Unsent.
        names.sort();
        return names;
    }

    QStringList cleanupLines() const
    {
        // Flushing first makes sure that lines logged so far have reached the recorder before they
        // are read.
        platform::Log::flush();
        QStringList lines;
        for (const platform::LogMessage& message : logger->messages()) {
            // The prefix keeps lines logged by the store and other code out, which lets the tests
            // check an exact number of cleanup lines.
            if (message.message.startsWith(QStringLiteral("Shared Journal Cleanup")))
                lines.append(message.message);
        }
        return lines;
    }

    QMTestStore store;
    std::shared_ptr<testsupport::RecordingLogger> logger;
};

TEST_F(QMSharedJournalCleanupManagerTest, signed_out_store_loses_its_shared_journals_only)
{
    journal("Mine", false);
    journal("Ours", true);
    journal("Theirs", true);
    QMTestStore::save(store.mainContext());
    QMSharedJournalCleanupManager manager(store.mainContext());
    EXPECT_TRUE(manager.shouldRemoveSharedJournals());

    manager.removeSharedJournalsIfNeeded();

    // The manager has to save its deletions itself; nothing may be left pending in the context.
    EXPECT_FALSE(store.mainContext().hasChanges());
    EXPECT_EQ(journalNames(), QStringList { "Mine" });
    // The answer follows the current content of the store, so it turns false once the shared
    // journals are gone.
    EXPECT_FALSE(manager.shouldRemoveSharedJournals());
    // Asserted, because the checks below index into the list.
    ASSERT_EQ(cleanupLines().size(), 2) << cleanupLines().join('\n').toStdString();
    EXPECT_EQ(cleanupLines()[0],
        "Shared Journal Cleanup: Found 2 shared journals on logged out user.  Attempting to remove them");
    // Only the start is compared; the names that follow are left out, so their order is not fixed
    // here.
    EXPECT_TRUE(cleanupLines()[1].startsWith(
        "Shared Journal Cleanup: Successfully removed 2 shared journals on logged out user: "))
        << cleanupLines()[1].toStdString();
}

TEST_F(QMSharedJournalCleanupManagerTest, a_shared_journal_with_entries_not_uploaded_survives_and_the_log_names_both)
{
    // No user row: the store lost it. "Sent" has only entries the server
    // holds; "Unsent" one it never had, "Changed" one changed since.
    setMakesAutomatedChanges(store.mainContext(), true); // keeps the change identifiers as set here
    QMJournal* sent = journal("Sent", true);
    sent->setSyncJournalID(QStringLiteral("J-sent"));
    QMJournal* unsent = journal("Unsent", true);
    unsent->setSyncJournalID(QStringLiteral("J-unsent"));
    QMJournal* changed = journal("Changed", true);
    changed->setSyncJournalID(QStringLiteral("J-changed"));
    // Adds an entry to a journal, with or without a server copy. An entry counts as uploaded when
    // its change identifier equals that of its remote entry. So c-1 against c-1 is uploaded, c-5
    // against c-4 was edited since, and an empty remote identifier means no remote entry is made
    // at all.
    const auto entryIn
        = [&](QMJournal* in, const QString& text, const QString& changeID, std::optional<QString> remoteChangeID) {
              QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
              entry->setJournal(in);
              entry->setMarkdownText(text);
              entry->setChangeID(changeID);
              if (remoteChangeID) {
                  QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&store.mainContext());
                  remote->setChangeID(*remoteChangeID);
                  entry->setRemoteEntry(remote);
              }
          };
    entryIn(sent, "uploaded", "c-1", QStringLiteral("c-1"));
    // This journal mixes an uploaded entry with one that was not. A single entry missing from the
    // server is enough to keep the whole journal, the uploaded entry included.
    entryIn(unsent, "uploaded too", "c-2", QStringLiteral("c-2"));
    entryIn(unsent, "LOST unless kept", "c-3", std::nullopt);
    entryIn(changed, "edited after upload", "c-5", QStringLiteral("c-4"));
    QMTestStore::save(store.mainContext());
    // Switched back once the chosen identifiers are saved, so the cleanup runs on a context in its
    // ordinary mode.
    setMakesAutomatedChanges(store.mainContext(), false);
    // Read before the cleanup, which deletes this journal; the object must not be used afterwards.
    const QString sentName = sent->hashedName();
    const QString unsentName = unsent->hashedName();

    QMSharedJournalCleanupManager manager(store.mainContext());
    EXPECT_TRUE(manager.shouldRemoveSharedJournals());
    manager.removeSharedJournalsIfNeeded();

    EXPECT_FALSE(store.mainContext().hasChanges());
    EXPECT_EQ(journalNames(), (QStringList { "Changed", "Unsent" }));
    platform::FetchRequest request = QMEntry::fetchRequest();
    // Four entries were made and the one in Sent goes with its journal, leaving two in Unsent and
    // one in Changed. A failed count becomes -1 and fails the check.
    EXPECT_EQ(store.mainContext().countForFetchRequest(request).valueOr(-1), 3);
    // Shared journals are still present, yet the answer is false. The check has to look at entries
    // and not just at journal type, or the cleanup would be asked for again with nothing to
    // remove.
    EXPECT_FALSE(manager.shouldRemoveSharedJournals()) << "what is left holds entries not uploaded";

    const QString lines = cleanupLines().join('\n');
    // The log identifies journals by their hashed name, so the expected text is built from that
    // and not from the title.
    EXPECT_TRUE(lines.contains("Successfully removed 1 shared journals on logged out user: '" + sentName))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains("Kept shared journal '" + unsentName)) << lines.toStdString();
}

TEST_F(QMSharedJournalCleanupManagerTest, nothing_happens_while_signed_in_or_without_shared_journals)
{
    journal("Mine", false);
    QMTestStore::save(store.mainContext());
    QMSharedJournalCleanupManager manager(store.mainContext());
    // Still signed out at this point: the answer is false because the one journal is personal.
    EXPECT_FALSE(manager.shouldRemoveSharedJournals());
    manager.removeSharedJournalsIfNeeded();
    EXPECT_EQ(journalNames(), QStringList { "Mine" });

    // A user row with an identifier makes the store signed in. The shared journal added next would
    // be removed without it, as the first test shows.
    QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
    user->setUserID(QStringLiteral("U1"));
    journal("Ours", true);
    QMTestStore::save(store.mainContext());
    EXPECT_FALSE(manager.shouldRemoveSharedJournals());
    manager.removeSharedJournalsIfNeeded();
    EXPECT_EQ(journalNames(), (QStringList { "Mine", "Ours" }));
    // Covers both calls above: a cleanup with nothing to do must not log either.
    EXPECT_TRUE(cleanupLines().isEmpty());
}

} // namespace shared_journal_cleanup_test
