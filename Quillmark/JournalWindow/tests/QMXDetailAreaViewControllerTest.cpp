// The detail column and its entry display: which pane the selection shows,
// re-concealing, reading and editing, one pane editing an entry at a time,
// moving through the list, and the media download of the shown entry.

#include "JournalWindowTestSupport.h"

#include "Quillmark/DayView/QMXDayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/EntryActions/QMXPhotoDownloadPromptManager.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <QTabWidget>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace journalwindowtest;

using QMXDetailAreaViewControllerTest = JournalWindowFixture;

// Each step changes the shared selection, then checks both the mode and the visible tab. The steps
// run on one controller, so each starts from what the one before it left. The last step therefore
// proves that clearing the selection also leaves on-this-day mode.
TEST_F(QMXDetailAreaViewControllerTest, the_selection_chooses_the_pane)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    QMXDetailAreaViewController* detail = controller.detailController();
    const QMWallClockDate day(day2024(3, 2), QTimeZone::utc());
    struct Step {
        const char* name;
        std::function<void()> change;
        // Compared with both displayMode() and the tab index, so the values of the mode enum must
        // stay equal to the positions of the tabs. Reordering the tabs or the enum alone breaks
        // this test.
        int mode;
    };
    const QList<Step> steps = {
        { "nothing", [&] { selection().selectEntries({}); }, QMXDetailAreaJournalSummary },
        { "one", [&] { selection().selectEntry(workEntries.at(0)); }, QMXDetailAreaEntry },
        { "two",
            [&] {
                selection().selectEntries({ workEntries.at(0), workEntries.at(1) });
            },
            QMXDetailAreaMultipleEntries },
        { "a day", [&] { selection().setDayViewDate(day); }, QMXDetailAreaDay },
        { "on this day", [&] { selection().setOnThisDayDate(day); }, QMXDetailAreaOnThisDay },
        { "on this day with its entries",
            [&] {
                // The number of entries decides here, not the date: two entries given with a day
                // show the multiple-entries pane, while one entry given the same way in the next
                // step keeps the on-this-day pane.
                selection().selectEntriesForOnThisDay({ workEntries.at(0), workEntries.at(1) }, day);
            },
            QMXDetailAreaMultipleEntries },
        { "on this day with one entry", [&] { selection().selectEntriesForOnThisDay({ workEntries.at(0) }, day); },
            QMXDetailAreaOnThisDay },
        { "none again", [&] { selection().clearAllSelection(); }, QMXDetailAreaJournalSummary },
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(detail->displayMode(), step.mode) << step.name;
        auto* tabs = qobject_cast<QTabWidget*>(detail->view());
        // The mode checks above only record a failure and go on, so one bad step does not hide the
        // others. A missing tab widget has to stop the test, because the next line dereferences
        // it.
        ASSERT_TRUE(tabs);
        EXPECT_EQ(tabs->currentIndex(), step.mode) << step.name;
    }
    // The last step cleared the selection, so a day has to be set again before the day view can be
    // examined.
    selection().setDayViewDate(day);
    // The day view gets the day read in the system zone and names it.
    ASSERT_TRUE(detail->dayViewController()->currentDate());
    EXPECT_EQ(*detail->dayViewController()->currentDate(), day.dateIn(QTimeZone::systemTimeZone()));
    EXPECT_FALSE(detail->dayViewController()->headerDateLabel()->text().isEmpty()) << "the day is named";
}

// The same notification is posted twice with the same entry selected. Only the conceal value of
// the entry's journal changes in between, so that value is what decides whether the selection
// survives.
TEST_F(QMXDetailAreaViewControllerTest, re_concealing_clears_a_selection_of_concealed_entries_only)
{
    JournalWindowRootViewController& controller = makeRoot({ work, home });
    selection().selectEntry(homeEntry);
    platform::NotificationCenter::defaultCenter().post(shouldReconcealAllEntries);
    EXPECT_TRUE(selection().hasSelection());
    home->setConcealValue(true);
    platform::NotificationCenter::defaultCenter().post(shouldReconcealAllEntries);
    EXPECT_FALSE(selection().hasSelection());
    // With the selection gone the column falls back to the summary, as it does for an empty
    // selection.
    EXPECT_EQ(controller.detailController()->displayMode(), QMXDetailAreaJournalSummary);
}

TEST_F(QMXDetailAreaViewControllerTest, editing_needs_an_editable_entry)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    QMXEntryDisplayViewController* display = controller.entryDisplayController();
    // setDisplayMode is a request that can be refused, and the caller gets no error. The mode has
    // to be read back to learn whether editing began.
    display->setDisplayMode(QMXEntryDisplayModeEditing);
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeReading) << "no entry";
    EXPECT_FALSE(display->editButton()->isEnabled());

    selection().selectEntry(workEntries.at(0));
    EXPECT_TRUE(display->editButton()->isEnabled());
    // Toggling from reading enters editing, and the next toggle leaves it. The one button serves
    // both directions, which is why its text changes to Done in between.
    display->toggleDisplayMode();
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeEditing);
    EXPECT_EQ(display->editButton()->text(), QStringLiteral("Done"));
    display->toggleDisplayMode();
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeReading);

    // An entry in the Trash stays read-only.
    ASSERT_TRUE(workEntries.at(1)->moveToTrash());
    // The move to the Trash is saved and pending work is run first, so the display meets an entry
    // that is already trashed when it is given it.
    QMTestStore::save(context());
    settle();
    // Handed straight to the display instead of being selected, so the check does not depend on
    // how the selection treats a trashed entry.
    display->setEntry(workEntries.at(1));
    display->setDisplayMode(QMXEntryDisplayModeEditing);
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeReading);
}

// Both controllers work on one context, so their panes can hold the same entry. The notification
// is posted by hand with the second pane as its sender, and the uuid in its user info is what
// separates the two cases.
TEST_F(QMXDetailAreaViewControllerTest, another_pane_becoming_active_on_the_same_entry_ends_editing_here)
{
    JournalWindowRootViewController& first = makeRoot({ work });
    JournalWindowRootViewController second(&context());
    // The second window needs the home journal as well, because homeEntry is selected in it below.
    // The first window was made with the work journal alone.
    second.filterController()->criteria()->setJournals(QSet<QMJournal*> { work, home });
    second.view();
    settle();
    auto secondSelection = second.selection();

    // Puts the first pane into editing. The check after the first notification covers two things
    // at once: that editing began here, and that a uuid of another entry did not end it.
    first.handleEditForEntry(workEntries.at(0));
    secondSelection->selectEntry(homeEntry);
    QMXEntryDisplayViewController* other = second.entryDisplayController();
    // A pane on another entry leaves this one editing.
    platform::NotificationCenter::defaultCenter().post(
        QMXEditorDidBecomeActiveNotification, other, { { QMXEditorDidBecomeActiveEntryIDKey, homeEntry->uuid() } });
    EXPECT_EQ(first.entryDisplayController()->displayMode(), QMXEntryDisplayModeEditing);
    // The same entry made active elsewhere: back to reading.
    secondSelection->selectEntry(workEntries.at(0));
    platform::NotificationCenter::defaultCenter().post(QMXEditorDidBecomeActiveNotification, other,
        { { QMXEditorDidBecomeActiveEntryIDKey, workEntries.at(0)->uuid() } });
    EXPECT_EQ(first.entryDisplayController()->displayMode(), QMXEntryDisplayModeReading);
}

// Two windows on one entry, and Edit clicked in the one that is not active: the click can be
// handled before that window's activation, so it is the click that ends the other's editing.
TEST_F(QMXDetailAreaViewControllerTest, editing_here_takes_over_the_entry_from_the_pane_editing_it_with_its_text)
{
    JournalWindowRootViewController& first = makeRoot({ work });
    // Declared before the two windows and the guard. Locals are destroyed in reverse order, so the
    // guard runs first, then the windows go, and this controller goes last.
    JournalWindowRootViewController second(&context());
    second.filterController()->criteria()->setJournals(QSet<QMJournal*> { work, home });
    // An editor takes in changes from elsewhere only while it is in a shown window.
    platform::Window thereWindow;
    thereWindow.setContentViewController(&first);
    platform::Window hereWindow;
    hereWindow.setContentViewController(&second);
    // Qt deletes child widgets with their parent. Both views are taken out of their windows before
    // the windows are destroyed, so a window does not delete a view its controller still uses. The
    // guard also runs when an ASSERT returns early.
    const auto unparent = qScopeGuard([&] {
        thereWindow.setContentViewController(nullptr);
        first.view()->setParent(nullptr);
        hereWindow.setContentViewController(nullptr);
        second.view()->setParent(nullptr);
    });
    for (platform::Window* window : { &thereWindow, &hereWindow }) {
        window->resize(800, 500);
        window->show();
        // Focus and simulated keys below need windows that are really on screen, so the test stops
        // if one is not exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    QMEntry* entry = workEntries.at(0);
    selection().selectEntry(entry);
    second.selection()->selectEntry(entry);
    settle();
    QMXEntryDisplayViewController* there = first.entryDisplayController();
    QMXEntryDisplayViewController* here = second.entryDisplayController();

    there->toggleDisplayMode();
    ASSERT_EQ(there->displayMode(), QMXEntryDisplayModeEditing);
    QMXEntryEditorView& editor = *there->editController()->editorView();
    editor.textView()->setFocus();
    // A range of length 0 is a plain caret. At the end of "Work day 1" that is position 10, so the
    // typed words are appended.
    editor.textView()->setSelectedRange(platform::TextRange(editor.textStorage().length(), 0));
    QTest::keyClicks(editor.textView(), QStringLiteral(" typed there"));
    settle();

    // The test has not saved the words typed there itself. They must be in the entry and in this
    // pane's editor once the take-over has settled.
    here->toggleDisplayMode();
    settle();
    EXPECT_EQ(there->displayMode(), QMXEntryDisplayModeReading);
    EXPECT_EQ(here->displayMode(), QMXEntryDisplayModeEditing) << "the click on Edit was undone";
    // The first line may have become the entry's title ("# ") meanwhile.
    const auto storedWords
        = [entry] { return entry->markdownText().remove(QRegularExpression(QStringLiteral("^# "))); };
    // The expression has no multiline option, so only a "# " at the very start of the text is
    // removed. "# Work day 1 typed there" and "Work day 1 typed there" both pass.
    EXPECT_EQ(storedWords(), QStringLiteral("Work day 1 typed there"));
    QMXEntryEditorView& hereEditor = *here->editController()->editorView();
    EXPECT_EQ(hereEditor.textStorage().string(), QStringLiteral("Work day 1 typed there"));
    EXPECT_TRUE(hereEditor.textView()->isEditable());

    // What is typed here next is kept with what was typed there.
    hereEditor.textView()->setFocus();
    // The length is read again and now counts the words taken over: 10 + 12 puts the caret at 22,
    // behind "typed there". An editor still holding the old text would place it at 10.
    hereEditor.textView()->setSelectedRange(platform::TextRange(hereEditor.textStorage().length(), 0));
    QTest::keyClicks(hereEditor.textView(), QStringLiteral(" and here"));
    // Leaving editing is the only step between typing and the check of the stored text, so it has
    // to be enough to keep the words.
    here->toggleDisplayMode();
    settle();
    EXPECT_EQ(storedWords(), QStringLiteral("Work day 1 typed there and here"));
}

// The two directions differ at the ends of the list: next wraps around, previous does not.
TEST_F(QMXDetailAreaViewControllerTest, next_after_the_last_entry_is_the_first_and_previous_stays_on_the_first)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    QMXEntryDisplayViewController* display = controller.entryDisplayController();
    // Newest first: day 3, day 2, day 1.
    QMEntry* newest = workEntries.at(2);
    // The index in workEntries rises with the day while the list runs from newest to oldest, so
    // next walks the indexes 2, 1, 0 and then 2 again.
    QMEntry* oldest = workEntries.at(0);
    // With nothing selected, next does not pick the first entry of the list.
    display->moveToNextEntry();
    EXPECT_FALSE(selection().hasSelection()) << "nothing shown, nothing moves";

    selection().selectEntry(newest);
    display->moveToNextEntry();
    EXPECT_EQ(display->entry(), workEntries.at(1));
    display->moveToNextEntry();
    EXPECT_EQ(display->entry(), oldest);
    display->moveToNextEntry();
    EXPECT_EQ(display->entry(), newest) << "past the end: the first entry";
    display->moveToPreviousEntry();
    EXPECT_EQ(display->entry(), newest) << "before the first: stays";
}

TEST_F(QMXDetailAreaViewControllerTest, the_shown_entry_asks_for_its_media_and_the_editor_shows_the_download)
{
    // Only a synced journal's entries have media on the server.
    work->setSyncJournalID(QStringLiteral("J-WORK"));
    QMTestStore::save(context());
    QList<QMMediaDownloadRequest> requests;
    std::shared_ptr<QMNSProgress> progress = std::make_shared<QMNSProgress>(100);
    // The requester is static and is installed before the root is made, so a request sent while
    // the window is being built would be caught too. The lambda holds the two locals by reference:
    // changing progress later changes its answer, and it must be removed before they go out of
    // scope.
    QMXPhotoDownloadPromptManager::setMediaRequester([&](const QMMediaDownloadRequest& request) {
        requests.append(request);
        return progress;
    });
    JournalWindowRootViewController& controller = makeRoot({ work });
    QMXEntryDisplayViewController* display = controller.entryDisplayController();
    QMXEntryEditorView* editor = display->editController()->editorView();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(requests.isEmpty()) << "no entry shown, no media asked for";

    QMEntry* shown = workEntries.at(1);
    selection().selectEntry(shown);
    settle();
    ASSERT_FALSE(requests.isEmpty());
    // A reference into the list, good only until the next request is appended. It is not used
    // after the next entry is selected.
    const QMMediaDownloadRequest& asked = requests.last();
    // A missing value becomes an empty string and fails the comparison.
    EXPECT_EQ(asked.entryUUID.value_or(QString()), shown->uuid());
    EXPECT_EQ(asked.journalID.value_or(QString()), QStringLiteral("J-WORK"));
    EXPECT_EQ(asked.requestReason, QMMediaDownloadRequest::Reason::userRequest);
    EXPECT_EQ(editor->mediaDownloadProgress(), progress) << "the editor follows the download";

    // Without a running sync no download starts: the download of the entry
    // shown before does not stay on the editor.
    progress = nullptr;
    selection().selectEntry(workEntries.at(0));
    settle();
    EXPECT_EQ(requests.last().entryUUID.value_or(QString()), workEntries.at(0)->uuid());
    EXPECT_FALSE(editor->mediaDownloadProgress());
    // Replaces the lambda with an empty function, since the locals it refers to end with this
    // test.
    QMXPhotoDownloadPromptManager::setMediaRequester({});
}
