#include "QMCore/NetServices/QMBaseNetServices.h"

#include "QMCore/Preferences/QMPrefs.h"

#include <mutex>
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

std::shared_ptr<QMBaseNetServices> QMBaseNetServices::sharedNetServices()
{
    std::lock_guard lock(sharedMutex());
    return sharedServices();
}

void QMBaseNetServices::setSharedNetServices(std::shared_ptr<QMBaseNetServices> services)
{
    std::shared_ptr<QMBaseNetServices> previous;
    std::lock_guard lock(sharedMutex());
    previous = std::exchange(sharedServices(), std::move(services));
}

bool QMBaseNetServices::syncPaused(const QDateTime& now)
{
    const QDateTime until = QMPrefs::shared().pauseSyncUntilDate();
    return until.isValid() && until > now;
}
