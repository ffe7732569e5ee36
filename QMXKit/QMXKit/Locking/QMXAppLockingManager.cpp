// The application lock coordinator: the passcode manager's state turned into showing the lock
// window and announcements.
#include "QMXKit/Locking/QMXAppLockingManager.h"

#include "QMXKit/Locking/QMXPasscodeScreenWindowController.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

namespace {

constexpr platform::UiClock::Duration QMXLaunchUIActionTimeout = std::chrono::seconds(60);
constexpr platform::UiClock::Duration QMXLaunchUIActionDelay = std::chrono::milliseconds(500);

// A timer whose own block drops it is let go once that block is over.
template <typename T> void releaseLockTimerLater(std::unique_ptr<T>& owned)
{
    std::shared_ptr<T> spent(std::move(owned));
    if (spent)
        QTimer::singleShot(0, [spent] {});
}

} // namespace

struct QMXAppLockingManager::LaunchUIAction {
    std::unique_ptr<platform::UiClock::Timer> timeoutTimer;
    std::function<void()> action;
    // Releasing it stops its timer.
    ~LaunchUIAction()
    {
        if (timeoutTimer)
            timeoutTimer->cancel();
    }
};

QMXAppLockingManager::QMXAppLockingManager()
    : m_clock(platform::UiClock::system())
    , m_context(std::make_unique<QObject>())
{
}

QMXAppLockingManager::QMXAppLockingManager(
    std::unique_ptr<QMXAppPasscodeManager> passcodeManager, platform::UiClock& clock)
    : m_passcodeManager(std::move(passcodeManager))
    , m_clock(clock)
    , m_context(std::make_unique<QObject>())
{
    if (!m_passcodeManager)
        return;
    // A lock set while the passcode manager was made is no change: the
    // application starts locked without a lock notification.
    m_lastLocked = m_passcodeManager->appLocked();
    QObject::connect(m_passcodeManager.get(), &QMXAppPasscodeManager::appLockedChanged, m_context.get(),
        [this](bool locked) { appLockedDidChange(locked); });
    showLockScreenIfNeeded();
}

QMXAppLockingManager::~QMXAppLockingManager()
{
    m_launchUIAction.reset();
    m_unlockDelay.reset();
    m_passcodeWindowController.reset();
    m_context.reset(); // no signal reaches a half-destroyed coordinator
}

QMXAppLockingManager& QMXAppLockingManager::sharedInstance()
{
    static QMXAppLockingManager* instance = new QMXAppLockingManager(QMXAppPasscodeManager::setupManager());
    return *instance;
}

bool QMXAppLockingManager::appLocked() const
{
    return m_passcodeManager && m_passcodeManager->appLocked();
}

void QMXAppLockingManager::ensureLockWindowController()
{
    if (!m_passcodeWindowController)
        m_passcodeWindowController = std::make_unique<QMXPasscodeScreenWindowController>(m_passcodeManager.get());
}

void QMXAppLockingManager::showLockScreenIfNeeded()
{
    if (!m_passcodeManager || !appLocked())
        return;
    ensureLockWindowController();
    m_passcodeWindowController->showWindow();
}

void QMXAppLockingManager::lockAppViaPasscode()
{
    if (m_passcodeManager && m_passcodeManager->haveLockPassword() && m_passcodeManager->lockingEnabled())
        m_passcodeManager->setAppLocked(true);
}

void QMXAppLockingManager::executeLaunchUIAction(const std::function<void()>& action)
{
    if (!appLocked()) {
        if (action)
            action();
        return;
    }
    auto waiting = std::make_unique<LaunchUIAction>();
    waiting->action = action;
    waiting->timeoutTimer = m_clock.schedule(QMXLaunchUIActionTimeout, m_context.get(), [this] {
        // Too late: the action is dropped without running.
        if (m_launchUIAction)
            m_launchUIAction->timeoutTimer->cancel();
        releaseLockTimerLater(m_launchUIAction);
    });
    m_launchUIAction = std::move(waiting); // a replaced action never runs
}

void QMXAppLockingManager::postLockStateChange(bool locked)
{
    platform::NotificationCenter::defaultCenter().post(
        locked ? QMXAppLockingManagerNotificationDidLock : QMXAppLockingManagerNotificationDidUnlock, this);
}

void QMXAppLockingManager::appLockedDidChange(bool locked)
{
    if (locked == m_lastLocked)
        return;
    m_lastLocked = locked;
    if (locked)
        lockStep();
    else
        unlockStep();
}

void QMXAppLockingManager::lockStep()
{
    if (m_passcodeWindowController)
        return;
    ensureLockWindowController();
    platform::Window* lockWindow = m_passcodeWindowController->windowIfLoaded();
    int windows = 0;
    int visible = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<platform::Window*>(widget);
        if (!window || window == lockWindow)
            continue;
        ++windows;
        if (window->isVisible() && !window->isMinimized())
            ++visible;
    }
    postLockStateChange(true);
    // With every window hidden the lock window waits until a window is asked
    // for (showLockScreenIfNeeded).
    if (windows > 0 && visible == 0)
        return;
    m_passcodeWindowController->showWindow();
}

void QMXAppLockingManager::unlockStep()
{
    if (m_passcodeWindowController) {
        m_passcodeWindowController->close();
        // The unlock may come from the lock window's own field: delete it
        // once that event is over.
        m_passcodeWindowController.release()->deleteLater();
    }
    postLockStateChange(false);
    m_unlockDelay = m_clock.schedule(QMXLaunchUIActionDelay, m_context.get(), [this] {
        std::unique_ptr<LaunchUIAction> waiting = std::move(m_launchUIAction);
        releaseLockTimerLater(m_unlockDelay);
        if (!waiting)
            return;
        if (appLocked()) { // locked again within the half second: it waits on
            m_launchUIAction = std::move(waiting);
            return;
        }
        waiting->timeoutTimer->cancel();
        if (waiting->action)
            waiting->action();
    });
}
