#include "QMCore/Places/QMWeatherManager.h"

#include <mutex>

namespace {

std::mutex chooserLock;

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
        std::lock_guard guard(chooserLock);
        choose = chooser();
    }
    return choose ? choose(date) : nullptr;
}

void QMWeatherManager::setServiceClientChooser(Chooser newChooser)
{
    std::lock_guard guard(chooserLock);
    chooser() = std::move(newChooser);
}
