// Windows that hide at the lock and come back at the unlock, on the
// offscreen platform with a lock the test turns.

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/QMXLockingWindowController.h"
#include "QMXKit/Locking/tests/TurnableLockingManager.h"

#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// A hand-turned lock posts its state changes, and the tests look at whether the windows of the
// controllers built on it are visible. A controller remembers at the lock whether its window was
// open and uses that at the unlock. Each lock is declared before its controllers and so outlives
// them.
TEST(QMXLockingWindowController, a_shown_window_hides_at_the_lock_and_returns_at_the_unlock)
{
    TurnableLockingManager lock;
    QMXLockingWindowController controller(&lock);
    controller.showWindow();
    ASSERT_TRUE(controller.window()->isVisible());
    lock.setLocked(true);
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_TRUE(controller.windowShouldOpenOnUnlock());
    lock.setLocked(false);
    EXPECT_TRUE(controller.window()->isVisible());
}

TEST(QMXLockingWindowController, a_closed_window_stays_closed_after_the_unlock)
{
    TurnableLockingManager lock;
    QMXLockingWindowController controller(&lock);
    controller.showWindow();
    // Closed before the lock, so there is no open window to remember and the unlock brings nothing
    // back.
    controller.close();
    lock.setLocked(true);
    lock.setLocked(false);
    EXPECT_FALSE(controller.window()->isVisible());
}

TEST(QMXLockingWindowController, while_locked_only_a_bypassing_window_shows)
{
    TurnableLockingManager lock;
    // Locked before any controller exists: showWindow() has to ask for the current state, since no
    // change will be announced.
    lock.setLocked(true);
    QMXLockingWindowController plain(&lock);
    plain.showWindow();
    EXPECT_FALSE(plain.window()->isVisible());

    QMXLockingWindowController bypassing(&lock);
    bypassing.setShouldBypassSecurity(true);
    bypassing.showWindow();
    EXPECT_TRUE(bypassing.window()->isVisible()) << "entry creation is allowed while locked";

    // Without a coordinator there is nothing to ask, so the window shows at once.
    QMXLockingWindowController unguarded(nullptr);
    unguarded.showWindow();
    EXPECT_TRUE(unguarded.window()->isVisible());
}

TEST(QMXAppLockingManager, without_a_password_it_never_locks_and_runs_interface_actions_at_once)
{
    QMXAppLockingManager& manager = QMXAppLockingManager::sharedInstance();
    EXPECT_FALSE(manager.appLocked());
    manager.lockAppViaPasscode();
    EXPECT_FALSE(manager.appLocked()) << "no password is stored, so nothing locks";
    bool ran = false;
    // The action runs inside the call when unlocked, which is why the flag can be read straight
    // afterwards.
    manager.executeLaunchUIAction([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(manager.allowsEntryCreationWhileLocked());
}

} // namespace
