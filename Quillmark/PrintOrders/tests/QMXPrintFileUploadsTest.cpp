// The print files of a placed order go to the fake print service's
// storage, book by book, and what is left over lasts across a restart:
// a failed upload stays listed and the next start sends it; the order
// becomes "uploaded" only once every file is in.

#include "Quillmark/PrintOrders/tests/PrintOrdersTestSupport.h"

#include <QSignalSpy>

namespace print_file_uploads_test {

using QMXPrintFileUploadsTest = printorderstest::PrintOrdersFixture;

TEST_F(QMXPrintFileUploadsTest, every_file_of_the_order_reaches_the_storage_and_the_order_is_uploaded)
{
    QMBookOrder* order = nullptr;
    const QMWebPrintOrder reply = place(order);
    auto worker = uploads();
    // The spy is attached before enqueue, so a signal sent early cannot be missed.
    QSignalSpy finished(worker.get(), &QMXPrintFileUploads::finished);
    ASSERT_TRUE(worker->enqueue(*order, reply));
    // Two books with a cover and a body each make four entries. They are in the file as soon as
    // enqueue returns, so a program that ends right afterwards still knows what to send.
    EXPECT_EQ(QMXPrintFileUploads::readQueue(queuePath).size(), 4) << "listed before anything is sent";
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    EXPECT_EQ(finished.at(0).at(0).toString(), order->orderNumber());

    const QMap<QString, QByteArray> stored = server.printFiles();
    ASSERT_EQ(stored.size(), 4) << stored.keys().join(u',').toStdString();
    // The service's items, counted from 0, follow the books by uuid.
    EXPECT_EQ(stored.value(order->orderNumber() + QStringLiteral("/cover-0.pdf")), QByteArray("%PDF cover of A1"));
    // Item 1 is B2 although it was added to the order first. Were the two orders mixed up, a book
    // would be printed with another one's pages.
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
    // Item 0 is the book A1, so this is the path of A1's body; the service answers it once with
    // 503 and takes the next try.
    const QByteArray refusedPath = "/print-storage/" + order->orderNumber().toUtf8() + "/body-0.pdf";
    server.failNextRequests(refusedPath, 1, 503);
    {
        // The worker lives in this block alone. Its end stands for the program's end, and what
        // follows has just the queue file to go by.
        auto first = uploads();
        QSignalSpy failed(first.get(), &QMXPrintFileUploads::failed);
        QSignalSpy finished(first.get(), &QMXPrintFileUploads::finished);
        ASSERT_TRUE(first->enqueue(*order, reply));
        // Waiting for the failure alone could end too early, with other files still on their way.
        // One entry pending means that three of the four have arrived.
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
    // The constructor has already read the list; sending begins with resume().
    EXPECT_EQ(restarted->pending(), left);
    restarted->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    EXPECT_EQ(
        server.printFiles().value(order->orderNumber() + QStringLiteral("/body-0.pdf")), QByteArray("%PDF body of A1"));
    EXPECT_EQ(order->status(), QStringLiteral("uploaded"));
    EXPECT_TRUE(QMXPrintFileUploads::readQueue(queuePath).isEmpty());
}

TEST_F(QMXPrintFileUploadsTest, a_reply_that_names_too_few_files_or_a_book_without_its_file_queues_nothing)
{
    QMBookOrder* order = nullptr;
    QMWebPrintOrder reply = place(order);
    auto worker = uploads();

    // A copy of the reply with one item for two books. The order is refused as a whole, since
    // sending the files of the first book alone would leave it incomplete.
    QMWebPrintOrder short_ = reply;
    short_.items->removeLast();
    EXPECT_FALSE(worker->enqueue(*order, short_));

    // The last book by uuid, B2, loses its body file while the reply is complete again. A1's files
    // are still there, yet they are not queued either, and no queue file is written.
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
    // The text breaks off in the middle of an entry, as a half-written file would. It must read as
    // an empty list, not as an error that stops the start.
    damaged.write("{\"uploads\": [ {\"order\": ");
    damaged.close();
    EXPECT_TRUE(QMXPrintFileUploads::readQueue(path).isEmpty());
}

} // namespace print_file_uploads_test
