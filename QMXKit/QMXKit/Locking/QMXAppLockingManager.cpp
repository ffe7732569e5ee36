#include "QMXKit/Locking/QMXAppLockingManager.h"

QMXAppLockingManager& QMXAppLockingManager::sharedInstance()
{
    static QMXAppLockingManager* instance = new QMXAppLockingManager; // lives with the process
    return *instance;
}

void QMXAppLockingManager::executeLaunchUIAction(const std::function<void()>& action)
{
    if (action)
        action();
}

void QMXAppLockingManager::postLockStateChange(bool locked)
{
    platform::NotificationCenter::defaultCenter().post(
        locked ? QMXAppLockingManagerNotificationDidLock : QMXAppLockingManagerNotificationDidUnlock, this);
}
