// What a screen reader is told the program's windows and controls are
// called (AT-SPI on a private bus): the date popover's month arrows by
// their names, with Tab reaching "Set to now"; the export dialog's lists by
// their labels; the password sheet by what it does; the journal window by
// its new title as soon as the title changes; and the Trash's rows by the
// journal each entry left, as the rows show it; and a timeline row by the
// title typed into its entry, told as the row's new name while the keys
// stay in the editor.

#include "Quillmark/tests/xvfb/ReaderSession.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace reader_names_test {

using namespace readersession;

// Drives the running program by keys and checks the names it gives to assistive technology, from
// two sources. The listener keeps a growing log of told events, so a test notes the log's size
// before an action and searches only what came after it. The probes are separate programs run on
// the same bus, and their tab-separated output is read back field by field. Each test starts the
// program first, since the process id, the window and the log all depend on it, and then waits for
// each step to show before sending keys that rely on it.
const QString windowProbe = QStringLiteral(QM_ACCESSIBLE_WINDOW_PROBE);
const QString windowsProbe = QStringLiteral(QM_ACCESSIBLE_WINDOWS_PROBE);
const QString rowsProbe = QStringLiteral(QM_ACCESSIBLE_ROWS_PROBE);

// Adds to the session the two things these tests share: finding a second window by its title, and
// walking the sidebar by keys with the log as proof of arrival.
class ReaderNames : public ReaderSession {
protected:
    // Probes take the process id as text; `running` must be started before this is called.
    QString pid() const { return QString::number(running->processId()); }
    // A window of the program other than the journal window, by its X title.
    QString otherWindowTitle()
    {
        // Stays empty if no other titled window shows within 30 seconds, so the caller has to
        // check it. A window whose title is still empty keeps the wait going, and with several
        // other windows the last one listed gives the title.
        QString title;
        platform::uitest::waitUntil(
            [&] {
                for (const QString& shown : windowsOf(running)) {
                    if (shown != window)
                        title = windowName(shown);
                }
                return !title.isEmpty();
            },
            30000);
        return title;
    }
    // F6 to the sidebar, then Down (or Up) until the cell holding `words`
    // has the keys.
    bool sidebarTo(const QString& words, const QString& key)
    {
        const QRegularExpression anyCell = focusOn(QStringLiteral("table cell"), {});
        const qsizetype start = listener->told().size();
        // With the keys already in a cell, F6 would carry them out of the sidebar, so the first
        // loop is skipped. Otherwise up to eight presses are made, and the search runs from
        // `start` so that a cell told late, after an earlier press, still ends the loop.
        const bool there = lastFocus().startsWith(QStringLiteral("focus\ttable cell\t"));
        for (int step = 0; step < 8 && !there && !listener->told().mid(start).contains(anyCell); ++step) {
            if (!keysTo(window, { QStringLiteral("F6") }))
                return false;
            (void)heardAfter(start, anyCell, 2500);
        }
        // The cell wanted may already have the keys; pressing an arrow then would move off it, and
        // the loop below counts only newly told focus.
        if (lastFocus().contains(words))
            return true;
        for (int step = 0; step < 10; ++step) {
            const qsizetype before = listener->told().size();
            if (!journalwindowtest::pressKeys(key))
                return false;
            // `before` is renewed at each step, so only the cell reached by this press counts.
            // After ten presses without `words` the result is false.
            if (heardAfter(before, focusOn(QStringLiteral("table cell"), words), 2500))
                return true;
        }
        return false;
    }
};

TEST_F(ReaderNames, the_date_popovers_month_arrows_have_names_and_tab_reaches_set_to_now)
{
    QM_REQUIRE_XVFB();
    // The probe's path is fixed when the test is built, so a missing program fails here with its
    // path rather than later as output without the expected lines.
    ASSERT_TRUE(QFileInfo::exists(windowProbe)) << windowProbe.toStdString();
    ASSERT_NO_FATAL_FAILURE(startOnBus(false));
    ASSERT_TRUE(toTimeline()) << listener->told().toStdString();
    ASSERT_TRUE(arrowTo(QStringLiteral("Harbour wall"))) << listener->told().toStdString();
    // Each pair is a key and the item that should be heard after it; the last has no item because
    // D closes the menu and opens the popover.
    ASSERT_TRUE(menuKeys({ { QStringLiteral("Menu"), QStringLiteral("Edit") },
        { QStringLiteral("e"), QStringLiteral("Move to...") }, { QStringLiteral("d"), QString() } }))
        << listener->told().toStdString();
    const accessibilityprobe::ProbeRun names = accessibilityprobe::runProbe(
        *bus, windowProbe, { pid(), QStringLiteral("Date and Time"), QStringLiteral("names") });
    ASSERT_TRUE(names.ended);
    for (const char* arrow : { "Previous Month", "Next Month" })
        EXPECT_TRUE(names.output.contains(QStringLiteral("push button\t") + QString::fromLatin1(arrow) + u'\t'))
            << arrow << " is not a named button:\n"
            << names.output.toStdString();
    const QRegularExpression now = focusOn(QStringLiteral("push button"), QStringLiteral("Set to now"));
    const qsizetype start = listener->told().size();
    for (int step = 0; step < 12 && !listener->told().mid(start).contains(now); ++step) {
        const qsizetype before = listener->told().size();
        // The wait after each Tab accepts focus on any control, so a step ends as soon as the keys
        // have moved; the loop's condition then looks for the button itself.
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Tab")));
        (void)heardAfter(before, QRegularExpression(QStringLiteral("(^|\n)focus\t")), 1500);
    }
    EXPECT_TRUE(listener->told().mid(start).contains(now)) << "Tab never reached Set to now:\n"
                                                           << listener->told().mid(start).toStdString();
}

TEST_F(ReaderNames, the_export_dialogs_lists_are_labelled_by_the_words_before_them)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(windowProbe)) << windowProbe.toStdString();
    ASSERT_NO_FATAL_FAILURE(startOnBus(false));
    ASSERT_TRUE(toTimeline()) << listener->told().toStdString();
    ASSERT_TRUE(arrowTo(QStringLiteral("Harbour wall"))) << listener->told().toStdString();
    // X opens Export; the arrows go down its formats to PDF.
    const qsizetype opened = listener->told().size();
    ASSERT_TRUE(menuKeys({ { QStringLiteral("Menu"), QStringLiteral("Edit") } }));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("x")));
    // `opened` was taken before the menu key, so the log from there already holds the focus on
    // Edit. The lookahead skips that line, and the first other item told shows that X took effect.
    ASSERT_TRUE(heardAfter(opened, QRegularExpression(QStringLiteral("(^|\n)focus\tmenu item\t(?!Edit\n)"))))
        << listener->told().mid(opened).toStdString();
    const QRegularExpression pdf = focusOn(QStringLiteral("menu item"), QStringLiteral("PDF"));
    // The last focus is checked before each press, so no Down is sent when PDF is already the item
    // reached; six presses are the limit.
    for (int step = 0; step < 6 && !lastFocus().contains(QStringLiteral("PDF")); ++step) {
        const qsizetype before = listener->told().size();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Down")));
        (void)heardAfter(before, pdf, 1500);
    }
    ASSERT_TRUE(lastFocus().contains(QStringLiteral("PDF"))) << listener->told().mid(opened).toStdString();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    const QString title = otherWindowTitle();
    ASSERT_FALSE(title.isEmpty()) << "Export > PDF opened no dialog";
    accessibilityprobe::ProbeRun names;
    QStringList lists;
    // The PDF options show once the format is read; every list of the
    // dialog, ours and the file dialog's own, names the label before it.
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            names = accessibilityprobe::runProbe(*bus, windowProbe, { pid(), title, QStringLiteral("names") });
            // Each poll starts the count again; without this, two polls that each saw two lists
            // would add up to four and end the wait too early.
            lists.clear();
            for (const QString& line : names.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (line.startsWith(QStringLiteral("combo box\t")))
                    lists.append(line);
            }
            return lists.size() >= 4;
        },
        30000))
        << names.output.toStdString();
    // The label is the third field: from "combo box, A, Font:, B" split at tabs, section 2 to 2
    // gives "Font:". An empty or blank field fails.
    for (const QString& list : lists)
        EXPECT_FALSE(list.section(u'\t', 2, 2).trimmed().isEmpty()) << "a list without a label: " << list.toStdString();
    for (const char* label : { "Format:", "Font:", "Size:", "Paper:" })
        EXPECT_TRUE(names.output.contains(u'\t' + QString::fromLatin1(label) + u'\t'))
            << "no list labelled " << label << ":\n"
            << names.output.toStdString();
}

TEST_F(ReaderNames, the_window_is_heard_by_its_new_title_and_trash_rows_by_the_journal_left)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(rowsProbe)) << rowsProbe.toStdString();
    // Trashed entries are wanted here, unlike in the tests that pass false: the Binned rows are
    // read below.
    ASSERT_NO_FATAL_FAILURE(startOnBus());
    const QString allEntries = QStringLiteral("All Entries");
    const qsizetype before = listener->told().size();
    ASSERT_TRUE(sidebarTo(allEntries, QStringLiteral("Up"))) << listener->told().mid(before).toStdString();
    ASSERT_TRUE(platform::uitest::waitUntil([&] { return windowName(window) == allEntries; }, 20000))
        << windowName(window).toStdString();
    // The X title above changing does not prove that a reader was told, so the name event is
    // looked for separately. The closing newline requires the whole name to be All Entries.
    EXPECT_TRUE(heardAfter(before, QRegularExpression(QStringLiteral("(^|\n)name\tframe\tAll Entries\n"))))
        << "a running reader still has the old name:\n"
        << listener->told().mid(before).toStdString();

    ASSERT_TRUE(sidebarTo(QStringLiteral("Trash"), QStringLiteral("Down"))) << listener->told().toStdString();
    const QString journal = QStringLiteral("Journal: ") + QMJournal::defaultJournalName();
    accessibilityprobe::ProbeRun rows;
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            // The timeline fills after the sidebar moves, so the probe is run again until both
            // thrown entries are in its output; this also ensures that the loop below has rows to
            // compare.
            rows = accessibilityprobe::runProbe(
                *bus, rowsProbe, { pid(), QStringLiteral("Timeline"), QStringLiteral("10") });
            return rows.output.contains(QStringLiteral("Binned rope"))
                && rows.output.contains(QStringLiteral("Binned net"));
        },
        30000))
        << rows.output.toStdString();
    for (const QString& line : rows.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QStringLiteral("Binned"))) {
            // Section 2 without an end takes everything from the third field on, so any extra
            // field after the journal would also fail the comparison.
            EXPECT_EQ(line.section(u'\t', 2), journal) << line.toStdString();
        }
    }
}

TEST_F(ReaderNames, the_password_sheet_is_named_by_what_it_asks_for)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(windowsProbe)) << windowsProbe.toStdString();
    ASSERT_NO_FATAL_FAILURE(startOnBus(false));
    // Preferences by keys: the pane bar, right to Security, its first box.
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+comma") }));
    QString preferences;
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            // The window is found while its title is still General and kept by its id, because the
            // title changes with the pane, as the wait for Security below relies on.
            for (const QString& shown : windowsOf(running)) {
                if (windowName(shown) == QStringLiteral("General"))
                    preferences = shown;
            }
            return !preferences.isEmpty();
        },
        30000));
    // Each Tab once the reader heard where the last one went.
    const auto onBar = [&] { return lastFocus().startsWith(QStringLiteral("focus\tpage tab\tGeneral")); };
    const qsizetype start = listener->told().size();
    for (int step = 0; step < 16 && !onBar(); ++step) {
        const qsizetype before = listener->told().size();
        ASSERT_TRUE(keysTo(preferences, { QStringLiteral("Tab") }));
        (void)heardAfter(before, QRegularExpression(QStringLiteral("(^|\n)focus\t")), 3000);
    }
    ASSERT_TRUE(onBar()) << listener->told().mid(start).toStdString();
    // Five presses lead from General to Security, so the count depends on the order of the panes;
    // adding or moving one before Security means changing it. The title check that follows catches
    // a wrong count.
    for (int press = 0; press < 5; ++press)
        ASSERT_TRUE(keysTo(preferences, { QStringLiteral("Right") }));
    ASSERT_TRUE(
        platform::uitest::waitUntil([&] { return windowName(preferences) == QStringLiteral("Security"); }, 10000))
        << windowName(preferences).toStdString();
    const QRegularExpression box = focusOn(QStringLiteral("check box"), QStringLiteral("Require a password"));
    const qsizetype security = listener->told().size();
    ASSERT_TRUE(keysTo(preferences, { QStringLiteral("Tab") }));
    ASSERT_TRUE(heardAfter(security, box)) << listener->told().mid(security).toStdString();
    // Space ticks the box, which brings up the sheet asking for the password.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("space")));
    accessibilityprobe::ProbeRun read;
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            read = accessibilityprobe::runProbe(
                *bus, windowsProbe, { pid(), QStringLiteral("password text"), QStringLiteral("10") });
            // Polled because the sheet takes time to appear; exit code 0 is taken as the probe
            // having found password fields.
            return read.exitCode == 0;
        },
        30000));
    QStringList sheets;
    for (const QString& line : read.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        // Only lines of exactly five fields with the role in the second are used; the fourth is
        // the title of the window holding the field. A sheet with two password fields is therefore
        // listed twice.
        if (fields.size() == 5 && fields[1] == QLatin1String("password text"))
            sheets.append(fields[3]);
    }
    // An empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(sheets.isEmpty()) << read.output.toStdString();
    for (const QString& sheet : sheets)
        EXPECT_EQ(sheet, QStringLiteral("Save Password")) << read.output.toStdString();
}

TEST_F(ReaderNames, a_rows_new_title_is_told_as_its_new_name_while_the_keys_are_in_the_editor)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(startOnBus(false));
    // Taken before the new entry is made, so both checks at the end cover everything told about
    // its row from its creation on.
    const qsizetype before = listener->told().size();
    int entries = 0;
    readStore([&](QMManagedObjectContext& context) { entries = int(entriesIn(context).size()); });
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            int now = 0;
            readStore([&](QMManagedObjectContext& context) { now = int(entriesIn(context).size()); });
            // The count is compared with the one read before ctrl+n, so the entries already in the
            // store do not matter. Typing waits for this, as text sent earlier could go to
            // whatever had the keys before.
            return now == entries + 1;
        },
        30000))
        << "no new entry";
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("# Evening notes")));
    // The row's name is the plain title, then its date.
    EXPECT_TRUE(heardAfter(before, QRegularExpression(QStringLiteral("(^|\n)name\tlist item\tEvening notes, "))))
        << "the reader was never told the row's new name:\n"
        << listener->told().mid(before).toStdString();
    // Searched after the plain name was waited for, so the log already covers the typing; a row
    // told with its "# " even once in between fails here.
    EXPECT_FALSE(listener->told().mid(before).contains(QStringLiteral("name\tlist item\t# Evening")))
        << "the row was told with its markdown:\n"
        << listener->told().mid(before).toStdString();
}

} // namespace reader_names_test
