// Shared journals left behind by a signed-out account are removed; personal
// journals and a signed-in account's journals stay.

#include "core/sync/NetServices/QMSharedJournalCleanupManager.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Users/QMUser.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

namespace shared_journal_cleanup_test {

class QMSharedJournalCleanupManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(logger);
    }
    void TearDown() override { platform::Log::removeLogger(logger); }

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
        names.sort();
        return names;
    }

    QStringList cleanupLines() const
    {
        platform::Log::flush();
        QStringList lines;
        for (const platform::LogMessage& message : logger->messages()) {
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

    EXPECT_FALSE(store.mainContext().hasChanges());
    EXPECT_EQ(journalNames(), QStringList { "Mine" });
    EXPECT_FALSE(manager.shouldRemoveSharedJournals());
    EXPECT_EQ(cleanupLines(),
        (QStringList { "Shared Journal Cleanup: Found 2 shared journals on logged out user.  Attempting to remove them",
            "Shared Journal Cleanup: Successfully removed 2 shared journals on logged out user" }));
}

TEST_F(QMSharedJournalCleanupManagerTest, nothing_happens_while_signed_in_or_without_shared_journals)
{
    journal("Mine", false);
    QMTestStore::save(store.mainContext());
    QMSharedJournalCleanupManager manager(store.mainContext());
    EXPECT_FALSE(manager.shouldRemoveSharedJournals());
    manager.removeSharedJournalsIfNeeded();
    EXPECT_EQ(journalNames(), QStringList { "Mine" });

    QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
    user->setUserID(QStringLiteral("U1"));
    journal("Ours", true);
    QMTestStore::save(store.mainContext());
    EXPECT_FALSE(manager.shouldRemoveSharedJournals());
    manager.removeSharedJournalsIfNeeded();
    EXPECT_EQ(journalNames(), (QStringList { "Mine", "Ours" }));
    EXPECT_TRUE(cleanupLines().isEmpty());
}

} // namespace shared_journal_cleanup_test
