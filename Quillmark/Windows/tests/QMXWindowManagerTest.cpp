// Which window the manager answers for a journal, single-entry windows and
// the close at quit, over fake windows.

#include "FakeManagedWindows.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefProperty.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Each test gets its own manager over fake windows, which report to one shared log, and two named
// journals in a test store. The tests steer the fakes through ready and read from log what was
// done to the windows, in order.
class QMXWindowManagerTest : public ::testing::Test {
protected:
    QMXWindowManagerTest()
        : manager(&locking)
    {
        useFakeWindows(manager, store.mainContext(), log, ready);
        work = QMJournal::insertInManagedObjectContext(&store.mainContext());
        work->setName(QStringLiteral("Work"));
        home = QMJournal::insertInManagedObjectContext(&store.mainContext());
        home->setName(QStringLiteral("Home"));
        QMTestStore::save(store.mainContext());
    }

    QMTestStore store;
    // Stands before manager, which is given its address: members are built in this order and
    // destroyed in reverse, so the manager is gone first.
    QMXAppLockingManager locking;
    QMXWindowManager manager;
    std::shared_ptr<FakeWindowLog> log = std::make_shared<FakeWindowLog>();
    // Shared with the fakes: while it holds false, the manager gets no journal window and answers
    // null.
    std::shared_ptr<bool> ready = std::make_shared<bool>(true);
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
};

TEST_F(QMXWindowManagerTest, the_window_showing_fewest_journals_is_the_displayed_one)
{
    // Left with an empty selection, which stands for all journals and so counts as showing more
    // than any list.
    QMXManagedJournalWindow* all = manager.addMainWindowController();
    QMXManagedJournalWindow* single = manager.addMainWindowController();
    QMXManagedJournalWindow* both = manager.addMainWindowController();
    single->setSelectedJournals({ work });
    both->setSelectedJournals({ work, home });

    EXPECT_EQ(manager.displayedControllerForJournal(nullptr), single);
    // Work is listed by single (one journal) and by both (two), so the shorter list wins. Home is
    // missing from single, so the two-journal window answers for it rather than the one for all
    // journals.
    EXPECT_EQ(manager.displayedControllerForJournal(work), single);
    EXPECT_EQ(manager.displayedControllerForJournal(home), both);
    EXPECT_EQ(manager.defaultController(), single) << "no key window: the displayed one for all journals";
    EXPECT_EQ(log->journalWindowsMade, 3) << "no window is made while one answers";
    // Asking must not change a window: the empty selection is still empty after the four queries.
    EXPECT_EQ(all->selectedJournals(), QList<QMJournal*>());
}

TEST_F(QMXWindowManagerTest, a_journal_no_window_shows_turns_the_first_window_to_it)
{
    QMXManagedJournalWindow* first = manager.addMainWindowController();
    first->setSelectedJournals({ work });
    QMXManagedJournalWindow* second = manager.addMainWindowController();
    second->setSelectedJournals({ work });
    // Neither window lists Home and neither shows all journals, so the manager replaces the
    // selection of the window added first. The second keeps Work.
    EXPECT_EQ(manager.controllerForJournal(home), first);
    EXPECT_EQ(first->selectedJournals(), QList<QMJournal*> { home });
    EXPECT_EQ(second->selectedJournals(), QList<QMJournal*> { work });
}

TEST_F(QMXWindowManagerTest, before_readiness_no_journal_window_can_be_made)
{
    *ready = false;
    // All three calls answer null while not ready, also the two that only look for a window, since
    // none exists yet.
    EXPECT_EQ(manager.addMainWindowController(), nullptr);
    EXPECT_EQ(manager.displayedControllerForJournal(nullptr), nullptr);
    EXPECT_EQ(manager.defaultController(), nullptr);
    *ready = true;
    // With no window to answer, defaultController makes one. The log holds nothing but its show,
    // so the refused attempts above left no trace.
    QMXManagedJournalWindow* made = manager.defaultController();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("show") }) << "a window made on demand is shown";
}

TEST_F(QMXWindowManagerTest, an_entry_gets_one_window_placed_as_asked)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    // A position and a width are given but no height; the log shows the window 500 high as well.
    // The frame name is set to 0 before the placing.
    QMXManagedEntryWindow* placed = manager.showSinglePaneWindowForEntry(entry, QPoint(40, 60), 500);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(log->calls,
        (QStringList { QStringLiteral("save frame 0"), QStringLiteral("placed 40,60 500x500"),
            QStringLiteral("entry window shown") }));
    log->calls.clear();
    // The same entry finds its open window again, which is only shown: no second window is made
    // and the first is not moved.
    EXPECT_EQ(manager.showSinglePaneWindowForEntry(entry), placed);
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("entry window shown") });
    EXPECT_EQ(manager.windowControllerCount(), 1);

    // Another entry gets a window of its own. Without a position it is cascaded instead of placed.
    QMEntry* other = QMEntry::insertInManagedObjectContext(&store.mainContext());
    log->calls.clear();
    ASSERT_NE(manager.showSinglePaneWindowForEntry(other), nullptr);
    EXPECT_EQ(log->calls, (QStringList { QStringLiteral("cascaded"), QStringLiteral("entry window shown") }));
}

TEST_F(QMXWindowManagerTest, quitting_keeps_the_state_of_the_first_window_that_saves_it)
{
    // The casts hold because the fixture makes the manager create fakes; they are needed to reach
    // m_saveDefaults.
    auto* first = static_cast<FakeJournalWindow*>(manager.addMainWindowController());
    auto* second = static_cast<FakeJournalWindow*>(manager.addMainWindowController());
    auto* third = static_cast<FakeJournalWindow*>(manager.addMainWindowController());
    // The first window is set not to save, so the choice must fall on the second, not simply on
    // the window at the front. The third would save too if it were left as it is.
    first->m_saveDefaults = false;
    ASSERT_TRUE(second->saveDefaultsOnClose() && third->saveDefaultsOnClose());
    log->calls.clear();
    // The windows close within this call, in the order they were added: the log is complete
    // without running the event loop.
    manager.removeAllControllers();
    EXPECT_EQ(manager.windowControllerCount(), 0);
    // Only the second, the first that saves, still saves as it closes.
    EXPECT_EQ(
        log->calls, (QStringList { QStringLiteral("close"), QStringLiteral("close saving"), QStringLiteral("close") }));
}

TEST_F(QMXWindowManagerTest, a_removed_window_leaves_at_once_and_closes_later)
{
    QMXManagedJournalWindow* window = manager.addMainWindowController();
    QMXManagedJournalWindow* second = manager.addMainWindowController();
    EXPECT_EQ(manager.indexOfJournalWindowController(second), 1);
    log->calls.clear();
    // The manager forgets the window within the call, so the count drops to 1 and second moves
    // from index 1 to 0, while the window itself is still open and nothing is logged.
    manager.removeWindowController(window);
    EXPECT_EQ(manager.windowControllerCount(), 1);
    EXPECT_EQ(manager.indexOfJournalWindowController(window), -1);
    EXPECT_EQ(manager.indexOfJournalWindowController(second), 0);
    EXPECT_TRUE(log->calls.isEmpty());
    // The close comes from the event loop, which qWaitFor runs for at most two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->calls.contains(QStringLiteral("close saving")); }, 2000));
}

TEST_F(QMXWindowManagerTest, the_window_for_a_selected_journal_is_the_first_that_lists_it)
{
    QMXManagedJournalWindow* both = manager.addMainWindowController();
    // Work stands second in this list, and justWork shows fewer journals. Still this window
    // answers, because here the order of the windows decides, not the length of their selections.
    both->setSelectedJournals({ home, work });
    QMXManagedJournalWindow* all = manager.addMainWindowController();
    QMXManagedJournalWindow* justWork = manager.addMainWindowController();
    justWork->setSelectedJournals({ work });
    EXPECT_EQ(manager.controllerForSelectedJournal(work), both);
    // Null asks for the window with an empty selection, not for just any window.
    EXPECT_EQ(manager.controllerForSelectedJournal(nullptr), all);
    both->setSelectedJournals({ home });
    EXPECT_EQ(manager.controllerForSelectedJournal(work), justWork);
    // Now no window has an empty selection, and the answer is null: this lookup neither makes a
    // window nor turns one to another selection.
    all->setSelectedJournals({ home });
    EXPECT_EQ(manager.controllerForSelectedJournal(nullptr), nullptr);
}

TEST_F(QMXWindowManagerTest, a_window_next_to_another_shows_the_journals_given_once_ready)
{
    QWidget beside;
    *ready = false;
    EXPECT_EQ(manager.addNewSinglePaneWindowNextToWindow(&beside, { work }), nullptr);
    *ready = true;
    // The log was not cleared after the refused call, so the single entry checked below also shows
    // that the refusal placed nothing.
    QMXManagedJournalWindow* added = manager.addNewSinglePaneWindowNextToWindow(&beside, { work, home });
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->selectedJournals(), (QList<QMJournal*> { work, home }));
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("placed next to a window") });
}

TEST_F(QMXWindowManagerTest, a_syntax_highlighting_change_closes_the_windows_and_opens_one)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // The preferences are shared by the whole process. The test flips the value and later sets it
    // back, which gives it two changes and leaves the value as it was.
    const bool before = prefs.shouldEditorUseSyntaxHighlighting();
    // The manager hears of the change on the main queue, before an observer
    // that came after it.
    bool heard = false;
    const platform::ObserverToken hearing
        = platform::NotificationCenter::defaultCenter().addObserver(QMPrefsPropertyDidChangeNotification, nullptr,
            platform::DispatchQueue::main().executor(), [&heard](const platform::Notification&) { heard = true; });
    prefs.setShouldEditorUseSyntaxHighlighting(!before);
    // Once this observer has run, the manager has handled the change too, so a count of 0 means it
    // chose to do nothing, not that it was still waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard; }, 5000));
    EXPECT_EQ(log->journalWindowsMade, 0) << "without windows nothing is rebuilt";

    manager.addMainWindowController();
    manager.addMainWindowController();
    log->calls.clear();
    prefs.setShouldEditorUseSyntaxHighlighting(before);
    // Two windows added here and one opened by the manager make three. Both old windows close,
    // saving, before the new one is shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->journalWindowsMade == 3; }, 5000));
    EXPECT_EQ(log->calls,
        (QStringList { QStringLiteral("close saving"), QStringLiteral("close saving"), QStringLiteral("show") }));
}

} // namespace

namespace {

TEST_F(QMXWindowManagerTest, the_lock_hides_the_shown_windows_and_the_unlock_brings_back_only_those)
{
    QMXManagedJournalWindow* shown = manager.addMainWindowController();
    QMXManagedJournalWindow* hiddenBefore = manager.addMainWindowController();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hiddenBefore, nullptr);
    // One window is shown and one hidden explicitly, so that the lock meets both cases.
    shown->window()->show();
    hiddenBefore->window()->hide();
    // Posted with the fixture's locking manager as the sender. The windows react during the post,
    // so the checks follow without waiting for events.
    platform::NotificationCenter::defaultCenter().post(QMXAppLockingManagerNotificationDidLock, &locking);
    EXPECT_FALSE(shown->window()->isVisible()) << "a journal stayed on screen behind the lock";
    EXPECT_EQ(manager.windowControllerCount(), 2) << "a hidden window is still a window of the manager";
    platform::NotificationCenter::defaultCenter().post(QMXAppLockingManagerNotificationDidUnlock, &locking);
    EXPECT_TRUE(shown->window()->isVisible());
    EXPECT_FALSE(hiddenBefore->window()->isVisible());
    // Another manager's lock is not ours.
    QMXAppLockingManager other;
    // The window is visible again at this point, so it would vanish if the manager listened to
    // locks from every sender.
    platform::NotificationCenter::defaultCenter().post(QMXAppLockingManagerNotificationDidLock, &other);
    EXPECT_TRUE(shown->window()->isVisible());
}

} // namespace
