// The Edit and Format menus in an entry's own window on an X server, driven
// with real keys: Ctrl+B formats the selected word, Ctrl+Z takes the change
// back and Ctrl+Shift+Z puts it again; a click on the format popover's
// italic button leaves the keyboard in the text, so the next keys type; and
// closing the window keeps the formatted text in the store.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/Shell/QMXEntryWindow.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Windows/QMXWindowManager.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorControls/QMXAssistantEditorController.h"
#include "QMXKit/EditorControls/QMXAssistantEditorPopover.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;
using journalwindowtest::clickOn;
using journalwindowtest::pressKeys;
using journalwindowtest::SharedStore;
using journalwindowtest::typeText;

// One entry is carried through the whole test, so each step depends on the text and selection left
// by the one before, and the ASSERT checks stop at the first step that fails. Keys and clicks take
// effect only once the application handles them, so their results are polled with waitUntil rather
// than read straight away.
TEST(QMXEditFormatMenusXvfb, format_keys_style_the_selection_and_undo_takes_it_back)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMXPrefs::sharedPrefs().setShowTextToolbar(true);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
    entry->setJournal(QMJournal::defaultJournalInContext(store.context()));
    // A fixed UTC date keeps the entry independent of the clock and the machine's time zone.
    entry->setCreationDate(QDateTime(QDate(2024, 7, 2), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
    // The text ends in "low" with no newline, so typing " tide" at the end yields "low tide" on
    // the last line.
    entry->setMarkdownText(QStringLiteral("# Harbour notes\nThe slipway at low"));
    ASSERT_TRUE(store.context().save().ok());
    QMXWindowManager& manager = QMXWindowManager::shared();
    QMXWindowWiring::install(manager);
    // The first callback reports ready at once and the second runs its block immediately, so
    // neither holds back the window requested next.
    manager.setReadiness({ [] { return true; }, [](std::function<void()> block) { block(); } });

    QMXManagedEntryWindow* managed = manager.showSinglePaneWindowForEntry(entry);
    ASSERT_NE(managed, nullptr);
    managed->showWindow();
    QMXSingleEntryWindowController* entryWindow = dynamic_cast<QMXEntryWindow*>(managed)->controller();
    platform::Window* window = entryWindow->windowIfLoaded();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(showAndActivate(window));
    QMXEntryDisplayViewController* display = entryWindow->rootViewController()->entryDisplayController();
    QMXEntryEditorView* editor = display->editController()->editorView();
    ASSERT_TRUE(waitUntil([&] { return editor->string().contains(QStringLiteral("Harbour")); }));
    ASSERT_TRUE(clickOn(display->editButton()));
    ASSERT_TRUE(waitUntil([&] { return display->displayMode() == QMXEntryDisplayModeEditing; }));
    // Editing mode alone is not enough: real keys go to the focused widget, so the text view must
    // have focus before any are sent.
    ASSERT_TRUE(waitUntil([&] { return editor->textView()->hasFocus(); }));

    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(typeText(QStringLiteral(" tide")));
    ASSERT_TRUE(waitUntil([&] { return editor->string().endsWith(QStringLiteral("tide")); }))
        << editor->string().toStdString();
    // The last word selected, then made bold from the Format menu's key.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+shift+Left")));
    // The four characters are "tide" without the space before it. Waiting here keeps Ctrl+B from
    // arriving before the selection exists.
    ASSERT_TRUE(waitUntil([&] { return editor->textView()->selectedRange().length == 4; }));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+b")));
    const auto markdown = [&] { return editor->string(); };
    ASSERT_TRUE(waitUntil([&] { return markdown().contains(QStringLiteral("**tide**")); }))
        << "Ctrl+B left " << markdown().toStdString();
    // Undo from the Edit menu's key takes the bold back, Redo puts it again.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+z")));
    // The ending "low tide" shows that undo removed the bold but not the typing: a text cut back
    // to "at low" would fail, as would "low **tide**".
    ASSERT_TRUE(waitUntil([&] {
        return markdown().endsWith(QStringLiteral("low tide")) && !markdown().contains(QStringLiteral("**tide**"));
    })) << "Ctrl+Z left "
        << markdown().toStdString();
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+shift+z")));
    ASSERT_TRUE(waitUntil([&] { return markdown().contains(QStringLiteral("**tide**")); }))
        << "Ctrl+Shift+Z left " << markdown().toStdString();

    // The popover over the selection: a click on italic, then typing at
    // the end of the text goes into the text.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+shift+Left")));
    // The length is again 4 although string() now holds "**tide**", so the selection is counted
    // without the asterisks.
    ASSERT_TRUE(waitUntil([&] { return editor->textView()->selectedRange().length == 4; }));
    QMXAssistantEditorPopover* popover = nullptr;
    // The popover is fetched anew on every poll and null-checked before use; the outer variable
    // keeps the last one found for the click below.
    ASSERT_TRUE(waitUntil([&] {
        popover = editor->currentAssistantPopover();
        return popover && popover->isShown() && popover->popoverWindow() && popover->popoverWindow()->isVisible();
    })) << "no format popover over the selected word";
    QToolButton* italic = popover->controller()->italicButton();
    ASSERT_TRUE(waitUntil([&] { return italic && italic->isVisible(); }));
    // Taken before the click, so that any change in the markdown shows the button acted.
    const QString beforeItalic = markdown();
    ASSERT_TRUE(clickOn(italic));
    ASSERT_TRUE(waitUntil([&] { return markdown() != beforeItalic; }))
        << "the italic button left " << markdown().toStdString();
    // The text is deliberately not clicked first, since that would restore the focus being tested.
    // Ctrl+End also drops the selection, so " rising" follows "tide" instead of replacing it.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(typeText(QStringLiteral(" rising")));
    // Uses contains rather than endsWith, because closing asterisks may follow the typed word.
    ASSERT_TRUE(waitUntil([&] { return editor->string().contains(QStringLiteral("rising")); }))
        << "after the popover click the keys went elsewhere; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");

    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+w")));
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); })) << "Close did not close the entry window";
    // The entry itself is read now, not the editor, and the wait gets its own, explicit limit of
    // 20000.
    ASSERT_TRUE(waitUntil([&] { return entry->markdownText().contains(QStringLiteral("rising")); }, 20000))
        << entry->markdownText().toStdString();
    // Bold's two asterisks plus italic's one give three. The closing ones are left out of the
    // check, as "rising" may fall inside the styled run. EXPECT lets the cleanup below run even on
    // failure.
    EXPECT_TRUE(entry->markdownText().contains(QStringLiteral("***tide"))) << entry->markdownText().toStdString();

    manager.removeAllControllers();
    // Objects queued with deleteLater are destroyed here, while the local store still exists,
    // instead of waiting for an event loop after it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
