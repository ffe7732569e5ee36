// Showing and hiding the helper's quick entry without a tray (the offscreen
// platform has none): its own window near the top-right corner, toggling,
// the reminder form from a click with Ctrl, Shift and Alt (red icon), a
// reminder that finds it shown changing nothing, the settings menu hiding
// it, and the typed text surviving a close.

#include "AgentTestSupport.h"
#include "QMXAStatusBarController.h"

#include "core/services/DataModel/tests/QMTestStore.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

namespace {

using namespace agenttest;

// Opens and closes the quick entry through the controller, by toggle, click or a call with a mode,
// and reads back the window, mode, icon and highlight. Mode 0 is the quick entry, mode 1 the
// reminder form. The controller works without a tray and on a made-up screen, with a store and an
// alarm the fixture owns. No test starts that alarm: a reminder is passed by hand or reached
// through a click with modifiers.
class StatusBarControllerTest : public ::testing::Test {
protected:
    StatusBarControllerTest()
    {
        // The schedule's one reminder; its message is the text the reminder form is later expected
        // to show.
        auto reminder = reminderAt(21, 0);
        reminder->setMessage(QStringLiteral("Write a line"));
        schedule->list = { reminder };
        ReminderAlarm::Dependencies dependencies;
        dependencies.now = [this] { return clock.wallNow(); };
        dependencies.clock = &clock.timers;
        dependencies.observeDistributedNotifications = false;
        alarm = std::make_unique<ReminderAlarm>(schedule, nullptr, dependencies);
        QMXAStatusBarController::Options options;
        options.useTray = false;
        options.context = &store.mainContext();
        // A fixed screen, so the window's place can be checked in plain numbers.
        options.screenGeometry = [] { return QRect(0, 0, 1280, 800); };
        controller = std::make_unique<QMXAStatusBarController>(alarm.get(), options);
        controller->entryViewController()->view();
        // A lookup that does nothing, so no place arrives during a test.
        controller->entryViewController()->quickEntryController()->setLocationLookup([](const auto&) {});
    }

    // Members are destroyed from last to first: the controller goes before the alarm and the store
    // whose pointers it was given.
    TestClocks clock { QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc()) };
    QMTestStore store;
    std::shared_ptr<FakeReminderSchedule> schedule = std::make_shared<FakeReminderSchedule>();
    std::unique_ptr<ReminderAlarm> alarm;
    std::unique_ptr<QMXAStatusBarController> controller;
};

TEST_F(StatusBarControllerTest, without_a_tray_the_quick_entry_opens_in_a_window_at_the_top_right_and_toggles)
{
    EXPECT_EQ(controller->statusItem(), nullptr);
    EXPECT_FALSE(controller->isStatusBarVisible());
    controller->toggleEntryWindow();
    ASSERT_TRUE(controller->isShowingEntryPopover());
    QWidget* window = controller->visibleQuickEntryWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The frame counts, not just the content: its right edge lies at 1240, so a frame 300 wide
    // would start at 940.
    EXPECT_EQ(window->frameGeometry().x() + window->frameGeometry().width(), 1280 - 40);
    EXPECT_EQ(window->frameGeometry().y(), 40);
    EXPECT_TRUE(controller->isHighlighted());
    EXPECT_EQ(controller->currentMode(), 0);
    EXPECT_FALSE(controller->entryViewController()->rootView()->headerView()->showsStrip())
        << "no arrow strip over a window";

    // The same call closes it again, and the window pointer and the highlight have to go with it.
    controller->toggleEntryWindow();
    EXPECT_FALSE(controller->isShowingEntryPopover());
    EXPECT_EQ(controller->visibleQuickEntryWindow(), nullptr);
    EXPECT_FALSE(controller->isHighlighted());
}

TEST_F(StatusBarControllerTest, a_store_made_after_the_start_is_found_when_the_quick_entry_opens_again)
{
    // Started before the application ever made the store.
    int asked = 0;
    bool storeMade = false;
    // No context is set here, so the controller has to ask contextWhenMissing for one.
    QMXAStatusBarController::Options options;
    options.useTray = false;
    options.screenGeometry = [] { return QRect(0, 0, 1280, 800); };
    // Counts the questions and gives null until the test declares the store made.
    options.contextWhenMissing = [&]() -> platform::ManagedObjectContext* {
        ++asked;
        return storeMade ? &store.mainContext() : nullptr;
    };
    // A second controller beside the fixture's, on the same alarm. It comes after the variables
    // its function captures, so it is destroyed before them.
    QMXAStatusBarController early(alarm.get(), options);
    // The window opens even without a store; the quick entry then has a null context.
    early.toggleEntryWindow();
    ASSERT_TRUE(early.isShowingEntryPopover());
    EXPECT_EQ(early.entryViewController()->quickEntryController()->context(), nullptr);
    early.toggleEntryWindow();

    storeMade = true;
    // The second opening asks again and this time gets the store.
    early.toggleEntryWindow();
    EXPECT_EQ(early.entryViewController()->quickEntryController()->context(), &store.mainContext());
    // Closes and opens a third time. The context is known by then, so the count stays at 2: once
    // before the store was made and once after.
    early.toggleEntryWindow();
    early.toggleEntryWindow();
    EXPECT_EQ(asked, 2) << "asked again once the store was found";
    early.toggleEntryWindow();
}

TEST_F(StatusBarControllerTest, typed_text_survives_closing_and_showing_again)
{
    controller->showEntryPopoverInMode(0, nullptr);
    auto* quickEntry = controller->entryViewController()->quickEntryController();
    quickEntry->quickEntryView()->setEntryText(QStringLiteral("Half a thought"));
    // Closes the window itself, as its user would, and not through the controller, which has to
    // notice.
    controller->visibleQuickEntryWindow()->close();
    QApplication::processEvents();
    EXPECT_FALSE(controller->isShowingEntryPopover()) << "closing the window hides the quick entry";
    controller->showEntryPopoverInMode(0, nullptr);
    // contains() looks for the typed words and leaves open what else the text holds.
    EXPECT_TRUE(quickEntry->currentEntryText().contains(QStringLiteral("Half a thought")));
}

TEST_F(StatusBarControllerTest, ctrl_shift_alt_click_shows_the_first_reminder_with_the_red_icon)
{
    // Icons are compared as drawn images of 22 pixels, since QIcon has no comparison of its own.
    const QImage black = agentStatusIcon(false).pixmap(22).toImage();
    const QImage red = agentStatusIcon(true).pixmap(22).toImage();
    // If the two icons looked alike, the icon checks below would prove nothing.
    EXPECT_NE(black, red);
    // All three modifiers together ask for the reminder form; the last lines of this test show
    // that Ctrl alone does not.
    controller->statusItemClicked(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_TRUE(controller->isShowingEntryPopover());
    EXPECT_EQ(controller->currentMode(), 1);
    EXPECT_EQ(controller->currentIcon().pixmap(22).toImage(), red);
    QMXAEntryViewController* entry = controller->entryViewController();
    EXPECT_TRUE(entry->showsReminderControls());
    EXPECT_EQ(entry->rootView()->reminderMessageTF()->text(), QStringLiteral("Write a line"));
    // Shown without the focus, it is an alert a screen reader says by its name.
    QAccessibleInterface* reminder = QAccessible::queryAccessibleInterface(controller->visibleQuickEntryWindow());
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->role(), QAccessible::AlertMessage);
    EXPECT_EQ(reminder->text(QAccessible::Name), QStringLiteral("Journal Reminder"));

    // Hidden first, because a request that finds the window shown leaves its mode as it is.
    controller->hideEntryWindow();
    controller->showEntryPopoverInMode(0, nullptr);
    QAccessibleInterface* quick = QAccessible::queryAccessibleInterface(controller->visibleQuickEntryWindow());
    ASSERT_NE(quick, nullptr);
    EXPECT_NE(quick->role(), QAccessible::AlertMessage) << "the quick entry the user asked for is a plain window";
    controller->hideEntryWindow();
    // The red icon belonged to the reminder; after a plain quick entry has been shown and hidden,
    // the black one must be back.
    EXPECT_EQ(controller->currentIcon().pixmap(22).toImage(), black);
    controller->statusItemClicked(Qt::ControlModifier);
    EXPECT_EQ(controller->currentMode(), 0) << "Ctrl alone is an ordinary click here";
}

TEST_F(StatusBarControllerTest, a_reminder_that_finds_the_quick_entry_shown_changes_neither_mode_nor_content)
{
    controller->showEntryPopoverInMode(0, nullptr);
    auto* quickEntry = controller->entryViewController()->quickEntryController();
    quickEntry->quickEntryView()->setEntryText(QStringLiteral("Busy writing"));
    // Comes while the quick entry is open, so it has to leave the writer's text and mode alone,
    // even though it names mode 1 and a reminder.
    controller->showEntryPopoverInMode(1, schedule->list.first());
    EXPECT_EQ(controller->currentMode(), 0);
    EXPECT_FALSE(controller->entryViewController()->showsReminderControls());
    EXPECT_TRUE(quickEntry->currentEntryText().contains(QStringLiteral("Busy writing")));
}

TEST_F(StatusBarControllerTest, opening_the_settings_menu_hides_the_quick_entry)
{
    controller->showEntryPopoverInMode(0, nullptr);
    // The menu's signals are sent by hand, so no real menu pops up and the test does not wait for
    // one to be closed.
    emit controller->settingsMenu()->aboutToShow();
    EXPECT_FALSE(controller->isShowingEntryPopover());
    EXPECT_TRUE(controller->isShowingContextualMenu());
    // Hiding the quick entry must not clear the highlight, which the open menu now holds until
    // aboutToHide.
    EXPECT_TRUE(controller->isHighlighted());
    emit controller->settingsMenu()->aboutToHide();
    EXPECT_FALSE(controller->isShowingContextualMenu());
    EXPECT_FALSE(controller->isHighlighted());
}

} // namespace
