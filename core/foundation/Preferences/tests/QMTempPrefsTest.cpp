// Process-only settings: switches turning off after 300 seconds, their independence and events, the
// resume date and timers.
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/foundation/Preferences/tests/PrefsTestSupport.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/SharedObjects.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Timers on a clock the test moves by hand.
class ManualClock {
public:
    // `due` is an absolute time on the manual clock, not a delay. The timer does nothing by
    // itself: it runs only when advanceTo() reaches it.
    struct Timer final : QMTempPrefsTimer {
        std::chrono::milliseconds due;
        std::function<void()> action;
        bool valid = true;
        void invalidate() override { valid = false; }
        bool isValid() const override { return valid; }
    };

    // The returned function keeps a pointer to this clock, so the clock must outlive the
    // preferences using it; the tests declare it first for that reason. Each timer is also kept in
    // `timers`, so a test can inspect it after its user has let go of it. A delay of 300 s asked
    // for at 200 s gives a `due` of 500 s.
    QMTempPrefsTimerFactory factory()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> action) {
            auto timer = std::make_shared<Timer>();
            timer->due = now + delay;
            timer->action = std::move(action);
            timers.push_back(timer);
            return timer;
        };
    }

    // Moves the clock, firing every valid timer that comes due on the way.
    void advanceTo(std::chrono::milliseconds target)
    {
        // Searches the whole list again on each pass, because an action may add or cancel timers.
        // The earliest goes first, and the strict comparison lets timers with equal times fire in
        // the order they were made.
        for (;;) {
            std::shared_ptr<Timer> next;
            for (const auto& t : timers)
                if (t->valid && t->due <= target && (!next || t->due < next->due))
                    next = t;
            if (!next)
                break;
            // The clock stands at the timer's own time during its action, so a timer created there
            // counts from that moment and not from `target`. Marking the timer spent before the
            // call makes it one-shot; otherwise the loop would pick it again.
            now = next->due;
            next->valid = false;
            next->action();
        }
        now = target;
    }

    // Counts pending timers only. Fired and cancelled ones stay in the list, so timers.size() is
    // the number ever made.
    int validTimers() const
    {
        int n = 0;
        for (const auto& t : timers)
            n += t->valid ? 1 : 0;
        return n;
    }

    std::chrono::milliseconds now { 0 };
    std::vector<std::shared_ptr<Timer>> timers;
};

// Pointers to the getter and setter let the same tests run against each switch.
struct SwitchCase {
    const char* name;
    bool (QMTempPrefs::*get)() const;
    void (QMTempPrefs::*set)(bool);
};

class QMTempPrefsSwitch : public ::testing::TestWithParam<SwitchCase> { };

TEST_P(QMTempPrefsSwitch, turns_itself_off_300_seconds_after_the_last_write_of_true)
{
    ManualClock clock;
    QMTempPrefs prefs(clock.factory());
    const auto& c = GetParam();
    EXPECT_FALSE((prefs.*c.get)());

    (prefs.*c.set)(true);
    ASSERT_EQ(clock.timers.size(), 1u);
    EXPECT_EQ(clock.timers[0]->due, 300s);
    clock.advanceTo(200s);
    (prefs.*c.set)(true); // restarts the count
    // The second write at 200 s moves the end from 300 s to 500 s. Being on at 499 s shows that
    // the first timer was cancelled, not merely joined by another.
    clock.advanceTo(499s);
    EXPECT_TRUE((prefs.*c.get)());
    clock.advanceTo(500s);
    EXPECT_FALSE((prefs.*c.get)());
    EXPECT_EQ(clock.validTimers(), 0);
}

TEST_P(QMTempPrefsSwitch, turning_it_off_early_cancels_the_switch_off)
{
    ManualClock clock;
    QMTempPrefs prefs(clock.factory());
    const auto& c = GetParam();
    int willChange = 0;
    auto subscription = prefs.objectWillChange().subscribe([&] { ++willChange; });
    (prefs.*c.set)(true);
    clock.advanceTo(100s);
    (prefs.*c.set)(false);
    EXPECT_EQ(clock.validTimers(), 0);
    // One event for each of the two writes; a late switch-off would add a third.
    EXPECT_EQ(willChange, 2);
    clock.advanceTo(1000s);
    EXPECT_FALSE((prefs.*c.get)());
    EXPECT_EQ(willChange, 2) << "no timer fired later";
}

INSTANTIATE_TEST_SUITE_P(Switches, QMTempPrefsSwitch,
    ::testing::Values(
        SwitchCase { "createMissingMedia", &QMTempPrefs::createMissingMedia, &QMTempPrefs::setCreateMissingMedia },
        SwitchCase { "disableMediaUploadGracePeriod", &QMTempPrefs::disableMediaUploadGracePeriod,
            &QMTempPrefs::setDisableMediaUploadGracePeriod }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMTempPrefs, the_two_switches_are_independent)
{
    ManualClock clock;
    QMTempPrefs prefs(clock.factory());
    prefs.setCreateMissingMedia(true);
    clock.advanceTo(100s);
    prefs.setDisableMediaUploadGracePeriod(true);
    // Happens at 100 s, when both timers are pending. It must cancel only its own: the other
    // switch was turned on at 100 s and so ends at 400 s.
    prefs.setCreateMissingMedia(false);
    EXPECT_TRUE(prefs.disableMediaUploadGracePeriod());
    clock.advanceTo(399s);
    EXPECT_TRUE(prefs.disableMediaUploadGracePeriod());
    clock.advanceTo(400s);
    EXPECT_FALSE(prefs.disableMediaUploadGracePeriod());
}

TEST(QMTempPrefs, a_switch_off_event_is_announced_when_the_timer_fires)
{
    ManualClock clock;
    QMTempPrefs prefs(clock.factory());
    int willChange = 0;
    auto subscription = prefs.objectWillChange().subscribe([&] { ++willChange; });
    prefs.setCreateMissingMedia(true);
    clock.advanceTo(300s);
    // One event for the write and one for the switch-off, since a timer due exactly at the target
    // time fires.
    EXPECT_EQ(willChange, 2);
}

TEST(QMTempPrefs, resume_date_written_on_a_worker_is_announced_later_on_the_main_thread)
{
    QMTempPrefs prefs;
    EXPECT_FALSE(prefs.appResumeDate().isValid());
    std::atomic<int> events { 0 };
    std::atomic<bool> onMain { false };
    auto subscription = prefs.objectWillChange().subscribe([&] {
        onMain = platform::DispatchQueue::isMainThread();
        ++events;
    });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::atomic<int> eventsWhenReturned { -1 };
    std::thread([&] {
        prefs.setAppResumeDate(now);
        eventsWhenReturned = events.load();
    }).join();
    // The main thread was waiting in join(), so the queued event could not run yet. The new date
    // itself is readable at once; only the announcement is delayed.
    EXPECT_EQ(eventsWhenReturned.load(), 0);
    EXPECT_EQ(prefs.appResumeDate(), now);
    ASSERT_TRUE(prefs_test::waitFor([&] { return events.load() == 1; }));
    EXPECT_TRUE(onMain.load());
}

TEST(QMTempPrefs, event_loop_timer_fires_on_its_thread_and_not_after_invalidation)
{
    auto factory = QMTempPrefs::eventLoopTimerFactory();
    std::atomic<int> fired { 0 };
    auto timer = factory(10ms, [&] { ++fired; });
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isValid());
    ASSERT_TRUE(prefs_test::waitFor([&] { return fired.load() == 1; }));
    EXPECT_FALSE(timer->isValid()) << "a fired one-shot timer is spent";

    auto cancelled = factory(10ms, [&] { ++fired; });
    cancelled->invalidate();
    // Serves as a yardstick: once this 50 ms timer is spent, the time of the cancelled 10 ms one
    // has passed as well, so an unchanged count means it really did not fire.
    auto later = factory(50ms, [] {});
    ASSERT_TRUE(prefs_test::waitFor([&] { return !later->isValid(); }));
    EXPECT_EQ(fired.load(), 1);
}

TEST(QMTempPrefs, a_thread_without_an_event_loop_gets_no_timer_and_the_switch_stays_on)
{
    QMTempPrefs prefs;
    // Starts out non-null, so the later check for nullptr proves that the factory returned it.
    std::shared_ptr<QMTempPrefsTimer> made = std::make_shared<ManualClock::Timer>();
    std::thread([&] {
        made = QMTempPrefs::eventLoopTimerFactory()(10ms, [] {});
        prefs.setCreateMissingMedia(true);
    }).join();
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(prefs.createMissingMedia());
}

TEST(QMTempPrefs, shared_instance_is_replaceable)
{
    QMTempPrefs& first = QMTempPrefs::shared();
    EXPECT_EQ(&first, &QMTempPrefs::shared());
    auto replacement = std::make_shared<QMTempPrefs>();
    // The replacement stays installed after this test, so later tests cannot count on the original
    // shared instance.
    QMTempPrefs::setShared(replacement);
    EXPECT_EQ(&QMTempPrefs::shared(), replacement.get());
    first.setAppResumeDate(QDateTime::currentDateTimeUtc()); // the old one stays valid
}

TEST(QMTempPrefs, removed_it_is_reported_at_each_use_and_what_was_installed_stays_valid)
{
    auto installed = std::make_shared<QMTempPrefs>();
    QMTempPrefs::setShared(installed);
    QMTempPrefs& held = QMTempPrefs::shared();
    QMTempPrefs::setShared(nullptr);
    // Gives up the test's own reference. `held` is still used further down, so QMTempPrefs itself
    // must keep every installed instance alive, even after setShared(nullptr).
    installed.reset();
    {
        platform::MissingSharedObjects missing;
        QMTempPrefs& fallback = QMTempPrefs::shared();
        EXPECT_NE(&fallback, &held);
        EXPECT_EQ(&QMTempPrefs::shared(), &fallback) << "one fallback for the process";
        // shared() was called twice in this scope, yet the name is listed once.
        EXPECT_EQ(missing.names(), QStringList({ "QMTempPrefs::shared()" }));
    }
    held.setCreateMissingMedia(true);
    EXPECT_TRUE(held.createMissingMedia());
    // This instance does not run on a manual clock, so turning the switch off again avoids leaving
    // a real 300-second timer behind.
    held.setCreateMissingMedia(false);
}

} // namespace
