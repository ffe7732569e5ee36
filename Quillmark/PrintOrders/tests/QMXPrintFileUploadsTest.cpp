// The print files of a placed order go to the fake print service's
// storage, book by book, and what is left over lasts across a restart:
// a failed upload stays listed and the next start sends it; the order
// becomes "uploaded" only once every file is in.

#include "Quillmark/PrintOrders/QMXPrintFileUploads.h"

#include "QMCore/Books/QMBook.h"
#include "QMCore/Books/QMBookOrder.h"
#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Sync/tests/QMFakeSyncServerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#include <gtest/gtest.h>

namespace print_file_uploads_test {

using fake_sync_server_test::await;
using fake_sync_server_test::Device;
using testsupport::QMFakeSyncServer;

class QMXPrintFileUploadsTest : public ::testing::Test {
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

    // An order of two books placed with the service; its reply.
    QMWebPrintOrder place(QMBookOrder*& order)
    {
        order = QMBookOrder::insertInManagedObjectContext(&store.mainContext());
        order->setShippingName(QStringLiteral("Ada Writer"));
        order->setQuantityValue(1);
        order->addBooksObject(book(QStringLiteral("B2")));
        order->addBooksObject(book(QStringLiteral("A1")));
        std::promise<std::optional<QMWebPrintOrder>> placed;
        auto future = placed.get_future();
        device.client->start(*order, [&placed](std::optional<QMWebPrintOrder> reply, std::optional<QMError>) {
            placed.set_value(reply);
        });
        std::optional<std::optional<QMWebPrintOrder>> reply;
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
        reply = future.get();
        EXPECT_TRUE(reply && *reply && (*reply)->orderId);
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

    QMFakeSyncServer server;
    Device device { server };
    QMTestStore store;
    QTemporaryDir scratch;
    QString queuePath = QDir(scratch.path()).filePath(QStringLiteral("PrintFileUploads.json"));
};

TEST_F(QMXPrintFileUploadsTest, every_file_of_the_order_reaches_the_storage_and_the_order_is_uploaded)
{
    QMBookOrder* order = nullptr;
    const QMWebPrintOrder reply = place(order);
    auto worker = uploads();
    QSignalSpy finished(worker.get(), &QMXPrintFileUploads::finished);
    ASSERT_TRUE(worker->enqueue(*order, reply));
    EXPECT_EQ(QMXPrintFileUploads::readQueue(queuePath).size(), 4) << "listed before anything is sent";
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    EXPECT_EQ(finished.at(0).at(0).toString(), order->orderNumber());

    const QMap<QString, QByteArray> stored = server.printFiles();
    ASSERT_EQ(stored.size(), 4) << stored.keys().join(u',').toStdString();
    // The service's items, counted from 0, follow the books by uuid.
    EXPECT_EQ(stored.value(order->orderNumber() + QStringLiteral("/cover-0.pdf")), QByteArray("%PDF cover of A1"));
    EXPECT_EQ(stored.value(order->orderNumber() + QStringLiteral("/body-1.pdf")), QByteArray("%PDF body of B2"));
    for (QMBook* each : order->sortedBooks()) {
        EXPECT_TRUE(each->coverFileUploadedValue()) << each->uuid().toStdString();
        EXPECT_TRUE(each->contentsFileUploadedValue()) << each->uuid().toStdString();
    }
    EXPECT_EQ(order->status(), QStringLiteral("uploaded"));
    EXPECT_TRUE(QMXPrintFileUploads::readQueue(queuePath).isEmpty());
    EXPECT_FALSE(worker->isUploading(order->orderNumber()));
}

TEST_F(QMXPrintFileUploadsTest, a_refused_file_stays_listed_and_the_next_start_sends_it)
{
    QMBookOrder* order = nullptr;
    const QMWebPrintOrder reply = place(order);
    const QByteArray refusedPath = "/print-storage/" + order->orderNumber().toUtf8() + "/body-0.pdf";
    server.failNextRequests(refusedPath, 1, 503);
    {
        auto first = uploads();
        QSignalSpy failed(first.get(), &QMXPrintFileUploads::failed);
        QSignalSpy finished(first.get(), &QMXPrintFileUploads::finished);
        ASSERT_TRUE(first->enqueue(*order, reply));
        ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1 && first->pending().size() == 1; }, 30000));
        EXPECT_EQ(finished.count(), 0) << "an order with a file missing is not done";
        EXPECT_NE(order->status(), QStringLiteral("uploaded"));
    }
    // What the first run left, as the next start reads it.
    const QList<QMXPrintFileUploads::Pending> left = QMXPrintFileUploads::readQueue(queuePath);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.front().bookUUID, QStringLiteral("A1"));
    EXPECT_EQ(left.front().part, QMXPrintFileUploads::Part::body);

    auto restarted = uploads();
    QSignalSpy finished(restarted.get(), &QMXPrintFileUploads::finished);
    EXPECT_EQ(restarted->pending(), left);
    restarted->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    EXPECT_EQ(server.printFiles().value(order->orderNumber() + QStringLiteral("/body-0.pdf")), QByteArray("%PDF body of A1"));
    EXPECT_EQ(order->status(), QStringLiteral("uploaded"));
    EXPECT_TRUE(QMXPrintFileUploads::readQueue(queuePath).isEmpty());
}

TEST_F(QMXPrintFileUploadsTest, a_reply_that_names_too_few_files_or_a_book_without_its_file_queues_nothing)
{
    QMBookOrder* order = nullptr;
    QMWebPrintOrder reply = place(order);
    auto worker = uploads();

    QMWebPrintOrder short_ = reply;
    short_.items->removeLast();
    EXPECT_FALSE(worker->enqueue(*order, short_));

    QFile::remove(order->sortedBooks().back()->contentsFilePath());
    EXPECT_FALSE(worker->enqueue(*order, reply));
    EXPECT_TRUE(worker->pending().isEmpty());
    EXPECT_FALSE(QFile::exists(queuePath));
    EXPECT_TRUE(server.printFiles().isEmpty());
}

TEST(QMXPrintFileUploadsQueue, a_missing_or_damaged_list_reads_as_empty)
{
    QTemporaryDir scratch;
    const QString path = QDir(scratch.path()).filePath(QStringLiteral("list.json"));
    EXPECT_TRUE(QMXPrintFileUploads::readQueue(path).isEmpty());
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"uploads\": [ {\"order\": ");
    damaged.close();
    EXPECT_TRUE(QMXPrintFileUploads::readQueue(path).isEmpty());
}

} // namespace print_file_uploads_test
