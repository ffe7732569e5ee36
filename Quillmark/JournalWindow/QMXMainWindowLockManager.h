#pragma once
// What a journal window needs of the application lock: whether the
// application is locked now (a locked application shows no journal window)
// and a way to lock it. The application's lock manager answers it.
//
// Main thread only.

class QMXMainWindowLockManager {
public:
    virtual ~QMXMainWindowLockManager() = default;
    virtual bool isAppLocked() const = 0;
    virtual void lockAppViaPasscode() = 0;
};
