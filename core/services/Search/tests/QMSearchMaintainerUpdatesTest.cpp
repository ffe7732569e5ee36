// Incremental maintenance: saves reach the index, deferred changes are
// persisted and replayed, and only the maintainer's own coordinator counts.

#include "QMSearchMaintainerTestSupport.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexRequests.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/services/Search/QMSearchTokenizer.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/testsupport/TestHome.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <QDir>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

using searchmaintainer::entryHits;
using searchmaintainer::metadataHits;
using searchmaintainer::ProgressRecorder;
using searchmaintainer::storedRequests;

namespace {

// Checks that saves reach the search index while a maintainer is running, and that changes made
// while it is paused or rebuilding are stored as requests and replayed later. SetUp prepares the
// index file before making the maintainer, so tests begin without a rebuild, and then starts
// maintenance. The usual course is to change objects in the main context, call save, which also
// waits until the maintainer is idle, and query the index. Pausing before the save and resuming
// after it sends the same change through the stored requests. Tests that watch writing in progress
// observe the index's change notification and count in atomics, as it is posted on the index
// queue.
class SearchMaintainerUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = testsupport::makeScratchDirectory(QStringLiteral("search-updates"));
        indexPath = QDir(directory).filePath(QStringLiteral("indexes/fts.db"));
        // Kept in a file, so that a test can open a second coordinator over the same store.
        store = std::make_unique<QMTestStore>(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")));
        (void)QMSearchIndex::prepareIndexAtFileURL(indexPath); // new and empty: no rebuild at creation
        maintainer = QMSearchMaintainer::createSearchMaintainerWithCoordinator(store->coordinator(), indexPath);
        ASSERT_FALSE(maintainer->rebuilding());
        maintainer->startMaintaining();
    }

    void TearDown() override
    {
        // The maintainer works on the store's coordinator, so it has to be gone before the store
        // is.
        maintainer.reset();
        store.reset();
    }

    QMEntry* addEntry(const QString& uuid, const QString& markdown)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store->mainContext());
        entry->setUuid(uuid);
        entry->setMarkdownText(markdown);
        return entry;
    }

    void save()
    {
        QMTestStore::save(store->mainContext());
        // After this wait the index holds the saved changes or, when paused, the store holds their
        // requests, so callers can check either at once.
        maintainer->waitUntilIdle();
    }

    // The segments of the index's term lists: 1 once merged.
    int segmentCount() const { return searchmaintainer::committedSegmentsInFile(indexPath); }

    // The form in which an update request names its entry. A delete request carries the uuid
    // instead, so that it can be compared without this.
    QString uriOf(platform::ManagedObject* object)
    {
        return store->coordinator().URIRepresentation(object->objectID()).toString(QUrl::FullyEncoded);
    }

    QString directory;
    QString indexPath;
    std::unique_ptr<QMTestStore> store;
    std::unique_ptr<QMSearchMaintainer> maintainer;
};

// Gives "value|type" strings, such as "Oldname|" followed by the tag type, so one comparison
// checks both parts.
QStringList hitsOfMetadata(const QMSearchMaintainer& maintainer, const char* query)
{
    QStringList hits;
    for (const QMSearchMetadataResult& result : metadataHits(maintainer, QString::fromUtf8(query)))
        hits.append(result.metadata() + u'|' + result.type());
    hits.sort();
    return hits;
}

} // namespace

TEST_F(SearchMaintainerUpdatesTest, a_save_rewrites_changed_entries_and_removes_deleted_ones)
{
    QMEntry* kept = addEntry(QStringLiteral("E1"), QStringLiteral("apple orchard"));
    QMEntry* gone = addEntry(QStringLiteral("E2"), QStringLiteral("banana boat"));
    save();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("apple")), QStringList { QStringLiteral("E1") });
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("banana")), QStringList { QStringLiteral("E2") });

    // One save changing one entry and deleting another: paused, it shows
    // as one changed identifier and one deleted uuid.
    maintainer->setPaused(true);
    kept->setMarkdownText(QStringLiteral("cherry tree"));
    store->mainContext().deleteObject(gone);
    // The two requests expected next differ in how they name the entry: the changed one by its
    // object URI, the deleted one by its uuid. The helper sorts its list, so "entry delete" comes
    // before "entry update".
    save();
    // (The entry's journal, made with it, counts apart.)
    EXPECT_EQ(storedRequests(store->coordinator()).filter(QRegularExpression(QStringLiteral("^entry "))),
        (QStringList { QStringLiteral("entry delete E2"), QStringLiteral("entry update ") + uriOf(kept) }));
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("apple")), QStringList { QStringLiteral("E1") }) << "paused";
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("banana")), QStringList { QStringLiteral("E2") }) << "paused";

    // Resuming starts the replay, which runs on other queues, so the index is checked after the
    // wait.
    maintainer->setPaused(false);
    maintainer->waitUntilIdle();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("cherry")), QStringList { QStringLiteral("E1") });
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("apple")).isEmpty());
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("banana")).isEmpty());
    // Without the filter used above, so the requests of the other kinds must have been replayed
    // and removed too.
    EXPECT_TRUE(storedRequests(store->coordinator()).isEmpty());
}

TEST_F(SearchMaintainerUpdatesTest, a_paused_save_is_persisted_and_replayed_in_pages_of_200_200_50)
{
    // Saved and indexed before the pause, so that deleting it later leaves a delete request. An
    // entry inserted and deleted within one save would not test that.
    addEntry(QStringLiteral("G1"), QStringLiteral("goodbye"));
    save();
    ASSERT_EQ(entryHits(*maintainer, QStringLiteral("goodbye")), QStringList { QStringLiteral("G1") });

    maintainer->setPaused(true);
    EXPECT_TRUE(maintainer->mustDeferProcessing());
    QStringList expected;
    // 449 new entries and one deleted: 450 entry requests.
    for (int i = 0; i < 449; ++i) {
        // Padded to three digits, from P000 to P448, so the order of adding is also the sorted
        // order in which entryHits answers and expected needs no sorting.
        const QString uuid = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        addEntry(uuid, QStringLiteral("paged words"));
        expected.append(uuid);
    }
    auto fetched = store->mainContext().executeFetchRequest(QMEntry::fetchRequest());
    ASSERT_TRUE(fetched.ok());
    for (platform::ManagedObject* object : fetched->objects) {
        if (static_cast<QMEntry*>(object)->uuid() == QLatin1String("G1"))
            store->mainContext().deleteObject(object);
    }
    save();
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("paged")).isEmpty()) << "nothing is written while paused";
    const QStringList requests
        = storedRequests(store->coordinator()).filter(QRegularExpression(QStringLiteral("^entry ")));
    EXPECT_EQ(requests.size(), 450);
    EXPECT_EQ(requests.filter(QStringLiteral("entry update ")).size(), 449);
    EXPECT_EQ(requests.filter(QStringLiteral("entry delete G1")).size(), 1);

    // The level and the capture are in place before the pause ends, because the replay starts with
    // setPaused(false) and its first line would be missed otherwise.
    const unsigned long level = QMLogFormatter::defaultFormatter()->logLevel();
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    storeside::LogCapture log;
    maintainer->setPaused(false);
    maintainer->waitUntilIdle();
    QMLogFormatter::defaultFormatter()->setLogLevel(level);

    // 450 requests in pages of at most 200 make 200, 200 and 50. The pattern is tied to the end of
    // the line, so the pages of the other kinds are left out.
    EXPECT_EQ(
        log.messages().filter(QRegularExpression(QStringLiteral("^## Enumerate Pending Index Requests.* entry$"))),
        (QStringList { QStringLiteral("## Enumerate Pending Index Requests. PageSize 200 Entity entry"),
            QStringLiteral("## Enumerate Pending Index Requests. PageSize 200 Entity entry"),
            QStringLiteral("## Enumerate Pending Index Requests. PageSize 50 Entity entry") }));
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("paged")), expected);
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("goodbye")).isEmpty());
    EXPECT_TRUE(storedRequests(store->coordinator()).isEmpty());
    // Neither context keeps the replayed records or entries once done.
    for (QMManagedObjectContext* context : { &maintainer->requestsManager().context(), &maintainer->updateContext() })
        context->performAndWait([&] { EXPECT_EQ(context->keptObjectCount(), 0) << context->name().toStdString(); });
}

// A large save (an import's replay above all) is read and written a batch
// at a time: the update context never holds, nor keeps alive unregistered,
// more than one batch of entries, and every entry still gets its row.
TEST_F(SearchMaintainerUpdatesTest, a_large_save_is_indexed_in_batches_and_every_entry_gets_its_row)
{
    // 450 entries are more than two batches of 200, so a pass that held everything at once would
    // show in the counts below.
    QStringList expected;
    for (int i = 0; i < 450; ++i) {
        const QString uuid = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
        addEntry(uuid, QStringLiteral("batched words %1").arg(i));
        expected.append(uuid);
    }
    std::atomic<qsizetype> mostHeld = 0;
    std::atomic<qsizetype> mostKept = 0;
    std::atomic<int> writes = 0;
    platform::ObserverToken written = platform::NotificationCenter::defaultCenter().addObserver(
        kQMSearchIndexDidChangeNotification, nullptr, {}, [&](const platform::Notification& notification) {
            // Metadata rows post the same notification without a uuid, so the key tells entry rows
            // from the others.
            if (!notification.userInfo.contains(kQMSearchIndexChangeUUIDKey))
                return; // the journal's row
            // Posted on the index queue while the update context's queue
            // waits for the write.
            ++writes;
            // Load, compare and store are three steps, not one atomic step. That is enough here
            // because the index queue is the sole writer.
            mostHeld = std::max(mostHeld.load(), qsizetype(maintainer->updateContext().registeredObjects().size()));
            mostKept = std::max(mostKept.load(), maintainer->updateContext().keptObjectCount());
        });
    save();
    // Ends the observation before the counts are read and before the locals the block refers to go
    // out of scope.
    written.reset();
    // One write for each saved entry: a batch written twice would raise the count, a skipped one
    // lower it.
    EXPECT_EQ(writes.load(), 450);
    // The bounds follow from a batch of 200: at most 200 registered objects, and at most 400 kept
    // ones when each entry brings a location with it.
    EXPECT_LE(mostHeld.load(), qsizetype(200)) << "one batch at most";
    // An entry and its location at most, of one batch.
    EXPECT_LE(mostKept.load(), qsizetype(400)) << "the batches before are let go";
    maintainer->updateContext().performAndWait([&] { EXPECT_EQ(maintainer->updateContext().keptObjectCount(), 0); });
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("batched")), expected);
}

// The rows a pass reads to copy out leave the store's row cache with the
// pass, so a large import's newest rows are not kept there once indexed.
TEST_F(SearchMaintainerUpdatesTest, the_rows_read_to_index_a_large_save_leave_the_row_cache)
{
    QList<QMEntry*> added;
    for (int i = 0; i < 450; ++i)
        added.append(
            addEntry(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("cached words %1").arg(i)));
    save();
    ASSERT_EQ(entryHits(*maintainer, QStringLiteral("cached")).size(), 450);
    QList<platform::ManagedObjectID> ids;
    // Taken after the save, so the identifiers name rows that the store holds.
    for (QMEntry* entry : std::as_const(added))
        ids.append(entry->objectID());
    platform::PersistentStoreCoordinator& coordinator = store->coordinator();
    // The counter is a running total of the coordinator, so the hits of this one fetch are the
    // difference before and after it.
    const qint64 hitsBefore = coordinator.rowCacheHitCount();
    const QMResult<QList<platform::RowSnapshot>> rows = coordinator.rowsForObjectIDs(ids);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 450);
    // Makes sure that the rows carry real values and come in the order asked for, so the cache
    // count below is about the right rows.
    EXPECT_EQ(rows->first().values.value(QStringLiteral("uuid")).toString(), QStringLiteral("C000"));
    const qint64 cached = coordinator.rowCacheHitCount() - hitsBefore;
    // Fewer than 50 is well below one batch of 200, so even a single batch left in the cache would
    // fail.
    EXPECT_LT(cached, 50) << cached << " of 450 indexed rows still cached";
}

// Every entry written is a segment of the term lists until they merge: the
// maintainer merges them once its writes since the last merge reach the
// least and a quarter of the rows.
TEST_F(SearchMaintainerUpdatesTest, many_saved_entries_leave_their_term_lists_merged)
{
    const int least = int(QMSearchIndexMergeMinimumWrites);
    QList<QMEntry*> entries;
    // Stays 100 writes short of the least, so no merge is due yet and the check after the save
    // finds several segments.
    for (int i = 0; i < least - 100; ++i)
        entries.append(addEntry(
            QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("walked to the mill %1").arg(i)));
    save();
    EXPECT_GT(segmentCount(), 1);

    // This change and the 100 new entries bring the entry writes to least - 100 + 1 + 100, which
    // is least + 1. A quarter of the rows is less than that, so both conditions are met and the
    // merge is due.
    entries.first()->setMarkdownText(QStringLiteral("rowed across the lake"));
    for (int i = least - 100; i < least; ++i)
        addEntry(QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("walked to the mill %1").arg(i));
    save();
    EXPECT_EQ(segmentCount(), 1);
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("rowed")), QStringList { QStringLiteral("M0000") });
    const QStringList walked = entryHits(*maintainer, QStringLiteral("walked"));
    // All the entries but the one rewritten above, whose old words must still be gone after its
    // segments were merged.
    EXPECT_EQ(walked.size(), least - 1);
    EXPECT_FALSE(walked.contains(QStringLiteral("M0000")));
}

// A paused import's replay merges its term lists once, when the last page
// is written: merging as the rows grew rewrote every list again and again,
// and left the last pages' segments unmerged. Each entry's language is
// found once.
TEST_F(SearchMaintainerUpdatesTest, a_replayed_import_leaves_its_term_lists_merged_once_at_its_end)
{
    maintainer->setPaused(true);
    // More than twice the least number of writes, so merging by that count alone would set in
    // during the replay and show in the segment counts taken on the way.
    const int entries = 2 * int(QMSearchIndexMergeMinimumWrites) + 500;
    // Texts whose languages no earlier run has found.
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (int i = 0; i < entries; ++i)
        addEntry(QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("I rowed past the mill, %1 strokes %2").arg(i).arg(unique));
    save();
    ASSERT_EQ(storedRequests(store->coordinator()).filter(QRegularExpression(QStringLiteral("^entry update "))).size(),
        entries);
    // Taken after the paused save, so the difference at the end covers the replay and leaves out
    // work done before it.
    const QMSearchTokenizerWork before = QMSearchTokenizerWorkDone();
    std::atomic<int> mostSegments = 0;
    std::atomic<int> rowsWritten = 0;
    platform::ObserverToken written = platform::NotificationCenter::defaultCenter().addObserver(
        kQMSearchIndexDidChangeNotification, nullptr, {}, [&](const platform::Notification& notification) {
            // Posted on the index queue, after each row.
            if (!notification.userInfo.contains(kQMSearchIndexChangeUUIDKey))
                return;
            // Looked at after each full page of entry rows. segmentCount opens a connection of its
            // own, so it sees committed segments and not those of a transaction still open.
            if (++rowsWritten % int(QMSearchIndexRequests::pageSize) == 0)
                mostSegments = std::max(mostSegments.load(), segmentCount());
        });
    maintainer->setPaused(false);
    maintainer->waitUntilIdle();
    written.reset();
    EXPECT_EQ(segmentCount(), 1);
    // Five pages of 200 commit together, as one segment each.
    EXPECT_GE(mostSegments.load(), 2) << "the segments are not merged while the replay runs";
    // With pages of 200, five pages are 1000 rows. For 2500 entries the bound would be 2500 / 1000
    // + 1 = 3 segments, where a commit for each page would have left about twelve.
    EXPECT_LE(mostSegments.load(), entries / (5 * int(QMSearchIndexRequests::pageSize)) + 1)
        << "a segment for each page, not for each five";
    // The entries', and the few of the rows of the other kinds' requests.
    const long long detections = QMSearchTokenizerWorkDone().languageDetections - before.languageDetections;
    EXPECT_GE(detections, entries);
    // The lower bound shows that the texts really were examined in this replay, the upper one that
    // no second round was made. Ten is the room left for rows of other kinds.
    EXPECT_LE(detections, entries + 10) << "no entry's language is looked for twice";
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("rowed")).size(), entries);
}

// Lets one insert fail while several pages are held in one transaction, and checks that the loss
// stays within a single batch. A second replay then shows that holding pages together still works
// after the failure.
TEST_F(SearchMaintainerUpdatesTest, a_write_failing_while_pages_are_held_together_loses_no_more_than_its_own_batch)
{
    maintainer->setPaused(true);
    // Saved one after another, so the refused entry's request comes in the
    // fourth page, after three held ones.
    for (int i = 0; i < 700; ++i)
        addEntry(QStringLiteral("A%1").arg(i), QStringLiteral("I rowed past the mill, %1 strokes").arg(i));
    save();
    // The 700 entries before it fill three pages of 200 and half of the next, so as number 701
    // this one falls in the fourth page, which runs from 601 to 800.
    addEntry(QStringLiteral("REFUSED"), QStringLiteral("I rowed past the mill once more"));
    save();
    for (int i = 0; i < 300; ++i)
        addEntry(QStringLiteral("B%1").arg(i), QStringLiteral("I rowed past the mill, %1 strokes").arg(i));
    save();
    const std::shared_ptr<QMSearchIndexQueue> queue = maintainer->searchQueue();
    ASSERT_TRUE(queue);
    // A TEMP trigger exists for the connection that made it and is not stored in the file. It
    // therefore has to be made through the maintainer's own queue, or its inserts would not meet
    // it.
    queue->inSearchIndex([](QMSearchIndex* index) {
        ASSERT_TRUE(index);
        ASSERT_TRUE(
            index->database()
                ->execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON entry_rows "
                                         "WHEN NEW.entry_id = 'REFUSED' BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                .ok());
    });
    maintainer->setPaused(false);
    maintainer->waitUntilIdle();
    const QStringList found = entryHits(*maintainer, QStringLiteral("rowed"));
    // 700 + 1 + 300 entries were saved, 1001 together. With one batch of 200 lost, at least 801
    // must still be found.
    EXPECT_FALSE(found.contains(QStringLiteral("REFUSED")));
    // The refused entry's batch goes back whole, as a page of its own would;
    // the pages held with it are written again.
    EXPECT_GE(found.size(), 1001 - 200) << "lost with the refused entry: " << 1001 - found.size();
    // The failed batch's requests are gone as well, so the refused entry does not come up again in
    // the next replay.
    EXPECT_TRUE(storedRequests(store->coordinator()).isEmpty());

    // The next pass holds its pages together again.
    queue->inSearchIndex([](QMSearchIndex* index) {
        ASSERT_TRUE(index->database()->execute(QStringLiteral("DROP TRIGGER refuse")).ok());
    });
    maintainer->setPaused(true);
    // 1200 entries are six pages: five that commit together and one more.
    for (int i = 0; i < 1200; ++i)
        addEntry(QStringLiteral("C%1").arg(i), QStringLiteral("We sailed to the island, %1 knots").arg(i));
    save();
    // Counted while still paused, so it holds the segments left by the first part and none of the
    // new rows.
    const int segmentsBefore = segmentCount();
    std::atomic<int> mostSegments = 0;
    std::atomic<int> rowsWritten = 0;
    platform::ObserverToken written = platform::NotificationCenter::defaultCenter().addObserver(
        kQMSearchIndexDidChangeNotification, nullptr, {}, [&](const platform::Notification& notification) {
            // Samples fall at rows 200, 400 and so on up to 1200. The commit of the first five
            // pages can add one segment to those seen, and the last page is still open at the last
            // sample.
            if (notification.userInfo.contains(kQMSearchIndexChangeUUIDKey)
                && ++rowsWritten % int(QMSearchIndexRequests::pageSize) == 0)
                mostSegments = std::max(mostSegments.load(), segmentCount());
        });
    maintainer->setPaused(false);
    maintainer->waitUntilIdle();
    written.reset();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("sailed")).size(), 1200);
    EXPECT_LE(mostSegments.load() - segmentsBefore, 1) << "five pages commit as one, then the sixth";
}

TEST_F(SearchMaintainerUpdatesTest, rebuilding_defers_until_neither_flag_is_set)
{
    // The flag is set by hand with no rebuild running, so the test decides when each of the two
    // reasons to defer ends.
    maintainer->setRebuilding(true);
    maintainer->setPaused(true);
    addEntry(QStringLiteral("R1"), QStringLiteral("during the rebuild"));
    save();
    maintainer->setRebuilding(false); // still paused: nothing is replayed
    maintainer->waitUntilIdle();
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("rebuild")).isEmpty());
    // The request is still stored after the first flag was cleared, so the change was put off
    // again and not dropped.
    EXPECT_EQ(storedRequests(store->coordinator()).filter(QRegularExpression(QStringLiteral("^entry "))).size(), 1);

    maintainer->setPaused(false);
    maintainer->waitUntilIdle();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("rebuild")), QStringList { QStringLiteral("R1") });
    EXPECT_TRUE(storedRequests(store->coordinator()).isEmpty());
}

TEST_F(SearchMaintainerUpdatesTest, a_save_through_another_coordinator_changes_nothing)
{
    // Opens the same database file through a second coordinator, so the two differ in the
    // coordinator alone and not in the data.
    QMTestStore other(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")));
    QMEntry* foreign = QMEntry::insertInManagedObjectContext(&other.mainContext());
    foreign->setUuid(QStringLiteral("F1"));
    foreign->setMarkdownText(QStringLiteral("foreign harbour"));
    QMTestStore::save(other.mainContext());
    // Paused for the foreign deletion, because a change wrongly taken up would then be left behind
    // as a stored request. The empty list below is the check.
    maintainer->setPaused(true);
    other.mainContext().deleteObject(foreign);
    QMTestStore::save(other.mainContext());
    maintainer->setPaused(false);
    maintainer->waitUntilIdle();
    EXPECT_TRUE(storedRequests(store->coordinator()).isEmpty());

    // Shares "harbour" with F1, so one query shows that local saves still arrive and that the
    // foreign save left no row.
    addEntry(QStringLiteral("L1"), QStringLiteral("local harbour"));
    save();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("harbour")), QStringList { QStringLiteral("L1") })
        << "only the maintainer's coordinator counts";
}

TEST_F(SearchMaintainerUpdatesTest, a_child_contexts_save_waits_for_its_parents)
{
    QMEntry* entry = addEntry(QStringLiteral("C1"), QStringLiteral("draft words"));
    save();
    QMManagedObjectContext child(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // With a parent set, the child's save hands its changes to the main context and not to the
    // store.
    child.setParentContext(&store->mainContext());
    // An object belongs to its context, so the child gets its own copy of the entry through the
    // identifier.
    const platform::ManagedObjectID id = entry->objectID();
    child.performAndWait([&] {
        child.deleteObject(child.objectWithID(id));
        const QMStatus pushed = child.save();
        ASSERT_TRUE(pushed.ok()) << pushed.error().description().toStdString();
    });
    maintainer->waitUntilIdle();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("draft")), QStringList { QStringLiteral("C1") })
        << "nothing reached the store yet";

    // The deletion now exists nowhere. Had the index acted on the child's save, it would lack a
    // row for an entry the store still has.
    store->mainContext().rollback(); // the parent discards the deletion
    maintainer->waitUntilIdle();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("draft")), QStringList { QStringLiteral("C1") });
}

TEST_F(SearchMaintainerUpdatesTest, a_random_journal_generation_save_indexes_everything_but_its_entries)
{
    auto context = store->newPrivateContext();
    context->performAndWait([&] {
        // Marked before the inserts and on the very context that is saved. The mark is what keeps
        // the entry out, while the tag and the journal are still indexed.
        setIsRandomJournalGenerationContext(*context, true);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(context.get());
        entry->setUuid(QStringLiteral("S1"));
        entry->setMarkdownText(QStringLiteral("generated sample"));
        QMTag::createTagWithName(QStringLiteral("Generated"), *context);
        QMJournal* journal = QMJournal::insertInManagedObjectContext(context.get());
        journal->setName(QStringLiteral("Sample Journal"));
    });
    QMTestStore::save(*context);
    maintainer->waitUntilIdle();
    // "generated" is both in the entry's text and the tag's name, and "sample" both in the text
    // and the journal's name. The same words thus show that the entry is absent and the metadata
    // is there.
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("generated")).isEmpty());
    EXPECT_EQ(hitsOfMetadata(*maintainer, "generated"),
        QStringList { QStringLiteral("Generated|") + kQMSearchIndexMetadataTypeTag });
    EXPECT_EQ(hitsOfMetadata(*maintainer, "sample"),
        QStringList { QStringLiteral("Sample Journal|") + kQMSearchIndexMetadataTypeJournal });
}

TEST_F(SearchMaintainerUpdatesTest, entries_are_indexed_as_plain_text_without_media_references)
{
    // "swim" is a styled run of its own and "lake" comes after an embedded photo, so finding both
    // shows that the text is gathered across runs and past embedded objects.
    const QString richText = QStringLiteral(
        R"({"contents":[{"text":"Morning "},{"text":"swim","attributes":{"bold":true}},{"text":"\n"},)"
        R"({"embeddedObjects":[{"type":"photo","identifier":"0123456789ABCDEF0123456789ABCDEF"}]},)"
        R"({"text":"cold lake"}],"meta":{"version":1,"small-lines-removed":true,"created":{"platform":"test","version":1}}})");
    QMEntry* rich = addEntry(QStringLiteral("T1"), QString());
    rich->setRichTextJSON(richText);
    addEntry(
        QStringLiteral("T2"), QStringLiteral("evening ![](quillmark-moment://FEDCBA9876543210FEDCBA9876543210) walk"));
    save();

    // The first four queries must hit and the last four must not. "quillmark*" is a prefix query,
    // so it would also catch longer terms that begin with the scheme's word.
    const struct {
        const char* query;
        QStringList hits;
    } rows[] = {
        { "swim", { QStringLiteral("T1") } },
        { "lake", { QStringLiteral("T1") } },
        { "evening", { QStringLiteral("T2") } },
        { "walk", { QStringLiteral("T2") } },
        { "quillmark*", {} },
        { "photo", {} },
        { "0123456789ABCDEF0123456789ABCDEF", {} },
        { "FEDCBA9876543210FEDCBA9876543210", {} },
    };
    for (const auto& row : rows)
        EXPECT_EQ(entryHits(*maintainer, QString::fromUtf8(row.query)), row.hits) << row.query;
}

// An entry's row holds its place's address beside its text and date: the
// address is found, and an entry without a place has none.
TEST_F(SearchMaintainerUpdatesTest, an_entry_is_found_by_its_places_address)
{
    QMEntry* placed = addEntry(QStringLiteral("A1"), QStringLiteral("a walk"));
    QMLocation* location = QMLocation::insertInManagedObjectContext(&store->mainContext());
    location->setAddress(QStringLiteral("12 Harbour Road"));
    // Connects the place to the entry before the save, so the address is there when the row is
    // written.
    placed->setLocation(location);
    addEntry(QStringLiteral("A2"), QStringLiteral("another walk"));
    save();
    // "harbour" is in the address and in neither text, so the hit can only come from the place.
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("harbour")), QStringList { QStringLiteral("A1") });
    EXPECT_EQ(
        entryHits(*maintainer, QStringLiteral("walk")), (QStringList { QStringLiteral("A1"), QStringLiteral("A2") }));
}

namespace {

// Rows the maintainer's index retired: their words stay until it is made
// again.
qint64 retiredRows(const QMSearchMaintainer& maintainer)
{
    // Stays -1 when there is no index to ask, so a comparison with 0 fails instead of passing by
    // accident.
    qint64 retired = -1;
    maintainer.searchQueue()->inSearchIndex([&](QMSearchIndex* index) {
        if (index)
            retired = index->retiredRowCount();
    });
    return retired;
}

} // namespace

// The index keeps no texts: a save tells it the bodies its changed and
// deleted entries had, and their old words go by them (no row is retired),
// for markdown and rich text alike, also with media references in them.
TEST_F(SearchMaintainerUpdatesTest, a_save_removes_old_words_by_the_bodies_the_store_had)
{
    const QString richText = QStringLiteral(
        R"({"contents":[{"text":"Morning "},{"text":"swim","attributes":{"bold":true}},{"text":"\n"},)"
        R"({"embeddedObjects":[{"type":"photo","identifier":"0123456789ABCDEF0123456789ABCDEF"}]},)"
        R"({"text":"cold lake"}],"meta":{"version":1,"small-lines-removed":true,"created":{"platform":"test","version":1}}})");
    QMEntry* rich = addEntry(QStringLiteral("T1"), QString());
    rich->setRichTextJSON(richText);
    QMEntry* marked = addEntry(
        QStringLiteral("T2"), QStringLiteral("evening ![](quillmark-moment://FEDCBA9876543210FEDCBA9876543210) walk"));
    QMEntry* starred = addEntry(QStringLiteral("T3"), QStringLiteral("quiet harbour"));
    QMEntry* gone = addEntry(QStringLiteral("T4"), QStringLiteral("banana boat"));
    // This first save writes the rows whose words the later saves have to take out again.
    save();
    ASSERT_EQ(entryHits(*maintainer, QStringLiteral("swim")), QStringList { QStringLiteral("T1") });

    // Changes the last run alone: "swim" must still be found after the save, "sea" must be new and
    // "lake" must be gone.
    rich->setRichTextJSON(QString(richText).replace(QStringLiteral("cold lake"), QStringLiteral("warm sea")));
    marked->setMarkdownText(QStringLiteral("morning ![](quillmark-moment://FEDCBA9876543210FEDCBA9876543210) run"));
    // Changes the entry but not its text, so its row is handled by a save in which the old and the
    // new body are the same.
    starred->setStarred(true);
    store->mainContext().deleteObject(gone);
    save();
    // Twice over, the second time from the first change's body.
    marked->setMarkdownText(QStringLiteral("night ![](quillmark-moment://FEDCBA9876543210FEDCBA9876543210) run"));
    save();

    // "evening OR walk" finds a leftover of either word. "run" is in both later bodies of T2 but
    // "morning" just in the first of them, so "morning" must now lead to T1 alone, whose rich text
    // has it too.
    const struct {
        const char* query;
        QStringList hits;
    } rows[] = {
        { "swim", { QStringLiteral("T1") } },
        { "sea", { QStringLiteral("T1") } },
        { "lake", {} },
        { "night", { QStringLiteral("T2") } },
        { "run", { QStringLiteral("T2") } },
        { "evening OR walk", {} },
        { "morning", { QStringLiteral("T1") } }, // the second body's word went with it
        { "harbour", { QStringLiteral("T3") } },
        { "banana", {} },
    };
    for (const auto& row : rows)
        EXPECT_EQ(entryHits(*maintainer, QString::fromUtf8(row.query)), row.hits) << row.query;
    EXPECT_EQ(retiredRows(*maintainer), 0) << "every old word went by the body it came from";
}

// Where no save told the bodies (a paused maintainer's persisted requests),
// the changed rows are retired; once they come to many, the index is made
// again from the store and searches as before.
TEST_F(SearchMaintainerUpdatesTest, an_index_holding_many_retired_rows_is_made_again_from_the_store)
{
    // As many rows as the least number of writes for a merge. All of them are changed below, so
    // every row of the index is out of date at once.
    const int entries = int(QMSearchIndexMergeMinimumWrites);
    QList<QMEntry*> made;
    for (int i = 0; i < entries; ++i)
        made.append(addEntry(QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("first words")));
    save();
    ASSERT_EQ(entryHits(*maintainer, QStringLiteral("first")).size(), entries);

    // Paused, so the changes are kept as requests, which name the entries but not the bodies they
    // had before.
    maintainer->setPaused(true);
    for (QMEntry* entry : made)
        entry->setMarkdownText(QStringLiteral("second words"));
    save();
    ProgressRecorder rebuilt;
    maintainer->setPaused(false);
    maintainer->waitUntilIdle();
    // Joins the rebuild if it is still running, or gets a single finishing call if it has ended,
    // so the wait works either way. The second waitUntilIdle covers work that follows the rebuild.
    maintainer->notifyOfRebuildProgress(rebuilt.block());
    ASSERT_TRUE(rebuilt.waitForFinish());
    maintainer->waitUntilIdle();

    EXPECT_EQ(retiredRows(*maintainer), 0) << "made again from the store";
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("second")).size(), entries);
    // The old words are gone because the index was made anew from texts that no longer contain
    // them.
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("first")).isEmpty());
}

TEST_F(SearchMaintainerUpdatesTest, a_replay_of_many_tags_reads_them_as_values_and_writes_each)
{
    maintainer->setPaused(true);
    for (int i = 0; i < 450; ++i)
        QMTag::createTagWithName(QStringLiteral("Harbour%1").arg(i, 3, 10, QLatin1Char('0')), store->mainContext());
    save();
    ASSERT_TRUE(hitsOfMetadata(*maintainer, "harbour007").isEmpty()) << "nothing is written while paused";
    // A running total of the coordinator, read while still paused, so the difference covers the
    // replay alone.
    const qint64 loadedBefore = store->coordinator().loadedRowCount();
    maintainer->setPaused(false);
    maintainer->waitUntilIdle();
    // Objects were read one by one before: a row each.
    EXPECT_LT(store->coordinator().loadedRowCount() - loadedBefore, 50);
    // The first and last of the 450 names and the two on either side of 200, the page size, where
    // a paging slip would drop or repeat one.
    for (const char* name : { "harbour000", "harbour199", "harbour200", "harbour449" })
        EXPECT_EQ(hitsOfMetadata(*maintainer, name).size(), 1) << name;
}

TEST_F(SearchMaintainerUpdatesTest, metadata_rows_follow_tags_attachments_journals_and_places)
{
    // Raised so that the lines about updated places and failed updates reach the capture, and put
    // back right after the save they belong to.
    const unsigned long level = QMLogFormatter::defaultFormatter()->logLevel();
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    storeside::LogCapture log;
    QMTag* tag = QMTag::createTagWithName(QStringLiteral("Oldname"), store->mainContext());
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store->mainContext());
    photo->setIdentifier(QStringLiteral("ABCDEF0123456789ABCDEF0123456789"));
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store->mainContext());
    journal->setName(QStringLiteral("Travelogue"));
    QMNamedRegion* place = QMNamedRegion::insertInManagedObjectContext(&store->mainContext());
    place->setName(QStringLiteral("Lighthouse"));
    QMNamedRegion::insertInManagedObjectContext(&store->mainContext()); // nameless
    save();
    QMLogFormatter::defaultFormatter()->setLogLevel(level);
    EXPECT_EQ(hitsOfMetadata(*maintainer, "oldname"),
        QStringList { QStringLiteral("Oldname|") + kQMSearchIndexMetadataTypeTag });
    EXPECT_EQ(hitsOfMetadata(*maintainer, "ABCDEF0123456789ABCDEF0123456789"),
        QStringList { QStringLiteral("ABCDEF0123456789ABCDEF0123456789|") + kQMSearchIndexMetadataTypeAttachmentID });
    EXPECT_EQ(hitsOfMetadata(*maintainer, "travelogue"),
        QStringList { QStringLiteral("Travelogue|") + kQMSearchIndexMetadataTypeJournal });
    EXPECT_EQ(hitsOfMetadata(*maintainer, "lighthouse"),
        QStringList { QStringLiteral("Lighthouse|") + kQMSearchIndexMetadataTypePlace });
    EXPECT_EQ(log.messages().filter(QStringLiteral("SI - UPDATED PLACE")),
        QStringList { QStringLiteral("SI - UPDATED PLACE: Lighthouse") })
        << "the nameless place is not written";
    // The nameless place must be passed over quietly, not tried and reported as a failure.
    EXPECT_TRUE(log.messages().filter(QStringLiteral("Failed to update")).isEmpty());

    // A rename adds the new name's row and leaves the old one.
    tag->setName(QStringLiteral("Newname"));
    save();
    EXPECT_EQ(hitsOfMetadata(*maintainer, "oldname"),
        QStringList { QStringLiteral("Oldname|") + kQMSearchIndexMetadataTypeTag });
    EXPECT_EQ(hitsOfMetadata(*maintainer, "newname"),
        QStringList { QStringLiteral("Newname|") + kQMSearchIndexMetadataTypeTag });

    // Deleted objects leave by the value their row was written with.
    for (platform::ManagedObject* object :
        std::initializer_list<platform::ManagedObject*> { tag, photo, journal, place })
        store->mainContext().deleteObject(object);
    // All four deletions go through one save, so each kind's removal is tested beside the others.
    save();
    for (const char* query : { "newname", "ABCDEF0123456789ABCDEF0123456789", "travelogue", "lighthouse" })
        EXPECT_TRUE(hitsOfMetadata(*maintainer, query).isEmpty()) << query;
    // The tag's row is removed by its last name, "Newname". The row written under the earlier name
    // is not touched by that and is still found.
    EXPECT_EQ(hitsOfMetadata(*maintainer, "oldname"),
        QStringList { QStringLiteral("Oldname|") + kQMSearchIndexMetadataTypeTag });
}
