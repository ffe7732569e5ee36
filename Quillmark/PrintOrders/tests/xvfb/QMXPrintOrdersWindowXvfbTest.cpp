// The print-order window on an X server against the fake print service,
// driven with real clicks and keys: Place Order numbers the order, Escape
// closes the window while its files are still going, and they arrive all
// the same; Cancel Order… asks, Return cancels, and the order keeps it.
// The pictures go to docs/screenshots/print-orders/.

#include "Quillmark/PrintOrders/QMXPrintOrdersWindow.h"
#include "Quillmark/PrintOrders/tests/PrintOrdersTestSupport.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "platform/ui/Alert.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

namespace print_orders_window_xvfb_test {

using namespace platform::uitest;

class PrintOrdersWindowXvfb : public printorderstest::PrintOrdersFixture { };

platform::Alert* shownAlert(const QString& name)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* alert = qobject_cast<platform::Alert*>(widget); alert && alert->isVisible() && alert->objectName() == name)
            return alert;
    }
    return nullptr;
}

TEST_F(PrintOrdersWindowXvfb, an_order_placed_with_a_click_uploads_after_the_window_closed_and_cancels_after_asking)
{
    QM_REQUIRE_XVFB();
    QMBookOrder* order = draftOrder();
    auto worker = uploads();
    QSignalSpy finished(worker.get(), &QMXPrintFileUploads::finished);
    auto* window = new QMXPrintOrdersWindow(store.mainContext(), [this] { return device.client; }, worker.get());
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMXPrintOrdersWindow> shown(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::qWait(300);
    const Screenshot draft = screenshotOfWindow(window, QStringLiteral("print-orders"), QStringLiteral("draft"));
    EXPECT_TRUE(draft.ok()) << draft.problem.toStdString();

    ASSERT_TRUE(journalwindowtest::clickOn(window->placeButton()));
    ASSERT_TRUE(waitUntil([&] { return !order->orderNumber().isEmpty(); }, 30000)) << "the click placed nothing";
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return shown.isNull(); }, 10000)) << "Escape did not close the window";
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 30000)) << "the files stopped with the window";
    EXPECT_EQ(server.printFiles().size(), 4);
    EXPECT_EQ(order->status(), QStringLiteral("uploaded"));

    window = new QMXPrintOrdersWindow(store.mainContext(), [this] { return device.client; }, worker.get());
    window->setAttribute(Qt::WA_DeleteOnClose);
    shown = window;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(window->list()->topLevelItem(0)->text(2), QStringLiteral("uploaded"));
    ASSERT_TRUE(journalwindowtest::clickOn(window->cancelButton()));
    platform::Alert* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = shownAlert(QStringLiteral("CancelPrintOrderAlert"))); }, 10000));
    QTest::qWait(300);
    const Screenshot asking = screenshotOfWindow(window, QStringLiteral("print-orders"), QStringLiteral("cancel"));
    EXPECT_TRUE(asking.ok()) << asking.problem.toStdString();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return order->status() == QStringLiteral("cancelled"); }, 30000)) << order->status().toStdString();

    // What lasts: the order as the store keeps it.
    store.mainContext().refreshAllObjects();
    EXPECT_EQ(order->status(), QStringLiteral("cancelled"));
    EXPECT_FALSE(order->orderNumber().isEmpty());
    delete shown.data();
}

} // namespace print_orders_window_xvfb_test
