// The widget host program follows saves of other processes: a placed Streak
// widget reads what the store holds after each `quillmark2 new`, however
// soon that short program ends, and counts its days as one says them ("1
// Day", "4 Days"). Its texts are read as a screen reader reads them, through
// AT-SPI (Quillmark/tests/xvfb/accessible-windows.py) on a session bus of
// the test's own.

#include "platform/testsupport/PrivateSessionBus.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

using platform::uitest::waitUntil;

using SessionBus = testsupport::PrivateSessionBus;

class WidgetsFollowOtherProcessesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    QString home() const { return m_home.path(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = bus.environment();
        environment.remove(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"));
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/config"));
        return environment;
    }

    // The helper of WidgetsNoStoreTest in this home: "make" or "place".
    void runHelper(const char* mode)
    {
        const testsupport::SelfRun run
            = testsupport::runSelf(QStringLiteral("WidgetsNoStoreHelper.DISABLED_placeOrMake"),
                { { QStringLiteral("QUILLMARK_HOME"), home() },
                    { QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/config") },
                    { QStringLiteral("QM_NO_STORE_HELPER"), QString::fromLatin1(mode) } });
        ASSERT_TRUE(run.helperPassed()) << run.output.toStdString();
    }

    // `quillmark2 new` with `text` dated `day`, as a user runs it.
    void writeEntry(const QString& text, const QDate& day)
    {
        QProcess cli;
        cli.setProcessEnvironment(environment());
        cli.setProcessChannelMode(QProcess::MergedChannels);
        cli.start(QStringLiteral(QM_CLI_LAUNCHER),
            { QStringLiteral("--no-stdin"), QStringLiteral("new"), text, QStringLiteral("-d"),
                day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 12:00") });
        ASSERT_TRUE(platform::uitest::processEnds(cli, 60000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAll().toStdString();
    }

    // The texts a screen reader finds in the host's windows, one
    // "object<TAB>label<TAB>text<TAB>window" line each.
    QString labelsOfHost() const
    {
        QProcess reader;
        reader.setProcessEnvironment(environment());
        reader.setProcessChannelMode(QProcess::MergedChannels);
        reader.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(QM_ACCESSIBLE_WINDOWS_PROBE), QString::number(host.processId()), QStringLiteral("label"),
                QStringLiteral("5") });
        if (!platform::uitest::processEnds(reader, 30000))
            return {};
        return QString::fromUtf8(reader.readAll());
    }

    // Waits until the host shows the label `text`; what it showed last.
    bool hostShowsLabel(const QString& text, QString* lastSeen)
    {
        return waitUntil(
            [&] {
                *lastSeen = labelsOfHost();
                return lastSeen->contains(QStringLiteral("\tlabel\t") + text + QLatin1Char('\t'));
            },
            60000);
    }

    SessionBus bus;
    QProcess host;

private:
    QTemporaryDir m_home;
};

} // namespace

TEST_F(WidgetsFollowOtherProcessesTest, a_placed_streak_follows_each_save_of_the_command_line_and_counts_its_days)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(QM_ACCESSIBLE_WINDOWS_PROBE)));
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus could be started";
    runHelper("make");
    runHelper("place");

    QProcessEnvironment hostEnvironment = environment();
    hostEnvironment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    host.setProcessEnvironment(hostEnvironment);
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(QM_WIDGETS_EXTENSION_PROGRAM), {});
    ASSERT_TRUE(host.waitForStarted(20000));
    const auto stop = qScopeGuard([this] {
        host.terminate();
        if (!platform::uitest::processEnds(host, 10000))
            host.kill();
    });

    QString seen;
    ASSERT_TRUE(hostShowsLabel(QStringLiteral("0 Days"), &seen)) << "the empty journal's streak:\n"
                                                                 << seen.toStdString();
    const QDate today = QDate::currentDate();
    writeEntry(QStringLiteral("Today's walk"), today);
    EXPECT_TRUE(hostShowsLabel(QStringLiteral("1 Day"), &seen)) << "after the first save:\n" << seen.toStdString();
    // Three more, one right after the other, each by a program that ends
    // as soon as it has saved.
    for (int back = 1; back <= 3; ++back)
        writeEntry(QStringLiteral("Written for %1 days ago").arg(back), today.addDays(-back));
    EXPECT_TRUE(hostShowsLabel(QStringLiteral("4 Days"), &seen)) << "after four saves:\n" << seen.toStdString();
    EXPECT_EQ(host.state(), QProcess::Running);
}
