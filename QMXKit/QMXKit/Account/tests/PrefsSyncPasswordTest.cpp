// "Change Password…" of the Sync pane on the offscreen platform against the
// fake sync server on 127.0.0.1: an account with a password signs in again
// and changes it, one without adds one and the pane then shows the account
// as the server keeps it; refusals stay in the sheet.

#include "QMXKit/Account/PrefsSyncViewController.h"
#include "QMXKit/Account/QMXChangePasswordSheet.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>

using platform::uitest::waitUntil;

namespace {

class PrefsSyncPasswordTest : public testing::Test {
protected:
    void SetUp() override
    {
        net_services_test_support::ensureSharedPrefs();
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
        services = QMNetServices::create(store.coordinator(), server.baseURL());
        server.setPassword(QStringLiteral("secret"));
        server.addToken("pane-token");
        token
            = QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("pane-token"), QStringLiteral("ada@example.org") };
        trust(token);
        for (int number = 1; number <= 3; ++number)
            trust(QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("issued-token-%1").arg(number),
                QStringLiteral("ada@example.org") });
        PrefsSyncViewController::Environment environment;
        environment.netServices = [this] { return services; };
        environment.mainContext = [this] { return &store.mainContext(); };
        PrefsSyncViewController::setDefaultEnvironment(environment);
    }
    void TearDown() override
    {
        window.reset();
        PrefsSyncViewController::setDefaultEnvironment(std::nullopt);
        // A sign-in again starts the services; they stop before the store goes.
        std::atomic<bool> stopped { false };
        services->stopServices([&stopped] { stopped = true; });
        EXPECT_TRUE(waitUntil([&] { return stopped.load(); }));
        services.reset();
        platform::DispatchQueue::drainMainQueue();
    }
    void trust(const QMWebAuthToken& held)
    {
        QMWebClient::clientForWebSession({ server.baseURL(), held })
            ->addCertificateAuthorities({ testsupport::QMFakeSyncServer::certificate() });
    }
    void signIn(const QStringList& authTypes)
    {
        nlohmann::json account { { "id", "U1" }, { "email", "ada@example.org" },
            { "credentials", nlohmann::json::array() } };
        for (const QString& type : authTypes)
            account["credentials"].push_back(type.toStdString());
        server.setUser(QByteArray::fromStdString(account.dump()));
        QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
        user->setUserID(QStringLiteral("U1"));
        user->setEmail(QStringLiteral("ada@example.org"));
        user->setAuthTypes(authTypes);
        QMTestStore::save(store.mainContext());
        services->setAuthToken(token);
    }
    // The pane on screen with the password sheet opened from its button.
    QMXChangePasswordSheet* openSheet()
    {
        window = std::make_unique<platform::Window>();
        pane = new PrefsSyncViewController(window.get());
        window->setContentViewController(pane);
        window->show();
        EXPECT_TRUE(pane->changePasswordButton()->isVisible());
        QTest::mouseClick(pane->changePasswordButton(), Qt::LeftButton);
        QMXChangePasswordSheet* sheet = nullptr;
        waitUntil([&] {
            sheet = window->findChild<QMXChangePasswordSheet*>();
            return sheet && sheet->isVisible();
        });
        return sheet;
    }
    QList<testsupport::QMFakeRequest> requestsTo(const QByteArray& method, const QByteArray& path)
    {
        QList<testsupport::QMFakeRequest> found;
        for (const testsupport::QMFakeRequest& request : server.requests())
            if (request.method == method && request.path == path)
                found.append(request);
        return found;
    }
    static nlohmann::json bodyOf(const testsupport::QMFakeRequest& request)
    {
        return nlohmann::json::parse(request.body.toStdString(), nullptr, false);
    }
    QStringList storedAuthTypes()
    {
        QStringList types;
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*reader))
                for (const QMUserAuthType& type : user->typedAuthTypes())
                    types.append(type.rawValue);
        });
        return types;
    }

    testsupport::QMFakeSyncServer server;
    QMTestStore store;
    std::shared_ptr<QMNetServices> services;
    QMWebAuthToken token;
    std::unique_ptr<platform::Window> window;
    PrefsSyncViewController* pane = nullptr;
};

} // namespace

TEST_F(PrefsSyncPasswordTest, an_account_with_a_password_signs_in_again_and_changes_it)
{
    signIn({ QStringLiteral("Password") });
    QMXChangePasswordSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->currentPasswordField()->isVisible());
    EXPECT_FALSE(sheet->changeButton()->isEnabled());
    QTest::keyClicks(sheet->currentPasswordField(), QStringLiteral("secret"));
    QTest::keyClicks(sheet->newPasswordField(), QStringLiteral("n3w-pass"));
    QTest::keyClicks(sheet->confirmPasswordField(), QStringLiteral("n3w-pass"));
    QTest::mouseClick(sheet->changeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); })) << sheet->errorLabel()->text().toStdString();

    const QList<testsupport::QMFakeRequest> logins = requestsTo("POST", "/api/users/login");
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(bodyOf(logins.first()), (nlohmann::json { { "login", "ada@example.org" }, { "password", "secret" } }));
    const QList<testsupport::QMFakeRequest> changes = requestsTo("POST", "/api/users/password");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(bodyOf(changes.first()), (nlohmann::json { { "current", "secret" }, { "new", "n3w-pass" } }));
    EXPECT_EQ(changes.first().header("Authorization"), "issued-token-1") << "the change goes with the new sign-in";
    ASSERT_TRUE(services->authToken());
    EXPECT_EQ(services->authToken()->token, QStringLiteral("issued-token-1"));
}

TEST_F(PrefsSyncPasswordTest, refusals_stay_in_the_sheet_and_change_nothing)
{
    struct Case {
        const char* label;
        QString current;
        QString newPassword;
        QString confirmation;
        int loginsSent;
        QString shownText; // the server's own words, or the sheet's
    };
    const QList<Case> cases {
        { "wrong current password", QStringLiteral("wrong"), QStringLiteral("n3w-pass"), QStringLiteral("n3w-pass"), 1,
            QStringLiteral("Invalid e-mail or password") },
        { "passwords differ", QStringLiteral("secret"), QStringLiteral("n3w-pass"), QStringLiteral("n3w-pasS"), 0,
            QStringLiteral("The two passwords are not the same.") },
        { "new password too short", QStringLiteral("secret"), QStringLiteral("abcd"), QStringLiteral("abcd"), 0,
            QStringLiteral("Choose a password of at least 5 characters.") },
    };
    signIn({ QStringLiteral("Password") });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const qsizetype loginsBefore = requestsTo("POST", "/api/users/login").size();
        QMXChangePasswordSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        QTest::keyClicks(sheet->currentPasswordField(), c.current);
        QTest::keyClicks(sheet->newPasswordField(), c.newPassword);
        QTest::keyClicks(sheet->confirmPasswordField(), c.confirmation);
        QTest::mouseClick(sheet->changeButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return sheet->errorLabel()->isVisible() && !sheet->requestInProgress(); }));
        EXPECT_EQ(sheet->errorLabel()->text(), c.shownText);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(sheet->changeButton()->isEnabled()) << "another try is possible";
        EXPECT_EQ(requestsTo("POST", "/api/users/login").size() - loginsBefore, c.loginsSent);
        EXPECT_TRUE(requestsTo("POST", "/api/users/password").isEmpty());
        EXPECT_EQ(services->authToken()->token, QStringLiteral("pane-token"));
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
    }
}

TEST_F(PrefsSyncPasswordTest, an_account_without_a_password_adds_one_and_the_pane_reads_the_account_again)
{
    signIn({ QStringLiteral("SIWA") });
    QMXChangePasswordSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->accountHasPassword());
    EXPECT_FALSE(sheet->currentPasswordField()->isVisible()) << "there is no current password to give";
    QTest::keyClicks(sheet->newPasswordField(), QStringLiteral("n3w-pass"));
    QTest::keyClicks(sheet->confirmPasswordField(), QStringLiteral("n3w-pass"));
    QTest::mouseClick(sheet->changeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); })) << sheet->errorLabel()->text().toStdString();

    const QList<testsupport::QMFakeRequest> added = requestsTo("POST", "/api/v2/users/add-password");
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(bodyOf(added.first()), (nlohmann::json { { "new", "n3w-pass" } }));
    EXPECT_EQ(added.first().header("Authorization"), "pane-token");
    EXPECT_TRUE(requestsTo("POST", "/api/users/login").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return storedAuthTypes().contains(QStringLiteral("Password")); }));
    EXPECT_TRUE(storedAuthTypes().contains(QStringLiteral("SIWA")));
}
