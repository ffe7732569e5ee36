// Sleep and wake from logind's signal, sent on the test's private session
// bus by a second connection that owns logind's name, and ignored from any
// other sender.

#include "platform/foundation/Process/SystemSleepMonitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using platform::SystemSleepMonitor;

// Runs the event loop in slices of up to 20 ms, because D-Bus signals arrive through it. After 20
// seconds it gives up without a failure of its own, so the caller has to check the outcome
// afterwards.
void sleepSpinUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void sendPrepareForSleep(QDBusConnection& from, bool sleeping)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        platform::SystemSleepPath, platform::SystemSleepInterface, platform::SystemSleepSignal);
    // The one argument tells the direction: true before sleep, false after waking.
    signal << sleeping;
    // In a helper, ASSERT leaves only the helper; the test that called it goes on.
    ASSERT_TRUE(from.send(signal));
}

TEST(SystemSleepMonitor, reports_sleep_and_wake_from_logind_and_ignores_other_senders)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no private session bus";
    // logind's name is owned before the monitor starts, as on a real system.
    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"));
    // Signals carry the sender's unique bus name, so owning the service name is what ties this
    // connection to logind.
    ASSERT_TRUE(logind.registerService(platform::SystemSleepService));
    QDBusConnection stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stranger"));

    SystemSleepMonitor monitor(bus);
    ASSERT_TRUE(monitor.isConnected());
    QStringList heard;
    QObject::connect(&monitor, &SystemSleepMonitor::willSleep, [&] { heard.append(QStringLiteral("sleep")); });
    QObject::connect(&monitor, &SystemSleepMonitor::didWake, [&] { heard.append(QStringLiteral("wake")); });

    // The stranger sends first. Were its signal accepted, the list would hold an extra "sleep" and
    // the final comparison would fail.
    sendPrepareForSleep(stranger, true);
    sendPrepareForSleep(logind, true);
    sendPrepareForSleep(logind, false);
    sleepSpinUntil([&] { return heard.size() >= 2; });
    // A late stranger's signal would show up here.
    QElapsedTimer settle;
    settle.start();
    // This loop always runs its full 300 ms, since there is no event to wait for when nothing
    // should come.
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(heard, (QStringList { QStringLiteral("sleep"), QStringLiteral("wake") }));

    logind.unregisterService(platform::SystemSleepService);
    // Named connections live in a table shared by the whole process until they are disconnected by
    // name.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
}

TEST(SystemSleepMonitor, without_a_bus_it_is_not_connected_but_an_injected_signal_still_reports)
{
    // An unknown connection name gives a connection object that is not connected, so no bus is
    // needed here.
    SystemSleepMonitor monitor(QDBusConnection(QStringLiteral("no such connection")));
    EXPECT_FALSE(monitor.isConnected());
    int sleeps = 0;
    QObject::connect(&monitor, &SystemSleepMonitor::willSleep, [&] { ++sleeps; });
    monitor.prepareForSleep(true);
    // The wake call must leave the count alone: one true and one false give exactly one willSleep.
    monitor.prepareForSleep(false);
    EXPECT_EQ(sleeps, 1);
}

} // namespace
