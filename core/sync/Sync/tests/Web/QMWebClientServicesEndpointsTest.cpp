// Print-order, template, weather, notification-feed, unread-marker and
// Instagram endpoints against the fake sync server: paths, queries and
// bodies, decoded replies, encoded order numbers, local refusals and the
// server's failures.

#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"

#include "core/model/Store/tests/LogCapture.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QUrlQuery>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace web_client_services_endpoints_test {

using fake_sync_server_test::await;
using fake_sync_server_test::Device;
using testsupport::QMFakeSyncServer;

template <typename T> using Pair = std::pair<std::optional<T>, std::optional<QMError>>;
template <typename T> using PairCompletion = std::function<void(std::optional<T>, std::optional<QMError>)>;

// Runs a completion-style call and gives what its completion received.
template <typename T> Pair<T> run(const std::function<void(PairCompletion<T>)>& call)
{
    std::promise<Pair<T>> promise;
    call([&promise](std::optional<T> value, std::optional<QMError> error) {
        promise.set_value({ std::move(value), std::move(error) });
    });
    std::future<Pair<T>> future = promise.get_future();
    return await(future).value_or(Pair<T> { std::nullopt, QMError::fromRecord(QStringLiteral("test"), -1) });
}

template <typename T> Pair<T> runResult(const std::function<void(std::function<void(QMResult<T>)>)>& call)
{
    return run<T>([&](PairCompletion<T> done) {
        call([done](QMResult<T> result) {
            if (result)
                done(std::move(*result), std::nullopt);
            else
                done(std::nullopt, result.error());
        });
    });
}

std::optional<QMError> runStatus(const std::function<void(QMWebClient::StatusCompletion)>& call)
{
    std::promise<std::optional<QMError>> promise;
    call([&promise](std::optional<QMError> error) { promise.set_value(error); });
    std::future<std::optional<QMError>> future = promise.get_future();
    return await(future).value_or(QMError::fromRecord(QStringLiteral("test"), -1));
}

QMWebPrintOrderParameters sampleOrderBody()
{
    QMWebPrintOrderParameters body;
    body.coverMd5 = { QStringLiteral("c1") };
    body.bodyMd5 = { QStringLiteral("b1") };
    body.pageCount = { 120 };
    body.quantity = 2;
    body.isHardcover = true;
    body.shippingName = QStringLiteral("Ada Writer");
    body.shippingAddr1 = QStringLiteral("1 Quill Lane");
    body.shippingPhone = QStringLiteral("+15550199");
    body.email = QStringLiteral("ada@example.com");
    return body;
}

const char* const sampleOrderJSON = R"({"coverMd5":["c1"],"bodyMd5":["b1"],"shippingName":"Ada Writer",
    "shippingAddr1":"1 Quill Lane","shippingPhone":"+15550199","email":"ada@example.com","quantity":2,
    "isColorContent":false,"pageCount":[120],"isHardcover":true})";

class QMWebClientServicesEndpointsTest : public ::testing::Test {
protected:
    // Places one order ("P1") on the server.
    void placeOrder()
    {
        const Pair<QMWebPrintOrder> placed
            = run<QMWebPrintOrder>([&](auto done) { client.startPrintOrder(sampleOrderBody(), std::move(done)); });
        ASSERT_TRUE(placed.first) << (placed.second ? placed.second->description().toStdString() : "");
        ASSERT_EQ(placed.first->orderId, QStringLiteral("P1"));
    }
    testsupport::QMFakeRequest lastRequest() const { return server.requests().last(); }

    QMFakeSyncServer server;
    Device device { server };
    QMWebClient& client = *device.client;
};

TEST_F(QMWebClientServicesEndpointsTest, every_call_goes_to_its_path_with_its_body)
{
    placeOrder();
    server.linkInstagramAccount(QStringLiteral("J7"), QStringLiteral("writer"));
    struct Case {
        const char* name;
        std::function<std::optional<QMError>()> call;
        QByteArray method;
        QByteArray target;
        const char* body; // nullptr: none sent
    };
    const auto pairError = [](auto pair) { return pair.second; };
    const std::vector<Case> cases = {
        { "limits", [&] { return pairError(run<QMWebPrintLimits>([&](auto d) { client.printLimits(d); })); }, "GET",
            "/api/print/limits", nullptr },
        { "status",
            [&] {
                return pairError(
                    run<QMWebPrintOrder>([&](auto d) { client.printOrderStatus(QStringLiteral("P1"), d); }));
            },
            "GET", "/api/print/P1", nullptr },
        { "pay",
            [&] {
                return pairError(runResult<QMWebPrintOrderConfirmation>([&](auto d) {
                    client.fetchPaymentIntent(
                        QStringLiteral("P1"), QStringLiteral("QUILLMARK"), QStringLiteral("Book"), d);
                }));
            },
            "PUT", "/api/print/P1/pay",
            R"({"paymentIntent":true,"statementDescriptor":"QUILLMARK","description":"Book"})" },
        { "update",
            [&] {
                return pairError(run<QMWebPrintOrder>(
                    [&](auto d) { client.updatePrintOrder(QStringLiteral("P1"), sampleOrderBody(), d); }));
            },
            "PUT", "/api/print/P1", sampleOrderJSON },
        { "cancel",
            [&] {
                return pairError(
                    run<QMWebPrintOrder>([&](auto d) { client.cancelPrintOrder(QStringLiteral("P1"), d); }));
            },
            "DELETE", "/api/print/P1", nullptr },
        { "templates",
            [&] {
                QMResult<QMSuggestedTemplatesWrapper> r = client.getSuggestedTemplates();
                return r ? std::nullopt : std::optional(r.error());
            },
            "GET", "/api/v1/templates", nullptr },
        { "weather",
            [&] { return pairError(run<QMWebWeatherKitAPIToken>([&](auto d) { client.fetchWeatherKitAPIToken(d); })); },
            "GET", "/api/weather/token", nullptr },
        { "notification feed",
            [&] {
                QMResult<QMWebUserNotificationFeed> r = client.fetchNotificationFeed(std::nullopt);
                return r ? std::nullopt : std::optional(r.error());
            },
            "GET", "/api/users/notifications/feed", nullptr },
        { "unread markers",
            [&] {
                QMResult<QList<QMWebUnreadMarker>> r = client.fetchUnreadMarkers();
                return r ? std::nullopt : std::optional(r.error());
            },
            "GET", "/api/shares/unread-entries", nullptr },
        { "instagram accounts",
            [&] {
                return pairError(
                    run<QList<QMWebInstagramAccount>>([&](auto d) { client.getInstagramAccountsForCurrentUser(d); }));
            },
            "GET", "/instagram/all", nullptr },
        { "instagram verify",
            [&] {
                return pairError(run<QList<QMWebInstagramAccount>>([&](auto d) {
                    client.verifyInstagramAuthorization(QStringLiteral("good-code"), QStringLiteral("J8"), false, d);
                }));
            },
            "POST", "/instagram/verifyInstaAuth?source=client&includeTags=false",
            R"({"code":"good-code","stateToken":"J8"})" },
        { "instagram url",
            [&] { return pairError(run<QUrl>([&](auto d) { client.getInstagramAuthorizationURL(d); })); }, "GET",
            "/instagram/getInstaAuthUrl?source=client", nullptr },
        { "instagram unlink",
            [&] { return runStatus([&](auto d) { client.unlinkInstagramAccount(QStringLiteral("J7"), d); }); },
            "DELETE", "/instagram/unlinkInsta?journalId=J7", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server.requestCount();
        const std::optional<QMError> error = c.call();
        ASSERT_FALSE(error) << error->description().toStdString();
        ASSERT_EQ(server.requestCount(), before + 1);
        const testsupport::QMFakeRequest request = lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target(), c.target);
        if (c.body)
            EXPECT_EQ(nlohmann::json::parse(request.body.toStdString()), nlohmann::json::parse(c.body));
        else
            EXPECT_TRUE(request.body.isEmpty());
    }
}

TEST_F(QMWebClientServicesEndpointsTest, placing_an_order_posts_its_body_and_decodes_the_order)
{
    const Pair<QMWebPrintOrder> placed
        = run<QMWebPrintOrder>([&](auto done) { client.startPrintOrder(sampleOrderBody(), std::move(done)); });
    ASSERT_TRUE(placed.first);
    EXPECT_FALSE(placed.second);
    EXPECT_EQ(lastRequest().method, QByteArray("POST"));
    EXPECT_EQ(lastRequest().target(), QByteArray("/api/print"));
    EXPECT_EQ(nlohmann::json::parse(lastRequest().body.toStdString()), nlohmann::json::parse(sampleOrderJSON));
    EXPECT_EQ(placed.first->userId, QStringLiteral("U1"));
    EXPECT_EQ(placed.first->status, QMBookOrderStatusPending);
    ASSERT_TRUE(placed.first->items);
    ASSERT_EQ(placed.first->items->size(), 1);
    const QMWebPrintOrderItem& item = placed.first->items->first();
    EXPECT_EQ(item.pageCount, 120);
    ASSERT_TRUE(item.coverFile && item.bodyFile);
    EXPECT_EQ(item.coverFile->md5, QStringLiteral("c1"));
    EXPECT_EQ(item.bodyFile->path, QStringLiteral("P1/body-0.pdf"));
    ASSERT_TRUE(placed.first->shipping);
    EXPECT_EQ(placed.first->shipping->recipientName, QStringLiteral("Ada Writer"));
    EXPECT_EQ(placed.first->shipping->phone, QStringLiteral("+15550199"));
    ASSERT_TRUE(placed.first->priceDetail);
    EXPECT_TRUE(placed.first->priceDetail->parameters->isHardcover);

    const Pair<QMWebPrintOrder> cancelled
        = run<QMWebPrintOrder>([&](auto d) { client.cancelPrintOrder(QStringLiteral("P1"), d); });
    ASSERT_TRUE(cancelled.first);
    EXPECT_EQ(cancelled.first->status, QMBookOrderStatusCancelled);
}

TEST_F(QMWebClientServicesEndpointsTest, the_price_query_lists_page_counts_and_adds_country_and_promo_only_when_given)
{
    struct Case {
        const char* name;
        std::optional<QString> country;
        std::optional<QString> promo;
        QList<QPair<QString, QString>> query;
    };
    const QList<QPair<QString, QString>> base = { { "quantity", "3" }, { "pageCounts[]", "100" },
        { "pageCounts[]", "140" }, { "isColorContent", "true" }, { "isHardcover", "false" } };
    const std::vector<Case> cases = {
        { "neither", std::nullopt, std::nullopt, base },
        { "both", QStringLiteral("CA"), QStringLiteral("SPRING"),
            base + QList<QPair<QString, QString>> { { "shipToCountry", "CA" }, { "promoCode", "SPRING" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pair<QMWebPrintPrice> price = run<QMWebPrintPrice>([&](auto d) {
            client.estimatePrintCost(3, { 100, 140 }, true, false, c.country, c.promo, d);
        });
        ASSERT_TRUE(price.first) << (price.second ? price.second->description().toStdString() : "");
        EXPECT_EQ(lastRequest().path, QByteArray("/api/print/price"));
        QList<QPair<QString, QString>> sent
            = QUrlQuery(QString::fromLatin1(lastRequest().query)).queryItems(QUrl::FullyDecoded);
        std::sort(sent.begin(), sent.end());
        QList<QPair<QString, QString>> expected = c.query;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sent, expected);
        // The server's figures come through as it sent them.
        ASSERT_TRUE(price.first->parameters);
        EXPECT_EQ(price.first->parameters->pageCounts, (QList<qint64> { 100, 140 }));
        EXPECT_EQ(price.first->parameters->quantity, 3);
        EXPECT_TRUE(price.first->parameters->isColorContent);
        EXPECT_FALSE(price.first->parameters->isHardcover);
        EXPECT_EQ(price.first->parameters->discountPercentage.has_value(), c.promo.has_value());
        ASSERT_TRUE(price.first->calculation && price.first->calculation->perVolumeCosts);
        EXPECT_EQ(price.first->calculation->perVolumeCosts->size(), 2);
        EXPECT_EQ(price.first->total, c.promo ? 10627 : 11719);
        EXPECT_FALSE(price.first->discountedShipping) << "absent in the reply, absent in the quote";
    }
}

TEST_F(QMWebClientServicesEndpointsTest, replies_decode_into_their_records)
{
    placeOrder();
    const Pair<QMWebPrintLimits> limits = run<QMWebPrintLimits>([&](auto d) { client.printLimits(d); });
    ASSERT_TRUE(limits.first);
    EXPECT_EQ(limits.first->maxQuantity, 10);
    EXPECT_EQ(limits.first->minBilledPageCount, 24);
    EXPECT_EQ(limits.first->shippingCountries, (QList<QString> { "US", "CA" }));
    ASSERT_TRUE(limits.first->printLimitPricing);
    EXPECT_EQ(limits.first->printLimitPricing->hardcoverCost, 1000);

    const Pair<QMWebPrintOrderConfirmation> confirmation = runResult<QMWebPrintOrderConfirmation>(
        [&](auto d) { client.fetchPaymentIntent(QStringLiteral("P1"), "Q", "Book", d); });
    ASSERT_TRUE(confirmation.first);
    EXPECT_EQ(confirmation.first->orderId, QStringLiteral("P1"));
    EXPECT_EQ(confirmation.first->clientSecret, QStringLiteral("pi_secret_P1"));
    ASSERT_TRUE(confirmation.first->chargeInfo);
    EXPECT_EQ(confirmation.first->chargeInfo->created, QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC));
    EXPECT_FALSE(confirmation.first->chargeInfo->refunded);

    const Pair<QMWebWeatherKitAPIToken> token
        = run<QMWebWeatherKitAPIToken>([&](auto d) { client.fetchWeatherKitAPIToken(d); });
    ASSERT_TRUE(token.first);
    EXPECT_EQ(token.first->token.wrappedValue(), QStringLiteral("wk-token"));
    ASSERT_TRUE(token.first->expirationDate.wrappedValue());
    EXPECT_GT(*token.first->expirationDate.wrappedValue(), QDateTime::currentDateTimeUtc());

    const QMResult<QMSuggestedTemplatesWrapper> gallery = client.getSuggestedTemplates();
    ASSERT_TRUE(gallery);
    ASSERT_EQ(gallery->categories.size(), 1);
    ASSERT_EQ(gallery->categories.first().templates.size(), 1);
    EXPECT_EQ(gallery->categories.first().templates.first().name, QStringLiteral("Gratitude"));
    EXPECT_EQ(gallery->categories.first().templates.first().symbolName, QStringLiteral("heart"));

    server.addUnreadMarker(QStringLiteral("M1"), QStringLiteral("J1"), QStringLiteral("E1"));
    const QMResult<QList<QMWebUnreadMarker>> markers = client.fetchUnreadMarkers();
    ASSERT_TRUE(markers) << markers.error().description().toStdString();
    EXPECT_EQ(
        *markers, (QList<QMWebUnreadMarker> { { QStringLiteral("M1"), QStringLiteral("J1"), QStringLiteral("E1") } }));
}

TEST_F(QMWebClientServicesEndpointsTest, the_notification_feed_pages_with_its_cursor)
{
    for (const char* id : { "N1", "N2", "N3" })
        server.addNotification(QByteArray(R"({"notification_id":")") + id
            + R"(","event":"entry_added","metadata":{"entry_id":"E1"},"created_date":"2024-05-01T10:00:00.250Z"})");
    const QMResult<QMWebUserNotificationFeed> first = client.fetchNotificationFeed(std::nullopt);
    ASSERT_TRUE(first) << first.error().description().toStdString();
    EXPECT_FALSE(lastRequest().hasQuery);
    ASSERT_EQ(first->notifications.size(), 2);
    EXPECT_EQ(first->notifications[0].notificationID, QStringLiteral("N1"));
    EXPECT_EQ(first->notifications[0].creationDate.wrappedValue(),
        QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC));
    EXPECT_FALSE(first->finished);

    const QMResult<QMWebUserNotificationFeed> second = client.fetchNotificationFeed(first->cursor);
    ASSERT_TRUE(second);
    EXPECT_EQ(lastRequest().target(), QByteArray("/api/users/notifications/feed?cursor=2"));
    ASSERT_EQ(second->notifications.size(), 1);
    EXPECT_EQ(second->notifications[0].notificationID, QStringLiteral("N3"));
    EXPECT_TRUE(second->finished);
}

TEST_F(QMWebClientServicesEndpointsTest, instagram_replies_are_decoded_and_refusals_reach_the_caller)
{
    const Pair<QList<QMWebInstagramAccount>> linked = run<QList<QMWebInstagramAccount>>([&](auto d) {
        client.verifyInstagramAuthorization(QStringLiteral("good-code"), QStringLiteral("J8"), true, d);
    });
    ASSERT_TRUE(linked.first);
    ASSERT_EQ(linked.first->size(), 1);
    EXPECT_EQ(linked.first->first().journalId, QStringLiteral("J8"));
    EXPECT_EQ(linked.first->first().username, QStringLiteral("tagged"));
    EXPECT_EQ(linked.first->first().lastSyncedDate, QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC));

    const Pair<QList<QMWebInstagramAccount>> refused = run<QList<QMWebInstagramAccount>>([&](auto d) {
        client.verifyInstagramAuthorization(QStringLiteral("bad-code"), QStringLiteral("J8"), true, d);
    });
    EXPECT_FALSE(refused.first);
    ASSERT_TRUE(refused.second);
    EXPECT_EQ(refused.second->code(), 400);

    const Pair<QUrl> url = run<QUrl>([&](auto d) { client.getInstagramAuthorizationURL(d); });
    ASSERT_TRUE(url.first);
    EXPECT_EQ(url.first->host(), QStringLiteral("instagram.example"));

    EXPECT_FALSE(runStatus([&](auto d) { client.unlinkInstagramAccount(QStringLiteral("J8"), d); }));
    const std::optional<QMError> again
        = runStatus([&](auto d) { client.unlinkInstagramAccount(QStringLiteral("J8"), d); });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code(), 404);
}

TEST_F(QMWebClientServicesEndpointsTest, an_authorization_url_that_is_no_url_fails_as_an_undefined_client_error)
{
    for (const QByteArray& body : { QByteArray(""), QByteArray("\xff\xfe not utf-8") }) {
        SCOPED_TRACE(body.toStdString());
        server.http().enqueue(testsupport::QMFakeReply::bytes(200, body, "text/plain"));
        const Pair<QUrl> url = run<QUrl>([&](auto d) { client.getInstagramAuthorizationURL(d); });
        EXPECT_FALSE(url.first);
        ASSERT_TRUE(url.second);
        EXPECT_EQ(url.second->domain(), QMSyncErrorMake(QMSyncError::undefinedClientError).domain());
        EXPECT_EQ(url.second->code(), 1);
    }
}

TEST_F(QMWebClientServicesEndpointsTest, order_numbers_stay_single_path_segments)
{
    struct Case {
        QString orderNumber;
        QByteArray path;
    };
    const std::vector<Case> cases = { { QStringLiteral("a/b"), "/api/print/a%2Fb" },
        { QStringLiteral("../users/key"), "/api/print/..%2Fusers%2Fkey" },
        { QStringLiteral(".."), "/api/print/%252E%252E" },
        { QStringLiteral("P1?x=1#y"), "/api/print/P1%3Fx%3D1%23y" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderNumber.toStdString());
        const Pair<QMWebPrintOrder> status
            = run<QMWebPrintOrder>([&](auto d) { client.printOrderStatus(c.orderNumber, d); });
        ASSERT_TRUE(status.second);
        EXPECT_EQ(status.second->code(), 404); // the fake knows no such order: it stayed one segment
        EXPECT_EQ(lastRequest().path, c.path);
        EXPECT_FALSE(lastRequest().hasQuery);
        runResult<QMWebPrintOrderConfirmation>([&](auto d) { client.fetchPaymentIntent(c.orderNumber, "Q", "B", d); });
        EXPECT_EQ(lastRequest().path, c.path + "/pay");
    }
}

TEST_F(QMWebClientServicesEndpointsTest, calls_without_an_order_number_or_body_send_nothing)
{
    placeOrder();
    storeside::LogCapture log;
    const int sent = server.requestCount();
    struct Case {
        const char* name;
        std::function<std::optional<QMError>()> call;
        QString domain;
        int code;
        const char* logged;
    };
    const auto pairError = [](auto pair) { return pair.first ? std::nullopt : pair.second; };
    const std::vector<Case> cases = {
        { "start without body",
            [&] { return pairError(run<QMWebPrintOrder>([&](auto d) { client.startPrintOrder(std::nullopt, d); })); },
            QMWebClientErrorDomain, QMWebClientErrorPrintOrderIncomplete,
            "BOOK: There was an error with the book order that caused the order parameters to be nil." },
        { "update without body",
            [&] {
                return pairError(run<QMWebPrintOrder>(
                    [&](auto d) { client.updatePrintOrder(QStringLiteral("P1"), std::nullopt, d); }));
            },
            QMWebClientErrorDomain, QMWebClientErrorPrintOrderIncomplete, "Error updating book: " },
        { "status",
            [&] { return pairError(run<QMWebPrintOrder>([&](auto d) { client.printOrderStatus(std::nullopt, d); })); },
            NSURLErrorDomain, QMURLErrorUnsupportedURL, "Unable to get status for order with a nil order number" },
        { "cancel",
            [&] { return pairError(run<QMWebPrintOrder>([&](auto d) { client.cancelPrintOrder(QString(""), d); })); },
            NSURLErrorDomain, QMURLErrorUnsupportedURL, "Unable to cancel BookOrder with a nil order number" },
        { "update without number",
            [&] {
                return pairError(
                    run<QMWebPrintOrder>([&](auto d) { client.updatePrintOrder(std::nullopt, sampleOrderBody(), d); }));
            },
            NSURLErrorDomain, QMURLErrorUnsupportedURL, "Unable update BookOrder with a nil order number" },
        { "pay",
            [&] {
                return pairError(runResult<QMWebPrintOrderConfirmation>(
                    [&](auto d) { client.fetchPaymentIntent(std::nullopt, "Q", "B", d); }));
            },
            NSURLErrorDomain, QMURLErrorUnsupportedURL,
            "Unable to fetch Payment Intent for book with a nil order number" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QMError> error = c.call();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), c.domain);
        EXPECT_EQ(error->code(), c.code);
        const QStringList lines = log.messages();
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) {
            return line.contains(c.logged);
        })) << lines.join('\n').toStdString();
    }
    EXPECT_EQ(server.requestCount(), sent);
}

TEST_F(QMWebClientServicesEndpointsTest, a_refused_order_is_logged_without_the_customer_details)
{
    placeOrder();
    struct Case {
        const char* name;
        QByteArray path;
        std::function<Pair<QMWebPrintOrder>()> call;
        const char* logged;
    };
    const std::vector<Case> cases = {
        { "start", "/api/print",
            [&] { return run<QMWebPrintOrder>([&](auto d) { client.startPrintOrder(sampleOrderBody(), d); }); },
            "while starting order" },
        { "update", "/api/print/P1",
            [&] {
                return run<QMWebPrintOrder>(
                    [&](auto d) { client.updatePrintOrder(QStringLiteral("P1"), sampleOrderBody(), d); });
            },
            "Error updating book: " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeside::LogCapture log;
        server.injectFault(c.path, QMFakeSyncServer::InjectedFault::serverError);
        const Pair<QMWebPrintOrder> refused = c.call();
        ASSERT_TRUE(refused.second);
        EXPECT_EQ(refused.second->code(), 500);
        const QString all = log.messages().join('\n');
        EXPECT_TRUE(all.contains(QLatin1String(c.logged))) << all.toStdString();
        for (const char* secret : { "Ada Writer", "Quill Lane", "+15550199", "ada@example.com" })
            EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret;
    }

    // Nor does the payment secret of a confirmation reach the log.
    storeside::LogCapture log;
    const Pair<QMWebPrintOrderConfirmation> paid = runResult<QMWebPrintOrderConfirmation>(
        [&](auto d) { client.fetchPaymentIntent(QStringLiteral("P1"), "Q", "Book", d); });
    ASSERT_TRUE(paid.first);
    EXPECT_FALSE(log.messages().join('\n').contains(QStringLiteral("pi_secret_P1")));
}

TEST_F(QMWebClientServicesEndpointsTest, server_failures_map_as_on_every_other_call)
{
    struct Case {
        const char* name;
        QMFakeSyncServer::InjectedFault fault;
        int code;
        bool invalidToken;
    };
    const std::vector<Case> cases = {
        { "invalidToken", QMFakeSyncServer::InjectedFault::invalidToken, 401, true },
        { "deletedUser", QMFakeSyncServer::InjectedFault::deletedUser, QMWebErrorDeletedUser, false },
        { "serverError", QMFakeSyncServer::InjectedFault::serverError, 500, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.injectFault("/api/print/limits", c.fault);
        const Pair<QMWebPrintLimits> limits = run<QMWebPrintLimits>([&](auto d) { client.printLimits(d); });
        EXPECT_FALSE(limits.first);
        ASSERT_TRUE(limits.second);
        EXPECT_EQ(limits.second->domain(), QMWebErrorDomain);
        EXPECT_EQ(limits.second->code(), c.code);
        EXPECT_EQ(QMWebErrorIsInvalidToken(*limits.second), c.invalidToken);

        server.injectFault("/api/users/notifications/feed", c.fault);
        const QMResult<QMWebUserNotificationFeed> feed = client.fetchNotificationFeed(std::nullopt);
        ASSERT_FALSE(feed);
        EXPECT_EQ(feed.error().code(), c.code);

        server.injectFault("/instagram/all", c.fault);
        const Pair<QList<QMWebInstagramAccount>> accounts
            = run<QList<QMWebInstagramAccount>>([&](auto d) { client.getInstagramAccountsForCurrentUser(d); });
        ASSERT_TRUE(accounts.second);
        EXPECT_EQ(accounts.second->code(), c.code);
    }
}

} // namespace web_client_services_endpoints_test
