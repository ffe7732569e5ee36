// The program as a screen reader reads it: on a private session bus with
// the accessibility bus of at-spi2-core, the journal window's tree is read
// through AT-SPI (python3-pyatspi, tests/xvfb/accessible-names.py); the
// first entry is selected through its row's action as a reader would, and
// every interactive control must have a name, the rows their plain title
// and date, and the editor a text interface giving the entry's text. After
// Ctrl+N the reader is told of the focus in the new entry's editor, and of
// nothing after it (tests/xvfb/focus-events.py), while the keys go there.
// In the calendar, each arrow is heard as the focus of the day it reached.

#include "Quillmark/tests/HelperOfferAnswered.h"
#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "QMCore/Entries/Entry/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using accessibilityprobe::ListeningProbe;
using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;

namespace {

const QString probe = QStringLiteral(QM_ACCESSIBLE_NAMES_PROBE);
const QString focusProbe = QStringLiteral(QM_FOCUS_EVENTS_PROBE);

// A focus line of the probe naming `name` exactly.
QRegularExpression focusOn(const QString& name)
{
    return QRegularExpression(
        QStringLiteral("(^|\n)focus\t[^\t\n]*\t") + QRegularExpression::escape(name) + QStringLiteral("\n"));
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

    const QMap<QString, QString> environment {
        { QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address },
        { QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1") },
    };
    QProcess* running = start({}, environment);
    ASSERT_FALSE(waitForJournalWindow(running).isEmpty()) << "no journal window";

    QProcess reader;
    QProcessEnvironment readerEnvironment = QProcessEnvironment::systemEnvironment();
    readerEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    reader.setProcessEnvironment(readerEnvironment);
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(python, { probe, QString::number(running->processId()), QStringLiteral("60") });
    ASSERT_TRUE(platform::uitest::processEnds(reader, 120000)) << "the reader did not finish";
    const QString output = QString::fromUtf8(reader.readAll());
    EXPECT_EQ(reader.exitCode(), 0) << output.toStdString();
    // The rows are named by title and date, never by their markdown.
    EXPECT_FALSE(output.contains(QLatin1Char('#'))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("table\tJournals"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("list\tTimeline"))) << output.toStdString();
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

    QProcess* running = start({},
        { { QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address },
            { QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1") } });
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    QProcess reader;
    QProcessEnvironment readerEnvironment = QProcessEnvironment::systemEnvironment();
    readerEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    reader.setProcessEnvironment(readerEnvironment);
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

TEST_F(RunningCopies, each_arrow_in_the_calendar_is_heard_as_the_focus_of_the_day_it_reached)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(focusProbe)) << focusProbe.toStdString();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    QProcess* made = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
    ASSERT_TRUE(platform::uitest::processEnds(*made, 60000) && made->exitCode() == 0);
    const QDate today = QDate::currentDate();
    auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(storePath()));
    ASSERT_TRUE(opened);
    {
        QMManagedObjectContext& context = (*opened)->mainContext();
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(QMJournal::defaultJournalInContext(context));
        entry->setCreationDate(QDateTime(today, QTime(9, 0)), QTimeZone::systemTimeZone());
        entry->setMarkdownText(QStringLiteral("Low tide"));
        ASSERT_TRUE(context.save().ok());
    }
    (*opened)->tearDown();
    // The window opens on the calendar, as after a session that left it there.
    platform::detail::DomainFile suite(
        QDir(home).filePath(QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist")));
    QMStatus written;
    suite.apply({ { QStringLiteral("QMLastSelectedLeftPaneView"), QVariant(QStringLiteral("calendar")) } }, &written);
    ASSERT_TRUE(static_cast<bool>(written));

    QProcess* running = start({}, bus.programEnvironment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    ListeningProbe listener(bus, focusProbe, { QString::number(running->processId()), QStringLiteral("120") });
    ASSERT_TRUE(listener.waitUntilReady()) << listener.heard.toStdString();

    const QRegularExpression calendar = focusOn(QStringLiteral("Entry Calendar"));
    for (int step = 0; step < 16 && !listener.told().contains(calendar); ++step) {
        ASSERT_TRUE(keysTo(window, { QStringLiteral("Tab") }));
        (void)listener.waitFor(calendar, 1500);
    }
    ASSERT_TRUE(listener.told().contains(calendar)) << "Tab never reached the calendar:\n"
                                                    << listener.told().toStdString();

    // From today (where the keys start), a day right, then a week down.
    struct Move {
        const char* key;
        QDate reached;
    };
    for (const Move& move : { Move { "Right", today.addDays(1) }, Move { "Down", today.addDays(8) } }) {
        const qsizetype before = listener.told().size();
        ASSERT_TRUE(keysTo(window, { QString::fromLatin1(move.key) }));
        const QRegularExpression day = focusOn(QLocale().toString(move.reached, QLocale::LongFormat));
        EXPECT_TRUE(listener.waitFor(day) && listener.told().mid(before).contains(day))
            << move.key << " was not heard as " << QLocale().toString(move.reached, QLocale::LongFormat).toStdString()
            << ":\n"
            << listener.told().toStdString();
    }
}
