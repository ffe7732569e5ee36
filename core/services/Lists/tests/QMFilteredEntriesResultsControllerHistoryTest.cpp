// A save of another writer on the same store file (another coordinator, as
// another process would have), replayed from the persistent history into
// the list's context, reaches the list as a change record.

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>

namespace {

// Opens one store file through two coordinators, both with history tracking on, and checks that an
// entry saved through the second reaches a list on the first. The list side saves its journal,
// attaches a delegate and notes its history token. The writer then saves an entry, and the
// transactions after that token are merged into the list's context. The delegate must receive a
// section and an entry from this.
const QVariantMap kListHistoryOptions = { { platform::NSPersistentHistoryTrackingKey, true } };

} // namespace

TEST(QMFilteredEntriesResultsControllerHistory, an_entry_another_writer_saved_arrives_through_history_replay)
{
    QMRegisterValueTransformers();
    const QString path = QDir(testsupport::makeScratchDirectory(QStringLiteral("entry-list-history")))
                             .filePath(QStringLiteral("store.sqlite"));
    // Declared before the context and the list, so it is destroyed after them; the context is
    // given a plain pointer to it.
    platform::PersistentStoreCoordinator listSide(QMTestStore::model());
    ASSERT_TRUE(listSide.addPersistentStore(platform::SQLiteStoreType, path, kListHistoryOptions).ok());
    QMManagedObjectContext listContext(platform::ManagedObjectContextConcurrencyType::MainQueue);
    listContext.setPersistentStoreCoordinator(&listSide);
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&listContext);
    journal->setName(QStringLiteral("Work"));
    // The writer looks the journal up by its object ID in the same file, so the journal has to be
    // saved before that.
    QMTestStore::save(listContext);

    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&listContext);
    criteria->setJournals(QSet<QMJournal*> { journal });
    auto list = QMFilteredEntriesResultsController::create(&listContext, criteria);
    // The list is empty before the delegate is attached, so what the delegate receives later does
    // not come from a first fill.
    ASSERT_EQ(list->countOfResultsWithSections(false), 0);
    QList<QMFetchedResultsChange> received;
    auto delegate = std::make_shared<QMFilteredEntriesResultsDelegate>();
    delegate->controllerAppliedChanges = [&](const QList<QMFetchedResultsChange>& changes) { received += changes; };
    list->setDelegate(delegate);
    // Taken after the journal's save, so the history fetched below starts with the writer's work
    // and leaves out the journal's own insertion.
    const std::optional<platform::PersistentHistoryToken> before = listSide.currentPersistentHistoryToken();

    {
        // The scope ends the writer's context and coordinator before the history is read, so the
        // entry can reach the list only through the file.
        platform::PersistentStoreCoordinator writerSide(QMTestStore::model());
        ASSERT_TRUE(writerSide.addPersistentStore(platform::SQLiteStoreType, path, kListHistoryOptions).ok());
        QMManagedObjectContext writer(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        writer.setPersistentStoreCoordinator(&writerSide);
        writer.performAndWait([&] {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&writer);
            entry->setUuid(QStringLiteral("FROMELSEWHERE"));
            // An object belongs to one context, so the entry needs the writer's own instance of
            // the journal, found by ID, and not the pointer from listContext.
            entry->setJournal(dynamic_cast<QMJournal*>(writer.objectWithID(journal->objectID())));
            entry->setCreationDate(QDateTime(QDate(2024, 3, 10), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
        });
        QMTestStore::save(writer);
    }

    const auto history
        = listSide.executeHistoryRequest(platform::PersistentHistoryChangeRequest::fetchHistoryAfterToken(before));
    ASSERT_TRUE(history.ok()) << history.error().description().toStdString();
    // With no transactions the loop below would do nothing, and the failure would show up only as
    // an absent change.
    ASSERT_FALSE(history->transactions.isEmpty());
    for (const platform::PersistentHistoryTransaction& transaction : history->transactions)
        listContext.mergeChangesFromContextDidSaveNotification(transaction.objectIDNotification());

    // The entry's month is new to the list: its section comes first.
    ASSERT_EQ(received.size(), 2);
    // No queue is drained after the merge, so the changes must have reached the delegate by the
    // time the merge calls return.
    EXPECT_TRUE(received.at(0).isSection);
    EXPECT_EQ(received.at(0).type, QMFetchedResultsChangeInsert);
    const QMFetchedResultsChange& insert = received.at(1);
    EXPECT_FALSE(insert.isSection);
    EXPECT_EQ(insert.type, QMFetchedResultsChangeInsert);
    ASSERT_TRUE(insert.toPosition);
    // The list was empty, so the new header is row 0 and the entry row 1.
    EXPECT_EQ(insert.toPosition->flattenedIndex(), 1) << "below the header of its month";
    // This is the list context's own object for the entry; the writer's context has already been
    // destroyed.
    auto* entry = dynamic_cast<QMEntry*>(insert.object.object());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->uuid(), QStringLiteral("FROMELSEWHERE"));
    EXPECT_EQ(list->countOfResultsWithSections(false), 1);
}
