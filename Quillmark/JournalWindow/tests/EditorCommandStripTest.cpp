// The editor's buttons in the journal window's command strip while an entry
// is edited: the formatting buttons format the editor's selection, the
// favourite follows and flips the entry's starred flag, and the detail
// buttons reach the entry pane.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/tests/CommandStripWindowFixture.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "platform/ui/CommandStrip.h"
#include "platform/ui/TouchBar.h"

#include <gtest/gtest.h>

using namespace journalwindowtest;
using platform::TouchBar;

namespace {

// Works the editor's share of the window's command strip by real focus changes and clicks, then
// reads the result from the strip, the editor's text or the entry's flag. The strip's content
// depends on the focus, so setup selects an entry, switches the display to editing and focuses the
// editor, in that order. Buttons are found by identifiers with one common prefix. An opened
// popover takes the place of the row, so a test that needs the row again has to dismiss the
// popover first.
QString editorId(const char* name)
{
    return QStringLiteral("com.quillmark.touchbar.editor.") + QLatin1String(name);
}

class EditorCommandStripTest : public CommandStripWindowFixture {
protected:
    void SetUp() override
    {
        // The fixture has to be set up first, since the next line already reads its workEntries.
        CommandStripWindowFixture::SetUp();
        entry = workEntries.at(0);
        selection().selectEntry(entry);
        settle();
        // Editing is switched on after the selection, because a change of selection ends editing.
        display()->setDisplayMode(QMXEntryDisplayModeEditing);
        settle();
        focusEditor();
    }
    QMXEntryDisplayViewController* display() { return rootController->entryDisplayController(); }
    QMXEntryEditorView* editor() { return display()->editController()->editorView(); }
    void focusEditor()
    {
        display()->editController()->initialFirstResponder()->setFocus(Qt::OtherFocusReason);
        settle();
    }
    // The editor's text after its first line.
    QString body()
    {
        const QString text = editor()->string();
        // Without a line break indexOf gives -1, so mid starts at 0 and the whole text counts as
        // the body.
        return text.mid(text.indexOf(QLatin1Char('\n')) + 1).trimmed();
    }

    QMEntry* entry = nullptr;
};

TEST_F(EditorCommandStripTest, the_editors_buttons_stand_inside_the_windows_bar_while_it_has_the_focus)
{
    EXPECT_EQ(shown(),
        (QStringList { "com.quillmark.touchbar.new-entry", "com.quillmark.touchbar.edit-done-button",
            editorId("markdown"), editorId("bold"), editorId("header1"), editorId("moretools"), editorId("tags"),
            TouchBar::FlexibleSpace, "com.quillmark.touchbar.journal-switcher-popover",
            "com.quillmark.touchbar.timeline-switcher-popover" }));
    focusList();
    EXPECT_FALSE(shown().contains(editorId("bold"))) << "the list's focus leaves the editor's buttons out";

    focusEditor();
    click(editorId("markdown"));
    // Bold and header1 stand both in the row and in the popover, so their presence proves nothing;
    // the missing moretools button shows that the row was replaced.
    EXPECT_EQ(shown(),
        (QStringList { editorId("bold"), editorId("italic"), editorId("header1"), editorId("header2"),
            editorId("quote"), editorId("list"), editorId("task") }));
    EXPECT_FALSE(button(editorId("moretools"))) << "the popover takes the row's place";
    ASSERT_TRUE(strip().openPopoverItem());
    strip().openPopoverItem()->dismissPopover();
    settle();
    EXPECT_TRUE(shown().contains(editorId("moretools")));
}

TEST_F(EditorCommandStripTest, a_formatting_button_formats_the_editors_selection)
{
    struct Case {
        const char* button;
        bool inPopover;
        const char* expected;
    };
    // Bold can be clicked in the row itself, the other two only in the markdown popover. The quote
    // marks the whole line although just one word is selected.
    const Case cases[] = {
        { "bold", false, "**Work** day 1" },
        { "italic", true, "*Work* day 1" },
        { "quote", true, "> Work day 1" },
    };
    // Each on an entry of its own, so no format carries over.
    for (int index = 0; index < 3; ++index) {
        const Case& c = cases[index];
        selection().selectEntry(workEntries.at(index));
        settle();
        display()->setDisplayMode(QMXEntryDisplayModeEditing);
        editor()->setString(QStringLiteral("Title\nWork day 1"));
        // "Title" and the line break fill positions 0 to 5, so the range of 4 from 6 covers
        // "Work".
        editor()->setSelectedRange(platform::TextRange(6, 4));
        focusEditor();
        if (c.inPopover)
            click(editorId("markdown"));
        click(editorId(c.button));
        EXPECT_EQ(body(), QString::fromLatin1(c.expected)) << c.button;
        // A popover left open would hide the markdown button that the next case clicks. The bold
        // case opens none, hence the null check.
        if (platform::PopoverTouchBarItem* open = strip().openPopoverItem())
            open->dismissPopover();
    }
}

TEST_F(EditorCommandStripTest, the_favourite_follows_the_entry_and_flips_its_flag_then_closes)
{
    entry->setStarredValue(false);
    click(editorId("moretools"));
    EXPECT_EQ(shown(),
        (QStringList {
            editorId("tags"), editorId("location"), editorId("date"), editorId("favorite"), editorId("photo") }));
    for (const char* name : { "tags", "location", "date", "photo" })
        EXPECT_TRUE(button(editorId(name)) && button(editorId(name))->isEnabled()) << name << " reaches the entry pane";
    // The same button is kept across the change below: it must update its check in place, without
    // the popover being opened again.
    QToolButton* favorite = button(editorId("favorite"));
    ASSERT_TRUE(favorite);
    EXPECT_FALSE(favorite->isChecked());

    entry->setStarredValue(true);
    context().processPendingChanges();
    settle();
    EXPECT_TRUE(favorite->isChecked()) << "starred elsewhere";

    click(editorId("favorite"));
    EXPECT_FALSE(entry->starredValue());
    EXPECT_FALSE(strip().openPopoverItem()) << "the popover closes after a toggle";
}

TEST_F(EditorCommandStripTest, only_the_newest_favourite_button_follows_the_entry)
{
    // The favourite sits in the bar nested inside the moretools popover, so the search takes two
    // steps and gives null if either fails.
    const auto favoriteOf = [](const std::shared_ptr<platform::TouchBar>& bar) {
        auto* details = dynamic_cast<platform::PopoverTouchBarItem*>(bar->itemForIdentifier(editorId("moretools")));
        platform::TouchBarItem* item
            = details ? details->popoverTouchBar()->itemForIdentifier(editorId("favorite")) : nullptr;
        return item ? qobject_cast<QToolButton*>(item->view()) : nullptr;
    };
    entry->setStarredValue(false);
    context().processPendingChanges();
    QMXEntryEditViewController* edit = display()->editController();
    // Both bars stay alive through their shared pointers, so the first button still exists when
    // the flag changes and can show that it stayed unchecked.
    const std::shared_ptr<platform::TouchBar> first = edit->makeTouchBar();
    const std::shared_ptr<platform::TouchBar> second = edit->makeTouchBar();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(favoriteOf(first) && favoriteOf(second));
    entry->setStarredValue(true);
    context().processPendingChanges();
    settle();
    EXPECT_TRUE(favoriteOf(second)->isChecked());
    EXPECT_FALSE(favoriteOf(first)->isChecked()) << "the older button no longer follows";
}

} // namespace
