// The timed queue: due order, re-adding, zero delays, firing everything now, cancelling and
// suspension.
#include "core/sync/NetServices/Sessions/QMTimedQueue.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/testsupport/CallRecorder.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

using timing_test::FakeClock;

namespace timed_queue_test {

// Keeps delivered items in the order the queue handed them over. items() copies them into a
// std::vector so that they compare directly with the expected lists.
class Recorder : public QMTimedQueueDelegate<QString> {
public:
    void timedQueueHandleItem(QMTimedQueue<QString>&, const QString& item) override { m_items.record(item); }
    std::vector<QString> items() const
    {
        const QList<QString> items = m_items.calls();
        return { items.begin(), items.end() };
    }
    bool waitForCount(size_t count) const { return m_items.waitForCount(qsizetype(count)); }

private:
    testsupport::CallRecorder<QString> m_items;
};

// The member order matters: the queue's initialiser uses the clock, and members are initialised in
// the order they are declared. The constructor body runs last, when both queue and recorder exist.
struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<QMTimedQueue<QString>> queue = QMTimedQueue<QString>::create(clock);
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    Fixture() { queue->setDelegate(recorder); }
    // Moving the clock makes items due, but their handlers run on the delegate queue, so it must
    // be drained before the recorder is read. The result is everything recorded since the fixture
    // was made, not just what this step delivered.
    std::vector<QString> advance(double seconds)
    {
        clock->advance(seconds);
        queue->delegateQueue().waitUntilAllOperationsAreFinished();
        return recorder->items();
    }
};

using Items = std::vector<QString>;

TEST(QMTimedQueue, readding_an_item_moves_it_to_its_new_due_time)
{
    Fixture f;
    f.queue->fireItemAfterDelay("a", 5);
    f.queue->fireItemAfterDelay("b", 3);
    // The second add replaces the first, so "a" is due at 1 s and "b" at 3 s, with two entries in
    // all. The later step to 5 s passes the old due time of "a" as well, and the list would show a
    // second "a" had that entry survived.
    f.queue->fireItemAfterDelay("a", 1);
    EXPECT_EQ(f.queue->count(), 2);
    EXPECT_EQ(f.queue->fireDateForItem("a"), f.clock->now().addSecs(1));
    EXPECT_EQ(f.queue->itemsByDueTime(), (Items { "a", "b" }));
    EXPECT_EQ(f.advance(1), (Items { "a" }));
    EXPECT_EQ(f.advance(4), (Items { "a", "b" }));
    EXPECT_EQ(f.queue->count(), 0);
}

TEST(QMTimedQueue, delivers_in_due_order_and_equal_times_in_order_added)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QString, double>> adds;
        Items expected;
    };
    // In the mixed row "d" is due at 0, "a" at 1 and both "b" and "c" at 3, so the tie falls to
    // "b", which was added first. The largest delay is 9, so a single jump of 10 seconds makes
    // every row fully due and also tests the order within one batch.
    const std::vector<Case> cases = {
        { "equal times", { { "x", 2 }, { "y", 2 }, { "z", 2 } }, { "x", "y", "z" } },
        { "reverse order", { { "late", 9 }, { "mid", 5 }, { "early", 1 } }, { "early", "mid", "late" } },
        { "mixed", { { "b", 3 }, { "a", 1 }, { "c", 3 }, { "d", 0 } }, { "d", "a", "b", "c" } },
    };
    for (const Case& c : cases) {
        Fixture f;
        for (const auto& [item, delay] : c.adds)
            f.queue->fireItemAfterDelay(item, delay);
        EXPECT_EQ(f.advance(10), c.expected) << c.name;
        EXPECT_FALSE(f.queue->hasTimer()) << c.name;
    }
}

TEST(QMTimedQueue, zero_or_negative_delay_fires_on_the_next_shot)
{
    for (double delay : { 0.0, -5.0 }) {
        Fixture f;
        f.queue->fireItemAfterDelay("now", delay);
        // Even an item that is due at once waits for a timer instead of being delivered inside the
        // adding call. Advancing by zero seconds is enough to fire it.
        EXPECT_EQ(f.clock->armedTimerCount(), 1);
        EXPECT_EQ(f.advance(0), (Items { "now" })) << delay;
    }
}

TEST(QMTimedQueue, fire_all_items_now_delivers_everything_earliest_first_and_drops_the_timer)
{
    Fixture f;
    f.queue->fireItemAfterDelay("c", 300);
    f.queue->fireItemAfterDelay("a", 2);
    f.queue->fireItemAfterDelay("b", 60);
    f.queue->fireAllItemsNow();
    // The clock never moves here, so the fixture's advance() is not used and the delegate queue
    // has to be drained by hand.
    f.queue->delegateQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(f.recorder->items(), (Items { "a", "b", "c" }));
    EXPECT_FALSE(f.queue->hasTimer());
    // Checked on the clock as well as on the queue: the timer must really be disarmed, not merely
    // forgotten by its owner.
    EXPECT_EQ(f.clock->armedTimerCount(), 0);
}

TEST(QMTimedQueue, cancelling_the_earliest_rearms_and_cancelling_the_last_drops_the_timer)
{
    Fixture f;
    f.queue->fireItemAfterDelay("first", 1);
    f.queue->fireItemAfterDelay("second", 4);
    f.queue->cancelItem("first");
    // One second is when "first" would have fired. Nothing may arrive then, and three more seconds
    // reach the 4 s of "second", which shows that the timer was set again for the remaining item.
    EXPECT_TRUE(f.advance(1).empty());
    EXPECT_EQ(f.advance(3), (Items { "second" }));

    Fixture g;
    g.queue->fireItemAfterDelay("only", 1);
    g.queue->cancelItem("only");
    EXPECT_FALSE(g.queue->hasTimer());
    EXPECT_TRUE(g.advance(5).empty());

    Fixture h;
    h.queue->fireItemAfterDelay("x", 1);
    h.queue->fireItemAfterDelay("y", 2);
    h.queue->cancelAllItems();
    EXPECT_FALSE(h.queue->hasTimer());
    EXPECT_TRUE(h.advance(5).empty());
}

TEST(QMTimedQueue, a_suspended_queue_holds_its_items_until_resumed_but_direct_delivery_works)
{
    Fixture f;
    f.queue->fireItemAfterDelay("a", 1);
    f.queue->setSuspended(true);
    // Added during the suspension, so the hold covers new items as well as those already waiting.
    // Both are overdue at 10 s, stay counted, and come out in due order after resuming without any
    // further time passing.
    f.queue->fireItemAfterDelay("b", 2);
    EXPECT_TRUE(f.advance(10).empty());
    EXPECT_EQ(f.queue->count(), 2);
    f.queue->setSuspended(false);
    EXPECT_EQ(f.advance(0), (Items { "a", "b" }));

    Fixture g;
    g.queue->setSuspended(true);
    g.queue->fireItemAfterDelay("a", 1);
    g.queue->fireItemAfterDelay("b", 7);
    // The limit includes its own instant: "a" is due at exactly one second and is delivered, while
    // "b" at seven seconds stays behind. This path ignores both the suspension and the clock.
    g.queue->fireItemsEarlierThan(g.clock->now().addSecs(1));
    g.queue->delegateQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(g.recorder->items(), (Items { "a" }));
}

TEST(QMTimedQueue, an_item_due_without_a_delegate_is_dropped)
{
    Fixture f;
    f.queue->setDelegate({});
    f.queue->fireItemAfterDelay("lost", 0);
    // The item falls due while no delegate is set. Setting the recorder afterwards must not bring
    // it back, and the count of 0 shows that it was taken out of the queue and not kept for a
    // later delegate.
    f.clock->advance(0);
    f.queue->setDelegate(f.recorder);
    EXPECT_TRUE(f.advance(1).empty());
    EXPECT_EQ(f.queue->count(), 0);
}

TEST(QMTimedQueue, the_system_clock_delivers_through_a_real_timer)
{
    auto queue = QMTimedQueue<QString>::create();
    auto recorder = std::make_shared<Recorder>();
    queue->setDelegate(recorder);
    queue->fireItemAfterDelay("later", 0.05);
    queue->fireItemAfterDelay("soon", 0);
    // With real time there is nothing to advance, so the test blocks until both items have
    // arrived. "later" was added first, so the order that follows comes from the due times and not
    // from the adds.
    ASSERT_TRUE(recorder->waitForCount(2));
    EXPECT_EQ(recorder->items(), (Items { "soon", "later" }));
    EXPECT_FALSE(queue->hasTimer());
}

} // namespace
