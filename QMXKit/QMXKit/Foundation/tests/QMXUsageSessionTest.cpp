// A desktop process's usage session: one start and one end per session,
// whatever the repeats of the signals that open and close it.

#include "QMXKit/Foundation/QMXUsageSession.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// Drives sessions with a hand-set clock and reads back the events they send. Each clock lambda
// captures now by reference, so assigning to now moves time between calls and makes the durations
// exact. The first two tests give no queue, so events are recorded during begin() and end()
// themselves. The third adds a serial queue and also notes the thread each event arrives on.
const QString kStart = QStringLiteral("mac_session_start");
const QString kEnd = QStringLiteral("mac_session_end");

} // namespace

TEST(QMXUsageSessionTest, repeated_begins_and_ends_make_one_session_with_its_duration)
{
    QMUsageEventListener listener;
    double now = 100.0;
    QMXUsageSession session(QMSessionType::macMenuBar, [&now] { return now; });

    // Nothing has begun, so this must send no event and leave the session ready to open.
    session.end();
    EXPECT_TRUE(listener.events.isEmpty()) << "an end without a start";

    session.begin(12);
    now = 130.0;
    // Ignored while the session is open: neither the count 13 nor the time 130 replaces the first
    // values.
    session.begin(13);
    EXPECT_TRUE(session.isOpen());
    // 191.75 - 100 is 91.75, reported as 91, so the fraction is cut and not rounded. Measured from
    // the ignored begin it would be 61.
    now = 191.75;
    session.end();
    session.end();
    EXPECT_FALSE(session.isOpen());

    EXPECT_EQ(listener.names(), QStringList({ kStart, kEnd }));
    const auto starts = listener.named(kStart);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].value(QStringLiteral("session_type")), QStringLiteral("mac_menu_bar"));
    EXPECT_EQ(starts[0].value(QStringLiteral("session_count")), QStringLiteral("12"));
    const auto ends = listener.named(kEnd);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].value(QStringLiteral("duration")), QStringLiteral("91"));
}

TEST(QMXUsageSessionTest, a_closed_session_opens_again_with_the_count_it_is_given)
{
    QMUsageEventListener listener;
    double now = 0.0;
    QMXUsageSession session(QMSessionType::shareExtension, [&now] { return now; });

    session.begin(41);
    now = 5.0;
    session.end();
    // Opens a second session that is left running, which is why two starts but only one end are
    // expected below.
    session.begin(42);

    const auto starts = listener.named(kStart);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0].value(QStringLiteral("session_count")), QStringLiteral("41"));
    EXPECT_EQ(starts[1].value(QStringLiteral("session_count")), QStringLiteral("42"));
    EXPECT_EQ(starts[1].value(QStringLiteral("session_type")), QStringLiteral("share_extension"));
    const auto ends = listener.named(kEnd);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].value(QStringLiteral("duration")), QStringLiteral("5"));
    EXPECT_TRUE(session.isOpen());
}

TEST(QMXUsageSessionTest, with_a_queue_the_start_is_recorded_there_and_the_end_waits_for_both)
{
    QMUsageEventListener listener;
    std::mutex mutex;
    QList<std::pair<QString, std::thread::id>> recorded;
    const auto subscription = QMEventTrackingManager::eventsSubject()->subscribe([&](const QMPathlogEvent& event) {
        // Events can arrive on the queue's thread while the list belongs to the test's thread.
        const std::lock_guard<std::mutex> lock(mutex);
        recorded.append({ event.name, std::this_thread::get_id() });
    });
    double now = 10.0;
    QMXUsageSession session(
        QMSessionType::app, [&now] { return now; },
        platform::DispatchQueue::serial(QStringLiteral("QMXUsageSessionTest")));

    // Returns without waiting, so nothing is checked until end() has returned.
    session.begin(3);
    now = 12.5;
    session.end();

    const std::lock_guard<std::mutex> lock(mutex);
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(recorded.size(), 2) << "both events are in once the end returns";
    EXPECT_EQ(recorded[0].first, kStart);
    EXPECT_EQ(recorded[1].first, kEnd);
    // Only the start's thread is checked; the thread that records the end is left open.
    EXPECT_NE(recorded[0].second, std::this_thread::get_id()) << "the start's store counts ran on the caller's thread";
    const auto starts = listener.named(kStart);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].value(QStringLiteral("session_count")), QStringLiteral("3"));
    // 12.5 - 10 is 2.5, reported as 2. With no end event, value(0) gives an empty entry and the
    // comparison fails without an invalid index.
    EXPECT_EQ(listener.named(kEnd).value(0).value(QStringLiteral("duration")), QStringLiteral("2"));
}
