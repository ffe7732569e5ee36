#pragma once
// The network monitor that follows the system's network path: each path
// from its source sets whether the network is reachable, whether it is
// reachable over Wi-Fi or wired Ethernet, and whether Low Data Mode is on
// (a constrained path). Until the first path it reports none of the three.
// A change of Low Data Mode, from a path or from setLowDataModeEnabled,
// posts "lowDataModeStatusDidChange" (no sender) on the thread of the change.
//
// reset() replaces the path source (a cancelled one cannot start again)
// and the kept reachability object of the sync host. That object is started
// once the new source's first path is applied, so its first
// "reachabilityStatusDidChange" finds the path's values in place; the
// monitor itself never posts that notification.
//
// Made only as a shared object (path handlers hold it weakly). Every member
// is thread-safe.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/sync/NetServices/Network/QMNetworkPath.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QMReachability;

class QMCORESYNC_EXPORT QMPathNetworkMonitor final : public QMNetworkMonitor,
                                                     public std::enable_shared_from_this<QMPathNetworkMonitor> {
public:
    using SourceFactory = std::function<std::unique_ptr<QMNetworkPathSource>()>;
    using ReachabilityFactory = std::function<std::shared_ptr<QMReachability>()>;

    // The platform's: QNetworkInformation paths, reachability of the host of
    // the server URL setting.
    static std::shared_ptr<QMPathNetworkMonitor> platform();
    static std::shared_ptr<QMPathNetworkMonitor> create(
        SourceFactory makeSource, ReachabilityFactory makeReachability = {});
    ~QMPathNetworkMonitor() override;

    bool isReachable() const override { return m_isReachable; }
    bool isReachableViaWiFi() const override { return m_isReachableViaWiFi; }
    bool isLowDataModeEnabled() const override { return m_isLowDataModeEnabled; }
    void setLowDataModeEnabled(bool enabled);

    // Cancels the current source, makes a new one and starts it.
    void reset() override;
    // Starts the current source (made when there is none).
    void startMonitoring();
    void stopMonitoring();
    void cancelPathMonitor() override { stopMonitoring(); }

    // The reachability object the last reset() made; null before.
    std::shared_ptr<QMReachability> reachability() const;

    // One path update (what the source's handler runs).
    void applyPath(const QMNetworkPath& path);

private:
    QMPathNetworkMonitor(SourceFactory makeSource, ReachabilityFactory makeReachability);
    void startLocked();

    SourceFactory m_makeSource;
    ReachabilityFactory m_makeReachability;
    platform::DispatchQueue m_queue;
    mutable std::mutex m_mutex;
    std::unique_ptr<QMNetworkPathSource> m_source;
    bool m_sourceStarted = false;
    std::shared_ptr<QMReachability> m_reachability;
    // reset() made m_reachability and no path came since.
    bool m_reachabilityWaitsForPath = false;
    std::atomic<bool> m_isReachable = false;
    std::atomic<bool> m_isReachableViaWiFi = false;
    std::atomic<bool> m_isLowDataModeEnabled = false;
};
