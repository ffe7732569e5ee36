// Writing the index: when an entry row is written and how, metadata rows,
// deletes, compaction and the change notifications.

#include "core/services/Search/QMSearchIndex.h"
#include "QMSearchMaintainerTestSupport.h"
#include "core/services/Search/QMSearchIndexedText.h"
#include "core/services/Search/QMSearchLanguagesAhead.h"
#include "core/services/Search/QMSearchTokenizer.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sqlite3.h>

#include <optional>

namespace {

// Gives each test a fresh index file, opened, and a list of the change notifications that index
// posts. A test does its writes through `index`, then compares `posted` with the exact list it
// expects.
class QMSearchIndexWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new scratch directory per test keeps rows, and counters such as
        // `metadataKeyReadCount`, from carrying over between tests.
        path = QDir(testsupport::makeScratchDirectory(QStringLiteral("search-writes")))
                   .filePath(QStringLiteral("fts.db"));
        (void)QMSearchIndex::prepareIndexAtFileURL(path);
        // The index has to exist before the observer is added, because the observer is registered
        // for this one object as sender.
        index = std::make_unique<QMSearchIndex>(path);
        ASSERT_TRUE(index->openAndReturnError().ok());
        observer = platform::NotificationCenter::defaultCenter().addObserver(kQMSearchIndexDidChangeNotification,
            index.get(), {},
            [this](const platform::Notification& notification) { posted.append(notification.userInfo); });
    }

    // Kept as a member because some tests open the file a second time, through another connection
    // or as raw bytes.
    QString path;
    std::unique_ptr<QMSearchIndex> index;
    // The user info of the notifications, in the order they were posted. Tests clear it between
    // steps, so that a comparison covers the last step alone.
    QList<QVariantMap> posted;
    // Declared last and so destroyed first, before the list its callback appends to and the index
    // it was registered for.
    platform::ObserverToken observer;
};

// Whole seconds from a fixed base, in UTC. Equal arguments give equal dates, which the index takes
// as "unchanged"; a rewrite therefore needs a different number.
QDateTime searchWritesDate(int seconds)
{
    return QDateTime::fromSecsSinceEpoch(1700000000 + seconds, Qt::UTC);
}

// The whole user info expected for an entry. Maps are compared key by key, so a notification
// carrying one key more would not be equal to this one.
QVariantMap entryChange(const QString& type, const QString& uuid)
{
    return { { kQMSearchIndexChangeTypeKey, type }, { kQMSearchIndexChangeUUIDKey, uuid } };
}

} // namespace

TEST_F(QMSearchIndexWritesTest, an_entry_row_is_rewritten_unless_its_date_is_unchanged)
{
    const std::optional<QDateTime> none;
    // A date absent on either side counts as changed. The last row's dates, 1700000000.001 and
    // 1700000000.002, fall in the same second, so a comparison in whole seconds would take them
    // for equal and skip the write.
    const struct {
        const char* name;
        std::optional<QDateTime> stored; // the date of the first write
        std::optional<QDateTime> given; // the date of the second write
        const QString* change; // null: nothing written
    } cases[] = {
        { "equal dates", searchWritesDate(0), searchWritesDate(0), nullptr },
        { "a different date", searchWritesDate(0), searchWritesDate(1), &kQMSearchIndexChangeTypeUpdate },
        { "no date given", searchWritesDate(0), none, &kQMSearchIndexChangeTypeUpdate },
        { "no date stored", none, searchWritesDate(0), &kQMSearchIndexChangeTypeUpdate },
        { "a millisecond apart", QDateTime::fromMSecsSinceEpoch(1700000000001, Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(1700000000002, Qt::UTC), &kQMSearchIndexChangeTypeUpdate },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new identifier per case makes the first write an insert each time. Rows of earlier
        // cases stay in the index and hold the same words, so the searches below ask whether this
        // identifier is among the results, not whether it is the only one.
        const QString uuid = QStringLiteral("entry%1").arg(++n);
        QMError error;
        ASSERT_TRUE(index->updateEntryWithID(uuid, QStringLiteral("original"), QString(), c.stored, &error))
            << error.description().toStdString();
        // Stops the test unless there is exactly one notification, since `takeFirst` must not be
        // called on an empty list. Taking it out leaves the list empty for the second write.
        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted.takeFirst(), entryChange(kQMSearchIndexChangeTypeInsert, uuid));

        // A skipped write still returns true. With equal dates the result alone does not tell
        // whether the row was written; the searches and the notifications do.
        ASSERT_TRUE(index->updateEntryWithID(uuid, QStringLiteral("replacement"), QString(), c.given, &error));
        EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("replacement")).contains(uuid), c.change != nullptr);
        EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("original")).contains(uuid), c.change == nullptr);
        if (c.change)
            EXPECT_EQ(posted, QList<QVariantMap> { entryChange(*c.change, uuid) });
        else
            EXPECT_TRUE(posted.isEmpty());
        posted.clear();
    }
}

TEST_F(QMSearchIndexWritesTest, an_identifier_writes_and_deletes_its_own_row_when_another_shares_its_tokens)
{
    // The pairs share words in both directions and in swapped order, so a match on words finds
    // both rows and the whole identifier has to decide. Some would also mean something else as a
    // query: `A OR B` read as syntax matches the row `A`.
    const struct {
        const char* entry;
        const char* other; // stored first; shares tokens with `entry`
    } pairs[] = {
        { "AAAA", "AAAA-BBBB" },
        { "AAAA-BBBB", "AAAA" },
        { "AAAA-BBBB", "BBBB-AAAA" },
        { "0F5E2A7C-1B2D-4E3F", "0F5E2A7C-1B2D-4E3F-9A8B-7C6D5E4F3A2B" },
        { "entry 7", "Entry-7" },
        { "A OR B", "A" },
        { "NOT C", "C" },
        { "(D)", "D" },
        { "--", "---" },
        // Identifiers of plain words between hyphens are looked up by their
        // longest word: another row holding that word, in any case, or
        // words that read as query syntax must not be taken for the entry.
        { "1B2D-0F5E2A7C-4E3F", "0F5E2A7C" },
        { "abcd-EF01", "ABCD-ef01" },
        { "OR-AND", "AND" },
        { "NEAR-X", "X-NEAR" },
        { "AI-II", "ai" },
        { "-A-", "A" },
    };
    for (const auto& pair : pairs) {
        const QString entry = QString::fromUtf8(pair.entry);
        const QString other = QString::fromUtf8(pair.other);
        SCOPED_TRACE(pair.entry + std::string(" beside ") + pair.other);
        ASSERT_TRUE(index->database()->execute(QStringLiteral("DELETE FROM entries")).ok());
        // The bystander has the same date as the entry's first write. If the index took this row
        // for the entry, it would see equal dates and write nothing, and the checks for the insert
        // and for "first" would fail.
        ASSERT_TRUE(index->updateEntryWithID(other, QStringLiteral("bystander"), QString(), searchWritesDate(1)));
        posted.clear();

        QMError error;
        ASSERT_TRUE(index->updateEntryWithID(entry, QStringLiteral("first"), QString(), searchWritesDate(1), &error))
            << error.description().toStdString();
        // An insert, not an update, shows that the bystander's row was not taken for the entry's.
        EXPECT_EQ(posted, QList<QVariantMap> { entryChange(kQMSearchIndexChangeTypeInsert, entry) });
        EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("first")), QStringList { entry });

        posted.clear();
        ASSERT_TRUE(index->updateEntryWithID(entry, QStringLiteral("second"), QString(), searchWritesDate(2), &error));
        EXPECT_EQ(posted, QList<QVariantMap> { entryChange(kQMSearchIndexChangeTypeUpdate, entry) });
        EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("second")), QStringList { entry });
        // The old word has to go from the term lists along with the old row, while the bystander's
        // words stay.
        EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("first")).isEmpty());
        EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("bystander")), QStringList { other });
        // The query matches a word of each row, so the identifier alone picks the row. Each
        // excerpt must hold the word from the text given for its own entry.
        EXPECT_EQ(index->snippetForEntryID(entry, QStringLiteral("second"), QStringLiteral("second OR bystander")),
            QStringLiteral("second"));
        EXPECT_EQ(index->snippetForEntryID(other, QStringLiteral("bystander"), QStringLiteral("second OR bystander")),
            QStringLiteral("bystander"));

        // The entry goes first, while the bystander is still there to be deleted by mistake. The
        // second delete then shows that the bystander can still be found by its own identifier.
        ASSERT_TRUE(index->deleteEntryWithID(entry, &error)) << error.description().toStdString();
        EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("second")).isEmpty());
        EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("bystander")), QStringList { other });
        ASSERT_TRUE(index->deleteEntryWithID(other, &error));
        EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("bystander")).isEmpty());
    }
}

TEST_F(QMSearchIndexWritesTest, a_row_without_date_or_address_is_inserted_and_found_by_its_address_alone)
{
    ASSERT_TRUE(index->updateEntryWithID(QStringLiteral("E1"), QStringLiteral("text"), QString(), std::nullopt));
    ASSERT_TRUE(index->updateEntryWithID(
        QStringLiteral("E2"), QStringLiteral("other"), QStringLiteral("12 Harbour Road"), searchWritesDate(0)));
    EXPECT_EQ(posted,
        (QList<QVariantMap> { entryChange(kQMSearchIndexChangeTypeInsert, QStringLiteral("E1")),
            entryChange(kQMSearchIndexChangeTypeInsert, QStringLiteral("E2")) }));
    // The word is in E2's address and in neither text, and the query is in lower case while the
    // address has a capital. Comparing the whole list also shows that E1, which has no address, is
    // not matched.
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("harbour")), QStringList { QStringLiteral("E2") });
}

TEST_F(QMSearchIndexWritesTest, deleting_an_entry_notifies_even_when_it_was_not_indexed)
{
    ASSERT_TRUE(index->updateEntryWithID(QStringLiteral("E1"), QStringLiteral("gone soon"), QString(), std::nullopt));
    posted.clear();
    EXPECT_TRUE(index->deleteEntryWithID(QStringLiteral("E1")));
    EXPECT_TRUE(index->deleteEntryWithID(QStringLiteral("never-indexed")));
    // Both deletes post, in the order of the calls, and both return true. A listener therefore
    // cannot take a delete notification as proof that the entry had a row.
    EXPECT_EQ(posted,
        (QList<QVariantMap> { entryChange(kQMSearchIndexChangeTypeDelete, QStringLiteral("E1")),
            entryChange(kQMSearchIndexChangeTypeDelete, QStringLiteral("never-indexed")) }));
    EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("gone")).isEmpty());
}

TEST_F(QMSearchIndexWritesTest, metadata_rows_are_keyed_by_data_and_type_and_written_once)
{
    // The key is the data, an underscore and the value of the type constant, so the same word as a
    // tag and as a journal gives two keys.
    EXPECT_EQ(QMSearchIndex::metadataIDWithMetadata(QStringLiteral("Travel"), kQMSearchIndexMetadataTypeTag),
        QStringLiteral("Travel_kQMSearchIndexMetadataTypeTag"));
    // Fixes the value letter for letter. Type values are stored with the rows and form part of the
    // keys, so a changed spelling would no longer match rows written under this one.
    EXPECT_EQ(kQMSearchIndexMetadataTypeAttachmentID, QStringLiteral("kQMSearchIndexMetdataTypeAttachmentID"));

    const QString key = QStringLiteral("Travel_kQMSearchIndexMetadataTypeTag");
    const QVariantMap inserted { { kQMSearchIndexChangeTypeKey, kQMSearchIndexChangeTypeInsert },
        { kQMSearchIndexChangeMetadataKey, key } };
    // Three calls give two rows: the second repeats the first's key and is skipped, though it
    // still returns true, while the third has the same data under another type.
    EXPECT_TRUE(index->updateMetadata(QStringLiteral("Travel"), kQMSearchIndexMetadataTypeTag));
    EXPECT_TRUE(index->updateMetadata(QStringLiteral("Travel"), kQMSearchIndexMetadataTypeTag));
    EXPECT_TRUE(index->updateMetadata(QStringLiteral("Travel"), kQMSearchIndexMetadataTypeJournal));
    ASSERT_EQ(posted.size(), 2) << "the repeated row was written once";
    EXPECT_EQ(posted.first(), inserted);
    EXPECT_EQ(index->metadataForSearchString(QStringLiteral("travel")),
        (QList<QMSearchMetadataResult> { { QStringLiteral("Travel"), kQMSearchIndexMetadataTypeTag },
            { QStringLiteral("Travel"), kQMSearchIndexMetadataTypeJournal } }));

    posted.clear();
    // The data alone would match both rows; the type limits the delete to the tag, and the journal
    // row stays.
    EXPECT_TRUE(index->deleteMetadata(QStringLiteral("Travel"), kQMSearchIndexMetadataTypeTag));
    EXPECT_EQ(posted,
        (QList<QVariantMap> { { { kQMSearchIndexChangeTypeKey, kQMSearchIndexChangeTypeDelete },
            { kQMSearchIndexChangeMetadataKey, key } } }));
    EXPECT_EQ(index->metadataForSearchString(QStringLiteral("travel")),
        (QList<QMSearchMetadataResult> { { QStringLiteral("Travel"), kQMSearchIndexMetadataTypeJournal } }));

    posted.clear();
    // A recognisable error value, so that a call which leaves the error alone can be told from one
    // that sets or clears it.
    QMError error = QMError::fromRecord(QStringLiteral("untouched"), 7);
    // Empty data or an empty type gives false without filling in the error or posting anything. A
    // caller that passes such values has the return value alone to go by.
    EXPECT_FALSE(index->updateMetadata(QString(), kQMSearchIndexMetadataTypeTag, &error));
    EXPECT_FALSE(index->updateMetadata(QStringLiteral("x"), QString(), &error));
    EXPECT_EQ(error.domain(), QStringLiteral("untouched")) << "no error value for missing data";
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(QMSearchIndexWritesTest, metadata_keys_are_read_once_until_another_connection_or_a_rollback_changes_them)
{
    // Counts the rows in the table itself, past any keys the index remembers. A failed prepare or
    // step gives -1, so that it cannot pass for a count of 0.
    const auto tagRows = [this](const QString& data) {
        QMResult<platform::SQLiteStatement> count
            = index->database()->prepare(QStringLiteral("SELECT count(*) FROM metadata WHERE data = ?1 AND type = ?2"));
        EXPECT_TRUE(count && count->bind(1, data) && count->bind(2, kQMSearchIndexMetadataTypeTag));
        if (!count)
            return qint64(-1);
        const QMResult<bool> row = count->step();
        return row && *row ? count->columnInt64(0) : qint64(-1);
    };
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(index->updateMetadata(QStringLiteral("Tag %1").arg(i), kQMSearchIndexMetadataTypeTag));
    // Repeats every seventh tag, from 0 to 294, which is 43 updates that write nothing. The 343
    // updates together need one read of the keys and post 300 notifications.
    for (int i = 0; i < 300; i += 7)
        ASSERT_TRUE(index->updateMetadata(QStringLiteral("Tag %1").arg(i), kQMSearchIndexMetadataTypeTag));
    EXPECT_EQ(index->metadataKeyReadCount(), 1) << "the keys are read once, not once an update";
    EXPECT_EQ(posted.size(), 300) << "each row written once";
    EXPECT_EQ(tagRows(QStringLiteral("Tag 7")), 1);

    // Another connection removes a row: the next update writes it again.
    {
        QMResult<std::unique_ptr<platform::SQLiteConnection>> other = platform::SQLiteConnection::open(path);
        ASSERT_TRUE(other);
        // A tokenizer is registered with a single SQLite connection, so this one needs its own
        // registration before it works on the table.
        ASSERT_EQ(registerQMSQLiteTokenizer((*other)->handle()), SQLITE_OK);
        ASSERT_TRUE((*other)->execute(QStringLiteral("DELETE FROM metadata WHERE data = 'Tag 7'")).ok());
    }
    posted.clear();
    ASSERT_TRUE(index->updateMetadata(QStringLiteral("Tag 7"), kQMSearchIndexMetadataTypeTag));
    // One notification means the row was written again. Had the index trusted the keys it read
    // earlier, it would have taken this update for a repeat and left the row out.
    EXPECT_EQ(posted.size(), 1);
    EXPECT_EQ(tagRows(QStringLiteral("Tag 7")), 1);
    // The change from outside costs one further read of the keys, from 1 to 2.
    EXPECT_EQ(index->metadataKeyReadCount(), 2);

    // A batch that rolls back takes its new row with it: it is written again.
    ASSERT_TRUE(index->database()
                    ->execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON entry_rows "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    .ok());
    EXPECT_FALSE(index
                     ->performInTransaction([&] {
                         // True here means that the write went through within the transaction, not
                         // that it will be committed. The row is gone once the batch rolls back.
                         EXPECT_TRUE(index->updateMetadata(QStringLiteral("Rolled"), kQMSearchIndexMetadataTypeTag));
                         // The trigger refuses this row. The callback drops the result, yet
                         // `performInTransaction` still reports the failure and undoes the
                         // metadata row written just before.
                         index->updateEntryWithID(
                             QStringLiteral("E1"), QStringLiteral("refused"), QString(), searchWritesDate(1));
                     })
                     .ok());
    ASSERT_TRUE(index->database()->execute(QStringLiteral("DROP TRIGGER refuse")).ok());
    EXPECT_EQ(tagRows(QStringLiteral("Rolled")), 0);
    // The key was noted as written inside the batch. If it were still remembered after the
    // rollback, this update would count as a repeat and the row count would stay at 0.
    ASSERT_TRUE(index->updateMetadata(QStringLiteral("Rolled"), kQMSearchIndexMetadataTypeTag));
    EXPECT_EQ(tagRows(QStringLiteral("Rolled")), 1);

    // A removed row is written again on its next update.
    ASSERT_TRUE(index->deleteMetadata(QStringLiteral("Tag 8"), kQMSearchIndexMetadataTypeTag));
    // A delete must make the index forget the key as well, or this update would be skipped like
    // any other repeat.
    ASSERT_TRUE(index->updateMetadata(QStringLiteral("Tag 8"), kQMSearchIndexMetadataTypeTag));
    EXPECT_EQ(tagRows(QStringLiteral("Tag 8")), 1);
}

TEST_F(QMSearchIndexWritesTest, a_closed_index_writes_nothing_and_says_so)
{
    ASSERT_TRUE(index->closeAndReturnError().ok());
    QMError error;
    // The error is filled in here, unlike for empty metadata. The calls below leave it out, as it
    // is optional.
    EXPECT_FALSE(index->updateEntryWithID(QStringLiteral("E1"), QStringLiteral("t"), QString(), std::nullopt, &error));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Search Index has NOT been opened."));
    EXPECT_FALSE(index->deleteEntryWithID(QStringLiteral("E1")));
    EXPECT_FALSE(index->updateMetadata(QStringLiteral("a"), kQMSearchIndexMetadataTypeTag));
    EXPECT_FALSE(index->optimizeAndReturnError());
    // On an open index a delete posts even for an unknown entry; on a closed one it fails and
    // posts nothing.
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(QMSearchIndexWritesTest, optimizing_keeps_every_row)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(index->updateEntryWithID(
            QStringLiteral("E%1").arg(i), QStringLiteral("row number %1").arg(i), QString(), searchWritesDate(i)));
    QMError error;
    EXPECT_TRUE(index->optimizeAndReturnError(&error)) << error.description().toStdString();
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("row")).size(), 20);
    // Statements prepared before the compaction are prepared again.
    EXPECT_TRUE(index->updateEntryWithID(QStringLiteral("E0"), QStringLiteral("changed"), QString(), std::nullopt));
    // E0 was stored with a date and is written again without one, which counts as changed. The
    // write is therefore not skipped and really uses the statements after the compaction.
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("changed")), QStringList { QStringLiteral("E0") });
}

// The term lists merge into one segment once the entries written since the
// last merge come to a quarter of the rows, and edits and deletes before
// the merge stay true after it.
TEST_F(QMSearchIndexWritesTest, term_lists_merge_after_many_writes_and_keep_edits_and_deletes)
{
    sqlite3* db = index->database()->handle();
    // Counts the rows of the FTS segment directory, one for each segment. It returns -1 if the
    // query fails; `sqlite3_finalize` accepts the null statement that a failed prepare leaves
    // behind.
    const auto segments = [db] {
        sqlite3_stmt* statement = nullptr;
        int count = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entries_segdir", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return count;
    };
    // Batches of a hundred, each a segment of its own.
    const auto writeBatch = [this](int first, int count, const QString& word) {
        // A failing ASSERT in the callback leaves the callback alone, and the one after it leaves
        // `writeBatch` alone. Neither ends the test at once.
        const QMStatus committed = index->performInTransaction([&] {
            for (int i = first; i < first + count; ++i)
                ASSERT_TRUE(index->updateEntryWithID(QStringLiteral("E%1").arg(i),
                    QStringLiteral("%1 by the river, entry %2").arg(word).arg(i), QString(), searchWritesDate(i)));
        });
        ASSERT_TRUE(committed.ok());
    };
    // One batch short of the number of writes at which a merge may happen. The loop writes in
    // hundreds, so the counts further down rely on the minimum being a multiple of 100.
    const int below = int(QMSearchIndexMergeMinimumWrites) - 100;
    for (int first = 0; first < below; first += 100)
        writeBatch(first, 100, QStringLiteral("walked"));
    const int unmerged = segments();
    // With a single segment there would be nothing to merge, and the unchanged count below would
    // prove nothing.
    ASSERT_GT(unmerged, 1);
    QMError error;
    ASSERT_TRUE(index->mergeTermListsIfGrown(&error)) << error.description().toStdString();
    EXPECT_EQ(segments(), unmerged) << "fewer writes than the least merge nothing";

    // An edit and a delete among the writes that reach the least.
    writeBatch(below, 99, QStringLiteral("walked"));
    // The 99 new entries leave the count one short of the minimum, and the edit and the delete
    // carry it there. The new date is far from E3's first one, so the edit is not skipped as
    // unchanged.
    ASSERT_TRUE(index->updateEntryWithID(
        QStringLiteral("E3"), QStringLiteral("swam in the lake"), QString(), searchWritesDate(100000)));
    ASSERT_TRUE(index->deleteEntryWithID(QStringLiteral("E4")));
    // Taken after the edit and the delete but before the merge, so that the comparison below shows
    // the merge alone changes neither the entries found nor their order.
    const QStringList walkedBefore = index->uuidsForSearchString(QStringLiteral("walked"));
    ASSERT_TRUE(index->mergeTermListsIfGrown(&error)) << error.description().toStdString();
    EXPECT_EQ(segments(), 1);

    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("walked")), walkedBefore);
    // Two fewer than were written: E3 no longer holds the word and E4 is deleted.
    EXPECT_EQ(walkedBefore.size(), below + 99 - 2);
    EXPECT_FALSE(walkedBefore.contains(QStringLiteral("E3")));
    EXPECT_FALSE(walkedBefore.contains(QStringLiteral("E4")));
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("swam")), QStringList { QStringLiteral("E3") });
    // The quotes make it a phrase, so the words must stand next to each other and match whole.
    // E4's text had "entry 4"; E40's has "entry 40", which is another word and does not match.
    EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("\"entry 4\"")).isEmpty());
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("\"entry 5\"")), QStringList { QStringLiteral("E5") });
    QList<platform::TextRange> ranges;
    EXPECT_EQ(index->snippetForEntryID(
                  QStringLiteral("E3"), QStringLiteral("swam in the lake"), QStringLiteral("lake"), &ranges),
        QStringLiteral("swam in the lake"));
    // "swam in the " takes up 12 characters, so "lake" starts at 12 and is 4 long.
    EXPECT_EQ(ranges, QList<platform::TextRange> { platform::TextRange(12, 4) });

    // Counted again from the merge: a few more writes merge nothing.
    writeBatch(2000, 100, QStringLiteral("ran"));
    // The new identifiers have to lie beyond those written above. An existing entry would be given
    // the date it already has, the write would be skipped and no segment would be added.
    const int grown = segments();
    ASSERT_GT(grown, 1);
    ASSERT_TRUE(index->mergeTermListsIfGrown(&error));
    EXPECT_EQ(segments(), grown);
}

// The text stays in the store: the index keeps its words and a digest, and
// its excerpts are made from the text the caller gives.
TEST_F(QMSearchIndexWritesTest, an_entry_text_is_kept_in_the_store_alone)
{
    const QString text = QStringLiteral("We walked along the quay and the ferry was late again. ").repeated(50);
    ASSERT_TRUE(
        index->updateEntryWithID(QStringLiteral("E1"), text, QStringLiteral("Harbour Road"), searchWritesDate(1)));
    // Closed first, so that the bytes read below are what the index leaves on disk.
    ASSERT_TRUE(index->closeAndReturnError().ok());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // This finds a plain copy of the phrase. A compressed one would not show up here, which is
        // why the tables and columns are checked as well.
        EXPECT_FALSE(bytes.contains("the ferry was late")) << "no copy of the text";
    }
    ASSERT_TRUE(index->openAndReturnError().ok());
    sqlite3* db = index->database()->handle();
    // Returns the first column of the first row as text, or a null string if there is none. The
    // text is copied before the finalize, which ends the life of the pointer SQLite returned.
    const auto single = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    };
    EXPECT_EQ(single("SELECT count(*) FROM sqlite_master WHERE name = 'entries_content'"), QStringLiteral("0"))
        << "the term lists keep no copy of their own";
    // The full column list, in order. Adding a column to the table fails this check, so it has to
    // be updated together with the schema.
    EXPECT_EQ(single("SELECT group_concat(name, ' ') FROM pragma_table_info('entry_rows')"),
        QStringLiteral("id entry_id text_digest address modified_date entry_date"))
        << "nor do the rows, packed or not";
    // The digest is taken over the UTF-8 bytes, not over the UTF-16 string. The query returns it
    // as text, hence the comparison with the number written out.
    EXPECT_EQ(single("SELECT text_digest FROM entry_rows"), QString::number(QMSearchTextDigest(text.toUtf8())));
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("ferry")), QStringList { QStringLiteral("E1") });
    QList<platform::TextRange> ranges;
    const QString snippet = index->snippetForEntryID(QStringLiteral("E1"), text, QStringLiteral("ferry"), &ranges);
    ASSERT_FALSE(ranges.isEmpty());
    // The range counts from the start of the excerpt, not of the full text, which repeats the
    // sentence fifty times.
    EXPECT_EQ(snippet.mid(ranges.first().location, ranges.first().length), QStringLiteral("ferry"));
}

TEST_F(QMSearchIndexWritesTest, a_text_holding_a_nul_loses_its_old_words_when_rewritten)
{
    // The term lists hold the words up to a NUL; the text read back to
    // remove them must give the same words.
    const QString text
        = QStringLiteral(" the ferry came. ").repeated(8).append(QChar(0)).append(QStringLiteral(" after"));
    ASSERT_TRUE(index->updateEntryWithID(QStringLiteral("E1"), text, QString(), searchWritesDate(1)));
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("ferry")), QStringList { QStringLiteral("E1") });
    ASSERT_TRUE(
        index->updateEntryWithID(QStringLiteral("E1"), QStringLiteral("boats"), QString(), searchWritesDate(2)));
    // The row keeps its identifier through the rewrite, so any old word left in the term lists
    // would still lead to E1.
    EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("ferry")).isEmpty());
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("boats")), QStringList { QStringLiteral("E1") });
}

TEST_F(QMSearchIndexWritesTest, an_entry_written_again_with_its_words_unchanged_is_not_tokenized_again)
{
    const struct {
        const char* name;
        const char* text;
        const char* address;
        bool tokenized; // whether the second write reads any text
        int detections; // languages looked for: the new text's at most
        const char* found; // a search that finds the entry after it
        const char* gone; // one that no longer does
    } cases[] = {
        { "same text and address", "Işık the lighthouse keeper", "Harbour Road", false, 0, "lighthouse", nullptr },
        { "a new address", "Işık the lighthouse keeper", "Quay Street", true, 0, "quay", "harbour" },
        { "a new text", "Işık the ferry captain", "Harbour Road", true, 1, "ferry", "lighthouse" },
    };
    // The text stored first in each case. It is handed in again with the second write as the
    // entry's previous text, since the index itself keeps no more than a digest of it.
    const QString first = QStringLiteral("Işık the lighthouse keeper");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString uuid = QStringLiteral("E%1").arg(++n);
        ASSERT_TRUE(index->updateEntryWithID(uuid, first, QStringLiteral("Harbour Road"), searchWritesDate(1), nullptr,
            std::nullopt, searchWritesDate(100)));
        // The counters belong to the tokenizer, not to this index, and go on rising from case to
        // case, so the checks compare the difference across the second write.
        const QMSearchTokenizerWork before = QMSearchTokenizerWorkDone();
        ASSERT_TRUE(index->updateEntryWithID(uuid, QString::fromUtf8(c.text), QString::fromUtf8(c.address),
            searchWritesDate(2), nullptr, first, searchWritesDate(200)));
        const QMSearchTokenizerWork after = QMSearchTokenizerWorkDone();
        // An upper bound, because a language that is already known for a text need not be looked
        // for again.
        EXPECT_LE(after.languageDetections - before.languageDetections, c.detections);
        // The date changes in all three cases, so none is skipped as unchanged. With the same text
        // and address the dates must be stored without any text being opened.
        EXPECT_EQ(after.textsOpened > before.textsOpened, c.tokenized) << after.textsOpened - before.textsOpened;

        EXPECT_TRUE(index->uuidsForSearchString(QString::fromUtf8(c.found)).contains(uuid));
        if (c.gone) {
            EXPECT_FALSE(index->uuidsForSearchString(QString::fromUtf8(c.gone)).contains(uuid));
        }
        // The dates are the new ones, and a search lists the entry by them.
        EXPECT_EQ(
            index->entryModificationDates()->value(uuid).toDouble(), double(searchWritesDate(2).toSecsSinceEpoch()));
        const QMSearchIndex::NewestFirst listed = index->entryIDsNewestFirst(QString::fromUtf8(c.found));
        EXPECT_FALSE(listed.undated);
        EXPECT_EQ(listed.entryIDs.value(0), uuid) << "its new date is the newest";
        EXPECT_EQ(index->retiredRowCount(), 0);
        // Passes the text the second write stored. The cases share their dates, so an entry left
        // behind would tie with the next one for first place in the list.
        ASSERT_TRUE(index->deleteEntryWithID(uuid, nullptr, QString::fromUtf8(c.text)));
    }
}

// The languages a batch's texts need are found ahead, on other threads:
// the index's writer then looks for none, and texts that fold the same in
// every language are not looked at.
TEST_F(QMSearchIndexWritesTest, languages_found_ahead_leave_the_writer_none_to_look_for)
{
    const struct {
        const char* text;
        bool looked; // whether its language is looked for
    } cases[] = {
        { "I walked to the harbour at noon %1", true },
        { "we met at 10:30 and again %1 times", true },
        { "çay on the quay, %1 glasses", true },
        { "Işık kept the light burning %1 nights", true },
        { "rain on the roof, %1 drops, nothing else", false },
    };
    // Texts no earlier test has written, so that none is known yet.
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::vector<QString> texts;
    int looked = 0;
    for (int i = 0; i < 40; ++i) {
        for (const auto& c : cases) {
            texts.push_back(QString::fromUtf8(c.text).arg(i) + u' ' + unique);
            // Four of the five rows count, so 40 rounds make 200 texts and 160 expected lookups.
            looked += c.looked ? 1 : 0;
        }
    }
    const QMSearchTokenizerWork before = QMSearchTokenizerWorkDone();
    {
        QMSearchLanguagesAhead languages;
        // The search runs on other threads. The counters may be read once `wait` has returned;
        // before that they could still be rising.
        languages.find(texts);
        languages.wait();
    }
    const QMSearchTokenizerWork found = QMSearchTokenizerWorkDone();
    EXPECT_EQ(found.languageDetections - before.languageDetections, looked);
    EXPECT_EQ(found.textsOpened, before.textsOpened) << "finding a language tokenizes nothing";

    ASSERT_TRUE(index
                    ->performInTransaction([&] {
                        for (size_t i = 0; i < texts.size(); ++i) {
                            // The writer gets the very strings that were searched ahead, which is
                            // what lets it use the languages already found.
                            EXPECT_TRUE(index->updateEntryWithID(
                                QStringLiteral("L%1").arg(i), texts[i], QString(), searchWritesDate(int(i))));
                        }
                    })
                    .ok());
    const QMSearchTokenizerWork written = QMSearchTokenizerWorkDone();
    EXPECT_EQ(written.languageDetections, found.languageDetections);
    EXPECT_GE(written.textsOpened - found.textsOpened, qint64(texts.size()));
    // Each of these words stands in one of the five rows, so it is found once for each of the 40
    // rounds.
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("quay")).size(), 40);
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("burning")).size(), 40);
}

TEST_F(QMSearchIndexWritesTest, batches_held_together_commit_as_one_segment_and_a_failing_one_rolls_back_all)
{
    // Reads through the file's path, not through the index, and so sees committed data alone.
    const auto committedSegments = [this] { return searchmaintainer::committedSegmentsInFile(path); };
    // The results of the single writes are dropped on purpose: one batch below has to fail, and
    // the status of `performInTransaction` carries that failure.
    const auto writeBatch = [this](int first, const QString& words) {
        return index->performInTransaction([&] {
            for (int i = first; i < first + 100; ++i)
                index->updateEntryWithID(QStringLiteral("E%1").arg(i), words.arg(i), QString(), searchWritesDate(i));
        });
    };
    EXPECT_TRUE(index->commitHeldTransaction().ok()) << "nothing held commits at once";
    ASSERT_TRUE(index->beginHeldTransaction());
    // Within a held transaction each batch reports success without committing. The three batches
    // reach the file together at the end.
    for (int first : { 0, 100, 200 })
        ASSERT_TRUE(writeBatch(first, QStringLiteral("held %1 by the river")).ok());
    EXPECT_TRUE(index->holdsTransaction());
    EXPECT_EQ(committedSegments(), 0) << "nothing is committed before the end";
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("held")).size(), 300) << "but the writer reads it";
    ASSERT_TRUE(index->commitHeldTransaction().ok());
    EXPECT_FALSE(index->holdsTransaction());
    // One commit for 300 entries leaves one segment, where three separate commits would have left
    // one each.
    EXPECT_EQ(committedSegments(), 1);

    ASSERT_TRUE(index->database()
                    ->execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON entry_rows "
                                             "WHEN NEW.entry_id = 'E450' BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    .ok());
    ASSERT_TRUE(index->beginHeldTransaction());
    ASSERT_TRUE(writeBatch(300, QStringLiteral("lost %1 by the river")).ok());
    // Entries 400 to 449 go in and E450 is refused by the trigger, which fails this batch.
    EXPECT_FALSE(writeBatch(400, QStringLiteral("lost %1 by the river")).ok());
    // The failure also ends the hold, so a caller that wants to go on holding has to begin again.
    EXPECT_FALSE(index->holdsTransaction());
    // Batch 300 had returned success and is undone as well: inside a hold, success stands once
    // `commitHeldTransaction` succeeds.
    EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("lost")).isEmpty());
    // The trigger has every row's insert open a statement savepoint, at
    // which FTS writes its pending words: it goes before counting segments.
    ASSERT_TRUE(index->database()->execute(QStringLiteral("DROP TRIGGER refuse")).ok());
    // Later batches commit on their own.
    ASSERT_TRUE(writeBatch(500, QStringLiteral("alone %1 by the river")).ok());
    // The segment of the first hold and that of the last batch. The rolled back batches added
    // none.
    EXPECT_EQ(committedSegments(), 2);
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("held")).size(), 300);
}

TEST_F(QMSearchIndexWritesTest, a_batch_of_writes_prepares_its_statements_once)
{
    // Returns how many statements one batch of 200 writes prepared. Each call needs a new value
    // for `seconds`, because entries with an unchanged date would be skipped and prepare nothing
    // for their rows.
    const auto writeBatch = [&](const QString& words, int seconds) {
        const qint64 before = index->preparedStatementCount();
        EXPECT_TRUE(index
                        ->performInTransaction([&] {
                            for (int i = 0; i < 200; ++i) {
                                EXPECT_TRUE(index->updateEntryWithID(
                                    QStringLiteral("E%1").arg(i), words.arg(i), QString(), searchWritesDate(seconds)));
                            }
                        })
                        .ok());
        return index->preparedStatementCount() - before;
    };
    // A few for each kind of write, not one for each of the 200 rows.
    EXPECT_LE(writeBatch(QStringLiteral("first words %1"), 1), 3) << "new rows";
    EXPECT_LE(writeBatch(QStringLiteral("second words %1"), 2), 3) << "rows whose words change";
    EXPECT_LE(writeBatch(QStringLiteral("second words %1"), 3), 3) << "rows whose words stay";
    // These rows change their words just as the second batch did, so the statements prepared then
    // must still be there for reuse.
    EXPECT_EQ(writeBatch(QStringLiteral("third words %1"), 4), 0) << "every statement is prepared by now";
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("third")).size(), 200);
    // The last batch replaced the words of all 200 rows, so reused statements must also have
    // removed the old ones.
    EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("second")).isEmpty());
}
