// The preferences window on an X server: opened as the Preferences command
// opens it, its panes switched with real clicks on the toolbar, each pane
// photographed for docs/screenshots/prefs-helper/; with a larger system font
// the window grows so every pane's button stays in the bar and the Sync
// pane's buttons keep their titles.

#include "Quillmark/Preferences/PrefsGeneralViewController.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Account/PrefsSyncViewController.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Users/QMUser.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace preferences_window_test {

// Drives the real preferences window on an X server: panes switched by clicks, the signed-out Sync
// pane, and two layout checks repeated for three font settings. Each test fills a shared store,
// installs the window controller, shows the window and waits for it to be active before measuring.
// The controller is also reachable through QMXPrefsWC::shared(), so a test that runs to its end
// closes the window, clears that pointer and then deletes the controller. The Sync tests also wait
// for the storage text, which arrives after the pane is up. This helper yields null when the bar
// holds no tool button for an identifier.
QToolButton* toolbarButton(QMXPrefsWC& controller, const QString& identifier)
{
    return qobject_cast<QToolButton*>(
        controller.toolbar()->widgetForAction(controller.toolbarItemForIdentifier(identifier)));
}

} // namespace preferences_window_test

using namespace preferences_window_test;

TEST(QMXPreferencesWindowXvfb, the_panes_switch_with_clicks_on_the_toolbar)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMManagedObjectContext& context = store.context();
    for (const char* name : { "Journal", "Travel", "Work" })
        QMJournal::insertJournalWithBaseName(QString::fromLatin1(name), context);
    // The saved user is what sets this scene apart from the signed-out test below, which saves
    // only a journal.
    QMUser* user = QMUser::insertInManagedObjectContext(&context);
    user->setUserID(QStringLiteral("U-2041"));
    user->setDisplayName(QStringLiteral("Ada Lovelace"));
    user->setEmail(QStringLiteral("ada@example.org"));
    user->setAuthTypes({ QStringLiteral("Password") });
    ASSERT_TRUE(context.save().ok());

    QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    // The returned controller must also be the registered one, since the cleanup at the end clears
    // the shared pointer on behalf of this same object.
    ASSERT_EQ(QMXPrefsWC::shared(), controller);
    QMXShowPreferencesWindow();
    platform::Window* window = controller->window();
    ASSERT_TRUE(showAndActivate(window));
    // No identifier was passed when showing the window, so this checks the default selection.
    EXPECT_EQ(controller->selectedItemIdentifier(), PrefsGeneralViewController::prefItemIdentifier())
        << "General is the first pane";

    QToolButton* sync = toolbarButton(*controller, PrefsSyncViewController::prefItemIdentifier());
    ASSERT_NE(sync, nullptr);
    ASSERT_TRUE(journalwindowtest::clickOn(sync));
    // The click may return before the pane has changed. Waiting for the active controller's type
    // makes the cast on the next line certain to give a pane.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PrefsSyncViewController*>(controller->activeVC()) != nullptr; }));
    auto* syncPane = qobject_cast<PrefsSyncViewController*>(controller->activeVC());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Sync"));
    // The storage figure is filled in later. Without this wait the measurements and the screenshot
    // could catch the placeholder text.
    ASSERT_TRUE(waitUntil([&] { return syncPane->storageTextField()->text() != QStringLiteral("Calculating..."); }));
    EXPECT_GE(window->width(), QMXPrefsWCMinimumContentWidth);
    // The frame geometry includes the title bar and borders, which the plain geometry leaves out,
    // so a window pushed partly off the screen by its decoration is caught too.
    const QRect available = platform::WindowFrames::availableGeometryFor(window->frameGeometry());
    EXPECT_TRUE(available.contains(window->frameGeometry())) << "the title bar and edges stay on the screen";
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot account
        = screenshotOfWindow(window, QStringLiteral("prefs-helper"), QStringLiteral("preferences-account"));
    EXPECT_TRUE(account.ok()) << account.problem.toStdString();

    // Taken while Sync is still showing and compared once General has replaced it: a difference in
    // height between the panes may move the bottom edge, but not the top one.
    const int top = window->geometry().top();
    QToolButton* general = toolbarButton(*controller, PrefsGeneralViewController::prefItemIdentifier());
    ASSERT_TRUE(journalwindowtest::clickOn(general));
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<PrefsGeneralViewController*>(controller->activeVC()) != nullptr; }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(window->geometry().top(), top) << "the window keeps its top edge";
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot generalShot
        = screenshotOfWindow(window, QStringLiteral("prefs-helper"), QStringLiteral("preferences-general"));
    EXPECT_TRUE(generalShot.ok()) << generalShot.problem.toStdString();

    controller->close();
    // Cleared before the delete, so that shared() does not hand out a dangling pointer in between
    // or to the next test.
    QMXPrefsWC::setShared(nullptr);
    delete controller;
}

// Opens straight on the Sync pane, with a journal but no user in the store. The two status labels
// are measured only after the pane's own timer has fired, because that update can replace their
// text and so change the height they need.
TEST(QMXPreferencesWindowXvfb, signed_out_the_sync_status_lines_are_shown_whole)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMJournal::insertJournalWithBaseName(QStringLiteral("Journal"), store.context());
    ASSERT_TRUE(store.context().save().ok());

    QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    QMXShowPreferencesWindow(PrefsSyncViewController::prefItemIdentifier());
    platform::Window* window = controller->window();
    ASSERT_TRUE(showAndActivate(window));
    auto* syncPane = qobject_cast<PrefsSyncViewController*>(controller->activeVC());
    ASSERT_NE(syncPane, nullptr);
    const QRect available = platform::WindowFrames::availableGeometryFor(window->frameGeometry());
    EXPECT_TRUE(available.contains(window->frameGeometry())) << "the title bar and edges stay on the screen";
    ASSERT_TRUE(waitUntil([&] { return syncPane->storageTextField()->text() != QStringLiteral("Calculating..."); }));
    // The status is filled in again on the pane's first update after it is up.
    QTimer* updates = nullptr;
    // The update timer is recognised by being active with an interval of 1000 ms, so changing the
    // pane's interval makes the assertion below fail. Should several timers match, the last one
    // found is watched.
    for (QTimer* timer : syncPane->findChildren<QTimer*>()) {
        if (timer->isActive() && timer->interval() == 1000)
            updates = timer;
    }
    ASSERT_NE(updates, nullptr) << "the pane does not update its status";
    QSignalSpy updated(updates, &QTimer::timeout);
    // The spy counts only ticks after its creation, and 5000 ms leaves room for several periods of
    // the 1000 ms timer on a slow machine.
    ASSERT_TRUE(waitUntil([&] { return updated.count() > 0; }, 5000));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    for (const char* name : { "syncStatusLabel", "syncStatusDetailLabel" }) {
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        // A hidden or empty label has no text that could be clipped, so it is passed over and does
        // not count as a failure.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // heightForWidth() gives the height the wrapped text needs at the label's present width.
        // Text that wraps to two lines of 17 px needs 34 px, so a label left 17 px high fails
        // here.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name << " is clipped";
    }
    const Screenshot shot
        = screenshotOfWindow(window, QStringLiteral("preferences"), QStringLiteral("sync-signed-out"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    controller->close();
    QMXPrefsWC::setShared(nullptr);
    delete controller;
}

namespace preferences_window_test {

// The look is a member of the fixture, so it is in place before a test body creates its first
// widget and lasts until that body has finished. The parameter is the font size in points, with 0
// for the default font.
class PreferencesWindowFont : public testing::TestWithParam<double> {
protected:
    const platform::uitest::DesktopLookScope look { { "font", false, GetParam(), 1 } };
};

// Selecting a pane can resize the window, so all the buttons are checked again for each selected
// pane: five panes would mean 25 checks. Panes are switched with setCurrentItem(), so the
// switching does not depend on the very buttons under test being reachable.
TEST_P(PreferencesWindowFont, every_pane_keeps_its_button_in_the_bar)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMJournal::insertJournalWithBaseName(QStringLiteral("Journal"), store.context());
    ASSERT_TRUE(store.context().save().ok());
    QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    QMXShowPreferencesWindow();
    platform::Window* window = controller->window();
    ASSERT_TRUE(showAndActivate(window));
    QToolBar* bar = controller->toolbar();
    for (const QString& identifier : controller->itemIdentifiers()) {
        controller->setCurrentItem(identifier);
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
        QStringList hidden;
        for (const QString& other : controller->itemIdentifiers()) {
            // A tool bar that is too narrow moves items out of sight into its extension menu. A
            // missing button, a hidden one and one reaching past the bar's edge therefore count
            // alike. The button's geometry is relative to the bar, which is why it can be compared
            // with the bar's own rect.
            QToolButton* button = toolbarButton(*controller, other);
            if (!button || !button->isVisible() || !bar->rect().contains(button->geometry()))
                hidden.append(other);
        }
        EXPECT_TRUE(hidden.isEmpty()) << "on " << identifier.toStdString() << " at " << window->width()
                                      << " px the bar hides " << hidden.join(QStringLiteral(", ")).toStdString();
        // The size hint is the width at which the bar shows its items without overflow, so this
        // also catches a window narrower than the bar asks for.
        EXPECT_GE(window->width(), bar->sizeHint().width()) << identifier.toStdString();
    }
    controller->close();
    QMXPrefsWC::setShared(nullptr);
    delete controller;
}

// The Sync pane titles its pause button once it is up; the window widens
// for it, so the pane's buttons keep their whole titles at every font.
TEST_P(PreferencesWindowFont, the_sync_panes_buttons_keep_their_whole_titles)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMUser* user = QMUser::insertInManagedObjectContext(&store.context());
    user->setUserID(QStringLiteral("U-2041"));
    user->setDisplayName(QStringLiteral("Ada Lovelace"));
    user->setEmail(QStringLiteral("ada@example.org"));
    user->setAuthTypes({ QStringLiteral("Password") });
    ASSERT_TRUE(store.context().save().ok());
    QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    QMXShowPreferencesWindow(PrefsSyncViewController::prefItemIdentifier());
    platform::Window* window = controller->window();
    ASSERT_TRUE(showAndActivate(window));
    auto* syncPane = qobject_cast<PrefsSyncViewController*>(controller->activeVC());
    ASSERT_NE(syncPane, nullptr);
    ASSERT_TRUE(waitUntil([&] { return syncPane->storageTextField()->text() != QStringLiteral("Calculating..."); }));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const QRect available = platform::WindowFrames::availableGeometryFor(window->frameGeometry());
    // A pane wider than the screen cannot show its titles whole, so that font is skipped and not
    // failed. With 1024 px available the limit is 1008: a pane needing 1008 px is still tested,
    // one needing 1009 px is skipped. GTEST_SKIP returns at once, so the cleanup has to come
    // before it.
    if (syncPane->view()->minimumSizeHint().width() > available.width() - 16) {
        controller->close();
        QMXPrefsWC::setShared(nullptr);
        delete controller;
        GTEST_SKIP() << "the pane needs more than the screen's width at this font";
    }
    QStringList cut;
    for (QAbstractButton* button : syncPane->view()->findChildren<QAbstractButton*>()) {
        // One pixel of rounding is allowed. For a minimum hint of 120 px a width of 119 passes,
        // since 119 + 1 is not below 120, while 118 counts as cut.
        if (button->isVisible() && !button->text().isEmpty() && button->width() + 1 < button->minimumSizeHint().width())
            cut.append(button->text());
    }
    EXPECT_TRUE(cut.isEmpty()) << "at " << window->width() << " px: " << cut.join(QStringLiteral(", ")).toStdString();
    controller->close();
    QMXPrefsWC::setShared(nullptr);
    delete controller;
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, PreferencesWindowFont, testing::Values(0.0, 15.0, 20.0), [](const testing::TestParamInfo<double>& info) {
        // Test names may hold only letters, digits and underscores, so the size is cut to a whole
        // number: 15.0 becomes "15_points" and 0.0 becomes "default". Two sizes with the same
        // whole part, such as 15.0 and 15.5, would clash.
        return info.param > 0 ? std::to_string(int(info.param)) + "_points" : std::string("default");
    });

} // namespace preferences_window_test
