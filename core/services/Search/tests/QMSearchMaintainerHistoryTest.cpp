// Entries another process writes reach this process's index through
// history replay, which posts no save here: one written there becomes
// searchable, one deleted there leaves the index, and one rewritten there is
// found by its new words and no longer by its old ones (no save here told
// the index the old body).

#include "QMSearchMaintainerTestSupport.h"

#include "core/services/DataModel/tests/QMHistoryStoreStack.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/History/QMHistoryReplay.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/services/Search/QMSearchEntryTexts.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <cstdlib>

using searchmaintainer::entryHits;

namespace {

// The variable hands the store's path from the reading test to the writing one, which the reader
// starts as a second run of this same program. The reader saves its entries, waits for them in its
// index and begins to observe remote changes before the writer runs. The writer makes its changes
// in one save and ends, and the reader then polls its own index until each change shows.
const char* kSearchWriterStoreVariable = "QM_SEARCH_WRITER_STORE";

} // namespace

// The other process: writes one entry, deletes the entry "D1" and rewrites
// the body of "C1".
TEST(QMSearchMaintainerWriterProcess, DISABLED_WriteAndDeleteEntries)
{
    // Without a path the case skips, so a run that includes the disabled tests by hand touches no
    // store.
    const char* path = std::getenv(kSearchWriterStoreVariable);
    if (!path)
        GTEST_SKIP();
    QMHistoryStoreStack store(QString::fromLocal8Bit(path), QString());
    auto context = store.contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // An ASSERT inside this block leaves only the block. As the save comes last, a failed fetch
    // means that none of the changes reach the store.
    context->performAndWait([&] {
        QMEntry* written = QMEntry::insertInManagedObjectContext(context.get());
        written->setUuid(QStringLiteral("W1"));
        written->setMarkdownText(QStringLiteral("written elsewhere"));
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = platform::Expression::keyPath(QMEntryAttributes::uuid())
                                .equalTo(platform::Expression::constant(QStringLiteral("D1")));
        const auto fetched = context->executeFetchRequest(request);
        ASSERT_TRUE(fetched.ok());
        // Guards first() below against an empty list, and shows that the reader's save is visible
        // to this process.
        ASSERT_EQ(fetched->objects.size(), 1);
        context->deleteObject(fetched->objects.first());
        request.predicate = platform::Expression::keyPath(QMEntryAttributes::uuid())
                                .equalTo(platform::Expression::constant(QStringLiteral("C1")));
        const auto changed = context->executeFetchRequest(request);
        ASSERT_TRUE(changed.ok());
        ASSERT_EQ(changed->objects.size(), 1);
        // The new body shares no word with "harbour lights at dusk", so a hit tells which of the
        // two bodies is indexed.
        objectsAs<QMEntry>(changed->objects).first()->setMarkdownText(QStringLiteral("meadow lanes in spring"));
        const QMStatus saved = context->save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    });
}

TEST(QMSearchMaintainerHistoryTest, entries_written_and_deleted_by_another_process_follow_in_the_index)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("search-history"));
    // The store is a file, so that the second process can open it by its path.
    const QString path = QDir(directory).filePath(QStringLiteral("Quillmark.sqlite"));
    const QString indexPath = QDir(directory).filePath(QStringLiteral("indexes/fts.db"));
    // Another bundle than the writer's (this program's), as the application
    // is to the command-line tool.
    QMHistoryStoreStack host(path, QStringLiteral("com.quillmark.tests.search-reader"));
    (void)QMSearchIndex::prepareIndexAtFileURL(indexPath);
    auto maintainer = QMSearchMaintainer::createSearchMaintainerWithCoordinator(host.coordinator(), indexPath);
    // Must come before the save below: this test runs no catch-up, so the two entries reach the
    // index only through a maintainer that is already following the store.
    maintainer->startMaintaining();

    QMEntry* doomed = QMEntry::insertInManagedObjectContext(&host.mainContext());
    doomed->setUuid(QStringLiteral("D1"));
    doomed->setMarkdownText(QStringLiteral("doomed entry"));
    QMEntry* changed = QMEntry::insertInManagedObjectContext(&host.mainContext());
    changed->setUuid(QStringLiteral("C1"));
    changed->setMarkdownText(QStringLiteral("harbour lights at dusk"));
    QMTestStore::save(host.mainContext());
    maintainer->waitUntilIdle();
    // These two hits are the baseline. Without them the later checks for no hits would also pass
    // on an index that never held the words.
    ASSERT_EQ(entryHits(*maintainer, QStringLiteral("doomed")), QStringList { QStringLiteral("D1") });
    ASSERT_EQ(entryHits(*maintainer, QStringLiteral("harbour")), QStringList { QStringLiteral("C1") });

    QMHistoryTokenStore tokens(QStringLiteral("com.quillmark.tests.search-reader"));
    QMHistoryReplay replay(host, tokens);
    // Registered before the writer starts, so that its save finds an observer in place.
    replay.registerRemoteChangeObserver();

    // The name has to match the suite and case of the writer above, DISABLED_ prefix included.
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("QMSearchMaintainerWriterProcess.DISABLED_WriteAndDeleteEntries"),
            { { QString::fromLatin1(kSearchWriterStoreVariable), path } });
    ASSERT_TRUE(run.helperPassed()) << run.output.toStdString();

    // Polls while running the main queue, since blocking this thread would hold up work queued
    // there. The first wait has the longest limit, 120 seconds against 60 for the later ones.
    EXPECT_TRUE(platform::runMainQueueUntil(
        [&] { return entryHits(*maintainer, QStringLiteral("elsewhere")) == QStringList { QStringLiteral("W1") }; },
        std::chrono::seconds(120)))
        << "the other process's entry is not searchable";
    EXPECT_TRUE(platform::runMainQueueUntil(
        [&] { return entryHits(*maintainer, QStringLiteral("doomed")).isEmpty(); }, std::chrono::seconds(60)))
        << "the entry the other process deleted is still indexed";
    EXPECT_TRUE(platform::runMainQueueUntil(
        [&] { return entryHits(*maintainer, QStringLiteral("meadow")) == QStringList { QStringLiteral("C1") }; },
        std::chrono::seconds(60)))
        << "the other process's new body is not searchable";
    // Needs no wait of its own: the wait before it has already seen the new body of C1 in the
    // index.
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("harbour")).isEmpty()) << "the old body's words are found";
    // One leftover word of the old body, "harbour" or "dusk", would be enough for a hit here.
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("harbour OR dusk")).isEmpty());
    QList<QMSearchResult> results;
    // An ASSERT in this block does not end the test, but it leaves results empty, and the size
    // check after the block then stops it.
    maintainer->searchQueue()->inSearchIndex([&](QMSearchIndex* index) {
        ASSERT_TRUE(index);
        results = index->resultsForSearchString(QStringLiteral("meadow"),
            [&](const QStringList& ids) { return QMSearchEntryTextsFromStore(host.coordinator(), ids); });
    });
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].uuid, QStringLiteral("C1"));
    // The snippet comes from the text the callback reads from the store for the ids found, so this
    // also shows that the rewritten body is what a reader of the results sees.
    EXPECT_TRUE(results[0].snippet.string().contains(QStringLiteral("meadow lanes in spring")))
        << results[0].snippet.string().toStdString();
}
