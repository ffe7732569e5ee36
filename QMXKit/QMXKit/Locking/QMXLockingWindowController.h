#pragma once
// The base of every window controller whose window must disappear while the
// application is locked (the preferences window, the journal windows, the
// single-entry windows). At the lock its window is hidden (a minimised one
// is closed) and remembered when it was on screen; at the unlock a
// remembered window comes back. While locked, showWindow does nothing unless the controller may
// bypass the lock and the coordinator allows entry creation while locked.
// Without a coordinator the window always shows.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

class QMXAppLockingManager;

class QMXKIT_EXPORT QMXLockingWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit QMXLockingWindowController(QMXAppLockingManager* appLockingManager, QObject* parent = nullptr);
    ~QMXLockingWindowController() override;

    QMXAppLockingManager* appLockingManager() const { return m_appLockingManager; }
    bool shouldBypassSecurity() const { return m_shouldBypassSecurity; }
    void setShouldBypassSecurity(bool bypass) { m_shouldBypassSecurity = bypass; }
    bool windowShouldOpenOnUnlock() const { return m_windowShouldOpenOnUnlock; }
    void setWindowShouldOpenOnUnlock(bool open) { m_windowShouldOpenOnUnlock = open; }

    void showWindow(const platform::ActionSender& sender = {}) override;

protected:
    void windowDidLoad() override;
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isLocked() const;
    void securityManagerDidLock();
    void securityManagerDidUnlock();

    QMXAppLockingManager* m_appLockingManager;
    bool m_shouldBypassSecurity = false;
    bool m_windowShouldOpenOnUnlock = false;
    platform::ObserverToken m_lockObservation;
    platform::ObserverToken m_unlockObservation;
};
