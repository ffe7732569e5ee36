// The model utilities' writes of equal, different and nil values, and the debouncer's bursts,
// timers and lifetime.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/ModelExtensions/Debouncer.h"
#include "core/entities/ModelExtensions/QMDeviceName.h"
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

class QMModelUtilitiesTest : public ::testing::Test {
protected:
    QMTestStore store;
    QMEntry* savedEntry()
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        QMTestStore::save(store.mainContext());
        return entry;
    }
};

const auto getEntryType = &QMEntry::entryType;
const auto setEntryType = [](QMEntry& entry, const QString& value) { entry.setEntryType(value); };
const auto getModified = &QMEntry::modifiedDate;
const auto setModified = [](QMEntry& entry, const QDateTime& value) { entry.setModifiedDate(value); };
const auto getDraft = &QMEntry::isDraft;
const auto setDraft = [](QMEntry& entry, std::optional<bool> value) { entry.setIsDraft(value); };
const auto getDraftValue = &QMEntry::isDraftValue;
const auto setDraftValue = [](QMEntry& entry, bool value) { entry.setIsDraftValue(value); };

TEST_F(QMModelUtilitiesTest, equal_values_write_nothing_and_different_values_are_written)
{
    QMEntry* entry = savedEntry();
    const QDateTime stored = entry->modifiedDate();

    EXPECT_FALSE(QMManagedObjectHelpers::updateIfNotEqual(*entry, getModified, setModified, stored));
    // A new entry stores no draft flag; its scalar reads false.
    ASSERT_FALSE(entry->isDraft().has_value());
    EXPECT_FALSE(QMManagedObjectHelpers::updateIfNotEqual(*entry, getDraftValue, setDraftValue, false));
    EXPECT_FALSE(entry->hasChanges());

    // Through the optional property the absent flag differs from false.
    EXPECT_TRUE(QMManagedObjectHelpers::updateIfNotEqual(*entry, getDraft, setDraft, false));
    EXPECT_EQ(entry->isDraft(), std::optional<bool>(false));
    EXPECT_TRUE(entry->hasChanges());
    QMTestStore::save(store.mainContext());
    EXPECT_FALSE(QMManagedObjectHelpers::updateIfNotEqual(*entry, getDraft, setDraft, entry->isDraftValue()));
    EXPECT_FALSE(entry->hasChanges());

    // A null text and an empty text are different values.
    EXPECT_TRUE(entry->entryType().isNull());
    EXPECT_TRUE(QMManagedObjectHelpers::updateIfNotEqual(*entry, getEntryType, setEntryType, QStringLiteral("")));
    EXPECT_TRUE(entry->hasChanges());
    EXPECT_FALSE(entry->entryType().isNull());

    EXPECT_TRUE(QMManagedObjectHelpers::updateIfNotEqual(*entry, getModified, setModified, stored.addSecs(5)));
    EXPECT_EQ(entry->modifiedDate(), stored.addSecs(5));
}

TEST_F(QMModelUtilitiesTest, rejecting_nil_never_clears_a_value)
{
    QMEntry* entry = savedEntry();
    entry->setEntryType(QStringLiteral("welcome-entry"));
    QMTestStore::save(store.mainContext());

    EXPECT_FALSE(QMManagedObjectHelpers::updateIfNotEqualRejectingNil(*entry, getEntryType, setEntryType, QString()));
    EXPECT_FALSE(
        QMManagedObjectHelpers::updateIfNotEqualRejectingNil(*entry, getDraft, setDraft, std::optional<bool>()));
    EXPECT_FALSE(entry->hasChanges());
    EXPECT_EQ(entry->entryType(), QStringLiteral("welcome-entry"));

    EXPECT_TRUE(QMManagedObjectHelpers::updateIfNotEqualRejectingNil(
        *entry, getEntryType, setEntryType, QStringLiteral("other")));
    EXPECT_EQ(entry->entryType(), QStringLiteral("other"));
}

// Runs the main thread's event loop until `done` or a generous limit.
void runMainLoopUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(DebouncerTest, only_the_factory_makes_one)
{
    // A debouncer on the stack or in a unique_ptr would abort on its first
    // schedule(): the pending timer needs a shared reference to it.
    EXPECT_FALSE((std::is_constructible_v<Debouncer, double, platform::DispatchQueue, Debouncer::Action>));
    EXPECT_FALSE(std::is_copy_constructible_v<Debouncer>);
    auto debouncer = Debouncer::create(0.25, platform::DispatchQueue::main(), [] {});
    ASSERT_NE(debouncer, nullptr);
    EXPECT_EQ(debouncer->interval(), 0.25);
    EXPECT_FALSE(debouncer->isPending());
}

TEST(DebouncerTest, a_burst_of_schedules_runs_the_action_once_an_interval_after_the_last)
{
    constexpr double interval = 0.3;
    int runs = 0;
    int schedulesAtRun = -1;
    int schedules = 0;
    QElapsedTimer sinceLastSchedule;
    qint64 waitedMs = -1;
    auto debouncer = Debouncer::create(interval, platform::DispatchQueue::main(), [&] {
        ++runs;
        schedulesAtRun = schedules;
        waitedMs = sinceLastSchedule.elapsed();
    });
    for (int i = 0; i < 3; ++i) {
        sinceLastSchedule.start(); // before the timer starts, so never late
        debouncer->schedule();
        ++schedules;
        QCoreApplication::processEvents(); // well under the interval
    }
    EXPECT_TRUE(debouncer->isPending());
    EXPECT_EQ(runs, 0);
    runMainLoopUntil([&] { return runs > 0; });
    // Let a stray second timer (an earlier schedule not cancelled) come due.
    runMainLoopUntil([] { return false; }, int(interval * 2000));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(schedulesAtRun, 3);
    // Not before the interval from the last schedule (less a margin for the
    // timer's millisecond rounding); load only makes it later.
    EXPECT_GE(waitedMs, qint64(interval * 1000 * 0.95));
    EXPECT_FALSE(debouncer->isPending());

    // A later request starts a new wait and runs again.
    debouncer->schedule();
    EXPECT_EQ(runs, 1);
    runMainLoopUntil([&] { return runs > 1; });
    EXPECT_EQ(runs, 2);
}

TEST(DebouncerTest, a_pending_timer_keeps_the_debouncer_alive)
{
    int runs = 0;
    std::weak_ptr<Debouncer> weak;
    {
        auto debouncer = Debouncer::create(0.05, platform::DispatchQueue::main(), [&] { ++runs; });
        weak = debouncer;
        debouncer->schedule();
    }
    EXPECT_FALSE(weak.expired());
    runMainLoopUntil([&] { return runs > 0; });
    EXPECT_EQ(runs, 1);
}

// A wait that fires only when the test says so.
struct ManualWait : Debouncer::Wait {
    struct Slot {
        double seconds = 0;
        std::function<void()> fire;
        bool cancelled = false;
    };
    explicit ManualWait(std::shared_ptr<Slot> slot)
        : slot(std::move(slot))
    {
    }
    void cancel() override { slot->cancelled = true; }
    bool isPending() const override { return !slot->cancelled && slot->fire; }
    std::shared_ptr<Slot> slot;
};

TEST(DebouncerTest, a_waiter_of_its_own_restarts_on_each_schedule_and_holds_the_debouncer_weakly)
{
    std::vector<std::shared_ptr<ManualWait::Slot>> waits;
    const Debouncer::Waiter waiter = [&](double seconds, std::function<void()> fire) {
        waits.push_back(std::make_shared<ManualWait::Slot>(ManualWait::Slot { seconds, std::move(fire), false }));
        return std::make_unique<ManualWait>(waits.back());
    };
    int runs = 0;
    auto debouncer = Debouncer::create(
        1.0, platform::DispatchQueue::main(), [&] { ++runs; }, waiter);
    EXPECT_FALSE(debouncer->isPending());
    debouncer->schedule();
    debouncer->schedule();
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0]->seconds, 1.0);
    EXPECT_TRUE(waits[0]->cancelled) << "a second request restarts the wait";
    EXPECT_FALSE(waits[1]->cancelled);
    EXPECT_TRUE(debouncer->isPending());
    waits[1]->fire();
    EXPECT_EQ(runs, 1);

    // A pending wait of its own does not keep the debouncer: it goes with
    // its owner, cancelled, and a late fire finds nobody to run.
    debouncer->schedule();
    const std::weak_ptr<Debouncer> weak = debouncer;
    debouncer.reset();
    EXPECT_TRUE(weak.expired());
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_TRUE(waits[2]->cancelled);
    waits[2]->fire();
    EXPECT_EQ(runs, 1);
}

TEST(QMDeviceNameTest, writes_replace_the_name_for_the_process)
{
    const std::optional<QString> first = QMDeviceName::current();
    EXPECT_EQ(QMDeviceName::current(), first);
    QMDeviceName::setCurrent(QStringLiteral("Desk"));
    EXPECT_EQ(QMDeviceName::current(), QStringLiteral("Desk"));
    QMDeviceName::setCurrent(std::nullopt);
    EXPECT_EQ(QMDeviceName::current(), std::nullopt);
    QMDeviceName::setCurrent(first);
}

TEST(QMUndoManagerTest, undo_and_redo_run_in_order_and_swap_stacks)
{
    QMUndoManager undo;
    QStringList log;
    std::function<void(int)> act = [&](int value) {
        log.append(QString::number(value));
        undo.registerUndo([&act, value] { act(-value); });
    };
    act(1);
    undo.setActionName(QStringLiteral("One"));
    undo.beginUndoGrouping();
    act(2);
    act(3);
    undo.endUndoGrouping();
    ASSERT_TRUE(undo.canUndo());

    undo.undo(); // the group: newest first
    EXPECT_EQ(log, (QStringList { "1", "2", "3", "-3", "-2" }));
    EXPECT_TRUE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(log.last(), QStringLiteral("-1"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("One"));
    EXPECT_FALSE(undo.canUndo());

    undo.redo();
    EXPECT_EQ(log.last(), QStringLiteral("1"));
    EXPECT_TRUE(undo.canUndo());

    // A new action clears what could be redone.
    act(4);
    EXPECT_FALSE(undo.canRedo());
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
}

} // namespace
