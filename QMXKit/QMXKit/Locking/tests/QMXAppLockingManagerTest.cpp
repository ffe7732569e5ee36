// The lock coordinator with its lock window, on the offscreen platform: the
// lock and unlock announcements, windows hiding behind the lock window, the
// one action that waits for the unlock (fake clock), and the lock screen's
// password field, hint, quote and unavailable-keychain line.

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/QMXLockScreenViewController.h"
#include "QMXKit/Locking/QMXLockingWindowController.h"
#include "QMXKit/Locking/QMXPasscodeScreenWindowController.h"
#include "QMXKit/Locking/tests/LockTestSupport.h"

#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using namespace std::chrono_literals;

// Runs the real coordinator, passcode manager and lock window against a fake clock and a test
// keychain. A test sets the preferences and the password first, then calls makeCoordinator(),
// because the state at construction decides whether the application starts locked. From there it
// locks and unlocks through the coordinator, the passcode manager or the typed password, and
// compares windows and the recorded `events` with what it expects. Time moves only through
// advance(), so delays are checked to the millisecond without waiting.
class QMXAppLockingManagerTest : public lock_test::LockTest {
protected:
    // The coordinator goes before the base fixture is torn down. Objects released with
    // deleteLater() normally wait for an event loop, which does not run here, so their deletion is
    // forced while the fixture is still whole.
    void TearDown() override
    {
        coordinator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LockTest::TearDown();
    }

    // The observers name the coordinator as sender and so can be added only once it exists.
    // `events` therefore holds what is announced after construction, not during it.
    QMXAppLockingManager& makeCoordinator()
    {
        coordinator = std::make_unique<QMXAppLockingManager>(QMXAppPasscodeManager::setupManager(environment()), clock);
        lockObservation = platform::NotificationCenter::defaultCenter().addObserver(
            QMXAppLockingManagerNotificationDidLock, coordinator.get(), {},
            [this](const platform::Notification&) { events.append(QStringLiteral("lock")); });
        unlockObservation = platform::NotificationCenter::defaultCenter().addObserver(
            QMXAppLockingManagerNotificationDidUnlock, coordinator.get(), {},
            [this](const platform::Notification&) { events.append(QStringLiteral("unlock")); });
        return *coordinator;
    }

    // Null both when there is no lock window controller and when its window has not been loaded.
    platform::Window* lockWindow() const
    {
        QMXPasscodeScreenWindowController* controller = coordinator->passcodeWindowController();
        return controller ? controller->windowIfLoaded() : nullptr;
    }
    bool lockWindowVisible() const { return lockWindow() && lockWindow()->isVisible(); }
    // Needs an existing lock window controller. After an unlock the coordinator returns null for
    // it, so tests call this only while locked.
    QMXLockScreenViewController* lockScreen() const
    {
        return coordinator->passcodeWindowController()->viewController();
    }

    // Types into the lock screen's field and presses Return, as the user would.
    void typePassword(const QString& password)
    {
        QLineEdit* field = lockScreen()->passwordTextField();
        // A wrong password stays in the field, so its text is selected first and the new keys
        // replace it. Without this, "pq" followed by "pw" would be entered as "pqpw".
        field->selectAll();
        QTest::keyClicks(field, password);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::unique_ptr<QMXAppLockingManager> coordinator;
    platform::ObserverToken lockObservation;
    platform::ObserverToken unlockObservation;
    QStringList events;
};

TEST_F(QMXAppLockingManagerTest, a_start_with_a_stored_password_shows_the_lock_window_without_a_lock_notice)
{
    enableLock(QStringLiteral("pw"));
    QMXAppLockingManager& locking = makeCoordinator();
    EXPECT_TRUE(locking.appLocked());
    EXPECT_TRUE(lockWindowVisible());
    EXPECT_TRUE(lockWindow()->windowTitle().isEmpty());
    EXPECT_EQ(lockWindow()->accessibleName(), QMXPasscodeScreenWindowController::windowTitleText());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(QMXAppLockingManagerTest, lock_then_wrong_password_shows_the_hint_and_the_right_one_unlocks)
{
    enableLock(QStringLiteral("pw"));
    // The password is saved but the lock is off, so the coordinator starts unlocked and the
    // journal window can be shown before the lock.
    QMXPrefs::s().setSecurityPasswordEnabled(false);
    QMXAppLockingManager& locking = makeCoordinator();
    ASSERT_FALSE(locking.appLocked());
    locking.lockAppViaPasscode();
    EXPECT_FALSE(locking.appLocked()) << "the lock is off";
    // Turning locking on does not lock by itself: the journal window below can still be shown.
    locking.passcodeManager()->setLockingEnabled(true);

    QMXLockingWindowController journal(&locking);
    journal.showWindow();
    ASSERT_TRUE(journal.window()->isVisible());

    locking.lockAppViaPasscode();
    locking.lockAppViaPasscode(); // no change the second time
    // Two lock calls give one "lock" entry, since locking an already locked application announces
    // nothing.
    EXPECT_EQ(events, QStringList { QStringLiteral("lock") });
    EXPECT_FALSE(journal.window()->isVisible()) << "windows hide behind the lock";
    ASSERT_TRUE(lockWindowVisible());
    // isVisibleTo() asks whether the widget would show inside its view, so the answer does not
    // depend on the state of the window around it.
    EXPECT_TRUE(lockScreen()->unlockButton()->isVisibleTo(lockScreen()->view())) << "only the password unlocks";
    EXPECT_FALSE(lockScreen()->hintTextField()->isVisibleTo(lockScreen()->view()));

    typePassword(QStringLiteral("pq"));
    EXPECT_TRUE(locking.appLocked());
    EXPECT_EQ(lockScreen()->hintTextField()->text(), QStringLiteral("Hint: the usual"));
    EXPECT_TRUE(lockScreen()->hintTextField()->isVisibleTo(lockScreen()->view()));
    EXPECT_EQ(lockScreen()->passwordTextField()->text(), QStringLiteral("pq")) << "a wrong password stays in the field";

    // The unlock may delete the lock window or only hide it. The QPointer turns null on deletion,
    // so the check below can accept either outcome.
    QPointer<platform::Window> shownLockWindow = lockWindow();
    typePassword(QStringLiteral("pw"));
    EXPECT_FALSE(locking.appLocked());
    EXPECT_EQ(events, (QStringList { QStringLiteral("lock"), QStringLiteral("unlock") }));
    EXPECT_EQ(locking.passcodeWindowController(), nullptr);
    EXPECT_TRUE(!shownLockWindow || !shownLockWindow->isVisible());
    EXPECT_TRUE(journal.window()->isVisible()) << "the window comes back at the unlock";
}

TEST_F(QMXAppLockingManagerTest, a_wrong_password_without_a_hint_leaves_the_hint_line_empty)
{
    // Saves the password directly because enableLock() would add the hint "the usual".
    savePassword(QStringLiteral("pw"));
    QMXPrefs::s().setSecurityPasswordEnabled(true);
    makeCoordinator();
    typePassword(QStringLiteral("nope"));
    EXPECT_TRUE(lockScreen()->hintTextField()->text().isEmpty());
    EXPECT_FALSE(lockScreen()->hintTextField()->isVisibleTo(lockScreen()->view()));
}

TEST_F(QMXAppLockingManagerTest, one_waiting_action_runs_half_a_second_after_the_unlock)
{
    enableLock(QStringLiteral("pw"));
    QMXAppLockingManager& locking = makeCoordinator();
    QStringList ran;
    // Only one action can wait: the second call replaces the first, and so only "second" runs
    // after the unlock.
    locking.executeLaunchUIAction([&] { ran.append(QStringLiteral("first")); });
    locking.executeLaunchUIAction([&] { ran.append(QStringLiteral("second")); });
    ASSERT_TRUE(locking.passcodeManager()->unlockAppByVerifyingPassword(QStringLiteral("pw")));
    // The two steps fix the delay at exactly 500 ms: nothing has run at 499 ms, and the action
    // runs on the next millisecond.
    advance(499ms);
    EXPECT_TRUE(ran.isEmpty());
    advance(1ms);
    EXPECT_EQ(ran, QStringList { QStringLiteral("second") }) << "the replaced action never runs";
    EXPECT_FALSE(locking.hasWaitingLaunchUIAction());

    locking.executeLaunchUIAction([&] { ran.append(QStringLiteral("now")); });
    EXPECT_EQ(ran.last(), QStringLiteral("now")) << "unlocked, it runs inside the call";
}

TEST_F(QMXAppLockingManagerTest, an_action_waiting_longer_than_a_minute_is_dropped)
{
    enableLock(QStringLiteral("pw"));
    QMXAppLockingManager& locking = makeCoordinator();
    bool ran = false;
    locking.executeLaunchUIAction([&] { ran = true; });
    // 61 seconds pass while still locked, so the action is dropped before the unlock takes place.
    advance(61s);
    EXPECT_FALSE(locking.hasWaitingLaunchUIAction());
    ASSERT_TRUE(locking.passcodeManager()->unlockAppByVerifyingPassword(QStringLiteral("pw")));
    // One second is twice the half-second delay after an unlock, so an action that had survived
    // would have run by now.
    advance(1s);
    EXPECT_FALSE(ran);
}

// With no other window on screen, the lock takes effect and is announced, but its window stays
// hidden. The refused journal.showWindow() does not bring it up either; showLockScreenIfNeeded()
// does.
TEST_F(QMXAppLockingManagerTest, with_every_window_hidden_the_lock_window_waits_until_a_window_is_asked_for)
{
    enableLock(QStringLiteral("pw"));
    QMXPrefs::s().setSecurityPasswordEnabled(false);
    QMXAppLockingManager& locking = makeCoordinator();
    locking.passcodeManager()->setLockingEnabled(true);
    QMXLockingWindowController journal(&locking);
    (void)journal.window(); // made, never shown

    locking.lockAppViaPasscode();
    EXPECT_EQ(events, QStringList { QStringLiteral("lock") });
    ASSERT_NE(locking.passcodeWindowController(), nullptr);
    EXPECT_FALSE(lockWindowVisible());
    journal.showWindow();
    EXPECT_FALSE(journal.window()->isVisible());
    locking.showLockScreenIfNeeded();
    EXPECT_TRUE(lockWindowVisible());
}

TEST_F(QMXAppLockingManagerTest, an_unreadable_keychain_keeps_the_lock_window_and_says_why)
{
    enableLock(QStringLiteral("pw"));
    // The password is saved before the keychain becomes unavailable, since saving needs a working
    // one.
    makeKeychainUnavailable();
    QMXAppLockingManager& locking = makeCoordinator();
    ASSERT_TRUE(locking.appLocked());
    ASSERT_TRUE(lockWindowVisible());
    QLabel* line = lockScreen()->unavailableMessage();
    EXPECT_TRUE(line->isVisibleTo(lockScreen()->view()));
    EXPECT_EQ(line->text(), QMXLockScreenViewController::unavailableText());

    // Even the right password must not unlock while it cannot be compared with the stored one, and
    // no unlock may be announced.
    typePassword(QStringLiteral("pw"));
    EXPECT_TRUE(locking.appLocked()) << "a password that cannot be checked opens nothing";
    EXPECT_TRUE(events.isEmpty());

    // Removes the unavailable backend. The same coordinator then accepts the same password, so the
    // earlier failure must not be remembered.
    platform::Keychain::setSharedBackend(nullptr);
    typePassword(QStringLiteral("pw"));
    EXPECT_FALSE(locking.appLocked());
}

TEST_F(QMXAppLockingManagerTest, the_quote_line_follows_the_preference_once_per_lock_window)
{
    // The preference is set before each coordinator is made, so each pass gets a lock window that
    // starts with the new value.
    for (bool quotes : { false, true }) {
        SCOPED_TRACE(quotes);
        QMXPrefs::s().setShowInspirationalQuotes(quotes);
        enableLock(QStringLiteral("pw"));
        makeCoordinator();
        QLabel* quote = lockScreen()->quoteMessage();
        EXPECT_EQ(quote->isVisibleTo(lockScreen()->view()), quotes);
        if (quotes) {
            EXPECT_TRUE(Messages().messages().contains(quote->text())) << quote->text().toStdString();
            EXPECT_FALSE(quote->text().isEmpty());
            // Every quote, long ones too, shows whole once the window is laid out.
            // A named list: messages() returns a reference into its object,
            // which a temporary in the loop's head would not outlive.
            const Messages all;
            for (const QString& text : all.messages()) {
                SCOPED_TRACE(text.toStdString());
                // Puts each shipped quote into the same label in turn, so that the longest ones
                // are measured too and not just the one drawn at random.
                lockScreen()->showQuote(text);
                QWidget* top = lockScreen()->view()->window();
                top->show();
                // Activating the layout and processing events applies the new geometry now;
                // otherwise the height below could still belong to the previous quote.
                top->layout() ? top->layout()->activate() : lockScreen()->view()->layout()->activate();
                QCoreApplication::processEvents();
                // heightForWidth() gives the height the wrapped text needs at the label's present
                // width. A label 40 high whose text needs 60 would cut off a line.
                EXPECT_GE(quote->height(), quote->heightForWidth(quote->width())) << "the quote is cut";
            }
        }
        // The old coordinator and its deferred deletions are finished before the next pass.
        // makeCoordinator() alone would build the new one while the old one still existed.
        coordinator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
