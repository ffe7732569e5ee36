// The desktop's net services: the server chosen, installation, the start
// without a signed-in user, and the visibility that gates polling.

#include "QMXKit/Account/QMXApplicationVisibility.h"
#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/Account/QMXUserRefresherDelegate.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/sync/NetServices/Account/QMUserRefresher.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <atomic>
#include <mutex>

namespace {

// Drives the static entry points of the desktop's net services, with lambdas in place of the alert
// and the sign-in window, and checks the visibility object against a real window. The server test
// writes to shared preferences, and the set-up test installs a shared services object, so this
// state would outlive the test that made it. Tests that change such state therefore end by
// clearing it: the server URL, the installed services, the alert runner and the window opener.
TEST(QMXNetServicesDesktop, the_server_is_the_chosen_one_or_production)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // An empty URL clears the choice, so the first expectation exercises the fallback to
    // production. The same call at the end keeps the example server out of later tests.
    prefs.setServerURL(QUrl());
    EXPECT_EQ(QMXNetServicesDesktop::osxServerURL(), QMWebBaseURLs::productionURL());
    prefs.setServerURL(QUrl(QStringLiteral("https://sync.example.com")));
    EXPECT_EQ(QMXNetServicesDesktop::osxServerURL(), QUrl(QStringLiteral("https://sync.example.com")));
    prefs.setServerURL(QUrl());
}

TEST(QMXNetServicesDesktop, without_a_user_the_services_are_installed_and_report_what_the_core_reports)
{
    QMTestStore store;
    std::mutex mutex;
    std::optional<QMError> reported;
    // Set last in the completion, after the error is stored under the lock, so a wait that sees it
    // true can read the result.
    std::atomic<bool> completed { false };
    bool alerted = false;
    // The runner captures a local by reference and stays installed until it is replaced, so it has
    // to be removed before the test returns.
    QMXNetServicesDesktop::setAlertRunner([&alerted](platform::Alert&) {
        alerted = true;
        return platform::ModalResponse(0);
    });
    const std::shared_ptr<QMNetServices> services = QMXNetServicesDesktop::createAndSetupNetServices(
        store.coordinator(), QUrl(QStringLiteral("https://sync.example.com")),
        [&](std::optional<QMError> error) {
            const std::lock_guard<std::mutex> lock(mutex);
            reported = std::move(error);
            completed = true;
        },
        std::make_shared<QMXApplicationVisibility>());
    EXPECT_EQ(QMNetServices::s(), services);
    EXPECT_EQ(services->serverURL(), QUrl(QStringLiteral("https://sync.example.com")));
    // The refresher's offers and errors reach the desktop.
    EXPECT_EQ(services->userRefresher()->delegate(),
        std::static_pointer_cast<QMUserRefresherDelegate>(QMXUserRefresherDelegate::shared()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.load(); }, 10000));
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ASSERT_TRUE(reported.has_value());
        EXPECT_EQ(reported->domain(), QMSyncErrorDomain);
        EXPECT_EQ(reported->code(), static_cast<int>(QMSyncError::notSignedIn));
    }
    EXPECT_FALSE(alerted) << "only rejected credentials alert";
    EXPECT_FALSE(services->signedIn());
    // The set-up made this object the shared one; clearing it keeps later tests from finding
    // services built on this test's store.
    QMNetServices::setQuillmarkServices(nullptr);
    QMXNetServicesDesktop::setAlertRunner({});
}

TEST(QMXNetServicesDesktop, the_sign_in_error_alert_leads_to_the_sign_in_window)
{
    int opened = 0;
    QStringList messages;
    QMXNetServicesDesktop::setSignInWindowOpener([&opened] { ++opened; });
    platform::ModalResponse answer = platform::AlertFirstButtonReturn;
    QMXNetServicesDesktop::setAlertRunner([&](platform::Alert& alert) {
        messages.append(alert.messageText());
        return answer;
    });
    QMXNetServicesDesktop::alertUserOfSigninError();
    // The runner captures the answer by reference, so this changes what the next alert returns.
    // The first call was answered with the first button and opened the window; this one gets the
    // next value and must leave the count at 1.
    answer = platform::AlertFirstButtonReturn + 1;
    QMXNetServicesDesktop::alertUserOfSigninError();
    EXPECT_EQ(messages,
        (QStringList {
            QStringLiteral("Problem connecting to account"), QStringLiteral("Problem connecting to account") }));
    EXPECT_EQ(opened, 1) << "only \"Sign In Again\" opens the sign-in window";
    QMXNetServicesDesktop::setSignInWindowOpener({});
    QMXNetServicesDesktop::setAlertRunner({});
}

TEST(QMXApplicationVisibility, follows_the_windows_on_screen)
{
    QMXApplicationVisibility visibility;
    int changes = 0;
    visibility.setChangeHandler([&changes] { ++changes; });
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return visibility.isAnyWindowVisible(); }, 5000));
    window.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visibility.isAnyWindowVisible(); }, 5000));
    // One show and one hide give two changes. The bound is a minimum, so further changes reported
    // in between do not fail the test.
    EXPECT_GE(changes, 2) << "each change of the answer is told";
}

} // namespace
