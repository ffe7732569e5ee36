// Waiting until: true once another thread makes it hold, and a condition that never holds asked
// once at the end.
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using testsupport::waitUntil;
using namespace std::chrono_literals;

// Checks waitUntil with a condition another thread fulfils and with one that never holds, counting
// how often it is asked.
TEST(WaitUntil, returns_true_once_another_thread_makes_the_condition_hold)
{
    std::atomic<bool> set = false;
    std::atomic<bool> returned = false;
    std::atomic<int> looks = 0;
    std::thread late([&] {
        // Holds the flag back until the third look, so the first answers are false. `returned`
        // ends the loop if the wait gives up early; join() would hang otherwise.
        while (looks.load() < 3 && !returned.load())
            std::this_thread::yield();
        set = true;
    });
    const bool held = waitUntil([&] {
        ++looks;
        return set.load();
    });
    returned = true;
    late.join();
    EXPECT_TRUE(held);
    EXPECT_GE(looks.load(), 3) << "the condition is asked again until it holds";
}

TEST(WaitUntil, reports_a_condition_that_never_holds_and_asks_it_once_at_the_end)
{
    int looks = 0;
    // The count only grows from 0, so the condition stays false while each look is counted.
    EXPECT_FALSE(waitUntil([&] { return ++looks < 0; }, 20ms));
    EXPECT_GE(looks, 2);
    EXPECT_TRUE(waitUntil([] { return true; }, 0ms)) << "a condition that holds needs no time";
}
