#pragma once
// The sign-in window's tests: shared net services over a fresh store that
// talk to the fake sync server on 127.0.0.1 (account "ada@example.org",
// password "secret"), each fixture with a keychain service of its own, and
// the window's alerts as the user sees them.

#include "QMXKit/Account/QMXLoginWindowController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/NetServices/Account/QMUserRefresher.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QLabel>

#include <atomic>

namespace loginwindowtest {

inline QString& nextServiceName()
{
    static QString name;
    return name;
}

class TestNetServices : public QMBaseNetServices {
public:
    TestNetServices(ConstructionKey key, platform::PersistentStoreCoordinator& coordinator, QUrl url,
        std::shared_ptr<QMClock> clock)
        : QMBaseNetServices(key, coordinator, std::move(url), std::move(clock))
        , m_service(nextServiceName())
    {
    }
    QString keychainServiceName() const override { return m_service; }

private:
    QString m_service;
};

// Closes every sign-in window the test left open.
inline void closeLoginWindows()
{
    while (QMXLoginWindowController* open = QMXLoginWindowController::existingController())
        open->close();
    // Closed controllers let themselves go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct SignInServer {
    SignInServer()
    {
        static std::atomic<int> counter { 0 };
        nextServiceName() = QStringLiteral("Quillmark Sign-In Window Test %1").arg(++counter);
        net_services_test_support::ensureSharedPrefs();
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
        QMPrefs::shared().setServerURL(server.baseURL());
        store = std::make_unique<QMTestStore>();
        services = QMBaseNetServices::create<TestNetServices>(store->coordinator(), server.baseURL());
        QMBaseNetServices::setSharedNetServices(services);
        server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
        server.setPassword(QStringLiteral("secret"));
        trust(std::nullopt);
        for (int number = 1; number <= 4; ++number)
            trust(QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("issued-token-%1").arg(number),
                QStringLiteral("ada@example.org") });
    }
    ~SignInServer()
    {
        closeLoginWindows();
        QMBaseNetServices::setSharedNetServices(nullptr);
        services->cryptoKeySyncer()->stop({});
        platform::uitest::waitUntil([&] { return !services->cryptoKeySyncer()->isTransferring(); });
        // A sign-in may still be registering the user's key or saving the
        // master key's cloud copy; both write into the store, which must
        // outlive them: a stop waits for them.
        if (const std::shared_ptr<QMUserRefresher> refresher = services->userRefresher()) {
            std::atomic<bool> stopped { false };
            refresher->stop([&] { stopped = true; });
            platform::uitest::waitUntil([&] { return stopped.load() && !refresher->isGeneratingKey(); });
        }
        services.reset();
        platform::DispatchQueue::drainMainQueue();
        store.reset();
        QMPrefs::shared().setServerURL(QUrl());
    }
    // Signed in already, to an account that so far knows only the platform
    // account's sign-in ("Apple ID"), with the user refresher running.
    void signInPlatformOnlyAccount()
    {
        server.setUser(R"({"id": "U1", "email": "ada@example.org", "credentials": ["Apple ID"]})");
        server.addToken("held-token");
        const QMWebAuthToken token { QStringLiteral("U1"), QStringLiteral("held-token"),
            QStringLiteral("ada@example.org") };
        trust(token);
        services->setAuthToken(token);
        services->userRefresher()->start(QMWebSession { server.baseURL(), token }, {});
    }
    // The sign-in methods of the store's current user.
    QStringList storedAuthTypes()
    {
        QStringList types;
        std::unique_ptr<QMManagedObjectContext> reader = store->newPrivateContext();
        reader->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*reader))
                for (const QMUserAuthType& type : user->typedAuthTypes())
                    types.append(type.rawValue);
        });
        return types;
    }
    void trust(const std::optional<QMWebAuthToken>& token)
    {
        QMWebClient::clientForWebSession({ server.baseURL(), token })
            ->addCertificateAuthorities({ testsupport::QMFakeSyncServer::certificate() });
    }

    testsupport::QMFakeSyncServer server;
    std::unique_ptr<QMTestStore> store;
    std::shared_ptr<TestNetServices> services;
};

// The alert the window shows as a sheet, once it is on screen; null after
// the wait.
inline platform::Alert* shownAlert(QMXLoginWindowController& controller)
{
    platform::Alert* found = nullptr;
    platform::uitest::waitUntil([&] {
        for (platform::Alert* alert : controller.window()->findChildren<platform::Alert*>()) {
            if (alert->isVisible())
                found = alert;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace loginwindowtest
