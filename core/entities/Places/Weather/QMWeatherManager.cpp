// Choosing the weather client for a date, the installable chooser, and the weather lookup.
#include "core/entities/Places/Weather/QMWeatherManager.h"

#include "core/entities/Places/Weather/QMWeatherKitAPIClient.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include <mutex>

namespace {

// Held while chooser() is read or replaced. It is not recursive, so nothing that holds it may call
// back into this class.
std::mutex chooserLock;

// Built on first use, so its construction does not depend on the order in which source files are
// initialised. Callers hold chooserLock.
QMWeatherManager::Chooser& chooser()
{
    static QMWeatherManager::Chooser shared;
    return shared;
}

} // namespace

std::shared_ptr<QMWeatherServiceClient> QMWeatherManager::weatherServiceClient(const QDateTime& date)
{
    Chooser choose;
    {
        // Only the copy is made under the lock. The chooser runs after release, so it may itself
        // call setServiceClientChooser without deadlocking.
        std::lock_guard guard(chooserLock);
        choose = chooser();
    }
    const QDateTime when = date.isValid() ? date : QMClock::currentDateUtc();
    if (choose)
        return choose(when);
    // A test host reaches no outside service unless a test installs one.
    if (isTestingProcess())
        return nullptr;
    return QMWeatherKitAPIClient::shared();
}

void QMWeatherManager::setServiceClientChooser(Chooser newChooser)
{
    std::lock_guard guard(chooserLock);
    chooser() = std::move(newChooser);
}

void QMWeatherManager::weather(double latitude, double longitude, const QDateTime& date,
    QMWeatherServiceClient::Success success, QMWeatherServiceClient::Failure failure)
{
    const std::shared_ptr<QMWeatherServiceClient> client = weatherServiceClient(date);
    // A null client comes from the test-host rule or from an installed chooser that returned null.
    if (!client) {
        failure(QMError(QMWeatherManagerErrorDomain, QMWeatherManagerNoServiceError));
        return;
    }
    client->weather(
        latitude, longitude, date.isValid() ? date : QMClock::currentDateUtc(), std::move(success), std::move(failure));
}
