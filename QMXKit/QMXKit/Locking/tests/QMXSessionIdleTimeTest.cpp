// The idle time of a session without an X server, from fakes of GNOME's
// idle monitor and of the freedesktop screen saver on the private bus.

#include "QMXKit/Locking/QMXSystemIdleTimer.h"

#include <QDBusConnection>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace session_idle_time_test {

// Each fake serves one idle time over D-Bus, and FakeService puts it on the session bus from a
// thread of its own, so that it can answer while the test's thread is blocked in
// SessionBusIdleTime(). The table registers one service, both or neither and compares the result
// in whole seconds. A service that is not registered plays a desktop that does not offer it.
class FakeMutterIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    qulonglong milliseconds = 0;
public slots:
    qulonglong GetIdletime() { return milliseconds; }
};

// Counts in seconds as a 32-bit number, where the idle monitor gives milliseconds in 64 bits. The
// slot's return type decides the type sent over the bus.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    uint seconds = 0;
public slots:
    uint GetSessionIdleTime() { return seconds; }
};

// One desktop service on a connection and thread of its own.
template <typename Fake> class FakeService {
public:
    // The bus name also serves as Qt's name for the connection. The fake is moved to the thread
    // before it is registered, so its slot never runs on the caller's thread.
    FakeService(const QString& name, const QString& path, Fake& fake)
        : m_name(name)
        , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
        m_thread.start();
        fake.moveToThread(&m_thread);
        registered = m_connection.registerService(name)
            && m_connection.registerObject(path, &fake, QDBusConnection::ExportAllSlots);
    }
    // Leaves the bus first, then ends the thread and waits for it, since a running QThread must
    // not be destroyed. The fake itself belongs to the caller and has to outlive this.
    ~FakeService()
    {
        m_connection.unregisterService(m_name);
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
    }
    bool registered = false;

private:
    QString m_name;
    QDBusConnection m_connection;
    QThread m_thread;
};

TEST(SessionBusIdleTime, the_idle_monitor_answers_first_then_the_screen_saver)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no private session bus";
    struct Case {
        const char* name;
        std::optional<qulonglong> mutterMilliseconds;
        std::optional<uint> screenSaverSeconds;
        int64_t expected;
    };
    // 125900 milliseconds become 125, cut and not rounded. With both services present the
    // monitor's 3000 milliseconds win as 3 seconds over the screen saver's 99, and with neither
    // the answer is -1.
    const Case cases[] = {
        { "GNOME", 125900, std::nullopt, 125 },
        { "another desktop", std::nullopt, 42, 42 },
        { "both", 3000, 99, 3 },
        { "neither", std::nullopt, std::nullopt, -1 },
    };
    for (const Case& c : cases) {
        FakeMutterIdleMonitor mutter;
        FakeScreenSaver screenSaver;
        // Optional, so that a service exists only in the rows that name it and can be taken down
        // before the row ends.
        std::optional<FakeService<FakeMutterIdleMonitor>> mutterService;
        std::optional<FakeService<FakeScreenSaver>> screenSaverService;
        if (c.mutterMilliseconds) {
            mutter.milliseconds = *c.mutterMilliseconds;
            mutterService.emplace(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), mutter);
            ASSERT_TRUE(mutterService->registered) << c.name;
        }
        if (c.screenSaverSeconds) {
            screenSaver.seconds = *c.screenSaverSeconds;
            screenSaverService.emplace(QStringLiteral("org.freedesktop.ScreenSaver"),
                QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver);
            ASSERT_TRUE(screenSaverService->registered) << c.name;
        }
        EXPECT_EQ(SessionBusIdleTime(QDBusConnection::sessionBus()), c.expected) << c.name;
        // The fakes must leave before their objects: the services go first.
        mutterService.reset();
        screenSaverService.reset();
    }
    // A connection that was never opened gives the same -1 as a bus without either service.
    EXPECT_EQ(SessionBusIdleTime(QDBusConnection(QStringLiteral("no such connection"))), -1);
}

} // namespace session_idle_time_test

#include "QMXSessionIdleTimeTest.moc"
