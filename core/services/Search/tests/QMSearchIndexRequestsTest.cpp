// Persisted search-index requests: batch-inserted records read back in
// pages, split into objects to index again and values to delete.

#include "core/services/Search/QMSearchIndexRequests.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/services/Search/QMPersistentSearchIndexRequest.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/predicate/Expression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct RequestPage {
    QSet<platform::ManagedObjectID> updates;
    QSet<QString> deletes;
};

class SearchIndexRequestsTest : public ::testing::Test {
protected:
    QList<platform::ManagedObjectID> savedTags(int count)
    {
        QList<QMTag*> tags;
        for (int i = 0; i < count; ++i)
            tags.append(QMTag::createTagWithName(QStringLiteral("tag %1").arg(i), store.mainContext()));
        QMTestStore::save(store.mainContext());
        QList<platform::ManagedObjectID> ids;
        for (QMTag* tag : tags)
            ids.append(tag->objectID());
        return ids;
    }

    // Runs the dequeue pass of `kind` to its end.
    std::vector<RequestPage> dequeue(QMPersistentSearchIndexRequestKind kind)
    {
        std::vector<RequestPage> pages;
        requests.enumerateAndDequeuePendingRequestsWithKind(
            kind, [&](const QSet<platform::ManagedObjectID>& updates, const QSet<QString>& deletes) {
                pages.push_back({ updates, deletes });
            });
        requests.context().performAndWait([] {});
        return pages;
    }

    // The stored records as (kind, operation, identifier) texts, sorted.
    QStringList storedRecords()
    {
        QStringList records;
        auto context = store.newPrivateContext();
        context->performAndWait([&] {
            const auto fetched = context->executeFetchRequest(QMPersistentSearchIndexRequest::fetchRequest());
            EXPECT_TRUE(fetched.ok());
            for (auto* record : objectsAs<QMPersistentSearchIndexRequest>(fetched->objects))
                records.append(
                    record->kindStringValue() + u' ' + record->operationStringValue() + u' ' + record->identifier());
        });
        records.sort();
        return records;
    }

    QMTestStore store;
    QMSearchIndexRequests requests { store.coordinator() };
};

} // namespace

TEST(QMPersistentSearchIndexRequestKindTest, texts_and_case_numbers)
{
    const struct {
        QMPersistentSearchIndexRequestKind kind;
        int number;
        const char* text;
    } rows[] = { { QMPersistentSearchIndexRequestKind::Entry, 0, "entry" },
        { QMPersistentSearchIndexRequestKind::Tag, 1, "tag" },
        { QMPersistentSearchIndexRequestKind::Attachment, 2, "attachment" },
        { QMPersistentSearchIndexRequestKind::Journal, 3, "journal" },
        { QMPersistentSearchIndexRequestKind::Place, 4, "place" } };
    QList<QMPersistentSearchIndexRequestKind> inOrder;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(int(row.kind), row.number);
        EXPECT_EQ(QMPersistentSearchIndexRequestKindText(row.kind), QString::fromUtf8(row.text));
        EXPECT_EQ(QMPersistentSearchIndexRequestKindFromText(QString::fromUtf8(row.text)), row.kind);
        EXPECT_EQ(qHash(row.kind), qHash(QString::fromUtf8(row.text)));
        inOrder.append(row.kind);
    }
    EXPECT_EQ(QMPersistentSearchIndexRequestKindAllCases(), inOrder);
    for (const char* other : { "", "Entry", "entries", " tag", "place " })
        EXPECT_FALSE(QMPersistentSearchIndexRequestKindFromText(QString::fromUtf8(other)).has_value()) << other;
}

TEST_F(SearchIndexRequestsTest, a_kind_without_records_calls_back_once_with_empty_sets)
{
    requests.enqueuePendingDeleteRequestsWithKind(
        QMPersistentSearchIndexRequestKind::Tag, { QStringLiteral("other kind") });
    const std::vector<RequestPage> pages = dequeue(QMPersistentSearchIndexRequestKind::Entry);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages.front().updates.isEmpty());
    EXPECT_TRUE(pages.front().deletes.isEmpty());
    EXPECT_EQ(storedRecords(), QStringList { QStringLiteral("tag delete other kind") });
}

TEST_F(SearchIndexRequestsTest, empty_sets_and_temporary_identifiers_write_nothing)
{
    requests.enqueuePendingUpdateRequestsWithKind(QMPersistentSearchIndexRequestKind::Entry, {});
    requests.enqueuePendingDeleteRequestsWithKind(QMPersistentSearchIndexRequestKind::Entry, {});
    QMTag* unsaved = QMTag::createTagWithName(QStringLiteral("unsaved"), store.mainContext());
    ASSERT_TRUE(unsaved->objectID().isTemporaryID());
    requests.enqueuePendingUpdateRequestsWithKind(QMPersistentSearchIndexRequestKind::Tag, { unsaved->objectID() });
    requests.context().performAndWait([] {});
    EXPECT_TRUE(storedRecords().isEmpty());
}

TEST_F(SearchIndexRequestsTest, records_are_written_as_uri_texts_and_values)
{
    const QList<platform::ManagedObjectID> ids = savedTags(1);
    requests.enqueuePendingUpdateRequestsWithKind(QMPersistentSearchIndexRequestKind::Tag, { ids.first() });
    requests.enqueuePendingDeleteRequestsWithKind(
        QMPersistentSearchIndexRequestKind::Journal, { QStringLiteral("Old diary") });
    requests.context().performAndWait([] {});
    const QString uri = store.coordinator().URIRepresentation(ids.first()).toString(QUrl::FullyEncoded);
    EXPECT_EQ(storedRecords(),
        (QStringList { QStringLiteral("journal delete Old diary"), QStringLiteral("tag update ") + uri }));
}

TEST_F(SearchIndexRequestsTest, four_hundred_fifty_records_come_back_in_pages_of_200_200_50)
{
    QSet<QString> names;
    for (int i = 0; i < 450; ++i)
        names.insert(QStringLiteral("name %1").arg(i));
    requests.enqueuePendingDeleteRequestsWithKind(QMPersistentSearchIndexRequestKind::Tag, names);
    requests.enqueuePendingDeleteRequestsWithKind(
        QMPersistentSearchIndexRequestKind::Place, { QStringLiteral("stays") });

    const std::vector<RequestPage> pages = dequeue(QMPersistentSearchIndexRequestKind::Tag);
    std::vector<qsizetype> sizes;
    QSet<QString> delivered;
    for (const RequestPage& page : pages) {
        EXPECT_TRUE(page.updates.isEmpty());
        sizes.push_back(page.deletes.size());
        delivered.unite(page.deletes);
    }
    EXPECT_EQ(sizes, (std::vector<qsizetype> { 200, 200, 50 }));
    EXPECT_EQ(delivered, names);
    EXPECT_EQ(storedRecords(), QStringList { QStringLiteral("place delete stays") }) << "only the other kind is left";
    ASSERT_EQ(dequeue(QMPersistentSearchIndexRequestKind::Tag).size(), 1u) << "a second pass finds nothing";
}

// A large import leaves one request per entry: the pass reads and holds
// them a page at a time, not all at once.
// A pass reads one page at a time: each page's records are gone from the
// store before the next is read, and none is held as an object.
TEST_F(SearchIndexRequestsTest, a_pass_holds_one_page_of_records_at_a_time)
{
    QSet<QString> names;
    for (int i = 0; i < 450; ++i)
        names.insert(QStringLiteral("held %1").arg(i));
    requests.enqueuePendingDeleteRequestsWithKind(QMPersistentSearchIndexRequestKind::Tag, names);
    qsizetype mostHeld = 0;
    QList<qsizetype> pageSizes;
    QList<qsizetype> storedAtPage;
    QSet<QString> delivered;
    requests.enumerateAndDequeuePendingRequestsWithKind(QMPersistentSearchIndexRequestKind::Tag,
        [&](const QSet<platform::ManagedObjectID>&, const QSet<QString>& deletes) {
            // The callback runs on the requests context's queue.
            mostHeld = std::max(mostHeld, qsizetype(requests.context().registeredObjects().size()));
            pageSizes.append(deletes.size());
            storedAtPage.append(storedRecords().size());
            delivered.unite(deletes);
        });
    requests.context().performAndWait([] {});
    EXPECT_EQ(delivered, names);
    EXPECT_EQ(pageSizes, (QList<qsizetype> { 200, 200, 50 }));
    EXPECT_EQ(storedAtPage, (QList<qsizetype> { 450, 250, 50 })) << "each page's records go before the next is read";
    EXPECT_EQ(mostHeld, 0) << "the records are read as values";
    EXPECT_TRUE(storedRecords().isEmpty());
}

TEST_F(SearchIndexRequestsTest, update_and_delete_of_one_object_arrive_together_and_duplicates_collapse)
{
    const QList<platform::ManagedObjectID> ids = savedTags(2);
    requests.enqueuePendingUpdateRequestsWithKind(QMPersistentSearchIndexRequestKind::Tag, { ids.at(0), ids.at(1) });
    requests.enqueuePendingUpdateRequestsWithKind(QMPersistentSearchIndexRequestKind::Tag, { ids.at(0) });
    requests.enqueuePendingDeleteRequestsWithKind(QMPersistentSearchIndexRequestKind::Tag, { QStringLiteral("tag 0") });
    requests.enqueuePendingDeleteRequestsWithKind(QMPersistentSearchIndexRequestKind::Tag, { QStringLiteral("tag 0") });

    const std::vector<RequestPage> pages = dequeue(QMPersistentSearchIndexRequestKind::Tag);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front().updates, (QSet<platform::ManagedObjectID> { ids.at(0), ids.at(1) }));
    EXPECT_EQ(pages.front().deletes, QSet<QString> { QStringLiteral("tag 0") });
    EXPECT_TRUE(storedRecords().isEmpty());
}

TEST_F(SearchIndexRequestsTest, identifier_as_object_id_needs_a_known_uri)
{
    const QList<platform::ManagedObjectID> ids = savedTags(1);
    const QString uri = store.coordinator().URIRepresentation(ids.first()).toString();
    const struct {
        const char* name;
        QString identifier;
        bool resolves;
    } rows[] = { { "the tag's uri", uri, true }, { "no identifier", QString(), false },
        { "not a url", QStringLiteral("::not a url::"), false },
        { "another store", QStringLiteral("x-coredata://00000000-0000-0000-0000-000000000000/Tag/p1"), false } };
    store.mainContext().performAndWait([&] {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            auto* record = QMPersistentSearchIndexRequest::insertInManagedObjectContext(&store.mainContext());
            record->setIdentifier(row.identifier);
            const std::optional<platform::ManagedObjectID> id = record->identifierAsManagedObjectID();
            EXPECT_EQ(id.has_value(), row.resolves);
            if (row.resolves) {
                EXPECT_EQ(*id, ids.first());
            }
        }
    });
    QMPersistentSearchIndexRequest detached;
    EXPECT_FALSE(detached.identifierAsManagedObjectID().has_value()) << "no context";
}
