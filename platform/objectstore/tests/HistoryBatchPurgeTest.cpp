// Deleting history a batch of changes at a time: what fetches see after a
// stop midway, and a new store file giving the purged pages back.

#include "HistoryTestSupport.h"

#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/tests/StoreFileNumber.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace historytest;

namespace {

// One save by `author` inserting `tags` tags (a change each); its token.
PersistentHistoryToken saveTags(
    PersistentStoreCoordinator& coordinator, const QString& author, int tags, const QString& name = {})
{
    auto context = newContext(coordinator, author);
    for (int i = 0; i < tags; ++i) {
        context->insertNewObjectForEntityForName(QStringLiteral("Tag"))
            ->setValueForKey(name + QString::number(i), QStringLiteral("name"));
    }
    EXPECT_TRUE(context->save().ok());
    return coordinator.currentPersistentHistoryToken().value_or(PersistentHistoryToken());
}

// "author:number of changes" of each transaction.
QStringList authorsOf(const QList<PersistentHistoryTransaction>& transactions)
{
    QStringList authors;
    for (const PersistentHistoryTransaction& t : transactions)
        authors.append(QStringLiteral("%1:%2").arg(t.author).arg(t.changes.size()));
    return authors;
}

// Changes 3, 5 and 2 up to the bound, deleted 4 at a time: batches end in
// the second transaction twice, then the rest goes.
TEST(HistoryBatchPurge, a_purge_stopped_between_batches_leaves_only_whole_transactions_to_read)
{
    struct Case {
        const char* name;
        int stopAfter; // batches; 0 runs to the end
        int batches;
        qint64 deletedTransactions;
        QStringList readable; // author:changes of a fetch from the start
        qint64 changesLeft;
        bool firstTokenExpired, secondTokenExpired;
    };
    const QList<Case> cases {
        { "stopped after one batch", 1, 1, 1, { "3:2", "4:1" }, 7, true, false },
        { "stopped after two", 2, 2, 1, { "3:2", "4:1" }, 3, true, false },
        { "run to its end", 0, 3, 3, { "4:1" }, 1, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = storetest::newStorePath("history-batch-purge");
        PersistentStoreCoordinator coordinator(storetest::journalModel());
        ASSERT_TRUE(storetest::addStore(coordinator, path, historyOptions()));
        const PersistentHistoryToken t1 = saveTags(coordinator, "1", 3);
        const PersistentHistoryToken t2 = saveTags(coordinator, "2", 5);
        const PersistentHistoryToken t3 = saveTags(coordinator, "3", 2);
        saveTags(coordinator, "4", 1);

        PersistentHistoryChangeRequest request = PersistentHistoryChangeRequest::deleteHistoryBeforeToken(t3);
        request.changesPerBatch = 4;
        int batches = 0;
        request.continueAfterBatch = [&] { return ++batches != c.stopAfter; };
        QMResult<PersistentHistoryResult> purged = coordinator.executeHistoryRequest(request);
        ASSERT_TRUE(purged.ok()) << purged.error().description().toStdString();
        EXPECT_EQ(batches, c.batches);
        EXPECT_EQ(purged->deletedCount, c.deletedTransactions);
        EXPECT_EQ(authorsOf(fetchAfter(coordinator, std::nullopt)), c.readable);
        EXPECT_EQ(storetest::numberInStoreFile(path, QStringLiteral("SELECT count(*) FROM Z_CHANGE")), c.changesLeft);
        // A reader that stopped before a transaction with changes gone learns
        // that its history is incomplete instead of reading part of it.
        for (const auto& [token, expired] : { std::pair { t1, c.firstTokenExpired }, { t2, c.secondTokenExpired } }) {
            QMResult<PersistentHistoryResult> after
                = coordinator.executeHistoryRequest(PersistentHistoryChangeRequest::fetchHistoryAfterToken(token));
            EXPECT_EQ(storetest::failedWith(after, QMCocoaErrorDomain, NSPersistentHistoryTokenExpiredError), expired)
                << token.description().toStdString();
        }
        QMResult<PersistentHistoryResult> afterSecond
            = coordinator.executeHistoryRequest(PersistentHistoryChangeRequest::fetchHistoryAfterToken(t2));
        if (!c.secondTokenExpired) {
            ASSERT_TRUE(afterSecond.ok());
            EXPECT_EQ(authorsOf(afterSecond->transactions), (QStringList { "3:2", "4:1" }));
        }
    }
}

// A new store file gives its free pages back once a purge has freed more
// than a tenth of it.
TEST(HistoryBatchPurge, a_large_purge_gives_a_new_store_file_its_free_pages_back)
{
    const QString path = storetest::newStorePath("history-batch-purge");
    PersistentStoreCoordinator coordinator(storetest::journalModel());
    ASSERT_TRUE(storetest::addStore(coordinator, path, historyOptions()));
    EXPECT_EQ(storetest::numberInStoreFile(path, QStringLiteral("PRAGMA auto_vacuum")), 2);
    const QString longName(200, QLatin1Char('n'));
    for (int save = 0; save < 6; ++save)
        saveTags(coordinator, QString::number(save), 500, longName);
    auto context = newContext(coordinator, QStringLiteral("deleter"));
    FetchRequest all;
    all.entityName = QStringLiteral("Tag");
    QMResult<FetchRequestResult> tags = context->executeFetchRequest(all);
    ASSERT_TRUE(tags.ok());
    for (ManagedObject* tag : tags->objects)
        context->deleteObject(tag);
    ASSERT_TRUE(context->save().ok());
    const qint64 pagesBefore = storetest::numberInStoreFile(path, QStringLiteral("PRAGMA page_count"));

    PersistentHistoryChangeRequest request
        = PersistentHistoryChangeRequest::deleteHistoryBeforeToken(*coordinator.currentPersistentHistoryToken());
    request.changesPerBatch = 1000;
    ASSERT_TRUE(coordinator.executeHistoryRequest(request).ok());

    EXPECT_EQ(storetest::numberInStoreFile(path, QStringLiteral("PRAGMA freelist_count")), 0);
    // The history of the inserts and the deletions is most of the file.
    EXPECT_LE(storetest::numberInStoreFile(path, QStringLiteral("PRAGMA page_count")) * 4, pagesBefore * 3)
        << "pages before the purge: " << pagesBefore;
    EXPECT_TRUE(fetchAfter(coordinator, std::nullopt).isEmpty());
}

} // namespace
