// A tray that turns up after the helper: without a panel's watcher on the
// test's session bus there is no tray (unless an X11 tray owns its
// selection), a watcher arriving with its host is announced once, a watcher
// whose host comes later only when the host comes, and the status bar
// controller makes its icon at that moment.

#include "../xvfb/FakeTrayHost.h"
#include "AgentTestSupport.h"
#include "AgentTrayHost.h"
#include "QMXAStatusBarController.h"

#include "platform/testsupport/LetTimePass.h"

#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString sessionBusAddress()
{
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

// Waits until the bus has seen the watcher's name go.
bool watcherGone()
{
    return QTest::qWaitFor(
        [] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(AgentTrayHost::watcherService); },
        10000);
}

} // namespace

TEST(AgentTrayHost, without_a_watcher_only_an_x11_tray_counts)
{
    ASSERT_FALSE(sessionBusAddress().isEmpty());
    for (const bool xembed : { false, true }) {
        SCOPED_TRACE(xembed);
        AgentTrayHost host(QDBusConnection::sessionBus(), [xembed] { return xembed; });
        EXPECT_FALSE(host.hasStatusNotifierHost());
        EXPECT_EQ(host.isAvailable(), xembed);
    }
}

TEST(AgentTrayHost, a_watcher_arriving_later_with_its_host_is_announced_once)
{
    AgentTrayHost host(QDBusConnection::sessionBus(), [] { return false; });
    int announced = 0;
    QObject::connect(&host, &AgentTrayHost::available, [&] { ++announced; });
    host.follow();
    // No watcher: nothing comes that the test could wait for.
    testsupport::letTimePass(std::chrono::milliseconds(100));
    EXPECT_EQ(announced, 0);
    {
        agenttest::FakeTrayHost panel(sessionBusAddress());
        ASSERT_TRUE(panel.isRunning());
        ASSERT_TRUE(QTest::qWaitFor([&] { return announced == 1; }, 10000)) << "the late watcher was not noticed";
    }
    ASSERT_TRUE(watcherGone());
    // The panel restarts: the icon made at the first arrival stays, so
    // nothing more is announced.
    agenttest::FakeTrayHost again(sessionBusAddress());
    ASSERT_TRUE(again.isRunning());
    testsupport::letTimePass(std::chrono::milliseconds(300));
    EXPECT_EQ(announced, 1);
}

TEST(AgentTrayHost, a_watcher_without_its_host_is_announced_when_the_host_registers)
{
    ASSERT_TRUE(watcherGone());
    AgentTrayHost host(QDBusConnection::sessionBus(), [] { return false; });
    int announced = 0;
    QObject::connect(&host, &AgentTrayHost::available, [&] { ++announced; });
    host.follow();
    agenttest::FakeTrayHost panel(sessionBusAddress());
    panel.watcher.hostRegistered = false;
    ASSERT_TRUE(panel.isRunning());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(AgentTrayHost::watcherService); },
        10000));
    // The host's question to the watcher is answered "no" without a sign.
    testsupport::letTimePass(std::chrono::milliseconds(300));
    EXPECT_EQ(announced, 0) << "a watcher with no host to show the icon";
    panel.registerHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced == 1; }, 10000)) << "the host's arrival was not noticed";
}

TEST(AgentTrayHost, the_status_bar_controller_makes_its_icon_when_the_panel_turns_up)
{
    ASSERT_TRUE(watcherGone());
    agenttest::TestClocks clock { QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc()) };
    auto schedule = std::make_shared<agenttest::FakeReminderSchedule>();
    ReminderAlarm::Dependencies dependencies;
    dependencies.now = [&] { return clock.wallNow(); };
    dependencies.clock = &clock.timers;
    dependencies.observeDistributedNotifications = false;
    ReminderAlarm alarm(schedule, nullptr, dependencies);
    QMXAStatusBarController::Options options;
    options.screenGeometry = [] { return QRect(0, 0, 1280, 800); };
    QMXAStatusBarController controller(&alarm, options);
    EXPECT_EQ(controller.statusItem(), nullptr) << "no tray in this session yet";
    ASSERT_NE(controller.trayHost(), nullptr);
    EXPECT_TRUE(controller.trayHost()->isFollowing());

    agenttest::FakeTrayHost panel(sessionBusAddress());
    ASSERT_TRUE(panel.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.statusItem() != nullptr; }, 10000))
        << "the icon was not made when the panel came";
    EXPECT_EQ(controller.trayHost(), nullptr);
    EXPECT_EQ(controller.statusItem()->contextMenu(), controller.settingsMenu());
    EXPECT_EQ(controller.statusItem()->toolTip(), QStringLiteral("Quillmark"));
    EXPECT_FALSE(controller.statusItem()->icon().isNull());
}
