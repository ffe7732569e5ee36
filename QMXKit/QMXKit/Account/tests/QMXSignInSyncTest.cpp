// The application's own sync against the fake sync server on 127.0.0.1:
// the launch's net services stay signed out and do not sync, and a sign-in
// through the sign-in window, typed and clicked, starts the sync at once.

#include "QMXKit/Account/QMXApplicationVisibility.h"
#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/Account/tests/LoginWindowTestSupport.h"

#include "QMCore/Sync/QMNetServices.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <atomic>

using namespace loginwindowtest;
using platform::uitest::waitUntil;

namespace {

class QMXSignInSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net_services_test_support::ensureSharedPrefs();
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
        server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
        server.setPassword(QStringLiteral("secret"));
        for (int number = 1; number <= 4; ++number)
            trust(QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("issued-token-%1").arg(number),
                QStringLiteral("ada@example.org") });
        trust(std::nullopt);
        QMXNetServicesDesktop::setAlertRunner([](platform::Alert&) { return platform::ModalResponse(0); });
    }
    void TearDown() override
    {
        closeLoginWindows();
        endServices();
        QMXNetServicesDesktop::setAlertRunner({});
    }

    void trust(const std::optional<QMWebAuthToken>& token)
    {
        QMWebClient::clientForWebSession({ server.baseURL(), token })
            ->addCertificateAuthorities({ testsupport::QMFakeSyncServer::certificate() });
    }

    // The launch's set-up of the net services, as the application makes it.
    std::shared_ptr<QMNetServices> launch()
    {
        std::atomic<bool> finished { false };
        std::shared_ptr<QMNetServices> services = QMXNetServicesDesktop::createAndSetupNetServices(
            store.coordinator(), server.baseURL(), [&finished](std::optional<QMError>) { finished = true; },
            std::make_shared<QMXApplicationVisibility>());
        EXPECT_TRUE(waitUntil([&] { return finished.load(); })) << "the launch start never ended";
        return services;
    }
    // What the quit does: every service stopped and waited for.
    void endServices()
    {
        std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        if (!services)
            return;
        std::atomic<bool> stopped { false };
        services->stopServices([&stopped] { stopped = true; });
        EXPECT_TRUE(waitUntil([&] { return stopped.load(); }));
        QMBaseNetServices::setSharedNetServices(nullptr);
    }

    testsupport::QMFakeSyncServer server;
    QMTestStore store;
};

TEST_F(QMXSignInSyncTest, a_sign_in_through_the_window_starts_the_sync_at_once)
{
    std::shared_ptr<QMNetServices> services = launch();
    ASSERT_FALSE(services->signedIn());
    EXPECT_FALSE(services->syncEnabled()) << "no sync before a sign-in";

    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    controller->tappedOtherOptions();
    QTest::keyClicks(controller->emailField(), QStringLiteral("ada@example.org"));
    QTest::keyClicks(controller->passwordField(), QStringLiteral("secret"));
    QTest::mouseClick(controller->quillmarkLoginButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return services->signedIn() && services->syncEnabled(); }))
        << "the sign-in did not start the sync";
    // The sync's first pass asks for the account's journals.
    EXPECT_TRUE(waitUntil([&] {
        const QList<testsupport::QMFakeRequest> requests = server.requests();
        return std::any_of(requests.begin(), requests.end(), [](const testsupport::QMFakeRequest& request) {
            return request.method == "GET" && request.path == "/api/v6/sync/journals";
        });
    })) << "no sync pass reached the server";
}

} // namespace
