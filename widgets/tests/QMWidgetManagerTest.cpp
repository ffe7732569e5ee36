// The reload manager: which saves reload which kinds, the local day, the
// once-a-minute throttle per kind, and start and stop.

#include "widgets/QMWidgetManager.h"

#include "widgets/QMWidgetCenter.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <mutex>

using namespace std::chrono_literals;

namespace {

// The tests save entries, journals and prompt schedules in a test store and check which widget
// kinds the manager asks its centre to reload. A save posts to the fixture's own notification
// center, the manager observes it there, and a recording centre notes each reload. Time comes from
// a fake clock, so a test advances it, calls settle() to let the main queue run, and then calls
// take() to read and clear the record. Each kind reloads at once and then holds later saves until
// a minute has passed.
const QString kDailyPrompt = QStringLiteral("com.fernwright.quillmark.widget.dailyPrompt");
const QString kStreak = QStringLiteral("com.fernwright.quillmark.widget.streak");
const QString kToday = QStringLiteral("com.fernwright.quillmark.widget.today");
const QString kOnThisDay = QStringLiteral("com.fernwright.quillmark.widget.onThisDay");

// Stands in for the real centre and writes down the kinds instead of reloading. A request for all
// kinds is noted as an asterisk, which keeps it apart from a named kind. The list is locked on
// each access, so a reload from another thread cannot collide with take().
class RecordingWidgetCenter : public QMWidgetCenter {
public:
    void reloadTimelines(const QString& kind) override
    {
        std::lock_guard lock(m_mutex);
        m_reloads.append(kind);
    }
    void reloadAllTimelines() override
    {
        std::lock_guard lock(m_mutex);
        m_reloads.append(QStringLiteral("*"));
    }
    // The reloads so far, sorted, then forgotten.
    QStringList take()
    {
        std::lock_guard lock(m_mutex);
        QStringList taken = std::exchange(m_reloads, {});
        // The kinds are compared as a sorted list because their order within one save is not part
        // of the check; duplicates are kept, so a double reload still shows.
        taken.sort();
        return taken;
    }

private:
    std::mutex m_mutex;
    QStringList m_reloads;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Five hours behind GMT; the clock stands at 20:00 there on 10 March 2026,
// which is already 11 March in GMT.
const QTimeZone kWest(-5 * 3600);
// Built from kWest, so it has to stay below it: globals in one source file are initialized in the
// order they are written.
const QDateTime kNow(QDate(2026, 3, 10), QTime(20, 0), kWest);

// Each test gets its own store, notification center, clock and a manager that is already
// observing. The manager is declared last and so destroyed first, while the notification center it
// points to still exists.
class QMWidgetManagerTest : public ::testing::Test {
protected:
    QMWidgetManagerTest()
    {
        // The context must post to the fixture's center, the same one handed to the manager, or
        // the saves would go unnoticed.
        store.mainContext().setNotificationCenter(notifications);
        manager = std::make_unique<QMWidgetManager>(
            QMWidgetManager::Dependencies { center, clock, &notifications, [] { return kWest; } });
        manager->startObserving();
    }

    // Every main-queue block queued so far has run.
    void settle()
    {
        bool reached = false;
        // The main queue runs its blocks in order, so once this marker has run, those queued
        // before it have run too. Blocks queued later are not waited for.
        platform::DispatchQueue::main().async([&] { reached = true; });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return reached; }, 10s));
    }

    // The returned entry belongs to the store's context; the deletion test keeps it to delete it
    // later.
    QMEntry* saveEntry(const QDateTime& created)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setCreationDate(created, kWest);
        QMTestStore::save(store.mainContext());
        return entry;
    }

    QMTestStore store;
    platform::NotificationCenter notifications;
    std::shared_ptr<RecordingWidgetCenter> center = std::make_shared<RecordingWidgetCenter>();
    // The clock holds the moment in GMT, where it is already 01:00 on 11 March. The local day can
    // therefore only come from the zone function given to the manager.
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>(kNow.toUTC());
    std::unique_ptr<QMWidgetManager> manager;
};

TEST_F(QMWidgetManagerTest, each_save_reloads_the_kinds_it_concerns)
{
    struct Case {
        const char* name;
        std::function<void(QMTestStore&)> save;
        QStringList kinds;
    };
    // The cases share one store, so each list names what that one save reloads, whatever was saved
    // before. An entry of 10 March 2019 at 21:00 local is 02:00 on the 11th in GMT, yet it counts
    // as this day; one of 11 March 2019 does not, though GMT has reached that date.
    const Case cases[] = {
        { "a journal-only save",
            [](QMTestStore& s) {
                QMJournal::insertInManagedObjectContext(&s.mainContext())->setName(QStringLiteral("Travel"));
                QMTestStore::save(s.mainContext());
            },
            {} },
        { "a prompt schedule alone",
            [](QMTestStore& s) {
                QMPromptSchedule::insertInManagedObjectContext(&s.mainContext())->setDate(QStringLiteral("2026-03-10"));
                QMTestStore::save(s.mainContext());
            },
            { kDailyPrompt } },
        { "an entry of another day",
            [](QMTestStore& s) {
                QMEntry::insertInManagedObjectContext(&s.mainContext())
                    ->setCreationDate(QDateTime(QDate(2025, 7, 1), QTime(9, 0), kWest), kWest);
                QMTestStore::save(s.mainContext());
            },
            { kDailyPrompt, kStreak } },
        { "an entry written this evening",
            [](QMTestStore& s) {
                QMEntry::insertInManagedObjectContext(&s.mainContext())
                    ->setCreationDate(QDateTime(QDate(2026, 3, 10), QTime(19, 30), kWest), kWest);
                QMTestStore::save(s.mainContext());
            },
            { kDailyPrompt, kOnThisDay, kStreak, kToday } },
        { "an entry of this day in an earlier year",
            [](QMTestStore& s) {
                QMEntry::insertInManagedObjectContext(&s.mainContext())
                    ->setCreationDate(QDateTime(QDate(2019, 3, 10), QTime(21, 0), kWest), kWest);
                QMTestStore::save(s.mainContext());
            },
            { kDailyPrompt, kOnThisDay, kStreak } },
        { "an entry of GMT's day, which is tomorrow here",
            [](QMTestStore& s) {
                QMEntry::insertInManagedObjectContext(&s.mainContext())
                    ->setCreationDate(QDateTime(QDate(2019, 3, 11), QTime(9, 0), kWest), kWest);
                QMTestStore::save(s.mainContext());
            },
            { kDailyPrompt, kStreak } },
    };
    for (const Case& c : cases) {
        // Without the step past the minute, the reloads of this case would be held back by the
        // window the previous case opened. The settle() and take() after it drop whatever the step
        // itself released.
        clock->advance(61s); // a quiet minute: every pipeline may fire at once
        settle();
        center->take();
        c.save(store);
        settle();
        EXPECT_EQ(center->take(), sorted(c.kinds)) << c.name;
    }
}

TEST_F(QMWidgetManagerTest, a_deleted_entry_of_any_day_reloads_all_four_kinds)
{
    QMEntry* old = saveEntry(QDateTime(QDate(2001, 1, 2), QTime(8, 0), kWest));
    // Moves past the window opened by saving the entry, so the deletion reloads at once. The
    // entry's day matches neither today nor this day of the year, and still all four kinds must
    // reload.
    clock->advance(61s);
    settle();
    center->take();
    store.mainContext().deleteObject(old);
    QMTestStore::save(store.mainContext());
    settle();
    EXPECT_EQ(center->take(), sorted({ kDailyPrompt, kOnThisDay, kStreak, kToday }));
}

TEST_F(QMWidgetManagerTest, ten_saves_reload_at_once_and_once_more_a_minute_later)
{
    for (int i = 0; i < 10; ++i) {
        saveEntry(QDateTime(QDate(2026, 3, 10), QTime(19, i), kWest));
        // Ten steps of 0.3 s put the clock 3 s after the first save. With the 50 s and 7 s below
        // it reaches 53 s, still inside the window, and then exactly 60 s.
        clock->advance(0.3);
    }
    settle();
    EXPECT_EQ(center->take(), sorted({ kDailyPrompt, kOnThisDay, kStreak, kToday })) << "one reload per kind at once";

    clock->advance(50s);
    settle();
    EXPECT_TRUE(center->take().isEmpty()) << "nothing before the minute is up";

    clock->advance(7s); // 60 s after the first save
    settle();
    EXPECT_EQ(center->take(), sorted({ kDailyPrompt, kOnThisDay, kStreak, kToday })) << "the folded saves, once";

    // Two more minutes bring nothing, because the folded reload fires once and does not repeat.
    clock->advance(120s);
    settle();
    EXPECT_TRUE(center->take().isEmpty());
}

TEST_F(QMWidgetManagerTest, a_second_start_doubles_the_reloads_and_stop_cancels_a_waiting_one)
{
    manager->startObserving();
    // Each start adds four observers without replacing the earlier ones, so two starts make eight
    // and each kind concerned by a save reloads twice.
    EXPECT_EQ(manager->observerCount(), 8u);
    saveEntry(QDateTime(QDate(2020, 6, 1), QTime(8, 0), kWest));
    settle();
    EXPECT_EQ(center->take(), sorted({ kDailyPrompt, kDailyPrompt, kStreak, kStreak }));

    saveEntry(QDateTime(QDate(2020, 6, 2), QTime(8, 0), kWest)); // waits in the throttle window
    // One stop removes the observers of both starts and also drops the reload still waiting, which
    // would otherwise fire when the clock passes the minute.
    manager->stopObserving();
    EXPECT_EQ(manager->observerCount(), 0u);
    clock->advance(61s);
    settle();
    EXPECT_TRUE(center->take().isEmpty()) << "a stopped manager reloads nothing";

    saveEntry(QDateTime(QDate(2020, 6, 3), QTime(8, 0), kWest));
    settle();
    EXPECT_TRUE(center->take().isEmpty());
}

TEST_F(QMWidgetManagerTest, reload_names_one_kind_and_reload_all_names_none)
{
    manager->reload(QMWidgetKind::onThisDay);
    manager->reloadAllWidgets();
    // There is no settle() and no clock step before this, so both calls must reach the centre
    // directly, without passing through the main queue or the throttle.
    EXPECT_EQ(center->take(), sorted({ QStringLiteral("*"), kOnThisDay }));
}

} // namespace
