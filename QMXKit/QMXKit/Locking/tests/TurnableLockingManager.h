#pragma once
// A lock coordinator the test locks and unlocks, announcing each change as
// the real one does.

#include "QMXKit/Locking/QMXAppLockingManager.h"

class TurnableLockingManager : public QMXAppLockingManager {
public:
    bool appLocked() const override { return m_locked; }
    void setLocked(bool locked)
    {
        m_locked = locked;
        postLockStateChange(locked);
    }

private:
    bool m_locked = false;
};
