// Letting time pass: the whole duration, the application thread's events meanwhile, other threads'
// sleep, and the blocked form.
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <thread>

using testsupport::letTimePass;
using testsupport::letTimePassBlocked;
using namespace std::chrono_literals;

// Measures both ways of letting time pass and watches which timers fire meanwhile. The timers
// belong to the application's thread, so a callback that ran, or did not, tells whether that
// thread delivered its events during the call.
TEST(LetTimePass, returns_only_after_the_whole_duration)
{
    for (const auto pass : { letTimePass, letTimePassBlocked }) {
        // Zero is among the durations: the call must come back for it as well.
        for (const auto duration : { 0ms, 1ms, 30ms }) {
            const auto start = std::chrono::steady_clock::now();
            pass(duration);
            EXPECT_GE(std::chrono::steady_clock::now() - start, duration) << duration.count() << " ms";
        }
    }
}

TEST(LetTimePass, delivers_the_application_threads_events_meanwhile)
{
    int fired = 0;
    QTimer::singleShot(5ms, [&] { ++fired; });
    QTimer::singleShot(0ms, [&] { ++fired; });
    letTimePass(200ms);
    EXPECT_EQ(fired, 2) << "timers due within the time fire in it";
}

TEST(LetTimePass, sleeps_on_another_thread_without_taking_the_applications_events)
{
    // Atomic, so that the flag stays well defined if the other thread were to deliver the timer.
    std::atomic<bool> fired = false;
    QTimer::singleShot(0ms, [&] { fired = true; });
    std::thread other([] { letTimePass(20ms); });
    other.join();
    EXPECT_FALSE(fired.load()) << "only the application's thread delivers its events";
    // Even a call of no length delivers what is already due, which also shows that the timer was
    // pending all along.
    letTimePass(0ms);
    EXPECT_TRUE(fired.load());
}

TEST(LetTimePass, blocked_delivers_nothing_on_the_applications_thread)
{
    bool fired = false;
    QTimer::singleShot(0ms, [&] { fired = true; });
    letTimePassBlocked(20ms);
    EXPECT_FALSE(fired) << "the thread stayed busy";
    letTimePass(0ms);
    EXPECT_TRUE(fired);
}
