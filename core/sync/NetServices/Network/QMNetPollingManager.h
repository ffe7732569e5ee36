#pragma once
// The heartbeat of the signed-in system: while started and every criterion
// allows it, posts QMNetServicesPollNowNotification (no object) at most once
// per poll interval, from the checking thread. Ticks come from a timer on
// the manager's clock: one at once, then one per interval. Reachability
// coming back and imported keys nudge a check within the same rate limit.
//
// Start, stop, reset, criteria and interval switches are called on the main
// thread; checks run on the clock's thread, one at a time.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMNetServicesRegister.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

inline const QString QMNetServicesPollNowNotification = QStringLiteral("QMNetServicesPollNowNotification");

enum class QMNetPollingInterval { short_ = 30, long_ = 120, extraLong = 180 };

// Exactly 30, 120 or 180 seconds; none for any other value.
QMCORESYNC_EXPORT std::optional<QMNetPollingInterval> QMNetPollingIntervalFromSeconds(double seconds);
QMCORESYNC_EXPORT double QMNetPollingIntervalSeconds(QMNetPollingInterval interval);
// Five seconds below the interval, so a tick that comes a little early still polls.
QMCORESYNC_EXPORT double QMNetPollingIntervalThreshold(QMNetPollingInterval interval);

class QMNetPollingManager;

// Keeps one criterion in force for as long as it lives; releasing it removes
// the criterion on the main queue and re-evaluates.
class QMCORESYNC_EXPORT QMNetPollingCriteriaHandle {
public:
    QMNetPollingCriteriaHandle(std::weak_ptr<QMNetPollingManager> manager, QString id);
    ~QMNetPollingCriteriaHandle();
    QMNetPollingCriteriaHandle(const QMNetPollingCriteriaHandle&) = delete;
    QMNetPollingCriteriaHandle& operator=(const QMNetPollingCriteriaHandle&) = delete;

private:
    std::weak_ptr<QMNetPollingManager> m_manager;
    QString m_id;
};

// Whether any of the application's windows can be seen; the application
// installs one, the poll manager only reads it.
class QMCORESYNC_EXPORT QMAppVisibility {
public:
    virtual ~QMAppVisibility() = default;
    virtual bool isAnyWindowVisible() const = 0;
};

class QMCORESYNC_EXPORT QMNetPollingManager final : public QMNetService,
                                                    public std::enable_shared_from_this<QMNetPollingManager> {
public:
    using Criterion = std::function<bool(const QMNetPollingManager&)>;

    // `clock` (default: the system clock) drives the ticks, the checks and
    // the dates compared.
    explicit QMNetPollingManager(std::shared_ptr<QMClock> clock = {});
    ~QMNetPollingManager() override;

    QString description() const override { return QStringLiteral("QMNetPollingManager"); }
    void start(const QMWebSession& session, Completion completion) override;
    void stop(Completion completion) override;
    void reset(Completion completion) override;

    [[nodiscard]] std::unique_ptr<QMNetPollingCriteriaHandle> addCriteria(const QString& name, Criterion block);
    // The criterion "NSAppOcclusionStateCheck": polling only while a window is visible.
    [[nodiscard]] std::unique_ptr<QMNetPollingCriteriaHandle> addVisibilityCriteria(
        std::shared_ptr<QMAppVisibility> visibility);
    void checkToStartOrStop();
    void useExtraLongPollingAndRememberState();
    void restorePollingStateFromExtraLong();

    QMNetPollingInterval pollInterval() const;
    bool wasStarted() const;
    bool isRunning() const;
    bool hasTimer() const;

protected:
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    friend class QMNetPollingCriteriaHandle;
    struct Entry {
        Criterion block;
        QString id;
        QString name;
    };

    bool decideToPoll();
    void startPolling();
    void stopPolling();
    void rebuildRepeater();
    void tick();
    void schedulePollCheck();
    void pollCheck();
    void reachabilityStatusDidChange();
    void removeCriteria(const QString& id);
    std::weak_ptr<QMNetPollingManager> weakSelf() { return weak_from_this(); }

    const std::shared_ptr<QMClock> m_clock;
    mutable std::mutex m_lock; // guards everything below but m_criteria
    QMNetPollingInterval m_pollInterval = QMNetPollingInterval::short_;
    QMNetPollingInterval m_oldPollingInterval = QMNetPollingInterval::short_;
    bool m_wasStarted = false;
    bool m_isRunning = false;
    QDateTime m_lastDateNotificationSent;
    std::shared_ptr<QMClockTimer> m_timer;
    std::vector<platform::ObserverToken> m_observers;
    std::mutex m_checkLock; // one poll check at a time
    std::vector<Entry> m_criteria; // main thread only
    platform::ObserverToken m_reachabilityObservation;
};
