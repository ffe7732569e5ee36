// The fake sync server's print-order, template, weather, notification-feed
// and Instagram routes, and the print service's storage. What they keep
// lives in `services`: orders.<id>, notifications[] and
// instagram.<journal>; the print files in `printFiles`.
#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

// The keys an order body must carry, as the print service requires them.
bool isOrderBody(const std::optional<FakeJSON>& body)
{
    // placedOrder() and its helpers index the body without looking first, so this test has to come
    // before them.
    if (!body)
        return false;
    // Presence is all that is tested here; placedOrder() further expects a number for quantity and
    // booleans for the two flags.
    for (const char* key : { "coverMd5", "bodyMd5", "quantity", "isColorContent", "pageCount", "isHardcover" })
        if (!body->contains(key))
            return false;
    return true;
}

// The items of an order: per book its cover and body file in the print
// storage, named by the digests and page counts the body gave.
FakeJSON orderItems(const std::string& orderID, const FakeJSON& body, const std::string& storageBase)
{
    FakeJSON items = FakeJSON::array();
    // The number of cover digests decides the number of books. The other lists may be shorter: a
    // book without a body digest or page count gets its item without that field.
    for (size_t book = 0; book < body["coverMd5"].size(); ++book) {
        const auto file = [&](const char* kind, const char* digests) {
            // Order P1 with two books gets P1/cover-0.pdf, P1/body-0.pdf, P1/cover-1.pdf and
            // P1/body-1.pdf. storePrintFile() accepts exactly these paths, so a change here
            // changes what can be uploaded.
            const std::string path = orderID + "/" + kind + "-" + std::to_string(book) + ".pdf";
            FakeJSON made { { "path", path }, { "url", storageBase + "/" + path } };
            if (book < body[digests].size())
                made["md5"] = body[digests][book];
            return made;
        };
        FakeJSON item { { "coverFile", file("cover", "coverMd5") }, { "bodyFile", file("body", "bodyMd5") } };
        if (book < body["pageCount"].size())
            item["pageCount"] = body["pageCount"][book];
        items.push_back(item);
    }
    return items;
}

// The shipping block as the service reports it, from the order body.
FakeJSON orderShipping(const FakeJSON& body)
{
    // Carrier and method are fixed; the rest is copied under the service's names.
    FakeJSON shipping { { "carrier", "USPS" }, { "shipMethod", "MAIL" } };
    // Pairs of the key in the order body and the key in the reply: shippingCity becomes city. A
    // key the body lacks is left out of the reply, not sent as null.
    for (const auto& [from, to] :
        std::vector<std::pair<const char*, const char*>> { { "shippingName", "recipientName" },
            { "shippingAddr1", "addressLine1" }, { "shippingAddr2", "addressLine2" }, { "shippingCity", "city" },
            { "shippingState", "state" }, { "shippingPostalCode", "postalCode" },
            { "shippingCountryCode", "countryCode" }, { "email", "email" }, { "shippingPhone", "phone" } })
        if (body.contains(from))
            shipping[to] = body[from];
    return shipping;
}

// A quote for what was asked, in whole cents: 500 per volume, 5 per page
// past 24, 1000 for a hard cover, 799 shipping; 10 % off with any code.
FakeJSON printQuote(qint64 quantity, const std::vector<qint64>& pageCounts, bool color, bool hardcover, bool promo)
{
    // Two copies of one 30-page hardcover without colour cost (500 + 30 + 1000) * 2 = 3060, and
    // 3859 with shipping. With a code, 306 comes off the 3060, which makes 3553.
    FakeJSON volumes = FakeJSON::array();
    qint64 subtotal = 0;
    for (qint64 pages : pageCounts) {
        // Shorter books are billed as 24 pages: 20 pages add 0, not -20.
        const qint64 additional = std::max<qint64>(0, pages - 24) * 5;
        const qint64 hard = hardcover ? 1000 : 0;
        // Colour is charged for all pages, the first 24 included, so 30 pages add 210.
        const qint64 colour = color ? pages * 7 : 0;
        volumes.push_back(FakeJSON { { "base", 500 }, { "additionalPages", additional }, { "hardcoverCharge", hard },
            { "colorCharge", colour }, { "quantity", quantity } });
        // Quantity multiplies the volumes only; shipping is added once per order, further down.
        subtotal += (500 + additional + hard + colour) * quantity;
    }
    // These repeat the prices used in the sums above, and the limits route states some of them
    // again, so a changed price must be changed in all those places.
    FakeJSON parameters { { "currency", "USD" }, { "quantity", quantity }, { "isHardcover", hardcover },
        { "isColorContent", color }, { "baseCost", 500 }, { "minBilledPages", 24 }, { "perPageCost", 5 },
        { "pageCounts", pageCounts }, { "hardcoverCost", 1000 }, { "colorContentCost", 7 }, { "shippingCost", 799 } };
    FakeJSON quote { { "parameters", parameters },
        { "calculation", FakeJSON { { "perVolumeCosts", volumes }, { "shipping", 799 }, { "subtotal", subtotal } } },
        { "total", subtotal + 799 }, { "salesTax", 0 } };
    // The division drops fractions of a cent: from a subtotal of 1535 it takes 153, leaving 1382.
    // Shipping is not discounted, and the subtotal under "calculation" keeps its full value.
    if (promo) {
        quote["parameters"]["discountPercentage"] = 10;
        quote["discountedSubtotal"] = subtotal - subtotal / 10;
        quote["total"] = subtotal - subtotal / 10 + 799;
    }
    return quote;
}

// The order as placed or changed by `body`.
FakeJSON placedOrder(
    const std::string& userID, const std::string& orderID, const FakeJSON& body, const std::string& storageBase)
{
    // One count per volume, in the order of the books, as printQuote() takes them.
    std::vector<qint64> pages;
    for (const FakeJSON& count : body["pageCount"])
        pages.push_back(count.get<qint64>());
    // Builds the order afresh from the body, with nothing carried over from an earlier state. The
    // mere presence of promoCode gives the discount; its value is not looked at.
    return FakeJSON { { "userId", userID }, { "orderId", orderID }, { "status", "pending" },
        { "items", orderItems(orderID, body, storageBase) }, { "shipping", orderShipping(body) },
        { "priceDetail",
            printQuote(body["quantity"].get<qint64>(), pages, body["isColorContent"].get<bool>(),
                body["isHardcover"].get<bool>(), body.contains("promoCode")) } };
}

// Shared by the authorization route and linkInstagramAccount(), so an account linked either way
// has the same shape.
FakeJSON instagramAccount(const std::string& journalID, const std::string& username)
{
    return FakeJSON { { "journalId", journalID }, { "postCount", 3 }, { "username", username }, { "initialSync", true },
        { "lastSyncedDate", 1700000000000LL }, { "accessToken", "ig-token" } };
}

} // namespace

// The order of the routes matters: limits and price have the same path shape as an order and must
// be answered before the order block.
std::optional<QMFakeReply> QMFakeSyncServer::State::serviceRoutes(const FakeRoute& route)
{
    const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
    if (route.is("GET", { "api", "print", "limits" }))
        return fakeJSONReply(200,
            FakeJSON { { "max-quantity", 10 }, { "max-page-count", 480 }, { "min-billed-page-count", 24 },
                { "shipping-countries", FakeJSON::array({ "US", "CA" }) },
                { "USD",
                    FakeJSON { { "per-page-cost", 5 }, { "hardcover-cost", 1000 }, { "color-contents-cost", 7 } } } });
    if (route.is("GET", { "api", "print", "price" })) {
        if (!route.query.hasQueryItem(QStringLiteral("quantity")))
            return fakeError(400, "quantity is required");
        std::vector<qint64> pages;
        // The key may repeat, and each occurrence is a volume: pageCounts[]=30&pageCounts[]=40
        // prices two. Decoding lets the key match when its brackets were sent as percent escapes.
        // Without any, only shipping is left to pay.
        for (const auto& [key, value] : route.query.queryItems(QUrl::FullyDecoded))
            if (key == QStringLiteral("pageCounts[]"))
                pages.push_back(value.toLongLong());
        // Only the exact text "true" sets a flag; an absent item or any other text counts as
        // false.
        const auto flag = [&](const char* name) {
            return route.query.queryItemValue(QLatin1String(name)) == QLatin1String("true");
        };
        return fakeJSONReply(200,
            printQuote(route.query.queryItemValue(QStringLiteral("quantity")).toLongLong(), pages,
                flag("isColorContent"), flag("isHardcover"), route.query.hasQueryItem(QStringLiteral("promoCode"))));
    }
    if (route.is("POST", { "api", "print" })) {
        if (!isOrderBody(body))
            return fakeError(400, "An order body is required");
        // Cancelled orders stay in the map, so the count never falls and IDs are not used twice:
        // after P1 and a cancelled P2 comes P3.
        const std::string id = "P" + std::to_string(services["orders"].size() + 1);
        const FakeJSON order = placedOrder(userIDText(), id, *body, printStorageBase);
        services["orders"][id] = order;
        return fakeJSONReply(200, order);
    }
    // This looks at the shape of the path, not the method. A GET of print/limits would end here as
    // an unknown order had it not been answered above.
    const bool orderPath = route.segments.size() == 3 && route.segment(1) == QStringLiteral("print");
    const std::string orderID = route.segment(2).toStdString();
    if (orderPath || route.is("PUT", { "api", "print", "*", "pay" })) {
        // One check for reading, cancelling, changing and paying, so the code below can take the
        // order as present.
        if (!services["orders"].contains(orderID))
            return fakeError(404, "No such order");
        // A reference into services: assignments through it change the stored order.
        FakeJSON& order = services["orders"][orderID];
        if (route.is("GET", { "api", "print", "*" }))
            return fakeJSONReply(200, order);
        if (route.is("DELETE", { "api", "print", "*" })) {
            // The order is marked and kept, so it can still be read and its files still count as
            // named in storePrintFile().
            order["status"] = "cancelled";
            return fakeJSONReply(200, order);
        }
        if (route.is("PUT", { "api", "print", "*" })) {
            if (!isOrderBody(body))
                return fakeError(400, "An order body is required");
            // Replaces the whole order under the same ID: the price is worked out again, the
            // status returns to "pending", and an earlier chargeInfo is gone.
            order = placedOrder(userIDText(), orderID, *body, printStorageBase);
            return fakeJSONReply(200, order);
        }
        if (route.is("PUT", { "api", "print", "*", "pay" })) {
            if (!body || body->value("paymentIntent", false) != true)
                return fakeError(400, "paymentIntent is required");
            // The amount is the stored total, so any discount is already in it. The IDs derive
            // from the order ID, which lets a test predict them: P1 gives ch_P1 and txn_P1.
            const FakeJSON charge { { "amount", order["priceDetail"]["total"] }, { "currency", "usd" },
                { "chargeId", "ch_" + orderID }, { "balanceTxnId", "txn_" + orderID }, { "created", 1700000000123LL },
                { "refunded", false } };
            order["chargeInfo"] = charge;
            // The charge is stored with the order, while the "initial" status belongs to this
            // reply alone; the order keeps its own.
            return fakeJSONReply(200,
                FakeJSON { { "userId", userIDText() }, { "orderId", orderID }, { "chargeInfo", charge },
                    { "status", "initial" }, { "clientSecret", "pi_secret_" + orderID } });
        }
    }
    // Fixed data. The category refers to its template by ID, so "t1" must stay the same in both
    // lists. The template's content is a text holding JSON, not an object.
    if (route.is("GET", { "api", "v1", "templates" }))
        return fakeJSONReply(200,
            FakeJSON { { "categories",
                           FakeJSON::array({ FakeJSON { { "id", "c1" }, { "name", "Daily" },
                               { "description", "Every day" }, { "templates", FakeJSON::array({ "t1" }) } } }) },
                { "templates",
                    FakeJSON::array({ FakeJSON { { "id", "t1" }, { "name", "Gratitude" }, { "content", "{}" },
                        { "symbol", FakeJSON { { "name", "heart" } } }, { "color", "FF8800" },
                        { "image", "" } } }) } });
    // The token expires an hour, 3600000 milliseconds, after the server's present time.
    if (route.is("GET", { "api", "weather", "token" }))
        return fakeJSONReply(200, FakeJSON { { "token", "wk-token" }, { "expires_on", nowMilliseconds() + 3600000 } });
    if (route.is("GET", { "api", "users", "notifications", "feed" })) {
        // Asking contains() first keeps a mere read from adding the key. The two branches make the
        // result a temporary, which the const reference keeps alive to the end of the block.
        const FakeJSON& all = services.contains("notifications") ? services["notifications"] : FakeJSON::array();
        // The cursor is the index of the next item; a missing one reads as 0, the start of the
        // feed.
        const qsizetype start = route.query.queryItemValue(QStringLiteral("cursor")).toLongLong();
        FakeJSON page = FakeJSON::array();
        qsizetype next = start;
        // Pages hold two items at most, so three notifications take two requests: the first
        // returns two with cursor "2" and finished false, the second returns one with cursor "3"
        // and finished true.
        for (; next < qsizetype(all.size()) && next < start + 2; ++next)
            page.push_back(all[size_t(next)]);
        return fakeJSONReply(200,
            FakeJSON { { "notifications", page }, { "finished", next >= qsizetype(all.size()) },
                { "cursor", std::to_string(next) } });
    }
    return std::nullopt;
}

// Claims all paths under "instagram": an unknown one gets 404 here instead of the nullopt that
// would pass it on.
std::optional<QMFakeReply> QMFakeSyncServer::State::instagramRoutes(const FakeRoute& route)
{
    if (route.segment(0) != QStringLiteral("instagram"))
        return std::nullopt;
    const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
    // Builds the list when called, so a route that changes the links and then calls it replies
    // with the new state.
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
        // "good-code" is the one code accepted, so a test can provoke the failure with any other.
        if (route.query.queryItemValue(QStringLiteral("source")) != QStringLiteral("client") || !body
            || body->value("code", "") != "good-code" || !body->contains("stateToken"))
            return fakeError(400, "Instagram authorization failed");
        // The state token serves as the journal ID, which ties the new account to its journal.
        // Linking that journal again replaces the account.
        const std::string journal = (*body)["stateToken"].get<std::string>();
        // The username tells the test whether the client passed includeTags on: "tagged" if it was
        // "true", otherwise "plain".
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
        // The outer key is tested first so that the lookup does not create it.
        if (!services.contains("instagram") || !services["instagram"].contains(journal))
            return fakeError(404, "No such link");
        services["instagram"].erase(journal);
        return fakeJSONReply(200, accounts());
    }
    return fakeError(404, "Not found");
}

// Appends at the end, so the feed's cursors, which are indexes, stay valid for clients in the
// middle of paging.
void QMFakeSyncServer::addNotification(const QByteArray& notificationJSON)
{
    std::lock_guard lock(m_state->mutex);
    m_state->services["notifications"].push_back(FakeJSON::parse(notificationJSON.toStdString()));
}

// Links an account without the authorization exchange and replaces one already linked to the
// journal.
void QMFakeSyncServer::linkInstagramAccount(const QString& journalID, const QString& username)
{
    std::lock_guard lock(m_state->mutex);
    m_state->services["instagram"][journalID.toStdString()]
        = instagramAccount(journalID.toStdString(), username.toStdString());
}

// Accepts a file only at a path that a placed order handed out, so the order must come before its
// uploads.
QMFakeReply QMFakeSyncServer::State::storePrintFile(const QMFakeRequest& request, const QString& objectPath)
{
    const auto refusal = [](int status, const QByteArray& code) {
        return QMFakeReply::bytes(status, "<Error><Code>" + code + "</Code></Error>", "application/xml");
    };
    // The storage takes no credentials; a client that sends them leaks them.
    if (request.hasHeader("Authorization"))
        return refusal(400, "UnexpectedAuthorization");
    if (request.header("x-amz-acl") != "bucket-owner-full-control")
        return refusal(403, "AccessDenied");
    // Goes through the cover and body path of all items in all orders. The match is on the full
    // text, such as "P1/cover-0.pdf", without a leading slash.
    bool named = false;
    if (services.contains("orders"))
        for (const auto& [id, order] : services["orders"].items())
            for (const FakeJSON& item : order.value("items", FakeJSON::array()))
                for (const char* kind : { "coverFile", "bodyFile" })
                    named = named || (item.contains(kind) && item[kind].value("path", "") == objectPath.toStdString());
    if (!named)
        return refusal(403, "AccessDenied");
    // A second upload to the same path replaces the first.
    printFiles.insert(objectPath, request.body);
    return QMFakeReply::bytes(200, {}, "text/plain");
}

QMap<QString, QByteArray> QMFakeSyncServer::printFiles() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->printFiles;
}

// Without an "orders" key the result is nullopt; the test comes first because indexing would add
// the key.
std::optional<QByteArray> QMFakeSyncServer::printOrdersAsStored() const
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->services.contains("orders"))
        return std::nullopt;
    return fakeDump(m_state->services["orders"]);
}

} // namespace testsupport
