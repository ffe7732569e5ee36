#pragma once
// The desktop's answers to the user refresher: failed fetches are left to
// the sync status, and the offer of the web sign-in to an account that
// signs in only with the platform account opens the sign-in window in its
// upgrade form, on the main thread, at most once per launch.

#include "qmxkit_export.h"
#include "core/sync/NetServices/Account/QMUserRefresherDelegate.h"

#include <atomic>
#include <functional>
#include <memory>

class QMXKIT_TESTING_EXPORT QMXUserRefresherDelegate : public QMUserRefresherDelegate {
public:
    // Made on first use; tests may put their own.
    static std::shared_ptr<QMXUserRefresherDelegate> shared();
    static void setShared(std::shared_ptr<QMXUserRefresherDelegate> delegate);

    // `showUpgradePrompt` opens the prompt (the sign-in window's upgrade
    // form by default); called on the main thread.
    explicit QMXUserRefresherDelegate(std::function<void()> showUpgradePrompt = {});

    bool hasShownSignInWithApplePrompt() const { return m_hasShownSignInWithApplePrompt; }
    void setHasShownSignInWithApplePrompt(bool shown) { m_hasShownSignInWithApplePrompt = shown; }

    void userRefresherDidReceiveError(QMUserRefresher& refresher, const QMError& error) override;
    void userRefresherRequestsSignInWithAppleUpgrade(QMUserRefresher& refresher) override;

private:
    std::function<void()> m_showUpgradePrompt;
    std::atomic<bool> m_hasShownSignInWithApplePrompt { false };
};
