#pragma once
// The process's net services: the base kind every process may create; the
// application creates the full kind, QMNetServices. They own the register
// of the long-lived network services and the one status board.

#include "QMCore/NetServices/QMNetServicesRegister.h"
#include "QMCore/WebClient/QMWebSession.h"

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMNetServicesStatus;

class QMBaseNetServices {
public:
    QMBaseNetServices();
    virtual ~QMBaseNetServices();

    // The installed net services; null until created. Thread-safe.
    static std::shared_ptr<QMBaseNetServices> sharedNetServices();
    // Installs `services` for the process (null removes them).
    static void setSharedNetServices(std::shared_ptr<QMBaseNetServices> services);

    // True while the user has paused sync: the preference
    // pauseSyncUntilDate is set and later than `now`.
    static bool syncPaused(const QDateTime& now = QDateTime::currentDateTimeUtc());

    // The services in their fixed order; filled by whoever creates the net
    // services, on that thread.
    QMNetServicesRegister& netServicesRegister() { return m_register; }
    // The one status board. Made on first use (making it reads the sync
    // settings of the shared store), then the same board for the life of
    // the net services. Any thread.
    QMNetServicesStatus& status();

    // Restarts every registered service for a user whose session token was
    // just validated: all are stopped, then all started with the session of
    // `serverURL` and `token`, then `completion` runs. Without a token
    // nothing is stopped or started (that is logged) and `completion` runs.
    void startServices(
        const QUrl& serverURL, const std::optional<QMWebAuthToken>& token, std::function<void()> completion);
    // Stops every service, then resets each, then runs `completion`.
    void discardAllSyncState(std::function<void()> completion);

private:
    QMNetServicesRegister m_register;
    std::once_flag m_statusOnce;
    std::unique_ptr<QMNetServicesStatus> m_status;
};
