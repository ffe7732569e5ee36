// The program as a screen reader reads it: on a private session bus with
// the accessibility bus of at-spi2-core, the journal window's tree is read
// through AT-SPI (python3-pyatspi, tests/xvfb/accessible-names.py); the
// first entry is selected through its row's action as a reader would, and
// every interactive control must have a name, the rows their plain title
// and date, and the editor a text interface giving the entry's text.

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;

namespace {

const QString probe = QStringLiteral(QM_ACCESSIBLE_NAMES_PROBE);

} // namespace

TEST_F(RunningCopies, every_interactive_control_has_a_name_for_screen_readers)
{
    QM_REQUIRE_XVFB();
    const QString python = QStringLiteral("/usr/bin/python3");
    ASSERT_TRUE(QFileInfo::exists(python));
    ASSERT_TRUE(QFileInfo::exists(probe)) << probe.toStdString();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";

    const QMap<QString, QString> environment{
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
