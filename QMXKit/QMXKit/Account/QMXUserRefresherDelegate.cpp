// The desktop's user refresher answers: errors left to the sync status, the web sign-in upgrade
// offered once per launch.
#include "QMXKit/Account/QMXUserRefresherDelegate.h"

#include "QMXKit/Account/QMXLoginWindowController.h"

#include "platform/dispatch/DispatchQueue.h"

#include <mutex>

namespace {

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QMXUserRefresherDelegate>& sharedDelegate()
{
    static std::shared_ptr<QMXUserRefresherDelegate> delegate;
    return delegate;
}

} // namespace

std::shared_ptr<QMXUserRefresherDelegate> QMXUserRefresherDelegate::shared()
{
    const std::lock_guard lock(sharedMutex());
    if (!sharedDelegate())
        sharedDelegate() = std::make_shared<QMXUserRefresherDelegate>();
    return sharedDelegate();
}

void QMXUserRefresherDelegate::setShared(std::shared_ptr<QMXUserRefresherDelegate> delegate)
{
    const std::lock_guard lock(sharedMutex());
    sharedDelegate() = std::move(delegate);
}

QMXUserRefresherDelegate::QMXUserRefresherDelegate(std::function<void()> showUpgradePrompt)
    : m_showUpgradePrompt(showUpgradePrompt ? std::move(showUpgradePrompt) : [] {
        QMXLoginWindowController::showLogin(QMXLoginWindowController::Variant::upgradeToSignInWithApple);
    })
{
}

void QMXUserRefresherDelegate::userRefresherDidReceiveError(QMUserRefresher&, const QMError&)
{
    // The sync status shows account errors; nothing more to do here.
}

void QMXUserRefresherDelegate::userRefresherRequestsSignInWithAppleUpgrade(QMUserRefresher&)
{
    if (m_hasShownSignInWithApplePrompt.exchange(true))
        return;
    platform::DispatchQueue::main().async([show = m_showUpgradePrompt] { show(); });
}
