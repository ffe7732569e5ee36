// Remote record lookups by client or sync identifier only, unsaved records, and listing every
// record.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"

#include <gtest/gtest.h>

namespace {

// Inserts records into a test store and checks which of them the client, sync and list lookups
// return. The test framework makes a new fixture for each test, so each begins with its own store.
// Inserts, saves and lookups all use that store's main context, which lets the results be compared
// with the inserted records by pointer.
class QMRemoteRecordLookup : public ::testing::Test {
protected:
    QMRemoteRecord* addRecord(const QString& clientID, const QString& syncID)
    {
        QMRemoteRecord* record = QMRemoteRecord::insertInManagedObjectContext(&context());
        // An empty argument leaves the attribute unset instead of storing an empty string, so {}
        // makes a record without that identifier.
        if (!clientID.isEmpty())
            record->setClientID(clientID);
        if (!syncID.isEmpty())
            record->setSyncID(syncID);
        return record;
    }
    QMManagedObjectContext& context() { return store.mainContext(); }

    QMTestStore store;
};

TEST_F(QMRemoteRecordLookup, finds_a_record_by_its_client_or_its_sync_identifier_only)
{
    QMRemoteRecord* first = addRecord(QStringLiteral("C1"), QStringLiteral("R1"));
    QMRemoteRecord* second = addRecord(QStringLiteral("R1"), QStringLiteral("R2"));
    // This record has no client identifier. The "client empty" case expects null, so an empty
    // identifier must not match it.
    addRecord({}, QStringLiteral("R3"));
    QMTestStore::save(context());

    struct Case {
        const char* label;
        // Both lookups are static and share this signature, so one table can drive them.
        QMRemoteRecord* (*lookup)(const QString&, platform::ManagedObjectContext&);
        QString identifier;
        QMRemoteRecord* expected;
    };
    const QList<Case> cases = {
        { "client C1", &QMRemoteRecord::recordWithClientID, QStringLiteral("C1"), first },
        // "R1" is the first record's sync ID but the second one's client ID.
        { "client R1", &QMRemoteRecord::recordWithClientID, QStringLiteral("R1"), second },
        { "sync R1", &QMRemoteRecord::recordWithSyncID, QStringLiteral("R1"), first },
        { "sync R2", &QMRemoteRecord::recordWithSyncID, QStringLiteral("R2"), second },
        { "sync C1", &QMRemoteRecord::recordWithSyncID, QStringLiteral("C1"), nullptr },
        { "client unknown", &QMRemoteRecord::recordWithClientID, QStringLiteral("C9"), nullptr },
        { "client empty", &QMRemoteRecord::recordWithClientID, QString(), nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(c.identifier, context()), c.expected) << c.label;
}

TEST_F(QMRemoteRecordLookup, sees_unsaved_records_and_lists_every_record)
{
    EXPECT_TRUE(QMRemoteRecord::allRecordsInContext(context()).isEmpty());
    QMRemoteRecord* saved = addRecord(QStringLiteral("C1"), QStringLiteral("R1"));
    QMTestStore::save(context());
    // Deliberately not saved: the lookups below must find an insertion that is still pending in
    // the context.
    QMRemoteRecord* unsaved = addRecord(QStringLiteral("C2"), {});

    EXPECT_EQ(QMRemoteRecord::recordWithClientID(QStringLiteral("C2"), context()), unsaved);
    QList<QMRemoteRecord*> all = QMRemoteRecord::allRecordsInContext(context());
    // The order of the listing is not under test, so both lists are sorted by pointer before they
    // are compared.
    std::sort(all.begin(), all.end());
    QList<QMRemoteRecord*> expected { saved, unsaved };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

} // namespace
