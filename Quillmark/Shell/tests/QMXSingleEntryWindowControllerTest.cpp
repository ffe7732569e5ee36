// An entry in a window of its own: its title, its date line, following and
// losing its entry, the frame every such window shares, and new entries
// made from it.

#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryToolbar.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowTitle.h"
#include "Quillmark/EntryDisplay/QMXVersionsPopover.h"
#include "Quillmark/Media/QMXMediaDataSource.h"
#include "Quillmark/Shell/QMXEntryWindow.h"
#include "Quillmark/Shell/QMXJournalWindowManagingAdapter.h"
#include "Quillmark/Windows/QMXWindowManager.h"
#include "Quillmark/Windows/QMXWindowPlacement.h"

#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/ModelExtensions/Debouncer.h"

#include "platform/ui/ResponderChain.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/FakeUiClock.h"
#include "platform/ui/testing/WindowTexts.h"

#include "core/foundation/Localization/QMTranslation.h"

#include <QTranslator>

#include <QTest>

using namespace journalwindowtest;

namespace {

TEST(QMXSingleEntryWindowTitleTest, the_title_is_at_most_five_words_of_the_first_line)
{
    struct Case {
        const char* name;
        QString title;
        QString expected;
    };
    // Words are counted, not characters between spaces. "Well, here we are: at last, home" is cut
    // after "at", its fifth word, and keeps the comma and colon before it; in "a b c d e! f" the
    // "!" comes after the fifth word and goes. A first line without a word gives an empty title
    // even when the second line has some.
    const QList<Case> cases = {
        { "six words", QStringLiteral("One two three four five six"), QStringLiteral("One two three four five") },
        { "punctuation between words stays", QStringLiteral("Well, here we are: at last, home"),
            QStringLiteral("Well, here we are: at") },
        { "two words then more lines", QStringLiteral("Morning walk\nThe river was high\nand cold"),
            QStringLiteral("Morning walk") },
        { "fewer than five", QStringLiteral("Just three words"), QStringLiteral("Just three words") },
        { "trailing punctuation after the fifth word is cut", QStringLiteral("a b c d e! f"),
            QStringLiteral("a b c d e") },
        { "leading spaces kept before the words", QStringLiteral("  Hello there"), QStringLiteral("  Hello there") },
        { "no word on the first line", QStringLiteral("--\nSecond line"), QString() },
        { "non-Latin words count alike", QStringLiteral("Привет мой друг как дела сегодня"),
            QStringLiteral("Привет мой друг как дела") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMXSingleEntryWindowTitle::firstWordsOfFirstLine(c.title), c.expected) << c.name;
}

TEST(QMXSingleEntryWindowTitleTest, an_empty_title_falls_back_to_the_date_then_untitled)
{
    const QDateTime date(QDate(2024, 3, 5), QTime(9, 41), QTimeZone::utc());
    // The expected text is made with a formatter in the same short styles instead of being written
    // out, because its form depends on the locale.
    QMLocalizedDateFormatter formatter;
    formatter.setDateStyle(QMLocalizedDateFormatter::Style::shortStyle);
    formatter.setTimeStyle(QMLocalizedDateFormatter::Style::shortStyle);
    EXPECT_EQ(QMXSingleEntryWindowTitle::titleFor(QString(), date), formatter.stringFromDate(date));
    // Guards the comparison above, which would also pass if both sides were empty.
    EXPECT_FALSE(formatter.stringFromDate(date).isEmpty());
    // A default QDateTime is invalid, so neither a title nor a date is left to show.
    EXPECT_EQ(QMXSingleEntryWindowTitle::titleFor(QString(), QDateTime()), QStringLiteral("Untitled Window"));
    EXPECT_EQ(QMXSingleEntryWindowTitle::titleFor(QStringLiteral("Hi"), date), QStringLiteral("Hi"));
}

// Opens controllers straight from their constructor, without a window manager, so a test can hold
// several windows for one entry. They share the fixture's fake clock, and delayed work runs only
// when a test advances it.
class QMXSingleEntryWindowControllerTest : public JournalWindowFixture {
protected:
    void SetUp() override
    {
        JournalWindowFixture::SetUp();
        // The frame is stored under one name for all entry windows and outside the fixture, so one
        // left by an earlier test would set the size of the first window here.
        platform::WindowFrames::removeFrame(QMXWindowPlacement::singleEntryWindowFrameName());
    }
    void TearDown() override
    {
        // The controllers go first, while the entries they show still exist; the base fixture is
        // torn down last.
        controllers.clear();
        platform::WindowFrames::removeFrame(QMXWindowPlacement::singleEntryWindowFrameName());
        JournalWindowFixture::TearDown();
    }
    // The returned reference stays valid when later calls grow the vector, since the vector holds
    // pointers and the controllers themselves don't move.
    QMXSingleEntryWindowController& open(QMEntry* entry)
    {
        controllers.push_back(std::make_unique<QMXSingleEntryWindowController>(&locking, entry, clock));
        return *controllers.back();
    }
    // Windows let go are deleted later; none may outlive the test's store.
    static void releaseWindows()
    {
        settle();
        // Qt doesn't run deferred deletions in every pass over its events. Asking for that event
        // type by name forces those that are pending to happen now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool isOpen(QMXSingleEntryWindowController& controller)
    {
        // A controller whose window was never loaded counts as closed, so a null window isn't an
        // error here.
        return controller.windowIfLoaded() && controller.windowIfLoaded()->isVisible();
    }

    // Members are destroyed in reverse order, so `locking` and `clock`, which the controllers are
    // given, must stay declared above `controllers`.
    QMXAppLockingManager locking;
    platform::uitest::FakeUiClock clock;
    std::vector<std::unique_ptr<QMXSingleEntryWindowController>> controllers;
};

TEST_F(QMXSingleEntryWindowControllerTest, the_window_shows_its_entry_titled_and_dated)
{
    QMEntry* entry = workEntries.at(0);
    // The first line has eight words, so the title checked below is cut to "A walk along the old".
    entry->setMarkdownText(QStringLiteral("A walk along the old canal towpath\nMore later"));
    QMTestStore::save(context());
    QMXSingleEntryWindowController& controller = open(entry);

    platform::Window* window = controller.windowIfLoaded();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("A walk along the old"));
    EXPECT_EQ(window->minimumSize(), QSize(QMXSingleEntryWindowMinimumWidth, QMXSingleEntryWindowMinimumHeight));
    ASSERT_TRUE(controller.rootViewController());
    EXPECT_EQ(controller.rootViewController()->entryDisplayController()->entry(), entry);
    EXPECT_EQ(controller.displayMode(), QMXEntryDisplayModeReading);
    ClickableTextField* line = controller.toolbar()->metadataLabel();
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->text().isEmpty());
    // The locale decides whether the year has two or four digits, so either is accepted.
    EXPECT_TRUE(line->text().contains(QStringLiteral("2024")) || line->text().contains(QStringLiteral("24")))
        << line->text().toStdString();

    controller.setDisplayMode(QMXEntryDisplayModeEditing);
    EXPECT_EQ(controller.displayMode(), QMXEntryDisplayModeEditing);
}

TEST_F(QMXSingleEntryWindowControllerTest, a_translation_reaches_every_text_of_the_window)
{
    // The pseudo-translation marks every text the sources wrap with "⟦…⟧".
    const std::unique_ptr<QTranslator> pseudo
        = QMLoadTranslations(QStringLiteral(QM_PSEUDO_TRANSLATION_DIR), QLocale(QLocale::Esperanto));
    ASSERT_NE(pseudo, nullptr);
    // The translator has to be in place before the window is opened, because texts fetched while
    // the window is built would otherwise keep their source wording.
    QCoreApplication::installTranslator(pseudo.get());
    QMEntry* entry = workEntries.at(0);
    entry->setMarkdownText(QStringLiteral("Canal walk\nMore later"));
    QMTestStore::save(context());
    QMXSingleEntryWindowController& controller = open(entry);
    platform::Window* window = controller.windowIfLoaded();
    // Findings are collected and judged only after the translator has been removed. A fatal check
    // in between would return early and skip the removal, which is also why the window is tested
    // with a plain `if` first.
    QStringList untranslated;
    QStringList modes;
    if (window) {
        window->show();
        settle();
        // The entry's own texts, its journal, and the date line the locale writes.
        const QStringList entryTexts { "Canal walk", "Canal walk More later", "Work", "Quillmark",
            controller.toolbar()->metadataLabel()->text() };
        // Both modes are searched because each can show texts the other doesn't. A text found in
        // both is listed once.
        for (const QMXEntryDisplayMode mode : { QMXEntryDisplayModeReading, QMXEntryDisplayModeEditing }) {
            controller.setDisplayMode(mode);
            settle();
            // 0x27e6 is the opening "⟦" of the pseudo-translation. A text without it is reported
            // unless it is among the entry's own texts, which no translator should touch.
            for (const QString& text : platform::uitest::untranslatedTextsOf(window, QChar(0x27e6), entryTexts)) {
                if (!untranslated.contains(text))
                    untranslated.append(text);
            }
        }
    }
    QCoreApplication::removeTranslator(pseudo.get());
    ASSERT_TRUE(window);
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " texts pass no translator:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

TEST_F(QMXSingleEntryWindowControllerTest, title_changes_wait_a_second_after_the_last_change)
{
    QMEntry* entry = workEntries.at(0);
    QMXSingleEntryWindowController& controller = open(entry);
    controller.showWindow();
    const QString before = controller.windowIfLoaded()->windowTitle();

    entry->setMarkdownText(QStringLiteral("First change"));
    QMTestStore::save(context());
    // The change has to reach the controller before the clock moves; otherwise the wait would
    // start too late and the times below would not add up.
    settle();
    clock.advance(std::chrono::milliseconds(600));
    entry->setMarkdownText(QStringLiteral("Second change here"));
    QMTestStore::save(context());
    settle();
    // The fake clock now stands 1200 ms after the first change but only 600 ms after the second. A
    // wait that wasn't restarted would have ended at 1000 ms and changed the title already.
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(controller.windowIfLoaded()->windowTitle(), before) << "the second change restarted the wait";
    // The last 400 ms complete the full second after the second change, and the title skips "First
    // change" altogether.
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(controller.windowIfLoaded()->windowTitle(), QStringLiteral("Second change here"));
}

TEST_F(QMXSingleEntryWindowControllerTest, entry_changes_schedule_the_title_through_its_one_second_debouncer)
{
    QMEntry* entry = workEntries.at(0);
    QMXSingleEntryWindowController& controller = open(entry);
    controller.showWindow();
    Debouncer& debouncer = controller.saveDebouncer();
    // Compares addresses: a getter that made a new debouncer on each call would lose the pending
    // update.
    EXPECT_EQ(&controller.saveDebouncer(), &debouncer) << "one debouncer for the window's life";
    EXPECT_EQ(debouncer.interval(), 1.0);
    EXPECT_EQ(debouncer.dispatchQueue(), platform::DispatchQueue::main());
    // Opening and showing the window must not schedule a title update, or the pending state
    // checked after the change would prove nothing.
    EXPECT_FALSE(debouncer.isPending());

    entry->setMarkdownText(QStringLiteral("A changed title"));
    QMTestStore::save(context());
    settle();
    EXPECT_TRUE(debouncer.isPending()) << "the change went past the debouncer";
    // Exactly one timer waits on the fake clock, so the title has no second timer beside the
    // debouncer's.
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(QMXSingleEntryWindowController::titleUpdateDelay);
    EXPECT_FALSE(debouncer.isPending());
    EXPECT_EQ(controller.windowIfLoaded()->windowTitle(), QStringLiteral("A changed title"));
}

TEST_F(QMXSingleEntryWindowControllerTest, a_new_creation_date_refreshes_the_date_line)
{
    QMEntry* entry = workEntries.at(0);
    QMXSingleEntryWindowController& controller = open(entry);
    controller.showWindow();
    const QString before = controller.toolbar()->metadataLabel()->text();
    // The date lies far enough from the turn of the year that it reads as 2019 in every time zone.
    entry->setCreationDate(QDateTime(QDate(2019, 11, 23), QTime(18, 5), QTimeZone::utc()), QTimeZone::utc());
    QMTestStore::save(context());
    settle();
    const QString after = controller.toolbar()->metadataLabel()->text();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains(QStringLiteral("2019"))) << after.toStdString();
}

TEST_F(QMXSingleEntryWindowControllerTest, deleting_the_entry_closes_the_window)
{
    QMEntry* entry = workEntries.at(0);
    QMXSingleEntryWindowController& controller = open(entry);
    controller.showWindow();
    ASSERT_TRUE(isOpen(controller));
    context().deleteObject(entry);
    QMTestStore::save(context());
    // The window closes in answer to the saved deletion, which is delivered through the event
    // loop. `entry` must not be used after this point.
    settle();
    EXPECT_FALSE(isOpen(controller));
}

TEST_F(QMXSingleEntryWindowControllerTest, the_trash_keeps_the_window_and_a_restore_closes_one_opened_from_it)
{
    // Two windows show the same entry and differ only in when they were opened: `kept` before the
    // entry went to the Trash, `fromTrash` after. That state, remembered at opening, decides which
    // one a restore closes.
    QMEntry* trashed = workEntries.at(0);
    QMXSingleEntryWindowController& kept = open(trashed);
    kept.showWindow();
    ASSERT_TRUE(trashed->moveToTrash());
    QMTestStore::save(context());
    settle();
    EXPECT_TRUE(isOpen(kept)) << "an entry moved into the Trash keeps its window";

    QMXSingleEntryWindowController& fromTrash = open(trashed);
    fromTrash.showWindow();
    EXPECT_TRUE(fromTrash.entryWasInTrash());
    // An edit makes the entry report a change just as a restore does, so the controller has to
    // look at whether the entry has left the Trash, not merely at the fact that it changed.
    trashed->setMarkdownText(QStringLiteral("Edited in the Trash"));
    QMTestStore::save(context());
    settle();
    EXPECT_TRUE(isOpen(fromTrash)) << "a change inside the Trash is not a restore";

    ASSERT_TRUE(trashed->restoreFromTrash());
    QMTestStore::save(context());
    settle();
    EXPECT_FALSE(isOpen(fromTrash)) << "restored elsewhere: its Trash window closes";
    EXPECT_TRUE(isOpen(kept)) << "a window opened outside the Trash stays";
}

TEST_F(QMXSingleEntryWindowControllerTest, entry_windows_share_one_stored_frame_unless_told_not_to)
{
    QMXSingleEntryWindowController& first = open(workEntries.at(0));
    first.showWindow();
    settle();
    // A size of its own, unlike the 300 by 250 used further down, so the stored frame shows which
    // window wrote it last.
    first.windowIfLoaded()->setGeometry(QRect(60, 70, 390, 410));
    settle();
    std::optional<QRect> stored = platform::WindowFrames::storedFrame(QMXWindowPlacement::singleEntryWindowFrameName());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), QSize(390, 410));

    QMXSingleEntryWindowController& second = open(workEntries.at(1));
    // The second window hasn't been shown yet, so 390 by 410 is the size it would take over, not
    // one it already has.
    EXPECT_EQ(QMXWindowPlacement::preferredEntryWindowSize(second, first.windowIfLoaded()), QSize(390, 410));

    QMXSingleEntryWindowController& unsaved = open(workEntries.at(2));
    // Set before the window is shown, so that neither showing, resizing nor closing it can store a
    // frame.
    unsaved.setShouldSaveFrame(false);
    unsaved.showWindow();
    settle();
    unsaved.windowIfLoaded()->setGeometry(QRect(80, 90, 300, 250));
    settle();
    // Closing is part of the check, as a frame could be written at that moment as well as on a
    // resize.
    unsaved.close();
    settle();
    stored = platform::WindowFrames::storedFrame(QMXWindowPlacement::singleEntryWindowFrameName());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), QSize(390, 410)) << "a window told not to save leaves the stored frame alone";
}

TEST_F(QMXSingleEntryWindowControllerTest, a_new_entry_goes_to_the_journal_and_opens_editing_in_its_own_window)
{
    // The controller opens the new entry's window through the shared manager, so the factory has
    // to be installed there; a manager local to the test would not see the window.
    QMXWindowManager& manager = QMXWindowManager::shared();
    manager.setEntryWindowFactory([](QMXAppLockingManager* lockingManager, QMEntry* entry) {
        return std::make_unique<QMXEntryWindow>(lockingManager, entry);
    });
    QMXManagedEntryWindow* opened = manager.showSinglePaneWindowForEntry(homeEntry);
    ASSERT_TRUE(opened);
    auto* controller = dynamic_cast<QMXEntryWindow*>(opened)->controller();
    // Windows are counted relative to this number, so the check doesn't depend on how many the
    // shared manager holds.
    const int windowsBefore = manager.windowControllerCount();

    controller->handleNewEntry();
    ASSERT_EQ(manager.windowControllerCount(), windowsBefore + 1);
    QMXManagedEntryWindow* made = manager.entryWindowControllers().last();
    ASSERT_NE(made->entry(), homeEntry);
    EXPECT_EQ(made->entry()->journal(), home);
    // An object has a temporary ID until its first save, so a permanent one shows that the new
    // entry was stored and not just inserted.
    EXPECT_FALSE(made->entry()->objectID().isTemporaryID()) << "saved";
    auto* madeController = dynamic_cast<QMXEntryWindow*>(made)->controller();
    EXPECT_EQ(madeController->displayMode(), QMXEntryDisplayModeEditing);
    EXPECT_EQ(controller->displayMode(), QMXEntryDisplayModeReading) << "the first window keeps reading";

    // The shared manager outlives the test. Its windows and its factory are cleared here so the
    // next test starts without them, and the windows are then really deleted while the store still
    // exists.
    manager.removeAllControllers();
    manager.setEntryWindowFactory({});
    releaseWindows();
}

} // namespace

namespace {

TEST_F(QMXSingleEntryWindowControllerTest, journal_windows_open_entry_windows_in_the_mode_they_ask)
{
    // A manager of the test's own is enough here because the adapter is handed the manager it
    // should use. It ends with the test, so its factory needs no reset.
    QMXWindowManager manager(&locking);
    manager.setEntryWindowFactory([](QMXAppLockingManager* lockingManager, QMEntry* entry) {
        return std::make_unique<QMXEntryWindow>(lockingManager, entry);
    });
    QMXJournalWindowManagingAdapter managing(manager);
    ASSERT_TRUE(managing.showSinglePaneWindowForEntry(workEntries.at(0), QMXEntryDisplayModeEditing));
    auto* editing = dynamic_cast<QMXEntryWindow*>(manager.existingWindowFor(workEntries.at(0)));
    ASSERT_TRUE(editing);
    EXPECT_EQ(editing->controller()->displayMode(), QMXEntryDisplayModeEditing);
    EXPECT_TRUE(editing->window()->isVisible());

    ASSERT_TRUE(managing.showSinglePaneWindowForEntry(workEntries.at(1), QMXEntryDisplayModeReading));
    auto* reading = dynamic_cast<QMXEntryWindow*>(manager.existingWindowFor(workEntries.at(1)));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->controller()->displayMode(), QMXEntryDisplayModeReading);
    // Only the horizontal position is compared: the second window stands one cascade offset to the
    // right of the first.
    EXPECT_EQ(reading->window()->geometry().x(), editing->window()->geometry().x() + QMXWindowPlacement::cascadeOffset)
        << "cascaded from the last window";

    // Asking again for the first entry succeeds with the window it already has, so the count stays
    // at two instead of rising to three.
    ASSERT_TRUE(managing.showSinglePaneWindowForEntry(workEntries.at(0), QMXEntryDisplayModeEditing));
    EXPECT_EQ(manager.entryWindowControllers().size(), 2) << "an entry has one window";
    // Without an entry there is nothing to show, and the answer is false.
    EXPECT_FALSE(managing.showSinglePaneWindowForEntry(nullptr, QMXEntryDisplayModeReading));
    manager.removeAllControllers();
    releaseWindows();
}

} // namespace

namespace {

TEST_F(QMXSingleEntryWindowControllerTest, show_versions_from_the_window_opens_only_for_an_entry_with_a_history)
{
    const QString action = QStringLiteral("handleShowVersions:");
    QMEntry* entry = workEntries.at(0);
    ASSERT_FALSE(entry->uuid().isEmpty());
    QMXSingleEntryWindowController& controller = open(entry);
    controller.showWindow();
    settle();
    platform::Window* window = controller.windowIfLoaded();
    QMXEntryDisplayViewController* pane = controller.rootViewController()->entryDisplayController();
    QWidget* anchor = controller.toolbar()->metadataLabel();
    // Sent from the window itself (the toolbar, the menu) the command must
    // reach the window's controller, which is outside the pane's chain.
    ASSERT_EQ(platform::ResponderChain::targetForAction(window, action), &controller);
    // Window controller and pane are asked separately because either can be the one to enable the
    // command, depending on where it is sent from. The two must agree.
    platform::Responder* responder = platform::ResponderChain::responderFor(&controller);
    platform::Responder* paneResponder = platform::ResponderChain::responderFor(pane);

    // An entry of a journal that is not synced has no history.
    EXPECT_FALSE(responder->validateAction(action, nullptr));
    EXPECT_FALSE(paneResponder->validateAction(action, nullptr));
    // True here means only that something in the chain took the command. Although validation
    // refuses it, it can still be sent, and then it must open nothing, as the next check shows.
    EXPECT_TRUE(platform::ResponderChain::tryToPerform(window, action, platform::ActionSender(anchor)));
    EXPECT_EQ(pane->versionsPopover(), nullptr);

    // Giving the journal a sync ID is the only change between the refused and the accepted
    // command, so it is what gives the entry a history.
    work->setSyncJournalID(QStringLiteral("J1"));
    QMTestStore::save(context());
    EXPECT_TRUE(responder->validateAction(action, nullptr));
    EXPECT_TRUE(paneResponder->validateAction(action, nullptr));
    // Starts from editing on purpose: the window opens in reading mode, so without this the check
    // for reading mode below would pass even if the command never switched it.
    controller.setDisplayMode(QMXEntryDisplayModeEditing);
    EXPECT_TRUE(platform::ResponderChain::tryToPerform(window, action, platform::ActionSender(anchor)));
    settle();
    QMXVersionsPopover* popover = pane->versionsPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isShown());
    EXPECT_EQ(controller.displayMode(), QMXEntryDisplayModeReading) << "revisions are shown read-only";
    popover->close();
    settle();
    // Closing the popover without choosing a revision leaves the pane on the current entry.
    EXPECT_EQ(pane->entry(), entry);
    controller.close();
    releaseWindows();
}

TEST_F(QMXSingleEntryWindowControllerTest, a_double_click_in_the_media_grid_scrolls_the_opened_window_to_the_photo)
{
    QMEntry* entry = workEntries.at(0);
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
    photo->setEntry(entry);
    ASSERT_TRUE(photo->importPhotoData(phototest::encodedImage(phototest::bandedImage(240, 160), "PNG")).ok());
    QStringList lines;
    // Eighty lines before the photo push it below the visible part, so it can come into view only
    // by scrolling.
    for (int line = 1; line <= 80; ++line)
        lines << QStringLiteral("Line %1 of the long walk").arg(line);
    // The text refers to the photo by its own URL, which is how the editor finds the attachment to
    // show at that place. The photo must therefore exist before the text is built.
    entry->setMarkdownText(
        lines.join(QLatin1Char('\n')) + QStringLiteral("\n![](%1)\nThe end").arg(photo->momentURL().toString()));
    QMTestStore::save(context());

    // The data source is given no manager, and the window it opens is looked up in the shared one,
    // so the factory is installed there.
    QMXWindowManager& manager = QMXWindowManager::shared();
    manager.setEntryWindowFactory([](QMXAppLockingManager* lockingManager, QMEntry* shown) {
        return std::make_unique<QMXEntryWindow>(lockingManager, shown);
    });
    // The grid's own answer to a double click, without a grid around it.
    QMXMediaDataSource source(QMFilteredEntriesResultsController::create(&context()), nullptr);
    source.didDoubleClickMediaCellWithAttachment(photo);
    auto* opened = dynamic_cast<QMXEntryWindow*>(manager.existingWindowFor(entry));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->window()->isVisible());
    QMXEntryEditorView* editor
        = opened->controller()->rootViewController()->entryDisplayController()->editController()->editorView();
    // The scroll starts on the next turn; its animation runs on the test's clock.
    editor->setClock(&clock);
    // The gallery is built as the event loop runs, so this waits in real time, up to five seconds.
    // The fake clock drives the scroll animation, not this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->visualMediaGroupViews().isEmpty(); }, 5000));
    ASSERT_EQ(editor->visualMediaGroupViews().size(), 1);
    // The first settle lets the scroll begin, the two seconds on the fake clock carry its
    // animation to the end, and the second settle applies the result. Advancing first would move
    // the clock before there was an animation.
    const auto finishScroll = [&] {
        settle();
        clock.advance(std::chrono::seconds(2));
        settle();
    };
    finishScroll();
    QWidget* gallery = editor->visualMediaGroupViews().first();
    QWidget* viewport = editor->textView()->viewport();
    // The gallery's corner is mapped into the viewport's coordinates, so the overlap reflects the
    // current scroll position. Partial visibility is enough.
    const auto galleryShown
        = [&] { return viewport->rect().intersects(QRect(gallery->mapTo(viewport, QPoint()), gallery->size())); };
    EXPECT_TRUE(galleryShown()) << "gallery at " << gallery->mapTo(viewport, QPoint()).y();
    // Rules out that the photo was in view from the start: the text must have moved away from its
    // top.
    EXPECT_GT(editor->textView()->contentOffset().y(), 0);

    // Back at the top, the same command from the window does it again.
    editor->scrollContentOrigin(QPointF(0, 0), false);
    // Confirms that the photo is out of view again; otherwise the second scroll could do nothing
    // and still pass.
    ASSERT_FALSE(galleryShown()) << "eighty lines push the photo out of view";
    // The sender carries the photo as a QMAttachment pointer. The template argument is written out
    // because it would otherwise be deduced as QMPhoto, a different value type.
    EXPECT_TRUE(platform::ResponderChain::tryToPerform(opened->window(), QStringLiteral("scrollToAttachment:"),
        platform::ActionSender::withValue<QMAttachment*>(photo)));
    finishScroll();
    EXPECT_TRUE(galleryShown());

    // The window goes before the test's store does.
    QPointer<QMXSingleEntryWindowController> controller(opened->controller());
    manager.removeAllControllers();
    manager.setEntryWindowFactory({});
    (void)QTest::qWaitFor(
        [&] {
            // Repeated on each turn because deleting one object can post the deletion of another,
            // so a single pass may not be enough.
            releaseWindows();
            return !controller;
        },
        5000);
    EXPECT_FALSE(controller);
}

} // namespace
