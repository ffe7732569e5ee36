// The request throttle: retry intervals, how many start, growing back-off, suspending and resuming,
// and removal.
#include "core/sync/NetServices/Sessions/QMNSRequestThrottle.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/testsupport/CallRecorder.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

using timing_test::FakeClock;

namespace request_throttle_test {

// Tests the request throttle on a fake clock, so that back-off times pass without waiting. A
// request added to the throttle is handed to the starter once there is room, and the test then
// reports its outcome. Success removes it and lets the next one start; failure keeps it for a
// retry after an interval that depends on the attempt number. Starts happen on queues, so counts
// are read after settle().
class Starter : public QMNSRequestThrottleDelegate<QString> {
public:
    void requestThrottleStartRequest(QMNSRequestThrottle<QString>&, const QString& request) override
    {
        m_started.record(request);
    }
    std::vector<QString> started() const
    {
        const QList<QString> started = m_started.calls();
        return { started.begin(), started.end() };
    }

private:
    testsupport::CallRecorder<QString> m_started;
};

struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<QMNSRequestThrottle<QString>> throttle = QMNSRequestThrottle<QString>::create(clock);
    std::shared_ptr<Starter> starter = std::make_shared<Starter>();
    Fixture() { throttle->setDelegate(starter); }
    void settle()
    {
        // The retry queue is drained first because a retry that falls due there leads to a start
        // on the delegate queue. In the opposite order the start could still be pending on return.
        throttle->retryQueue().delegateQueue().waitUntilAllOperationsAreFinished();
        throttle->delegateQueue().waitUntilAllOperationsAreFinished();
    }
    // Returns the total of starts since the fixture was made, not those of this step.
    size_t advance(double seconds)
    {
        clock->advance(seconds);
        settle();
        return starter->started().size();
    }
};

TEST(QMNSRequestThrottle, retry_interval_table)
{
    // Attempts up to 2 don't wait. From 3 on the interval is 2 to the power of attempt minus 2: 2
    // s for 3, 256 s for 10. Attempt 11 would give 512 and is cut to 300, and 1000 checks that a
    // huge exponent still ends at the cap.
    const std::vector<std::pair<unsigned, double>> cases = {
        { 0, 0 },
        { 1, 0 },
        { 2, 0 },
        { 3, 2 },
        { 4, 4 },
        { 5, 8 },
        { 9, 128 },
        { 10, 256 },
        { 11, 300 },
        { 12, 300 },
        { 40, 300 },
        { 1000, 300 },
    };
    auto throttle = QMNSRequestThrottle<QString>::create(std::make_shared<FakeClock>());
    for (const auto& [attempt, seconds] : cases)
        EXPECT_EQ(throttle->retryIntervalForAttempt(attempt), seconds) << attempt;
}

TEST(QMNSRequestThrottle, default_maximum_starts_eleven_of_twenty_and_each_success_starts_the_next)
{
    Fixture f;
    for (int i = 0; i < 20; ++i)
        f.throttle->addRequest(QString::number(i));
    f.settle();
    EXPECT_EQ(f.starter->started().size(), 11u);
    EXPECT_EQ(f.throttle->inFlightRequestCount(), 11);
    EXPECT_EQ(f.throttle->totalRequestCount(), 20);
    f.throttle->setRequestCompleted("0", true);
    f.settle();
    EXPECT_EQ(f.starter->started().size(), 12u);
    // Requests start in the order they were added: 0 to 10 are running, so 11 takes the free
    // place.
    EXPECT_EQ(f.starter->started().back(), "11");
    EXPECT_EQ(f.throttle->totalRequestCount(), 19);
    EXPECT_FALSE(f.throttle->throttleContainsRequest("0"));
    EXPECT_TRUE(f.throttle->throttleContainsRequest("19"));
}

TEST(QMNSRequestThrottle, a_request_that_keeps_failing_is_offered_again_with_growing_back_off)
{
    Fixture f;
    f.throttle->addRequest("r");
    f.settle();
    ASSERT_EQ(f.starter->started().size(), 1u);
    // Delay before each new offer after failures 1, 2, 3, ...: 0, 2, 4, 8, ...
    const std::vector<double> delays = { 0, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300 };
    size_t starts = 1;
    for (double delay : delays) {
        f.throttle->setRequestCompleted("r", false);
        if (delay > 0) {
            // Half a second before the interval ends, the number of starts must be unchanged.
            EXPECT_EQ(f.advance(delay - 0.5), starts) << "early at " << delay;
        }
        // A delay of zero still needs advance(0), which lets a retry that is already due run
        // without moving the time.
        EXPECT_EQ(f.advance(delay > 0 ? 0.5 : 0), ++starts) << "due at " << delay;
    }
    // The first start and eleven failures make this attempt 12.
    EXPECT_EQ(f.throttle->attemptNumberForRequest("r"), delays.size() + 1);
}

TEST(QMNSRequestThrottle, suspended_starts_nothing_and_resume_brings_back_waiting_retries)
{
    Fixture f;
    f.throttle->addRequest("a");
    f.settle();
    f.throttle->setRequestCompleted("a", false); // attempt 2: due at once
    f.throttle->setRequestCompleted("a", false); // failing again before that moves it to 2 s
    f.throttle->suspend();
    f.throttle->addRequest("b");
    // 1000 seconds are far past the 2-second back-off, yet the count stays at the first start of
    // "a".
    EXPECT_EQ(f.advance(1000), 1u);
    EXPECT_EQ(f.throttle->state(), QMNSRequestThrottle<QString>::State::suspended);
    f.throttle->resume();
    f.settle();
    const std::vector<QString> started = f.starter->started();
    // The first start of "a", its retry and "b". The order of the last two isn't fixed here, so
    // "b" is searched for.
    EXPECT_EQ(started.size(), 3u);
    EXPECT_NE(std::find(started.begin(), started.end(), "b"), started.end());
}

TEST(QMNSRequestThrottle, removing_ends_retries)
{
    Fixture f;
    f.throttle->addRequest("a");
    f.throttle->addRequest("b");
    f.settle();
    f.throttle->setRequestCompleted("a", false);
    // The second failure gives a 2-second wait, so a retry is pending when "a" is removed.
    f.throttle->setRequestCompleted("a", false);
    f.throttle->removeRequest("a");
    EXPECT_EQ(f.throttle->retryQueue().count(), 0);
    // The two starts are the first ones of "a" and "b"; 10 seconds would have been enough for the
    // retry.
    EXPECT_EQ(f.advance(10), 2u);
    EXPECT_FALSE(f.throttle->throttleContainsRequest("a"));
    f.throttle->removeAllRequests();
    EXPECT_EQ(f.throttle->totalRequestCount(), 0);
    // A failure reported for a request the throttle no longer holds is ignored.
    f.throttle->setRequestCompleted("b", false);
    EXPECT_EQ(f.throttle->retryQueue().count(), 0);
}

} // namespace
