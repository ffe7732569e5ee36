// The intent call queue: refusal beyond its limits, dropping abandoned calls, and running the rest
// in order.
#include "QMIntentsExtension/QMIntentCallQueue.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Calls that write down what became of them.
struct Log {
    QStringList events;
    qint64 now = 0;
    // Two calls may run, three may wait, and a wait may last 25,000 ms. The clock reads now
    // through this, so a Log must stay where it was built.
    QMIntentCallQueue queue { QMIntentCallQueue::Limits { 2, 3, 25'000 }, [this] { return now; } };

    QMIntentCallQueue::Call call(const QString& name, bool callerWaits = true, bool answersAtOnce = false)
    {
        QMIntentCallQueue::Call call;
        // With answersAtOnce the call finishes inside its own start, so the queue is re-entered
        // while it is still starting that call.
        call.start = [this, name, answersAtOnce] {
            events.append(QStringLiteral("start ") + name);
            if (answersAtOnce)
                queue.finished();
        };
        call.drop = [this, name] { events.append(QStringLiteral("drop ") + name); };
        call.callerWaits = [callerWaits] { return callerWaits; };
        return call;
    }
};

TEST(QMIntentCallQueue, beyond_the_running_and_waiting_limits_a_call_is_refused)
{
    Log log;
    // a and b run, c to e fill the three waiting places, and f, the sixth, finds none.
    const struct {
        const char* name;
        bool taken;
    } cases[] = { { "a", true }, { "b", true }, { "c", true }, { "d", true }, { "e", true }, { "f", false } };
    for (const auto& c : cases)
        EXPECT_EQ(log.queue.submit(log.call(QString::fromLatin1(c.name))), c.taken) << c.name;
    EXPECT_EQ(log.queue.runningCount(), 2);
    EXPECT_EQ(log.queue.waitingCount(), 3);
    EXPECT_EQ(log.events, (QStringList { QStringLiteral("start a"), QStringLiteral("start b") }));

    // An answer makes room: the next in arrival order starts.
    log.queue.finished();
    EXPECT_EQ(log.events.last(), QStringLiteral("start c"));
    // With c started only d and e wait, so g takes the third place and h is refused.
    EXPECT_TRUE(log.queue.submit(log.call(QStringLiteral("g"))));
    EXPECT_FALSE(log.queue.submit(log.call(QStringLiteral("h"))));
}

TEST(QMIntentCallQueue, a_call_whose_caller_stopped_waiting_is_dropped_before_it_starts)
{
    Log log;
    ASSERT_TRUE(log.queue.submit(log.call(QStringLiteral("long 1"))));
    ASSERT_TRUE(log.queue.submit(log.call(QStringLiteral("long 2"))));
    ASSERT_TRUE(log.queue.submit(log.call(QStringLiteral("timed out"))));
    log.now = 10'000;
    ASSERT_TRUE(log.queue.submit(log.call(QStringLiteral("caller gone"), false)));
    ASSERT_TRUE(log.queue.submit(log.call(QStringLiteral("in time"))));
    // 26 s after the first arrivals, 16 s after the later ones.
    log.now = 26'000;
    // One finished call frees one slot. "timed out" has waited 26,000 ms, over the limit; "caller
    // gone" has waited 16,000 ms but its caller left. Neither drop uses up the slot, so "in time"
    // starts in the same pass.
    log.queue.finished();
    EXPECT_EQ(log.events,
        (QStringList { QStringLiteral("start long 1"), QStringLiteral("start long 2"), QStringLiteral("drop timed out"),
            QStringLiteral("drop caller gone"), QStringLiteral("start in time") }));
    // The two are "long 2" and "in time".
    EXPECT_EQ(log.queue.runningCount(), 2);
    EXPECT_EQ(log.queue.waitingCount(), 0);
}

TEST(QMIntentCallQueue, calls_answered_within_their_start_let_the_rest_run_in_order)
{
    Log log;
    // Each call gives its slot back before the next is submitted. Were the slots kept, only 0 and
    // 1 would start and the other three would wait.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(log.queue.submit(log.call(QString::number(i), true, true)));
    EXPECT_EQ(log.events.size(), 5);
    EXPECT_EQ(log.events.first(), QStringLiteral("start 0"));
    EXPECT_EQ(log.events.last(), QStringLiteral("start 4"));
    // Idle again shows that finishing within start leaves no slot counted as taken.
    EXPECT_TRUE(log.queue.isIdle());
}

} // namespace
