// A writing reminder of the helper as a screen reader meets it: the helper
// runs as a program with its accessibility tree on a session bus of the
// test's own; a daily reminder set for the coming minute pops up at its
// time, and read through AT-SPI (Quillmark/tests/xvfb/accessible-windows.py)
// its window is an alert named "Journal Reminder", which readers say as it
// appears, although it does not take the focus. The quick entry that
// "--toggle" shows reads as a window named by its title.

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/DataModel/QMXDataModel.h"

#include "core/entities/Reminders/QMReminder.h"

#include "platform/defaults/DomainFile.h"
#include "platform/testsupport/PrivateSessionBus.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using platform::uitest::waitUntil;

using SessionBus = testsupport::PrivateSessionBus;

QProcessEnvironment environmentOn(const SessionBus& bus)
{
    QProcessEnvironment environment = bus.environment();
    environment.remove(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"));
    return environment;
}

// The group's shared preferences, as the settings window leaves them: the
// reminders on, and one daily reminder at `time`.
bool presetDailyReminder(const QTime& time)
{
    auto reminder = std::make_shared<QMReminder>();
    reminder->setHour(time.hour());
    reminder->setMinute(time.minute());
    reminder->setRecurrence(QMReminderRecurrenceEveryDay);
    reminder->setEnabled(true);
    const QMResult<QByteArray> archived = QMReminder::archivedDataWithReminders({ reminder });
    if (!archived)
        return false;
    platform::detail::DomainFile suite(
        QDir(testsupport::testHome())
            .filePath(QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist")));
    QMStatus written;
    suite.apply({ { QStringLiteral("QMRemindersEnabled"), true }, { QStringLiteral("QMSavedReminders"), *archived } },
        &written);
    return static_cast<bool>(written);
}

} // namespace

TEST(AgentReminderReaderXvfb, the_reminder_that_pops_up_is_an_alert_a_reader_names_journal_reminder)
{
    QM_REQUIRE_XVFB();
    const QString probe = QStringLiteral(QM_ACCESSIBLE_WINDOWS_PROBE);
    ASSERT_TRUE(QFileInfo::exists(probe)) << probe.toStdString();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true));
    // The coming minute, with time left to start the helper before it.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime due = now.addSecs(now.time().second() < 30 ? 60 : 120);
    const QTime at(due.time().hour(), due.time().minute());
    ASSERT_TRUE(presetDailyReminder(at));
    SessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus could be started";

    QProcess agent;
    QProcessEnvironment environment = environmentOn(bus);
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    agent.setProcessEnvironment(environment);
    agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    agent.start(QStringLiteral(QM_AGENT_PROGRAM), {});
    ASSERT_TRUE(agent.waitForStarted(20000));

    // Read until the reminder is there, a while past its time.
    QProcess reader;
    reader.setProcessEnvironment(environmentOn(bus));
    reader.setProcessChannelMode(QProcess::MergedChannels);
    const int seconds = int(QDateTime::currentDateTime().secsTo(QDateTime(due.date(), at))) + 60;
    reader.start(QStringLiteral("/usr/bin/python3"),
        { probe, QString::number(agent.processId()), QStringLiteral("alert"), QString::number(seconds) });
    ASSERT_TRUE(platform::uitest::processEnds(reader, (seconds + 60) * 1000)) << "the reader did not finish";
    const QString output = QString::fromUtf8(reader.readAll());
    EXPECT_EQ(reader.exitCode(), 0) << "no alert of the helper by " << at.toString().toStdString() << ":\n"
                                    << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("\nobject\talert\tJournal Reminder\tJournal Reminder\t")))
        << output.toStdString();

    agent.terminate();
    if (!agent.waitForFinished(20000))
        agent.kill();
    agent.waitForFinished();
}

TEST(AgentReminderReaderXvfb, the_quick_entry_reads_as_a_window_named_by_its_title)
{
    QM_REQUIRE_XVFB();
    const QString probe = QStringLiteral(QM_ACCESSIBLE_WINDOWS_PROBE);
    ASSERT_TRUE(QFileInfo::exists(probe)) << probe.toStdString();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true));
    SessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus could be started";

    QProcess agent;
    QProcessEnvironment environment = environmentOn(bus);
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    agent.setProcessEnvironment(environment);
    agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    agent.start(QStringLiteral(QM_AGENT_PROGRAM), { QStringLiteral("--toggle") });
    ASSERT_TRUE(agent.waitForStarted(20000));

    // The quick entry's buttons, and the window they are in.
    QProcess reader;
    reader.setProcessEnvironment(environmentOn(bus));
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(QStringLiteral("/usr/bin/python3"),
        { probe, QString::number(agent.processId()), QStringLiteral("push button"), QStringLiteral("60") });
    ASSERT_TRUE(platform::uitest::processEnds(reader, 120000)) << "the reader did not finish";
    const QString output = QString::fromUtf8(reader.readAll());
    ASSERT_EQ(reader.exitCode(), 0) << output.toStdString();
    QStringList windows;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("window\t")))
            windows.append(line);
    }
    EXPECT_TRUE(windows.contains(QStringLiteral("window\tframe\tQuillmark"))
        || windows.contains(QStringLiteral("window\twindow\tQuillmark")))
        << "the quick entry is no window named Quillmark:\n"
        << output.toStdString();

    agent.terminate();
    if (!agent.waitForFinished(20000))
        agent.kill();
    agent.waitForFinished();
}
