// A journal window on an X server: an entry selected through the window's
// selection is read in the detail column, a real click on Edit and typed
// keys edit it, and the editor's own save stores the text. The screenshots
// go to docs/screenshots/main-window/. An entry selected for reading and
// one opened for editing show their starts, not their ends.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// Folder name shared by the screenshots of both tests.
const QString screenshotArea = QStringLiteral("main-window");

using journalwindowtest::clickOn;
using journalwindowtest::pressKeys;
using journalwindowtest::SharedStore;
using journalwindowtest::typeText;

} // namespace

// Follows one entry from the store to the reading pane, through the editor and back to the store,
// with no explicit save after the typing.
TEST(MainWindowControllerWindow, an_entry_is_read_then_edited_and_the_editor_saves_it)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
    entry->setJournal(journal);
    entry->setMarkdownText(QStringLiteral("# Harbour walk\nThe tide was out and the boats lay on the mud."));
    // Saved before the window opens, so the later wait on hasChanges() starts from a context with
    // nothing pending.
    ASSERT_TRUE(store.context().save().ok());
    const QString uuid = entry->uuid();

    // No journal choice from an earlier test may carry over into this window.
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.window()->resize(1100, 680);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));

    JournalWindowRootViewController* root = controller.rootViewController();
    // Looked up by the window's own filter, so that selecting here acts on the selection the
    // window follows.
    auto selection = QMFilteredEntriesSelection::selectionForFilter(*controller.filter());
    ASSERT_TRUE(selection);
    selection->selectEntry(entry);
    QMXEntryDisplayViewController* display = root->entryDisplayController();
    ASSERT_TRUE(waitUntil([&] { return display->entry() == entry; }));
    QMXEntryEditorView* editor = display->editController()->editorView();
    // The display can name the entry before its text is in the editor, so the text is awaited
    // separately.
    ASSERT_TRUE(waitUntil([&] { return editor->string().contains(QStringLiteral("boats")); }));
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeReading);
    EXPECT_EQ(display->editButton()->text(), QStringLiteral("Edit"));
    const Screenshot reading
        = screenshotOfWindow(controller.window(), screenshotArea, QStringLiteral("reading-an-entry"));
    EXPECT_TRUE(reading.ok()) << reading.problem.toStdString();

    // The same button starts and ends editing, and its label tells which: Edit while reading, Done
    // while editing.
    ASSERT_TRUE(clickOn(display->editButton()));
    ASSERT_TRUE(waitUntil([&] { return display->displayMode() == QMXEntryDisplayModeEditing; }));
    EXPECT_EQ(display->editButton()->text(), QStringLiteral("Done"));
    QMXEditorTextView* text = editor->textView();
    // Keys go to whatever has the focus, so typing before the text view has it would lose the
    // words.
    ASSERT_TRUE(waitUntil([&] { return text->hasFocus(); }));
    // Puts the caret behind "mud.", so the sentence is appended and its leading space separates
    // the two.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(typeText(QStringLiteral(" Gulls everywhere.")));
    ASSERT_TRUE(waitUntil([&] { return editor->string().contains(QStringLiteral("Gulls everywhere")); }))
        << editor->string().toStdString() << " mode " << display->displayMode() << " focus "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    const Screenshot editing
        = screenshotOfWindow(controller.window(), screenshotArea, QStringLiteral("editing-an-entry"));
    EXPECT_TRUE(editing.ok()) << editing.problem.toStdString();

    // The editor saves on its own some seconds after the last key.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Both halves are needed. The context also has no changes before the editor hands its
            // text to the entry, and the entry can hold the text before it is saved.
            return !store.context().hasChanges() && entry->markdownText().contains(QStringLiteral("Gulls everywhere"));
        },
        20000));
    // The window's own entry already has the text in memory, so only a separate context shows that
    // it was stored.
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    QString stored;
    fresh->performAndWait([&] {
        if (QMEntry* found = QMEntryQueries::entryForUUID(uuid, *fresh))
            stored = found->markdownText();
    });
    EXPECT_TRUE(stored.contains(QStringLiteral("Gulls everywhere"))) << stored.toStdString();

    // Keeps this window's state from being written to the defaults when it closes.
    controller.setSaveDefaultsOnClose(false);
    controller.close();
}

// Checks the scroll position on two ways into an entry, selecting it to read and opening it
// straight for editing, both in one window and one text view.
TEST(MainWindowControllerWindow, an_entry_opened_for_reading_or_editing_shows_its_start)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    // Entries longer than the pane, so their ends are out of sight from their starts.
    const auto longEntry = [&](const QString& name) {
        QStringList lines { QStringLiteral("# ") + name };
        for (int line = 1; line <= 80; ++line)
            lines.append(QStringLiteral("%1, line %2 of a long day").arg(name).arg(line));
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
        entry->setJournal(journal);
        entry->setMarkdownText(lines.join(QLatin1Char('\n')));
        return entry;
    };
    QMEntry* read = longEntry(QStringLiteral("Harbour"));
    // A second entry, so that opening it for editing loads a new text instead of keeping the
    // position of the one being read.
    QMEntry* edited = longEntry(QStringLiteral("Market"));
    ASSERT_TRUE(store.context().save().ok());

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.window()->resize(1100, 680);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXEntryDisplayViewController* display = root->entryDisplayController();
    QMXEditorTextView* text = display->editController()->editorView()->textView();
    // The condition is never true, so this waits out the full 400 ms. A scroll to the end could
    // come shortly after the entry appears, and a check made at once would miss it.
    const auto settled = [] { waitUntil([] { return false; }, 400); };

    auto selection = QMFilteredEntriesSelection::selectionForFilter(*controller.filter());
    ASSERT_TRUE(selection);
    selection->selectEntry(read);
    ASSERT_TRUE(waitUntil([&] { return display->entry() == read; }));
    settled();
    // Makes the offset check mean something: with a pane 600 high the text must be over 1200, so
    // its start and its end cannot both be in view.
    ASSERT_GT(text->documentSize().height(), 2 * text->viewport()->height()) << "the entry fits the pane";
    // At most zero rather than exactly zero, so a view resting slightly above its first line also
    // counts as being at the start.
    EXPECT_LE(text->contentOffset().y(), 0) << "the entry read shows its end";

    // Opened for editing, as from the timeline: its start too.
    root->handleEditForEntry(edited);
    // Entry and mode are awaited together, since the new entry showing up does not yet mean that
    // it is being edited.
    ASSERT_TRUE(
        waitUntil([&] { return display->entry() == edited && display->displayMode() == QMXEntryDisplayModeEditing; }));
    settled();
    // No key was pressed and nothing was clicked since the entry was opened, so the position is
    // the one that opening gave it.
    EXPECT_LE(text->contentOffset().y(), 0) << "the entry opened for editing shows its end";
    const Screenshot opened
        = screenshotOfWindow(controller.window(), screenshotArea, QStringLiteral("entry-opened-at-its-start"));
    EXPECT_TRUE(opened.ok()) << opened.problem.toStdString();

    controller.setSaveDefaultsOnClose(false);
    controller.close();
}
