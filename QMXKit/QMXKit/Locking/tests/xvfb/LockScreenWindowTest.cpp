// The lock screen in a real window on an X server: a shown window hides at
// the lock, a wrong password typed with real keys shows the hint, the right
// one unlocks and brings the window back; a screen reader finds the
// password field and the padlock by name. The screenshot goes to
// docs/screenshots/prefs-helper/lock-screen.png.

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/QMXLockScreenViewController.h"
#include "QMXKit/Locking/QMXLockingWindowController.h"
#include "QMXKit/Locking/QMXPasscodeScreenWindowController.h"
#include "QMXKit/Locking/tests/LockTestSupport.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/AccessibleTree.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace platform::uitest;

namespace {

bool lockXdotool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).ok();
}
bool lockTypeText(const QString& text)
{
    return lockXdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text });
}

class LockScreenWindowTest : public lock_test::LockTest { };

TEST_F(LockScreenWindowTest, typing_the_password_with_real_keys_unlocks_the_hidden_window)
{
    QM_REQUIRE_XVFB();
    enableLock(QStringLiteral("open sesame"));
    QMXPrefs::s().setSecurityPasswordEnabled(false);
    QMXPrefs::s().setShowInspirationalQuotes(true);
    QMXAppLockingManager locking(QMXAppPasscodeManager::setupManager({}));
    locking.passcodeManager()->setLockingEnabled(true);

    QMXLockingWindowController journal(&locking);
    journal.window()->setWindowTitle(QStringLiteral("Journal"));
    journal.window()->resize(500, 400);
    ASSERT_TRUE(showAndActivate(journal.window()));

    locking.lockAppViaPasscode();
    ASSERT_TRUE(locking.appLocked());
    EXPECT_FALSE(journal.window()->isVisible());
    QPointer<platform::Window> lockWindow = locking.passcodeWindowController()->window();
    QMXLockScreenViewController* screen = locking.passcodeWindowController()->viewController();
    ASSERT_TRUE(showAndActivate(lockWindow));
    ASSERT_TRUE(waitUntil([&] { return screen->passwordTextField()->hasFocus(); }));

    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesam")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    ASSERT_TRUE(waitUntil([&] { return screen->hintTextField()->isVisible(); }));
    EXPECT_EQ(screen->hintTextField()->text(), QStringLiteral("Hint: the usual"));
    EXPECT_TRUE(locking.appLocked());
    const Screenshot shot
        = screenshotOfWindow(lockWindow, QStringLiteral("prefs-helper"), QStringLiteral("lock-screen"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // The wrong text is selected: typing replaces it.
    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesame")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    ASSERT_TRUE(waitUntil([&] { return !locking.appLocked(); }));
    EXPECT_TRUE(waitUntil([&] { return journal.window()->isVisible(); }));
    EXPECT_TRUE(!lockWindow || !lockWindow->isVisible());
}

TEST_F(LockScreenWindowTest, a_screen_reader_finds_the_password_field_and_the_padlock_by_name)
{
    QM_REQUIRE_XVFB();
    enableLock(QStringLiteral("open sesame"));
    QMXAppLockingManager locking(QMXAppPasscodeManager::setupManager({}));
    locking.passcodeManager()->setLockingEnabled(true);
    QMXLockingWindowController journal(&locking);
    journal.window()->resize(500, 400);
    ASSERT_TRUE(showAndActivate(journal.window()));
    locking.lockAppViaPasscode();
    QPointer<platform::Window> lockWindow = locking.passcodeWindowController()->window();
    QMXLockScreenViewController* screen = locking.passcodeWindowController()->viewController();
    ASSERT_TRUE(showAndActivate(lockWindow));
    ASSERT_TRUE(waitUntil([&] { return screen->passwordTextField()->hasFocus(); }));

    EXPECT_EQ(platform::uitest::unnamedAccessibleControlsOf(lockWindow), QStringList());
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(screen->passwordTextField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Password"));
    EXPECT_TRUE(field->state().passwordEdit);
    auto* padlock = lockWindow->findChild<QToolButton*>(QStringLiteral("unlockButton"));
    ASSERT_NE(padlock, nullptr);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(padlock);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Unlock"));
    EXPECT_EQ(button->role(), QAccessible::Button);

    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesame")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    EXPECT_TRUE(waitUntil([&] { return !locking.appLocked(); }));
}

} // namespace
