// The lock screen in a real window on an X server: a shown window hides at
// the lock, a wrong password typed with real keys shows the hint, the right
// one unlocks and brings the window back; a screen reader finds the
// password field and the padlock by name; in the toolkit's own light look,
// a light and a dark desktop palette and the GTK theme's Adwaita-dark every
// text, the quote and the hint included, reads at 4.5:1. The screenshots go
// to docs/screenshots/prefs-helper/lock-screen*.png.

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/QMXLockScreenViewController.h"
#include "QMXKit/Locking/QMXLockingWindowController.h"
#include "QMXKit/Locking/QMXPasscodeScreenWindowController.h"
#include "QMXKit/Locking/tests/LockTestSupport.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/AccessibleTree.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace platform::uitest;

namespace {

// Sends real key presses through xdotool, which reach whichever window has the keyboard focus on
// the X server. Each test therefore shows and activates the lock window and waits for the password
// field before it types. The keys come from another process, so their effects are polled with
// waitUntil() and not checked at once. The tests try a wrong password, inspect the lock screen's
// messages, names, sizes or colours, and finish by unlocking with the right one.
bool lockXdotool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).ok();
}
// The delay is in milliseconds between keystrokes. A true result means that the tool ran, not that
// the window has handled the keys.
bool lockTypeText(const QString& text)
{
    return lockXdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text });
}

// Holds the lock, one guarded window and the lock window for the tests that share this setup.
// `journal` is declared after `locking` because it keeps a pointer to it and must be destroyed
// first.
class LockScreenWindowTest : public lock_test::LockTest {
protected:
    // A journal window locked with "open sesame", its lock window shown with
    // the keys in the password field.
    void lockAJournal()
    {
        // The password has to be stored before setupManager() reads it.
        enableLock(QStringLiteral("open sesame"));
        locking = std::make_unique<QMXAppLockingManager>(QMXAppPasscodeManager::setupManager({}));
        locking->passcodeManager()->setLockingEnabled(true);
        journal = std::make_unique<QMXLockingWindowController>(locking.get());
        journal->window()->resize(500, 400);
        ASSERT_TRUE(showAndActivate(journal->window()));
        locking->lockAppViaPasscode();
        lockWindow = locking->passcodeWindowController()->window();
        screen = locking->passcodeWindowController()->viewController();
        ASSERT_TRUE(showAndActivate(lockWindow));
        // Activation alone is not enough: keys typed before the field has the focus would be lost.
        // The caller wraps this method in ASSERT_NO_FATAL_FAILURE, because a failed assertion here
        // only leaves the method.
        ASSERT_TRUE(waitUntil([&] { return screen->passwordTextField()->hasFocus(); }));
    }

    std::unique_ptr<QMXAppLockingManager> locking;
    std::unique_ptr<QMXLockingWindowController> journal;
    // Clears itself if the window is deleted, whereas `screen` is a plain pointer that is valid
    // only as long as `locking` keeps its controller.
    QPointer<platform::Window> lockWindow;
    QMXLockScreenViewController* screen = nullptr;
};

TEST_F(LockScreenWindowTest, typing_the_password_with_real_keys_unlocks_the_hidden_window)
{
    QM_REQUIRE_XVFB();
    enableLock(QStringLiteral("open sesame"));
    // With the lock off the manager starts unlocked; it is switched on below. That way the journal
    // is open first and the lock can be seen to hide it.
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

    // One letter short of the password, so the try must be refused.
    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesam")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    ASSERT_TRUE(waitUntil([&] { return screen->hintTextField()->isVisible(); }));
    EXPECT_EQ(screen->hintTextField()->text(), QStringLiteral("Hint: the usual"));
    EXPECT_TRUE(locking.appLocked());
    // The wrong try is said, not only shown: an alert with its words.
    ASSERT_TRUE(screen->wrongPasswordMessage()->isVisible());
    // Asks for what a screen reader would get: the role makes it an alert, and the name is the
    // text that is spoken.
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(screen->wrongPasswordMessage());
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->role(), QAccessible::AlertMessage);
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("That password is not right. Try again."));
    const Screenshot shot
        = screenshotOfWindow(lockWindow, QStringLiteral("prefs-helper"), QStringLiteral("lock-screen"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // The wrong text is selected: typing replaces it.
    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesame")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    ASSERT_TRUE(waitUntil([&] { return !locking.appLocked(); }));
    EXPECT_TRUE(waitUntil([&] { return journal.window()->isVisible(); }));
    // The lock window may be deleted or only hidden after the unlock; both are accepted.
    EXPECT_TRUE(!lockWindow || !lockWindow->isVisible());
}

namespace {
// Counts the times a widget is shown: each show of an alert is what the
// bridge to screen readers turns into an announcement.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    // Returning false lets the event go on to the widget, so counting changes nothing about how
    // the message shows.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};
} // namespace

TEST_F(LockScreenWindowTest, every_wrong_password_is_announced_to_a_screen_reader)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(lockAJournal());
    EXPECT_FALSE(screen->wrongPasswordMessage()->isVisible()) << "nothing is wrong before a try";

    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(screen->wrongPasswordMessage());
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->role(), QAccessible::AlertMessage);
    ShowCounter counter;
    // Installed before the first try. The message must be hidden and shown anew for the count to
    // grow; if it merely stayed visible, the second try would leave it at 1.
    screen->wrongPasswordMessage()->installEventFilter(&counter);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(lockTypeText(QStringLiteral("not it")));
        ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
        EXPECT_TRUE(waitUntil([&] { return counter.shows == attempt; }))
            << "wrong try " << attempt << " was not shown anew, so not announced";
        // The words are the same at each try, so the text alone could not reveal a missing
        // announcement.
        EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("That password is not right. Try again."));
    }
    screen->wrongPasswordMessage()->removeEventFilter(&counter);

    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesame")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    EXPECT_TRUE(waitUntil([&] { return !locking->appLocked(); }));
}

TEST_F(LockScreenWindowTest, a_screen_reader_finds_the_password_field_and_the_padlock_by_name)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(lockAJournal());

    // The helper lists controls without an accessible name; comparing with an empty list prints
    // the offenders when it fails.
    EXPECT_EQ(platform::uitest::unnamedAccessibleControlsOf(lockWindow), QStringList());
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(screen->passwordTextField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Password"));
    // This state tells a screen reader that it is a password field, whose characters are not to be
    // read out.
    EXPECT_TRUE(field->state().passwordEdit);
    // Found by its object name, so renaming the widget breaks this lookup.
    auto* padlock = lockWindow->findChild<QToolButton*>(QStringLiteral("unlockButton"));
    ASSERT_NE(padlock, nullptr);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(padlock);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Unlock"));
    EXPECT_EQ(button->role(), QAccessible::Button);

    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesame")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    EXPECT_TRUE(waitUntil([&] { return !locking->appLocked(); }));
}

// The field and the messages follow the desktop's font: at a large font
// they hold about as many characters across as at the design's font (so a
// message keeps its lines), and no text is cut. Widths fixed in pixels hold
// little more than half.
TEST_F(LockScreenWindowTest, at_a_large_font_the_messages_keep_their_room)
{
    QM_REQUIRE_XVFB();
    QMXPrefs::s().setShowInspirationalQuotes(true);
    // Takes the screen as an argument because the test builds two, one for each font, and compares
    // them by these names.
    const auto widgetsOf = [](QMXLockScreenViewController* s) {
        return std::map<std::string, QWidget*> { { "password field", s->passwordTextField() },
            { "wrong password", s->wrongPasswordMessage() }, { "hint", s->hintTextField() },
            { "unavailable", s->unavailableMessage() }, { "quote", s->quoteMessage() } };
    };
    // Width in average characters, which makes two fonts comparable. A field 210 pixels wide holds
    // 30 characters of 7 pixels; with characters of 14 pixels it needs 357 pixels to reach 85
    // percent of that, 25.5.
    const auto charactersAcross
        = [](const QWidget* w) { return double(w->width()) / w->fontMetrics().averageCharWidth(); };
    ASSERT_NO_FATAL_FAILURE(lockAJournal());
    std::map<std::string, double> design;
    for (const auto& [name, widget] : widgetsOf(screen))
        design[name] = charactersAcross(widget);
    // The window controller goes before the lock it points to. `screen` must not be used from here
    // until lockAJournal() sets it again; `design` holds only numbers and stays valid.
    journal.reset();
    locking.reset();

    // Made before the second lock window, which is then built at the large font, and in force to
    // the end of the test.
    const platform::uitest::DesktopLookScope largeFont({ "large-font", false, 16, 1 });
    ASSERT_NO_FATAL_FAILURE(lockAJournal());
    // A wrong try brings up the messages, so they take part in the layout and in the search for
    // cut texts.
    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesam")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    ASSERT_TRUE(waitUntil([&] { return screen->wrongPasswordMessage()->isVisible(); }));
    for (const auto& [name, widget] : widgetsOf(screen)) {
        // The margin of 15 percent allows for rounding and font metrics, while a width fixed in
        // pixels would fall well below it.
        EXPECT_GE(charactersAcross(widget), design[name] * 0.85) << name << ": " << widget->width() << " pixels";
        // Inside the window, not clipped by its edge.
        const QRect inWindow(widget->mapTo(lockWindow, QPoint()), widget->size());
        // The widget's rectangle is first moved into the window's coordinates, since its own
        // position is relative to its parent.
        EXPECT_TRUE(lockWindow->rect().contains(inWindow)) << name << " at " << inWindow.x() << ", " << inWindow.width()
                                                           << " wide in a window " << lockWindow->width() << " wide";
    }
    EXPECT_EQ(platform::uitest::cutTextsIn(lockWindow), QStringList());
    const Screenshot shot
        = screenshotOfWindow(lockWindow, QStringLiteral("prefs-helper"), QStringLiteral("lock-screen-large-font"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesame")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    EXPECT_TRUE(waitUntil([&] { return !locking->appLocked(); }));
}

// Joins the locked-journal fixture with a desktop look as the parameter, so the same test runs
// once for each look listed below.
class LockScreenLookTest : public LockScreenWindowTest, public testing::WithParamInterface<DesktopLook> { };

TEST_P(LockScreenLookTest, the_quote_the_hint_and_every_other_text_read_at_four_and_a_half_to_one)
{
    QM_REQUIRE_XVFB();
    // The look and the quote setting come before lockAJournal(), so the lock screen is built with
    // both in force.
    const DesktopLookScope look(GetParam());
    QMXPrefs::s().setShowInspirationalQuotes(true);
    ASSERT_NO_FATAL_FAILURE(lockAJournal());
    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesam")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    ASSERT_TRUE(waitUntil([&] { return screen->wrongPasswordMessage()->isVisible(); }));
    // Without a visible quote that has words the contrast check further down could pass without
    // having looked at one.
    ASSERT_TRUE(screen->quoteMessage()->isVisible());
    ASSERT_FALSE(screen->quoteMessage()->text().isEmpty());
    // The caret blinks: the field without the focus for the picture.
    screen->passwordTextField()->clearFocus();
    const QImage picture = settledImage([&] { return grabWindowImage(lockWindow); });
    ASSERT_FALSE(picture.isNull());
    // Widgets are measured in logical pixels, the picture in physical ones. At a ratio of 2 a
    // widget at 10, 20 and 100 by 30 covers 200 by 60 pixels at 20, 40.
    const qreal ratio = picture.devicePixelRatio();
    const auto runsOf = [&](QWidget* widget) {
        return textRunsIn(picture, QRect(widget->mapTo(lockWindow, QPoint()) * ratio, widget->size() * ratio));
    };
    const QList<TextRun> quote = runsOf(screen->quoteMessage());
    // The search must find text where the quote stands. A quote it failed to recognise would be
    // missing from the list of weak texts and pass unnoticed.
    ASSERT_FALSE(quote.isEmpty()) << "the quote shows";
    QStringList weak;
    // Goes over the whole window and gathers each text below the limit, so one failure names them
    // all.
    for (const TextRun& run : textRunsIn(picture)) {
        if (run.ratio < 4.5)
            weak.append(describeRun(run));
    }
    EXPECT_TRUE(weak.isEmpty()) << weak.join(QLatin1Char('\n')).toStdString();
    // The look's name is part of the file name, so the looks do not overwrite each other's
    // picture.
    const Screenshot shot = saveScreenshot(
        picture, QStringLiteral("prefs-helper"), QStringLiteral("lock-screen-look-") + QLatin1String(GetParam().name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // Back in the field, which lost the wrong password's selection with the focus.
    screen->passwordTextField()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return screen->passwordTextField()->hasFocus(); }));
    // Selected again by hand, or the right password would be typed next to the wrong one still in
    // the field.
    screen->passwordTextField()->selectAll();
    ASSERT_TRUE(lockTypeText(QStringLiteral("open sesame")));
    ASSERT_TRUE(lockXdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    EXPECT_TRUE(waitUntil([&] { return !locking->appLocked(); }));
}

INSTANTIATE_TEST_SUITE_P(Looks, LockScreenLookTest,
    testing::Values(toolkitLook, lightLook, otherLooks[0], adwaitaDarkLook),
    [](const testing::TestParamInfo<DesktopLook>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the hyphens of
        // a look's name are replaced: a-b becomes a_b.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
