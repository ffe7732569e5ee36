// Saves and batch requests record history transactions with their changed
// objects; tokens order and archive them.

#include "HistoryTestSupport.h"

#include "platform/foundation/Archives/PropertyList.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/store/HistoryRecorder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUuid>

#include <unistd.h>

using namespace platform;
using namespace historytest;

namespace {

// Each test gets its own instance, and with it a new store that has history turned on. The store
// pointer is declared after the coordinator and is therefore released before it.
class HistoryRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = storetest::addStore(coordinator, storetest::newStorePath("history"), historyOptions());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // store without checking it again.
        ASSERT_TRUE(store);
    }

    // ASSERT_TRUE needs a function returning void and leaves only this helper. After a failed save
    // the failure is recorded, but the calling test carries on with its next line.
    void save(ManagedObjectContext& context)
    {
        const QMStatus saved = context.save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    }

    PersistentStoreCoordinator coordinator { storetest::journalModel() };
    std::shared_ptr<PersistentStore> store;
};

// Three saves must give three transactions. The first holds inserts only: an object that is new in
// a save is not also listed as updated, although relationships were set on it.
TEST_F(HistoryRecording, each_save_records_its_changed_objects_with_change_type_and_keys)
{
    auto context = newContext(coordinator, QStringLiteral("editor"));
    ManagedObject* journal = context->insertNewObjectForEntityForName(QStringLiteral("Journal"));
    ManagedObject* first = context->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    ManagedObject* second = context->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    ManagedObject* tag = context->insertNewObjectForEntityForName(QStringLiteral("Tag"));
    first->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journal));
    second->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journal));
    first->addObject(QStringLiteral("tags"), tag);
    save(*context);
    // Labels are taken after the first save and before any deletion, because the expected text for
    // the third transaction still names the deleted entry.
    const QString J = label(journal), E1 = label(first), E2 = label(second), T = label(tag);

    // Attribute, many-to-many and to-one changes, and their inverse sides.
    first->setValueForKey(QStringLiteral("title"), QStringLiteral("changed"));
    first->removeObject(QStringLiteral("tags"), tag);
    // An invalid QVariant clears the to-one reference. It shows up twice in the expected text, as
    // the entry's journal and as the journal's entries.
    second->setValueForKey(QStringLiteral("journal"), QVariant());
    // This change must leave no trace: the expected line for the second entry names journal alone.
    second->setValueForKey(QStringLiteral("scratch"), QStringLiteral("transient only"));
    save(*context);

    context->deleteObject(first);
    save(*context);

    const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, std::nullopt);
    ASSERT_EQ(transactions.size(), 3);
    // The deletion in the third save touches the journal, which still held the first entry, but
    // not the tag, whose link was already removed in the second save.
    const QList<QStringList> expected {
        { E1 + " insert", E2 + " insert", J + " insert", T + " insert" },
        { E1 + " update tags,title", E2 + " update journal", J + " update entries", T + " update entries" },
        { E1 + " delete", J + " update entries" },
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QStringList want = expected.at(i);
        // The actual descriptions are compared as they come, so the expected ones, written here in
        // reading order, have to be sorted first. The copy is needed because the table is const.
        want.sort();
        EXPECT_EQ(describeChanges(transactions.at(i)), want) << "transaction " << i;
    }
}

TEST_F(HistoryRecording, a_transaction_names_its_author_context_process_time_and_token)
{
    auto context = newContext(coordinator, QStringLiteral("importer"));
    context->setName(QStringLiteral("import context"));
    // One millisecond of slack on either side keeps the time checks from failing over rounding to
    // whole milliseconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    context->insertNewObjectForEntityForName(QStringLiteral("Tag"));
    // The callback writes to this variable by reference, so it is declared before the observer and
    // outlives it. It stays empty if no notification arrives, which the assertion below catches
    // before the value is read.
    std::optional<PersistentHistoryToken> announced;
    ObserverToken observer = context->notificationCenter().addObserver(
        ManagedObjectContextDidSaveNotification, context.get(), {}, [&](const Notification& n) {
            announced = n.userInfo.value(NSPersistentHistoryTokenKey).value<PersistentHistoryToken>();
        });
    save(*context);
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

    const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, std::nullopt);
    ASSERT_EQ(transactions.size(), 1);
    const PersistentHistoryTransaction& t = transactions.first();
    EXPECT_EQ(t.author, QStringLiteral("importer"));
    EXPECT_EQ(t.contextName, QStringLiteral("import context"));
    EXPECT_EQ(t.bundleID, HistoryRecorder::processBundleIdentifier());
    // Without this check, two empty strings would satisfy the comparison above.
    EXPECT_FALSE(t.bundleID.isEmpty());
    EXPECT_EQ(t.processID, qint64(::getpid()));
    EXPECT_GE(t.timestamp, before);
    EXPECT_LE(t.timestamp, after);
    EXPECT_EQ(t.storeID, store->identifier());
    ASSERT_TRUE(announced.has_value());
    // The token can be had in three ways: from the save notification, from the fetched transaction
    // and from the coordinator. All three must agree after a single save.
    EXPECT_EQ(*announced, t.token);
    EXPECT_EQ(coordinator.currentPersistentHistoryToken(), t.token);
}

TEST_F(HistoryRecording, stores_without_tracking_record_no_changes_and_announce_no_token)
{
    struct Case {
        const char* name;
        QVariantMap options;
        // Tells whether a save leaves a transaction at all. With remote notifications alone it
        // does, and a token is announced, but the transaction lists no changes.
        bool transactionRow;
    };
    const QList<Case> cases {
        { "no options", {}, false },
        { "remote notifications only", { { NSPersistentStoreRemoteChangeNotificationPostOptionKey, true } }, true },
        { "tracking false", { { NSPersistentHistoryTrackingKey, false } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's own store records history, so every case opens a separate coordinator on a
        // new path with just the options under test.
        PersistentStoreCoordinator other(storetest::journalModel());
        ASSERT_TRUE(storetest::addStore(other, storetest::newStorePath("untracked"), c.options));
        auto context = newContext(other);
        context->insertNewObjectForEntityForName(QStringLiteral("Tag"));
        bool tokenAnnounced = false;
        ObserverToken observer
            = context->notificationCenter().addObserver(ManagedObjectContextDidSaveNotification, context.get(), {},
                [&](const Notification& n) { tokenAnnounced = n.userInfo.contains(NSPersistentHistoryTokenKey); });
        save(*context);
        const QList<PersistentHistoryTransaction> transactions = fetchAfter(other, std::nullopt);
        // The count follows from the case: one save gives one transaction or none. The loop after
        // it then checks that a transaction that does exist is empty.
        EXPECT_EQ(transactions.size(), c.transactionRow ? 1 : 0);
        for (const PersistentHistoryTransaction& t : transactions)
            EXPECT_TRUE(t.changes.isEmpty());
        EXPECT_EQ(tokenAnnounced, c.transactionRow);
    }
}

TEST_F(HistoryRecording, batch_update_and_batch_delete_are_recorded)
{
    auto context = newContext(coordinator);
    QList<ManagedObject*> entries;
    ManagedObject* journal = context->insertNewObjectForEntityForName(QStringLiteral("Journal"));
    for (int i = 0; i < 3; ++i) {
        entries.append(context->insertNewObjectForEntityForName(QStringLiteral("Entry")));
        // The counts are 0, 1 and 2, so the predicate below, count at least 1, picks the second
        // and third entries and leaves out the first.
        entries.last()->setValueForKey(QStringLiteral("count"), i);
        entries.last()->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journal));
    }
    save(*context);
    // Taken after the setup save, so the later fetch returns only the two batch requests and not
    // the inserts.
    const std::optional<PersistentHistoryToken> start = coordinator.currentPersistentHistoryToken();

    BatchUpdateRequest update;
    update.entityName = QStringLiteral("Entry");
    update.predicate = Predicate::comparison(Expression::keyPath(QStringLiteral("count")),
        PredicateOperatorType::GreaterThanOrEqualTo, Expression::constant(1));
    update.propertiesToUpdate = { { QStringLiteral("title"), QStringLiteral("batch") } };
    ASSERT_TRUE(coordinator.executeBatchUpdate(update).ok());

    // No predicate is set, so the request covers the whole entity, which here is one journal.
    BatchDeleteRequest remove;
    remove.entityName = QStringLiteral("Journal");
    ASSERT_TRUE(coordinator.executeBatchDelete(remove).ok());

    const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, start);
    ASSERT_EQ(transactions.size(), 2);
    EXPECT_EQ(describeChanges(transactions.at(0)),
        (QStringList { label(entries[1]) + " update title", label(entries[2]) + " update title" }));
    // The entries' references to the deleted journal were cleared: updates.
    EXPECT_EQ(describeChanges(transactions.at(1)),
        (QStringList { label(entries[0]) + " update journal", label(entries[1]) + " update journal",
            label(entries[2]) + " update journal", label(journal) + " delete" }));
}

TEST(HistoryToken, orders_within_one_store_and_never_across_stores)
{
    const QString a = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString b = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The identifier is upper case, so a2lower differs from a2 in letter case alone, and their
    // equality shows that case does not count.
    const PersistentHistoryToken a1(a, 1), a2(a, 2), a2lower(a.toLower(), 2), b1(b, 1);
    EXPECT_TRUE(a1 < a2);
    EXPECT_TRUE(a2 > a1);
    EXPECT_TRUE(a2 == a2lower);
    EXPECT_TRUE(a1 <= a2lower);
    // Tokens of different stores are neither smaller, greater nor equal. With a1 < a2 but b1
    // unordered against both, a mixed list has no consistent order, so do not sort tokens of
    // several stores with this operator.
    EXPECT_FALSE(a1 < b1);
    EXPECT_FALSE(b1 < a1);
    EXPECT_FALSE(a1 == b1);
    EXPECT_FALSE(PersistentHistoryToken().isValid());
    // An invalid token does not count as the earliest one; it has no place in the order either.
    EXPECT_FALSE(PersistentHistoryToken() < a1);
}

TEST(HistoryToken, archives_and_refuses_data_that_is_no_token)
{
    const PersistentHistoryToken token(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), 42);
    const std::optional<PersistentHistoryToken> back = PersistentHistoryToken::fromArchivedData(token.archivedData());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, token);
    EXPECT_EQ(back->transactionNumber(), 42);

    QByteArray truncated = token.archivedData();
    truncated.chop(5);
    // The entries fail at different stages: some cannot be parsed at all, one is a readable
    // dictionary of another kind, and the last has the right kind and a real store identifier, so
    // that only the transaction number -3 is left to refuse.
    const QList<QPair<const char*, QByteArray>> bad {
        { "empty", QByteArray() },
        { "invalid token", PersistentHistoryToken().archivedData() },
        { "truncated", truncated },
        { "not a property list", QByteArray("token 42") },
        { "other dictionary",
            PropertyList::write(QVariantMap { { "store", "x" } }, PropertyListFormat::Binary).valueOr({}) },
        { "negative number",
            PropertyList::write(QVariantMap { { "kind", "PersistentHistoryToken" },
                                    { "store", token.storeIdentifier() }, { "transaction", -3 } },
                PropertyListFormat::Binary)
                .valueOr({}) },
    };
    for (const auto& [name, data] : bad)
        EXPECT_FALSE(PersistentHistoryToken::fromArchivedData(data).has_value()) << name;
}

} // namespace
