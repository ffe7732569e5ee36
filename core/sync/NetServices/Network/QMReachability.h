#pragma once
// Reachability of one host: the platform's reachability target for the host
// name reports flags, and "reachabilityStatusDidChange" (no sender) is
// posted on the object's serial queue "com.fernwright.reachability" once
// when monitoring starts and then on every change of the flags.
//
// Made only as a shared object (callbacks hold it weakly). Every member is
// thread-safe.

#include "qmcoresync_export.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

inline constexpr quint32 QMReachabilityFlagReachable = 0x2;
inline constexpr quint32 QMReachabilityFlagInterventionRequired = 0x10;
inline constexpr quint32 QMReachabilityFlagIsWWAN = 0x40000;

// The platform's reachability service for one host.
class QMCORESYNC_TESTING_EXPORT QMReachabilityTarget {
public:
    using Callback = std::function<void(quint32 flags)>;

    virtual ~QMReachabilityTarget() = default;
    // The flags now; none when the platform cannot tell (lastErrorText()).
    virtual std::optional<quint32> flags() = 0;
    // `callback` gets the new flags on each change; an empty one removes
    // it. False when the platform refuses.
    virtual bool setCallback(Callback callback) = 0;
    // Where the callback runs; none removes it. False when refused.
    virtual bool setDispatchQueue(std::optional<platform::DispatchQueue> queue) = 0;
    // The platform's text for its last error.
    virtual QString lastErrorText() const = 0;

    // The target for `hostname` on this platform (QNetworkInformation: the
    // host counts as reachable while the system is online); null when the
    // platform cannot make one.
    static std::unique_ptr<QMReachabilityTarget> platform(const QString& hostname);
};

class QMCORESYNC_TESTING_EXPORT QMReachability : public std::enable_shared_from_this<QMReachability> {
public:
    // Null when the platform gives no target. An empty host name is a
    // programming error.
    static std::shared_ptr<QMReachability> withHostname(const QString& hostname);
    static std::shared_ptr<QMReachability> withTarget(std::unique_ptr<QMReachabilityTarget> target);
    ~QMReachability();
    QMReachability(const QMReachability&) = delete;
    QMReachability& operator=(const QMReachability&) = delete;

    // Nothing when already monitoring. A platform refusal is logged and
    // leaves the object not monitoring.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const;

    // The cached flags, else the platform's now (0, logged, when it fails).
    quint32 reachabilityFlags();
    // Reachable, unless the platform asks for the user's intervention.
    bool isReachable();
    bool isReachableViaWiFi() { return isReachable(); }
    bool isReachableViaWWAN() const { return false; }

    // Records `flags`; posts unless they equal flags already cached.
    void reachabilityChanged(quint32 flags);

    const platform::DispatchQueue& queue() const { return m_queue; }

private:
    explicit QMReachability(std::unique_ptr<QMReachabilityTarget> target);
    void removeFromPlatform();

    std::unique_ptr<QMReachabilityTarget> m_target;
    platform::DispatchQueue m_queue;
    mutable std::mutex m_mutex;
    bool m_isMonitoring = false;
    bool m_haveCachedFlags = false;
    quint32 m_cachedFlags = 0;
};
