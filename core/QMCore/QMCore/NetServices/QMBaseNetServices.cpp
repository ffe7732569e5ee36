/*
 * Holds the process-wide net services instance and drives its registered services through stop,
 * start and reset. The instance sits behind a mutex and is handed out as a shared pointer, so a
 * caller keeps it alive even if it is replaced meanwhile. Restarting and discarding both chain a
 * second walk over the register onto the completion of the stop walk.
 */
#include "QMCore/NetServices/QMBaseNetServices.h"

#include "QMCore/Logging/QMLog.h"
#include "QMCore/NetServices/QMNetServicesStatus.h"
#include "QMCore/Preferences/QMPrefs.h"

#include <utility>

namespace {

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QMBaseNetServices>& sharedServices()
{
    static std::shared_ptr<QMBaseNetServices> services;
    return services;
}

} // namespace

QMBaseNetServices::QMBaseNetServices() = default;
// Defined here because destroying the status pointer needs the complete QMNetServicesStatus, which
// the header only forward-declares.
QMBaseNetServices::~QMBaseNetServices() = default;

std::shared_ptr<QMBaseNetServices> QMBaseNetServices::sharedNetServices()
{
    std::lock_guard lock(sharedMutex());
    return sharedServices();
}

void QMBaseNetServices::setSharedNetServices(std::shared_ptr<QMBaseNetServices> services)
{
    // Declared before the lock so that it is destroyed after the unlock: if this was the last
    // reference, the old services' destructor runs without the mutex held and may itself ask for
    // the shared instance.
    std::shared_ptr<QMBaseNetServices> previous;
    std::lock_guard lock(sharedMutex());
    previous = std::exchange(sharedServices(), std::move(services));
}

bool QMBaseNetServices::syncPaused(const QDateTime& now)
{
    const QDateTime until = QMPrefs::shared().pauseSyncUntilDate();
    // The end is exclusive: at exactly the stored time sync is no longer paused.
    return until.isValid() && until > now;
}

QMNetServicesStatus& QMBaseNetServices::status()
{
    // Threads that arrive during the first call wait until the board exists.
    std::call_once(m_statusOnce, [this] { m_status = std::make_unique<QMNetServicesStatus>(); });
    return *m_status;
}

void QMBaseNetServices::startServices(
    const QUrl& serverURL, const std::optional<QMWebAuthToken>& token, std::function<void()> completion)
{
    if (!token) {
        QMLogError("We have an auth token we just set but cannot create an authorized session? This should never "
                   "happen.");
        if (completion)
            completion();
        return;
    }
    const QMWebSession session { serverURL, token };
    // The second walk takes the services as they were when the first began,
    // and needs nothing of this object once under way.
    const QMNetServicesRegister& services = m_register;
    services.stop([services, session, completion = std::move(completion)] { services.start(session, completion); });
}

void QMBaseNetServices::discardAllSyncState(std::function<void()> completion)
{
    // The copy captured below lets the reset walk run without this object, as in startServices().
    const QMNetServicesRegister& services = m_register;
    services.stop([services, completion = std::move(completion)] { services.reset(completion); });
}
