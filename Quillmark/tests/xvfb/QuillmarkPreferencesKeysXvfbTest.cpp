// Preferences in the real program without a mouse: Ctrl+, opens it from the
// journal window, Ctrl+Tab, Ctrl+PageDown and back go from pane to pane
// (round the ends), Escape and Ctrl+W close it, Ctrl+Q quits from it. Read through AT-SPI as a
// screen reader does (tests/xvfb/accessible-window.py on a private bus):
// Tab reaches the pane bar, whose arrows lead to Security and its password
// box; Tab goes down the General pane as it reads; every pane's controls
// have names, its combo boxes the label in front of them; and the window,
// named by its pane, switches panes with a page tab list, the shown pane's
// tab selected (tests/xvfb/accessible-windows.py).

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using accessibilityprobe::PrivateSessionBus;
using accessibilityprobe::ProbeRun;
using runningcopies::RunningCopies;

namespace preferences_keys_test {

// The tests send keys to the windows of one running copy and follow the result by window title,
// because Preferences takes the name of the pane it shows. Where titles are not enough, startOnBus
// puts the program on a private session bus and a probe script reports focus, control names or
// tabs from there. openPreferences needs the journal window first and returns the window that
// later keys go to. Probe output is text with tab-separated fields, so the tabs inside expected
// strings mark where a field begins or ends.
const QString probe = QStringLiteral(QM_ACCESSIBLE_WINDOW_PROBE);
const QString windowsProbe = QStringLiteral(QM_ACCESSIBLE_WINDOWS_PROBE);

// The panes in the order of the bar.
const QStringList paneTitles { QStringLiteral("General"), QStringLiteral("Sync"), QStringLiteral("Journals"),
    QStringLiteral("Appearance"), QStringLiteral("Reminders"), QStringLiteral("Security"), QStringLiteral("Support"),
    QStringLiteral("Templates") };

class PreferencesByKeys : public RunningCopies {
protected:
    // The process's visible window with this title; empty when none shows
    // within the time.
    QString waitForWindowTitled(const QProcess* process, const QString& title, int timeoutMs = 20000) const
    {
        // Set inside the polled lambda, so it still holds the window after the wait and stays
        // empty on a timeout. Titles must match exactly; if several windows match, the last one
        // listed is returned.
        QString found;
        platform::uitest::waitUntil(
            [&] {
                for (const QString& window : windowsOf(process)) {
                    if (windowName(window) == title)
                        found = window;
                }
                return !found.isEmpty();
            },
            timeoutMs);
        return found;
    }
    // Looks for the window itself and not its title, so a change of pane is not mistaken for
    // closing.
    bool waitUntilGone(const QProcess* process, const QString& window) const
    {
        return platform::uitest::waitUntil([&] { return !windowsOf(process).contains(window); }, 20000);
    }
    // The journal window with Preferences opened from it by Ctrl+,.
    QString openPreferences(const QString& journal)
    {
        EXPECT_TRUE(keysTo(journal, { QStringLiteral("ctrl+comma") }));
        // Waits for the title General, so a window that opened on another pane would count as not
        // opened. The result is then empty, which callers check before sending keys.
        return waitForWindowTitled(running, paneTitles.first());
    }
    // Returns the probe's description of the focused control, such as "check box", a tab and its
    // name, or an empty string when the probe fails. `title` has to be the pane shown at that
    // moment. trimmed() also drops a tab at the end, so a caller that matches a closing tab must
    // add it again.
    QString focusIn(const QString& title) const
    {
        const ProbeRun run = accessibilityprobe::runProbe(*bus, probe, { pid(), title, QStringLiteral("focus") });
        return run.exitCode == 0 ? run.output.trimmed() : QString();
    }
    QString pid() const { return QString::number(running->processId()); }

    // An ASSERT here leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to end
    // the test as well.
    void startOnBus()
    {
        ASSERT_TRUE(QFileInfo::exists(probe)) << probe.toStdString();
        // The bus comes before the program because its address has to be in the environment the
        // program starts with.
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_FALSE(bus->address.isEmpty()) << "no private session bus";
        running = start({}, bus->programEnvironment());
        journal = waitForJournalWindow(running);
        ASSERT_FALSE(journal.isEmpty()) << "no journal window";
    }

    // Owned by the fixture so that the bus lasts as long as the test. It stays null in tests that
    // do not call startOnBus, and focusIn must not be used there.
    std::unique_ptr<PrivateSessionBus> bus;
    // Null until a test or startOnBus has started a copy; pid() and focusIn dereference it.
    QProcess* running = nullptr;
    QString journal;
};

// `keys` uses X key names, in which Prior is Page Up and Next is Page Down.
struct PaneKey {
    const char* keys;
    const char* title; // the pane shown after them
};

TEST_F(PreferencesByKeys, ctrl_comma_opens_the_keys_switch_panes_and_escape_or_ctrl_w_close)
{
    QM_REQUIRE_XVFB();
    running = start({});
    journal = waitForJournalWindow(running);
    ASSERT_FALSE(journal.isEmpty()) << "no journal window";
    const QString preferences = openPreferences(journal);
    ASSERT_FALSE(preferences.isEmpty()) << "Ctrl+, opened no Preferences";

    // Each step starts from the pane the one before it left, beginning at General. Steps five to
    // eight cross the ends: Prior goes from General back to Templates, Tab on to General,
    // Shift+Tab back to Templates and Next on to General. So both pairs of keys are tried in both
    // directions.
    const PaneKey steps[] = {
        { "ctrl+Tab", "Sync" },
        { "ctrl+Next", "Journals" },
        { "ctrl+shift+Tab", "Sync" },
        { "ctrl+Prior", "General" },
        { "ctrl+Prior", "Templates" },
        { "ctrl+Tab", "General" },
        { "ctrl+shift+Tab", "Templates" },
        { "ctrl+Next", "General" },
    };
    for (const PaneKey& step : steps) {
        // The same window is addressed throughout, although its title changes with each step.
        ASSERT_TRUE(keysTo(preferences, { QString::fromLatin1(step.keys) }));
        EXPECT_TRUE(platform::uitest::waitUntil(
            [&] { return windowName(preferences) == QString::fromLatin1(step.title); }, 10000))
            << step.keys << " should show " << step.title << ", shows " << windowName(preferences).toStdString();
    }

    ASSERT_TRUE(keysTo(preferences, { QStringLiteral("Escape") }));
    EXPECT_TRUE(waitUntilGone(running, preferences)) << "Escape leaves Preferences open";
    // The steps ended on General, so the title openPreferences waits for is right whether or not
    // the last pane is remembered.
    const QString again = openPreferences(journal);
    ASSERT_FALSE(again.isEmpty()) << "Ctrl+, does not open Preferences a second time";
    ASSERT_TRUE(keysTo(again, { QStringLiteral("ctrl+w") }));
    EXPECT_TRUE(waitUntilGone(running, again)) << "Ctrl+W leaves Preferences open";
    EXPECT_FALSE(windowsOf(running).isEmpty()) << "the journal window stays";
}

TEST_F(PreferencesByKeys, ctrl_q_quits_from_preferences_as_from_the_journal_window)
{
    QM_REQUIRE_XVFB();
    running = start({});
    journal = waitForJournalWindow(running);
    ASSERT_FALSE(journal.isEmpty()) << "no journal window";
    const QString preferences = openPreferences(journal);
    ASSERT_FALSE(preferences.isEmpty()) << "Ctrl+, opened no Preferences";
    ASSERT_TRUE(keysTo(preferences, { QStringLiteral("ctrl+q") }));
    EXPECT_TRUE(platform::uitest::processEnds(*running, 60000)) << "Ctrl+Q in Preferences did not quit";
    EXPECT_EQ(running->exitCode(), 0);
}

TEST_F(PreferencesByKeys, tab_reaches_the_pane_bar_and_walks_the_pane_down_to_security)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    const QString preferences = openPreferences(journal);
    ASSERT_FALSE(preferences.isEmpty()) << "Ctrl+, opened no Preferences";

    // Round the window's chain twice: the bar, then General from top to
    // bottom.
    QStringList walked;
    // Entry i of `walked` is the focus after press i + 1. Tab does not change the pane, so the
    // window can be asked for as General each time.
    for (int press = 0; press < 12; ++press) {
        ASSERT_TRUE(keysTo(preferences, { QStringLiteral("Tab") }));
        walked.append(focusIn(QStringLiteral("General")));
    }
    const std::string seen = walked.join(QStringLiteral(" | ")).toStdString();
    // Gives the first stop whose description contains `part`, or -1 when there is none.
    const auto firstIndexOf = [&](const QString& part) {
        for (int index = 0; index < walked.size(); ++index) {
            if (walked[index].contains(part))
                return index;
        }
        return -1;
    };
    // The tab in front ties the match to the start of a field, so "General" in the middle of a
    // name does not count.
    const int bar = firstIndexOf(QStringLiteral("\tGeneral"));
    ASSERT_GE(bar, 0) << "Tab never reaches the pane bar: " << seen;
    // If each pane's button were a stop of its own, Tab would also land on Sync.
    EXPECT_EQ(firstIndexOf(QStringLiteral("\tSync")), -1) << "the bar is one stop: " << seen;
    // From the bar on, in the order the pane reads: the helper's box, the
    // shortcut (made after the menus below it) and its remove button, the
    // two menus by their labels.
    const QStringList wanted { QStringLiteral("\tGeneral\t"),
        QStringLiteral("check box\tShow Quillmark in the panel\t"), QStringLiteral("push button\t"),
        QStringLiteral("push button\tRemove Shortcut\t"), QStringLiteral("\tOpen entries:"),
        QStringLiteral("\tDaily prompt journal:") };
    // Guards the indexing below. The six wanted stops fit into the twelve recorded ones only when
    // the bar is at index 6 or lower; with the bar at 2, entries 2 to 7 are compared.
    ASSERT_GE(walked.size(), bar + wanted.size()) << seen;
    for (int step = 0; step < wanted.size(); ++step)
        EXPECT_TRUE((walked[bar + step] + QLatin1Char('\t')).contains(wanted[step]))
            << "stop " << step << " is not " << wanted[step].toStdString() << ": " << seen;

    // Back to the bar, and along it to Security.
    for (int press = 0; press < 8 && !focusIn(QStringLiteral("General")).contains(QStringLiteral("\tGeneral")); ++press)
        ASSERT_TRUE(keysTo(preferences, { QStringLiteral("Tab") }));
    // The loop above also ends after eight presses without finding the bar, so the focus is
    // checked before the arrows are sent.
    ASSERT_TRUE(focusIn(QStringLiteral("General")).contains(QStringLiteral("\tGeneral"))) << "the bar lost its stop";
    // Security is five places after General in paneTitles, so five presses lead from index 0 to
    // index 5.
    for (int press = 0; press < 5; ++press)
        ASSERT_TRUE(keysTo(preferences, { QStringLiteral("Right") }));
    EXPECT_TRUE(
        platform::uitest::waitUntil([&] { return windowName(preferences) == QStringLiteral("Security"); }, 10000))
        << "shows " << windowName(preferences).toStdString();
    // The probe is given the new title, which is why the wait for Security comes first.
    EXPECT_TRUE(focusIn(QStringLiteral("Security")).contains(QStringLiteral("\tSecurity")))
        << "the bar keeps the focus";
    // One Tab has to lead from the bar straight to the password box.
    ASSERT_TRUE(keysTo(preferences, { QStringLiteral("Tab") }));
    EXPECT_TRUE(focusIn(QStringLiteral("Security")).contains(QStringLiteral("Require a password to open Quillmark")))
        << focusIn(QStringLiteral("Security")).toStdString();
}

TEST_F(PreferencesByKeys, every_pane_names_its_controls_and_labels_its_menus)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    const QString preferences = openPreferences(journal);
    ASSERT_FALSE(preferences.isEmpty()) << "Ctrl+, opened no Preferences";
    QString everything;
    for (const QString& title : paneTitles) {
        // The key at the end of each round brings up the next title in paneTitles; after Templates
        // it goes round to General. Waiting for the title keeps the probe from asking for a pane
        // that is not shown yet.
        ASSERT_TRUE(platform::uitest::waitUntil([&] { return windowName(preferences) == title; }, 10000))
            << "shows " << windowName(preferences).toStdString() << " for " << title.toStdString();
        const ProbeRun run = accessibilityprobe::runProbe(*bus, probe, { pid(), title, QStringLiteral("names") });
        EXPECT_TRUE(run.ended) << title.toStdString();
        EXPECT_EQ(run.exitCode, 0) << title.toStdString() << ":\n" << run.output.toStdString();
        // The controls expected below belong to different panes, so they are looked for in the
        // joined output once all panes have been read.
        everything += run.output;
        ASSERT_TRUE(keysTo(preferences, { QStringLiteral("ctrl+Next") }));
    }
    // The controls the reader found nameless before, or named by a sign or
    // by keys.
    for (const QString& expected : { QStringLiteral("spin button\tMinutes without input before locking"),
             QStringLiteral("push button\tRemove Shortcut"), QStringLiteral("\tOpen entries:\t"),
             QStringLiteral("\tDaily prompt journal:\t"), QStringLiteral("push button\tQuick Entry Shortcut\t"),
             QStringLiteral("push button\tAdd a reminder\t"), QStringLiteral("push button\tRemove the reminder\t") })
        EXPECT_TRUE(everything.contains(expected)) << expected.toStdString() << " in:\n" << everything.toStdString();
    for (const QString& unwanted : { QStringLiteral("push button\t+\t"), QStringLiteral("push button\t\u2212\t") })
        EXPECT_FALSE(everything.contains(unwanted)) << unwanted.toStdString() << " in:\n" << everything.toStdString();
}

TEST_F(PreferencesByKeys, the_window_is_named_by_its_pane_and_its_pane_bar_reads_as_page_tabs)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(windowsProbe)) << windowsProbe.toStdString();
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    const QString preferences = openPreferences(journal);
    ASSERT_FALSE(preferences.isEmpty()) << "Ctrl+, opened no Preferences";
    // Reading two panes shows that the selected tab follows the window; one pane alone could pass
    // with a selection that never moves.
    for (const QString& shown : { paneTitles.at(0), paneTitles.at(1) }) {
        SCOPED_TRACE(shown.toStdString());
        ASSERT_TRUE(platform::uitest::waitUntil([&] { return windowName(preferences) == shown; }, 10000));
        const ProbeRun run = accessibilityprobe::runProbe(
            *bus, windowsProbe, { pid(), QStringLiteral("page tab list,page tab"), QStringLiteral("30") });
        ASSERT_EQ(run.exitCode, 0) << "no page tabs in any window:\n" << run.output.toStdString();
        QStringList tabs;
        QStringList selected;
        int lists = 0;
        bool named = false;
        for (const QString& line : run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Empty fields are kept, so a control without a name still gives the full number of
            // fields. A window line has three, with the title last. A control line has five, with
            // the role at 1, the name at 2, the window's title at 3 and the state at 4.
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() == 3 && fields[0] == QLatin1String("window") && fields[2] == shown)
                named = true;
            if (fields.size() == 5 && fields[3] == shown && fields[1] == QLatin1String("page tab list"))
                ++lists;
            if (fields.size() == 5 && fields[3] == shown && fields[1] == QLatin1String("page tab")) {
                // Names are added in the order the probe reports them, so the comparison with
                // paneTitles checks the order of the tabs as well as their names.
                tabs.append(fields[2]);
                if (fields[4] == QLatin1String("selected"))
                    selected.append(fields[2]);
            }
        }
        EXPECT_TRUE(named) << "no window named " << shown.toStdString() << ":\n" << run.output.toStdString();
        EXPECT_EQ(lists, 1) << run.output.toStdString();
        EXPECT_EQ(tabs, paneTitles) << run.output.toStdString();
        // Comparing the whole list rejects a missing selection, a second selected tab and a wrong
        // one alike.
        EXPECT_EQ(selected, QStringList { shown }) << run.output.toStdString();
        ASSERT_TRUE(keysTo(preferences, { QStringLiteral("ctrl+Next") }));
    }
}

} // namespace preferences_keys_test
