// Work cut into parts: every item once, the parts' bounds, the calling
// thread's share and the helpers that take parts beside it.
#include "platform/dispatch/ConcurrentParts.h"

#include "platform/dispatch/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using dispatchtest::kHangGuard;
using platform::performInParts;

namespace {

// Checks how performInParts cuts a count of items into half-open ranges and which threads run
// them. Each row of the first test's table feeds count, partSize and threads into the call, and
// parts is the number of calls it must report. The other two tests collect thread ids to tell the
// calling thread from its helpers. Where callbacks can run at once they record their results under
// a mutex, except for counts kept in a separate slot per item.
struct Case {
    size_t count;
    size_t partSize;
    unsigned threads;
    size_t parts;
};

} // namespace

TEST(ConcurrentParts, every_item_falls_in_exactly_one_part_of_the_given_size)
{
    // 1000 items in parts of 7 make 142 full parts (994 items) and a last one of 6, hence 143.
    const Case cases[] = {
        { 0, 4, 4, 0 }, { 1, 4, 4, 1 }, { 4, 4, 4, 1 }, { 5, 4, 4, 2 }, { 1000, 7, 4, 143 }, { 1000, 7, 1, 143 },
        { 10, 0, 3, 10 }, // a part of no items holds one
    };
    for (const Case& c : cases) {
        std::mutex mutex;
        std::vector<std::pair<size_t, size_t>> seen;
        std::vector<int> hits(c.count, 0);
        const size_t parts = performInParts(c.count, c.partSize, c.threads, [&](size_t begin, size_t end) {
            // No lock for these counts: parts that do not overlap write different elements.
            for (size_t i = begin; i < end; ++i)
                ++hits[i];
            std::lock_guard lock(mutex);
            seen.emplace_back(begin, end);
        });
        SCOPED_TRACE(testing::Message() << c.count << " items in parts of " << c.partSize);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(seen.size(), c.parts);
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(hits[i], 1) << "item " << i;
        const size_t size = c.partSize ? c.partSize : 1;
        for (const auto& [begin, end] : seen) {
            EXPECT_EQ(begin % size, 0u);
            // The last part is cut short at count: 5 items in parts of 4 give [0, 4) and [4, 5).
            EXPECT_EQ(end, std::min(c.count, begin + size));
        }
    }
}

TEST(ConcurrentParts, one_thread_does_every_part_on_the_calling_thread)
{
    std::set<std::thread::id> threads;
    performInParts(100, 3, 1, [&](size_t, size_t) { threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(threads, std::set<std::thread::id> { std::this_thread::get_id() });
}

TEST(ConcurrentParts, helpers_take_parts_beside_the_calling_thread)
{
    // The first two parts each wait for the other: they end only when two
    // threads work at once.
    std::mutex mutex;
    std::condition_variable bothIn;
    int inside = 0;
    std::set<std::thread::id> threads;
    bool together = true;
    performInParts(8, 1, 4, [&](size_t begin, size_t) {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        // Only items 0 and 1 meet; the other six parts leave at once.
        if (begin >= 2)
            return;
        ++inside;
        bothIn.notify_all();
        // The part arriving second finds inside at 2 and does not sleep. With one thread the wait
        // would run out and clear the flag instead of hanging.
        if (!bothIn.wait_for(lock, kHangGuard, [&] { return inside == 2; }))
            together = false;
    });
    EXPECT_TRUE(together);
    EXPECT_GE(threads.size(), 2u);
}
