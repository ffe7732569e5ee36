// A delete change keeps the stored values of the deleted object's attributes
// that preserve their value in history on deletion (its tombstone), so a
// reader of another process's history can tell which object went.

#include "HistoryTestSupport.h"

#include "platform/objectstore/history/PersistentHistoryTransaction.h"
#include "platform/objectstore/store/StoreConnection.h"
#include "platform/objectstore/value/Values.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <limits>

using namespace platform;
using namespace historytest;

namespace {

// The journal model with every Entry attribute kind kept on deletion except
// body, Tag's name and weight kept, Journal's name not.
const ManagedObjectModel& tombstoneModel()
{
    // Built on first use and kept until the program ends, so coordinators opened one after
    // another, as in the upgrade test, work from one and the same model.
    static const ManagedObjectModel model = [] {
        // The flags are edited into a copy of the JSON text, which leaves the shared journal model
        // as it is for other tests.
        QByteArray json(testgraph::journalModelJSON());
        // Each text is the start of an attribute exactly as the model JSON writes it, spaces
        // included. Where further keys follow, the closing brace is left off so that the text
        // still matches.
        const char* const kept[] = {
            R"({"name": "title", "type": "string")",
            R"({"name": "count", "type": "integer32")",
            R"({"name": "score", "type": "double")",
            R"({"name": "starred", "type": "boolean")",
            R"({"name": "created", "type": "date")",
            R"({"name": "link", "type": "uri")",
            R"({"name": "payload", "type": "binary")",
            R"({"name": "ident", "type": "uuid")",
            R"({"name": "scratch", "type": "string")",
            R"({"name": "name", "type": "string"})",
            R"({"name": "weight", "type": "integer64")",
        };
        for (const char* attribute : kept) {
            QByteArray flagged(attribute);
            // Position 1 is just after the opening brace, so {"name": "title", ... becomes
            // {"preservesValueInHistoryOnDeletion": true, "name": "title", ... and the keys that
            // follow stay untouched.
            flagged.insert(1, R"("preservesValueInHistoryOnDeletion": true, )");
            // Tag's name is the only one written without further keys; the
            // journal's name (indexed) stays unflagged.
            EXPECT_TRUE(json.contains(attribute)) << attribute;
            // This replaces each match in the JSON and does nothing when there is none, which is
            // why the text is looked for first: a reworded model would otherwise leave an
            // attribute unflagged without a word.
            json.replace(attribute, flagged);
        }
        return testgraph::loadModel(json.constData());
    }();
    return model;
}

// "key=type:value" lines, so a value read back as another type shows.
QStringList typed(const QVariantMap& values)
{
    // QVariantMap iterates in key order, so equal maps give equal lists. The type name has to be
    // in the line because QVariant's == accepts an int 42 for a qint64 42; here the first starts
    // "count=int:" and the second "count=qlonglong:".
    QStringList lines;
    for (auto it = values.begin(); it != values.end(); ++it)
        lines.append(QStringLiteral("%1=%2:%3")
                         .arg(it.key(), QString::fromLatin1(it.value().typeName()), describeValue(it.value())));
    return lines;
}

// Keeps the order of the transaction's changes and returns an empty list when it has no deletes,
// so callers check the size before they take the first.
QList<PersistentHistoryChange> deletesOf(const PersistentHistoryTransaction& transaction)
{
    QList<PersistentHistoryChange> deletes;
    for (const PersistentHistoryChange& change : transaction.changes) {
        if (change.changeType == PersistentHistoryChangeType::Delete)
            deletes.append(change);
    }
    return deletes;
}

QDateTime utc(const char* iso)
{
    // The text needs its trailing Z: without it Qt reads local time, and toUTC() would then shift
    // the value by the machine's offset. A text that does not parse gives an invalid date, not an
    // error.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

// gtest builds a new fixture for each test, so each opens its own store. The first test depends on
// that, as it counts the transactions from the very start of the history.
class HistoryTombstones : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(storetest::addStore(coordinator, path, historyOptions())); }

    // A failed ASSERT leaves only this helper, not the test that called it. The tests therefore
    // also assert the number of transactions before they look inside them.
    void save(ManagedObjectContext& context)
    {
        const QMStatus saved = context.save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    }

    QString path = storetest::newStorePath("history-tombstones");
    PersistentStoreCoordinator coordinator { tombstoneModel() };
};

// Three saves make three transactions: the insert, the change of title and the delete. Only the
// last may carry a tombstone, and its title must be the one from the second save, "Final".
TEST_F(HistoryTombstones, a_deleted_object_leaves_its_kept_attributes_as_stored_before_the_delete)
{
    const QDateTime created = utc("2024-02-29T13:45:12.345Z");
    const QUuid ident("{6f1b2a3c-1234-4000-8000-00000000abcd}");
    // The length is given because the data starts with a zero byte; read as a C string it would be
    // empty.
    const QByteArray payload("\x00\x01\xff", 3);
    const QUrl link(QStringLiteral("https://example.com/a%20b?x=1"));

    auto context = newContext(coordinator);
    ManagedObject* entry = context->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    entry->setValueForKey(QStringLiteral("title"), QStringLiteral("Draft"));
    entry->setValueForKey(QStringLiteral("body"), QStringLiteral("not kept"));
    entry->setValueForKey(QStringLiteral("count"), 42);
    // The sum is 0.30000000000000004 as a double, not 0.3, so a value rounded on its way through
    // the history would no longer compare equal.
    entry->setValueForKey(QStringLiteral("score"), 0.1 + 0.2);
    entry->setValueForKey(QStringLiteral("starred"), true);
    entry->setValueForKey(QStringLiteral("created"), created);
    entry->setValueForKey(QStringLiteral("link"), link);
    entry->setValueForKey(QStringLiteral("payload"), payload);
    entry->setValueForKey(QStringLiteral("ident"), ident);
    // This attribute is flagged to be kept like the others, but it has no stored value, so its key
    // must be missing from the tombstone.
    entry->setValueForKey(QStringLiteral("scratch"), QStringLiteral("transient, never stored"));
    save(*context);
    entry->setValueForKey(QStringLiteral("title"), QStringLiteral("Final"));
    save(*context);
    // An unsaved edit does not reach the store: the tombstone has what the
    // store had.
    entry->setValueForKey(QStringLiteral("title"), QStringLiteral("Never saved"));
    context->deleteObject(entry);
    save(*context);

    // Without a token the fetch starts at the beginning of the history, so the insert and the
    // update are included.
    const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, std::nullopt);
    ASSERT_EQ(transactions.size(), 3);
    for (int i : { 0, 1 }) {
        ASSERT_EQ(transactions.at(i).changes.size(), 1) << i;
        EXPECT_TRUE(transactions.at(i).changes.first().tombstone.isEmpty()) << "inserts and updates keep nothing";
    }
    const QList<PersistentHistoryChange> deletes = deletesOf(transactions.at(2));
    ASSERT_EQ(deletes.size(), 1);
    // The whole map is compared, so an extra key fails too: body is not flagged and scratch is not
    // stored. The count was set as an int but is expected as qint64, the width in which integers
    // are read back.
    const QVariantMap expected {
        { QStringLiteral("title"), QStringLiteral("Final") },
        { QStringLiteral("count"), QVariant::fromValue<qint64>(42) },
        { QStringLiteral("score"), 0.1 + 0.2 },
        { QStringLiteral("starred"), true },
        { QStringLiteral("created"), created },
        { QStringLiteral("link"), link },
        { QStringLiteral("payload"), payload },
        { QStringLiteral("ident"), ident },
    };
    // The lines catch a changed type, which the map comparison after them lets pass between number
    // types; the map comparison checks the values themselves.
    EXPECT_EQ(typed(deletes.first().tombstone), typed(expected));
    EXPECT_EQ(deletes.first().tombstone, expected);
}

// Each case inserts one object with a single value set, saves it, deletes it and reads that value
// from the delete's tombstone. One context serves the whole table, with a token marking where each
// case begins.
TEST_F(HistoryTombstones, kept_values_come_back_exactly_at_the_edges_of_each_kind)
{
    struct Case {
        const char* label;
        const char* entity;
        const char* attribute;
        QVariant value;
    };
    // Integers are written as qint64 whatever width the model declares, since the type is compared
    // as well. For the number a double cannot hold, 2^53 + 1 is 9007199254740993; passed through a
    // double it would come back as 9007199254740992.
    const Case cases[] = {
        { "no value", "Entry", "title", QVariant() },
        { "empty text is not null", "Entry", "title", QString(QLatin1String("")) },
        { "text beyond Latin-1", "Entry", "title", QStringLiteral("Ünïcødé \U0001F4D3 \"quoted\" {json}") },
        { "smallest 32-bit integer", "Entry", "count",
            QVariant::fromValue<qint64>(std::numeric_limits<qint32>::min()) },
        { "largest 64-bit integer", "Tag", "weight", QVariant::fromValue<qint64>(std::numeric_limits<qint64>::max()) },
        { "smallest 64-bit integer", "Tag", "weight", QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min()) },
        { "integer a double cannot hold", "Tag", "weight", QVariant::fromValue<qint64>((qint64(1) << 53) + 1) },
        { "false", "Entry", "starred", false },
        { "smallest double", "Entry", "score", std::numeric_limits<double>::denorm_min() },
        { "infinity", "Entry", "score", -std::numeric_limits<double>::infinity() },
        { "date before 1970", "Entry", "created", utc("1901-12-13T20:45:52.123Z") },
        { "far date", "Entry", "created", utc("9999-12-31T23:59:59.999Z") },
        { "empty data", "Entry", "payload", QByteArray("") },
        { "nil UUID", "Entry", "ident", QUuid() },
    };
    auto context = newContext(coordinator);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ManagedObject* object = context->insertNewObjectForEntityForName(QString::fromLatin1(c.entity));
        object->setValueForKey(QString::fromLatin1(c.attribute), c.value);
        save(*context);
        // Taken after the insert is saved and before the delete, so the fetch below finds just one
        // transaction, the delete, and nothing from earlier cases.
        const std::optional<PersistentHistoryToken> before = coordinator.currentPersistentHistoryToken();
        context->deleteObject(object);
        save(*context);

        const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, before);
        ASSERT_EQ(transactions.size(), 1);
        const QList<PersistentHistoryChange> deletes = deletesOf(transactions.first());
        ASSERT_EQ(deletes.size(), 1);
        const QVariantMap& tombstone = deletes.first().tombstone;
        // The key has to be there even for a null value. value() returns an invalid QVariant for a
        // missing key, so without this check the "no value" case would pass on an empty tombstone.
        ASSERT_TRUE(tombstone.contains(QString::fromLatin1(c.attribute)));
        const QVariant kept = tombstone.value(QString::fromLatin1(c.attribute));
        EXPECT_EQ(isNullValue(kept), isNullValue(c.value));
        // The type is checked apart from the value, because == alone would accept a number that
        // came back in another number type.
        EXPECT_EQ(kept.typeId(), c.value.typeId()) << kept.typeName();
        EXPECT_EQ(kept, c.value) << describeValue(kept).toStdString();
    }
}

// Batch deletes go to the coordinator and not through the context, so the values in the tombstones
// have to come from the stored rows. Each of the two requests is expected as a transaction of its
// own.
TEST_F(HistoryTombstones, a_batch_delete_keeps_the_values_of_each_row_it_deletes)
{
    auto context = newContext(coordinator);
    ManagedObject* journal = context->insertNewObjectForEntityForName(QStringLiteral("Journal"));
    journal->setValueForKey(QStringLiteral("name"), QStringLiteral("not kept"));
    QList<ManagedObject*> tags;
    for (const auto& [name, weight] : { std::pair { "work", 3 }, { "home", 9 }, { "travel", 1 } }) {
        tags.append(context->insertNewObjectForEntityForName(QStringLiteral("Tag")));
        tags.last()->setValueForKey(QStringLiteral("name"), QString::fromLatin1(name));
        tags.last()->setValueForKey(QStringLiteral("weight"), weight);
    }
    save(*context);
    // Leaves the transaction of the inserts out of the fetch, so index 0 is the tag delete and
    // index 1 the journal delete.
    const std::optional<PersistentHistoryToken> start = coordinator.currentPersistentHistoryToken();

    BatchDeleteRequest removeTags;
    removeTags.entityName = QStringLiteral("Tag");
    // Of the weights 3, 9 and 1, the first two are greater than 2; "travel" stays in the store and
    // must not show up among the deletes.
    removeTags.predicate = Predicate::comparison(
        Expression::keyPath(QStringLiteral("weight")), PredicateOperatorType::GreaterThan, Expression::constant(2));
    ASSERT_TRUE(coordinator.executeBatchDelete(removeTags).ok());
    BatchDeleteRequest removeJournals;
    // No predicate is set, so the request covers each stored journal, here the single one saved
    // above.
    removeJournals.entityName = QStringLiteral("Journal");
    ASSERT_TRUE(coordinator.executeBatchDelete(removeJournals).ok());

    const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, start);
    ASSERT_EQ(transactions.size(), 2);
    // Keyed by object so that the comparison does not depend on the order in which the rows were
    // deleted. The keys have the form that label() gives for the tags.
    QMap<QString, QVariantMap> byObject;
    for (const PersistentHistoryChange& change : deletesOf(transactions.at(0)))
        byObject.insert(
            QStringLiteral("%1#%2").arg(change.changedObjectID.entityName()).arg(change.changedObjectID.primaryKey()),
            change.tombstone);
    const QMap<QString, QVariantMap> expected {
        { label(tags[0]),
            { { QStringLiteral("name"), QStringLiteral("work") }, { QStringLiteral("weight"), qint64(3) } } },
        { label(tags[1]),
            { { QStringLiteral("name"), QStringLiteral("home") }, { QStringLiteral("weight"), qint64(9) } } },
    };
    EXPECT_EQ(byObject, expected);
    const QList<PersistentHistoryChange> journals = deletesOf(transactions.at(1));
    // The delete itself is still recorded for an entity without flagged attributes; only its
    // tombstone is empty.
    ASSERT_EQ(journals.size(), 1);
    EXPECT_TRUE(journals.first().tombstone.isEmpty()) << "no kept attributes, no tombstone";
}

// A store written before tombstones existed: its change table has no
// tombstone column. Made here by dropping the column from a new store.
void dropTombstoneColumn(const QString& path)
{
    // The store must not be open in a coordinator while its table is altered; the caller ends the
    // coordinator's scope first. A failed ASSERT returns from this function only, so the caller
    // checks that the column is really gone.
    QMResult<std::unique_ptr<StoreConnection>> db = StoreConnection::open(path, SQLiteConnection::OpenMode::ReadWrite);
    ASSERT_TRUE(db.ok()) << db.error().description().toStdString();
    const QMResult<QList<QVariantList>> dropped
        = (*db)->query(QStringLiteral("ALTER TABLE Z_CHANGE DROP COLUMN Z_TOMBSTONE"));
    ASSERT_TRUE(dropped.ok()) << dropped.error().description().toStdString();
}

bool hasTombstoneColumn(const QString& path)
{
    // Opened read-only, so that looking for the column cannot itself change the store.
    QMResult<std::unique_ptr<StoreConnection>> db = StoreConnection::open(path, SQLiteConnection::OpenMode::ReadOnly);
    EXPECT_TRUE(db.ok());
    if (!db.ok())
        return false;
    const QMResult<QList<QVariantList>> found
        = (*db)->query(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Z_CHANGE') WHERE name = 'Z_TOMBSTONE'"));
    EXPECT_TRUE(found.ok());
    // COUNT(*) gives one row even when nothing matches, so the first value exists once the query
    // has succeeded: 1 with the column, 0 without it.
    return found.ok() && found->first().first().toLongLong() == 1;
}

// One store file goes through four stages: it is written with the column, stripped of it, read by
// a read-only coordinator, and opened for writing again. The scopes matter, as they end one
// coordinator before the next stage touches the file.
TEST(HistoryTombstoneUpgrade, an_older_store_gains_tombstones_when_opened_and_keeps_its_history)
{
    const QString path = storetest::newStorePath("history-tombstone-upgrade");
    QString oldTag;
    {
        PersistentStoreCoordinator coordinator(tombstoneModel());
        ASSERT_TRUE(storetest::addStore(coordinator, path, historyOptions()));
        auto context = newContext(coordinator);
        ManagedObject* tag = context->insertNewObjectForEntityForName(QStringLiteral("Tag"));
        tag->setValueForKey(QStringLiteral("name"), QStringLiteral("old"));
        ASSERT_TRUE(context->save().ok());
        // Taken after the insert is saved, when the object has the primary key that the history
        // records, and kept as text because the tag does not outlive this scope.
        oldTag = label(tag);
        context->deleteObject(tag);
        ASSERT_TRUE(context->save().ok());
    }
    dropTombstoneColumn(path);
    ASSERT_FALSE(hasTombstoneColumn(path));

    // Read-only, the store cannot be upgraded; its history still reads.
    {
        PersistentStoreCoordinator reader(tombstoneModel());
        ASSERT_TRUE(storetest::addStore(reader, path, { { NSReadOnlyPersistentStoreOption, true } }));
        const QList<PersistentHistoryTransaction> transactions = fetchAfter(reader, std::nullopt);
        ASSERT_EQ(transactions.size(), 2);
        EXPECT_EQ(describeChanges(transactions.at(1)), QStringList { oldTag + " delete" });
    }
    // Reading the history must not have added the column; otherwise the writable open below would
    // find nothing to upgrade.
    EXPECT_FALSE(hasTombstoneColumn(path));

    PersistentStoreCoordinator coordinator(tombstoneModel());
    ASSERT_TRUE(storetest::addStore(coordinator, path, historyOptions()));
    // Adding the store for writing is enough to bring the column back; no save has happened yet at
    // this point.
    EXPECT_TRUE(hasTombstoneColumn(path));
    auto context = newContext(coordinator);
    ManagedObject* tag = context->insertNewObjectForEntityForName(QStringLiteral("Tag"));
    tag->setValueForKey(QStringLiteral("name"), QStringLiteral("new"));
    ASSERT_TRUE(context->save().ok());
    const QString newTag = label(tag);
    context->deleteObject(tag);
    const QMStatus deleted = context->save();
    ASSERT_TRUE(deleted.ok()) << deleted.error().description().toStdString();

    const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, std::nullopt);
    // Two transactions from before the column was dropped and two from after the upgrade. The
    // older ones must keep their place and their changes.
    ASSERT_EQ(transactions.size(), 4);
    const QList<QStringList> expected { { oldTag + " insert" }, { oldTag + " delete" }, { newTag + " insert" },
        { newTag + " delete" } };
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(describeChanges(transactions.at(i)), expected.at(i)) << i;
    EXPECT_TRUE(transactions.at(1).changes.first().tombstone.isEmpty()) << "recorded before tombstones";
    // The weight was never set, yet its key is there with a null value. A flagged attribute
    // without a value thus differs from one that is not flagged, which leaves no key.
    EXPECT_EQ(transactions.at(3).changes.first().tombstone,
        (QVariantMap { { QStringLiteral("name"), QStringLiteral("new") }, { QStringLiteral("weight"), QVariant() } }));
}

} // namespace
