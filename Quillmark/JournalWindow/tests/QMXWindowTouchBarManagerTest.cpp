// The journal window's command strip: New Entry, Edit or Done while one
// entry is selected, the journal switcher and its popover, rebuilt when the
// journals or the shown journals change, names with an "&"; the journal
// initials.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/QMXWindowTouchBarManager.h"
#include "Quillmark/JournalWindow/tests/CommandStripWindowFixture.h"
#include "Quillmark/WorkPanes/WorkPaneViewController.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/CommandStrip.h"
#include "platform/ui/text/Mnemonics.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace journalwindowtest;
using platform::TouchBar;

namespace {

// Identifiers are compared as whole strings, so the spelling counts: the timeline tiles use
// "touch-bar" with a hyphen, the others here "touchbar".
const QString newEntry = QStringLiteral("com.quillmark.touchbar.new-entry");
const QString editDone = QStringLiteral("com.quillmark.touchbar.edit-done-button");
const QString switcher = QStringLiteral("com.quillmark.touchbar.journal-switcher-popover");
const QString timelineTiles = QStringLiteral("com.quillmark.touch-bar.timeline-scrubber");
const QString panes = QStringLiteral("com.quillmark.touchbar.timeline-switcher-popover");

class QMXWindowTouchBarManagerTest : public CommandStripWindowFixture {
protected:
    // The placeholder makes a missing button fail a comparison with readable text, where a plain
    // lookup would go through a null pointer.
    QString switcherLabel() { return button(switcher) ? button(switcher)->text() : QStringLiteral("<none>"); }
};

// The cases run in order on one window, so each also tests the change from the one before: the
// last brings Edit back after two entries were selected.
TEST_F(QMXWindowTouchBarManagerTest, edit_shows_only_while_exactly_one_entry_is_selected)
{
    struct Case {
        const char* name;
        // Positions in workEntries; the cases need at least three entries there.
        QList<int> selected;
        QStringList expected;
    };
    // The focused timeline adds its tiles at the window bar's proxy.
    const QList<Case> cases = {
        { "none", {}, { newEntry, timelineTiles, TouchBar::FlexibleSpace, switcher, panes } },
        { "one", { 1 }, { newEntry, editDone, timelineTiles, TouchBar::FlexibleSpace, switcher, panes } },
        { "two", { 0, 2 }, { newEntry, timelineTiles, TouchBar::FlexibleSpace, switcher, panes } },
        { "one of them again", { 2 }, { newEntry, editDone, timelineTiles, TouchBar::FlexibleSpace, switcher, panes } },
    };
    for (const Case& c : cases) {
        QList<QMEntry*> entries;
        for (int index : c.selected)
            entries.append(workEntries.at(index));
        selection().selectEntries(entries);
        EXPECT_EQ(shown(), c.expected) << c.name;
    }
}

TEST_F(QMXWindowTouchBarManagerTest, new_entry_makes_a_saved_entry_in_the_shown_journal_and_edits_it)
{
    click(newEntry);
    // The command must leave the new entry as the sole selection, which is how the test gets hold
    // of it.
    const QSet<QMEntry*> selected = selection().selected();
    ASSERT_EQ(selected.size(), 1);
    QMEntry* made = *selected.begin();
    // Rules out that an entry of the fixture was selected instead of a new one made.
    EXPECT_FALSE(workEntries.contains(made));
    EXPECT_EQ(made->journal(), work);
    // The test does not save, so a context without changes means the command did.
    EXPECT_FALSE(context().hasChanges()) << "saved";
    EXPECT_EQ(rootController->entryDisplayController()->displayMode(), QMXEntryDisplayModeEditing);
}

TEST_F(QMXWindowTouchBarManagerTest, edit_turns_into_done_while_the_entry_is_edited)
{
    selection().selectEntry(workEntries.at(0));
    // Puts the focus on the list, since what the strip shows depends on what has the focus. It is
    // repeated after Edit is clicked, before the button is read again.
    focusList();
    ASSERT_TRUE(button(editDone));
    EXPECT_EQ(button(editDone)->text(), QStringLiteral("Edit"));
    click(editDone);
    EXPECT_EQ(rootController->entryDisplayController()->displayMode(), QMXEntryDisplayModeEditing);
    focusList();
    ASSERT_TRUE(button(editDone));
    EXPECT_EQ(button(editDone)->text(), QStringLiteral("Done"));
    click(editDone);
    EXPECT_EQ(rootController->entryDisplayController()->displayMode(), QMXEntryDisplayModeReading);
    // Read straight after the click: the title must go back without the list being focused again.
    EXPECT_EQ(button(editDone)->text(), QStringLiteral("Edit"));
}

TEST_F(QMXWindowTouchBarManagerTest, the_journal_popover_lists_all_entries_the_named_journals_and_trash_and_switches)
{
    // A journal with no name, which the popover must leave out although it takes number 2.
    makeJournal(QString(), 2);
    QMJournal* trash = QMJournal::trashJournalInContext(context());
    // Puts Trash first in the journals' order. The popover still lists it last, under an
    // identifier of its own.
    trash->setSortOrderValue(0);
    QMTestStore::save(context());
    settle();
    EXPECT_EQ(switcherLabel(), QStringLiteral("W"));

    click(switcher);
    // While a popover is open, shown() lists the popover's items in place of the bar's.
    ASSERT_TRUE(strip().openPopoverItem());
    // Numbered in the journals' order (Trash 0, Home 1, unnamed 2, Work 3):
    // the skipped ones leave gaps.
    EXPECT_EQ(shown(),
        (QStringList { "com.quillmark.touchbar.all-entries", "com.quillmark.journal-picker.1",
            "com.quillmark.journal-picker.3", "com.quillmark.touchbar.trash" }));
    EXPECT_EQ(button(QStringLiteral("com.quillmark.journal-picker.1"))->text(), QStringLiteral("Home"));

    click(QStringLiteral("com.quillmark.journal-picker.1"));
    EXPECT_EQ(rootController->filterController()->criteria()->journals(), QSet<QMJournal*> { home });
    EXPECT_FALSE(strip().openPopoverItem()) << "the popover closes after a choice";
    EXPECT_EQ(switcherLabel(), QStringLiteral("H"));

    click(switcher);
    click(QStringLiteral("com.quillmark.touchbar.all-entries"));
    // All Entries removes the journal filter altogether; it does not select a set holding every
    // journal.
    EXPECT_FALSE(rootController->filterController()->criteria()->journals().has_value());
    EXPECT_EQ(switcherLabel(), QStringLiteral("All"));

    click(switcher);
    click(QStringLiteral("com.quillmark.touchbar.trash"));
    EXPECT_EQ(rootController->filterController()->criteria()->journals(), QSet<QMJournal*> { trash });

    // Set on the criteria directly, not through the popover. With more than one journal the label
    // is their count, so two give "2" and not initials.
    rootController->filterController()->criteria()->setJournals(QSet<QMJournal*> { work, home });
    EXPECT_EQ(switcherLabel(), QStringLiteral("2"));
}

// "R&D" showed as "RD" on its journal button, with Alt+D on it, and the
// initials of "& More" as an underlined "M".
TEST_F(QMXWindowTouchBarManagerTest, journal_names_with_an_ampersand_show_as_written_on_the_buttons)
{
    // The button's text may carry escaped ampersands, so it is compared in the form a user sees.
    // Neither the platform's lookup nor Qt's may find a shortcut letter in it. A failed assertion
    // in here leaves the lambda, not the test.
    const auto expectShownAsWritten = [](QToolButton* shown, const QString& written) {
        ASSERT_TRUE(shown) << written.toStdString();
        const QString text = shown->text();
        EXPECT_EQ(platform::titleAsShown(text), written) << text.toStdString();
        EXPECT_TRUE(platform::mnemonicOf(text).isNull()) << text.toStdString();
        EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
    };
    // An ampersand inside a word, one standing as a word, and a pair that already looks like an
    // escaped one.
    for (const QString& name : { QStringLiteral("R&D"), QStringLiteral("& More"), QStringLiteral("&&") }) {
        SCOPED_TRACE(name.toStdString());
        work->setName(name);
        QMTestStore::save(context());
        // The initials need the same care as the names: "& More" gives "&M", where an unescaped
        // ampersand would turn the M into a shortcut.
        expectShownAsWritten(button(switcher), QMXWindowTouchBarManager::journalInitials(name));

        click(switcher);
        ASSERT_TRUE(strip().openPopoverItem());
        // The button is found by the name it shows, as its number depends on the journals' order.
        // The null check covers shown items that have no button.
        QString workButton;
        for (const QString& identifier : shown()) {
            QToolButton* shownButton = button(identifier);
            if (identifier.startsWith(QStringLiteral("com.quillmark.journal-picker.")) && shownButton
                && platform::titleAsShown(shownButton->text()) == name)
                workButton = identifier;
        }
        ASSERT_FALSE(workButton.isEmpty()) << "a button shows the name";
        expectShownAsWritten(button(workButton), name);
        // Choosing the journal also closes the popover, so the next name starts from the window's
        // bar again.
        click(workButton);
        EXPECT_EQ(rootController->filterController()->criteria()->journals(), QSet<QMJournal*> { work });
    }
}

TEST_F(QMXWindowTouchBarManagerTest, a_journal_change_rebuilds_the_bar_and_an_entry_change_does_not)
{
    ASSERT_EQ(switcherLabel(), QStringLiteral("W"));
    // The item's address stands for the bar: the same pointer later means nothing was rebuilt, a
    // different one means a new bar.
    platform::TouchBarItem* before = strip().shownItem(switcher);
    workEntries.at(0)->setMarkdownText(QStringLiteral("Changed"));
    QMTestStore::save(context());
    EXPECT_EQ(strip().shownItem(switcher), before) << "entries alone keep the bar";

    // A journal's name feeds the switcher's label, so this save must refresh it, from "W" to "MP".
    work->setName(QStringLiteral("Morning Pages"));
    QMTestStore::save(context());
    EXPECT_EQ(switcherLabel(), QStringLiteral("MP"));

    // Kept for comparing addresses and not read through afterwards, as the rebuild may delete the
    // item.
    platform::TouchBarItem* renamed = strip().shownItem(switcher);
    // No journal has changed since the last check, so a new item can be put down to this
    // notification.
    platform::NotificationCenter::defaultCenter().post(QMXReloadTouchBarNotification, nullptr, {});
    settle();
    EXPECT_NE(strip().shownItem(switcher), renamed) << "ReloadTouchBar makes a new bar";
}

TEST_F(QMXWindowTouchBarManagerTest, the_pane_switcher_shows_the_active_pane_and_switches_it)
{
    click(panes);
    ASSERT_TRUE(strip().openPopoverItem());
    EXPECT_EQ(shown(), (QStringList { TouchBar::FlexibleSpace, "com.quillmark.touchbar.timeline-switcher" }));
    // Within this test the name means the segment widget and hides the identifier constant of the
    // same name.
    QWidget* switcher = strip().shownItem(QStringLiteral("com.quillmark.touchbar.timeline-switcher"))->view();
    const QList<QToolButton*> segments = switcher->findChildren<QToolButton*>();
    // The cases below use positions 0 to 3, so the count must hold first.
    ASSERT_EQ(segments.size(), 4);
    EXPECT_TRUE(segments[0]->isChecked()) << "the timeline is the active pane";
    for (QToolButton* segment : segments)
        EXPECT_FALSE(segment->accessibleName().isEmpty());

    // Segment by segment: timeline, media, map, calendar.
    const std::pair<int, int> cases[] = { { 2, WorkPaneViewController::map }, { 3, WorkPaneViewController::calendar },
        { 1, WorkPaneViewController::photos }, { 0, WorkPaneViewController::timeline } };
    // Starting from the timeline, each case picks a pane that is not the active one, so every
    // click has to cause a switch; the last returns to the timeline.
    for (const auto& [segment, pane] : cases) {
        // The popover is still open in the first round and closed by the choice in later ones, so
        // it is opened only when needed.
        if (!strip().openPopoverItem())
            click(panes);
        ASSERT_TRUE(strip().openPopoverItem());
        // Looked up again each round, because a reopened popover may hold new widgets and the
        // earlier segment pointers could be stale.
        QWidget* shownSwitcher = strip().shownItem(QStringLiteral("com.quillmark.touchbar.timeline-switcher"))->view();
        QTest::mouseClick(shownSwitcher->findChildren<QToolButton*>().at(segment), Qt::LeftButton);
        settle();
        EXPECT_EQ(rootController->journalContents()->activeWorkPane(), pane) << segment;
        EXPECT_FALSE(strip().openPopoverItem()) << "the popover closes after a choice";
    }
}

TEST_F(QMXWindowTouchBarManagerTest, the_journal_buttons_read_in_their_colours_light_and_dark)
{
    using platform::uitest::DesktopLook;
    for (const DesktopLook& look : { platform::uitest::lightLook, DesktopLook { "dark", true, 0, 1 } }) {
        SCOPED_TRACE(look.name);
        // Lasts for one round of the loop, so each look ends before the next begins.
        const platform::uitest::DesktopLookScope desktopLook(look);
        // A pale journal colour: the bar is made anew for the changed journal.
        work->setColor(QColor(0x9F, 0xD8, 0xF5));
        // Both journals get the pale colour, so the numbered button measured below has it
        // whichever of the two it stands for.
        home->setColor(QColor(0x9F, 0xD8, 0xF5));
        QMTestStore::save(context());
        // The round before ended on All Entries, whose label is "All"; this brings back the single
        // journal with its own colour.
        rootController->filterController()->criteria()->setJournals(QSet<QMJournal*> { work });
        ASSERT_EQ(switcherLabel(), QStringLiteral("W"));
        // Compares the text and background colours of the button's palette, not painted pixels.
        const auto contrastOf = [](QToolButton* shown) {
            return platform::contrastRatio(
                shown->palette().color(QPalette::ButtonText), shown->palette().color(QPalette::Button));
        };
        EXPECT_GE(contrastOf(button(switcher)), 4.5);
        click(switcher);
        for (const char* item : { "com.quillmark.journal-picker.1", "com.quillmark.touchbar.trash" }) {
            QToolButton* shown = button(QString::fromLatin1(item));
            ASSERT_TRUE(shown) << item;
            EXPECT_GE(contrastOf(shown), 4.5) << item;
        }
        // Closes the popover, so the next look starts with the window's bar.
        click(QStringLiteral("com.quillmark.touchbar.all-entries"));
    }
}

TEST(QMXWindowTouchBarManagerInitials, take_the_first_character_of_the_first_two_words)
{
    // Letters keep their case and a third word is ignored: "work log book" gives "wl". Extra
    // spaces make no words, and a name without words falls back to "J". The last case has a
    // four-byte UTF-8 character, which takes two QChars in a QString, so taking a single QChar per
    // word would cut it in half.
    const std::pair<const char*, const char*> cases[] = {
        { "Morning Pages", "MP" },
        { "work log book", "wl" },
        { "journal", "j" },
        { "   ", "J" },
        { "", "J" },
        { "  double  spaced ", "ds" },
        { "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8c\x9e sun", "\xc3\xa9\xf0\x9f\x8c\x9e" },
    };
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(QMXWindowTouchBarManager::journalInitials(QString::fromUtf8(name)), QString::fromUtf8(initials))
            << name;
}

} // namespace
