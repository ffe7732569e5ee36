// The client-configuration request: sent only while the updater runs, at
// once when it starts (and by the first tick of its twelve-hour timer); its
// reply becomes the stored configuration and may ask for the device's logs.

#include "core/model/ClientConfiguration/QMClientConfiguration.h"
#include "core/sync/NetServices/QMClientConfigurationUpdater.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <future>

namespace client_configuration_request_test {

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

// Timers that tick only when the test says so; each lives as long as the
// updater holds it.
struct ManualTimers {
    // The returned function keeps a pointer to this object, so the ManualTimers has to outlive an
    // updater that may still make timers with it; the tests declare it before the updater for that
    // reason.
    QMClientConfigurationUpdater::TimerFactory factory()
    {
        return [this](double interval, std::function<void()> tick) {
            auto held = std::make_shared<std::function<void()>>(std::move(tick));
            intervals.push_back(interval);
            // Only a weak pointer is kept here. The pointer returned below is the one strong
            // reference left after the call, so the timer ends when the updater drops it and
            // lock() then gives null.
            made.push_back(held);
            return std::shared_ptr<void>(held);
        };
    }
    // Ticks the latest timer; false when the updater has let it go.
    bool tick()
    {
        // The lock keeps the function alive while it runs, even if the tick makes the updater drop
        // its timer. Having made no timer yet gives false too, just like a dropped one.
        const std::shared_ptr<std::function<void()>> timer = made.empty() ? nullptr : made.back().lock();
        if (timer)
            (*timer)();
        return timer != nullptr;
    }
    std::vector<double> intervals;
    std::vector<std::weak_ptr<std::function<void()>>> made;
};

TEST(QMClientConfigurationUpdater, fetches_the_configuration_while_started_only)
{
    QMFakeHTTPSServer server;
    const QMWebSession session { server.baseURL(), QMWebAuthToken { "u", "CFG-TOKEN", {} } };
    ManualTimers timers;
    auto updater = std::make_shared<QMClientConfigurationUpdater>(timers.factory());

    // Before the first start there is no client: nothing goes out.
    updater->fetchClientConfiguration([] { ADD_FAILURE() << "handled without a client"; });
    EXPECT_FALSE(updater->isRepeating());

    // The start fetches at once and sets a twelve-hour timer whose ticks
    // fetch again.
    QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    // One reply for the start's own fetch and one for the tick, queued beforehand because the
    // start sends without waiting for anything.
    server.enqueue(QMFakeReply::json(200, R"({"features":[]})"));
    server.enqueue(QMFakeReply::json(200, R"({"features":[]})"));
    updater->start(session, {});
    ASSERT_NE(updater->webClient(), nullptr);
    EXPECT_TRUE(updater->isRepeating());
    ASSERT_TRUE(server.waitForRequests(1)) << "the start fetched nothing";
    // 12 * 60 * 60 = 43200 seconds. The single entry also shows that one start makes one timer.
    EXPECT_EQ(timers.intervals, std::vector<double> { 43200.0 });
    ASSERT_TRUE(timers.tick());
    ASSERT_TRUE(server.waitForRequests(2)) << "the timer's tick fetched nothing";

    // A success, a server error and a lost connection: the handler has to run after each, or the
    // wait below runs out. A promise can be set once, so each reply gets a new one.
    for (const QMFakeReply& reply : { QMFakeReply::json(200, R"({"features":[]})"),
             QMFakeReply::errorDocument(500, 500, "down"), QMFakeReply::dropped() }) {
        server.enqueue(reply);
        std::promise<void> handled;
        updater->fetchClientConfiguration([&] { handled.set_value(); });
        ASSERT_EQ(handled.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    // One from the start, one from the tick and three from the loop; the request whose connection
    // was dropped counts as well.
    ASSERT_EQ(server.requestCount(), 5);
    for (const testsupport::QMFakeRequest& request : server.requests()) {
        EXPECT_EQ(request.method, QByteArray("GET"));
        EXPECT_EQ(request.target(), QByteArray("/api/config/client"));
        // The token is sent as it is, with no scheme word in front.
        EXPECT_EQ(request.header("Authorization"), QByteArray("CFG-TOKEN"));
    }

    // A reset ends the timer but keeps the client for direct fetches.
    updater->reset({});
    EXPECT_FALSE(updater->isRepeating());
    EXPECT_FALSE(timers.tick()) << "the timer outlived the reset";
    server.enqueue(QMFakeReply::json(200, R"({"features":[]})"));
    std::promise<void> handled;
    updater->fetchClientConfiguration([&] { handled.set_value(); });
    ASSERT_EQ(handled.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(server.requestCount(), 6);

    updater->stop({});
    EXPECT_FALSE(updater->isRepeating());
    // The stop takes the client away, which a reset does not: the handler is not called and the
    // count stays at six.
    updater->fetchClientConfiguration([] { ADD_FAILURE() << "handled after stop"; });
    EXPECT_EQ(server.requestCount(), 6);
    QMWebClient::forgetClient(QMWebClient::clientForWebSession(session));
}

TEST(QMClientConfigurationUpdater, each_fetched_document_is_stored_and_a_past_log_request_is_posted)
{
    // The file and the copy in memory are cleared together, so that a configuration left by
    // another test does not pass for one stored here.
    QFile::remove(QMClientConfiguration::documentPath());
    QMClientConfiguration::discardLoadedCopy();
    QMFakeHTTPSServer server;
    const QMWebSession session { server.baseURL(), QMWebAuthToken { "u", "CFG-TOKEN", {} } };
    ManualTimers timers;
    auto updater = std::make_shared<QMClientConfigurationUpdater>(timers.factory());
    // The start's own fetch fails, so that it stores and posts nothing.
    QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    server.enqueue(QMFakeReply::errorDocument(503, 503, "later"));
    updater->start(session, {});
    ASSERT_NE(updater->webClient(), nullptr);
    // The start's request has to reach the server before the cases queue their replies; otherwise
    // it could take the first case's reply instead of the 503.
    ASSERT_TRUE(server.waitForRequests(1));
    // Atomic because the notification may be posted on another thread than the one that runs the
    // test.
    std::atomic<int> requests { 0 };
    const platform::ObserverToken observer = platform::NotificationCenter::defaultCenter().addObserver(
        QMDeviceLogsWereRequestedNotification, nullptr, {}, [&](const platform::Notification&) { ++requests; });

    // The two literals join into one document. Its feature entry plays no part in the posts; it is
    // there for the check after the loop.
    const QByteArray pastRequest = R"({"action_requests":[{"id":"upload_device_logs","date":"2001-02-03T04:05:06Z"}],)"
                                   R"("features":[{"id":"faultline_profiling","date":"2001-02-03T04:05:06Z"}]})";
    const QByteArray futureRequest
        = R"({"action_requests":[{"id":"upload_device_logs","date":"2999-01-01T00:00:00Z"}]})";
    const QByteArray otherRequest = R"({"action_requests":[{"id":"something_else","date":"2001-02-03T04:05:06Z"}]})";
    // The order of the cases matters, as each starts from the document the one before it left. The
    // failed fetch and the broken body therefore expect pastRequest, stored by the second case.
    const struct {
        const char* what;
        QMFakeReply reply;
        QByteArray storedAfter; // the document on disk afterwards
        int posts;
    } cases[] = {
        { "a request dated in the past", QMFakeReply::json(200, pastRequest), pastRequest, 1 },
        { "the same request again", QMFakeReply::json(200, pastRequest), pastRequest, 1 },
        { "a failed fetch keeps the stored document", QMFakeReply::errorDocument(500, 500, "down"), pastRequest, 0 },
        { "a body that is no document", QMFakeReply::json(200, "[1,"), pastRequest, 0 },
        { "a request dated in the future", QMFakeReply::json(200, futureRequest), futureRequest, 0 },
        { "another action only", QMFakeReply::json(200, otherRequest), otherRequest, 0 },
    };
    for (const auto& c : cases) {
        // Counted anew for each reply. The second case expects 1 again: a request that was already
        // posted is posted once more when the same document is fetched again.
        requests = 0;
        server.enqueue(c.reply);
        std::promise<void> handled;
        updater->fetchClientConfiguration([&] { handled.set_value(); });
        ASSERT_EQ(handled.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.what;
        // The file, the count and the current configuration are read as soon as the handler has
        // run, so the updater has to store and post before it calls the handler.
        EXPECT_EQ(platform::AtomicFile::read(QMClientConfiguration::documentPath()).valueOr({}), c.storedAfter)
            << c.what;
        EXPECT_EQ(requests.load(), c.posts) << c.what;
        const std::optional<QMClientConfiguration> current = QMClientConfiguration::current();
        ASSERT_TRUE(current.has_value()) << c.what;
        EXPECT_EQ(*current, QMClientConfiguration::decode(c.storedAfter).valueOr({})) << c.what;
    }
    // pastRequest listed the feature, otherRequest has no features at all. A stored document
    // replaces the earlier one as a whole; nothing is merged.
    EXPECT_FALSE(QMClientConfiguration::current()->isFeatureEnabled(QStringLiteral("faultline_profiling")))
        << "the last stored document replaced the one that switched it on";

    // Stopped before the clean-up, so that no further fetch is started that could write the
    // document again after its removal.
    updater->stop({});
    QMWebClient::forgetClient(QMWebClient::clientForWebSession(session));
    QFile::remove(QMClientConfiguration::documentPath());
    QMClientConfiguration::discardLoadedCopy();
}

TEST(QMClientConfigurationUpdater, device_log_notification_name)
{
    EXPECT_EQ(QMDeviceLogsWereRequestedNotification, QStringLiteral("deviceLogsWereRequested"));
    // This compares addresses, not text: two uses of the name read the same characters in memory.
    EXPECT_EQ(QMDeviceLogsWereRequestedNotification.constData(), QMDeviceLogsWereRequestedNotification.constData());
}

} // namespace client_configuration_request_test
