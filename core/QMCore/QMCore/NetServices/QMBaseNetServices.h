#pragma once
// The process's net services: the base kind every process may create; the
// application creates the full kind, QMNetServices.

#include <QDateTime>

#include <memory>

class QMBaseNetServices {
public:
    virtual ~QMBaseNetServices() = default;

    // The installed net services; null until created. Thread-safe.
    static std::shared_ptr<QMBaseNetServices> sharedNetServices();
    // Installs `services` for the process (null removes them).
    static void setSharedNetServices(std::shared_ptr<QMBaseNetServices> services);

    // True while the user has paused sync: the preference
    // pauseSyncUntilDate is set and later than `now`.
    static bool syncPaused(const QDateTime& now = QDateTime::currentDateTimeUtc());
};
