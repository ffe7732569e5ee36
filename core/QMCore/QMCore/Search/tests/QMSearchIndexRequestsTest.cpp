// Re-index requests: identifiers become URI texts handed over on the
// requests' own context, and are stored when no handler is given.

#include "QMCore/Search/QMSearchIndexRequests.h"

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Search/QMPersistentSearchIndexRequest.h"
#include "QMCore/Tags/QMTag.h"

#include "platform/objectstore/context/FetchRequest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The two lists do not match by position: ids keep the fetch order, uris are sorted.
struct Saved {
    QList<platform::ManagedObjectID> ids;
    QStringList uris;
};

Saved savedTags(QMTestStore& store, int count)
{
    Saved saved;
    for (int i = 0; i < count; ++i)
        QMTag::createTagWithName(QStringLiteral("tag %1").arg(i), store.mainContext());
    // Saved before the fetch, so the identifiers and URI texts collected below are those of stored
    // objects.
    QMTestStore::save(store.mainContext());
    const auto result = store.mainContext().executeFetchRequest(QMTag::fetchRequest());
    for (platform::ManagedObject* object : result->objects) {
        saved.ids.append(object->objectID());
        saved.uris.append(store.coordinator().URIRepresentation(object->objectID()).toString());
    }
    saved.uris.sort();
    return saved;
}

} // namespace

// Covers both paths through a handler: an empty set must not reach it, a filled one must arrive
// with its kind and URI texts.
TEST(QMSearchIndexRequestsTest, handler_gets_kind_and_uri_texts_on_the_private_context)
{
    QMTestStore store;
    const Saved saved = savedTags(store, 2);
    std::optional<QString> kind;
    QStringList received;
    bool onOwnContext = false;
    {
        // The handler writes to locals by reference, so they are declared outside the block and
        // outlive the requests object.
        QMSearchIndexRequests requests(store.coordinator(), [&](const QString& k, const QStringList& ids,
                                                                platform::ManagedObjectContext& context) {
            kind = k;
            received = ids;
            onOwnContext = context.concurrencyType() == platform::ManagedObjectContextConcurrencyType::PrivateQueue;
        });
        requests.enqueuePendingUpdateRequests(QStringLiteral("entry"), {});
        // An empty task used as a barrier: work the enqueue put on this context has run once it
        // returns, so the check below is not merely too early.
        requests.context().performAndWait([] {});
        EXPECT_FALSE(kind.has_value()) << "an empty set enqueues nothing";

        // No wait follows: the test relies on the end of the block, which destroys the requests
        // object, for the handler to have run before the results are read.
        requests.enqueuePendingUpdateRequests(QStringLiteral("entry"), QSet<platform::ManagedObjectID>(
                                                                           saved.ids.begin(), saved.ids.end()));
    }
    EXPECT_EQ(kind, QStringLiteral("entry"));
    // The identifiers went in as a QSet, which has no order, so both sides are sorted before
    // comparing.
    received.sort();
    EXPECT_EQ(received, saved.uris);
    EXPECT_TRUE(onOwnContext);
    // The texts must also lead back to object identifiers through the coordinator, not just look
    // alike.
    for (const QString& uri : received)
        EXPECT_TRUE(store.coordinator().managedObjectIDForURIRepresentation(QUrl(uri)).has_value());
}

TEST(QMSearchIndexRequestsTest, without_handler_requests_are_stored)
{
    QMTestStore store;
    const Saved saved = savedTags(store, 1);
    {
        // The block ends before the fetch, so the request must be in the store by the time the
        // requests object is gone.
        QMSearchIndexRequests requests(store.coordinator());
        requests.enqueuePendingUpdateRequests(QStringLiteral("tag"), { saved.ids.first() });
    }
    const auto result = store.mainContext().executeFetchRequest(QMPersistentSearchIndexRequest::fetchRequest());
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->objects.size(), 1);
    auto* request = dynamic_cast<QMPersistentSearchIndexRequest*>(result->objects.first());
    ASSERT_NE(request, nullptr);
    // The stored identifier is the URI text of the object, the same form a handler would receive.
    EXPECT_EQ(request->identifier(), saved.uris.first());
    EXPECT_EQ(request->kindStringValue(), QStringLiteral("tag"));
    EXPECT_EQ(request->operationStringValue(), QStringLiteral("update"));
}
