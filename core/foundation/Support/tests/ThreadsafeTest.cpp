// The thread-safe wrapper: access returns its result, its changes are read, and concurrent accesses
// are serialised.
#include "core/foundation/Support/Threadsafe.h"

#include <gtest/gtest.h>

#include <QList>

#include <thread>
#include <vector>

namespace threadsafe_test {

TEST(Threadsafe, AccessReturnsItsResultAndItsChangesAreRead)
{
    Threadsafe<QList<int>> box({ 1 });
    const qsizetype size = box.access([](QList<int>& list) {
        list.append(2);
        return list.size();
    });
    EXPECT_EQ(size, 2);
    EXPECT_EQ(box.read(), (QList<int> { 1, 2 }));
    box.write({ 7 });
    EXPECT_EQ(box.read(), QList<int> { 7 });
}

// Increments from many threads are never lost.
TEST(Threadsafe, ConcurrentAccessesAreSerialised)
{
    Threadsafe<int> counter(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&counter] {
            for (int i = 0; i < 5000; ++i)
                counter.access([](int& value) { ++value; });
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter.read(), 20000);
}

} // namespace threadsafe_test
