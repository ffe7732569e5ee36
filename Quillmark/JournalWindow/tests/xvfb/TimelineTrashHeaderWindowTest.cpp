// On an X server: a journal window showing the Trash has the Trash header
// above its timeline; a real click on Empty Trash asks first, Cancel keeps
// the entries, Delete deletes them, and the store file no longer holds
// them; the review question leads to the feedback question; resting on
// an entry's date shows that day's count, and a click on that date, a
// button of its own, shows the day. Screenshots go to
// docs/screenshots/journal-window/.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/EntryEvents/QMXReviewPromptManager.h"
#include "Quillmark/DayView/QMXDayViewController.h"
#include "Quillmark/DayView/QMXIndividualDayViewController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/Timeline/QMXDaySummaryPopover.h"
#include "Quillmark/Timeline/QMXTimeLineDateButton.h"
#include "Quillmark/Timeline/QMXMainTimelineHeaderAlertView.h"
#include "Quillmark/Timeline/QMXTimeLineEntryView.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTrashHeaderView.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/EntryActions/QMXDeleteEntriesConfirmationAlert.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/dispatch/DispatchQueue.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace timeline_trash_header_window_test {

using journalwindowtest::SharedStore;

// How many of the entries the store file still holds.
int storedCount(const QStringList& uuids)
{
    // Opens the store file a second time, read only, through a model of its own. The count
    // therefore reflects what has been saved to disk, not what the shared model's context holds in
    // memory.
    auto opened = QMDataModel::prepareReadOnlyBaseContextWithStoreURL(QMDataModel::sharedDataModel()->storeURL());
    // No caller expects -1, so a store that cannot be opened fails the comparison instead of
    // passing for "0 left".
    if (!opened)
        return -1;
    const std::shared_ptr<QMDataModel> model = *opened;
    int found = 0;
    for (const QString& uuid : uuids)
        found += QMEntryQueries::entryForUUID(uuid, model->mainContext()) ? 1 : 0;
    // The lookups go through this model's main context, so the count has to be finished before the
    // model is torn down.
    model->tearDown();
    return found;
}

// The alert's button with that title, clicked for real.
bool clickAlertButton(QWidget* alert, const QString& title)
{
    // findChildren searches the whole widget tree under the alert, so it does not matter how
    // deeply the layout nests the button.
    for (QPushButton* button : alert->findChildren<QPushButton*>()) {
        // Button texts may carry a mnemonic mark: "&Cancel" has to match "Cancel". text() returns
        // a copy, so removing the mark leaves the button itself unchanged.
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == title)
            return journalwindowtest::clickOn(button);
    }
    return false;
}

// The alert is created by the window's own code, so the tests have no pointer to it and search by
// type. A hidden alert counts as gone even if the object still exists, which lets the same
// function serve both waits: non-null for "it asked", null for "it closed".
QMXDeleteEntriesConfirmationAlert* shownConfirmation()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* alert = qobject_cast<QMXDeleteEntriesConfirmationAlert*>(widget); alert && alert->isVisible())
            return alert;
    }
    return nullptr;
}

// The answers are checked against the store file as well as the window: three entries before,
// three after Cancel, none after Delete, and the one entry outside the Trash still there at the
// end.
TEST(TimelineTrashHeaderWindow, empty_trash_deletes_the_entries_after_the_confirmation)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    QMJournal* trash = QMJournal::trashJournalInContext(context);
    QStringList trashed;
    for (int i = 0; i < 3; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setCreationDate(QDateTime(QDate(2024, 5, 10 + i), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(QStringLiteral("# Old note %1\nNo longer needed.").arg(i));
        // Each entry is first saved in an ordinary journal and only then moved to the Trash. The
        // move is written by the next save: the first entry's by the second round, and the third's
        // by the save that follows the kept entry.
        ASSERT_TRUE(context.save().ok());
        entry->setJournal(trash);
        // UUIDs are kept instead of entry pointers because they stay usable after the entries are
        // deleted and can be looked up in the second model that storedCount opens.
        trashed.append(entry->uuid());
    }
    QMEntry* kept = QMEntry::insertInManagedObjectContext(&context);
    kept->setJournal(journal);
    kept->setMarkdownText(QStringLiteral("# Keep me"));
    ASSERT_TRUE(context.save().ok());
    const QString keptUUID = kept->uuid();
    // Proves that the entries reached the file. Without this, the later count of 0 could also mean
    // they were never written.
    ASSERT_EQ(storedCount(trashed), 3);

    // Clears the stored journal choice before the window is built, so a choice left in the
    // preferences does not decide what the timeline lists.
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    QWidget* window = controller.window();
    controller.showWindow();
    // Resized after the defaults are applied and the window is shown, so the fixed size is the one
    // that holds for the layout and the screenshots.
    window->resize(QMXMainWindowDefaultWidth, QMXMainWindowDefaultHeight);
    ASSERT_TRUE(showAndActivate(window));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXTimeLineViewController* timeline = root->journalContents()->timeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_FALSE(timeline->trashHeaderView()->isVisible()) << "no Trash header for a journal";

    // Changes the window's filter directly instead of clicking through the journal list; the
    // timeline and its header have to follow the criteria by themselves.
    root->filterController()->criteria()->setJournals(QSet<QMJournal*> { trash });
    QPushButton* empty = timeline->trashHeaderView()->emptyTrashButton();
    // Visible is not enough: a click on a disabled button does nothing, and the wait for the
    // confirmation would then run out.
    ASSERT_TRUE(waitUntil([&] { return empty->isVisible() && empty->isEnabled(); })) << "no Empty Trash button";
    // An expectation, not an assertion: a window that keeps changing spoils the picture, but the
    // checks after it can still run.
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot header
        = screenshotOfWindow(window, QStringLiteral("journal-window"), QStringLiteral("trash-header"));
    EXPECT_TRUE(header.ok()) << header.problem.toStdString();

    // Cancel keeps them.
    ASSERT_TRUE(journalwindowtest::clickOn(empty));
    ASSERT_TRUE(waitUntil([] { return shownConfirmation() != nullptr; })) << "Empty Trash did not ask";
    // Grabs the screen at the window's rectangle, so the alert lying over the window is in the
    // picture too.
    const Screenshot asked = saveScreenshot(grabScreenImage(window->frameGeometry()), QStringLiteral("journal-window"),
        QStringLiteral("trash-empty-confirmation"));
    EXPECT_TRUE(asked.ok()) << asked.problem.toStdString();
    // clickAlertButton uses the alert without a null check, so the wait for shownConfirmation()
    // has to succeed first.
    ASSERT_TRUE(clickAlertButton(shownConfirmation(), QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([] { return shownConfirmation() == nullptr; }));
    // Declining leaves no sign to wait for.
    testsupport::letTimePass(std::chrono::milliseconds(300));
    EXPECT_EQ(storedCount(trashed), 3) << "declining deleted something";

    // Delete deletes them.
    ASSERT_TRUE(journalwindowtest::clickOn(empty));
    ASSERT_TRUE(waitUntil([] { return shownConfirmation() != nullptr; }));
    // Takes the title from the alert class, so the test presses the right button even if its
    // wording changes.
    ASSERT_TRUE(clickAlertButton(shownConfirmation(), QMXDeleteEntriesConfirmationAlert::deletionActionTitle()));
    ASSERT_TRUE(waitUntil([&] { return root->filterController()->countOfResultsWithSections(false) == 0; }))
        << "the Trash still lists entries";
    EXPECT_TRUE(waitUntil([&] { return !empty->isEnabled(); })) << "the button stays enabled for an empty Trash";
    EXPECT_TRUE(waitUntil([&] { return timeline->emptyTimelineView()->isVisible(); }));
    EXPECT_EQ(timeline->placeholderTitleTextField()->text(), QStringLiteral("Empty"));
    // Read once, without waiting: by the time the list is empty the deletion must already be in
    // the file, so a save that came later would fail here.
    EXPECT_EQ(storedCount(trashed), 0) << "the store file still holds the trashed entries";
    EXPECT_EQ(storedCount({ keptUUID }), 1) << "an entry outside the Trash went too";
    const Screenshot emptied
        = screenshotOfWindow(window, QStringLiteral("journal-window"), QStringLiteral("trash-emptied"));
    EXPECT_TRUE(emptied.ok()) << emptied.problem.toStdString();
    controller.close();
    // Removes the saved frame once the window is closed, so the next window with this frame name
    // does not start from this one's size and position.
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
}

// Follows the two preference flags along with the strip. Review and feedback eligibility go from
// true and false to false and true after the first No, and both are false after the second.
TEST(TimelineHeaderAlertWindow, not_really_leads_to_the_feedback_question_and_no_thanks_closes_it)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
    entry->setMarkdownText(QStringLiteral("# A day"));
    ASSERT_TRUE(store.context().save().ok());
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    // Both flags start opposite to what is expected after the first No, so the later checks can
    // only pass if the click changed them.
    QMXPrefs::s().setIsEligibleForReviewPrompt(true);
    QMXPrefs::s().setIsEligibleForFeedbackPrompt(false);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    QWidget* window = controller.window();
    controller.showWindow();
    window->resize(QMXMainWindowDefaultWidth, QMXMainWindowDefaultHeight);
    ASSERT_TRUE(showAndActivate(window));
    QMXTimeLineViewController* timeline = controller.rootViewController()->journalContents()->timeline();
    QMXMainTimelineHeaderAlertView* strip = timeline->alertView();
    // Being eligible does not show the strip by itself; it appears only after the notification
    // below.
    EXPECT_FALSE(strip->isVisible()) << "a new user is asked nothing";

    // Posts the notification directly, so the test need not bring about the conditions under which
    // the question would normally come up.
    platform::NotificationCenter::defaultCenter().post(QMXShowReviewPromptNotificationName);
    ASSERT_TRUE(waitUntil([&] { return strip->isVisible(); }));
    EXPECT_EQ(strip->titleLabel()->text(), QStringLiteral("Enjoying Quillmark?"));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot shot
        = screenshotOfWindow(window, QStringLiteral("journal-window"), QStringLiteral("timeline-review-prompt"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(journalwindowtest::clickOn(strip->noButton()));
    // Waits for the title, not for visibility: the strip stays up while its question changes, so
    // isVisible() would be true at once and prove nothing.
    ASSERT_TRUE(waitUntil(
        [&] { return strip->titleLabel()->text() == QStringLiteral("Would you mind giving us some feedback?"); }));
    EXPECT_TRUE(strip->isVisible());
    EXPECT_FALSE(QMXPrefs::s().isEligibleForReviewPrompt());
    EXPECT_TRUE(QMXPrefs::s().isEligibleForFeedbackPrompt());
    // The same button answers both questions, so this click counts as a No to feedback only
    // because the new title has been waited for.
    ASSERT_TRUE(journalwindowtest::clickOn(strip->noButton()));
    ASSERT_TRUE(waitUntil([&] { return !strip->isVisible(); })) << "No, thanks left the question up";
    EXPECT_FALSE(QMXPrefs::s().isEligibleForFeedbackPrompt());
    controller.close();
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
}

// Two entries on 3 June, one on 1 June.
void fillTwoDays(QMManagedObjectContext& context)
{
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    // The dates are in the system's time zone so that they fall on the same local days on any
    // machine. Given in UTC, 18:30 on 3 June would be 00:30 on 4 June at UTC+6, and the two
    // entries could land on different days.
    const QList<QDateTime> dates = { QDateTime(QDate(2024, 6, 3), QTime(8, 0), QTimeZone::systemTimeZone()),
        QDateTime(QDate(2024, 6, 3), QTime(18, 30), QTimeZone::systemTimeZone()),
        QDateTime(QDate(2024, 6, 1), QTime(9, 0), QTimeZone::systemTimeZone()) };
    for (const QDateTime& date : dates) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setCreationDate(date, QTimeZone::systemTimeZone());
        entry->setMarkdownText(QStringLiteral("# %1").arg(date.toString(Qt::ISODate)));
    }
    // ASSERT_TRUE needs a function returning void, and it leaves only this helper; the calling
    // test carries on with its own checks.
    ASSERT_TRUE(context.save().ok());
}

// Needs a real pointer on a real screen: the summary has to appear from resting on the date alone,
// without a click, and go when the pointer moves on.
TEST(TimelineDaySummaryWindow, resting_on_a_date_shows_the_days_entries)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    fillTwoDays(store.context());
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    QWidget* window = controller.window();
    controller.showWindow();
    window->resize(QMXMainWindowDefaultWidth, QMXMainWindowDefaultHeight);
    ASSERT_TRUE(showAndActivate(window));
    QMXTimeLineViewController* timeline = controller.rootViewController()->journalContents()->timeline();
    // Four rows are the month row plus the three entries; before that, index(1) might not be the
    // expected entry yet.
    ASSERT_TRUE(waitUntil([&] { return timeline->model()->rowCount() >= 4; }));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    // Row 0 is the month; row 1 the evening entry of 3 June, which shows the date.
    QWidget* viewport = timeline->table()->viewport();
    const QRect row = timeline->table()->visualRect(timeline->model()->index(1));
    // The row and its date column are in the viewport's coordinates, while xdotool needs a
    // position on the screen.
    const QPoint onDate = viewport->mapToGlobal(QMXTimeLineEntryView::dateColumnRect(row).center().toPoint());
    // Puts the pointer 200 pixels below the date first, so the next move is a real motion onto it
    // wherever the pointer was before.
    ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(onDate.x()), QString::number(onDate.y() + 200) }));
    ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(onDate.x()), QString::number(onDate.y()) }));
    // The popover may not exist until it is first needed, so the pointer is tested before
    // isShown().
    ASSERT_TRUE(waitUntil([&] { return timeline->daySummaryPopover() && timeline->daySummaryPopover()->isShown(); }))
        << "no day summary on the date";
    // The 08:00 and 18:30 entries share 3 June; the one on 1 June must not be counted.
    EXPECT_EQ(timeline->daySummaryView()->entryCountTextField()->text(), QStringLiteral("2 Entries"));
    EXPECT_EQ(timeline->daySummaryView()->entriesDateTextField()->text(),
        QLocale().toString(QDate(2024, 6, 3), QLocale::LongFormat));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot shot = saveScreenshot(grabScreenImage(window->frameGeometry()), QStringLiteral("journal-window"),
        QStringLiteral("timeline-day-summary"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // Over the entry's text it goes away.
    const QPoint onText = viewport->mapToGlobal(QPoint(row.right() - 30, row.center().y()));
    ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(onText.x()), QString::number(onText.y()) }));
    EXPECT_TRUE(waitUntil([&] { return !timeline->daySummaryPopover()->isShown(); }));
    controller.close();
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
}

// Follows one click through three places: the button laid over the date, the day stored in the
// selection of the window's filter, and the page in the detail column.
TEST(TimelineDateButtonWindow, the_date_under_the_pointer_is_a_button_whose_click_shows_that_day)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    fillTwoDays(store.context());
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    QMXPrefs::s().setShowEntriesInDayView(true);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    QWidget* window = controller.window();
    controller.showWindow();
    window->resize(QMXMainWindowDefaultWidth, QMXMainWindowDefaultHeight);
    ASSERT_TRUE(showAndActivate(window));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXTimeLineViewController* timeline = root->journalContents()->timeline();
    ASSERT_TRUE(waitUntil([&] { return timeline->model()->rowCount() >= 4; }));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    // Row 1 is the evening entry of 3 June, which shows the date.
    QWidget* viewport = timeline->table()->viewport();
    const QRect row = timeline->table()->visualRect(timeline->model()->index(1));
    // Rounds outward to whole pixels. The button's geometry is compared with this rectangle, so it
    // must be rounded the same way and be in the viewport's coordinates.
    const QRect column = QMXTimeLineEntryView::dateColumnRect(row).toAlignedRect();
    const QPoint onDate = viewport->mapToGlobal(column.center());
    ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(onDate.x()), QString::number(onDate.y() + 200) }));
    ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(onDate.x()), QString::number(onDate.y()) }));
    ASSERT_TRUE(waitUntil([&] { return timeline->dateButton() && timeline->dateButton()->isVisible(); }))
        << "no button over the date under the pointer";
    QMXTimeLineDateButton* button = timeline->dateButton();
    EXPECT_EQ(button->geometry(), column);
    // The day number has two digits, hence "03 ". Noon keeps the sample time well away from
    // midnight, where a zone shift could change the weekday.
    EXPECT_EQ(button->accessibleName(),
        QStringLiteral("03 ")
            + QMXTimeLineEntryView::dayOfWeekFromDate(
                QDateTime(QDate(2024, 6, 3), QTime(12, 0)), QTimeZone::systemTimeZone()));
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Click to select all entries on this day"));
    // The button appears under a pointer that has already stopped, so being visible does not yet
    // mean that it knows it is hovered.
    ASSERT_TRUE(waitUntil([&] { return button->isHovered(); })) << "the button does not follow the pointer";
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot shot = saveScreenshot(grabScreenImage(window->frameGeometry()), QStringLiteral("journal-window"),
        QStringLiteral("timeline-date-button"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // A real click shows the day, with both of its entries, in the detail
    // column.
    // The pointer is on the date already: a move to where it is would wait
    // for a motion that never comes.
    ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("click"), QStringLiteral("1") }));
    // Reads the day from the selection that belongs to the window's filter, so this checks the
    // state behind the views before the detail column is looked at.
    const auto selection = QMFilteredEntriesSelection::selectionForFilter(*controller.filter());
    ASSERT_TRUE(selection);
    ASSERT_TRUE(waitUntil([&] {
        // Compared as a local date, because the entries were created in the system's time zone.
        return selection->dayViewDate() && selection->dayViewDate()->dateInLocalTimeZone().date() == QDate(2024, 6, 3);
    })) << "the click did not make 3 June the window's day";
    QMXDetailAreaViewController* detail = root->detailController();
    QMXIndividualDayViewController* page = detail->dayViewController()->individualDayVC();
    ASSERT_TRUE(waitUntil(
        [&] {
            // The order matters: daySummary() can be empty until the day has been built, so it is
            // tested before its entries are counted.
            return detail->displayMode() == QMXDetailAreaDay && page->daySummary()
                && page->daySummary()->entries.size() == 2;
        },
        10000))
        << "the day view does not show the day's two entries";

    // Away from the dates, no button is left over the list.
    const QPoint onText = viewport->mapToGlobal(QPoint(row.right() - 30, row.center().y()));
    ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(onText.x()), QString::number(onText.y()) }));
    EXPECT_TRUE(waitUntil([&] { return !button->isVisible(); }));
    controller.close();
    // A day build already running reads the store through the main queue.
    QDeadlineTimer grace(1500);
    // Runs both Qt's events and the main dispatch queue for 1.5 seconds after closing. The store
    // is a local of this test, so such work has to finish here, while the store still exists.
    while (!grace.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::DispatchQueue::drainMainQueue();
    }
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
}

} // namespace timeline_trash_header_window_test
