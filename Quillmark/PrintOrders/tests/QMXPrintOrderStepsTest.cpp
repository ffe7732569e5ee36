// The print-order window's steps with the fake print service: its limits
// refuse an order outside them before anything is sent, its estimate is
// shown and only a confirmed order is placed, a payment opens the payment
// page in the browser, a change sends the new copies and address (and one
// refused by the limits or the service is undone), and the books of the cart's order can be taken
// out until it is placed, when it leaves the cart.

#include "Quillmark/PrintOrders/QMXChangePrintOrderDialog.h"
#include "Quillmark/PrintOrders/QMXPrintOrderSteps.h"
#include "Quillmark/PrintOrders/QMXPrintOrdersWindow.h"
#include "Quillmark/PrintOrders/tests/PrintOrdersTestSupport.h"

#include "core/model/Model/tests/QMRecordingAppPlatform.h"
#include "core/services/Books/QMBookCart.h"
#include "core/model/Model/QMAppPlatform.h"
#include "core/sync/WebRecords/Print/QMWebPrintRecords.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace print_order_steps_test {

using printorderstest::shownAlert;
using testsupport::QMFakeRequest;

// Adds a window on the fixture's store and client, a look at the requests the fake service
// received, and a wait for alerts. The steps answer later through the event loop, so the tests
// click, wait for an alert or a changed line, and then check the requests.
class QMXPrintOrderStepsTest : public printorderstest::PrintOrdersFixture {
protected:
    // The payment test replaces the shared platform, so each test ends by putting back the one
    // found when the fixture was built.
    ~QMXPrintOrderStepsTest() override { QMAppPlatform::setShared(previousPlatform); }

    // The window has no uploads here, so these tests end at the placed order and no print file is
    // sent. The provider hands out the client already signed in to the fake service.
    std::unique_ptr<QMXPrintOrdersWindow> window()
    {
        auto made = std::make_unique<QMXPrintOrdersWindow>(
            store.mainContext(), [this] { return device.client; }, nullptr);
        made->show();
        return made;
    }

    // The path must match exactly and without its query: "/api/print" counts placed orders and
    // leaves out "/api/print/limits" and "/api/print/price", which begin alike.
    QList<QMFakeRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<QMFakeRequest> found;
        for (const QMFakeRequest& request : server.requests()) {
            if (request.method == method && request.path == path)
                found.append(request);
        }
        return found;
    }

    // Gives null after 30 seconds without the alert, having marked the test as failed. Callers
    // therefore check the pointer before they use it.
    static platform::Alert* waitForAlert(const QString& name)
    {
        platform::Alert* alert = nullptr;
        // The single = is meant: each poll stores what it found, and a pointer that is not null
        // ends the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (alert = shownAlert(name)); }, 30000)) << name.toStdString();
        return alert;
    }

    const std::shared_ptr<QMAppPlatformSupport> previousPlatform = QMAppPlatform::shared();
};

TEST_F(QMXPrintOrderStepsTest, the_service_limits_refuse_an_order_outside_them_and_nothing_is_sent)
{
    // The fake service prints at most 480 pages and 10 copies, and ships to
    // US and CA.
    struct Case {
        // One order outside the limits: change breaks a single limit, undo mends it again, and
        // told is the sentence the user must read.
        const char* what;
        std::function<void(QMBookOrder&)> change;
        std::function<void(QMBookOrder&)> undo;
        const char* told;
    };
    const QList<Case> cases {
        { "a book longer than the service prints",
            [](QMBookOrder& order) { order.sortedBooks().back()->setPageCountValue(500); },
            [](QMBookOrder& order) { order.sortedBooks().back()->setPageCountValue(40); },
            "has 500 pages; the print service prints books of at most 480 pages." },
        { "more copies than it makes", [](QMBookOrder& order) { order.setQuantityValue(11); },
            [](QMBookOrder& order) { order.setQuantityValue(1); },
            "The print service makes at most 10 copies of an order; this one asks for 11." },
        { "a country it does not ship to",
            [](QMBookOrder& order) { order.setShippingCountryCode(QStringLiteral("NO")); },
            [](QMBookOrder& order) { order.setShippingCountryCode(QStringLiteral("US")); },
            "The print service does not ship to NO; it ships to US, CA." },
    };
    // The draft has one copy and two books of 40 pages, which with the country US lies inside all
    // three limits. Each case then goes past exactly one of them.
    QMBookOrder* order = draftOrder();
    order->setShippingCountryCode(QStringLiteral("US"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*order);
        ASSERT_TRUE(store.mainContext().save().ok());
        // Forgets the requests of the case before, so that the counts below belong to this click
        // alone.
        server.clearRequests();
        auto shown = window();
        QTest::mouseClick(shown->placeButton(), Qt::LeftButton);
        platform::Alert* refused = waitForAlert(QStringLiteral("PrintOrderOutsideLimitsAlert"));
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->messageText(), QStringLiteral("The print service does not take this order."));
        EXPECT_TRUE(refused->informativeText().contains(QString::fromUtf8(c.told)))
            << refused->informativeText().toStdString();
        EXPECT_TRUE(shown->statusLine()->text().contains(QString::fromUtf8(c.told)));
        // The limits are asked for once, and the refusal comes from comparing the order with them.
        // Neither the price nor the order request follows.
        EXPECT_EQ(requestsTo("GET", "/api/print/limits").size(), 1);
        EXPECT_TRUE(requestsTo("GET", "/api/print/price").isEmpty()) << "no price for a refused order";
        EXPECT_TRUE(requestsTo("POST", "/api/print").isEmpty()) << "nothing is ordered";
        EXPECT_TRUE(order->orderNumber().isEmpty());
        EXPECT_TRUE(shown->placeButton()->isEnabled()) << "a mended order can be placed";
        // The alert is closed before the next case; otherwise waitForAlert could find this one
        // again by its name and check the wrong text.
        refused->buttons().at(0)->click();
        // Without this the next case would break two limits at once, such as 500 pages and 11
        // copies. The mended value is saved along with the next change.
        c.undo(*order);
    }
}

TEST_F(QMXPrintOrderStepsTest, the_estimate_is_shown_and_only_a_confirmed_order_is_placed)
{
    QMBookOrder* order = draftOrder();
    order->setShippingCountryCode(QStringLiteral("CA"));
    order->setPromoCode(QStringLiteral("SPRING"));
    ASSERT_TRUE(store.mainContext().save().ok());
    auto shown = window();
    QTest::mouseClick(shown->placeButton(), Qt::LeftButton);
    platform::Alert* confirm = waitForAlert(QStringLiteral("PlacePrintOrderAlert"));
    ASSERT_NE(confirm, nullptr);
    const QList<QMFakeRequest> asked = requestsTo("GET", "/api/print/price");
    ASSERT_EQ(asked.size(), 1);
    const QUrlQuery query(QString::fromLatin1(asked.front().query));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("quantity")), QStringLiteral("1"));
    QStringList pageCounts;
    // The key is repeated, once for each book, and queryItemValue would give just the first, so
    // the pairs are gathered by hand. Full decoding is needed to compare the brackets, which may
    // arrive percent-encoded.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        if (key == QStringLiteral("pageCounts[]"))
            pageCounts.append(value);
    EXPECT_EQ(pageCounts, (QStringList { "40", "40" }));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("shipToCountry")), QStringLiteral("CA"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("promoCode")), QStringLiteral("SPRING"));
    // Two books of 40 pages: 2 × (500 + 16 × 5) = 1160, less 10 % = 1044,
    // and 799 shipping: 1843, as the service reckons it.
    const QString total = QStringLiteral("Estimated total: %1 USD (").arg(QLocale().toString(1843));
    EXPECT_TRUE(confirm->informativeText().contains(total)) << confirm->informativeText().toStdString();
    // Numbers go through QLocale as the window's do, because 1160 is written differently from one
    // locale to another. The 16 pages charged above are the book's 40 less the 24 that are billed
    // in any case.
    for (const QString& part : { QStringLiteral("subtotal %1 USD").arg(QLocale().toString(1160)),
             QStringLiteral("after the discount %1 USD").arg(QLocale().toString(1044)),
             QStringLiteral("shipping 799 USD"), QStringLiteral("discount 10 %"), QStringLiteral("per page 5 USD"),
             QStringLiteral("A book is billed for at least 24 pages.") })
        EXPECT_TRUE(confirm->informativeText().contains(part)) << part.toStdString();
    // The estimate stays readable under the list after the alert is closed.
    EXPECT_TRUE(shown->detailsLine()->text().startsWith(total)) << shown->detailsLine()->text().toStdString();

    // "Don't Place" sends nothing: one it sent late shows in the count of
    // the order's requests once placed.
    QTest::mouseClick(confirm->buttons().at(1), Qt::LeftButton);
    EXPECT_TRUE(requestsTo("POST", "/api/print").isEmpty());
    EXPECT_TRUE(order->orderNumber().isEmpty());
    // Declining must give the button back, since the second round below starts with it.
    ASSERT_TRUE(shown->placeButton()->isEnabled());

    // The second try runs all the steps from the start, so a new alert appears and has to be
    // confirmed on its own.
    QTest::mouseClick(shown->placeButton(), Qt::LeftButton);
    confirm = waitForAlert(QStringLiteral("PlacePrintOrderAlert"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->buttons().at(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !order->orderNumber().isEmpty(); }, 30000))
        << shown->statusLine()->text().toStdString();
    // Counted after both rounds. An order sent by the declined first round would make this 2, even
    // if it reached the service late.
    EXPECT_EQ(requestsTo("POST", "/api/print").size(), 1) << "\"Don't Place\" sent the order";
}

TEST_F(QMXPrintOrderStepsTest, paying_asks_the_service_and_opens_the_payment_page_in_the_browser)
{
    // Records the pages it is asked to open instead of starting a browser. The test keeps its own
    // pointer, so the record can be read even after another platform is set.
    auto platform = std::make_shared<QMRecordingAppPlatform>();
    QMAppPlatform::setShared(platform);
    QMBookOrder* order = nullptr;
    place(order);
    auto shown = window();
    ASSERT_TRUE(shown->payButton()->isEnabled());
    QTest::mouseClick(shown->payButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform->opened.isEmpty(); }, 30000))
        << shown->statusLine()->text().toStdString();

    const QList<QMFakeRequest> paid = requestsTo("PUT", "/api/print/" + order->orderNumber().toUtf8() + "/pay");
    ASSERT_EQ(paid.size(), 1);
    const nlohmann::json body = nlohmann::json::parse(paid.front().body.toStdString());
    // The default false stands for a missing key, so the check fails both when the field is absent
    // and when it is false.
    EXPECT_EQ(body.value("paymentIntent", false), true);
    EXPECT_FALSE(body.value("statementDescriptor", std::string()).empty());
    EXPECT_NE(body.value("description", std::string()).find(order->orderNumber().toStdString()), std::string::npos);

    ASSERT_EQ(platform->opened.size(), 1);
    const QUrl page = platform->opened.front();
    EXPECT_EQ(page.scheme(), QStringLiteral("https"));
    EXPECT_EQ(page.host(), device.client->baseURL().host());
    EXPECT_EQ(page.path(), QStringLiteral("/print/%1/pay").arg(order->orderNumber()));
    // The secret travels in the fragment, which a browser keeps to itself and does not send with
    // its request, unlike a query.
    EXPECT_EQ(page.fragment(), QStringLiteral("client_secret=pi_secret_") + order->orderNumber());
    EXPECT_TRUE(page.query().isEmpty()) << "the secret goes to no server";

    // What the service answered, without its secret.
    const QString details = shown->detailsLine()->text();
    EXPECT_TRUE(details.contains(QStringLiteral("Payment of order %1: initial.").arg(order->orderNumber())))
        << details.toStdString();
    // The order placed here has no promo code, so no discount applies: 1160 for the books and 799
    // for shipping make 1959.
    EXPECT_TRUE(details.contains(QStringLiteral("Charged %1 USD").arg(QLocale().toString(1959))))
        << details.toStdString();
    // Both lines stay on the screen, so neither may show any part of the secret that the payment
    // page was opened with.
    for (const QLabel* line : { shown->detailsLine(), shown->statusLine() })
        EXPECT_FALSE(line->text().contains(QStringLiteral("pi_secret"))) << line->text().toStdString();

    // The charge comes back with the order's status, beside its price.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->statusButton()->isEnabled(); }, 5000));
    // The detail line still shows the payment's answer at this point. The wait below therefore
    // looks for the text to begin with the estimate, which shows that the status reply has
    // replaced it.
    QTest::mouseClick(shown->statusButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shown->detailsLine()->text().startsWith(QStringLiteral("Estimated total")); }, 30000))
        << shown->detailsLine()->text().toStdString();
    EXPECT_TRUE(shown->detailsLine()->text().contains(QStringLiteral("Charged %1 USD").arg(QLocale().toString(1959))))
        << shown->detailsLine()->text().toStdString();

    // Without a browser the user is told.
    QMAppPlatform::setShared(nullptr);
    // The status call may still be in flight for this order, and a click on a disabled button
    // would do nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->payButton()->isEnabled(); }, 5000));
    QTest::mouseClick(shown->payButton(), Qt::LeftButton);
    // The local variable named platform does not get in the way here: before :: the language looks
    // up namespaces and types, not variables.
    platform::Alert* failed = waitForAlert(QStringLiteral("PrintOrderFailedAlert"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->messageText(), QStringLiteral("The payment page could not be opened."));
    // Still the one page from the first payment; the recorder was no longer the shared platform at
    // the second.
    EXPECT_EQ(platform->opened.size(), 1);
}

TEST_F(QMXPrintOrderStepsTest, a_change_sends_the_new_copies_and_address_and_a_refused_one_is_undone)
{
    QMBookOrder* order = nullptr;
    place(order);
    // place() gives the order just a name. The change form also wants street, city, postal code
    // and a country, and CA is one the service ships to.
    order->setShippingAddr1(QStringLiteral("1 Fence Lane"));
    order->setShippingCity(QStringLiteral("Bergen"));
    order->setShippingPostalCode(QStringLiteral("5003"));
    order->setShippingCountryCode(QStringLiteral("CA"));
    ASSERT_TRUE(store.mainContext().save().ok());
    const QByteArray orderPath = "/api/print/" + order->orderNumber().toUtf8();
    auto shown = window();
    // Opens the form, enters copies and city, and saves. The empty message line shows that the
    // form itself took the entries; the service's answer comes later, so each caller waits for its
    // own sign of success or refusal.
    const auto change = [&](int copies, const QString& city) {
        QTest::mouseClick(shown->changeButton(), Qt::LeftButton);
        auto* dialog = shown->findChild<QMXChangePrintOrderDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return;
        EXPECT_EQ(dialog->field("shippingName")->text(), QStringLiteral("Ada Writer"))
            << "the form starts from the order";
        dialog->copies()->setValue(copies);
        dialog->field("shippingCity")->setText(city);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->messageLine()->text().isEmpty()) << dialog->messageLine()->text().toStdString();
    };

    change(3, QStringLiteral("Tromsø"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shown->statusLine()->text().contains(QStringLiteral("is changed")); }, 30000))
        << shown->statusLine()->text().toStdString();
    const QList<QMFakeRequest> sent = requestsTo("PUT", orderPath);
    ASSERT_EQ(sent.size(), 1);
    const nlohmann::json body = nlohmann::json::parse(sent.front().body.toStdString());
    EXPECT_EQ(body.value("quantity", 0), 3);
    EXPECT_EQ(body.value("shippingCity", std::string()), "Tromsø");
    EXPECT_EQ(body.value("shippingName", std::string()), "Ada Writer");
    // Unchanged parts are sent too: the books' digests go along in uuid order, so they still match
    // the service's items.
    EXPECT_EQ(body["bodyMd5"], (nlohmann::json { "body-A1", "body-B2" }));
    EXPECT_FALSE(store.mainContext().hasChanges()) << "the change is saved";
    EXPECT_EQ(order->quantityValue(), 3);
    // Just the plain letters are searched for, since the ø may be stored as UTF-8 or as an escape.
    EXPECT_TRUE(server.printOrdersAsStored().value_or(QByteArray()).contains("Troms"))
        << "the service keeps the change";

    // A refused change leaves the order as the service has it.
    server.failNextRequests(orderPath, 1, 500);
    change(5, QStringLiteral("Oslo"));
    platform::Alert* failed = waitForAlert(QStringLiteral("PrintOrderFailedAlert"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->messageText(), QStringLiteral("The order could not be changed."));
    // The form had already put 5 copies and Oslo into the order when the service answered 500.
    // Both must be back at the last accepted values, 3 and Tromsø, or the window would show
    // something that is never printed.
    EXPECT_EQ(order->quantityValue(), 3);
    EXPECT_EQ(order->shippingCity(), QStringLiteral("Tromsø"));
    // Closed so that it neither covers the window nor is taken for a later alert of the same name.
    QTest::mouseClick(failed->buttons().at(0), Qt::LeftButton);

    // A change past the service's limits is refused before it is sent.
    server.clearRequests();
    // The order is busy until the refused call is finished, and the button stays disabled that
    // long.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->changeButton()->isEnabled(); }, 5000));
    // One more than the 10 copies the service takes. The form accepts the number; the refusal
    // comes from the service's limits, and the order is put back here as well although no change
    // was sent.
    change(11, QStringLiteral("Oslo"));
    platform::Alert* refused = waitForAlert(QStringLiteral("PrintOrderOutsideLimitsAlert"));
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->informativeText().contains(QStringLiteral("at most 10 copies")))
        << refused->informativeText().toStdString();
    EXPECT_TRUE(requestsTo("PUT", orderPath).isEmpty());
    EXPECT_EQ(order->quantityValue(), 3);
    EXPECT_EQ(order->shippingCity(), QStringLiteral("Tromsø"));

    // Books being printed, shipped or cancelled keep their order.
    for (const char* status : { "printing", "shipped", "cancelled" }) {
        order->setStatus(QString::fromLatin1(status));
        // The status is set behind the window's back, so the buttons follow it after a reload.
        shown->reload();
        EXPECT_FALSE(shown->changeButton()->isEnabled()) << status;
    }
    // A charged order can still be changed: the payment alone does not lock it, the start of
    // printing does.
    order->setStatus(QStringLiteral("charged"));
    shown->reload();
    EXPECT_TRUE(shown->changeButton()->isEnabled());
}

TEST_F(QMXPrintOrderStepsTest, books_of_the_cart_order_can_be_taken_out_until_it_is_placed_and_leaves_the_cart)
{
    QMBookCart* cart = QMBookCart::mainCartInContext(store.mainContext());
    // The cart makes its order with the first book, and the further ones join it. Added as B2, A1,
    // C3, they are listed as A1, B2, C3.
    cart->addBook(book(QStringLiteral("B2")));
    cart->addBook(book(QStringLiteral("A1")));
    cart->addBook(book(QStringLiteral("C3")));
    QMBookOrder* order = cart->bookOrder();
    ASSERT_NE(order, nullptr);
    order->setShippingName(QStringLiteral("Ada Writer"));
    order->setQuantityValue(1);
    ASSERT_TRUE(store.mainContext().save().ok());

    auto shown = window();
    QTreeWidgetItem* row = shown->list()->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isExpanded()) << "the books of the order being put together are shown";
    ASSERT_EQ(row->childCount(), 3);
    EXPECT_FALSE(shown->removeBookButton()->isEnabled()) << "the order row names no book";
    // Child 1 is the second book by uuid, B2. The removal must hit the book of the chosen row and
    // not the one that was added second, A1.
    shown->list()->setCurrentItem(row->child(1));
    ASSERT_TRUE(shown->removeBookButton()->isEnabled());
    QTest::mouseClick(shown->removeBookButton(), Qt::LeftButton);
    QStringList kept;
    for (QMBook* each : order->sortedBooks())
        kept.append(each->uuid());
    EXPECT_EQ(kept, (QStringList { "A1", "C3" }));
    EXPECT_FALSE(store.mainContext().hasChanges()) << "the removal is saved";
    // Column 1 shows the number of books, now 2 instead of 3.
    EXPECT_EQ(shown->list()->topLevelItem(0)->text(1), QStringLiteral("2"));

    shown->list()->setCurrentItem(shown->list()->topLevelItem(0));
    QTest::mouseClick(shown->placeButton(), Qt::LeftButton);
    platform::Alert* confirm = waitForAlert(QStringLiteral("PlacePrintOrderAlert"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->buttons().at(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !order->orderNumber().isEmpty(); }, 30000))
        << shown->statusLine()->text().toStdString();
    // value(0) gives an empty request if none was sent, where front() would not be allowed on an
    // empty list. Parsing the empty body then throws, and the test fails with that.
    const nlohmann::json placed = nlohmann::json::parse(requestsTo("POST", "/api/print").value(0).body.toStdString());
    EXPECT_EQ(placed["bodyMd5"], (nlohmann::json { "body-A1", "body-C3" })) << "the removed book is not printed";
    // The cart lets go of the order as soon as it has a number. Kept there, a further book would
    // join an order that the service has already taken.
    EXPECT_EQ(cart->bookOrder(), nullptr) << "the next book starts a new order";
    // The cart object itself stays and is used again; just its order is gone.
    EXPECT_EQ(QMBookCart::mainCartInContext(store.mainContext()), cart);
    EXPECT_FALSE(store.mainContext().hasChanges());

    // A placed order's books stay.
    QTreeWidgetItem* placedRow = shown->list()->topLevelItem(0);
    // The placed order still lists its books, so a book row can be chosen. That the button stays
    // disabled is then due to the order's state and not to a missing choice.
    ASSERT_GT(placedRow->childCount(), 0);
    shown->list()->setCurrentItem(placedRow->child(0));
    EXPECT_FALSE(shown->removeBookButton()->isEnabled());
}

TEST(QMXPrintOrderPaymentPageTest, the_page_lies_below_the_service_and_keeps_order_and_secret_in_their_places)
{
    // One address to build: the service's base URL, the order number and the secret, with page as
    // the expected result. A case without a page must be refused.
    struct Case {
        const char* service;
        const char* orderID;
        const char* secret;
        std::optional<const char*> page;
    };
    // The path is added below the service's own, with or without a slash at its end, and a query
    // of the base URL is dropped. In "../admin" the slash becomes %2F, so the dots cannot climb
    // out of /print/. In "a&b#c" the & and # are encoded, so the secret stays one value of the
    // fragment.
    const QList<Case> cases {
        { "https://print.example/", "P1", "s1", "https://print.example/print/P1/pay#client_secret=s1" },
        { "https://print.example/base/", "P1", "s1", "https://print.example/base/print/P1/pay#client_secret=s1" },
        { "https://print.example/base?token=x", "P1", "s1",
            "https://print.example/base/print/P1/pay#client_secret=s1" },
        // An order number from the network stays one path segment.
        { "https://print.example", "../admin", "s1", "https://print.example/print/..%2Fadmin/pay#client_secret=s1" },
        { "https://print.example", "P1", "a&b#c", "https://print.example/print/P1/pay#client_secret=a%26b%23c" },
        // The secret goes over no plain connection, and there is nothing
        // to pay without an order and a secret.
        { "http://print.example", "P1", "s1", std::nullopt },
        { "https://print.example", "", "s1", std::nullopt },
        { "https://print.example", "P1", "", std::nullopt },
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> page = QMXPrintOrderSteps::paymentPage(
            QUrl(QString::fromLatin1(c.service)), QString::fromLatin1(c.orderID), QString::fromLatin1(c.secret));
        if (!c.page) {
            EXPECT_FALSE(page) << c.service << " " << c.orderID << " " << c.secret;
            continue;
        }
        ASSERT_TRUE(page) << c.service << " " << c.orderID << " " << c.secret;
        // Compared fully encoded, because the default form of toString may decode some characters
        // and so hide a missing or doubled encoding.
        EXPECT_EQ(page->toString(QUrl::FullyEncoded), QString::fromLatin1(*c.page));
    }
}

// What the window says of a quote and a charge holds what the service sent,
// no more: an absent figure is left out, never shown as 0.
TEST(QMXPrintOrderStepsTextTest, quotes_and_charges_name_only_the_figures_the_service_sent)
{
    struct Case {
        const char* json;
        const char* told;
    };
    // The last quote shows two rules at once: the discounted shipping of 100 is named instead of
    // the 300, and a sales tax of 0 is named because it was sent. In the one before, the null tax
    // is left out, "eur" becomes EUR, and the two false options add nothing.
    const QList<Case> quotes {
        { "{}", "The print service named no total." },
        { R"({"total": 900})", "Estimated total: 900." },
        { R"({"total": 900, "salesTax": null, "parameters": {"currency": "eur", "isHardcover": false, "isColorContent": false}})",
            "Estimated total: 900 EUR." },
        { R"({"total": 900, "salesTax": 0, "discountedShipping": 100, "calculation": {"shipping": 300, "subtotal": 800}})",
            "Estimated total: 900 (subtotal 800, shipping 100, sales tax 0)." },
    };
    for (const Case& c : quotes) {
        // The figures go through the real decoder, so absent and null fields reach the text the
        // way they would from the service.
        const QMResult<QMWebPrintPrice> price
            = QMJSONDecoder::basaltRecordDecoder().decode<QMWebPrintPrice>(QByteArray(c.json));
        ASSERT_TRUE(price.ok()) << c.json;
        EXPECT_EQ(QMXPrintOrderSteps::estimate(*price), QString::fromUtf8(c.told)) << c.json;
    }
    // A charge without an amount is still told as a charge, with no figure. For the second, 959
    // and "usd" become "959 USD", and a sentence on the refund follows.
    const QList<Case> charges {
        { R"({"refunded": false})", "Charged." },
        { R"({"amount": 959, "currency": "usd", "refunded": true})", "Charged 959 USD. The charge was refunded." },
    };
    for (const Case& c : charges) {
        const QMResult<QMWebPrintChargeInfo> charge
            = QMJSONDecoder::basaltRecordDecoder().decode<QMWebPrintChargeInfo>(QByteArray(c.json));
        ASSERT_TRUE(charge.ok()) << c.json;
        EXPECT_EQ(QMXPrintOrderSteps::charge(*charge), QString::fromUtf8(c.told)) << c.json;
    }
    // The reply has a secret but no status. The text must say that the status is missing, and the
    // exact comparison also shows that the secret is not in it.
    QMWebPrintOrderConfirmation reply;
    reply.orderId = QStringLiteral("P4");
    reply.clientSecret = QStringLiteral("pi_secret_P4");
    EXPECT_EQ(QMXPrintOrderSteps::confirmation(reply), QStringLiteral("Payment of order P4: no status given."));
}

} // namespace print_order_steps_test
