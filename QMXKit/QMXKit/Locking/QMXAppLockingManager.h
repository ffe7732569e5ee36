#pragma once
// The process's one coordinator of the application lock. It owns the
// passcode manager (the locked state, the password and the settings) and
// turns each change of the locked state into window behaviour: at the lock
// it shows the lock window and announces the lock, so every locking window
// controller hides its window; at the unlock it closes the lock window,
// announces the unlock, and half a second later runs the one interface
// action that waited for it (at most 60 seconds).
//
// A coordinator made without a passcode manager never locks: the form that
// windows and tests use when no lock is wanted (subclasses may turn it).
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/UiClock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMXPasscodeScreenWindowController;

// Posted on the default centre with the coordinator as object.
inline const QString QMXAppLockingManagerNotificationDidLock
    = QStringLiteral("QMXAppLockingManagerNotificationDidLock");
inline const QString QMXAppLockingManagerNotificationDidUnlock
    = QStringLiteral("QMXAppLockingManagerNotificationDidUnlock");

class QMXKIT_EXPORT QMXAppLockingManager {
public:
    // Never locks.
    QMXAppLockingManager();
    // Coordinates `passcodeManager`; a manager that is locked already shows
    // the lock window at once and posts no lock notification.
    explicit QMXAppLockingManager(
        std::unique_ptr<QMXAppPasscodeManager> passcodeManager, platform::UiClock& clock = platform::UiClock::system());
    virtual ~QMXAppLockingManager();
    QMXAppLockingManager(const QMXAppLockingManager&) = delete;
    QMXAppLockingManager& operator=(const QMXAppLockingManager&) = delete;

    // The process's coordinator, made on first use with the passcode
    // manager read from the keychain; it lives as long as the process.
    static QMXAppLockingManager& sharedInstance();

    static QString appLockingManagerDidLockNotification() { return QMXAppLockingManagerNotificationDidLock; }
    static QString appLockingManagerDidUnlockNotification() { return QMXAppLockingManagerNotificationDidUnlock; }

    QMXAppPasscodeManager* passcodeManager() const { return m_passcodeManager.get(); }
    // The lock window while locked; null while unlocked.
    QMXPasscodeScreenWindowController* passcodeWindowController() const { return m_passcodeWindowController.get(); }

    virtual bool appLocked() const;
    bool allowsEntryCreationWhileLocked() const { return true; }

    // Shows the lock window when locked (made when there is none).
    virtual void showLockScreenIfNeeded();
    // Locks when a password exists and the lock is on.
    virtual void lockAppViaPasscode();
    // Runs `action` now when unlocked; otherwise keeps it (replacing one
    // kept before) until half a second after the unlock, for 60 seconds.
    virtual void executeLaunchUIAction(const std::function<void()>& action);

    // Whether an action waits for the unlock.
    bool hasWaitingLaunchUIAction() const { return m_launchUIAction != nullptr; }

protected:
    // Announces a change of the locked state to the windows and the delegate.
    void postLockStateChange(bool locked);

private:
    struct LaunchUIAction;

    void appLockedDidChange(bool locked);
    void lockStep();
    void unlockStep();
    void ensureLockWindowController();

    std::unique_ptr<QMXAppPasscodeManager> m_passcodeManager;
    platform::UiClock& m_clock;
    std::unique_ptr<QObject> m_context; // receiver of timers and signals
    std::unique_ptr<QMXPasscodeScreenWindowController> m_passcodeWindowController;
    std::unique_ptr<LaunchUIAction> m_launchUIAction;
    std::unique_ptr<platform::UiClock::Timer> m_unlockDelay;
    bool m_lastLocked = false;
};
