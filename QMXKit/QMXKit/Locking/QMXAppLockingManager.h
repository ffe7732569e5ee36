#pragma once
// Stand-in until the application lock coordinator with its passcode manager
// and lock screen: a coordinator that never locks. It carries the two lock
// notifications, the entry-creation rule and the one waiting interface
// action, so windows, the window manager and the application delegate are
// written against the coordinator they will keep.
//
// Main thread only.

#include "platform/foundation/NotificationCenter.h"

#include <QString>

#include <functional>

// Posted on the default centre with the coordinator as object.
inline const QString QMXAppLockingManagerNotificationDidLock = QStringLiteral("QMXAppLockingManagerNotificationDidLock");
inline const QString QMXAppLockingManagerNotificationDidUnlock
    = QStringLiteral("QMXAppLockingManagerNotificationDidUnlock");

class QMXAppLockingManager {
public:
    QMXAppLockingManager() = default;
    virtual ~QMXAppLockingManager() = default;
    QMXAppLockingManager(const QMXAppLockingManager&) = delete;
    QMXAppLockingManager& operator=(const QMXAppLockingManager&) = delete;

    // The process's coordinator, made on first use.
    static QMXAppLockingManager& sharedInstance();

    static QString appLockingManagerDidLockNotification() { return QMXAppLockingManagerNotificationDidLock; }
    static QString appLockingManagerDidUnlockNotification() { return QMXAppLockingManagerNotificationDidUnlock; }

    // Without a passcode the application is never locked.
    virtual bool appLocked() const { return false; }
    bool allowsEntryCreationWhileLocked() const { return true; }

    // There is no lock window while nothing locks.
    virtual void showLockScreenIfNeeded() { }
    // No passcode can be stored yet, so a lock request is ignored.
    virtual void lockAppViaPasscode() { }
    // Runs the action at once: the application is unlocked.
    virtual void executeLaunchUIAction(const std::function<void()>& action);

protected:
    // Announces a change of the locked state to the windows and the delegate.
    void postLockStateChange(bool locked);
};
