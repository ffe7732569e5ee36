// The analytics consent question answered with real clicks in a real
// window, and what the customer-messaging service (a fake on 127.0.0.1)
// receives: nothing after "Don't Share", the user's records after "Share
// with Quillmark". The question is photographed for docs/screenshots/shell/.

#include "Quillmark/Launch/QMXAnalyticsController.h"
#include "Quillmark/Marketing/QMXBrazeManager.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/entities/Users/QMUser.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace consent_prompt_window_test {

// Puts the consent question twice against one store, one fake server and one started manager,
// first refusing and then agreeing. A pass clears the seen flag, has the controller present the
// alert over the test window, finds the wanted button by its title, clicks it, and waits until the
// preference matches and the alert is gone. The server's request count then shows whether the
// answer reached the manager. The recorded body is parsed last, to check how the user is named in
// it.
QPushButton* buttonTitled(platform::Alert* alert, const QString& title)
{
    for (QPushButton* button : alert->buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

TEST(ConsentPromptXvfb, dont_share_sends_nothing_and_share_sends_the_users_records)
{
    QM_REQUIRE_XVFB();
    // These preferences live outside the test, so both values it changes are read first and put
    // back at the end.
    QMXPrefs& prefs = compositiontest::installedKitPrefs();
    const bool savedReport = prefs.reportUsageMetrics();
    const bool savedSeen = prefs.hasSeenAnalyticsAlert();
    prefs.setReportUsageMetrics(false);

    QMTestStore store;
    QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
    user->setUserID(QStringLiteral("user-7"));
    user->setEmail(QStringLiteral("ann@example.com"));
    // The user is saved before the manager starts, so there is a record to send once sharing is
    // allowed.
    QMTestStore::save(store.mainContext());

    testsupport::FakeHTTPServer server;
    server.setHandler([](const testsupport::FakeHTTPRequest&) {
        return testsupport::FakeHTTPReply { 200, R"({"message":"success"})" };
    });
    // The callbacks capture the store, the preferences and the server by reference. Those are
    // declared before the manager, so they are destroyed after it.
    QMXBrazeManager::Dependencies dependencies;
    dependencies.mainContext = [&] { return static_cast<platform::ManagedObjectContext*>(&store.mainContext()); };
    dependencies.streak = [](std::function<void(qint64)> done) { done(0); };
    dependencies.prefs = [&]() -> QMPrefs* { return &prefs; };
    dependencies.sources = QMXBrazeRecordSources::system();
    dependencies.sources.haveReminders = [] { return false; };
    dependencies.network = std::make_shared<QMXBrazeNetwork>([&] {
        return QMXBrazeNetwork::Settings { QStringLiteral("app"), QStringLiteral("key"), server.baseURL() };
    });
    QMXBrazeManager manager(dependencies);
    manager.start();

    platform::Window window;
    window.resize(760, 520);
    ASSERT_TRUE(showAndActivate(&window));

    struct Answer {
        const char* button;
        bool shares;
        int requests;
    };
    // Refusal has to come first: the passes share one server, and a request from the sharing pass
    // would already be there when 0 is expected.
    for (const Answer& answer : { Answer { "Don't Share", false, 0 }, Answer { "Share with Quillmark", true, 1 } }) {
        SCOPED_TRACE(answer.button);
        // The first pass leaves the flag set, so it is cleared to make the alert needed again.
        prefs.setHasSeenAnalyticsAlert(false);
        QMXAnalyticsController controller(prefs);
        platform::Alert* alert = controller.presentAnalyticsAlertIfNeeded(&window);
        ASSERT_TRUE(alert);
        EXPECT_TRUE(prefs.hasSeenAnalyticsAlert()) << "marked as seen before it is answered";
        ASSERT_TRUE(waitUntil([&] { return alert->isVisible(); }));
        EXPECT_TRUE(journalwindowtest::screenSettles(alert->window()->frameGeometry())) << "the window keeps changing";
        if (answer.shares) {
            const Screenshot shot
                = screenshotOfWindow(alert->window(), QStringLiteral("shell"), QStringLiteral("analytics-consent"));
            EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        }
        QPushButton* button = buttonTitled(alert, QString::fromLatin1(answer.button));
        ASSERT_TRUE(button);
        ASSERT_TRUE(journalwindowtest::clickOn(button));
        // In the refusing pass the preference is false before the click, so the alert's
        // disappearance is what proves the answer. In the sharing pass the preference must also
        // turn true.
        ASSERT_TRUE(waitUntil(
            [&] { return prefs.reportUsageMetrics() == answer.shares && !window.findChild<platform::Alert*>(); },
            20000))
            << "the click did not answer the question";
        // Waiting for 0 requests would succeed at once and prove nothing, so that pass relies on
        // the pause below. After sharing, the same pause lets a surplus second request show up as
        // 2 instead of 1.
        if (answer.requests) {
            EXPECT_TRUE(waitUntil([&] { return server.requests().size() == answer.requests; }, 20000));
        }
        // A moment for a request that should not come.
        testsupport::letTimePass(std::chrono::milliseconds(800));
        ASSERT_EQ(server.requests().size(), answer.requests);
    }
    // With exceptions turned off, a malformed body parses to a discarded value, which fails the
    // is_object check instead of throwing.
    const nlohmann::json body = nlohmann::json::parse(server.requests().first().body.toStdString(), nullptr, false);
    ASSERT_TRUE(body.is_object());
    ASSERT_TRUE(body.contains("attributes"));
    EXPECT_EQ(body["attributes"][0]["email"], "ann@example.com");
    EXPECT_EQ(body["attributes"][0]["external_id"].get<std::string>().size(), 64u)
        << "named by the digest, not the userID";
    // The raw body is searched, so the ID would be found in whichever field it appeared.
    EXPECT_EQ(server.requests().first().body.indexOf("user-7"), -1);

    prefs.setReportUsageMetrics(savedReport);
    prefs.setHasSeenAnalyticsAlert(savedSeen);
}

} // namespace consent_prompt_window_test
