// The image and audio readers, the item questions, the attachment writer,
// the archived-text reader, the wait sheet and the file promise notifier.

#include "QMXKit/Pasteboard/QMXFilePromiseNotifier.h"
#include "QMXKit/Pasteboard/QMXPasteboardImageRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardItemReading.h"
#include "QMXKit/Pasteboard/QMXPasteboardReading.h"
#include "QMXKit/Pasteboard/tests/PasteboardTestSupport.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Body/tests/RTFDFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <gtest/gtest.h>

#include <semaphore>
#include <thread>

#include <QApplication>
#include <QBuffer>

namespace {

// Checks what the pasteboard readers, the attachment writer, the wait sheet and the file promise
// notifier give back for known contents. The tests mostly write small real files or bytes, put
// them in a pasteboard item or a watched folder, and compare what comes out. Some answers must be
// there before the call returns, and others come only once the test runs the main queue. Callbacks
// write to local variables captured by reference, so a test has to see its callback run before it
// leaves the scope.
QByteArray jpegBytes(QSize size = QSize(12, 8))
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(&buffer, "JPEG");
    return bytes;
}

// GoogleTest builds a new fixture object for each test, so the scratch directory is asked for once
// per test and the files a test writes are its own concern.
class QMXPasteboardReadersTest : public ::testing::Test {
protected:
    QMXPasteboardReadersTest()
        : folder(testsupport::makeScratchDirectory(QStringLiteral("pasteboard-readers")))
    {
    }
    QString folder;
};

} // namespace

TEST_F(QMXPasteboardReadersTest, archived_text_keeps_any_bytes_but_only_under_its_own_type)
{
    // QByteArrayLiteral takes its length from the literal, so the leading zero byte does not cut
    // the data short and the comparison below covers the bytes after it as well.
    const QByteArray bytes = QByteArrayLiteral("\x00\x01 not an archive");
    const auto kept = QMArchivedText::fromPasteboardPropertyList(
        bytes, QStringLiteral("com.quillmarkapp.archived-attributed-string"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->archivedData, bytes);
    // The same bytes as above are refused here, so it is the type and not the content that decides
    // for archived text. The RTFD reader on the next line also looks at the content: the right
    // type with unreadable bytes gives nothing.
    EXPECT_FALSE(QMArchivedText::fromPasteboardPropertyList(bytes, UTTypeRTF));
    EXPECT_FALSE(QMRTFDText::fromPasteboardPropertyList(QByteArrayLiteral("not rtfd"), UTTypeFlatRTFD));
}

TEST_F(QMXPasteboardReadersTest, rtfd_text_is_read_only_under_its_own_type)
{
    // The package holds the document and the file that its text refers to between the two words.
    // Both entries are needed for the attachment check below, which expects the bytes of a.png and
    // not just its name.
    const QByteArray flat = rtfdfixtures::flatRTFD(
        { { "TXT.rtf", rtfdfixtures::packageText("Hi ", { "a.png" }, "there") }, { "a.png", "P" } });
    const auto text = QMRTFDText::fromPasteboardPropertyList(flat, UTTypeFlatRTFD);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->attributedString.string(), QStringLiteral("Hi there"));
    // The size is asserted, not just expected, because the next line indexes the list and must not
    // run on an empty one.
    ASSERT_EQ(text->attachments.size(), 1);
    EXPECT_EQ(text->attachments[0].data, QByteArrayLiteral("P"));
    EXPECT_FALSE(QMRTFDText::fromPasteboardPropertyList(flat, UTTypeRTF));
    EXPECT_FALSE(
        QMRTFDText::fromPasteboardPropertyList(rtfdfixtures::flatRTFD({ { "TXT.rtf", "{\\rtf1 }" } }), UTTypeFlatRTFD))
        << "an empty document gives nothing to paste";
    EXPECT_FALSE(QMRTFDText::fromPackageURL(QUrl::fromLocalFile(folder))) << "a folder not named as a package";
}

TEST_F(QMXPasteboardReadersTest, items_tell_what_they_hold)
{
    const QString movie = QDir(folder).filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(movie, avfixtures::movie(16, 16, 2)));
    // The item carries only a file URL, so its kind has to be worked out from the file. Exactly
    // one of the three questions may be answered with yes.
    const platform::PasteboardItem videoFile = platform::PasteboardItem::forURL(QUrl::fromLocalFile(movie));
    EXPECT_TRUE(QMXPasteboardItemReading::hasRetrievableVideo(videoFile));
    EXPECT_FALSE(QMXPasteboardItemReading::hasRetrievableAudio(videoFile));
    EXPECT_FALSE(QMXPasteboardItemReading::hasRetrievableImage(videoFile));

    // Both items hold the same PDF bytes and differ only in the added string, so the differing
    // answers come from the text alone.
    platform::PasteboardItem textAndPDF;
    textAndPDF.setString(QStringLiteral("words"), UTTypeText);
    textAndPDF.setData(QByteArrayLiteral("%PDF-1.4"), UTTypePDF);
    EXPECT_FALSE(QMXPasteboardItemReading::hasRetrievablePDF(textAndPDF)) << "text comes first";
    platform::PasteboardItem pdfOnly;
    pdfOnly.setData(QByteArrayLiteral("%PDF-1.4"), UTTypePDF);
    EXPECT_TRUE(QMXPasteboardItemReading::hasRetrievablePDF(pdfOnly));

    platform::PasteboardItem promised;
    // No bytes are given, only the promise type: an item counts as a possible image before
    // anything has been delivered.
    promised.setData(QByteArray(), platform::FilePromisePasteboardType);
    EXPECT_TRUE(QMXPasteboardItemReading::hasRetrievableImage(promised));
    platform::PasteboardItem plain;
    plain.setString(QStringLiteral("hi"), UTTypeUTF8PlainText);
    EXPECT_TRUE(QMXPasteboardItemReading::hasRetrievableText(plain));
    EXPECT_FALSE(QMXPasteboardItemReading::hasRetrievableImage(plain));
}

TEST_F(QMXPasteboardReadersTest, images_come_from_files_and_bytes_in_item_order)
{
    const QString photo = pasteboardtest::imageFile(folder, QStringLiteral("photo.jpg"));
    platform::PasteboardItem bytes;
    bytes.setData(jpegBytes(), UTTypeJPEG);
    platform::PasteboardItem nothing;
    // The text item stands between the two images, so the expected count of two also shows that an
    // item without an image is passed over and does not end the reading.
    nothing.setString(QStringLiteral("hi"), UTTypeUTF8PlainText);
    platform::Pasteboard pasteboard;
    pasteboard.writeItems({ platform::PasteboardItem::forURL(QUrl::fromLocalFile(photo)), nothing, bytes });
    const auto retriever = QMXPasteboardImageRetriever::make(pasteboard);
    int calls = 0;
    retriever->retrieveImagesWithCompletionHandler([&](QMXPasteboardImageRetriever& done) {
        ++calls;
        EXPECT_EQ(done.processedImageDatas().size(), 2);
    });
    // The main queue is not run in this test, so a count of one here means the handler was called
    // inside the retrieve call.
    EXPECT_EQ(calls, 1) << "read before returning";
    retriever->retrieveImagesWithCompletionHandler([&](QMXPasteboardImageRetriever&) { ++calls; });
    EXPECT_EQ(calls, 2) << "answered at once afterwards";
}

TEST_F(QMXPasteboardReadersTest, promised_images_wait_and_the_sheet_comes_after_a_second)
{
    platform::uitest::FakeUiClock clock;
    QWidget window;
    window.resize(400, 300);
    window.show();
    // Names JPEG as the promised type, so that the retriever sees an image promise; the assertion
    // on pasteboardContainsImagePromise() depends on it.
    class ImagePromise : public pasteboardtest::FakePromiseReceiver {
    public:
        using FakePromiseReceiver::FakePromiseReceiver;
        QStringList fileTypes() const override { return { UTTypeJPEG }; }
    };
    auto promise = std::make_shared<ImagePromise>(QStringList { QStringLiteral("p.jpg") }, jpegBytes());
    platform::Pasteboard pasteboard;
    pasteboard.addFilePromiseReceiver(promise);
    // The fake clock is handed to the retriever so that the sheet's delay passes only when the
    // test advances it, however slow the machine is.
    const auto retriever = QMXPasteboardImageRetriever::make(pasteboard, clock);
    retriever->progressSheetWindow = &window;
    ASSERT_TRUE(retriever->pasteboardContainsImagePromise());
    QList<int> calls;
    retriever->retrieveImagesWithCompletionHandler([&](QMXPasteboardImageRetriever&) { calls << 1; });
    // A second request while the first still waits must be kept along with it, not replace it. The
    // list records 1 and 2 so that the order of the answers can be checked too.
    retriever->retrieveImagesWithCompletionHandler([&](QMXPasteboardImageRetriever&) { calls << 2; });
    // The two steps stand on either side of one second: at 999 ms there is no sheet controller
    // yet, and at 1001 ms there is one with its sheet open.
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(retriever->progressSheetController(), nullptr);
    clock.advance(std::chrono::milliseconds(2));
    ASSERT_NE(retriever->progressSheetController(), nullptr);
    EXPECT_TRUE(retriever->progressSheetController()->sheetOpen());
    // Nothing has been delivered up to here. The answers then arrive through the main queue, which
    // the test has to run itself, for ten seconds at the longest.
    promise->deliver();
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return calls.size() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(calls, (QList<int> { 1, 2 }));
    EXPECT_EQ(retriever->processedImageDatas().size(), 1);
    // The controller is still there after the end; only its sheet has closed.
    EXPECT_FALSE(retriever->progressSheetController()->sheetOpen()) << "dismissed at the end";
}

TEST_F(QMXPasteboardReadersTest, audio_files_of_a_drag_are_read_and_a_gone_one_is_left_out)
{
    const QString first = QDir(folder).filePath(QStringLiteral("one.wav"));
    const QString second = QDir(folder).filePath(QStringLiteral("two.wav"));
    ASSERT_TRUE(avfixtures::writeSound(first, avfixtures::tone(0.1)));
    ASSERT_TRUE(avfixtures::writeSound(second, avfixtures::tone(0.1)));
    // An image file between the two sounds: two results from three items show that it is skipped
    // and that the sound after it is still read.
    const QString photo = pasteboardtest::imageFile(folder, QStringLiteral("photo.png"));
    platform::Pasteboard pasteboard;
    pasteboard.writeItems({ platform::PasteboardItem::forURL(QUrl::fromLocalFile(first)),
        platform::PasteboardItem::forURL(QUrl::fromLocalFile(photo)),
        platform::PasteboardItem::forURL(QUrl::fromLocalFile(second)) });
    QList<QByteArray> audios;
    // The retriever is a temporary that is gone after this statement, and the list is checked
    // straight away, so the handler has to run within the call.
    QMXPasteboardAudioRetriever(pasteboard).retrieveAudios([&](const QList<QByteArray>& read) { audios = read; });
    ASSERT_EQ(audios.size(), 2);
    // A WAV file begins with the letters RIFF, so the result is the file's own bytes and not
    // decoded samples.
    EXPECT_TRUE(audios[0].startsWith("RIFF"));
}

TEST_F(QMXPasteboardReadersTest, the_attachment_writer_offers_the_kind_and_the_file)
{
    QMTestStore store;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    const QString source = pasteboardtest::imageFile(folder, QStringLiteral("w.png"));
    ASSERT_TRUE(photo->importDataFromURL(QUrl::fromLocalFile(source)).ok());
    const QMXAttachmentPasteboardWriter writer(photo);
    EXPECT_EQ(writer.writableTypes(), (QStringList { UTTypeImage, UTTypeFileURL }));
    // The expected bytes are read from the photo's stored file, not from the source image, since
    // the stored file is what the writer offers.
    QFile stored(photo->dataURL().toLocalFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // JPEG is not in the list of writable types, yet it is answered because it conforms to the
    // image type that is. The stored bytes are handed over as they are.
    EXPECT_EQ(writer.pasteboardPropertyListForType(UTTypeJPEG), stored.readAll()) << "a kind of image";
    EXPECT_EQ(writer.pasteboardPropertyListForType(UTTypeFileURL), photo->dataURL().toEncoded());
    EXPECT_EQ(writer.pasteboardPropertyListForType(UTTypeText), std::nullopt);
    // A photo that was inserted but never given data has no file to offer, so the writer lists no
    // types at all.
    const QMXAttachmentPasteboardWriter empty(QMPhoto::insertInManagedObjectContext(&store.mainContext()));
    EXPECT_TRUE(empty.writableTypes().isEmpty());
}

TEST_F(QMXPasteboardReadersTest, the_wait_sheet_opens_once_and_reports_how_it_closed)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    QMXWaitForPromiseDragSheetController sheet;
    QList<platform::ModalResponse> responses;
    // Set once and used for both presentations: the list later receives the cancel response
    // through this same handler.
    sheet.setCompletionHandler([&](platform::ModalResponse response) { responses << response; });
    sheet.presentOverWindow(&window);
    // Presenting again while the sheet is open must do nothing, just as the second dismissSheet()
    // below must not report a second time. The list with exactly one OK checks both.
    sheet.presentOverWindow(&window);
    EXPECT_TRUE(sheet.sheetOpen());
    auto progress = std::make_shared<QMNSProgress>(4);
    sheet.setProgress(progress);
    progress->setCompletedUnitCount(1);
    EXPECT_DOUBLE_EQ(sheet.sheet()->fractionCompleted(), 0.25);
    sheet.dismissSheet();
    sheet.dismissSheet();
    EXPECT_EQ(responses, QList<platform::ModalResponse> { platform::ModalResponseOK });
    // A sheet that has closed can be presented again, and cancel() then reports a different
    // response from dismissSheet().
    sheet.presentOverWindow(&window);
    sheet.cancel();
    EXPECT_EQ(responses.last(), platform::ModalResponseCancel);
    EXPECT_FALSE(sheet.sheetOpen());
}

TEST_F(QMXPasteboardReadersTest, a_progress_changed_thousands_of_times_elsewhere_leaves_one_update_for_the_main_queue)
{
    QMXWaitForPromiseDragSheetController sheet;
    auto progress = std::make_shared<QMNSProgress>(5000);
    sheet.setProgress(progress);
    // The main thread waits in join() while the worker makes 5000 changes, so none of the updates
    // can be taken in between. They must have been merged by the time the queue is drained.
    std::thread import([&] {
        for (qint64 done = 1; done <= 5000; ++done)
            progress->setCompletedUnitCount(done);
    });
    import.join();
    // One entry's progress each; the sheet shows the last.
    EXPECT_LE(platform::DispatchQueue::drainMainQueue(), 2);
    EXPECT_DOUBLE_EQ(sheet.sheet()->fractionCompleted(), 1.0);
    // No drain follows this change, so the new fraction of 2500 / 5000 has to be shown before the
    // setter returns.
    progress->setCompletedUnitCount(2500);
    EXPECT_DOUBLE_EQ(sheet.sheet()->fractionCompleted(), 0.5) << "a change on the main thread shows at once";

    // A main thread that takes each update at once: no more updates than the
    // bar has steps to show.
    auto large = std::make_shared<QMNSProgress>(20000);
    sheet.setProgress(large);
    // The two semaphores make the threads take turns: go allows one change, and changed tells the
    // main thread that it can drain. Without them many changes could fall between two drains and
    // be merged, as in the first half.
    std::binary_semaphore go(0);
    std::binary_semaphore changed(0);
    std::thread steps([&] {
        for (qint64 done = 1; done <= 20000; ++done) {
            go.acquire();
            large->setCompletedUnitCount(done);
            changed.release();
        }
    });
    int updates = 0;
    for (int step = 0; step < 20000; ++step) {
        go.release();
        changed.acquire();
        updates += platform::DispatchQueue::drainMainQueue();
    }
    steps.join();
    // The queue is drained after each of the 20000 changes, so merging alone cannot keep the
    // number down; changes too small to show must be dropped. The lower bound rules out a bar that
    // hardly moves on the way, and the last check ensures that the final change is not among those
    // dropped.
    EXPECT_LE(updates, 1001);
    EXPECT_GE(updates, 10);
    EXPECT_DOUBLE_EQ(sheet.sheet()->fractionCompleted(), 1.0);
}

TEST_F(QMXPasteboardReadersTest, the_notifier_reports_promised_files_at_once_as_they_come_or_at_the_limit)
{
    const QString directory = QDir(folder).filePath(QStringLiteral("promises"));
    QDir().mkpath(directory);
    pasteboardtest::scratchFile(directory, QStringLiteral("here.txt"), 1);
    auto already = QMXFilePromiseNotifier::make({ QStringLiteral("here.txt") }, QUrl::fromLocalFile(directory));
    QList<QUrl> found;
    bool reported = false;
    // The file is already there, so the five-second limit plays no part and the handler runs
    // without the main queue.
    already->watchForPromisedFiles(5, [&](const QList<QUrl>& urls) {
        found = urls;
        reported = true;
    });
    EXPECT_TRUE(reported) << "before the call returns";
    EXPECT_EQ(found, QList<QUrl> { QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("here.txt"))) });

    auto arriving = QMXFilePromiseNotifier::make(
        { QStringLiteral("a.txt"), QStringLiteral("b.txt") }, QUrl::fromLocalFile(directory));
    // The handler is sent to the main queue, which this thread runs below, so the plain variables
    // it writes are touched by one thread only.
    arriving->handlerQueue = platform::DispatchQueue::main();
    reported = false;
    arriving->watchForPromisedFiles(30, [&](const QList<QUrl>& urls) {
        found = urls;
        reported = true;
    });
    // The files are made only after watching has begun. The limit of 30 seconds is longer than the
    // 20 seconds the test waits, so a pass means the arrival was noticed and not that time ran
    // out.
    pasteboardtest::scratchFile(directory, QStringLiteral("a.txt"), 1);
    pasteboardtest::scratchFile(directory, QStringLiteral("b.txt"), 1);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return reported; }, std::chrono::seconds(20)));
    EXPECT_EQ(found.size(), 2);

    // Relies on a.txt left by the step before, while never.txt is never made. The report can
    // therefore come only from the 0.2-second limit, and it lists just the file that exists.
    auto never = QMXFilePromiseNotifier::make(
        { QStringLiteral("a.txt"), QStringLiteral("never.txt") }, QUrl::fromLocalFile(directory));
    never->handlerQueue = platform::DispatchQueue::main();
    reported = false;
    never->watchForPromisedFiles(0.2, [&](const QList<QUrl>& urls) {
        found = urls;
        reported = true;
    });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return reported; }, std::chrono::seconds(20)));
    EXPECT_EQ(found, QList<QUrl> { QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("a.txt"))) })
        << "what was there at the limit";
    EXPECT_EQ(QMXFilePromiseNotifier::make({}, QUrl()), nullptr);
}
