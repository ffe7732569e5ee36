#pragma once
// One state of the system's network path as the network monitor reads it,
// and the source that reports each new state: the platform's (from
// QNetworkInformation) or a test's.

#include "qmcoresync_export.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QList>

#include <functional>
#include <memory>

struct QMNetworkPath {
    enum class Status { satisfied, unsatisfied, requiresConnection };
    enum class InterfaceType { wifi, wiredEthernet, cellular, loopback, other };

    Status status = Status::unsatisfied;
    // In the order the system prefers them.
    QList<InterfaceType> availableInterfaces;
    // The system asks apps to use as little data as they can.
    bool isConstrained = false;
};

class QMCORESYNC_EXPORT QMNetworkPathSource {
public:
    using Handler = std::function<void(const QMNetworkPath&)>;

    virtual ~QMNetworkPathSource() = default;
    // Reports the current path and then every new one, each through
    // `handler` on `queue`, until cancel(). A cancelled source is not
    // started again.
    virtual void start(platform::DispatchQueue queue, Handler handler) = 0;
    // No report begins after it returns.
    virtual void cancel() = 0;

    // The platform's source. Without a network-information backend it
    // reports one satisfied path over a fixed link, so that media transfers
    // are not held back on a guess.
    static std::unique_ptr<QMNetworkPathSource> platform();
};
