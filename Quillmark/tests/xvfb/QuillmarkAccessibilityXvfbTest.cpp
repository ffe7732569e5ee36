// The program as a screen reader reads it: on a private session bus with
// the accessibility bus of at-spi2-core, the journal window's tree is read
// through AT-SPI (python3-pyatspi, tests/xvfb/accessible-names.py); the
// first entry is selected through its row's action as a reader would, and
// every interactive control must have a name, the rows their plain title
// and date, and the editor a text interface giving the entry's text with
// its styles (a bold, larger title; bold words in the body). After
// Ctrl+N the reader is told of the focus in the new entry's editor, and of
// nothing after it (tests/xvfb/focus-events.py), while the keys go there.
// In the calendar, each arrow is heard as the focus of the day it reached,
// and the Menu key opens the menu of that day.
// The timeline's and the search's rows tell their star, tags and journal
// (tests/xvfb/accessible-rows.py).

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/defaults/DomainFile.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using accessibilityprobe::ListeningProbe;
using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;

namespace {

const QString probe = QStringLiteral(QM_ACCESSIBLE_NAMES_PROBE);
const QString focusProbe = QStringLiteral(QM_FOCUS_EVENTS_PROBE);
const QString rowsProbe = QStringLiteral(QM_ACCESSIBLE_ROWS_PROBE);

// A focus line of the probe naming `name` exactly.
QRegularExpression focusOn(const QString& name)
{
    return QRegularExpression(
        QStringLiteral("(^|\n)focus\t[^\t\n]*\t") + QRegularExpression::escape(name) + QStringLiteral("\n"));
}

const QMap<QString, QString> quitAfterLaunch { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } };

// The store made by a first launch (`made`, started with quitAfterLaunch),
// then filled by `fill` as another process of the system writes it.
bool madeAndFilledStore(
    QProcess* made, const std::function<QString()>& storePath, const std::function<void(QMManagedObjectContext&)>& fill)
{
    if (!platform::uitest::processEnds(*made, 60000) || made->exitCode() != 0)
        return false;
    auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(storePath()));
    if (!opened)
        return false;
    QMManagedObjectContext& context = (*opened)->mainContext();
    fill(context);
    const bool saved = context.save().ok();
    (*opened)->tearDown();
    return saved;
}

// The rows the probe printed, by name: their descriptions.
QMap<QString, QString> rowDescriptions(const QString& printed)
{
    QMap<QString, QString> rows;
    for (const QString& line : printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 3 && fields[0] == QLatin1String("row"))
            rows.insert(fields[1], fields[2]);
    }
    return rows;
}

// The description of the one row whose name contains `words`; "(no row)" or
// "(n rows)" otherwise.
QString descriptionOfRowWith(const QMap<QString, QString>& rows, const QString& words)
{
    QStringList found;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (it.key().contains(words))
            found.append(it.value());
    }
    if (found.size() != 1)
        return found.isEmpty() ? QStringLiteral("(no row)") : QStringLiteral("(%1 rows)").arg(found.size());
    return found.front();
}

} // namespace

TEST_F(RunningCopies, every_interactive_control_has_a_name_for_screen_readers)
{
    QM_REQUIRE_XVFB();
    const QString python = QStringLiteral("/usr/bin/python3");
    ASSERT_TRUE(QFileInfo::exists(python));
    ASSERT_TRUE(QFileInfo::exists(probe)) << probe.toStdString();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";

    QProcess* running = start({}, bus.programEnvironment());
    ASSERT_FALSE(waitForJournalWindow(running).isEmpty()) << "no journal window";

    QProcess reader;
    reader.setProcessEnvironment(bus.environment());
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(python, { probe, QString::number(running->processId()), QStringLiteral("60") });
    ASSERT_TRUE(platform::uitest::processEnds(reader, 120000)) << "the reader did not finish";
    const QString output = QString::fromUtf8(reader.readAll());
    EXPECT_EQ(reader.exitCode(), 0) << output.toStdString();
    // The rows are named by title and date, never by their markdown.
    EXPECT_FALSE(output.contains(QLatin1Char('#'))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("table\tJournals"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("list\tTimeline"))) << output.toStdString();
    // The entry's text reads with its styles: its title a bold run larger
    // than the body after it, and bold words inside the body.
    QList<QStringList> runs;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("run\t")))
            runs.append(line.split(QLatin1Char('\t')));
    }
    ASSERT_GE(runs.size(), 3) << "the editor's text has no attribute runs:\n" << output.toStdString();
    const auto sizeOf = [](const QStringList& run) {
        const QRegularExpressionMatch size
            = QRegularExpression(QStringLiteral("(^|;)size:([0-9.]+)")).match(run.value(3));
        return size.hasMatch() ? size.captured(2).toDouble() : 0.0;
    };
    const auto bold = [](const QStringList& run) { return run.value(3).contains(QStringLiteral("weight:bold")); };
    // The title may read as several runs (a misspelled word is one of its own).
    const QRegularExpressionMatch titleEnd
        = QRegularExpression(QStringLiteral("(^|\n)editor title end\t(\\d+)\n")).match(output);
    ASSERT_TRUE(titleEnd.hasMatch()) << output.toStdString();
    const auto body = std::find_if(runs.begin(), runs.end(),
        [&](const QStringList& run) { return run.value(1).toInt() > titleEnd.captured(2).toInt(); });
    ASSERT_NE(body, runs.end()) << "no run after the title:\n" << output.toStdString();
    EXPECT_EQ(runs[0].value(1), QStringLiteral("0"));
    for (auto title = runs.begin(); title != body; ++title) {
        EXPECT_TRUE(bold(*title)) << title->join(u' ').toStdString();
        EXPECT_GT(sizeOf(*title), sizeOf(*body)) << "the title reads larger than the body";
    }
    EXPECT_FALSE(bold(*body)) << body->join(u' ').toStdString();
    EXPECT_TRUE(std::any_of(body + 1, runs.end(), bold)) << "the body's bold words read as bold";
}

TEST_F(RunningCopies, after_ctrl_n_the_reader_hears_of_the_editor_once_and_the_keys_go_there)
{
    QM_REQUIRE_XVFB();
    const QString python = QStringLiteral("/usr/bin/python3");
    ASSERT_TRUE(QFileInfo::exists(focusProbe)) << focusProbe.toStdString();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    // The store made, with an entry to list.
    QProcess* made = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
    ASSERT_TRUE(platform::uitest::processEnds(*made, 60000) && made->exitCode() == 0);
    auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(storePath()));
    ASSERT_TRUE(opened);
    {
        QMManagedObjectContext& context = (*opened)->mainContext();
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(QMJournal::defaultJournalInContext(context));
        entry->setCreationDate(QDateTime(QDate(2024, 6, 3), QTime(8, 0), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(QStringLiteral("# Harbour\nThe tide came in."));
        ASSERT_TRUE(context.save().ok());
    }
    (*opened)->tearDown();

    QProcess* running = start({}, bus.programEnvironment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    QProcess reader;
    reader.setProcessEnvironment(bus.environment());
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(python, { focusProbe, QString::number(running->processId()), QStringLiteral("12") });
    QByteArray heard;
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            reader.waitForReadyRead(100);
            heard += reader.readAll();
            return heard.contains("ready\n") || reader.state() == QProcess::NotRunning;
        },
        90000));
    ASSERT_TRUE(heard.contains("ready\n")) << heard.toStdString();
    const qsizetype ready = heard.indexOf("ready\n") + 6;

    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
    // The words go in once the new entry's editor is announced; whatever
    // takes the focus after it is still heard.
    const QRegularExpression editorFocus(QStringLiteral("(^|\n)focus\t[^\n]*\tEntry Text\n"));
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            reader.waitForReadyRead(100);
            heard += reader.readAll();
            return QString::fromUtf8(heard.mid(ready)).contains(editorFocus) || reader.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Gulls over the pier")));
    ASSERT_TRUE(platform::uitest::processEnds(reader, 60000)) << "the reader did not finish";
    heard += reader.readAll();
    const QStringList told = QString::fromUtf8(heard.mid(ready)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype editor = told.indexOf(QRegularExpression(QStringLiteral("^focus\t.*\tEntry Text$")));
    ASSERT_GE(editor, 0) << "the editor was never announced:\n" << told.join(u'\n').toStdString();
    for (qsizetype i = editor; i < told.size(); ++i)
        EXPECT_TRUE(told[i].endsWith(QStringLiteral("\tEntry Text")))
            << "told after the editor: " << told[i].toStdString() << "\n"
            << told.join(u'\n').toStdString();

    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    bool typed = false;
    ASSERT_TRUE(readStore([&](QMManagedObjectContext& context) {
        for (QMEntry* entry : entriesIn(context))
            typed = typed || entry->markdownText().contains(QStringLiteral("Gulls over the pier"));
    }));
    EXPECT_TRUE(typed) << "the typed words are in no entry";
}

// The program opened on its calendar, an entry written today, the reader
// listening and the calendar taking the keys (they start on today).
class CalendarByKeys : public RunningCopies {
protected:
    void startOnTheCalendar()
    {
        ASSERT_TRUE(QFileInfo::exists(focusProbe)) << focusProbe.toStdString();
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_FALSE(bus->address.isEmpty()) << "no private session bus";
        ASSERT_TRUE(madeAndFilledStore(
            start({}, quitAfterLaunch), [&] { return storePath(); },
            [&](QMManagedObjectContext& context) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
                entry->setJournal(QMJournal::defaultJournalInContext(context));
                entry->setCreationDate(QDateTime(today, QTime(9, 0)), QTimeZone::systemTimeZone());
                entry->setMarkdownText(QStringLiteral("Low tide"));
            }));
        // The window opens on the calendar, as after a session that left it there.
        platform::detail::DomainFile suite(QDir(home).filePath(
            QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist")));
        QMStatus written;
        suite.apply(
            { { QStringLiteral("QMLastSelectedLeftPaneView"), QVariant(QStringLiteral("calendar")) } }, &written);
        ASSERT_TRUE(static_cast<bool>(written));

        running = start({}, bus->programEnvironment());
        window = waitForJournalWindow(running);
        ASSERT_FALSE(window.isEmpty()) << "no journal window";
        listener = std::make_unique<ListeningProbe>(
            *bus, focusProbe, QStringList { QString::number(running->processId()), QStringLiteral("120") });
        ASSERT_TRUE(listener->waitUntilReady()) << listener->heard.toStdString();

        const QRegularExpression calendar = focusOn(QStringLiteral("Entry Calendar"));
        for (int step = 0; step < 16 && !listener->told().contains(calendar); ++step) {
            ASSERT_TRUE(keysTo(window, { QStringLiteral("Tab") }));
            (void)listener->waitFor(calendar, 1500);
        }
        ASSERT_TRUE(listener->told().contains(calendar)) << "Tab never reached the calendar:\n"
                                                         << listener->told().toStdString();
    }

    // Presses `key` and waits until the reader hears `pattern` after it.
    bool heardAfterKey(const QString& key, const QRegularExpression& pattern)
    {
        const qsizetype before = listener->told().size();
        if (!keysTo(window, { key }))
            return false;
        return platform::uitest::waitUntil(
            [&] {
                (void)listener->waitFor(pattern, 100);
                return listener->told().mid(before).contains(pattern);
            },
            20000);
    }

    const QDate today = QDate::currentDate();
    std::unique_ptr<PrivateSessionBus> bus;
    QProcess* running = nullptr;
    QString window;
    std::unique_ptr<ListeningProbe> listener;
};

TEST_F(CalendarByKeys, each_arrow_in_the_calendar_is_heard_as_the_focus_of_the_day_it_reached)
{
    QM_REQUIRE_XVFB();
    startOnTheCalendar();
    if (HasFatalFailure())
        return;
    // From today (where the keys start), a day right, then a week down.
    struct Move {
        const char* key;
        QDate reached;
    };
    for (const Move& move : { Move { "Right", today.addDays(1) }, Move { "Down", today.addDays(8) } }) {
        const QRegularExpression day = focusOn(QLocale().toString(move.reached, QLocale::LongFormat));
        EXPECT_TRUE(heardAfterKey(QString::fromLatin1(move.key), day))
            << move.key << " was not heard as " << QLocale().toString(move.reached, QLocale::LongFormat).toStdString()
            << ":\n"
            << listener->told().toStdString();
    }
}

TEST_F(CalendarByKeys, the_menu_key_opens_the_menu_of_the_day_the_arrows_reached_and_it_writes_an_entry_there)
{
    QM_REQUIRE_XVFB();
    startOnTheCalendar();
    if (HasFatalFailure())
        return;
    const QDate tomorrow = today.addDays(1);
    ASSERT_TRUE(heardAfterKey(QStringLiteral("Right"), focusOn(QLocale().toString(tomorrow, QLocale::LongFormat))))
        << listener->told().toStdString();
    // The day's menu, its first item chosen, as a right-click on the day opens it.
    ASSERT_TRUE(heardAfterKey(QStringLiteral("Menu"), focusOn(QStringLiteral("Create New Entry"))))
        << "the Menu key opened no menu of the day:\n"
        << listener->told().toStdString();
    ASSERT_TRUE(heardAfterKey(QStringLiteral("Return"), focusOn(QStringLiteral("Entry Text"))))
        << "Create New Entry opened no editor:\n"
        << listener->told().toStdString();
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Spring tide")));
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    QList<QDate> written;
    ASSERT_TRUE(readStore([&](QMManagedObjectContext& context) {
        for (QMEntry* entry : entriesIn(context)) {
            if (entry->markdownText().contains(QStringLiteral("Spring tide")))
                written.append(entry->creationDate().toTimeZone(QTimeZone::systemTimeZone()).date());
        }
    }));
    EXPECT_EQ(written, QList<QDate> { tomorrow }) << "the new entry is not on the day the keys chose";
}

TEST_F(RunningCopies, timeline_and_search_rows_tell_the_reader_their_star_tags_and_journal)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(rowsProbe)) << rowsProbe.toStdString();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    QString journalName;
    ASSERT_TRUE(madeAndFilledStore(
        start({}, quitAfterLaunch), [&] { return storePath(); },
        [&](QMManagedObjectContext& context) {
            QMJournal* journal = QMJournal::defaultJournalInContext(context);
            journalName = journal->name();
            const auto add = [&](const QString& text, int day, bool starred, const QStringList& tags) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
                entry->setJournal(journal);
                entry->setCreationDate(QDateTime(QDate(2024, 6, day), QTime(8, 0), QTimeZone::utc()), QTimeZone::utc());
                entry->setMarkdownText(text);
                entry->setStarredValue(starred);
                if (!tags.isEmpty())
                    entry->addTagsWithTagNames(tags);
            };
            add(QStringLiteral("# Harbour lantern\nLit at dusk."), 3, true,
                { QStringLiteral("night"), QStringLiteral("boats") });
            add(QStringLiteral("# Harbour wall\nStones and moss."), 4, false, {});
            add(QStringLiteral("# Harbour gulls\nLoud."), 5, true, {});
        }));
    ASSERT_FALSE(journalName.isEmpty());
    removeSearchIndexes(home);

    QProcess* running = start({}, bus.programEnvironment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const QString journal = QStringLiteral("Journal: ") + journalName;
    const struct {
        const char* words;
        QString told;
    } expected[] = {
        { "lantern", QStringLiteral("Starred, Tags: boats, night, ") + journal },
        { "wall", journal },
        { "gulls", QStringLiteral("Starred, ") + journal },
    };

    const accessibilityprobe::ProbeRun timeline = accessibilityprobe::runProbe(
        bus, rowsProbe, { QString::number(running->processId()), QStringLiteral("Timeline"), QStringLiteral("60") });
    ASSERT_EQ(timeline.exitCode, 0) << timeline.output.toStdString();
    for (const auto& row : expected)
        EXPECT_EQ(descriptionOfRowWith(rowDescriptions(timeline.output), QString::fromLatin1(row.words)), row.told)
            << "timeline row of " << row.words << ":\n"
            << timeline.output.toStdString();

    const QString popover = openSearch(running, window);
    ASSERT_FALSE(popover.isEmpty()) << "Find opened no search";
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Harbour")));
    // Every typed letter searches again: the rows read are those of the
    // whole word once all three entries are listed.
    accessibilityprobe::ProbeRun search;
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            search = accessibilityprobe::runProbe(bus, rowsProbe,
                { QString::number(running->processId()), QStringLiteral("Search Results"), QStringLiteral("20") });
            const QMap<QString, QString> rows = rowDescriptions(search.output);
            int listed = 0;
            for (const auto& row : expected)
                listed += descriptionOfRowWith(rows, QString::fromLatin1(row.words)).startsWith(u'(') ? 0 : 1;
            return search.exitCode == 0 && listed == 3;
        },
        90000))
        << search.output.toStdString();
    for (const auto& row : expected)
        EXPECT_EQ(descriptionOfRowWith(rowDescriptions(search.output), QString::fromLatin1(row.words)), row.told)
            << "search row of " << row.words << ":\n"
            << search.output.toStdString();
}
