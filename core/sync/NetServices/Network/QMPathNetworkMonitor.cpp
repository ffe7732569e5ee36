// The network monitor following the system's path: reachability, Wi-Fi or wired links and Low Data
// Mode from each path.
#include "core/sync/NetServices/Network/QMPathNetworkMonitor.h"

#include "core/sync/NetServices/Network/QMReachability.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <algorithm>

// Turns the paths a source reports into atomic flags that callers read without a lock, and
// replaces the source together with its reachability object on reset(). Construction watches
// nothing: reset() or startMonitoring() has to come first, and from then on each path reaches
// applyPath() on the serial queue. m_mutex guards the source, the reachability object and their
// two bookkeeping flags. Only reset() makes a reachability object, and the first path applied
// afterwards starts it.
std::shared_ptr<QMPathNetworkMonitor> QMPathNetworkMonitor::platform()
{
    return create([] { return QMNetworkPathSource::platform(); },
        [] {
            // Read again each time reset() calls this factory, so a changed server URL takes
            // effect at the next reset().
            const QMPrefs* prefs = QMPrefs::sharedPrefs();
            const QUrl server = prefs ? prefs->serverURL() : QMWebBaseURLs::productionURL();
            return QMReachability::withHostname(server.host());
        });
}

std::shared_ptr<QMPathNetworkMonitor> QMPathNetworkMonitor::create(
    SourceFactory makeSource, ReachabilityFactory makeReachability)
{
    return std::shared_ptr<QMPathNetworkMonitor>(
        new QMPathNetworkMonitor(std::move(makeSource), std::move(makeReachability)));
}

QMPathNetworkMonitor::QMPathNetworkMonitor(SourceFactory makeSource, ReachabilityFactory makeReachability)
    : m_makeSource(std::move(makeSource))
    , m_makeReachability(std::move(makeReachability))
    // Serial, so that paths are applied in the order they came.
    , m_queue(platform::DispatchQueue::serial(
          QStringLiteral("com.quillmark.network-monitor"), platform::QualityOfService::Utility))
{
}

QMPathNetworkMonitor::~QMPathNetworkMonitor()
{
    std::lock_guard lock(m_mutex);
    if (m_source)
        m_source->cancel();
}

void QMPathNetworkMonitor::setLowDataModeEnabled(bool enabled)
{
    // The exchange compares and sets in one step: when two threads both switch from false to true,
    // only one sees the old value and posts.
    if (m_isLowDataModeEnabled.exchange(enabled) != enabled)
        platform::NotificationCenter::defaultCenter().post(QMLowDataModeStatusDidChangeNotification);
}

void QMPathNetworkMonitor::reset()
{
    std::shared_ptr<QMReachability> reachability = m_makeReachability ? m_makeReachability() : nullptr;
    std::lock_guard lock(m_mutex);
    if (m_source)
        m_source->cancel();
    m_source = m_makeSource();
    m_sourceStarted = false;
    m_reachability = std::move(reachability);
    m_reachabilityWaitsForPath = m_reachability != nullptr;
    startLocked();
}

void QMPathNetworkMonitor::startMonitoring()
{
    std::lock_guard lock(m_mutex);
    if (!m_source) {
        m_source = m_makeSource();
        m_sourceStarted = false;
    }
    startLocked();
}

void QMPathNetworkMonitor::startLocked()
{
    // stopMonitoring() leaves both the source and m_sourceStarted in place, so startMonitoring()
    // after it ends here; only reset(), with its new source, resumes watching.
    if (!m_source || m_sourceStarted)
        return;
    m_sourceStarted = true;
    std::weak_ptr<QMPathNetworkMonitor> weak = weak_from_this();
    m_source->start(m_queue, [weak](const QMNetworkPath& path) {
        if (std::shared_ptr<QMPathNetworkMonitor> self = weak.lock())
            self->applyPath(path);
    });
}

void QMPathNetworkMonitor::stopMonitoring()
{
    std::lock_guard lock(m_mutex);
    if (m_source)
        m_source->cancel();
}

std::shared_ptr<QMReachability> QMPathNetworkMonitor::reachability() const
{
    std::lock_guard lock(m_mutex);
    return m_reachability;
}

void QMPathNetworkMonitor::applyPath(const QMNetworkPath& path)
{
    m_isReachable = path.status == QMNetworkPath::Status::satisfied;
    // One fixed link anywhere in the list is enough, whatever the order: cellular followed by wifi
    // gives true, cellular alone gives false.
    m_isReachableViaWiFi = std::any_of(
        path.availableInterfaces.begin(), path.availableInterfaces.end(), [](QMNetworkPath::InterfaceType type) {
            return type == QMNetworkPath::InterfaceType::wifi || type == QMNetworkPath::InterfaceType::wiredEthernet;
        });
    setLowDataModeEnabled(path.isConstrained);
    std::shared_ptr<QMReachability> waiting;
    {
        std::lock_guard lock(m_mutex);
        if (m_reachabilityWaitsForPath)
            waiting = m_reachability;
        m_reachabilityWaitsForPath = false;
    }
    // Runs after the atomics are set and with m_mutex released, so observers of its first
    // notification read this path's values and can call reachability().
    if (waiting)
        waiting->startMonitoring();
}
