// The least main menu: its commands, their validation by the delegate and
// a command reaching the default journal window.

#include "FakeManagedWindows.h"

#include "Quillmark/QuillmarkAppDelegate.h"
#include "Quillmark/QuillmarkMainMenu.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"

#include "QMCore/DataModel/tests/QMTestStore.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/ResponderChain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// Builds the menu bar against a window manager with fake windows and follows one command from its
// menu item to the window. The delegate is registered with the responder chain, through which the
// router finds who validates and handles a selector. The same selector is validated before and
// after launch, so the change in its answer comes from readiness.
QStringList titlesOf(const QMenu* menu)
{
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            titles.append(action->text());
    }
    return titles;
}

TEST(QuillmarkMainMenu, holds_the_commands_and_the_delegate_enables_them_once_ready)
{
    QMTestStore store;
    QMXAppLockingManager locking;
    QMXWindowManager manager(&locking);
    QuillmarkAppDelegate delegate(manager);
    auto log = std::make_shared<FakeWindowLog>();
    useFakeWindows(manager, store.mainContext(), log, std::make_shared<bool>(true));
    // The manager asks the delegate whether it is ready and leaves waiting blocks with it, so both
    // share one notion of readiness.
    manager.setReadiness({ [&delegate] { return delegate.isReady(); },
        [&delegate](std::function<void()> block) { delegate.executeBlockWhenReady(std::move(block)); } });
    platform::ResponderChain::setApplicationDelegate(&delegate);

    QMenuBar bar;
    QuillmarkMainMenu::populate(&bar);
    // Direct children only, so a submenu would not count as a menu of the bar.
    const QList<QMenu*> menus = bar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(titlesOf(menus[0]), (QStringList { QStringLiteral("New Entry"), QStringLiteral("Close"), QStringLiteral("Quit Quillmark") }));
    EXPECT_EQ(titlesOf(menus[1]), (QStringList { QStringLiteral("Find…"), QStringLiteral("Preferences…") }));
    EXPECT_EQ(platform::CommandRouter::selectorOf(menus[0]->actions().front()), QStringLiteral("handleNewEntry:"));

    platform::CommandRouter& router = platform::CommandRouter::shared();
    EXPECT_FALSE(router.validate(QStringLiteral("handleNewEntry:"))) << "nothing before readiness";
    delegate.setLaunchSteps({});
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.isMainWindowLoaded(); }, 5000));
    EXPECT_TRUE(router.validate(QStringLiteral("handleNewEntry:")));
    EXPECT_TRUE(router.validate(QStringLiteral("terminate:")));
    EXPECT_FALSE(router.validate(QStringLiteral("showPreferences:"))) << "greyed until the preferences window exists";

    // Launching may already have logged calls; from here the log holds only what the menu item
    // causes.
    log->calls.clear();
    // The log is read straight after the trigger, so the command must reach the window without a
    // turn of the event loop.
    menus[0]->actions().front()->trigger();
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("new entry") });
    // The registration is global while the delegate is local to this test, so it is taken back
    // before the delegate goes.
    platform::ResponderChain::setApplicationDelegate(nullptr);
}

} // namespace
