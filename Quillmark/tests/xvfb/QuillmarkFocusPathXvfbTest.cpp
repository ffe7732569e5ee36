// Where the focus a screen reader is told lands after a command made by
// keys (AT-SPI on a private bus, tests/xvfb/focus-events.py): one row per
// command, each with the object the last focus event must name once the
// program has settled.

#include "Quillmark/tests/xvfb/AppLockSupport.h"
#include "Quillmark/tests/xvfb/ReaderSession.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace focus_path_test {

using namespace readersession;

const QString lockPassword = QStringLiteral("harbour light");
const QString windowProbe = QStringLiteral(QM_ACCESSIBLE_WINDOW_PROBE);
const QString shownWindowsProbe = QStringLiteral(QM_ACCESSIBLE_WINDOWS_PROBE);

class FocusPath : public ReaderSession {
protected:
    // F6 until a sidebar cell has the keys, then, unless it is the one,
    // `key` until the cell whose name begins with `name` has them.
    bool toSidebarCell(const QString& key, const QString& name)
    {
        const qsizetype start = listener->told().size();
        const QRegularExpression cell = focusOn(QStringLiteral("table cell"), {});
        for (int step = 0; step < 8 && !listener->told().mid(start).contains(cell); ++step) {
            if (!keysTo(window, { QStringLiteral("F6") }))
                return false;
            (void)heardAfter(start, cell, 2500);
        }
        // The keys may come back to the sidebar on that very cell.
        if (lastFocus().startsWith(QStringLiteral("focus\ttable cell\t") + name))
            return true;
        for (int step = 0; step < 10; ++step) {
            const qsizetype pressed = listener->told().size();
            if (!journalwindowtest::pressKeys(key))
                return false;
            if (heardAfter(pressed, focusOn(QStringLiteral("table cell"), name), 2500))
                return true;
        }
        return false;
    }
    // F6 to the sidebar, Down to the Trash, F6 to its timeline and a thrown entry.
    bool toTrashTimeline()
    {
        return toSidebarCell(QStringLiteral("Down"), QStringLiteral("Trash")) && toTimeline()
            && arrowTo(QStringLiteral("Binned"));
    }
    // F6 to the sidebar, Up to the default journal, F6 to its timeline.
    bool toJournalTimeline() { return toSidebarCell(QStringLiteral("Up"), QStringLiteral("Journal,")) && toTimeline(); }
    // Lock Quillmark by its key, once the program has read the lock's
    // setting, then the password typed into the lock window.
    bool lockAndUnlock()
    {
        QString lock;
        for (int attempt = 0; attempt < 10 && lock.isEmpty(); ++attempt) {
            if (!keysTo(window, { QStringLiteral("ctrl+shift+l") }))
                return false;
            lock = applocksupport::waitForLockWindow(running, 2000);
        }
        return !lock.isEmpty() && applocksupport::typeIntoLock(lock, lockPassword)
            && !waitForJournalWindow(running).isEmpty();
    }
    // "QuillmarkAgent --toggle", as the desktop's shortcut runs it: its
    // quick entry shows and is the active window.
    bool showQuickEntry()
    {
        QProcess* agent
            = startProgram(QStringLiteral(QM_AGENT_PROGRAM), { QStringLiteral("--toggle") }, bus->programEnvironment());
        return platform::uitest::waitUntil(
            [&] {
                const QStringList shown = windowsOf(agent);
                return !shown.isEmpty()
                    && platform::uitest::runTool(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") })
                           .output.trimmed()
                    == shown.front().toUtf8();
            },
            30000);
    }
    // Tab (in the active window) until the reader hears the control.
    bool tabTo(const QString& role, const QString& name)
    {
        const QRegularExpression control(QStringLiteral("(^|\n)focus\t") + QRegularExpression::escape(role)
            + QLatin1Char('\t') + QRegularExpression::escape(name) + QStringLiteral("\n"));
        for (int step = 0; step < 30; ++step) {
            const qsizetype before = listener->told().size();
            if (!journalwindowtest::pressKeys(QStringLiteral("Tab")))
                return false;
            if (heardAfter(before, control, 2500))
                return true;
        }
        return false;
    }
    // Preferences opened (or raised) by Ctrl+, and moved on by Ctrl+Tab to
    // the pane.
    bool toPreferencesPane(const QString& pane)
    {
        if (!keysTo(window, { QStringLiteral("ctrl+comma") }))
            return false;
        for (int step = 0; step < 10; ++step) {
            if (!waitForWindowNamed(running, pane, 1500).isEmpty())
                return true;
            if (!journalwindowtest::pressKeys(QStringLiteral("ctrl+Tab")))
                return false;
        }
        return false;
    }
    // A click in the middle of the showing object of the role whose name
    // holds the words, where the reader's mouse review finds it.
    bool clickOn(const QString& role, const QString& words)
    {
        const accessibilityprobe::ProbeRun found
            = accessibilityprobe::runProbe(*bus, extentsProbe, { QString::number(running->processId()), role, words });
        const QStringList box = found.output.trimmed().split(QLatin1Char('\t'));
        if (found.exitCode != 0 || box.size() != 5)
            return false;
        return journalwindowtest::clickAt(
            QPoint(box[1].toInt() + box[3].toInt() / 2, box[2].toInt() + box[4].toInt() / 2));
    }
    // The control that reads as focused now in the active window
    // ("focus<TAB>role<TAB>name", as the focus lines), or what the probe
    // found instead.
    QString focusedNow() const
    {
        const QString active = windowName(QString::fromUtf8(
            platform::uitest::runTool(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") })
                .output.trimmed()));
        const accessibilityprobe::ProbeRun run = accessibilityprobe::runProbe(
            *bus, windowProbe, { QString::number(running->processId()), active, QStringLiteral("focus") });
        const QStringList held = run.output.trimmed().split(QLatin1Char('\t'));
        if (run.exitCode != 0 || held.size() < 2) {
            QStringList shown;
            for (const QString& each : windowsOf(running))
                shown.append(QStringLiteral("\"%1\"").arg(windowName(each)));
            return QStringLiteral("in \"%1\" (of %2): %3")
                .arg(active, shown.join(QStringLiteral(", ")), run.output.trimmed());
        }
        return QStringLiteral("focus\t%1\t%2").arg(held[0], held[1]);
    }
    // A menu of the menu bar opened by a click on its title, then a click
    // on its item, as a user picks a command with the mouse.
    bool clickMenu(const QString& title, const QString& item)
    {
        return clickOn(QStringLiteral("menu item"), title) && clickOn(QStringLiteral("menu item"), item);
    }
    // The row's menu opened with the Menu key, then Restore, done once the
    // keys are back in the list: on a loaded machine the next step's keys
    // otherwise met the menu still open.
    bool restoreRow(const QString& words)
    {
        if (!toTimeline() || !arrowTo(words) || !menuKeys({ { QStringLiteral("Menu"), QStringLiteral("Restore") } }))
            return false;
        const qsizetype before = listener->told().size();
        return journalwindowtest::pressKeys(QStringLiteral("r"))
            && heardAfter(before, QRegularExpression(QStringLiteral("(^|\n)focus\tlist( item)?\t")));
    }
};

struct FocusStep {
    const char* action;
    // Brings the window to where the action starts.
    std::function<bool()> before;
    // The command, by keys.
    std::function<bool()> act;
    // The last focus line the probe prints ("focus<TAB>role<TAB>name").
    QRegularExpression landsOn;
    // The command leaves the window inactive: it tells no focus at all.
    bool quiet = false;
    // The object last told still reads as focused in the active window.
    bool held = false;
};

TEST_F(FocusPath, the_last_focus_told_after_each_command_names_the_object_with_the_keys)
{
    QM_REQUIRE_XVFB();
    const QRegularExpression editor(QStringLiteral("(^|\n)focus\t[^\n]*\tEntry Text\n"));
    const QRegularExpression named(QStringLiteral("^focus\t[^\t]+\t[^\t]+$"));
    const FocusStep steps[] = {
        // The panel helper's quick entry comes over the window, as its
        // desktop shortcut brings it: the journal window, behind it, tells
        // a reader nothing.
        { "The quick entry over the window", [&] { return toTimeline() && arrowTo(QStringLiteral("Harbour wall")); },
            [&] { return showQuickEntry(); },
            QRegularExpression(QStringLiteral("^focus\tlist item\t[^\n]*Harbour wall")), true },
        // The window comes back as it was left: the keys on the same row.
        { "Unlock after Lock Quillmark",
            [&] {
                return toTimeline() && arrowTo(QStringLiteral("Harbour wall"))
                    && applocksupport::presetLockEnabled(home);
            },
            [&] { return lockAndUnlock(); },
            QRegularExpression(QStringLiteral("^focus\tlist item\t[^\n]*Harbour wall")) },
        // The sidebar's count for the journal grows with the new entry; its
        // row must not take the focus back from the new editor.
        { "Ctrl+N while editing an entry",
            [&] {
                const qsizetype start = listener->told().size();
                return keysTo(window, { QStringLiteral("ctrl+n") }) && heardAfter(start, editor)
                    && journalwindowtest::typeText(QStringLiteral("Gulls over the pier"));
            },
            [&] { return keysTo(window, { QStringLiteral("ctrl+n") }); },
            QRegularExpression(QStringLiteral("^focus\ttext\tEntry Text$")) },
        // The pane beside the thrown entries holds no editor: Tab must reach
        // a control a reader can name, not the pane's bare frame.
        { "Tab from the timeline in the Trash view", [&] { return toTrashTimeline(); },
            [&] { return keysTo(window, { QStringLiteral("Tab") }); }, named },
        // The last thrown entry restored empties the list the keys were in.
        { "Restore of the last thrown entry", [&] { return restoreRow(QStringLiteral("Binned net")); },
            [&] { return restoreRow(QStringLiteral("Binned rope")); }, named },
        // With nothing to list, the popover's words saying so take the keys.
        { "A click on the Notifications button", [&] { return toJournalTimeline(); },
            [&] { return clickOn(QStringLiteral("push button"), QStringLiteral("Notifications")); },
            QRegularExpression(QStringLiteral("^focus\tlabel\tNo notifications yet")), false, true },
        // The shown entry made editable from the menu: its text takes the keys.
        { "Edit Entry from the Edit menu",
            [&] { return toJournalTimeline() && arrowTo(QStringLiteral("Gulls over the pier")); },
            [&] { return clickMenu(QStringLiteral("Edit"), QStringLiteral("Edit Entry")); },
            QRegularExpression(QStringLiteral("^focus\ttext\tEntry Text$")), false, true },
        // The window menu's item for the window already in front keeps the
        // keys where they were.
        { "The window's own item of the Window menu",
            [&] { return toJournalTimeline() && arrowTo(QStringLiteral("Gulls over the pier")); },
            [&] {
                // The window's item comes first; its name is the Journal menu's too.
                const qsizetype start = listener->told().size();
                return clickOn(QStringLiteral("menu item"), QStringLiteral("Window"))
                    && journalwindowtest::pressKeys(QStringLiteral("Down"))
                    && heardAfter(start, focusOn(QStringLiteral("menu item"), QStringLiteral("Journal")), 5000)
                    && journalwindowtest::pressKeys(QStringLiteral("Return"));
            },
            QRegularExpression(QStringLiteral("^focus\tlist item\t[^\n]*Gulls over the pier")), false, true },
        // The only reminder removed with its list's row: the keys stay in
        // the pane, on a control a reader can name.
        { "Remove of the only reminder",
            [&] {
                return toPreferencesPane(QStringLiteral("Reminders"))
                    && clickOn(QStringLiteral("push button"), QStringLiteral("Add a reminder"))
                    && accessibilityprobe::runProbe(*bus, extentsProbe,
                           { QString::number(running->processId()), QStringLiteral("list item"),
                               QStringLiteral("write in your journal") })
                           .exitCode
                    == 0;
            },
            [&] { return clickOn(QStringLiteral("push button"), QStringLiteral("Remove the reminder")); }, named, false,
            true },
        // The sign-in window opens with its first control taking the keys.
        { "Sign In in the Sync pane",
            [&] {
                return toPreferencesPane(QStringLiteral("Sync"))
                    && tabTo(QStringLiteral("push button"), QStringLiteral("Sign In"));
            },
            [&] {
                return journalwindowtest::pressKeys(QStringLiteral("space"))
                    && !waitForWindowNamed(running, QStringLiteral("Sign In")).isEmpty();
            },
            QRegularExpression(QStringLiteral("^focus\tpush button\tSign in with Apple$")), false, true },
    };
    ASSERT_TRUE(applocksupport::storeLockPassword(home, lockPassword));
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    for (const FocusStep& step : steps) {
        SCOPED_TRACE(step.action);
        ASSERT_TRUE(step.before()) << listener->told().toStdString();
        const qsizetype start = listener->told().size();
        ASSERT_TRUE(step.act()) << listener->told().mid(start).toStdString();
        const QString last = settledFocus();
        EXPECT_TRUE(last.contains(step.landsOn))
            << "after " << step.action << " the last focus was \"" << last.toStdString() << "\"; told:\n"
            << listener->told().mid(start).toStdString();
        if (step.held) {
            EXPECT_EQ(focusedNow().toStdString(), last.toStdString())
                << "after " << step.action << " the object last told does not have the keys; told:\n"
                << listener->told().mid(start).toStdString();
        }
        if (step.quiet) {
            EXPECT_FALSE(listener->told().mid(start).contains(QStringLiteral("focus\t")))
                << "the window behind told a focus:\n"
                << listener->told().mid(start).toStdString();
        }
    }
    ASSERT_TRUE(quit());
}

// The quick entry the desktop's shortcut brings over the window is the
// window a reader is told of: the journal window behind it is told as
// left, never as activated again while the quick entry is up.
TEST_F(FocusPath, the_quick_entry_over_the_window_is_not_followed_by_the_windows_activation)
{
    QM_REQUIRE_XVFB();
    hearsWindows = true;
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    ASSERT_TRUE(toTimeline()) << listener->told().toStdString();
    ASSERT_TRUE(arrowTo(QStringLiteral("Harbour wall"))) << listener->told().toStdString();
    (void)settledFocus();
    const qsizetype start = listener->told().size();
    ASSERT_TRUE(showQuickEntry()) << listener->told().mid(start).toStdString();
    (void)settledFocus();
    const QString told = listener->told().mid(start);
    EXPECT_FALSE(told.contains(QRegularExpression(QStringLiteral("(^|\n)activate\t[^\n]*\tJournal\n"))))
        << "the journal window was told as activated behind the quick entry:\n"
        << told.toStdString();
    EXPECT_TRUE(told.contains(QRegularExpression(QStringLiteral("(^|\n)deactivate\t[^\n]*\tJournal\n"))))
        << "the journal window was not told as left for the quick entry:\n"
        << told.toStdString();
    ASSERT_TRUE(quit());
}

// Edit Entry (or Done Editing) from the menu once the print preview of the
// entry has come and gone: the keys go to an object a reader is told of.
TEST_F(FocusPath, edit_entry_after_the_print_preview_is_told_where_the_keys_go)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    // The first round's Edit Entry leaves the entry open for editing.
    for (const bool editing : { false, true }) {
        SCOPED_TRACE(editing ? "editing" : "reading");
        ASSERT_TRUE(toTimeline() && arrowTo(QStringLiteral("Harbour wall"))) << listener->told().toStdString();
        ASSERT_TRUE(clickMenu(QStringLiteral("File"), QStringLiteral("Print Preview")));
        const QString preview = waitForWindowNamed(running, QStringLiteral("Print Preview"));
        ASSERT_FALSE(preview.isEmpty()) << "no print preview";
        ASSERT_TRUE(clickOn(QStringLiteral("push button"), QStringLiteral("Print")));
        ASSERT_FALSE(waitForWindowNamed(running, QStringLiteral("Print"), 10000).isEmpty());
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
        ASSERT_TRUE(keysTo(preview, { QStringLiteral("Escape") }));
        ASSERT_TRUE(platform::uitest::waitUntil([&] { return windowsOf(running).size() == 1; }, 20000));
        (void)settledFocus();
        const qsizetype start = listener->told().size();
        ASSERT_TRUE(
            clickMenu(QStringLiteral("Edit"), editing ? QStringLiteral("Done Editing") : QStringLiteral("Edit Entry")));
        const QString last = settledFocus();
        if (!editing) {
            EXPECT_EQ(last.toStdString(), "focus\ttext\tEntry Text") << listener->told().mid(start).toStdString();
        }
        EXPECT_EQ(focusedNow().toStdString(), last.toStdString()) << listener->told().mid(start).toStdString();
        if (editing)
            continue;
        // The Window menu's item for this very window, the text holding the keys.
        const qsizetype picked = listener->told().size();
        ASSERT_TRUE(clickOn(QStringLiteral("menu item"), QStringLiteral("Window"))
            && journalwindowtest::pressKeys(QStringLiteral("Down"))
            && heardAfter(picked, focusOn(QStringLiteral("menu item"), QStringLiteral("Journal")), 5000)
            && journalwindowtest::pressKeys(QStringLiteral("Return")));
        const QString after = settledFocus();
        EXPECT_EQ(focusedNow().toStdString(), after.toStdString()) << "after the Window menu's item; told:\n"
                                                                   << listener->told().mid(picked).toStdString();
    }
    ASSERT_TRUE(quit());
}

// File ▸ Close on the last journal window: the program runs on with no
// window a reader finds showing (nothing could hold the keys), not with
// windows it only lays out off screen.
TEST_F(FocusPath, closing_the_last_window_leaves_no_window_reading_as_shown)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    ASSERT_TRUE(toTimeline()) << listener->told().toStdString();
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+w") }));
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] { return running->state() != QProcess::Running || windowsOf(running).isEmpty(); }, 20000))
        << "the journal window did not close";
    ASSERT_EQ(running->state(), QProcess::Running) << "the program ended with its last window";
    const accessibilityprobe::ProbeRun shown = accessibilityprobe::runProbe(*bus, shownWindowsProbe,
        { QString::number(running->processId()), QStringLiteral("frame,window,dialog,filler,panel,push button"),
            QStringLiteral("3") });
    EXPECT_EQ(shown.exitCode, 2) << "with no window on the screen, a reader finds:\n" << shown.output.toStdString();
}

// A click on a tag of the shown entry, where a reader's mouse review
// places it: the place lies in the journal window, and the keys go to an
// object a reader is told of.
TEST_F(FocusPath, a_tag_of_the_shown_entry_lies_in_the_window_and_a_click_on_it_is_told)
{
    QM_REQUIRE_XVFB();
    alsoInStore = [this](QMManagedObjectContext& context) {
        entryWith(context, QStringLiteral("Harbour wall"))
            ->addTagsWithTagNames({ QStringLiteral("evening"), QStringLiteral("harbour") });
    };
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    ASSERT_TRUE(toTimeline() && arrowTo(QStringLiteral("Harbour wall"))) << listener->told().toStdString();
    (void)settledFocus();
    const QRect shown = windowGeometry(window);
    for (const QString& tag : { QStringLiteral("evening"), QStringLiteral("harbour") }) {
        SCOPED_TRACE(tag.toStdString());
        const accessibilityprobe::ProbeRun found = accessibilityprobe::runProbe(
            *bus, extentsProbe, { QString::number(running->processId()), QStringLiteral("push button"), tag });
        const QStringList box = found.output.trimmed().split(QLatin1Char('\t'));
        ASSERT_EQ(box.size(), 5) << found.output.toStdString();
        const QRect place(box[1].toInt(), box[2].toInt(), box[3].toInt(), box[4].toInt());
        EXPECT_TRUE(shown.contains(place.center()))
            << "the tag is read at " << box.join(QLatin1Char(' ')).toStdString() << ", the window is at " << shown.x()
            << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        const qsizetype start = listener->told().size();
        ASSERT_TRUE(clickOn(QStringLiteral("push button"), tag));
        const QString last = settledFocus();
        EXPECT_EQ(focusedNow().toStdString(), last.toStdString())
            << "after a click on the tag the object last told does not have the keys; told:\n"
            << listener->told().mid(start).toStdString();
        (void)keysTo(window, { QStringLiteral("Escape") });
        ASSERT_TRUE(toTimeline() && arrowTo(QStringLiteral("Harbour wall"))) << listener->told().toStdString();
    }
    ASSERT_TRUE(quit());
}

} // namespace focus_path_test
