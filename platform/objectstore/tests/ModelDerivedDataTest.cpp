// Model-derived data: made once per key, shared by copies of one model, released with the last,
// thread-safe, one layout.
#include "platform/objectstore/model/ManagedObjectModel.h"
#include "platform/objectstore/sql/SchemaMapping.h"

#include "TestGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Slots are told apart by address. Both constants hold 0, so a lookup by the value behind the
// pointer would mix up `&keyA` and `&keyB`, and the step expecting 4 would get 1.
const char keyA = 0;
const char keyB = 0;

std::function<std::shared_ptr<const void>()> counting(int& made, int value)
{
    // `made` is held by reference, so the counter has to outlive the returned function; `value` is
    // copied in.
    return [&made, value] {
        ++made;
        return std::make_shared<const int>(value);
    };
}

int valueOf(const std::shared_ptr<const void>& data)
{
    // The cast is unchecked, so this fits only data that was made as a `const int`, as `counting`
    // makes it.
    return *std::static_pointer_cast<const int>(data);
}

} // namespace

TEST(ModelDerivedData, is_made_once_per_key_and_shared_by_copies_of_one_model_only)
{
    const ManagedObjectModel model = testgraph::loadModel(testgraph::journalModelJSON());
    const ManagedObjectModel copy = model;
    const ManagedObjectModel other = testgraph::loadModel(testgraph::journalModelJSON());
    int made = 0;
    struct Step {
        const ManagedObjectModel& model;
        const char* key;
        int offered;
        int expected;
        int madeSoFar;
    };
    // `offered` differs in each row, so the value that comes back names the row that made it. The
    // last row offers 6 through the copy and gets 4, made under `keyB` through `model`.
    const Step steps[] = {
        { model, &keyA, 1, 1, 1 },
        { model, &keyA, 2, 1, 1 }, // already made: `make` is not called again
        { copy, &keyA, 3, 1, 1 }, // copies share it
        { model, &keyB, 4, 4, 2 }, // another key is another slot
        { other, &keyA, 5, 5, 3 }, // an equal but separately loaded model has its own
        { copy, &keyB, 6, 4, 3 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.offered);
        EXPECT_EQ(valueOf(s.model.derivedData(s.key, counting(made, s.offered))), s.expected);
        EXPECT_EQ(made, s.madeSoFar);
    }
}

TEST(ModelDerivedData, is_released_with_the_last_copy_of_the_model)
{
    std::weak_ptr<const void> kept;
    {
        const ManagedObjectModel model = testgraph::loadModel(testgraph::journalModelJSON());
        int made = 0;
        // The returned shared pointer is a temporary that dies with this statement. What keeps the
        // value alive for the next check is the model alone.
        kept = model.derivedData(&keyA, counting(made, 7));
        EXPECT_FALSE(kept.expired());
    }
    EXPECT_TRUE(kept.expired());
}

TEST(ModelDerivedData, threads_asking_at_once_get_one_value)
{
    const ManagedObjectModel model = testgraph::loadModel(testgraph::journalModelJSON());
    std::atomic<int> made = 0;
    // Sized before the threads start, and each thread writes just its own element, so the vector
    // needs no lock.
    std::vector<const void*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            seen[t] = model
                          .derivedData(&keyA,
                              [&] {
                                  ++made;
                                  // Each thread offers its own number in a fresh allocation, so a
                                  // second made value would show up as a different address.
                                  return std::make_shared<const int>(t);
                              })
                          .get();
        });
    }
    // The joins must come before the checks below, which read what the threads wrote.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(made.load(), 1);
    for (const void* p : seen)
        EXPECT_EQ(p, seen.front());
}

// Every store of a model reads the same layout; one worked out anew for each
// would cost every open again.
TEST(ModelDerivedData, mappings_of_one_model_share_one_layout)
{
    const ManagedObjectModel model = testgraph::loadModel(testgraph::journalModelJSON());
    const SchemaMapping first(model);
    const SchemaMapping second(model);
    const SchemaMapping ofOther(testgraph::loadModel(testgraph::journalModelJSON()));
    // The addresses are compared, not the contents: equal tables built twice would fail here.
    EXPECT_EQ(&first.tables(), &second.tables());
    EXPECT_NE(&first.tables(), &ofOther.tables());
    // Separately loaded models have separate tables but must still arrive at the same SQL.
    EXPECT_EQ(first.schemaStatements(), ofOther.schemaStatements());
    const EntityDescription* entry = model.entityNamed(QStringLiteral("Entry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(second.entityForNumber(second.entityNumber(entry)), entry);
}
