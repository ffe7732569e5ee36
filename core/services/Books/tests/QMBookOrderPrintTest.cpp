// The order body made from a book order, and the print-order calls for a
// book order against the fake sync server.

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookOrder.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/sync/WebRecords/Print/QMWebPrintRecords.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>

namespace book_order_print_test {

using fake_sync_server_test::await;
using fake_sync_server_test::Device;
using testsupport::QMFakeSyncServer;

class QMBookOrderPrintTest : public ::testing::Test {
protected:
    // A missing page count is left unset instead of stored as zero, and a null string stands for a
    // missing digest. The incomplete books below depend on both. The caller has to add the book to
    // an order.
    QMBook* book(const QString& uuid, std::optional<int> pages, const QString& cover, const QString& body)
    {
        QMBook* made = QMBook::insertInManagedObjectContext(&context());
        made->setUuid(uuid);
        if (pages)
            made->setPageCountValue(*pages);
        made->setCoverMD5(cover);
        made->setBodyMD5(body);
        return made;
    }
    // Fills just a few of the shipping fields, so the body made from this order also shows what
    // happens to the ones left out.
    QMBookOrder* order()
    {
        QMBookOrder* made = QMBookOrder::insertInManagedObjectContext(&context());
        made->setShippingName(QStringLiteral("Ada Writer"));
        made->setShippingCountryCode(QStringLiteral("NO"));
        made->setPhone(QStringLiteral("+4799999999"));
        made->setQuantityValue(2);
        made->setColorContentValue(true);
        return made;
    }
    // Parsing the encoded bytes makes the comparison independent of key order and spacing. If
    // encoding fails, the check is recorded as failed and a null value is returned, so the caller
    // can go on without opening an empty result.
    nlohmann::json encoded(const QMWebPrintOrderParameters& parameters)
    {
        const QMResult<QByteArray> bytes = QMJSONEncoder::basaltRecordEncoder().encode(parameters);
        EXPECT_TRUE(bytes);
        return bytes ? nlohmann::json::parse(bytes->toStdString()) : nlohmann::json();
    }

    QMTestStore store;
    QMManagedObjectContext& context() { return store.mainContext(); }
};

TEST_F(QMBookOrderPrintTest, the_body_lists_the_books_in_uuid_order_and_leaves_out_what_the_order_lacks)
{
    QMBookOrder* made = order();
    // B2 is added before A1, but the body must start with A1. The digests and page counts are
    // parallel lists, so they need the same order: position 0 holds cover-a, body-a and 120.
    made->addBooksObject(book(QStringLiteral("B2"), 200, QStringLiteral("cover-b"), QStringLiteral("body-b")));
    made->addBooksObject(book(QStringLiteral("A1"), 120, QStringLiteral("cover-a"), QStringLiteral("body-a")));
    const std::optional<QMWebPrintOrderParameters> parameters = QMWebPrintOrderParameters::make(*made);
    ASSERT_TRUE(parameters);
    EXPECT_EQ(encoded(*parameters), nlohmann::json::parse(R"({"coverMd5":["cover-a","cover-b"],
        "bodyMd5":["body-a","body-b"],"shippingName":"Ada Writer","shippingCountryCode":"NO",
        "shippingPhone":"+4799999999","quantity":2,"isColorContent":true,"pageCount":[120,200],"isHardcover":false})"));

    // Even an order without books has a body. Lists are written empty, and the quantity and both
    // flags appear as 0 and false, while missing texts are left out altogether.
    QMBookOrder* empty = QMBookOrder::insertInManagedObjectContext(&context());
    const std::optional<QMWebPrintOrderParameters> none = QMWebPrintOrderParameters::make(*empty);
    ASSERT_TRUE(none);
    EXPECT_EQ(encoded(*none), nlohmann::json::parse(R"({"coverMd5":[],"bodyMd5":[],"quantity":0,
        "isColorContent":false,"pageCount":[],"isHardcover":false})"));
}

TEST_F(QMBookOrderPrintTest, an_incomplete_book_gives_no_body_and_one_line_naming_it)
{
    struct Case {
        const char* name;
        std::optional<int> pages;
        QString cover;
        QString body;
        const char* logged;
    };
    // In the logged line a missing page count appears as -1 and a missing digest as (null), so the
    // message shows which part the book lacks.
    const std::vector<Case> cases = {
        { "no page count", std::nullopt, "c", "b", "Page count: -1,\n    coverMD5: c,\n    bodyMD5: b,\n    uuid: B9" },
        { "no cover digest", 10, QString(), "b",
            "Page count: 10,\n    coverMD5: (null),\n    bodyMD5: b,\n    uuid: B9" },
        { "no body digest", 10, "c", QString(),
            "Page count: 10,\n    coverMD5: c,\n    bodyMD5: (null),\n    uuid: B9" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so each row sees its own messages and the count of one line
        // holds for every case.
        storeside::LogCapture log;
        QMBookOrder* made = order();
        made->setOrderNumber(QStringLiteral("P7"));
        // A complete book stands beside the incomplete one. A single bad book is enough to refuse
        // the whole body, and the logged line must name B9, not A1.
        made->addBooksObject(book(QStringLiteral("A1"), 100, QStringLiteral("c"), QStringLiteral("b")));
        made->addBooksObject(book(QStringLiteral("B9"), c.pages, c.cover, c.body));
        EXPECT_FALSE(QMWebPrintOrderParameters::make(*made));
        const QStringList lines = log.messages();
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.first(), QStringLiteral("Error with book in order: P7.\n    ") + QString::fromUtf8(c.logged));
    }
}

TEST_F(QMBookOrderPrintTest, book_order_calls_use_its_number_and_body_and_refuse_what_is_missing)
{
    // Declared before the device that is built on it, so it is destroyed after the device.
    QMFakeSyncServer server;
    Device device { server };
    QMWebClient& client = *device.client;
    using Outcome = std::pair<std::optional<QMWebPrintOrder>, std::optional<QMError>>;
    // Turns a call that answers through a completion into one that waits for its outcome. The
    // promise lives in this function and the completion refers to it, so the wait has to happen
    // before returning. If no answer arrives, the outcome holds an error with code -1, so the
    // tests fail with a message.
    const auto run = [](const std::function<void(QMWebClient::PrintOrderCompletion)>& call) {
        std::promise<Outcome> promise;
        call([&promise](std::optional<QMWebPrintOrder> order, std::optional<QMError> error) {
            promise.set_value({ std::move(order), std::move(error) });
        });
        std::future<Outcome> future = promise.get_future();
        return await(future).value_or(Outcome { std::nullopt, QMError::fromRecord(QStringLiteral("test"), -1) });
    };

    QMBookOrder* made = order();
    made->addBooksObject(book(QStringLiteral("A1"), 120, QStringLiteral("c"), QStringLiteral("b")));
    const Outcome placed = run([&](auto done) { client.start(*made, done); });
    ASSERT_TRUE(placed.first) << (placed.second ? placed.second->description().toStdString() : "");
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/print"));
    EXPECT_EQ(nlohmann::json::parse(server.requests().last().body.toStdString())["pageCount"],
        nlohmann::json::array({ 120 }));
    // The test stores the number from the reply in the order itself. The status call then builds
    // its path from it, giving /api/print/P1.
    made->setOrderNumber(*placed.first->orderId);

    const Outcome status = run([&](auto done) { client.status(*made, done); });
    ASSERT_TRUE(status.first);
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/print/P1"));
    const Outcome updated = run([&](auto done) { client.update(*made, done); });
    ASSERT_TRUE(updated.first);
    EXPECT_EQ(server.requests().last().method, QByteArray("PUT"));
    EXPECT_FALSE(server.requests().last().body.isEmpty());

    // An order whose body cannot be made is neither placed nor changed;
    // one without a number is not looked up.
    made->addBooksObject(book(QStringLiteral("B2"), std::nullopt, QStringLiteral("c"), QStringLiteral("b")));
    // Counted after the last call that should succeed. The comparison at the end proves that none
    // of the refused calls below reached the server.
    const int sent = server.requestCount();
    for (const auto& [name, call] :
        std::vector<std::pair<const char*, std::function<void(QMWebClient::PrintOrderCompletion)>>> {
            { "start", [&](auto done) { client.start(*made, done); } },
            { "update", [&](auto done) { client.update(*made, done); } } }) {
        SCOPED_TRACE(name);
        const Outcome refused = run(call);
        EXPECT_FALSE(refused.first);
        ASSERT_TRUE(refused.second);
        // Both calls need a body, and the added book without a page count makes that impossible.
        // The code tells this apart from a missing order number, which gives the unsupported URL
        // error.
        EXPECT_EQ(refused.second->code(), QMWebClientErrorPrintOrderIncomplete);
    }
    QMBookOrder* unnumbered = order();
    const Outcome cancelled = run([&](auto done) { client.cancel(*unnumbered, done); });
    ASSERT_TRUE(cancelled.second);
    EXPECT_EQ(cancelled.second->code(), QMURLErrorUnsupportedURL);
    // This call answers with a single result instead of an order and an error, so it cannot go
    // through the helper and gets its own promise.
    std::promise<QMResult<QMWebPrintOrderConfirmation>> paid;
    client.fetchPaymentIntent(*unnumbered, QStringLiteral("QUILLMARK"), QStringLiteral("Book"),
        [&paid](QMResult<QMWebPrintOrderConfirmation> result) { paid.set_value(std::move(result)); });
    std::future<QMResult<QMWebPrintOrderConfirmation>> payment = paid.get_future();
    const std::optional<QMResult<QMWebPrintOrderConfirmation>> refusedPayment = await(payment);
    // There are two layers to check: the optional says whether an answer came at all, and the
    // result inside it says whether the call succeeded.
    ASSERT_TRUE(refusedPayment);
    ASSERT_FALSE(*refusedPayment);
    EXPECT_EQ(refusedPayment->error().code(), QMURLErrorUnsupportedURL);
    EXPECT_EQ(server.requestCount(), sent);
}

} // namespace book_order_print_test
