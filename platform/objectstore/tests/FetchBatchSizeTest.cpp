// Fetches with a batch size: the same objects in the same order as without
// one, with only the first batch and the batches touched since loaded.

#include "ContextTestSupport.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

using namespace platform;
using namespace contexttest;

namespace {

// Not a multiple of 50, so batches of 50 end with a short one of 30 rows (200 to 229). The indexes
// and row counts written out in the tests depend on this number and must be worked out again if it
// changes.
constexpr int savedEntries = 230;

// Gives each test the same saved entries and their IDs. Tests open new contexts of their own, so
// objects already loaded during set-up don't hide what a fetch loads.
class FetchBatchSizeTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        auto setup = newContext();
        // Since 7 and 40 share no factor, count takes all values from 0 to 39 in every 40 entries,
        // and five or six entries share each one: i = 0 and i = 40 both get 0.
        for (int i = 0; i < savedEntries; ++i) {
            ManagedObject* entry = setup->insertNewObjectForEntityForName("Entry");
            // Padded to three digits so that titles sort as text in insertion order: e007, e010,
            // e100.
            entry->setValueForKey("title", QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0')));
            // Many ties, so the order also depends on the tie-break.
            entry->setValueForKey("count", (i * 7) % 40);
        }
        saveOrFail(*setup);
        // Positions in saved follow this unsorted fetch, which is unbatched and has no limit.
        QMResult<FetchRequestResult> ids = setup->executeFetchRequest(request(std::nullopt, {}, 0));
        ASSERT_TRUE(ids.ok());
        for (ManagedObject* o : ids->objects)
            saved.append(o->objectID());
    }

    // A batchSize of 0 asks for the plain fetch that the batched ones are compared with. A limit
    // or offset of 0 leaves the result whole.
    static FetchRequest request(
        std::optional<Predicate> predicate, QList<SortDescriptor> sort, int batchSize, int limit = 0, int offset = 0)
    {
        FetchRequest r;
        r.entityName = "Entry";
        r.predicate = std::move(predicate);
        r.sortDescriptors = std::move(sort);
        r.fetchBatchSize = batchSize;
        r.fetchLimit = limit;
        r.fetchOffset = offset;
        return r;
    }

    // Unsaved changes that move objects into, out of and within results.
    void makePendingChanges(ManagedObjectContext& context)
    {
        // The counts become 3, 10, 11 and 39, so under "count >= 10" the first new entry stays
        // out, the second sits exactly on the bound and the other two are in.
        for (int i : { 3, 50, 51, 199 }) {
            ManagedObject* fresh = context.insertNewObjectForEntityForName("Entry");
            fresh->setValueForKey("title", QStringLiteral("new%1").arg(i));
            fresh->setValueForKey("count", i % 40);
        }
        context.deleteObject(context.objectWithID(saved[10]));
        context.deleteObject(context.objectWithID(saved[120]));
        // 39 is the largest count in the data, so the entry joins the ties at the far end of a
        // sort by count.
        context.objectWithID(saved[5])->setValueForKey("count", 39);
        // Below every saved count: the entry moves to the front of an ascending sort and drops out
        // of "count >= 10".
        context.objectWithID(saved[60])->setValueForKey("count", -1);
        context.objectWithID(saved[61])->setValueForKey("title", QStringLiteral("renamed"));
    }

    // IDs rather than object pointers, because the context that created the entries is local to
    // SetUp and each test looks them up in its own.
    QList<ManagedObjectID> saved;
};

// Runs 7 queries in 3 setups with 4 batch sizes, 84 comparisons. All titles are distinct, even
// after the pending changes, so equal title lists mean the same entries in the same order.
TEST_F(FetchBatchSizeTest, batched_results_equal_unbatched_results)
{
    const SortDescriptor byCount { "count", true, false };
    const SortDescriptor byCountDescending { "count", false, false };
    const SortDescriptor byTitle { "title", true, false };
    const Predicate countAtLeast10 = Expression::keyPath("count").greaterThanOrEqualTo(Expression::constant(10));
    struct Case {
        const char* name;
        std::optional<Predicate> predicate;
        QList<SortDescriptor> sort;
        int limit;
        int offset;
    };
    const Case cases[] = {
        { "everything, store order", std::nullopt, {}, 0, 0 },
        { "predicate, no sort", countAtLeast10, {}, 0, 0 },
        { "sorted with ties", std::nullopt, { byCount }, 0, 0 },
        { "two sort keys", countAtLeast10, { byCountDescending, byTitle }, 0, 0 },
        { "limit and offset", std::nullopt, { byCount, byTitle }, 75, 40 },
        { "limit only, no sort", countAtLeast10, {}, 60, 0 },
        { "offset past the end", std::nullopt, { byTitle }, 0, 1000 },
    };
    struct Setup {
        const char* name;
        bool pending;
        bool child;
    };
    const Setup setups[] = { { "fresh context", false, false }, { "pending changes", true, false },
        { "child of a context with changes", true, true } };
    for (const Setup& setup : setups) {
        for (const Case& c : cases) {
            // One row per batch, a size that leaves a remainder (230 = 32 * 7 + 6), a middling
            // one, and one larger than the whole result.
            for (int batchSize : { 1, 7, 50, 1000 }) {
                SCOPED_TRACE(std::string(setup.name) + " / " + c.name + " / batch " + std::to_string(batchSize));
                const auto titles = [&](int size) {
                    // Both fetches of a comparison get new contexts, so neither profits from
                    // objects the other loaded. The parent is declared first and so destroyed
                    // last, after the child that points to it.
                    auto parent = newContext();
                    auto child = newContext();
                    if (setup.pending)
                        makePendingChanges(*parent);
                    ManagedObjectContext* context = parent.get();
                    // The changes stay unsaved in the parent, so the child's fetch has to pick
                    // them up from there and not from the store.
                    if (setup.child) {
                        child->setParentContext(parent.get());
                        context = child.get();
                    }
                    return fetchTitles(*context, request(c.predicate, c.sort, size, c.limit, c.offset));
                };
                const QStringList expected = titles(0);
                // Two empty lists would compare equal and prove nothing. The offset of 1000 is the
                // one case where an empty result is right.
                if (c.offset < 1000) {
                    ASSERT_FALSE(expected.isEmpty());
                }
                EXPECT_EQ(titles(batchSize), expected);
            }
        }
    }
}

TEST_F(FetchBatchSizeTest, only_the_first_and_touched_batches_load)
{
    auto context = newContext();
    // The count is cumulative and set-up has already fetched, so the test looks at differences
    // from here.
    const qint64 before = coordinator.loadedRowCount();
    QMResult<FetchRequestResult> result
        = context->executeFetchRequest(request(std::nullopt, { { "count", false, false } }, 50));
    ASSERT_TRUE(result.ok());
    const QList<ManagedObject*> objects = result->objects;
    ASSERT_EQ(objects.size(), savedEntries);
    EXPECT_EQ(result->count, savedEntries);
    EXPECT_EQ(coordinator.loadedRowCount() - before, 50);

    // Asks isFault instead of reading a value, because reading one would load its batch and change
    // what is being measured.
    const auto loadedIndexes = [&] {
        QList<int> loaded;
        for (int i = 0; i < objects.size(); ++i) {
            if (!objects.at(i)->isFault())
                loaded.append(i);
        }
        return loaded;
    };
    const auto range = [](int first, int end) {
        QList<int> r;
        for (int i = first; i < end; ++i)
            r.append(i);
        return r;
    };
    EXPECT_EQ(loadedIndexes(), range(0, 50));

    // Touching one object of the third batch loads exactly that batch.
    EXPECT_TRUE(objects.at(120)->valueForKey("title").isValid());
    // Index 120 falls in the batch from 100 to 149, so 50 + 50 rows are loaded and the second
    // batch, 50 to 99, is still faults.
    EXPECT_EQ(coordinator.loadedRowCount() - before, 100);
    EXPECT_EQ(loadedIndexes(), range(0, 50) + range(100, 150));

    // The last batch is short.
    EXPECT_TRUE(objects.at(229)->valueForKey("title").isValid());
    // The batch from 200 to 229 adds 30 rows: 100 + 30.
    EXPECT_EQ(coordinator.loadedRowCount() - before, 130);

    // Loaded values are the objects' own.
    for (int i : { 0, 49, 120, 229 }) {
        // Reads each row from the coordinator by ID, which would expose a batch whose rows were
        // handed to the wrong objects. This comes after the row count checks, as it may load rows
        // itself.
        QMResult<QList<RowSnapshot>> row = coordinator.rowsForObjectIDs({ objects.at(i)->objectID() });
        ASSERT_TRUE(row.ok() && row->size() == 1);
        EXPECT_EQ(objects.at(i)->valueForKey("title"), row->first().values.value("title")) << i;
    }
}

TEST_F(FetchBatchSizeTest, pending_changes_without_sort_load_only_the_first_batch)
{
    auto context = newContext();
    ManagedObject* fresh = context->insertNewObjectForEntityForName("Entry");
    fresh->setValueForKey("title", QStringLiteral("new"));
    fresh->setValueForKey("count", 1);
    const qint64 before = coordinator.loadedRowCount();
    QMResult<FetchRequestResult> result = context->executeFetchRequest(request(std::nullopt, {}, 40));
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->objects.size(), savedEntries + 1);
    // Without a sort the unsaved object comes after all saved rows, so placing it needs no values
    // from later batches.
    EXPECT_EQ(result->objects.last(), fresh);
    EXPECT_EQ(coordinator.loadedRowCount() - before, 40);
    // Indexes 39 and 40 are the two sides of the first batch's edge.
    EXPECT_FALSE(result->objects.at(39)->isFault());
    EXPECT_TRUE(result->objects.at(40)->isFault());
}

// The size must be refused with this domain and code, not treated like 0, which means no batching.
TEST_F(FetchBatchSizeTest, negative_batch_size_is_rejected)
{
    auto context = newContext();
    EXPECT_TRUE(storetest::failedWith(
        context->executeFetchRequest(request(std::nullopt, {}, -1)), ObjectStoreErrorDomain, PredicateInvalidError));
}

} // namespace
