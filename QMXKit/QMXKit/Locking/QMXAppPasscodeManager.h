#pragma once
// The application lock's state and settings: whether the application is
// locked, the lock password (QMAppLockingPassword, a hash in the keychain)
// and the five settings in the kit preferences (password lock on, idle lock
// on, idle minutes, sleep lock on, biometric unlock allowed). It decides
// when to lock: on request, after a desktop idle time, and when logind says
// the computer goes to sleep; it unlocks by the password.
//
// A keychain that cannot be read at start is not "no password": with the
// lock on, the application starts locked and stays so (passwordUnavailable()
// says why) until the keychain answers; each unlock attempt reads it again.
//
// Biometric unlock is a fingerprint through fprintd (QMXFingerprintReader):
// offered while the setting is on and the reader lists an enrolled finger of
// this user; a match unlocks.
//
// Main thread only; changes are announced by the signals below.

#include "qmxkit_export.h"
#include "core/sync/Encryption/Keychain/QMAppLockingPassword.h"
#include "QMXKit/Locking/QMXSystemIdleTimer.h"

#include "platform/foundation/QMError.h"
#include "platform/foundation/Process/SystemSleepMonitor.h"
#include "platform/ui/UiClock.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// What the passcode manager waits with; tests give a fake clock, an idle
// source and a sleep monitor on a private bus (or one they signal).
struct QMXAppPasscodeEnvironment {
    platform::UiClock* clock = &platform::UiClock::system();
    QMXIdleTimeSource idleTime = IdleTime;
    std::function<std::unique_ptr<platform::SystemSleepMonitor>()> makeSleepMonitor
        = [] { return std::make_unique<platform::SystemSleepMonitor>(); };
};

class QMXKIT_EXPORT QMXAppPasscodeManager : public QObject {
    Q_OBJECT
public:
    enum class QMXTouchIDAuthResult : int { failure = 0, appCancelled = 1, success = 2 };

    using Environment = QMXAppPasscodeEnvironment;

    // Reads the password and applies the start rules: a stored password with
    // the lock on starts locked; the lock on without a password resets the
    // settings; an unreadable keychain with the lock on starts locked.
    static std::unique_ptr<QMXAppPasscodeManager> setupManager(Environment environment = {});

    explicit QMXAppPasscodeManager(Environment environment = {});
    ~QMXAppPasscodeManager() override;

    bool appLocked() const { return m_appLocked; }
    void setAppLocked(bool locked);

    const std::optional<QMAppLockingPassword>& lockingPassword() const { return m_lockingPassword; }
    // Installs a password already saved to the keychain.
    void setLockingPassword(std::optional<QMAppLockingPassword> password);
    bool haveLockPassword() const { return m_lockingPassword.has_value(); }
    // The keychain could not be read when the password was last looked for;
    // the error says why.
    bool passwordUnavailable() const { return m_passwordError.has_value(); }
    const std::optional<QMError>& passwordError() const { return m_passwordError; }

    bool lockingEnabled() const;
    void setLockingEnabled(bool enabled);
    bool lockOnIdleEnabled() const;
    void setLockOnIdleEnabled(bool enabled);
    int minutesForIdleLock() const;
    // Values below 2, and none (a cleared field), are stored as 1.
    void setMinutesForIdleLock(std::optional<int> minutes);
    bool lockOnSleepEnabled() const;
    void setLockOnSleepEnabled(bool enabled);

    // True for the stored password; with no password stored (and the
    // keychain readable) true for anything; false while the keychain cannot
    // be read.
    bool verifyLockPassword(const QString& candidate);
    // Unlocks when the lock is off or the password verifies.
    bool unlockAppByVerifyingPassword(const QString& candidate);

    // Saves `password` with `hint` as the lock password when none is set
    // yet (a password taken over from an imported legacy journal); whether
    // the lock is on stays as it was. Nothing is done (and success answered)
    // when a password is already set or `password` is empty.
    QMStatus adoptLockPasswordIfNone(const QString& password, const std::optional<QString>& hint);

    // Without the setting: failure at once. Otherwise one fingerprint
    // verification; a match unlocks before the completion runs, a
    // cancellation by the application answers appCancelled.
    void unlockAppByVerifyingTouchID(const std::function<void(QMXTouchIDAuthResult)>& completion);
    void cancelTouchIDAuthentication();
    bool isEvaluatingTouchID() const;
    // fprintd has a fingerprint reader.
    static bool deviceSupportsBiometricLocking();
    // The setting is on and the reader lists an enrolled finger.
    static bool biometricLockingCurrentlyAvailable();

    void updateSleepAndIdleTimersWithSecurityChange();
    void enableSleepLockTimer();
    void disableSleepLockTimer();
    void enableIdleLockTimer(double seconds);
    void workspaceWillSleep();
    void idleTimerFired();

    // For the settings screens and tests.
    const QMXSystemIdleTimer* idleTimer() const { return m_idleTimer.get(); }
    bool isObservingSleep() const { return m_sleepMonitor != nullptr; }

signals:
    void appLockedChanged(bool locked);
    // The lock setting or the password changed (haveLockPassword with it).
    void lockingEnabledChanged(bool enabled);
    void lockingPasswordChanged();
    void settingsChanged();

private:
    // Reads the keychain; false while it cannot be read.
    bool reloadPassword();
    void resetSettingsForMissingPassword();
    void dropIdleTimer();

    Environment m_environment;
    bool m_appLocked = false;
    std::optional<QMAppLockingPassword> m_lockingPassword;
    std::optional<QMError> m_passwordError;
    std::unique_ptr<QMXSystemIdleTimer> m_idleTimer;
    std::unique_ptr<platform::SystemSleepMonitor> m_sleepMonitor;
};
