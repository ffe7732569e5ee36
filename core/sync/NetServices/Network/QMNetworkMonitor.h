#pragma once
// What the sync code needs to know of the network path: whether a
// non-cellular link (Wi-Fi or wired) is up, and whether the system asks
// for low data use. Changes are posted on the default notification centre
// as "reachabilityStatusDidChange" and "lowDataModeStatusDidChange" (no
// sender), on the thread that noticed them.
//
// The shared monitor, installed by the program's composition, follows the
// network path (QMPathNetworkMonitor over
// QNetworkInformation: a metered link stands for low data mode, the nearest
// fact the platform offers; without a backend the path counts as a fixed,
// unmetered link, so media transfers are not held back on a guess). Tests
// install their own with setShared() and post the notifications themselves.
//
// All members are thread-safe.

#include "qmcoresync_export.h"
#include <QString>

#include <memory>

inline const QString QMReachabilityStatusDidChangeNotification = QStringLiteral("reachabilityStatusDidChange");
inline const QString QMLowDataModeStatusDidChangeNotification = QStringLiteral("lowDataModeStatusDidChange");

class QMCORESYNC_EXPORT QMNetworkMonitor {
public:
    virtual ~QMNetworkMonitor() = default;

    virtual bool isReachableViaWiFi() const = 0;
    // Any link is up (Wi-Fi, wired or cellular). Default: whenever a
    // non-cellular one is, the only fact a test monitor gives.
    virtual bool isReachable() const { return isReachableViaWiFi(); }
    virtual bool isLowDataModeEnabled() const = 0;
    // Starts watching the path again from its current state.
    virtual void reset() = 0;
    // Stops watching the path until the next reset().
    virtual void cancelPathMonitor() = 0;

    // The process's monitor. Reached before one is installed it is a wiring
    // fault, reported, and the platform's answers.
    static std::shared_ptr<QMNetworkMonitor> shared();
    // Installs `monitor` (null removes it).
    static void setShared(std::shared_ptr<QMNetworkMonitor> monitor);
};
