// A timeline row's menu in the real program, by keys alone and as a screen
// reader hears it (AT-SPI on a private bus, tests/xvfb/focus-events.py and
// accessible-windows.py): Shift+F10 or the Menu key opens it and the reader
// is told of its first item at once; its underlined letters choose items
// (Edit, then Favorite stars the entry, as the store says after quit); and
// Edit > Date opens the date popover, a named window whose calendar is a
// table named by the entry's month whose days carry month and year.

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using accessibilityprobe::ListeningProbe;
using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;

namespace context_menu_keys_test {

const QString focusProbe = QStringLiteral(QM_FOCUS_EVENTS_PROBE);
const QString windowsProbe = QStringLiteral(QM_ACCESSIBLE_WINDOWS_PROBE);

// The one entry of the store, written on a day of its own.
const QDate entryDay(2024, 6, 3);

// A focus line of the probe: an object of `role` named `name`.
QRegularExpression focusOn(const QString& role, const QString& name)
{
    return QRegularExpression(QStringLiteral("(^|\n)focus\t") + QRegularExpression::escape(role) + QStringLiteral("\t")
        + QRegularExpression::escape(name) + QStringLiteral("\n"));
}

class RowMenuByKeys : public RunningCopies {
protected:
    // The program on a bus of the test's own, its store holding one entry,
    // the reader listening and the timeline's row taking the keys.
    void startWithOneEntry()
    {
        ASSERT_TRUE(QFileInfo::exists(focusProbe)) << focusProbe.toStdString();
        ASSERT_TRUE(QFileInfo::exists(windowsProbe)) << windowsProbe.toStdString();
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_FALSE(bus->address.isEmpty()) << "no private session bus";
        QProcess* made = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
        ASSERT_TRUE(platform::uitest::processEnds(*made, 60000) && made->exitCode() == 0);
        auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(storePath()));
        ASSERT_TRUE(opened);
        {
            QMManagedObjectContext& context = (*opened)->mainContext();
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(QMJournal::defaultJournalInContext(context));
            entry->setCreationDate(QDateTime(entryDay, QTime(8, 0), QTimeZone::utc()), QTimeZone::utc());
            entry->setMarkdownText(QStringLiteral("# Harbour lantern\nLit at dusk."));
            ASSERT_TRUE(context.save().ok());
        }
        (*opened)->tearDown();

        running = start({}, bus->programEnvironment());
        window = waitForJournalWindow(running);
        ASSERT_FALSE(window.isEmpty()) << "no journal window";
        listener = std::make_unique<ListeningProbe>(
            *bus, focusProbe, QStringList { QString::number(running->processId()), QStringLiteral("150") });
        ASSERT_TRUE(listener->waitUntilReady()) << listener->heard.toStdString();

        // F6 goes from area to area; the list says it has the keys, or its row.
        const QRegularExpression timeline(QStringLiteral("(^|\n)focus\t(list\tTimeline|list item\t[^\n]*Harbour)"));
        const QRegularExpression rowFocus(QStringLiteral("(^|\n)focus\tlist item\t[^\n]*Harbour"));
        for (int step = 0; step < 8 && !listener->told().contains(timeline); ++step) {
            ASSERT_TRUE(keysTo(window, { QStringLiteral("F6") }));
            (void)listener->waitFor(timeline, 2000);
        }
        ASSERT_TRUE(listener->told().contains(timeline)) << "F6 never reached the timeline:\n"
                                                         << listener->told().toStdString();
        // The one row selected (Down starts at the first row).
        ASSERT_TRUE(keysTo(window, { QStringLiteral("Down") }));
        ASSERT_TRUE(listener->waitFor(rowFocus)) << "the row was never focused:\n" << listener->told().toStdString();
    }

    // Opens the row's menu with `key` and waits until its first item is heard.
    bool openRowMenu(const QString& key)
    {
        const qsizetype before = listener->told().size();
        return journalwindowtest::pressKeys(key)
            && heardAfter(before, focusOn(QStringLiteral("menu item"), QStringLiteral("Edit")));
    }

    // Whether `pattern` is heard after the first `before` characters of what
    // the reader was told, within the time.
    bool heardAfter(qsizetype before, const QRegularExpression& pattern, int timeoutMs = 20000)
    {
        return platform::uitest::waitUntil(
            [&] {
                (void)listener->waitFor(pattern, 100);
                return listener->told().mid(before).contains(pattern);
            },
            timeoutMs);
    }
    // The row or its list has the keys again, after all that came before.
    bool rowHasTheKeysAgain(qsizetype before)
    {
        return heardAfter(before,
            QRegularExpression(QStringLiteral("(^|\n)focus\t(list\tTimeline|list item\t[^\n]*Harbour[^\n]*)\n$")));
    }

    std::unique_ptr<PrivateSessionBus> bus;
    QProcess* running = nullptr;
    QString window;
    std::unique_ptr<ListeningProbe> listener;
};

TEST_F(RowMenuByKeys, the_row_menu_opened_by_shift_f10_or_the_menu_key_says_its_first_item_at_once)
{
    QM_REQUIRE_XVFB();
    startWithOneEntry();
    if (HasFatalFailure())
        return;
    for (const char* key : { "shift+F10", "Menu" }) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(openRowMenu(QString::fromLatin1(key))) << "the menu's first item was not heard:\n"
                                                           << listener->told().toStdString();
        const qsizetype open = listener->told().size();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
        // Closed, the menu gives the keys back to the row.
        EXPECT_TRUE(rowHasTheKeysAgain(open)) << listener->told().toStdString();
    }
}

TEST_F(RowMenuByKeys, the_row_menu_letters_choose_edit_then_favorite_and_the_entry_is_starred)
{
    QM_REQUIRE_XVFB();
    startWithOneEntry();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(openRowMenu(QStringLiteral("Menu"))) << listener->told().toStdString();
    // E opens Edit, whose first item is then heard; F there is Favorite.
    const qsizetype before = listener->told().size();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("e")));
    ASSERT_TRUE(heardAfter(before, focusOn(QStringLiteral("menu item"), QStringLiteral("Move to..."))))
        << "E opened no Edit submenu:\n"
        << listener->told().mid(before).toStdString();
    const qsizetype submenu = listener->told().size();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("f")));
    // The menu closes and the row has the keys again.
    ASSERT_TRUE(rowHasTheKeysAgain(submenu)) << listener->told().toStdString();
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    int starred = 0;
    int entries = 0;
    ASSERT_TRUE(readStore([&](QMManagedObjectContext& context) {
        for (QMEntry* entry : entriesIn(context)) {
            ++entries;
            starred += entry->starredValue() ? 1 : 0;
        }
    }));
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(starred, 1) << "Menu, E, F left the entry without its star";
}

TEST_F(RowMenuByKeys, the_date_popover_is_a_named_window_whose_calendar_is_a_table_of_the_entrys_month)
{
    QM_REQUIRE_XVFB();
    startWithOneEntry();
    if (HasFatalFailure())
        return;
    const QString journalTitle = windowName(window);
    ASSERT_TRUE(openRowMenu(QStringLiteral("Menu"))) << listener->told().toStdString();
    const qsizetype before = listener->told().size();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("e")));
    ASSERT_TRUE(heardAfter(before, focusOn(QStringLiteral("menu item"), QStringLiteral("Move to..."))))
        << listener->told().toStdString();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("d")));

    const QString month = QLocale().toString(entryDay, QStringLiteral("MMMM yyyy"));
    accessibilityprobe::ProbeRun read;
    QString popover;
    QStringList days;
    QStringList chosen;
    // The popover's window: named, of a window's role, holding the calendar.
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            read = accessibilityprobe::runProbe(*bus, windowsProbe,
                { QString::number(running->processId()), QStringLiteral("table,table cell"), QStringLiteral("10") });
            popover.clear();
            days.clear();
            chosen.clear();
            const QStringList lines = read.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& line : lines) {
                const QStringList fields = line.split(QLatin1Char('\t'));
                if (fields.size() == 5 && fields[1] == QLatin1String("table") && fields[2] == month)
                    popover = fields[3];
            }
            // The days of the popover's window only (the sidebar's rows are cells too).
            for (const QString& line : lines) {
                const QStringList fields = line.split(QLatin1Char('\t'));
                if (popover.isEmpty() || fields.size() != 5 || fields[1] != QLatin1String("table cell")
                    || fields[3] != popover || fields[2].isEmpty())
                    continue;
                days.append(fields[2]);
                if (fields[4] == QLatin1String("selected"))
                    chosen.append(fields[2]);
            }
            return !popover.isEmpty();
        },
        60000))
        << "no table named " << month.toStdString() << " showed:\n"
        << read.output.toStdString();
    EXPECT_NE(popover, journalTitle) << "the calendar is in the popover's own window";
    EXPECT_EQ(popover, QStringLiteral("Date and Time"));
    const QRegularExpression namedWindow(QStringLiteral("(^|\n)window\t(dialog|window|frame|alert)\t")
        + QRegularExpression::escape(popover) + QStringLiteral("\n"));
    EXPECT_FALSE(popover.trimmed().isEmpty()) << read.output.toStdString();
    EXPECT_TRUE(read.output.contains(namedWindow)) << "the popover reads as a window:\n" << read.output.toStdString();
    // The entry's day is there by its whole date, and every day carries a
    // month and a year.
    EXPECT_TRUE(days.contains(QLocale().toString(entryDay, QLocale::LongFormat))) << days.join(u'\n').toStdString();
    EXPECT_EQ(chosen, QStringList { QLocale().toString(entryDay, QLocale::LongFormat) })
        << "the entry's day is selected";
    QStringList distinct = days;
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.size(), 42) << "six weeks of days:\n" << days.join(u'\n').toStdString();
    for (const QString& day : days)
        EXPECT_TRUE(QLocale().toDate(day, QLocale::LongFormat).isValid()) << day.toStdString() << " is no whole date";
}

} // namespace context_menu_keys_test
