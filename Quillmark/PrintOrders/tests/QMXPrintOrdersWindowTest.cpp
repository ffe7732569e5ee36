// The print-order window against the fake print service: a draft order is
// placed with a click, its files reach the storage after the window has
// gone, the status is read back into the order, and a cancel asks first.

#include "Quillmark/PrintOrders/QMXNewPrintOrderDialog.h"
#include "Quillmark/PrintOrders/QMXPrintOrdersWindow.h"
#include "Quillmark/PrintOrders/tests/PrintOrdersTestSupport.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/Alert.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

namespace print_orders_window_test {

// Clicks through the print-order window inside the test process and compares what the window
// shows, what the order object holds and what the fake server received. The fixture supplies the
// store, the client, the server and the upload worker; each test builds its window from these.
// Placing and cancelling go through alerts found by object name, where button 0 goes ahead and
// button 1 of the cancel alert keeps the order. Results arrive through the event loop, so tests
// wait for a state instead of reading it straight after the click.
class QMXPrintOrdersWindowTest : public printorderstest::PrintOrdersFixture {
protected:
    // The caller keeps ownership of the worker, which has to outlive the window. The client
    // function captures the fixture, so the window must not outlive that either.
    std::unique_ptr<QMXPrintOrdersWindow> window(QMXPrintFileUploads* worker)
    {
        auto made = std::make_unique<QMXPrintOrdersWindow>(
            store.mainContext(), [this] { return device.client; }, worker);
        made->show();
        return made;
    }

    static QStringList row(const QTreeWidget* list, int index)
    {
        QStringList cells;
        const QTreeWidgetItem* item = list->topLevelItem(index);
        // An index past the end gives a null item, which stops the loop at once; the empty list
        // then fails the comparison instead of crashing.
        for (int column = 0; item && column < item->columnCount(); ++column)
            cells.append(item->text(column));
        return cells;
    }

    static platform::Alert* shownAlert(const QString& name)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* alert = qobject_cast<platform::Alert*>(widget);
                alert && alert->isVisible() && alert->objectName() == name)
                return alert;
        }
        // An alert that sits inside another window is not a top-level widget, so this second pass
        // looks through the rest. Asking for visibility keeps a dismissed alert from being taken
        // for a new one.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* alert = qobject_cast<platform::Alert*>(widget);
                alert && alert->isVisible() && alert->objectName() == name)
                return alert;
        }
        return nullptr;
    }
};

TEST_F(QMXPrintOrdersWindowTest, placing_an_order_numbers_it_and_its_files_upload_after_the_window_closed)
{
    QMBookOrder* order = draftOrder();
    auto worker = uploads();
    // The spy counts only what is emitted after it is made, so it has to exist before the order is
    // placed.
    QSignalSpy finished(worker.get(), &QMXPrintFileUploads::finished);
    auto shown = window(worker.get());
    EXPECT_EQ(row(shown->list(), 0), (QStringList { "Not placed", "2", "draft", "" }));
    EXPECT_TRUE(shown->placeButton()->isEnabled());
    EXPECT_FALSE(shown->statusButton()->isEnabled()) << "an order without a number has no status to read";
    EXPECT_FALSE(shown->cancelButton()->isEnabled());

    QTest::mouseClick(shown->placeButton(), Qt::LeftButton);
    EXPECT_FALSE(shown->placeButton()->isEnabled()) << "not sent twice";
    platform::Alert* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = shownAlert(QStringLiteral("PlacePrintOrderAlert"))); }, 30000));
    QTest::mouseClick(confirm->buttons().at(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !order->orderNumber().isEmpty(); }, 30000));
    EXPECT_TRUE(order->orderPlaced().isValid());
    EXPECT_FALSE(shown->placeButton()->isEnabled());
    EXPECT_TRUE(shown->cancelButton()->isEnabled());
    // The window goes; the uploads do not.
    shown.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    EXPECT_EQ(server.printFiles().size(), 4);
    EXPECT_EQ(order->status(), QStringLiteral("uploaded"));

    // A fresh window knows nothing of the click, so the number and "uploaded" in its row must come
    // from the order itself.
    auto again = window(worker.get());
    EXPECT_EQ(row(again->list(), 0), (QStringList { order->orderNumber(), "2", "uploaded", "" }));
}

TEST_F(QMXPrintOrdersWindowTest, the_status_is_read_into_the_order_and_a_cancel_asks_first)
{
    QMBookOrder* order = nullptr;
    place(order);
    // Set by hand so that the later "pending" can only come from reading the status.
    order->setStatus(QStringLiteral("uploaded"));
    auto worker = uploads();
    auto shown = window(worker.get());
    QTest::mouseClick(shown->statusButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order->status() == QStringLiteral("pending"); }, 30000))
        << order->status().toStdString();
    EXPECT_EQ(row(shown->list(), 0).value(2), QStringLiteral("pending"));

    // "Keep Order" changes nothing.
    QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
    platform::Alert* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = shownAlert(QStringLiteral("CancelPrintOrderAlert"))); }, 5000));
    // Counted once the alert is up and before the answer, so earlier requests do not blur the
    // comparison.
    const int requestsBefore = server.requestCount();
    QTest::mouseClick(confirm->buttons().at(1), Qt::LeftButton);
    // A request sent anyway leaves no other sign.
    testsupport::letTimePass(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requestCount(), requestsBefore);
    EXPECT_EQ(order->status(), QStringLiteral("pending"));

    QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = shownAlert(QStringLiteral("CancelPrintOrderAlert"))); }, 5000));
    QTest::mouseClick(confirm->buttons().at(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order->status() == QStringLiteral("cancelled"); }, 30000))
        << order->status().toStdString();
    EXPECT_FALSE(shown->cancelButton()->isEnabled()) << "a cancelled order is not cancelled again";
}

TEST_F(QMXPrintOrdersWindowTest, a_refused_order_is_told_and_stays_a_draft)
{
    QMBookOrder* order = draftOrder();
    // One failure is planned. The test still expects the estimate alert, so the failure has to hit
    // the request that follows its confirmation.
    server.failNextRequests("/api/print", 1, 500);
    auto worker = uploads();
    auto shown = window(worker.get());
    QTest::mouseClick(shown->placeButton(), Qt::LeftButton);
    platform::Alert* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = shownAlert(QStringLiteral("PlacePrintOrderAlert"))); }, 30000));
    QTest::mouseClick(alert->buttons().at(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = shownAlert(QStringLiteral("PrintOrderFailedAlert"))); }, 30000));
    EXPECT_EQ(alert->messageText(), QStringLiteral("The order could not be placed."));
    EXPECT_TRUE(order->orderNumber().isEmpty());
    EXPECT_TRUE(shown->placeButton()->isEnabled()) << "it can be placed again";
    // Nothing queued and nothing received: files may join the queue only once the service has
    // accepted the order.
    EXPECT_TRUE(worker->pending().isEmpty());
    EXPECT_TRUE(server.printFiles().isEmpty());
}

TEST_F(QMXPrintOrdersWindowTest, a_new_order_takes_the_page_limit_the_print_service_names)
{
    auto shown = window(nullptr);
    QTest::mouseClick(shown->addBookButton(), Qt::LeftButton);
    // Looked up without a wait, so the click must return with the dialog already a child of the
    // window.
    auto* dialog = shown->findChild<QMXNewPrintOrderDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The fake service's limits say 480 pages.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->maxPageCount() == 480; }, 30000))
        << dialog->maxPageCount().value_or(-1);
    dialog->reject();
}

} // namespace print_orders_window_test
