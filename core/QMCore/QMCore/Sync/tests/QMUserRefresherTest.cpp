// The user refresher against the fake sync server: the account record makes
// the local user, an unchanged record saves nothing, a fresh account gets
// one user key, and a stopped refresher fetches nothing.

#include "QMCore/NetServices/QMUserRefresher.h"

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/NetServices/tests/QMNetServicesTestSupport.h"
#include "QMCore/Store/QMNotificationNames.h"
#include "QMCore/Sync/QMNetServices.h"
#include "QMCore/Sync/tests/QMFakeSyncServer.h"
#include "QMCore/Users/QMUser.h"
#include "QMCore/WebClient/QMWebClient.h"

#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>

using net_services_test_support::drainUntil;
using testsupport::QMFakeSyncServer;

namespace {

// Fixture in which each test has its own server, store and services, while the shared services
// pointer and the notification center are process-wide and so are put back in TearDown(). Members
// are destroyed in reverse order, so the services go before the store and the server they were
// created on.
class QMUserRefresherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net_services_test_support::ensureSharedPrefs();
        // The server's certificate is made an authority on this session's client before a test
        // sends its first request.
        QMWebClient::clientForWebSession(session())->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
        services = QMNetServices::create(store.coordinator(), server.baseURL());
        // The key creation reads the signed-in state from the shared services.
        services->setAuthToken(session().authToken);
        QMBaseNetServices::setSharedNetServices(services);
        // A null sender counts the notification from whichever object posts it. The handler
        // captures `this`, so the token must be removed before the fixture is gone.
        updates = platform::NotificationCenter::defaultCenter().addObserver(
            QMNotificationName::userWasUpdated, nullptr, {}, [this](const platform::Notification&) { ++updated; });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(updates);
        std::atomic<bool> stopped { false };
        // The stop callback writes to a local by reference, so the wait below must see it run
        // before this function returns. Only then is the shared pointer cleared.
        services->userRefresher()->stop([&] { stopped = true; });
        EXPECT_TRUE(drainUntil([&] { return stopped.load(); }));
        QMBaseNetServices::setSharedNetServices(nullptr);
    }

    QMWebSession session() const
    {
        return { server.baseURL(),
            QMWebAuthToken { QString::fromLatin1(QMFakeSyncServer::defaultUserID),
                QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } };
    }
    QString storedEmail()
    {
        // A new private context reads what was saved to the store, so an update that was only made
        // in memory by another context does not count. The placeholder text keeps "no user record"
        // apart from a user whose email is empty.
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        QString email = QStringLiteral("(no user)");
        reader->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*reader))
                email = user->email();
        });
        return email;
    }
    // Turns the asynchronous update into a call that returns the flag the refresher reported.
    // `arrived` is written before `done`, so once the wait sees `done` the result is already in
    // place.
    bool refresh()
    {
        std::atomic<bool> done { false };
        std::atomic<bool> arrived { false };
        services->userRefresher()->updateUser([&](bool ok) {
            arrived = ok;
            done = true;
        });
        EXPECT_TRUE(drainUntil([&] { return done.load(); }));
        return arrived;
    }

    QMFakeSyncServer server;
    QMTestStore store;
    std::shared_ptr<QMNetServices> services;
    platform::ObserverToken updates;
    std::atomic<int> updated { 0 };
};

// Walks one account through three states and counts the notifications: the first record takes
// `updated` from 0 to 1, a changed email takes it to 2, and a refresh with the same record must
// leave it at 2.
TEST_F(QMUserRefresherTest, the_account_record_makes_the_local_user_and_a_fresh_account_gets_one_user_key)
{
    server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
    services->userRefresher()->start(session(), {});
    EXPECT_TRUE(drainUntil([&] { return storedEmail() == QStringLiteral("ada@example.org"); }));
    EXPECT_TRUE(drainUntil([&] { return updated.load() == 1; }));
    // Both conditions matter: the key on the server shows the upload, and the cleared flag shows
    // the generation has ended, so the refreshes below do not overlap with it.
    EXPECT_TRUE(drainUntil([&] { return server.userKey().has_value() && !services->userRefresher()->isGeneratingKey(); }))
        << "no user key was registered for the fresh account";

    // The record changed on the server: written through; unchanged: no save.
    server.setUser(R"({"id": "U1", "email": "ada@example.net"})");
    ASSERT_TRUE(refresh());
    EXPECT_EQ(storedEmail(), QStringLiteral("ada@example.net"));
    EXPECT_TRUE(drainUntil([&] { return updated.load() == 2; }));
    const std::optional<QByteArray> key = server.userKey();
    ASSERT_TRUE(refresh());
    // Delivers events still queued, so that a surplus notification is counted before the check
    // instead of arriving after it.
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.load(), 2) << "an unchanged record was told as an update";
    EXPECT_EQ(server.userKey(), key) << "a second user key was made";
}

// Stops a refresher that was never started. The stop callback is expected to have run by the time
// stop() returns, which is why it is asserted without draining, and a later updateUser() must not
// call back at all, not even with false.
TEST_F(QMUserRefresherTest, nothing_is_fetched_or_applied_once_stopped)
{
    server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
    std::atomic<bool> stopped { false };
    services->userRefresher()->stop([&] { stopped = true; });
    ASSERT_TRUE(stopped.load());
    std::atomic<bool> called { false };
    services->userRefresher()->updateUser([&](bool) { called = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(called.load()) << "a stopped refresher has no session to fetch with";
    EXPECT_EQ(storedEmail(), QStringLiteral("(no user)"));
}

} // namespace
