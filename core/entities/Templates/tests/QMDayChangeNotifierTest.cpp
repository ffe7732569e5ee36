// The day-change timer: armed for the next local midnight, never longer than
// its re-check interval, and handling a wake or a zone change.

#include "core/entities/Templates/QMDayChangeNotifier.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

class QMDayChangeNotifierTest : public ::testing::Test {
protected:
    QMDayChangeNotifier::Environment environment()
    {
        return { [this] { return now; }, [this] { return zone; },
            [this](std::chrono::milliseconds delay, std::function<void()> block) {
                timers.push_back({ delay, std::move(block) });
            } };
    }

    // Moves the clock by the last timer's delay and fires it.
    void fireLastTimer()
    {
        ASSERT_FALSE(timers.empty());
        auto [delay, block] = std::move(timers.back());
        timers.pop_back();
        now = now.addMSecs(delay.count());
        block();
    }

    QTimeZone zone { QByteArrayLiteral("Europe/Berlin") };
    QDateTime now { QDate(2024, 2, 28), QTime(23, 50), QTimeZone(QByteArrayLiteral("Europe/Berlin")) };
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
    int changes = 0;
};

} // namespace

TEST_F(QMDayChangeNotifierTest, delay_reaches_the_next_local_midnight_within_the_recheck_interval)
{
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    const struct {
        const char* name;
        QDateTime now;
        std::chrono::milliseconds expected;
    } cases[] = {
        { "ten minutes before midnight", QDateTime(QDate(2024, 2, 28), QTime(23, 50), berlin), 10min },
        { "one second before midnight", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), berlin), 1s },
        { "noon: capped", QDateTime(QDate(2024, 2, 29), QTime(12, 0), berlin), QMDayChangeNotifier::maximumWait },
        { "at midnight: the next one, capped", QDateTime(QDate(2024, 3, 1), QTime(0, 0), berlin),
            QMDayChangeNotifier::maximumWait },
        // 31 March 2024 has 23 hours in Berlin; midnight is still midnight.
        { "before midnight after the spring change", QDateTime(QDate(2024, 3, 31), QTime(23, 55), berlin), 5min },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QMDayChangeNotifier::delayUntilNextCheck(c.now, berlin), c.expected);
    }
    // The same instant is another distance from midnight in another zone.
    EXPECT_EQ(QMDayChangeNotifier::delayUntilNextCheck(QDateTime(QDate(2024, 2, 28), QTime(22, 50), QTimeZone::utc()),
                  QTimeZone(QByteArrayLiteral("Europe/Berlin"))),
        10min);
}

TEST_F(QMDayChangeNotifierTest, fires_once_at_midnight_and_re_arms)
{
    QMDayChangeNotifier notifier([this] { ++changes; }, environment());
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers.back().first, 10min);
    fireLastTimer();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(timers.size(), 1u) << "re-armed for the next day";
    fireLastTimer(); // 00:15, same day
    EXPECT_EQ(changes, 1);
}

TEST_F(QMDayChangeNotifierTest, a_wake_after_midnight_or_a_zone_change_is_caught_by_rearm)
{
    QMDayChangeNotifier notifier([this] { ++changes; }, environment());
    // The machine slept through midnight: the armed timer has not fired.
    now = now.addSecs(8 * 3600);
    notifier.rearm();
    EXPECT_EQ(changes, 1);
    // The timer armed before the wake is void now.
    auto stale = std::move(timers.front());
    timers.erase(timers.begin());
    stale.second();
    EXPECT_EQ(changes, 1);

    // Travelling west across the date line of local time: 07:50 in Berlin is
    // the evening before in Los Angeles.
    zone = QTimeZone(QByteArrayLiteral("America/Los_Angeles"));
    notifier.rearm();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(timers.back().first, QMDayChangeNotifier::maximumWait);
}

TEST_F(QMDayChangeNotifierTest, a_destroyed_notifier_ignores_its_timer)
{
    {
        QMDayChangeNotifier notifier([this] { ++changes; }, environment());
    }
    fireLastTimer();
    EXPECT_EQ(changes, 0);
}
