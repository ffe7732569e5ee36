// The fake sync server's print-order, template, weather, notification-feed
// and Instagram routes. What they keep lives in `services`: orders.<id>,
// notifications[] and instagram.<journal>.
#include "QMCore/Sync/tests/QMFakeSyncServerState.h"

namespace testsupport {

namespace {

// The keys an order body must carry, as the print service requires them.
bool isOrderBody(const std::optional<FakeJSON>& body)
{
    if (!body)
        return false;
    for (const char* key : { "coverMd5", "bodyMd5", "quantity", "isColorContent", "pageCount", "isHardcover" })
        if (!body->contains(key))
            return false;
    return true;
}

FakeJSON instagramAccount(const std::string& journalID, const std::string& username)
{
    return FakeJSON { { "journalId", journalID }, { "postCount", 3 }, { "username", username },
        { "initialSync", true }, { "lastSyncedDate", 1700000000000LL }, { "accessToken", "ig-token" } };
}

} // namespace

std::optional<QMFakeReply> QMFakeSyncServer::State::serviceRoutes(const FakeRoute& route)
{
    const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
    if (route.is("GET", { "api", "print", "limits" }))
        return fakeJSONReply(200,
            FakeJSON { { "max-quantity", 10 }, { "max-page-count", 480 }, { "min-billed-page-count", 24 },
                { "shipping-countries", FakeJSON::array({ "US", "CA" }) },
                { "USD", FakeJSON { { "per-page-cost", 5 }, { "hardcover-cost", 1000 }, { "color-contents-cost", 7 } } } });
    if (route.is("GET", { "api", "print", "price" })) {
        if (!route.query.hasQueryItem(QStringLiteral("quantity")))
            return fakeError(400, "quantity is required");
        // The quote repeats what it was asked so tests can read it back.
        FakeJSON asked = FakeJSON::object();
        for (const auto& [key, value] : route.query.queryItems(QUrl::FullyDecoded))
            asked[key.toStdString()].push_back(value.toStdString());
        return fakeJSONReply(200, FakeJSON { { "parameters", asked }, { "total", 4200 } });
    }
    if (route.is("POST", { "api", "print" })) {
        if (!isOrderBody(body))
            return fakeError(400, "An order body is required");
        const std::string id = "P" + std::to_string(services["orders"].size() + 1);
        FakeJSON order { { "userId", userIDText() }, { "orderId", id }, { "status", "pending" },
            { "items", FakeJSON::array({ FakeJSON { { "quantity", (*body)["quantity"] } } }) } };
        services["orders"][id] = order;
        return fakeJSONReply(200, order);
    }
    const bool orderPath = route.segments.size() == 3 && route.segment(1) == QStringLiteral("print");
    const std::string orderID = route.segment(2).toStdString();
    if (orderPath || route.is("PUT", { "api", "print", "*", "pay" })) {
        if (!services["orders"].contains(orderID))
            return fakeError(404, "No such order");
        FakeJSON& order = services["orders"][orderID];
        if (route.is("GET", { "api", "print", "*" }))
            return fakeJSONReply(200, order);
        if (route.is("DELETE", { "api", "print", "*" })) {
            order["status"] = "cancelled";
            return fakeJSONReply(200, order);
        }
        if (route.is("PUT", { "api", "print", "*" })) {
            if (!isOrderBody(body))
                return fakeError(400, "An order body is required");
            order["items"] = FakeJSON::array({ FakeJSON { { "quantity", (*body)["quantity"] } } });
            return fakeJSONReply(200, order);
        }
        if (route.is("PUT", { "api", "print", "*", "pay" })) {
            if (!body || body->value("paymentIntent", false) != true)
                return fakeError(400, "paymentIntent is required");
            return fakeJSONReply(200,
                FakeJSON { { "userId", userIDText() }, { "orderId", orderID }, { "status", "initial" },
                    { "clientSecret", "pi_secret_" + orderID } });
        }
    }
    if (route.is("GET", { "api", "v1", "templates" }))
        return fakeJSONReply(200,
            FakeJSON { { "categories",
                           FakeJSON::array({ FakeJSON { { "id", "c1" }, { "name", "Daily" }, { "description", "Every day" },
                               { "templates", FakeJSON::array({ "t1" }) } } }) },
                { "templates",
                    FakeJSON::array({ FakeJSON { { "id", "t1" }, { "name", "Gratitude" }, { "content", "{}" },
                        { "symbol", FakeJSON { { "name", "heart" } } }, { "color", "FF8800" }, { "image", "" } } }) } });
    if (route.is("GET", { "api", "weather", "token" }))
        return fakeJSONReply(200, FakeJSON { { "token", "wk-token" }, { "expires_on", nowMilliseconds() + 3600000 } });
    if (route.is("GET", { "api", "users", "notifications", "feed" })) {
        const FakeJSON& all = services.contains("notifications") ? services["notifications"] : FakeJSON::array();
        const qsizetype start = route.query.queryItemValue(QStringLiteral("cursor")).toLongLong();
        FakeJSON page = FakeJSON::array();
        qsizetype next = start;
        for (; next < qsizetype(all.size()) && next < start + 2; ++next)
            page.push_back(all[size_t(next)]);
        return fakeJSONReply(200,
            FakeJSON { { "notifications", page }, { "finished", next >= qsizetype(all.size()) },
                { "cursor", std::to_string(next) } });
    }
    return std::nullopt;
}

std::optional<QMFakeReply> QMFakeSyncServer::State::instagramRoutes(const FakeRoute& route)
{
    if (route.segment(0) != QStringLiteral("instagram"))
        return std::nullopt;
    const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
    const auto accounts = [this] {
        FakeJSON list = FakeJSON::array();
        if (services.contains("instagram"))
            for (const auto& [journal, account] : services["instagram"].items())
                list.push_back(account);
        return list;
    };
    if (route.is("GET", { "instagram", "all" }))
        return fakeJSONReply(200, accounts());
    if (route.is("POST", { "instagram", "verifyInstaAuth" })) {
        if (route.query.queryItemValue(QStringLiteral("source")) != QStringLiteral("client") || !body
            || body->value("code", "") != "good-code" || !body->contains("stateToken"))
            return fakeError(400, "Instagram authorization failed");
        const std::string journal = (*body)["stateToken"].get<std::string>();
        const bool tags = route.query.queryItemValue(QStringLiteral("includeTags")) == QStringLiteral("true");
        services["instagram"][journal] = instagramAccount(journal, tags ? "tagged" : "plain");
        return fakeJSONReply(200, accounts());
    }
    if (route.is("GET", { "instagram", "getInstaAuthUrl" })) {
        if (route.query.queryItemValue(QStringLiteral("source")) != QStringLiteral("client"))
            return fakeError(400, "source is required");
        return QMFakeReply::bytes(200, "https://instagram.example/oauth/authorize?client=quillmark", "text/plain");
    }
    if (route.is("DELETE", { "instagram", "unlinkInsta" })) {
        const std::string journal = route.query.queryItemValue(QStringLiteral("journalId")).toStdString();
        if (!services.contains("instagram") || !services["instagram"].contains(journal))
            return fakeError(404, "No such link");
        services["instagram"].erase(journal);
        return fakeJSONReply(200, accounts());
    }
    return fakeError(404, "Not found");
}

void QMFakeSyncServer::addNotification(const QByteArray& notificationJSON)
{
    std::lock_guard lock(m_state->mutex);
    m_state->services["notifications"].push_back(FakeJSON::parse(notificationJSON.toStdString()));
}

void QMFakeSyncServer::linkInstagramAccount(const QString& journalID, const QString& username)
{
    std::lock_guard lock(m_state->mutex);
    m_state->services["instagram"][journalID.toStdString()]
        = instagramAccount(journalID.toStdString(), username.toStdString());
}

std::optional<QByteArray> QMFakeSyncServer::printOrdersAsStored() const
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->services.contains("orders"))
        return std::nullopt;
    return fakeDump(m_state->services["orders"]);
}

} // namespace testsupport
