// The poll heartbeat: criteria handles, starting, stopping and resetting, and posting
// QMNetServicesPollNowNotification once per interval.
#include "core/sync/NetServices/Network/QMNetPollingManager.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QUuid>

#include <cmath>

std::optional<QMNetPollingInterval> QMNetPollingIntervalFromSeconds(double seconds)
{
    for (const QMNetPollingInterval interval :
        { QMNetPollingInterval::short_, QMNetPollingInterval::long_, QMNetPollingInterval::extraLong }) {
        if (seconds == QMNetPollingIntervalSeconds(interval))
            return interval;
    }
    return std::nullopt;
}

double QMNetPollingIntervalSeconds(QMNetPollingInterval interval)
{
    return static_cast<double>(static_cast<int>(interval));
}

double QMNetPollingIntervalThreshold(QMNetPollingInterval interval)
{
    return QMNetPollingIntervalSeconds(interval) - 5.0;
}

QMNetPollingCriteriaHandle::QMNetPollingCriteriaHandle(std::weak_ptr<QMNetPollingManager> manager, QString id)
    : m_manager(std::move(manager))
    , m_id(std::move(id))
{
}

QMNetPollingCriteriaHandle::~QMNetPollingCriteriaHandle()
{
    if (m_manager.expired())
        return;
    platform::DispatchQueue::main().async([manager = m_manager, id = m_id] {
        if (const std::shared_ptr<QMNetPollingManager> strong = manager.lock())
            strong->removeCriteria(id);
    });
}

QMNetPollingManager::QMNetPollingManager(std::shared_ptr<QMClock> clock)
    : m_clock(clock ? std::move(clock) : QMClock::system())
    , m_lastDateNotificationSent(m_clock->now())
{
    // Looked up at call time: during construction and destruction there is
    // no owner to keep the manager alive, and the handler then does nothing.
    m_reachabilityObservation = platform::NotificationCenter::defaultCenter().addObserver(
        QMReachabilityStatusDidChangeNotification, nullptr, {}, [this](const platform::Notification&) {
            if (const std::shared_ptr<QMNetPollingManager> self = weakSelf().lock())
                self->reachabilityStatusDidChange();
        });
}

QMNetPollingManager::~QMNetPollingManager()
{
    m_reachabilityObservation.reset();
    {
        std::lock_guard lock(m_lock);
        m_wasStarted = false;
    }
    stopPolling();
}

void QMNetPollingManager::start(const QMWebSession&, Completion completion)
{
    {
        std::lock_guard lock(m_lock);
        m_wasStarted = true;
    }
    checkToStartOrStop();
    if (completion)
        completion();
}

void QMNetPollingManager::stop(Completion completion)
{
    {
        std::lock_guard lock(m_lock);
        m_wasStarted = false;
    }
    checkToStartOrStop();
    if (completion)
        completion();
}

void QMNetPollingManager::reset(Completion completion)
{
    stop(std::move(completion));
}

std::unique_ptr<QMNetPollingCriteriaHandle> QMNetPollingManager::addCriteria(const QString& name, Criterion block)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_criteria.push_back({ std::move(block), id, name });
    checkToStartOrStop();
    return std::make_unique<QMNetPollingCriteriaHandle>(weakSelf(), id);
}

std::unique_ptr<QMNetPollingCriteriaHandle> QMNetPollingManager::addVisibilityCriteria(
    std::shared_ptr<QMAppVisibility> visibility)
{
    return addCriteria(
        QStringLiteral("NSAppOcclusionStateCheck"), [visibility = std::move(visibility)](const QMNetPollingManager&) {
            return visibility && visibility->isAnyWindowVisible();
        });
}

void QMNetPollingManager::removeCriteria(const QString& id)
{
    std::erase_if(m_criteria, [&](const Entry& entry) { return entry.id == id; });
    checkToStartOrStop();
}

bool QMNetPollingManager::decideToPoll()
{
    if (!wasStarted()) {
        QMLogVerbose("Decided prevent polling because polling manager was never started in the first place.");
        return false;
    }
    for (const Entry& entry : m_criteria) {
        if (!entry.block(*this)) {
            QMLogVerbose("Decided prevent polling because a criteria named %@ return false.", entry.name);
            return false;
        }
    }
    return true;
}

void QMNetPollingManager::checkToStartOrStop()
{
    if (decideToPoll())
        startPolling();
    else
        stopPolling();
}

void QMNetPollingManager::startPolling()
{
    {
        std::lock_guard lock(m_lock);
        m_isRunning = true;
    }
    rebuildRepeater();
    QMNetworkMonitor::shared()->reset();
    platform::ObserverToken keys = platform::NotificationCenter::defaultCenter().addObserver(
        QMImportedCryptoKeysNotification, nullptr, {}, [weak = weakSelf()](const platform::Notification&) {
            if (const std::shared_ptr<QMNetPollingManager> self = weak.lock())
                self->schedulePollCheck();
        });
    std::vector<platform::ObserverToken> previous;
    {
        // Starting again starts afresh: one imported-keys observer, not one per start.
        std::lock_guard lock(m_lock);
        previous = std::exchange(m_observers, {});
        m_observers.push_back(std::move(keys));
    }
    for (platform::ObserverToken& token : previous)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void QMNetPollingManager::stopPolling()
{
    std::shared_ptr<QMClockTimer> timer;
    std::vector<platform::ObserverToken> observers;
    {
        std::lock_guard lock(m_lock);
        m_isRunning = false;
        timer = std::move(m_timer);
        observers = std::move(m_observers);
        m_observers.clear();
    }
    if (timer)
        timer->cancel();
    for (platform::ObserverToken& token : observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void QMNetPollingManager::rebuildRepeater()
{
    const double seconds = QMNetPollingIntervalSeconds(pollInterval());
    QMLogVerbose("Updating net services poll interval to %@s", QString::number(seconds, 'f', 0));
    std::shared_ptr<QMClockTimer> old;
    std::shared_ptr<QMClockTimer> timer;
    // The handler re-arms its own timer, so it must not own it; it holds
    // the manager weakly and finds the current timer through it.
    timer = m_clock->makeTimer([weak = weakSelf()] {
        if (const std::shared_ptr<QMNetPollingManager> self = weak.lock())
            self->tick();
    });
    {
        std::lock_guard lock(m_lock);
        old = std::exchange(m_timer, timer);
    }
    if (old)
        old->cancel();
    timer->setFireDate(m_clock->now());
}

void QMNetPollingManager::tick()
{
    std::shared_ptr<QMClockTimer> timer;
    double seconds = 0;
    {
        std::lock_guard lock(m_lock);
        timer = m_timer;
        seconds = QMNetPollingIntervalSeconds(m_pollInterval);
    }
    if (timer)
        timer->setFireDate(m_clock->now().addMSecs(static_cast<qint64>(seconds * 1000.0)));
    pollCheck();
}

void QMNetPollingManager::schedulePollCheck()
{
    m_clock->schedule(m_clock->monotonicNow(), [weak = weakSelf()] {
        if (const std::shared_ptr<QMNetPollingManager> self = weak.lock())
            self->pollCheck();
    });
}

void QMNetPollingManager::pollCheck()
{
    std::lock_guard check(m_checkLock);
    {
        std::lock_guard lock(m_lock);
        if (!m_isRunning)
            return;
        const QDateTime now = m_clock->now();
        const double elapsed = std::abs(m_lastDateNotificationSent.msecsTo(now) / 1000.0);
        if (elapsed < QMNetPollingIntervalThreshold(m_pollInterval))
            return;
        m_lastDateNotificationSent = now;
    }
    platform::NotificationCenter::defaultCenter().post(QMNetServicesPollNowNotification);
}

void QMNetPollingManager::reachabilityStatusDidChange()
{
    if (!QMNetworkMonitor::shared()->isReachable())
        return;
    QMLogVerbose("NetworkMonitor detected network now reachable");
    schedulePollCheck();
}

void QMNetPollingManager::useExtraLongPollingAndRememberState()
{
    bool rebuild = false;
    {
        std::lock_guard lock(m_lock);
        m_oldPollingInterval = m_pollInterval;
        m_pollInterval = QMNetPollingInterval::extraLong;
        rebuild = m_timer != nullptr;
    }
    if (rebuild)
        rebuildRepeater();
}

void QMNetPollingManager::restorePollingStateFromExtraLong()
{
    bool rebuild = false;
    {
        std::lock_guard lock(m_lock);
        if (m_pollInterval != QMNetPollingInterval::extraLong)
            return;
        m_pollInterval = m_oldPollingInterval;
        rebuild = m_timer != nullptr;
    }
    if (rebuild)
        rebuildRepeater();
}

QMNetPollingInterval QMNetPollingManager::pollInterval() const
{
    std::lock_guard lock(m_lock);
    return m_pollInterval;
}

bool QMNetPollingManager::wasStarted() const
{
    std::lock_guard lock(m_lock);
    return m_wasStarted;
}

bool QMNetPollingManager::isRunning() const
{
    std::lock_guard lock(m_lock);
    return m_isRunning;
}

bool QMNetPollingManager::hasTimer() const
{
    std::lock_guard lock(m_lock);
    return m_timer != nullptr;
}
