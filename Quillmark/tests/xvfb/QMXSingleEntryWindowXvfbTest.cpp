// An entry in a window of its own on an X server: a real double click on a
// timeline row opens the entry's window beside the journal window, a click
// on Edit and typed keys edit it, and closing the window keeps the text.
// The window goes to docs/screenshots/panes/entry-window.png.

#include "Quillmark/JournalWindowRootViewController.h"
#include "Quillmark/MainWindowController.h"
#include "Quillmark/QMXEntryDisplayViewController.h"
#include "Quillmark/QMXJournalContentsViewController.h"
#include "Quillmark/QMXSingleEntryRootViewController.h"
#include "Quillmark/QMXSingleEntryWindowController.h"
#include "Quillmark/QMXTimeLineViewController.h"
#include "Quillmark/QMXTimelineModel.h"
#include "Quillmark/QMXWindowManager.h"
#include "Quillmark/QuillmarkEntryWindow.h"
#include "Quillmark/QuillmarkJournalWindow.h"
#include "Quillmark/QuillmarkWindowWiring.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;
using journalwindowtest::clickOn;
using journalwindowtest::pressKeys;
using journalwindowtest::SharedStore;
using journalwindowtest::typeText;
using journalwindowtest::xdotool;

// Takes one entry through opening, editing and closing in its own window, with real mouse and key
// input against a shared store filled with three entries. The store is saved and the window
// manager wired and made ready before the journal window is asked for, and that window stays open
// throughout. Each input is followed by a wait for its visible effect, because xdotool's events
// arrive through the X server and are handled only as the event loop runs. The typed text is
// followed from the editor to the entry object after the window has closed.
TEST(QMXSingleEntryWindowXvfb, a_double_clicked_entry_opens_in_its_own_window_is_edited_and_closed)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    QList<QMEntry*> entries;
    const QStringList texts = { QStringLiteral("# Lighthouse keeper's log\nFog rolled in before noon."),
                                QStringLiteral("# Market morning\nPears, bread and a jar of honey."),
                                QStringLiteral("# Evening swim\nThe water was colder than it looked.") };
    for (int i = 0; i < texts.size(); ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
        entry->setJournal(journal);
        // Each entry gets its own day and hour: i = 0 is 2 July at 08:15, i = 1 is 3 July at
        // 09:15, i = 2 is 4 July at 10:15. UTC keeps the dates the same whatever the machine's
        // time zone.
        entry->setCreationDate(QDateTime(QDate(2024, 7, 2 + i), QTime(8 + i, 15), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(texts.at(i));
        entries.append(entry);
    }
    ASSERT_TRUE(store.context().save().ok());
    QMXWindowManager& manager = QMXWindowManager::shared();
    QuillmarkWindowWiring::install(manager);

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    // The first function answers that the program is ready and the second runs the block it is
    // handed at once, so the manager has no launch to wait for here.
    manager.setReadiness({ [] { return true; }, [](std::function<void()> block) { block(); } });
    // The journal window is the manager's, as in the application, so the
    // entry window opens beside it.
    auto* journalWindow = dynamic_cast<QuillmarkJournalWindow*>(manager.addMainWindowController());
    ASSERT_TRUE(journalWindow);
    MainWindowController& controller = *journalWindow->controller();
    // A fixed place near the left edge leaves room on the right. The window's right edge is 20 +
    // 860 - 1 = 879, which the entry window's x is compared with below.
    controller.window()->setGeometry(20, 40, 860, 640);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXTimeLineViewController* timeline = nullptr;
    QMEntry* opened = entries.at(1);
    // The timeline is fetched again at each look because it may not be there at first; a row below
    // 0 means that the model does not list the entry yet.
    ASSERT_TRUE(waitUntil([&] {
        timeline = root->journalContents()->timeline();
        return timeline && timeline->model()->rowOfEntry(opened) >= 0;
    }));
    InteractionTableView* table = timeline->table();
    // visualRect answers in the viewport's coordinates, so the point is mapped through the
    // viewport and not the table, whose frame or header would shift it.
    const QRect row = table->visualRect(table->model()->index(timeline->model()->rowOfEntry(opened), 0));
    const QPoint point = table->viewport()->mapToGlobal(QPoint(row.left() + 60, row.center().y()));
    // Two presses 80 ms apart in a single xdotool run, close enough together to count as one
    // double click.
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                          QString::number(point.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                          QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1") }));

    QMXSingleEntryWindowController* entryWindow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The manager is asked by entry, which also shows that the window is registered for this
        // entry. The controller may exist before its window is loaded and visible, so all three
        // are waited for.
        auto* managed = dynamic_cast<QuillmarkEntryWindow*>(manager.existingWindowFor(opened));
        entryWindow = managed ? managed->controller() : nullptr;
        return entryWindow && entryWindow->windowIfLoaded() && entryWindow->windowIfLoaded()->isVisible();
    })) << "no window of its own for the double-clicked entry";
    platform::Window* window = entryWindow->windowIfLoaded();
    // The title is the entry's first line without its heading mark.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Market morning"));
    EXPECT_GE(window->geometry().x(), controller.window()->geometry().right()) << "beside the journal window";
    ASSERT_TRUE(showAndActivate(window));

    QMXEntryDisplayViewController* display = entryWindow->rootViewController()->entryDisplayController();
    QMXEntryEditorView* editor = display->editController()->editorView();
    // The entry's text must be in the editor before editing starts; otherwise the keys could land
    // in an editor that is still empty.
    ASSERT_TRUE(waitUntil([&] { return editor->string().contains(QStringLiteral("honey")); }));
    ASSERT_TRUE(clickOn(display->editButton()));
    ASSERT_TRUE(waitUntil([&] { return display->displayMode() == QMXEntryDisplayModeEditing; }));
    // Editing mode and keyboard focus are waited for separately, since xdotool types into whatever
    // has the focus.
    ASSERT_TRUE(waitUntil([&] { return editor->textView()->hasFocus(); }));
    // Puts the caret after the last character, so the typed words follow "honey." and the existing
    // text stays whole.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(typeText(QStringLiteral(" Figs too.")));
    ASSERT_TRUE(waitUntil([&] { return editor->string().contains(QStringLiteral("Figs too")); }))
        << editor->string().toStdString() << " focus "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
        << " active " << (QApplication::activeWindow() == window);
    const Screenshot shot = screenshotOfWindow(window, QStringLiteral("panes"), QStringLiteral("entry-window"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+w")));
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); })) << "Close did not close the entry window";
    // A hidden window is not enough: the manager must also have let go of it, or a later lookup
    // for this entry would still find the closed one.
    ASSERT_TRUE(waitUntil([&] { return manager.existingWindowFor(opened) == nullptr; }));
    // The test saves nothing itself, so the words can reach the entry only through the program's
    // own handling of the edit and the close. This may come later than the close, hence the longer
    // limit.
    ASSERT_TRUE(waitUntil([&] { return opened->markdownText().contains(QStringLiteral("Figs too")); }, 20000))
        << opened->markdownText().toStdString();
    EXPECT_TRUE(controller.window()->isVisible()) << "the journal window stays";

    controller.setSaveDefaultsOnClose(false);
    // The controllers go while the store is still alive, as `store` is destroyed only at the end
    // of the test. Sending the deferred deletes now destroys objects waiting on deleteLater before
    // that happens, since no event loop runs afterwards to do it.
    manager.removeAllControllers();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
