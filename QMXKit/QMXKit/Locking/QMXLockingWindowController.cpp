// The base of window controllers whose windows hide at the lock and come back at the unlock.
#include "QMXKit/Locking/QMXLockingWindowController.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <QEvent>

// Ties one window's visibility to the lock state of the given coordinator. Two observers bound to
// that coordinator hide the window at the lock and bring it back at the unlock, while showWindow
// and windowDidLoad cover windows asked for or first made during a lock. What links the two ends
// is m_windowShouldOpenOnUnlock: the lock handler sets it from the window's visibility, an
// activation sets it, a close clears it, and the unlock handler reads it. With a null coordinator
// nothing is observed and isLocked() stays false.
QMXLockingWindowController::QMXLockingWindowController(QMXAppLockingManager* appLockingManager, QObject* parent)
    : platform::WindowController(parent)
    , m_appLockingManager(appLockingManager)
{
    if (!m_appLockingManager)
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    m_lockObservation = center.addObserver(QMXAppLockingManagerNotificationDidLock, m_appLockingManager, {},
        [this](const platform::Notification&) { securityManagerDidLock(); });
    m_unlockObservation = center.addObserver(QMXAppLockingManagerNotificationDidUnlock, m_appLockingManager, {},
        [this](const platform::Notification&) { securityManagerDidUnlock(); });
}

QMXLockingWindowController::~QMXLockingWindowController() = default;

bool QMXLockingWindowController::isLocked() const
{
    return m_appLockingManager && m_appLockingManager->appLocked();
}

void QMXLockingWindowController::showWindow(const platform::ActionSender& sender)
{
    // isLocked() is true only with a non-null manager, so the dereference that follows it needs no
    // check of its own.
    if (isLocked() && !(m_appLockingManager->allowsEntryCreationWhileLocked() && m_shouldBypassSecurity))
        return;
    platform::WindowController::showWindow(sender);
}

void QMXLockingWindowController::windowDidLoad()
{
    // A window first made during a lock did not exist when the lock was announced, so it has to be
    // hidden here.
    if (platform::Window* loaded = windowIfLoaded(); loaded && isLocked())
        loaded->hide();
}

void QMXLockingWindowController::windowWillClose()
{
    m_windowShouldOpenOnUnlock = false;
}

bool QMXLockingWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowIfLoaded() && event->type() == QEvent::WindowActivate)
        m_windowShouldOpenOnUnlock = true;
    return platform::WindowController::eventFilter(watched, event);
}

void QMXLockingWindowController::securityManagerDidLock()
{
    platform::Window* shown = windowIfLoaded();
    if (!shown)
        return;
    // Visibility is read before hide(), which would make it false and lose the window at the
    // unlock.
    m_windowShouldOpenOnUnlock = shown->isVisible();
    const bool minimised = shown->isMinimized();
    shown->hide();
    if (minimised)
        close();
}

void QMXLockingWindowController::securityManagerDidUnlock()
{
    platform::Window* shown = windowIfLoaded();
    // The flag is left as it is here; the next lock overwrites it with the visibility at that
    // moment.
    if (!shown || !m_windowShouldOpenOnUnlock)
        return;
    shown->show();
    shown->raise();
}
