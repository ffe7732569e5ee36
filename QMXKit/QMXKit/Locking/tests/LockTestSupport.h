#pragma once
// What the lock tests share: a clean keychain and log (the core's fixture),
// the lock settings put back to off, a fake clock with a desktop idle time
// that follows it, and sleep monitors the test signals itself.

#include "QMXKit/Locking/QMXAppPasscodeManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/sync/Encryption/tests/KeychainTestSupport.h"

#include "platform/ui/testing/FakeUiClock.h"

#include <QPointer>

namespace lock_test {

class LockTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        QMXPrefs& prefs = QMXPrefs::s();
        prefs.setSecurityPasswordEnabled(false);
        prefs.setSecurityIdleLockEnabled(false);
        prefs.setSecurityIdleLockTime(20);
        prefs.setSecuritySleepLockEnabled(false);
        prefs.setSecurityBiometricsEnabled(false);
        prefs.setShowInspirationalQuotes(false);
        lastInput = clock.now();
    }

    static void savePassword(const QString& password, const std::optional<QString>& hint = std::nullopt)
    {
        QMResult<QMAppLockingPassword> made = QMAppLockingPassword::lockingPasswordWithPassword(password, hint);
        ASSERT_TRUE(made.ok());
        ASSERT_TRUE(made->save().ok());
    }

    // The desktop idle time: seconds since the last input on the fake clock.
    int64_t idleSeconds() const
    {
        return std::chrono::duration_cast<std::chrono::seconds>(clock.now() - lastInput).count();
    }
    void userInput() { lastInput = clock.now(); }
    void advance(std::chrono::milliseconds by) { clock.advance(by); }

    QMXAppPasscodeManager::Environment environment()
    {
        QMXAppPasscodeManager::Environment made;
        made.clock = &clock;
        made.idleTime = [this] { return idleReadable ? idleSeconds() : int64_t(-1); };
        made.makeSleepMonitor = [this] {
            ++sleepMonitorsMade;
            auto monitor = std::make_unique<platform::SystemSleepMonitor>(QDBusConnection(QStringLiteral("none")));
            sleepMonitor = monitor.get();
            return monitor;
        };
        return made;
    }

    // Locking on with a saved password, idle and sleep locks as given.
    void enableLock(const QString& password, bool idle = false, bool sleep = false)
    {
        savePassword(password, QStringLiteral("the usual"));
        QMXPrefs::s().setSecurityPasswordEnabled(true);
        QMXPrefs::s().setSecurityIdleLockEnabled(idle);
        QMXPrefs::s().setSecuritySleepLockEnabled(sleep);
    }

    platform::uitest::FakeUiClock clock;
    platform::UiClock::TimePoint lastInput;
    bool idleReadable = true;
    int sleepMonitorsMade = 0;
    QPointer<platform::SystemSleepMonitor> sleepMonitor;
};

} // namespace lock_test
