#pragma once
// The switch for media transfers over cellular networks: off when the
// process starts, kept for the process only. The sync engine observes it
// under the key "allowsMediaNetworkingOverCellular" and rebuilds its media
// clients when it changes.
//
// Also the spacing of the sync engine's dirty-check runs, read when an
// engine is made: 10 seconds, which a program that drives sync from
// outside (the end-to-end tests' devices) may shorten.
//
// Thread-safe: the values are atomic; observers run on the writing thread,
// after the value changed, only when it really changed.

#include "qmcoresync_export.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QMCORESYNC_EXPORT QMNetServicesSettings {
public:
    inline static const QString allowsMediaNetworkingOverCellularKey
        = QStringLiteral("allowsMediaNetworkingOverCellular");
    // Gets the settings object and the key that changed.
    using ChangeBlock = std::function<void(const QMNetServicesSettings& settings, const QString& keyPath)>;

    QMNetServicesSettings() = default;
    QMNetServicesSettings(const QMNetServicesSettings&) = delete;
    QMNetServicesSettings& operator=(const QMNetServicesSettings&) = delete;

    // The one instance of the process, made on first use.
    static QMNetServicesSettings& s();
    static QMNetServicesSettings& sharedSettings() { return s(); }

    bool allowsMediaNetworkingOverCellular() const { return m_allowsMediaNetworkingOverCellular; }
    void setAllowsMediaNetworkingOverCellular(bool allows);

    // Seconds between the end of one dirty-check run and the start of the
    // next (QMSyncDirtyCheckBatcher); a negative value counts as 0.
    double dirtyCheckInterval() const { return m_dirtyCheckInterval; }
    void setDirtyCheckInterval(double seconds);

    // Observes `keyPath`; the observation lasts as long as the token.
    [[nodiscard]] platform::ObserverToken addObserver(const QString& keyPath, ChangeBlock block) const;

private:
    std::atomic<bool> m_allowsMediaNetworkingOverCellular = false;
    std::atomic<double> m_dirtyCheckInterval = 10.0;
    mutable platform::NotificationCenter m_changes;
};
