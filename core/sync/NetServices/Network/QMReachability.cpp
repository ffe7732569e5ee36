// One host's reachability: the platform target, starting and stopping monitoring, and posting
// "reachabilityStatusDidChange" on changes.
#include "core/sync/NetServices/Network/QMReachability.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/foundation/Logging/QMProgrammingError.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

// Watches a platform target and turns its flag reports into notifications, dropping repeats.
// startMonitoring() installs a callback and the serial queue on the target, then queues a first
// report; both lead to reachabilityChanged(), which compares with the cached flags and posts. The
// cache is valid only after such a report, and until then queries ask the target directly. m_mutex
// guards the cache and the monitoring flag and is not held during calls to the target or the
// notification centre.
std::shared_ptr<QMReachability> QMReachability::withHostname(const QString& hostname)
{
    if (hostname.isEmpty()) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: hostname"));
        return nullptr;
    }
    std::unique_ptr<QMReachabilityTarget> target = QMReachabilityTarget::platform(hostname);
    return target ? withTarget(std::move(target)) : nullptr;
}

std::shared_ptr<QMReachability> QMReachability::withTarget(std::unique_ptr<QMReachabilityTarget> target)
{
    if (!target)
        return nullptr;
    return std::shared_ptr<QMReachability>(new QMReachability(std::move(target)));
}

QMReachability::QMReachability(std::unique_ptr<QMReachabilityTarget> target)
    : m_target(std::move(target))
    , m_queue(platform::DispatchQueue::serial(QStringLiteral("com.fernwright.reachability")))
{
}

QMReachability::~QMReachability()
{
    removeFromPlatform();
}

void QMReachability::startMonitoring()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_isMonitoring)
            return;
    }
    std::weak_ptr<QMReachability> weak = weak_from_this();
    // The queue is set only if the callback was accepted. When either is refused,
    // removeFromPlatform() below clears whatever part was installed.
    const bool installed = m_target->setCallback([weak](quint32 flags) {
        if (std::shared_ptr<QMReachability> self = weak.lock())
            self->reachabilityChanged(flags);
    }) && m_target->setDispatchQueue(m_queue);
    if (!installed) {
        QMLogError("QMReachability startMonitoring SCError: %s", m_target->lastErrorText());
        removeFromPlatform();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_isMonitoring = true;
        // Emptying the cache makes the next report count as a change, so a restart posts even when
        // the flags are the same as before.
        m_haveCachedFlags = false;
    }
    // Queued rather than called directly, so the first notification comes from m_queue like the
    // later ones and not from inside startMonitoring().
    m_queue.async([weak] {
        if (std::shared_ptr<QMReachability> self = weak.lock())
            self->reachabilityChanged(self->reachabilityFlags());
    });
}

void QMReachability::stopMonitoring()
{
    {
        std::lock_guard lock(m_mutex);
        m_isMonitoring = false;
        // Without callbacks the cached flags would go stale, so later queries read the target
        // again.
        m_haveCachedFlags = false;
    }
    removeFromPlatform();
}

void QMReachability::removeFromPlatform()
{
    m_target->setCallback({});
    m_target->setDispatchQueue(std::nullopt);
}

bool QMReachability::isMonitoring() const
{
    std::lock_guard lock(m_mutex);
    return m_isMonitoring;
}

quint32 QMReachability::reachabilityFlags()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_haveCachedFlags)
            return m_cachedFlags;
    }
    const std::optional<quint32> flags = m_target->flags();
    if (!flags) {
        QMLogError("QMReachability reachabilityFlags SCError: %s", m_target->lastErrorText());
        return 0;
    }
    // Returned without being cached: storing them here would make the first report look unchanged
    // and suppress its notification.
    return *flags;
}

bool QMReachability::isReachable()
{
    const quint32 flags = reachabilityFlags();
    if (!(flags & QMReachabilityFlagReachable))
        return false;
    // Flags 0x12 hold both the reachable bit 0x2 and this bit 0x10, so the answer is false; 0x2
    // alone or 0x40002 gives true.
    if (flags & QMReachabilityFlagInterventionRequired) {
        QMLogInfo(
            "Reporting network not reachable because user-intervention-required flag is set. Full flags: 0x%x", flags);
        return false;
    }
    return true;
}

void QMReachability::reachabilityChanged(quint32 flags)
{
    {
        std::lock_guard lock(m_mutex);
        // After a start, a report of 0x2 posts, a second 0x2 is silent, and 0x40002 posts again.
        const bool unchanged = m_haveCachedFlags && m_cachedFlags == flags;
        m_cachedFlags = flags;
        if (unchanged)
            return;
        m_haveCachedFlags = true;
    }
    // Posted with the mutex released, so an observer can call isReachable(), which locks it again.
    platform::NotificationCenter::defaultCenter().post(QMReachabilityStatusDidChangeNotification);
}
