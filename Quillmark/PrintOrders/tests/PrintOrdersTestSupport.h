/*
 * Sets up what a print-order test needs: a fake service, a web client signed in to it, an empty
 * store and a scratch folder for files. The helpers build on each other: file() writes bytes to
 * the folder, book() records a book with two such files, draftOrder() saves an order of two books,
 * and place() sends that order and stores the number the service answers with. uploads() makes a
 * worker on the same store and the same queue file, so a worker made later picks up what an
 * earlier one left. Failed steps are reported with EXPECT, so a helper still returns and the test
 * goes on.
 */
#pragma once
// An order of two books with their print files in a test store, the fake
// print service, a web client signed in to it and uploads that trust it.

#include "Quillmark/PrintOrders/QMXPrintFileUploads.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookOrder.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"

#include "platform/ui/testing/ShownAlert.h"
#include "platform/ui/Alert.h"

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#include <gtest/gtest.h>

namespace printorderstest {

using fake_sync_server_test::Device;
using testsupport::QMFakeSyncServer;

using platform::uitest::shownAlert;

class PrintOrdersFixture : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(scratch.path()).filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return path;
    }

    QMBook* book(const QString& uuid)
    {
        QMBook* made = QMBook::insertInManagedObjectContext(&store.mainContext());
        made->setUuid(uuid);
        made->setPageCountValue(40);
        made->setCoverMD5(QStringLiteral("cover-") + uuid);
        made->setBodyMD5(QStringLiteral("body-") + uuid);
        made->setCoverFilePath(file(uuid + QStringLiteral("-cover.pdf"), "%PDF cover of " + uuid.toUtf8()));
        made->setContentsFilePath(file(uuid + QStringLiteral("-body.pdf"), "%PDF body of " + uuid.toUtf8()));
        return made;
    }

    // An order of two books, not placed yet.
    QMBookOrder* draftOrder()
    {
        QMBookOrder* order = QMBookOrder::insertInManagedObjectContext(&store.mainContext());
        order->setShippingName(QStringLiteral("Ada Writer"));
        order->setQuantityValue(1);
        // B2 goes in before A1, so a test that finds A1 first knows that the books are sorted by
        // uuid and not kept as added.
        order->addBooksObject(book(QStringLiteral("B2")));
        order->addBooksObject(book(QStringLiteral("A1")));
        EXPECT_TRUE(store.mainContext().save().ok());
        return order;
    }

    // An order of two books placed with the service; its reply.
    QMWebPrintOrder place(QMBookOrder*& order)
    {
        order = draftOrder();
        std::promise<std::optional<QMWebPrintOrder>> placed;
        auto future = placed.get_future();
        device.client->start(*order,
            [&placed](std::optional<QMWebPrintOrder> reply, std::optional<QMError>) { placed.set_value(reply); });
        std::optional<std::optional<QMWebPrintOrder>> reply;
        // qWaitFor runs the event loop between its polls, so replies and timers of this thread are
        // still handled, which a plain blocking wait on the future would prevent.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
        reply = future.get();
        EXPECT_TRUE(reply && *reply && (*reply)->orderId);
        // A failed call gives an empty reply and leaves the order with an empty number.
        QMWebPrintOrder answer = reply && *reply ? **reply : QMWebPrintOrder();
        order->setOrderNumber(answer.orderId.value_or(QString()));
        EXPECT_TRUE(store.mainContext().save().ok());
        return answer;
    }

    std::unique_ptr<QMXPrintFileUploads> uploads()
    {
        return std::make_unique<QMXPrintFileUploads>(queuePath, store.mainContext(), [] {
            QMWebPrintFileUploadClient::Options options;
            options.additionalCACertificates = { QMFakeSyncServer::certificate() };
            return QMWebPrintFileUploadClient::create(QStringLiteral("print-files-test"), options);
        });
    }

    // Members are built from top to bottom: device needs the running server, and queuePath needs
    // the path of scratch.
    QMFakeSyncServer server;
    Device device { server };
    QMTestStore store;
    QTemporaryDir scratch;
    QString queuePath = QDir(scratch.path()).filePath(QStringLiteral("PrintFileUploads.json"));
};

} // namespace printorderstest
