// Several entries and an entry in a window of its own on an X server: three
// timeline rows chosen with real clicks show as cards in the detail column,
// a click on a card opens its entry's window beside the journal window, a
// click on Edit and typed keys edit it, closing the window keeps the text,
// and a double click on a row opens that entry's window too. The pictures
// go to docs/screenshots/panes/cards.png and entry-window.png. An entry open
// in its window and in the journal window is edited in turn in each, with a
// click on each window's Edit.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewController.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"
#include "Quillmark/Shell/QMXEntryWindow.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Windows/QMXWindowManager.h"
#include "Quillmark/Windows/QMXWindowPlacement.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;
using journalwindowtest::clickAt;
using journalwindowtest::clickOn;
using journalwindowtest::pressKeys;
using journalwindowtest::SharedStore;
using journalwindowtest::typeText;

namespace {

// The journal window of the manager, as in the application, so that an entry window opens
// beside it; shown and active. None when it would not show.
MainWindowController* showJournalWindow(QMXWindowManager& manager)
{
    // Comes before addMainWindowController, whose result has to be a QMXJournalWindow for this
    // helper to give back anything but null.
    QMXWindowWiring::install(manager);
    // The preferences are reached through one shared accessor, so a journal selection set earlier
    // in the same process could still hold here; nullopt clears it.
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    // The first callable always answers that the program is ready, and the second runs the block
    // it is handed at once, within the call, so nothing is put off until a later start-up step.
    manager.setReadiness({ [] { return true; }, [](std::function<void()> block) { block(); } });
    auto* journalWindow = dynamic_cast<QMXJournalWindow*>(manager.addMainWindowController());
    if (!journalWindow)
        return nullptr;
    MainWindowController& controller = *journalWindow->controller();
    controller.window()->setGeometry(20, 40, 860, 640);
    controller.showWindow();
    // A window that shows but does not become active also gives null. Both tests stop on null,
    // before any real click or key could land in another window.
    return showAndActivate(controller.window()) ? &controller : nullptr;
}

} // namespace

// Input travels through the X server and comes back as events, so each effect is awaited with
// waitUntil before the next step builds on it. The steps form a chain: the chosen rows make the
// cards, the middle card yields the entry window, and that window's editor changes the entry that
// is read at the end. An ASSERT guards each link that later lines need, while an EXPECT marks a
// check the rest can do without.
TEST(QMXSingleEntryWindowXvfb, chosen_rows_show_as_cards_and_a_card_opens_its_entry_window_to_edit)
{
    QM_REQUIRE_XVFB();
    // An entry window of an earlier test may have kept its frame; this one
    // checks the placement a first entry window gets.
    platform::WindowFrames::removeFrame(QMXWindowPlacement::singleEntryWindowFrameName());
    SharedStore store;
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    QList<QMEntry*> entries;
    const QStringList texts = {
        QStringLiteral("# Lighthouse keeper's log\nFog rolled in before noon and the horn sounded every thirty seconds "
                       "until the ferry was safely past the point."),
        QStringLiteral("# Market morning\nPears, bread and a jar of honey."),
        QStringLiteral("# Evening swim\nThe water was colder than it looked. We stayed in until the sun touched the "
                       "hills, then ran up the beach for towels."),
        QStringLiteral("# Letters\nWrote to Grandmother about the garden: the beans are up, the roses are not."),
    };
    // Each entry gets its own day and hour, from 2 July 08:15 for index 0 to 5 July 11:15 for
    // index 3. Distinct dates in a fixed UTC zone make the order by date the same on every
    // machine.
    for (int i = 0; i < texts.size(); ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
        entry->setJournal(journal);
        entry->setCreationDate(QDateTime(QDate(2024, 7, 2 + i), QTime(8 + i, 15), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(texts.at(i));
        entries.append(entry);
    }
    ASSERT_TRUE(store.context().save().ok());
    QMXWindowManager& manager = QMXWindowManager::shared();
    MainWindowController* shown = showJournalWindow(manager);
    ASSERT_TRUE(shown);
    MainWindowController& controller = *shown;
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXTimeLineViewController* timeline = nullptr;
    QMEntry* opened = entries.at(1);
    // The timeline is fetched again on each pass because it can still be null at first. A negative
    // row means that the model does not hold the entry yet.
    ASSERT_TRUE(waitUntil([&] {
        timeline = root->journalContents()->timeline();
        return timeline && timeline->model()->rowOfEntry(opened) >= 0;
    }));
    InteractionTableView* table = timeline->table();
    // The row's place is worked out anew at each call, so a layout that has changed since the last
    // click does no harm. visualRect answers in viewport coordinates, while the click needs screen
    // coordinates, hence mapToGlobal.
    const auto rowPoint = [&](QMEntry* entry) {
        const QRect row = table->visualRect(table->model()->index(timeline->model()->rowOfEntry(entry), 0));
        return table->viewport()->mapToGlobal(QPoint(row.left() + 60, row.center().y()));
    };

    // Three rows chosen with Ctrl held become cards side by side.
    ASSERT_TRUE(clickAt(rowPoint(entries.at(0))));
    // The click before this one had no modifier and so leaves a single row selected; each Ctrl
    // click adds one more, which makes exactly three.
    ASSERT_TRUE(clickAt(rowPoint(entries.at(1)), QStringLiteral("ctrl")));
    ASSERT_TRUE(clickAt(rowPoint(entries.at(2)), QStringLiteral("ctrl")));
    QMXDetailAreaViewController* detail = root->detailController();
    QMXMultipleEntryViewController* cards = detail->multipleEntryViewController();
    // The mode alone is not enough, as the sections may be filled later. The isEmpty test has to
    // stand before front(), which must not be called on an empty list.
    ASSERT_TRUE(waitUntil([&] {
        return detail->displayMode() == QMXDetailAreaMultipleEntries && !cards->sections().isEmpty()
            && cards->sections().front().entries.size() == 3;
    })) << "three chosen rows did not become cards";
    // The dates are 4, 3 and 2 July for indexes 2, 1 and 0. The entry in the middle is therefore
    // entries.at(1), the one held in `opened`, and the card at item 1 below relies on that.
    const QList<QMEntry*> newestFirst = { entries.at(2), entries.at(1), entries.at(0) };
    EXPECT_EQ(cards->sections().front().entries, newestFirst);
    QMXCollectionViewItem* card = nullptr;
    // The item is looked up on each pass, since it may not exist until the view has laid itself
    // out. The height test keeps the click and the picture from coming while the card is still a
    // sliver.
    ASSERT_TRUE(waitUntil([&] {
        card = cards->collectionView()->itemAtIndexPath(QMIndexPath::indexPathWithSection(0, 1));
        return card && card->view()->isVisible() && card->view()->height() > 40;
    })) << "no card on screen";
    const Screenshot cardShot
        = screenshotOfWindow(controller.window(), QStringLiteral("panes"), QStringLiteral("cards"));
    EXPECT_TRUE(cardShot.ok()) << cardShot.problem.toStdString();

    // A click on the middle card opens its entry in a window of its own.
    ASSERT_TRUE(clickOn(card->view()));
    QMXSingleEntryWindowController* entryWindow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto* managed = dynamic_cast<QMXEntryWindow*>(manager.existingWindowFor(opened));
        entryWindow = managed ? managed->controller() : nullptr;
        return entryWindow && entryWindow->windowIfLoaded() && entryWindow->windowIfLoaded()->isVisible();
    })) << "no window of its own for the double-clicked entry";
    platform::Window* window = entryWindow->windowIfLoaded();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Market morning"));
    // QRect::right() is x + width - 1, so with the geometry asked for above it is 20 + 860 - 1 =
    // 879, and the entry window has to begin at 879 or further right.
    EXPECT_GE(window->geometry().x(), controller.window()->geometry().right()) << "beside the journal window";
    ASSERT_TRUE(showAndActivate(window));

    QMXEntryDisplayViewController* display = entryWindow->rootViewController()->entryDisplayController();
    QMXEntryEditorView* editor = display->editController()->editorView();
    // The entry's text must have reached the editor before Edit is clicked; "honey" stands in its
    // last sentence.
    ASSERT_TRUE(waitUntil([&] { return editor->string().contains(QStringLiteral("honey")); }));
    ASSERT_TRUE(clickOn(display->editButton()));
    ASSERT_TRUE(waitUntil([&] { return display->displayMode() == QMXEntryDisplayModeEditing; }));
    // Typed keys go to whatever has the focus, so editing mode by itself is not enough: keys sent
    // before the text view has the focus would miss it.
    ASSERT_TRUE(waitUntil([&] { return editor->textView()->hasFocus(); }));
    // Puts the cursor behind "a jar of honey." so that the typed words are appended and do not
    // split the existing text.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(typeText(QStringLiteral(" Figs too.")));
    ASSERT_TRUE(waitUntil([&] { return editor->string().contains(QStringLiteral("Figs too")); }))
        << editor->string().toStdString() << " focus "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " active "
        << (QApplication::activeWindow() == window);
    const Screenshot shot = screenshotOfWindow(window, QStringLiteral("panes"), QStringLiteral("entry-window"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Closes the window straight after typing, with no click that ends editing first, so the text
    // found in the entry below has survived the close itself.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+w")));
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); })) << "Close did not close the entry window";
    ASSERT_TRUE(waitUntil([&] { return manager.existingWindowFor(opened) == nullptr; }));
    // Reads the entry and not the editor, whose window is gone by now. The text may arrive some
    // time after the close, hence the longer limit of 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return opened->markdownText().contains(QStringLiteral("Figs too")); }, 20000))
        << opened->markdownText().toStdString();
    EXPECT_TRUE(controller.window()->isVisible()) << "the journal window stays";

    // A double click on a timeline row opens that entry's window too.
    ASSERT_TRUE(showAndActivate(controller.window()));
    // This entry was neither among the three chosen rows nor opened before, so a window for it can
    // only come from this double click. The point is taken after the journal window is in front
    // again.
    const QPoint last = rowPoint(entries.at(3));
    ASSERT_TRUE(platform::uitest::pressAtWhenReady(last, { .count = 2 }));
    ASSERT_TRUE(waitUntil([&] {
        QMXManagedEntryWindow* window = manager.existingWindowFor(entries.at(3));
        return window && window->window() && window->window()->isVisible();
    })) << "a double click opened no window";

    controller.setSaveDefaultsOnClose(false);
    manager.removeAllControllers();
    // Objects given to deleteLater are destroyed here, while the store and its entries still
    // exist. `store` is a local declared before the windows are made, and it goes only when the
    // test returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Edit clicked in the window that is not active, while the other edits the same entry: each
// click begins editing there, and every word typed in either window is kept.
TEST(QMXSingleEntryWindowXvfb, an_entry_edited_in_turn_in_its_window_and_the_journal_window_keeps_every_word)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
    entry->setJournal(journal);
    entry->setMarkdownText(QStringLiteral("# Tide table\nLow water at noon."));
    ASSERT_TRUE(store.context().save().ok());
    QMXWindowManager& manager = QMXWindowManager::shared();
    MainWindowController* shown = showJournalWindow(manager);
    ASSERT_TRUE(shown);
    MainWindowController& controller = *shown;
    JournalWindowRootViewController* root = controller.rootViewController();
    // The selection is asked for again on each pass, in case the window is not yet ready to take
    // it. The journal window has to show the entry before the second window opens, so that both
    // panes hold the same one.
    ASSERT_TRUE(waitUntil([&] {
        root->selection()->selectEntry(entry);
        return root->entryDisplayController()->entry() == entry;
    }));
    ASSERT_TRUE(manager.showSinglePaneWindowForEntry(entry));
    QMXSingleEntryWindowController* entryWindow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto* managed = dynamic_cast<QMXEntryWindow*>(manager.existingWindowFor(entry));
        entryWindow = managed ? managed->controller() : nullptr;
        return entryWindow && entryWindow->windowIfLoaded() && entryWindow->windowIfLoaded()->isVisible();
    }));

    // The index is the `side` of the loop below: 0 is the entry's own window, 1 the journal
    // window.
    QMXEntryDisplayViewController* panes[]
        = { entryWindow->rootViewController()->entryDisplayController(), root->entryDisplayController() };
    QStringList typed;
    // Three rounds of two turns type window1, journal1, window2, journal2, window3 and journal3.
    // Editing is not ended between turns, so from the second turn on each click on Edit comes
    // while the other pane was the last one edited.
    for (int round = 1; round <= 3; ++round) {
        for (int side = 0; side < 2; ++side) {
            QMXEntryDisplayViewController* pane = panes[side];
            QMXEntryEditorView* editor = pane->editController()->editorView();
            // The round number makes each word unique, so the wait for it below cannot be met by a
            // word from an earlier round.
            const QString word = QStringLiteral("%1%2")
                                     .arg(side == 0 ? QStringLiteral("window") : QStringLiteral("journal"))
                                     .arg(round);
            SCOPED_TRACE(word.toStdString());
            ASSERT_TRUE(clickOn(pane->editButton()));
            // The window is not activated beforehand: the click on Edit alone has to bring the
            // focus into this editor.
            ASSERT_TRUE(waitUntil([&] { return editor->textView()->hasFocus(); }));
            ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
            // The leading space matches the join with spaces that builds `expected` after the
            // loop.
            ASSERT_TRUE(typeText(QLatin1Char(' ') + word));
            ASSERT_TRUE(waitUntil([&] { return editor->string().contains(word); }))
                << "the click on Edit began no editing: " << editor->string().toStdString();
            EXPECT_EQ(pane->displayMode(), QMXEntryDisplayModeEditing);
            typed.append(word);
        }
    }
    // The journal pane had the last turn and is still editing, so the same button now ends the
    // editing.
    ASSERT_TRUE(clickOn(panes[1]->editButton())) << "Done";
    const QString expected = typed.join(QLatin1Char(' '));
    ASSERT_TRUE(waitUntil(
        [&] {
            // The ending must be "window1 journal1 window2 journal2 window3 journal3", so a word
            // that is lost, doubled or out of order fails the test. The start shows that the first
            // text was not overwritten.
            const QString stored = entry->markdownText();
            return stored.startsWith(QStringLiteral("# Tide table\nLow water at noon")) && stored.endsWith(expected);
        },
        20000))
        << entry->markdownText().toStdString();

    controller.setSaveDefaultsOnClose(false);
    manager.removeAllControllers();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
