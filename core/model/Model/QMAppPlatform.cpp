// The host application hook: the shared instance and installing or removing it.
#include "core/model/Model/QMAppPlatform.h"

#include <mutex>

namespace {

std::mutex& supportMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QMAppPlatformSupport>& installedSupport()
{
    static std::shared_ptr<QMAppPlatformSupport> support;
    return support;
}

} // namespace

std::shared_ptr<QMAppPlatformSupport> QMAppPlatform::shared()
{
    std::lock_guard lock(supportMutex());
    return installedSupport();
}

void QMAppPlatform::setShared(std::shared_ptr<QMAppPlatformSupport> support)
{
    std::lock_guard lock(supportMutex());
    installedSupport() = std::move(support);
}
