// The search maintainer: preparing index files, rebuilds from the store, progress, corrupt and
// current files at creation.
#include "QMSearchMaintainerTestSupport.h"

#include "core/services/Search/QMSearchEntryTexts.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexEntryTables.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/services/Search/tests/QMSearchTextPacking.h"
#include "core/services/Search/QMSearchTokenizer.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using searchmaintainer::entryHits;
using searchmaintainer::entryHitsInFile;
using searchmaintainer::metadataHits;
using searchmaintainer::ProgressRecorder;
using searchmaintainer::storedRequests;

namespace {

// Runs the search maintainer against a test store and an index file in a scratch directory, then
// checks the file, the progress calls and the stored requests. The usual course is to fill and
// save the store, make a maintainer over indexPath, wait on a ProgressRecorder for the finishing
// call and query the index. preparedMaintainer lays down a current, empty file first, so nothing
// is rebuilt until the test asks. maintainerAfterItsRebuild takes whatever file the test wrote and
// waits for the rebuild that creation queued. Maintainers are locals of the tests and the store is
// a member, so they are gone before the coordinator they use.
class QMSearchMaintainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = testsupport::makeScratchDirectory(QStringLiteral("search-maintainer"));
        // The indexes folder is not made here, so a test that writes the file by hand calls mkpath
        // first.
        indexPath = QDir(directory).filePath(QStringLiteral("indexes/fts.db"));
    }

    // Inserts into the main context without saving: a rebuild finds the entry once the test has
    // called QMTestStore::save. The uuid is set as given, so a null one makes an entry that cannot
    // be named in the index.
    QMEntry* addEntry(const QString& uuid, const QString& markdown)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(uuid);
        entry->setMarkdownText(markdown);
        return entry;
    }

    // A maintainer over a freshly prepared, current index file (no rebuild
    // queued at creation).
    std::unique_ptr<QMSearchMaintainer> preparedMaintainer()
    {
        // Making a new file is reported as an error status with the created-empty code, so ok() is
        // false although the file is usable afterwards. An ok() status here would mean that a
        // current index was already in place.
        const QMStatus created = QMSearchIndex::prepareIndexAtFileURL(indexPath);
        EXPECT_TRUE(
            !created.ok() && created.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty)); // new file
        auto maintainer = QMSearchMaintainer::createSearchMaintainerWithCoordinator(store.coordinator(), indexPath);
        // Guards the premise of the tests that ask for a rebuild themselves: a request made while
        // one is running joins it, and the recorded calls would then belong to both.
        EXPECT_FALSE(maintainer->rebuilding());
        return maintainer;
    }

    // A maintainer made over the file, once the rebuild its creation queued
    // has finished without error and left a current index.
    std::unique_ptr<QMSearchMaintainer> maintainerAfterItsRebuild()
    {
        auto maintainer = QMSearchMaintainer::createSearchMaintainerWithCoordinator(store.coordinator(), indexPath);
        ProgressRecorder done;
        // Also ends the wait when the rebuild was quicker than this line: with nothing running,
        // the block gets one finishing call.
        maintainer->notifyOfRebuildProgress(done.block()); // joins the rebuild creation queued
        // EXPECT, because the fatal ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer. The wait may therefore fail and the function go on,
        // which is why empty() is tested before back() below.
        EXPECT_TRUE(done.waitForFinish());
        EXPECT_FALSE(done.snapshot().empty() || done.snapshot().back().error.has_value());
        EXPECT_TRUE(QMSearchIndex::prepareIndexAtFileURL(indexPath).ok()) << "the file is a current index again";
        return maintainer;
    }

    QString directory;
    QString indexPath;
    QMTestStore store;
};

} // namespace

// Tells three cases apart by the returned status: a file just made gives the created-empty error,
// a current one gives ok, and one that exists but cannot serve gives some other error.
TEST_F(QMSearchMaintainerTest, preparation_reports_new_current_and_unusable_files)
{
    // New file: created, complete and empty, reported with code 1.
    const QMStatus created = QMSearchIndex::prepareIndexAtFileURL(indexPath);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().domain(), kQMSearchIndexDomain);
    EXPECT_EQ(created.error().code(), QMSearchIndexErrorCreatedEmpty);
    // The second call on the same path passes because the first left a finished index behind, not
    // just an empty file.
    EXPECT_TRUE(QMSearchIndex::prepareIndexAtFileURL(indexPath).ok()) << "a current file prepares without error";

    // The name is both the trace text and, with .db added, the file name, so names have to differ:
    // a repeated one would open the database an earlier row left.
    const struct {
        const char* name;
        // A row that sets no user_version keeps SQLite's default of 0, which is what makes the
        // outdated-version row outdated.
        QByteArray sql; // run on a fresh database; empty: write garbage bytes
    } unusable[] = {
        { "not a database", {} },
        { "entries is a plain table",
            "CREATE TABLE entries(text, entry_id, address);"
            "CREATE VIRTUAL TABLE metadata USING fts5(data, type); PRAGMA user_version = 1;" },
        { "entries has other columns",
            "CREATE VIRTUAL TABLE entries USING fts5(body);"
            "CREATE VIRTUAL TABLE metadata USING fts5(data, type); PRAGMA user_version = 1;" },
        { "outdated version",
            "CREATE VIRTUAL TABLE entries USING fts5(text, entry_id, address);"
            "CREATE VIRTUAL TABLE metadata USING fts5(data, type);" },
        { "no tables", "PRAGMA user_version = 1;" },
    };
    for (const auto& row : unusable) {
        SCOPED_TRACE(row.name);
        const QString path = QDir(directory).filePath(QString::fromUtf8(row.name) + QStringLiteral(".db"));
        if (row.sql.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // SQLite files begin with a fixed header string, which a run of one letter lacks, so
            // the file is refused as a database.
            file.write(QByteArray(4096, 'x'));
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            // EXPECT rather than ASSERT, so that a failing statement still reaches sqlite3_close
            // and the handle is released.
            EXPECT_EQ(sqlite3_exec(db, row.sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            // Closed before preparing, so that no connection of the test holds the file while
            // prepareIndexAtFileURL deals with it.
            sqlite3_close(db);
        }
        const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(path);
        ASSERT_FALSE(prepared.ok());
        // The exact error is left open. What matters is that a caller cannot take an unusable file
        // for one that was just created.
        EXPECT_FALSE(prepared.error().domain() == kQMSearchIndexDomain
            && prepared.error().code() == QMSearchIndexErrorCreatedEmpty);
    }
}

// Puts indexed kinds and two objects that must stay out into the store, and saves before the
// maintainer exists. startMaintaining is not called either, so the rows found come from the
// requested rebuild and not from following saves.
TEST_F(QMSearchMaintainerTest, rebuild_fills_the_index_from_the_store)
{
    auto& context = store.mainContext();
    // The media reference stands between words, so that finding both "river" and "dawn" shows the
    // text on either side of it is kept.
    addEntry(QStringLiteral("E1"), QStringLiteral("Walk by the river ![](quillmark-moment://ABCDEF) at dawn"));
    addEntry(QStringLiteral("E2"), QStringLiteral("Dinner with friends"));
    // Shares the word "river" with E1, so the query below would return a second hit if an entry
    // without a uuid were indexed.
    addEntry(QString(), QStringLiteral("river without uuid"));
    QMTag::createTagWithName(QStringLiteral("Travel"), context);
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(QStringLiteral("Diary"));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    photo->setIdentifier(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    QMNamedRegion* place = QMNamedRegion::insertInManagedObjectContext(&context);
    place->setName(QStringLiteral("Lakeside"));
    QMNamedRegion::insertInManagedObjectContext(&context); // nameless: not indexed
    QMTestStore::save(context);

    auto maintainer = preparedMaintainer();
    ProgressRecorder progress;
    maintainer->rebuildSearchIndexWithProgressBlock(progress.block());
    ASSERT_TRUE(progress.waitForFinish());
    EXPECT_FALSE(progress.snapshot().back().error.has_value());
    // Read without a further wait, so the flag has to be cleared by the time the finishing call
    // arrives.
    EXPECT_FALSE(maintainer->rebuilding());

    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("river")), QStringList { QStringLiteral("E1") });
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("dawn")), QStringList { QStringLiteral("E1") });
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("friends")), QStringList { QStringLiteral("E2") });
    // The scheme word stands for the whole reference: a hit would mean the markdown was indexed
    // with its references still in it.
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("quillmark")).isEmpty()) << "embedded moments are not indexed";

    const struct {
        const char* query;
        const char* data;
        const QString& type;
    } metadata[] = { { "travel", "Travel", kQMSearchIndexMetadataTypeTag },
        { "diary", "Diary", kQMSearchIndexMetadataTypeJournal },
        { "lakeside", "Lakeside", kQMSearchIndexMetadataTypePlace },
        { "0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF",
            kQMSearchIndexMetadataTypeAttachmentID } };
    for (const auto& row : metadata) {
        SCOPED_TRACE(row.query);
        // Compares the whole list, so a name written twice or under another type fails as well.
        // The lower-case queries also show that case is ignored: "travel" finds "Travel".
        EXPECT_EQ(metadataHits(*maintainer, QString::fromUtf8(row.query)),
            (QList<QMSearchMetadataResult> { { QString::fromUtf8(row.data), row.type } }));
    }
}

// Two requests made back to back must share one rebuild. The first block's calls are checked value
// by value against a count taken from the store, the second block's by their ending.
TEST_F(QMSearchMaintainerTest, progress_counts_every_item_and_ends_once_for_each_joined_block)
{
    for (const char* uuid : { "A", "B", "C" })
        addEntry(QString::fromUtf8(uuid), QStringLiteral("text"));
    QMTag::createTagWithName(QStringLiteral("One"), store.mainContext());
    QMTestStore::save(store.mainContext());

    auto maintainer = preparedMaintainer();
    ProgressRecorder first;
    ProgressRecorder second;
    maintainer->rebuildSearchIndexWithProgressBlock(first.block());
    maintainer->rebuildSearchIndexWithProgressBlock(second.block());
    ASSERT_TRUE(first.waitForFinish());
    ASSERT_TRUE(second.waitForFinish());

    // Three entries, one tag and the named journals the store holds.
    qsizetype items = 4;
    // Journals are counted from the store because adding entries can bring a journal along.
    // Nameless ones get no row and so no progress step.
    for (QMJournal* journal : QMJournal::allJournalsInContext(store.mainContext()))
        items += journal->name().isEmpty() ? 0 : 1;
    const std::vector<ProgressRecorder::Call> calls = first.snapshot();
    std::vector<float> values;
    for (const auto& call : calls)
        values.push_back(call.progress);
    std::vector<float> expected;
    // With five items the steps are 0.2, 0.4, 0.6, 0.8 and 1.0, and the finishing call then
    // repeats 1.0, giving six values. The comparison is exact, so the fraction is formed in double
    // and narrowed to float once.
    for (qsizetype done = 1; done <= items; ++done)
        expected.push_back(float(double(done) / double(items)));
    expected.push_back(1.0f);
    EXPECT_EQ(values, expected);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& call) { return call.finished; }), 1);
    // The second request joined the running rebuild: it ends exactly once.
    const std::vector<ProgressRecorder::Call> joined = second.snapshot();
    // How many steps this block sees is left open, since it may join after some items are done.
    // waitForFinish returned true, so the list has at least one call and back() is valid.
    EXPECT_EQ(std::count_if(joined.begin(), joined.end(), [](const auto& call) { return call.finished; }), 1);
    EXPECT_FLOAT_EQ(joined.back().progress, 1.0f);
}

// Creation alone has to notice the unusable file and queue the rebuild, as the test does not
// request one.
TEST_F(QMSearchMaintainerTest, corrupt_index_file_is_replaced_and_rebuilt_at_creation)
{
    addEntry(QStringLiteral("E1"), QStringLiteral("harbour lights"));
    QMTestStore::save(store.mainContext());
    // QFile does not make missing folders, so without this the open below would fail.
    QDir().mkpath(QFileInfo(indexPath).absolutePath());
    {
        // The enclosing block ends the QFile's life, which flushes and closes it before the
        // maintainer opens the same path.
        QFile file(indexPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, '\x7f'));
    }

    auto maintainer = maintainerAfterItsRebuild();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("harbour")), QStringList { QStringLiteral("E1") });
}

// An index of the form before the text became the first column is made
// again from the store in the background, its rows with it.
TEST_F(QMSearchMaintainerTest, an_index_of_the_older_column_order_is_rebuilt_from_the_store_at_creation)
{
    // "harbour" is in the store alone and "older" in the hand-made file alone, so the queries at
    // the end tell rebuilt rows from kept ones.
    addEntry(QStringLiteral("E1"), QStringLiteral("harbour lights"));
    QMTestStore::save(store.mainContext());
    QDir().mkpath(QFileInfo(indexPath).absolutePath());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(indexPath.toUtf8().constData(), &db), SQLITE_OK);
        // Tokenizers and SQL functions belong to one connection. The statements below name
        // qmsqlite_tokenizer and call qm_pack_text, so both have to be registered on this handle
        // before they run.
        ASSERT_EQ(registerQMSQLiteTokenizer(db), SQLITE_OK);
        ASSERT_EQ(registerQMSearchTextPacking(db), SQLITE_OK);
        const auto run
            = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
        // The BEGIN here is closed by the COMMIT at the end of the last batch, so tables, row and
        // user_version reach the file together.
        EXPECT_TRUE(run("BEGIN; CREATE VIRTUAL TABLE entries USING fts4(entry_id, text, address, modified_date, "
                        "tokenize=qmsqlite_tokenizer, content=\"entry_texts\", matchinfo=fts3);"));
        // Has to come before the INSERT below, which writes to entry_rows, a table that none of
        // the statements here creates.
        EXPECT_TRUE(createPackedSearchEntryTables(db));
        EXPECT_TRUE(run("CREATE VIRTUAL TABLE metadata USING fts3(metadata_id, data, type, "
                        "tokenize=qmsqlite_tokenizer, prefix=\"2,4\");"
                        "INSERT INTO entry_rows(entry_id, packed_text) VALUES('K1', qm_pack_text('older row'));"
                        "PRAGMA user_version = 2; COMMIT;"));
        sqlite3_close(db);
    }
    // Shows that the old file could be searched before the maintainer touched it. Otherwise the
    // missing "older" at the end could just mean that the row never got in.
    ASSERT_EQ(entryHitsInFile(indexPath, QStringLiteral("older")), QStringList { QStringLiteral("K1") });

    auto maintainer = maintainerAfterItsRebuild();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("harbour")), QStringList { QStringLiteral("E1") });
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("older")).isEmpty());
}

// An index as the last form wrote it (version 4: each row's text packed
// beside its term lists, a dictionary table) is made again from the store
// at creation: its stale rows go, the store's entries are found, and their
// excerpts read the store's texts.
TEST_F(QMSearchMaintainerTest, an_index_keeping_packed_texts_is_rebuilt_from_the_store_and_excerpts_read_the_store)
{
    // The file below holds K1, which the store lacks, and E2 with other words than here. That
    // covers both a row without an entry and a row whose entry has changed.
    addEntry(QStringLiteral("E1"), QStringLiteral("Harbour lights at dusk, and the ferry late again."));
    addEntry(QStringLiteral("E2"), QStringLiteral("A quiet morning."));
    QMTestStore::save(store.mainContext());
    QDir().mkpath(QFileInfo(indexPath).absolutePath());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(indexPath.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(registerQMSQLiteTokenizer(db), SQLITE_OK);
        ASSERT_EQ(registerQMSearchTextPacking(db), SQLITE_OK);
        const auto run
            = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
        EXPECT_TRUE(run("BEGIN;"));
        EXPECT_TRUE(createPackedSearchEntryTables(db));
        // E2's row still holds words its body no longer has.
        EXPECT_TRUE(run("CREATE VIRTUAL TABLE metadata USING fts3(metadata_id, data, type, "
                        "tokenize=qmsqlite_tokenizer, prefix=\"2,4\");"
                        "INSERT INTO entry_rows(entry_id, packed_text) VALUES('K1', qm_pack_text('older row'));"
                        "INSERT INTO entry_rows(entry_id, packed_text) VALUES('E2', qm_pack_text('stale lighthouse'));"
                        "PRAGMA user_version = 4; COMMIT;"));
        sqlite3_close(db);
    }
    // Checks the premise: if version 4 counted as current, creation would keep the file and there
    // would be no rebuild to wait for.
    ASSERT_TRUE(QMSearchIndex::databaseAtURLIsOutdated(indexPath));

    auto maintainer = maintainerAfterItsRebuild();
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("harbour")), QStringList { QStringLiteral("E1") });
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("quiet")), QStringList { QStringLiteral("E2") });
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("older")).isEmpty());
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("lighthouse")).isEmpty());

    QList<QMSearchResult> results;
    // results is filled through a reference and read right after, which works because
    // inSearchIndex returns once the block has run.
    maintainer->searchQueue()->inSearchIndex([&](QMSearchIndex* index) {
        // Inside a lambda ASSERT leaves just the lambda, so on a missing index the test goes on
        // with empty results and fails at the size check.
        ASSERT_TRUE(index);
        // The second argument hands the index the texts for the identifiers it asks for, read from
        // the store at that moment.
        results = index->resultsForSearchString(QStringLiteral("ferry"),
            [&](const QStringList& ids) { return QMSearchEntryTextsFromStore(store.coordinator(), ids); });
    });
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].uuid, QStringLiteral("E1"));
    // The query was the single word "ferry", so the words around it can only have come from the
    // entry's text.
    EXPECT_TRUE(results[0].snippet.string().contains(QStringLiteral("the ferry late again")))
        << results[0].snippet.string().toStdString();
}

// Gives the file a row the store lacks and the store an entry the file lacks. A rebuild would swap
// the two, so the last two queries show that none took place.
TEST_F(QMSearchMaintainerTest, current_index_file_is_kept_at_creation)
{
    const QMStatus created = QMSearchIndex::prepareIndexAtFileURL(indexPath);
    ASSERT_TRUE(!created.ok() && created.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty)); // new
    {
        // In a block of its own, so that this connection is closed before the maintainer opens the
        // file.
        QMSearchIndex index(indexPath);
        ASSERT_TRUE(index.openAndReturnError().ok());
        ASSERT_TRUE(index.updateEntryWithID(QStringLiteral("K1"), QStringLiteral("kept row"), QString(), std::nullopt));
    }
    addEntry(QStringLiteral("E1"), QStringLiteral("store row"));
    QMTestStore::save(store.mainContext());

    auto maintainer = QMSearchMaintainer::createSearchMaintainerWithCoordinator(store.coordinator(), indexPath);
    ProgressRecorder done;
    maintainer->notifyOfRebuildProgress(done.block());
    ASSERT_TRUE(done.waitForFinish());
    // With no rebuild to join, the block is called once, already marked finished.
    EXPECT_EQ(done.snapshot().size(), 1u) << "no rebuild was running";
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("kept")), QStringList { QStringLiteral("K1") });
    EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("store")).isEmpty());
}

// Destroys the maintainer straight after the request and then reads the recorder without waiting,
// so the destructor must not return before the finishing call has been made.
TEST_F(QMSearchMaintainerTest, a_requested_rebuild_finishes_before_its_maintainer_is_gone)
{
    addEntry(QStringLiteral("E1"), QStringLiteral("meadow"));
    QMTestStore::save(store.mainContext());
    // Declared outside the block because the progress block keeps a plain pointer to it and is
    // called while the maintainer is being destroyed.
    ProgressRecorder progress;
    {
        auto maintainer = preparedMaintainer();
        maintainer->rebuildSearchIndexWithProgressBlock(progress.block());
    }
    // Done by the time the maintainer is destroyed, so it never runs on
    // against a store coordinator its owner frees next.
    const std::vector<ProgressRecorder::Call> calls = progress.snapshot();
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back().finished);
    EXPECT_FALSE(calls.back().error.has_value());

    // There is no maintainer left to ask, so the file is opened directly.
    EXPECT_EQ(entryHitsInFile(indexPath, QStringLiteral("meadow")), QStringList { QStringLiteral("E1") });
}

TEST_F(QMSearchMaintainerTest, a_save_during_a_rebuild_is_persisted_and_written_when_it_ends)
{
    addEntry(QStringLiteral("E1"), QStringLiteral("before the rebuild"));
    QMTestStore::save(store.mainContext());
    auto maintainer = preparedMaintainer();
    // Turned on here, unlike in the rebuild tests above, because the maintainer has to pick up the
    // save made below.
    maintainer->startMaintaining();
    // The level belongs to the shared formatter. It is raised so that the enumeration line counted
    // below is logged, and put back after the waits so that later tests keep theirs.
    const unsigned long level = QMLogFormatter::defaultFormatter()->logLevel();
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    storeside::LogCapture log;

    // Saved from the first progress call: the writing pass has fetched
    // what it writes, and maintenance is deferred.
    std::atomic<bool> saved { false };
    ProgressRecorder progress;
    const QMSearchIndexProgressBlock record = progress.block();
    maintainer->rebuildSearchIndexWithProgressBlock(
        [&, record](float fraction, bool finished, const std::optional<QMError>& error) {
            // exchange returns the value from before, so the save is made in the first call and
            // later calls just record.
            if (!saved.exchange(true)) {
                EXPECT_TRUE(maintainer->mustDeferProcessing());
                // A context of its own, as the block is not sure to run on the main context's
                // thread.
                auto context = store.newPrivateContext();
                context->performAndWait([&] {
                    QMEntry* entry = QMEntry::insertInManagedObjectContext(context.get());
                    entry->setUuid(QStringLiteral("E2"));
                    entry->setMarkdownText(QStringLiteral("during the rebuild"));
                });
                QMTestStore::save(*context);
            }
            // Recorded after the save, so the test cannot get past its wait while the save is
            // still under way.
            record(fraction, finished, error);
        });
    ASSERT_TRUE(progress.waitForFinish());
    // The finishing call ends the rebuild alone. The stored request is replayed after it, so the
    // index is looked at once the maintainer is idle.
    maintainer->waitUntilIdle();
    QMLogFormatter::defaultFormatter()->setLogLevel(level);

    EXPECT_TRUE(saved);
    // Both texts contain "rebuild": E1 got its row from the rebuild and E2 from the replay.
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("rebuild")),
        (QStringList { QStringLiteral("E1"), QStringLiteral("E2") }));
    EXPECT_EQ(
        log.messages().filter(QStringLiteral("## Enumerate Pending Index Requests. PageSize 1 Entity entry")).size(), 1)
        << "the save was persisted, then replayed";
    EXPECT_TRUE(storedRequests(store.coordinator()).filter(QStringLiteral("entry ")).isEmpty());
}

TEST_F(QMSearchMaintainerTest, cancelled_rebuild_reports_code_2_and_removes_the_file)
{
    addEntry(QStringLiteral("E1"), QStringLiteral("text"));
    QMTestStore::save(store.mainContext());
    auto maintainer = preparedMaintainer();
    ASSERT_TRUE(QFileInfo::exists(indexPath));

    // Called with nothing running: the cancel stays pending and meets the next rebuild, so the
    // test does not depend on timing.
    maintainer->cancelRebuild();
    ProgressRecorder progress;
    maintainer->rebuildSearchIndexWithProgressBlock(progress.block());
    ASSERT_TRUE(progress.waitForFinish());
    const auto calls = progress.snapshot();
    // The cancel acts before the first item is reported, so the finishing call with the error is
    // the single one.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls.back().error.has_value());
    EXPECT_EQ(calls.back().error->domain(), kQMSearchIndexDomain);
    EXPECT_EQ(calls.back().error->code(), QMSearchIndexErrorRebuildCancelled);
    // The file was there before the request, so its absence shows that the cancelled rebuild
    // leaves no index behind.
    EXPECT_FALSE(QFileInfo::exists(indexPath));

    // The cancel is used up: the next rebuild completes.
    ProgressRecorder again;
    // Starts without an index file, since the cancelled run removed it, and so has to make one
    // before filling it.
    maintainer->rebuildSearchIndexWithProgressBlock(again.block());
    ASSERT_TRUE(again.waitForFinish());
    EXPECT_FALSE(again.snapshot().back().error.has_value());
    EXPECT_EQ(entryHits(*maintainer, QStringLiteral("text")), QStringList { QStringLiteral("E1") });
}

// searchTextForEntry is static and works on the entry alone, so neither a maintainer nor a save is
// needed.
TEST_F(QMSearchMaintainerTest, search_text_of_an_entry)
{
    const struct {
        const char* markdown;
        // A reference is cut out and the spaces around it stay, so "a ![](...) b" becomes "a", two
        // spaces and "b".
        const char* expected;
    } cases[] = {
        { "", "" },
        { "plain words", "plain words" },
        { "a ![](quillmark-moment://0123456789ABCDEF0123456789ABCDEF) b", "a  b" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.markdown);
        // The same uuid for each case does no harm, as these entries are not saved or looked up.
        QMEntry* entry = addEntry(QStringLiteral("X"), QString::fromUtf8(row.markdown));
        EXPECT_EQ(QMSearchMaintainer::searchTextForEntry(*entry), QString::fromUtf8(row.expected));
    }
}

// A quit right after a large save: the rows not written yet are kept as
// requests instead of holding the quit, and the next start writes them.
TEST_F(QMSearchMaintainerTest, a_hand_over_at_quit_keeps_unwritten_rows_for_the_next_start)
{
    constexpr int count = 40;
    {
        auto maintainer = preparedMaintainer();
        maintainer->startMaintaining();
        // The update context is held until the hand-over, so no row can be
        // written before it whatever the machine's speed.
        std::mutex mutex;
        std::condition_variable released;
        bool handedOver = false;
        // perform returns at once and leaves this block holding the context's queue. It refers to
        // the mutex, condition and flag by reference, so it must have ended before they go out of
        // scope, which the first waitUntilIdle sees to.
        maintainer->updateContext().perform([&] {
            std::unique_lock lock(mutex);
            // The predicate covers wake-ups without cause and a flag that was set before the wait
            // began.
            released.wait(lock, [&] { return handedOver; });
        });
        for (int i = 0; i < count; ++i)
            addEntry(QStringLiteral("Q%1").arg(i), QStringLiteral("imported words %1").arg(i));
        QMTestStore::save(store.mainContext());

        // Has to come while the context is still held: released first, it could write the rows and
        // leave nothing to hand over.
        maintainer->handOverRemainingWork();
        {
            // The flag is set under the mutex, so the change cannot slip in between the waiter's
            // check and its sleep and be missed.
            std::lock_guard lock(mutex);
            handedOver = true;
        }
        released.notify_all();
        maintainer->waitUntilIdle();
        // Stopped after the first wait, so the handed-over requests are stored by then. The second
        // wait covers work queued in between.
        maintainer->stopMaintaining();
        maintainer->waitUntilIdle();

        // Together the two checks show that the rows were put off, not lost: none in the index and
        // one stored request for each of the 40 entries.
        EXPECT_TRUE(entryHits(*maintainer, QStringLiteral("imported")).isEmpty());
        EXPECT_EQ(storedRequests(store.coordinator()).filter(QStringLiteral("entry ")).size(), count);
    }

    // Plays the next start over the same file and store, after the first maintainer is gone. The
    // requests are replayed by the explicit processPendingChanges call, without startMaintaining.
    auto nextStart = QMSearchMaintainer::createSearchMaintainerWithCoordinator(store.coordinator(), indexPath);
    nextStart->processPendingChanges();
    nextStart->waitUntilIdle();
    EXPECT_EQ(entryHits(*nextStart, QStringLiteral("imported")).size(), count);
    EXPECT_TRUE(storedRequests(store.coordinator()).filter(QStringLiteral("entry ")).isEmpty());
}
