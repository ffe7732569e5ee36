// The print-order window on an X server against the fake print service,
// driven with real clicks and keys: Place Order and Return on the
// estimate number the order, Escape closes the window while its files are
// still going, and they arrive all the same; Cancel Order… asks, Return cancels, and the order keeps it.
// Add Book… takes the address typed with real keys, makes the journal's
// book with its print files and a draft order, which a click and Return
// on the estimate place.
// The pictures go to docs/screenshots/print-orders/.

#include "Quillmark/PrintOrders/QMXChangePrintOrderDialog.h"
#include "Quillmark/PrintOrders/QMXNewPrintOrderDialog.h"
#include "Quillmark/PrintOrders/QMXPrintOrdersWindow.h"
#include "Quillmark/PrintOrders/tests/PrintOrdersTestSupport.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "core/model/Model/tests/QMRecordingAppPlatform.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Model/QMAppPlatform.h"

#include "platform/ui/testing/ShownAlert.h"
#include "platform/ui/Alert.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTreeWidget>

namespace print_orders_window_xvfb_test {

using namespace platform::uitest;

// Sends clicks and key presses through the X server to the print-order window and its dialogs, and
// saves pictures on the way. Keys go to whatever has the focus, so the tests that type wait until
// the window is exposed and active before sending any. Outcomes are read from the order, the fake
// server and a recording platform, and in two tests again after the context has been refreshed.
// Where a test replaces an object shared by the whole process, a local struct puts the former one
// back. The last test runs once for each desktop look and checks that no text is cut off.
class PrintOrdersWindowXvfb : public printorderstest::PrintOrdersFixture { };

using platform::uitest::shownAlert;

TEST_F(PrintOrdersWindowXvfb, an_order_placed_with_a_click_uploads_after_the_window_closed_and_cancels_after_asking)
{
    QM_REQUIRE_XVFB();
    QMBookOrder* order = draftOrder();
    auto worker = uploads();
    QSignalSpy finished(worker.get(), &QMXPrintFileUploads::finished);
    // Made with new because WA_DeleteOnClose lets Qt delete the window when it closes; a window on
    // the stack or in a unique_ptr would be deleted twice.
    auto* window = new QMXPrintOrdersWindow(
        store.mainContext(), [this] { return device.client; }, worker.get());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Becomes null when the window is destroyed, which is how the test learns that Escape worked.
    // The bare pointer must not be used after that.
    QPointer<QMXPrintOrdersWindow> shown(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A picture taken while the screen still changes could show a half-painted window. A restless
    // screen is reported, but the test goes on.
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    const Screenshot draft = screenshotOfWindow(window, QStringLiteral("print-orders"), QStringLiteral("draft"));
    EXPECT_TRUE(draft.ok()) << draft.problem.toStdString();

    ASSERT_TRUE(journalwindowtest::clickOn(window->placeButton()));
    // The estimate is confirmed with Return.
    ASSERT_TRUE(waitUntil([&] { return shownAlert(QStringLiteral("PlacePrintOrderAlert")) != nullptr; }, 30000))
        << window->statusLine()->text().toStdString();
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    const Screenshot estimate = screenshotOfWindow(window, QStringLiteral("print-orders"), QStringLiteral("estimate"));
    EXPECT_TRUE(estimate.ok()) << estimate.problem.toStdString();
    // No button is clicked here: Return has to reach the alert and trigger the one that places the
    // order.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return !order->orderNumber().isEmpty(); }, 30000)) << "the click placed nothing";
    // Sent as soon as the number is there, without waiting for the files, so that the uploads have
    // to finish without a window.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return shown.isNull(); }, 10000)) << "Escape did not close the window";
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 30000)) << "the files stopped with the window";
    EXPECT_EQ(server.printFiles().size(), 4);
    EXPECT_EQ(order->status(), QStringLiteral("uploaded"));

    // Reuses the same worker and store, so the new window has to show the status that was written
    // while none was open.
    window = new QMXPrintOrdersWindow(
        store.mainContext(), [this] { return device.client; }, worker.get());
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
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    const Screenshot asking = screenshotOfWindow(window, QStringLiteral("print-orders"), QStringLiteral("cancel"));
    EXPECT_TRUE(asking.ok()) << asking.problem.toStdString();
    // Return confirms the cancel, so the button that goes ahead must be the alert's default; with
    // "Keep Order" as the default the status would never become "cancelled".
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return order->status() == QStringLiteral("cancelled"); }, 30000))
        << order->status().toStdString();

    // What lasts: the order as the store keeps it.
    store.mainContext().refreshAllObjects();
    // The refresh drops the values held in memory, so a status that was set but never saved would
    // fail here.
    EXPECT_EQ(order->status(), QStringLiteral("cancelled"));
    EXPECT_FALSE(order->orderNumber().isEmpty());
    // This window was never closed, so Qt has not deleted it. Had it gone already, the pointer
    // would be null and the delete would do nothing.
    delete shown.data();
}

TEST_F(PrintOrdersWindowXvfb, a_new_order_takes_the_typed_address_and_its_book_is_placed_and_uploaded)
{
    QM_REQUIRE_XVFB();
    // The book's pages are read through the shared data model.
    struct SharedModel {
        std::shared_ptr<QMDataModel> previous = QMDataModel::sharedDataModel();
        // Runs on every way out, including the early return of a failed ASSERT. Being declared
        // before the model, the worker and the window, it is destroyed after them, so the old
        // model comes back only when they are gone.
        ~SharedModel() { QMDataModel::setSharedDataModel(previous); }
    } restore;
    const auto model = std::make_shared<QMDataModel>();
    // Nothing can be created below /dev/null because it is not a directory, so this store leaves
    // no file behind, yet preparing it has to succeed.
    ASSERT_TRUE(model->prepareStoreAtURL(QUrl::fromLocalFile(QStringLiteral("/dev/null/new-print-order-xvfb"))).ok());
    QMDataModel::setSharedDataModel(model);
    platform::ManagedObjectContext& context = model->mainContext();
    QMJournal* garden = QMJournal::journalWithName(QStringLiteral("Garden"), context);
    for (int day = 1; day <= 2; ++day) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(garden);
        // Time and zone are fixed to UTC, so the two entries fall on 1 and 2 May 2024 whatever
        // zone the machine uses.
        entry->setCreationDate(QDateTime(QDate(2024, 5, day), QTime(9, 0), QTimeZone::utc()));
        entry->setTimeZone(QTimeZone::utc());
        entry->setMarkdownText(QStringLiteral("# Beds %1\nSowed beans along the fence.").arg(day));
    }
    ASSERT_TRUE(context.save().ok());
    // Built by hand instead of with uploads(), because this worker has to follow orders in the
    // shared model's context and not in the fixture's store. The function adds the fake server's
    // certificate to the authorities that the client accepts, which its TLS connection needs.
    QMXPrintFileUploads worker(queuePath, context, [] {
        QMWebPrintFileUploadClient::Options options;
        options.additionalCACertificates = { printorderstest::QMFakeSyncServer::certificate() };
        return QMWebPrintFileUploadClient::create(QStringLiteral("print-files-xvfb"), options);
    });
    QSignalSpy finished(&worker, &QMXPrintFileUploads::finished);
    {
        // The inner block destroys the window before the worker and the context that it points to.
        QMXPrintOrdersWindow window(
            context, [this] { return device.client; }, &worker);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(journalwindowtest::clickOn(window.addBookButton()));
        QMXNewPrintOrderDialog* dialog = nullptr;
        // The dialog may be found before it is on screen, so visibility is part of the condition;
        // a null result stops the test before isVisible() is called.
        ASSERT_TRUE(waitUntil(
            [&] { return (dialog = window.findChild<QMXNewPrintOrderDialog*>()) && dialog->isVisible(); }, 10000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
        // Gives the Tab presses a known start. Four of them lead from the journal list past
        // copies, hard cover and colour pages to the name, so a change to the form's tab order has
        // to be matched here.
        dialog->journalList()->setFocus();
        // Journal, copies, hard cover, colour pages, then the address.
        for (const QString& step :
            { QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab") })
            ASSERT_TRUE(journalwindowtest::pressKeys(step));
        // Each pair holds the text for one field and the keys that lead to the next. "Tab Tab"
        // steps over a field that stays empty, as after the street and after the city.
        const QList<std::pair<QString, QString>> typed { { QStringLiteral("Ada Writer"), QStringLiteral("Tab") },
            { QStringLiteral("1 Fence Lane"), QStringLiteral("Tab Tab") },
            { QStringLiteral("Bergen"), QStringLiteral("Tab Tab") }, { QStringLiteral("5003"), QStringLiteral("Tab") },
            { QStringLiteral("ca"), QString() } };
        for (const auto& [words, after] : typed) {
            ASSERT_TRUE(journalwindowtest::typeText(words));
            // "Tab Tab" is split into two presses. The last pair has no keys, so the focus is
            // still in the country field when Return is pressed.
            for (const QString& key : after.split(u' ', Qt::SkipEmptyParts))
                ASSERT_TRUE(journalwindowtest::pressKeys(key));
        }
        const Screenshot form = screenshotOfWindow(dialog, QStringLiteral("print-orders"), QStringLiteral("new-order"));
        EXPECT_TRUE(form.ok()) << form.problem.toStdString();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
        // The order stays null until the dialog has made the book and its print files, hence the
        // longest wait in these tests. If it runs out, the dialog's own message explains the
        // failure.
        ASSERT_TRUE(waitUntil([&] { return dialog->madeOrder() != nullptr; }, 120000))
            << dialog->messageLine()->text().toStdString();
        QMBookOrder* order = dialog->madeOrder();
        EXPECT_EQ(order->shippingName(), QStringLiteral("Ada Writer"));
        EXPECT_EQ(order->shippingAddr1(), QStringLiteral("1 Fence Lane"));
        EXPECT_EQ(order->shippingCity(), QStringLiteral("Bergen"));
        // "ca" was typed, so the form has to turn the code into capitals before the order keeps
        // it.
        EXPECT_EQ(order->shippingCountryCode(), QStringLiteral("CA"));
        ASSERT_TRUE(waitUntil([&] { return window.placeButton()->isEnabled(); }, 10000));
        ASSERT_TRUE(journalwindowtest::clickOn(window.placeButton()));
        ASSERT_TRUE(waitUntil([&] { return shownAlert(QStringLiteral("PlacePrintOrderAlert")) != nullptr; }, 30000))
            << window.statusLine()->text().toStdString();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
        // The worker belongs to the test, but the wait stays inside the block so that the window's
        // status line can still be read for the failure text.
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 60000))
            << window.statusLine()->text().toStdString();
        EXPECT_EQ(server.printFiles().size(), 2) << "the book's cover and body";
        EXPECT_EQ(order->status(), QStringLiteral("uploaded"));
    }
}

TEST_F(PrintOrdersWindowXvfb, a_placed_order_is_paid_in_the_browser_and_changed_with_real_keys)
{
    QM_REQUIRE_XVFB();
    struct RestorePlatform {
        std::shared_ptr<QMAppPlatformSupport> previous = QMAppPlatform::shared();
        // Puts the former platform back even when an ASSERT ends the test early; otherwise later
        // tests in the process would go on using the recording one.
        ~RestorePlatform() { QMAppPlatform::setShared(previous); }
    } restore;
    auto browser = std::make_shared<QMRecordingAppPlatform>();
    QMAppPlatform::setShared(browser);
    QMBookOrder* order = nullptr;
    place(order);
    order->setShippingAddr1(QStringLiteral("1 Fence Lane"));
    order->setShippingCity(QStringLiteral("Bergen"));
    order->setShippingPostalCode(QStringLiteral("5003"));
    order->setShippingCountryCode(QStringLiteral("CA"));
    // Saved before the window opens, so "Bergen" is the stored city that the change has to
    // replace.
    ASSERT_TRUE(store.mainContext().save().ok());
    {
        QMXPrintOrdersWindow window(
            store.mainContext(), [this] { return device.client; }, nullptr);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(journalwindowtest::clickOn(window.payButton()));
        ASSERT_TRUE(waitUntil([&] { return !browser->opened.isEmpty(); }, 30000))
            << window.statusLine()->text().toStdString();
        // Only the path is compared, so host and query do not matter. An order numbered 12 would
        // have to open /print/12/pay.
        EXPECT_EQ(browser->opened.front().path(), QStringLiteral("/print/%1/pay").arg(order->orderNumber()));
        EXPECT_TRUE(window.detailsLine()->text().contains(QStringLiteral("Charged")))
            << window.detailsLine()->text().toStdString();

        // Paying may still be under way when the address has been opened, so the button is awaited
        // instead of being clicked at once.
        ASSERT_TRUE(waitUntil([&] { return window.changeButton()->isEnabled(); }, 10000));
        ASSERT_TRUE(journalwindowtest::clickOn(window.changeButton()));
        QMXChangePrintOrderDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] { return (dialog = window.findChild<QMXChangePrintOrderDialog*>()) && dialog->isVisible(); }, 10000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
        ASSERT_TRUE(journalwindowtest::clickOn(dialog->copies()));
        // Selects the old value so that typing replaces it. Without this the 3 would join the
        // digits already there, and a 1 could become 13 or 31.
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("3")));
        ASSERT_TRUE(journalwindowtest::clickOn(dialog->field("shippingCity")));
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Tromso")));
        const Screenshot form
            = screenshotOfWindow(dialog, QStringLiteral("print-orders"), QStringLiteral("change-order"));
        EXPECT_TRUE(form.ok()) << form.problem.toStdString();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
        // The status line reports the change once it has gone through, so the checks on the stored
        // order must not run before this.
        ASSERT_TRUE(
            waitUntil([&] { return window.statusLine()->text().contains(QStringLiteral("is changed")); }, 30000))
            << window.statusLine()->text().toStdString();
    }
    // What lasts: the order as the store and the print service keep it.
    store.mainContext().refreshAllObjects();
    // Read after the refresh, so both values come from the store and not from what the dialog left
    // in memory.
    EXPECT_EQ(order->quantityValue(), 3);
    EXPECT_EQ(order->shippingCity(), QStringLiteral("Tromso"));
    // The quotes make the city match as a whole string value. If the server has stored nothing,
    // the empty array contains no match and the check fails.
    EXPECT_TRUE(server.printOrdersAsStored().value_or(QByteArray()).contains("\"Tromso\""));
}

using Look = DesktopLook;

// Joins the print-order fixture with a test parameter, so each look runs as a test of its own with
// a fresh store and server.
class PrintOrdersWindowLook : public printorderstest::PrintOrdersFixture, public testing::WithParamInterface<Look> { };

// The window and the new-order form in the desktop's dark palette, at 2x
// and in a large font: every label and button shows its whole text.
TEST_P(PrintOrdersWindowLook, the_window_and_the_form_show_their_whole_texts)
{
    QM_REQUIRE_XVFB();
    const Look look = GetParam();
    // Has to be in place before the first widget is built, so that window and form are laid out in
    // this look. Declared ahead of them, it also outlasts them.
    const DesktopLookScope desktopLook(look);
    QMBookOrder* order = nullptr;
    place(order);
    auto worker = uploads();
    QMXPrintOrdersWindow window(
        store.mainContext(), [this] { return device.client; }, worker.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Only the side effect matters: the store gets a journal before the form is built, so the form
    // has one to offer.
    QMJournal::journalWithName(QStringLiteral("Garden"), store.mainContext());
    QMXNewPrintOrderDialog form(store.mainContext());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    // The casts give both pointers one type, which the braced list needs.
    for (QWidget* shown : { static_cast<QWidget*>(&window), static_cast<QWidget*>(&form) }) {
        // A cut text is reported without ending the loop, so its picture is still saved and the
        // form is checked even when the window fails.
        EXPECT_TRUE(cutTextsIn(shown).isEmpty()) << cutTextsIn(shown).join(u',').toStdString();
        const QImage picture = renderedAt(shown, look.ratio);
        const QString name
            = QString::fromLatin1(shown == &window ? "window-" : "new-order-") + QString::fromLatin1(look.name);
        const Screenshot shot = saveScreenshot(picture, QStringLiteral("print-orders"), name);
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, PrintOrdersWindowLook, testing::ValuesIn(otherLooks), [](const testing::TestParamInfo<Look>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so a look called
        // "a-b" becomes "a_b". Names must still differ after the replacement.
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace print_orders_window_xvfb_test
