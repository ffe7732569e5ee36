// The analytics service: reply checks, byte-exact delivered batches, identities and alias events,
// refused batches and the 500-event limit.
#include "core/services/Analytics/Pathlog/PathlogService.h"
#include "core/services/Analytics/tests/PathlogTestSupport.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QSemaphore>

using nlohmann::ordered_json;
using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

// Each test gets a new fixture, and so its own empty directory, its own server and its own log.
// The services are locals of the test bodies, so they are gone before the members they use are
// destroyed, in the order log, server, directory.
class PathlogServiceTest : public ::testing::Test {
protected:
    // Each call builds a new service over the same directory, so a second service in one test
    // opens the store that the first one wrote to.
    std::shared_ptr<PathlogService> makeService()
    {
        return PathlogService::create(
            std::make_unique<PathlogContextManager>(m_dir.path()), pathlogTestDependencies(m_server));
    }
    // Status and body are captured by value, because the handler runs long after this call has
    // returned. A later call replaces the answer for the requests that follow.
    void reply(int status, QByteArray body)
    {
        m_server.setHandler([status, body](const FakeHTTPRequest&) { return FakeHTTPReply { status, body }; });
    }
    // Waits for the retry counts of a failed batch to be written.
    static void settle(PathlogService& service)
    {
        // The empty list raises no count; the call is made for its completion, which is expected
        // to run after the counts asked for before it. As acquire() blocks this thread without a
        // time limit, the completion must come from another thread or before acquire() is reached,
        // or the test would hang.
        QSemaphore done;
        service.pathlogEventService().incrementRetryCountForEvents({}, [&done] { done.release(); });
        done.acquire();
    }
    static ordered_json body(const FakeHTTPRequest& request) { return ordered_json::parse(request.body.toStdString()); }

    QTemporaryDir m_dir;
    FakeHTTPServer m_server;
    PathlogLogCapture m_log;
};

} // namespace

TEST_F(PathlogServiceTest, reply_checks)
{
    // The body must be the JSON string with its quotes and nothing after it: bare text, no text or
    // a trailing newline each give code 10. The status is judged before the body, since 500 with
    // the right body and 404 with an empty one both give 11.
    const struct {
        int status;
        QByteArray body;
        std::optional<int> code; // none: delivered
    } cases[] = {
        { 200, "\"Accepted\"", std::nullopt },
        { 202, "\"Accepted\"", std::nullopt },
        { 200, "Accepted", 10 },
        { 200, "", 10 },
        { 200, "\"Accepted\"\n", 10 },
        { 500, "\"Accepted\"", 11 },
        { 404, "", 11 },
    };
    for (const auto& c : cases) {
        QMHTTPResponse response;
        response.statusCode = c.status;
        response.body = c.body;
        const QMStatus checked = PathlogServiceRemote::checkReply(response);
        if (!c.code) {
            EXPECT_TRUE(checked.ok()) << c.status << " " << c.body.constData();
        } else {
            // A fatal check, because error() is read on the next lines and means something only
            // for a failed status.
            ASSERT_FALSE(checked.ok()) << c.status << " " << c.body.constData();
            EXPECT_EQ(checked.error().domain(), PathlogErrorDomain);
            EXPECT_EQ(checked.error().code(), *c.code) << c.status << " " << c.body.constData();
        }
    }
    // A request that never got a reply carries its own error. It must pass through with its own
    // domain and not be turned into one of the two reply codes above.
    const QMError transport(QMHTTPClientErrorDomain, QMHTTPClientErrorCode(1));
    const QMStatus passed = PathlogServiceRemote::checkReply(QMResult<QMHTTPResponse>(transport));
    ASSERT_FALSE(passed.ok());
    EXPECT_EQ(passed.error().domain(), QMHTTPClientErrorDomain);
}

TEST_F(PathlogServiceTest, a_delivered_batch_is_posted_byte_exact_and_removed)
{
    reply(200, "\"Accepted\"");
    auto service = makeService();
    // The prefix is joined to the tracked name with an underscore, which is why the name in the
    // expected body below is longer than the one passed to trackEventName.
    service->setEventNamePrefix(QStringLiteral("quillmark"));
    service->switchToAnonymousUser(QStringLiteral("ANON"));
    service->trackEventName(QStringLiteral("mac_entry_created"),
        { { QStringLiteral("kind"), QStringLiteral("text") },
            // Equal to the common value: left out of the event.
            { QStringLiteral("device_info_os"), QStringLiteral("Linux") } });
    ASSERT_EQ(service->queuedEventCount(), 1u);

    // Counted separately so that one batch is seen to post each notification once, neither skipped
    // nor repeated.
    int willSend = 0;
    int didSend = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto w = center.addObserver(
        PathlogServiceWillSendQueuedEventsNotification, nullptr, {}, [&](const auto&) { ++willSend; });
    auto d = center.addObserver(
        PathlogServiceDidSendQueuedEventsNotification, nullptr, {}, [&](const auto&) { ++didSend; });
    // The checks below follow at once, without waiting, so the test relies on the reply being
    // handled and the delivered events being removed by the time this call returns.
    service->sendQueuedEvents();
    EXPECT_EQ(willSend, 1);
    EXPECT_EQ(didSend, 1);
    EXPECT_EQ(service->queuedEventCount(), 0u);

    ASSERT_EQ(m_server.requests().size(), 1);
    const FakeHTTPRequest request = m_server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/rest/v1.1/pathlog/record");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.headers.value("user-agent"), "Corvane Client for Linux 2.2.0");
    EXPECT_FALSE(request.headers.contains("authorization"));

    // Read after the batch has gone out and still equal to what was sent, because the test clock
    // stands still and no device value changes in between. With a running clock _rt would differ
    // and the byte comparison would fail.
    const ordered_json common = service->commonProperties();
    // Fixes the number of common properties, so adding or removing one means changing this count
    // as well.
    ASSERT_EQ(common.size(), 24u);
    // Key order is part of the comparison. ordered_json keeps the order of insertion, so dump()
    // repeats the order in which the service built the properties. The event has its four
    // underscore keys first and then "kind"; device_info_os is missing because its value equals
    // the common one.
    const std::string expected
        = std::string(
              R"({"events":[{"_en":"quillmark_mac_entry_created","_ts":1700000000123,"_ut":"anon","_ui":"ANON","kind":"text"}],"commonProps":)")
        + common.dump() + "}";
    EXPECT_EQ(request.body.toStdString(), expected);
    EXPECT_EQ(common["_rt"], 1700000000123);
    EXPECT_EQ(common["_via_ua"], "Corvane Client for Linux 2.2.0");
    EXPECT_EQ(common["device_info_status_bar_height"], 0);
    EXPECT_EQ(common["device_info_is_online"], "NO");
    // The first and last keys pin both ends of the order, which a lookup by name would not notice.
    EXPECT_EQ(common.begin().key(), "_rt");
    EXPECT_EQ((--common.end()).key(), "device_info_is_accessibility_category");
    EXPECT_EQ(m_log->count('V', QStringLiteral("Sent 1 events.")), 1);
}

TEST_F(PathlogServiceTest, device_values_that_changed_since_tracking_travel_with_the_event)
{
    reply(200, "\"Accepted\"");
    auto service = makeService();
    // Online and on Wi-Fi while the event is tracked, then neither before the batch is sent. The
    // common properties describe the moment of sending, so without its own copy the event would
    // appear to have happened offline.
    service->networkPathChanged(true, true);
    service->trackEventName(QStringLiteral("mac_x_y"));
    service->networkPathChanged(false, false);
    service->sendQueuedEvents();
    ASSERT_EQ(m_server.requests().size(), 1);
    const ordered_json sent = body(m_server.requests().first());
    EXPECT_EQ(sent["commonProps"]["device_info_is_online"], "NO");
    const ordered_json& event = sent["events"][0];
    // The event carries the two values that differ from the common ones, as they were when it was
    // tracked. The values that did not change are left out, as the last three checks show.
    EXPECT_EQ(event["device_info_is_online"], "YES");
    EXPECT_EQ(event["device_info_wifi_connected"], "YES");
    EXPECT_FALSE(event.contains("device_info_os"));
    EXPECT_FALSE(event.contains("device_info_orientation"));
    EXPECT_FALSE(event.contains("_via_ua"));
}

TEST_F(PathlogServiceTest, identities_and_the_alias_event_in_the_batch)
{
    reply(200, "\"Accepted\"");
    auto service = makeService();
    // This key is sent as the user type (_ut) of signed-in users, in place of the "anon" used for
    // anonymous ones.
    service->setAuthenticatedUserTypeKey(QStringLiteral("quillmark:user_id"));
    service->switchToAnonymousUser(QStringLiteral("ANON"));
    // Going from ANON to user-1 queues an alias event that links the two ids. No user name is
    // given, so neither this alias nor the event tracked next has a _ul.
    service->switchToAuthenticatedUser(std::nullopt, QStringLiteral("user-1"), false);
    service->trackEventName(QStringLiteral("mac_x_y"));
    service->switchToAuthenticatedUser(QStringLiteral("bob"), QStringLiteral("user-2"), false);
    // With true as the last argument the switch queues no alias event. The queue therefore holds
    // three: the alias from ANON to user-1, the tracked event, and the alias from user-1 to
    // user-2.
    service->switchToAuthenticatedUser(std::nullopt, QStringLiteral("user-3"), true);
    ASSERT_EQ(service->queuedEventCount(), 3u);
    service->sendQueuedEvents();
    ASSERT_EQ(m_server.requests().size(), 1);
    const ordered_json events = body(m_server.requests().first())["events"];
    // The fixed clock gives all three events the same time, so their order in the batch says
    // nothing. The aliases are found by the id they replace, and what is left is the tracked
    // event.
    std::map<std::string, ordered_json> byAnon;
    ordered_json tracked;
    for (const ordered_json& e : events) {
        if (e["_en"] == "_aliasUser")
            byAnon[e["anonId"]] = e;
        else
            tracked = e;
    }
    ASSERT_EQ(byAnon.size(), 2u);
    EXPECT_EQ(byAnon["ANON"]["_ut"], "quillmark:user_id");
    EXPECT_EQ(byAnon["ANON"]["_ui"], "user-1");
    EXPECT_FALSE(byAnon["ANON"].contains("_ul"));
    EXPECT_FALSE(byAnon["ANON"].contains("_via_ua"));
    EXPECT_EQ(byAnon["user-1"]["_ui"], "user-2");
    EXPECT_EQ(byAnon["user-1"]["_ul"], "bob");
    // The identity is the one in force when the event was tracked. Two later switches, to user-2
    // and user-3, must not rewrite it before the batch is sent.
    EXPECT_EQ(tracked["_ut"], "quillmark:user_id");
    EXPECT_EQ(tracked["_ui"], "user-1");
    EXPECT_FALSE(tracked.contains("_ul"));
}

TEST_F(PathlogServiceTest, a_refused_batch_stays_and_counts_a_retry)
{
    const struct {
        int status;
        QByteArray body;
        int code;
    } cases[] = { { 200, "Accepted", 10 }, { 500, "{\"error\":\"x\"}", 11 } };
    for (const auto& c : cases) {
        reply(c.status, c.body);
        auto service = makeService();
        // Both passes use the same directory, so the queue is emptied first and the count of 1
        // below belongs to this pass alone.
        service->clearQueuedEvents();
        service->trackEventName(QStringLiteral("mac_x_y"));
        service->sendQueuedEvents();
        // The retry count is written apart from the send, so reading it before this wait could
        // still find 0.
        settle(*service);
        ASSERT_EQ(service->queuedEventCount(), 1u) << c.status;
        const PathlogEventRef event = service->pathlogEventService().allPathlogEvents()->first();
        EXPECT_EQ(service->pathlogEventService().persistence().retryCountForEvent(*event), 1) << c.status;
        // A lower bound, because the log belongs to the fixture and in the second pass still holds
        // the line from the first.
        EXPECT_GE(m_log->count('E', QStringLiteral("PathlogService Error while remote calling")), 1);
        // The next batch carries it again, with the new one.
        reply(200, "\"Accepted\"");
        service->trackEventName(QStringLiteral("mac_x_z"));
        service->sendQueuedEvents();
        // Two events: the refused one, which kept its place in the queue, and the one just
        // tracked. Once accepted, both are removed together.
        EXPECT_EQ(body(m_server.requests().last())["events"].size(), 2u);
        EXPECT_EQ(service->queuedEventCount(), 0u);
    }
}

TEST_F(PathlogServiceTest, batches_hold_at_most_500_events_oldest_first)
{
    reply(200, "\"Accepted\"");
    auto dependencies = pathlogTestDependencies(m_server);
    // Each reading of the clock is one millisecond later than the one before, so every event has
    // its own time and "oldest" is well defined. The lambda holds tick by reference, so tick must
    // be declared before the service and outlive it.
    qint64 tick = 0;
    dependencies.now = [&tick] { return kPathlogTestNow.addMSecs(tick++); };
    auto service = PathlogService::create(std::make_unique<PathlogContextManager>(m_dir.path()), dependencies);
    // One more than a batch can hold, the smallest number that forces a second batch.
    for (int i = 0; i < 501; ++i)
        service->trackEventName(QStringLiteral("mac_x_y"));
    service->sendQueuedEvents();
    ASSERT_EQ(m_server.requests().size(), 1);
    const ordered_json first = body(m_server.requests().first())["events"];
    ASSERT_EQ(first.size(), 500u);
    // One call sends one batch: 500 of the 501 events go out and the last waits for the next call.
    EXPECT_EQ(service->queuedEventCount(), 1u);
    service->sendQueuedEvents();
    const ordered_json second = body(m_server.requests().last())["events"];
    ASSERT_EQ(second.size(), 1u);
    // Index 499 is the last event of the first batch. The one left over must be later than that,
    // which shows that the batch was filled from the oldest end.
    EXPECT_GT(second[0]["_ts"].get<int64_t>(), first[499]["_ts"].get<int64_t>());
}

TEST_F(PathlogServiceTest, an_event_refused_ten_times_is_dropped)
{
    reply(500, "");
    auto service = makeService();
    service->trackEventName(QStringLiteral("mac_x_y"));
    // The event is still queued before each attempt, the last one included, and is dropped when
    // the last refusal is counted. Waiting after each send keeps the next attempt from starting
    // with a count that has not been written yet.
    for (int attempt = 1; attempt <= PathlogMaximumRetryCount; ++attempt) {
        EXPECT_EQ(service->queuedEventCount(), 1u) << attempt;
        service->sendQueuedEvents();
        settle(*service);
    }
    EXPECT_EQ(service->queuedEventCount(), 0u);
    // One request for each attempt, so no attempt was skipped and none was repeated within a
    // single send.
    EXPECT_EQ(m_server.requests().size(), PathlogMaximumRetryCount);
    // An empty queue sends nothing.
    service->sendQueuedEvents();
    EXPECT_EQ(m_server.requests().size(), PathlogMaximumRetryCount);
}

TEST_F(PathlogServiceTest, without_a_host_nothing_is_sent_and_the_events_stay)
{
    auto dependencies = pathlogTestDependencies(m_server);
    // An empty URL means that there is no host to send to. That must not be handled like a
    // delivery, which would remove the event.
    dependencies.baseURL = QUrl();
    auto service = PathlogService::create(std::make_unique<PathlogContextManager>(m_dir.path()), dependencies);
    service->trackEventName(QStringLiteral("mac_x_y"));
    service->sendQueuedEvents();
    settle(*service);
    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_EQ(service->queuedEventCount(), 1u);
}

TEST_F(PathlogServiceTest, the_timer_follows_the_network_path)
{
    auto dependencies = pathlogTestDependencies(m_server);
    // The shared dependencies turn the timer off so that other tests send only when they ask to;
    // this test is about the timer and needs it on. It checks whether the timer is pending and
    // does not wait for it to fire.
    dependencies.timerEnabled = true;
    auto service = PathlogService::create(std::make_unique<PathlogContextManager>(m_dir.path()), dependencies);
    service->setQueueSendInterval(3600);
    EXPECT_TRUE(service->isTimerPending());
    // Losing the network stops the timer and logs why; getting it back below starts the timer
    // again without a new call to setQueueSendInterval.
    service->networkPathChanged(false, false);
    EXPECT_FALSE(service->isTimerPending());
    EXPECT_EQ(m_log->count('V', QStringLiteral("Pathlog host is unavailable. Disabling timer.")), 1);
    // The first argument is the connection and the second is Wi-Fi, so this is a machine that is
    // online by other means, and the two facts must stay apart.
    service->networkPathChanged(true, false);
    EXPECT_TRUE(service->isTimerPending());
    EXPECT_TRUE(service->deviceInformation().isOnline());
    EXPECT_FALSE(service->deviceInformation().isWiFiConnected());
}

TEST_F(PathlogServiceTest, queued_properties_keep_their_values_through_the_store)
{
    reply(200, "\"Accepted\"");
    auto service = makeService();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    // The large value is 2^63 + 5, which does not fit a signed 64-bit integer, and the negative
    // one is -(2^53 + 1), which a double would round to -9007199254740992. Either would change if
    // the store or the JSON step passed it through the wrong type.
    service->trackEventName(QStringLiteral("mac_x_y"),
        { { QStringLiteral("large"), QVariant::fromValue(quint64(9223372036854775813ull)) },
            { QStringLiteral("negative"), QVariant::fromValue(qint64(-9007199254740993ll)) },
            { QStringLiteral("when"), when }, { QStringLiteral("flag"), true },
            { QStringLiteral("text"), QStringLiteral("ä \"quoted\"") } });
    service->sendQueuedEvents();
    ASSERT_EQ(m_server.requests().size(), 1);
    const ordered_json event = body(m_server.requests().first())["events"][0];
    // Integers beyond a double's 53 bits arrive exact; a date, which has no
    // JSON form, as its text rather than costing the event its properties.
    EXPECT_EQ(event["large"].get<uint64_t>(), 9223372036854775813ull);
    EXPECT_EQ(event["negative"].get<int64_t>(), -9007199254740993ll);
    // The expected text comes from the same QVariant conversion, so the test asks for that form
    // without spelling out Qt's date format.
    EXPECT_EQ(event["when"], QVariant(when).toString().toStdString());
    EXPECT_EQ(event["flag"], true);
    EXPECT_EQ(event["text"], "ä \"quoted\"");
}
