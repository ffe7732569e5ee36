// The cached entity provider: one fetch for the same object, remembered misses, stored objects and
// empty arrays as found values.
#include "core/model/Store/QMCachedEntityProvider.h"

#include "StoreSideTestSupport.h"

#include "platform/objectstore/predicate/Expression.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks the provider's lookup and cache states against a real context holding one saved entry
// with the uuid "E1". The tests share a fetch closure that counts its runs, so the counter shows
// whether a lookup reached the store or was answered from the cache. Tests that need another kind
// of result pass a closure and a counter of their own.
class QMCachedEntityProviderTest : public storeside::StoreSideTest {
protected:
    void SetUp() override
    {
        StoreSideTest::SetUp();
        context = newContext();
        insert(*context, QStringLiteral("Entry"), { { QStringLiteral("uuid"), QStringLiteral("E1") } });
        saveOrFail(*context);
    }

    // Fetches the entry with the key as uuid, counting the fetches.
    QMCachedEntityProvider<ManagedObject*, QString>::Fetch entryFetch()
    {
        // The closure captures the fixture, so a provider made from it must not be used after the
        // test's fixture is gone.
        return [this](const QString& uuid, ManagedObjectContext& ctx) -> std::optional<ManagedObject*> {
            ++fetches;
            FetchRequest request;
            request.entityName = QStringLiteral("Entry");
            request.predicate = Expression::keyPath(QStringLiteral("uuid")).equalTo(uuid);
            request.fetchLimit = 1;
            QMResult<FetchRequestResult> result = ctx.executeFetchRequest(request);
            // A failed fetch and an empty result both answer nullopt, so the provider sees either
            // one as nothing found.
            if (!result || result->objects.isEmpty())
                return std::nullopt;
            return result->objects.first();
        };
    }

    std::unique_ptr<ManagedObjectContext> context;
    int fetches = 0;
};

} // namespace

TEST_F(QMCachedEntityProviderTest, fetches_once_and_answers_the_same_object)
{
    QMCachedEntityProvider<ManagedObject*, QString> provider(entryFetch());
    // Making the provider does not fetch; the cache stays undefined until the first lookup.
    EXPECT_TRUE(provider.cache().isUndefined());
    const std::optional<ManagedObject*> first = provider.lookup(QStringLiteral("E1"), *context);
    const std::optional<ManagedObject*> second = provider.lookup(QStringLiteral("E1"), *context);
    ASSERT_TRUE(first.has_value());
    ASSERT_NE(*first, nullptr);
    // Both optionals hold pointers, so this compares the identity of the objects and not their
    // values.
    EXPECT_EQ(second, first);
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(provider.cache().isFound());
    // The key of later calls is not looked at.
    EXPECT_EQ(provider.lookup(QStringLiteral("other"), *context), first);
    EXPECT_EQ(fetches, 1);
}

TEST_F(QMCachedEntityProviderTest, nothing_found_is_remembered_for_pointers_and_optionals)
{
    QMCachedEntityProvider<ManagedObject*, QString> missing(entryFetch());
    EXPECT_FALSE(missing.lookup(QStringLiteral("none"), *context).has_value());
    // "E1" exists in the store, so only the remembered miss can make this lookup come back empty.
    EXPECT_FALSE(missing.lookup(QStringLiteral("E1"), *context).has_value());
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(missing.cache().isNotFound());

    // A fetch answering a null pointer counts as nothing.
    int nullFetches = 0;
    // The optional here has a value, which is a null pointer: a different case from the nullopt
    // that entryFetch() gives.
    QMCachedEntityProvider<ManagedObject*, int> nulls([&](const int&, ManagedObjectContext&) {
        ++nullFetches;
        return std::optional<ManagedObject*>(nullptr);
    });
    EXPECT_FALSE(nulls.lookup(1, *context).has_value());
    EXPECT_FALSE(nulls.lookup(1, *context).has_value());
    EXPECT_EQ(nullFetches, 1);
    EXPECT_TRUE(nulls.cache().isNotFound());
}

TEST_F(QMCachedEntityProviderTest, stored_object_is_answered_without_fetching)
{
    ManagedObject* created = nullptr;
    // The insertion runs on the context's queue. The new entry is given no uuid, so a fetch by
    // "none" would not find it.
    context->performAndWait([&] { created = context->insertNewObjectForEntityForName(QStringLiteral("Entry")); });

    QMCachedEntityProvider<ManagedObject*, QString> fresh(entryFetch());
    fresh.setCache(QMCachedEntityProvider<ManagedObject*, QString>::LookupCache::found(created));
    // The key matches no entry, so getting the object back shows that the stored value was used.
    EXPECT_EQ(fresh.lookup(QStringLiteral("none"), *context), std::optional<ManagedObject*>(created));

    QMCachedEntityProvider<ManagedObject*, QString> missed(entryFetch());
    EXPECT_FALSE(missed.lookup(QStringLiteral("none"), *context).has_value());
    // Storing a value replaces the miss remembered by the lookup before.
    missed.setCache(QMCachedEntityProvider<ManagedObject*, QString>::LookupCache::found(created));
    EXPECT_EQ(missed.lookup(QStringLiteral("none"), *context), std::optional<ManagedObject*>(created));
    // The one fetch is the first lookup of "missed"; "fresh" had its value stored beforehand and
    // adds none.
    EXPECT_EQ(fetches, 1);

    // Storing a null object is not "found".
    missed.setCache(QMCachedEntityProvider<ManagedObject*, QString>::LookupCache::found(nullptr));
    EXPECT_TRUE(missed.cache().isNotFound());
}

TEST_F(QMCachedEntityProviderTest, empty_array_is_a_found_value)
{
    int calls = 0;
    QString queueSeen;
    QMCachedEntityProvider<QList<ManagedObject*>, QString> tombstones(
        [&](const QString&, ManagedObjectContext&) -> std::optional<QList<ManagedObject*>> {
            ++calls;
            // Recorded inside the fetch, because the label tells which queue is running at that
            // moment.
            queueSeen = DispatchQueue::currentLabel();
            // The list is empty but the optional holds it, which sets this result apart from
            // nullopt.
            return QList<ManagedObject*> {};
        });
    // The first round fetches and the other two must be answered from the cache, so calls ends at
    // 1.
    for (int i = 0; i < 3; ++i) {
        const std::optional<QList<ManagedObject*>> result = tombstones.lookup(QStringLiteral("E1"), *context);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isEmpty());
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(tombstones.cache().isFound());
    // The test calls lookup directly, without performAndWait, yet the fetch has to run on the
    // context's own queue.
    EXPECT_EQ(queueSeen, QStringLiteral("ManagedObjectContext"));
}
