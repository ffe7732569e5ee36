// The content retriever over private pasteboards: the shapes and order of
// the results, the wait sheet's rule, promised files, and Cancel while they
// arrive.

#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"
#include "QMXKit/Pasteboard/tests/PasteboardTestSupport.h"

#include "core/entities/Body/tests/RTFDFixtures.h"

#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/ui/Sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>

namespace {

using pasteboardtest::FakePromiseReceiver;

// Runs the content retriever on private pasteboards and records what its completion hands over.
// Each test fills a pasteboard, starts a retrieval through the fixture, runs the main queue until
// the completion has set the done flag, and then checks the results and the sheet. The queue must
// be run, because the completion never arrives within the starting call. The call count shows that
// several promised files still lead to one completion. Tests that get a sheet dismiss it
// themselves, as it is still open when the results arrive.
struct Retrieved {
    bool done = false;
    int calls = 0;
    QList<QMXPasteboardResult> results;
    std::shared_ptr<QMXWaitForPromiseDragSheetController> sheet;
};

// The window is shown before any test runs, so that sheets have something to open over. The
// retriever is a member so that it outlives the starting call and tests can look at its sheet
// while files are outstanding; a second retrieval in the same test replaces it.
class QMXPasteboardContentRetrieverTest : public ::testing::Test {
protected:
    QMXPasteboardContentRetrieverTest()
        : folder(testsupport::makeScratchDirectory(QStringLiteral("content-retriever")))
    {
        window.resize(500, 400);
        window.show();
    }

    std::shared_ptr<Retrieved> retrieve(const platform::Pasteboard& pasteboard, bool withWindow = true)
    {
        auto retrieved = std::make_shared<Retrieved>();
        retriever = QMXPasteboardContentRetriever::make(pasteboard);
        if (withWindow)
            retriever->progressSheetWindow = &window;
        // The callback shares ownership of the record, so a completion that comes after the test
        // has given up still writes to live memory.
        retriever->retrieveContents([retrieved](const QList<QMXPasteboardResult>& results,
                                        const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
            retrieved->done = true;
            ++retrieved->calls;
            retrieved->results = results;
            retrieved->sheet = sheet;
        });
        return retrieved;
    }
    static bool finish(const std::shared_ptr<Retrieved>& retrieved)
    {
        // Gives false when 30 seconds pass without a completion, so callers assert on it before
        // they touch the results.
        return platform::runMainQueueUntil([&] { return retrieved->done; }, std::chrono::seconds(30));
    }
    static platform::PasteboardItem fileItem(const QString& path)
    {
        return platform::PasteboardItem::forURL(QUrl::fromLocalFile(path));
    }
    static int temporaryFolders()
    {
        // Counts only folders with the retrieval prefix and ignores other temporary files. When
        // the listing fails the count is 0. Other runs may leave folders behind, so tests compare
        // counts before and after and do not expect a fixed number.
        const std::optional<QList<QUrl>> entries = existingQuillmarkTempFiles();
        int count = 0;
        if (entries)
            for (const QUrl& url : *entries)
                count += url.fileName().startsWith(QLatin1String("quillmarkdir.")) ? 1 : 0;
        return count;
    }

    QString folder;
    QWidget window;
    std::shared_ptr<QMXPasteboardContentRetriever> retriever;
};

} // namespace

TEST_F(QMXPasteboardContentRetrieverTest, plain_text_gives_one_text_result_and_no_sheet)
{
    platform::Pasteboard pasteboard;
    pasteboard.setString(QStringLiteral("hello there"), UTTypeUTF8PlainText);
    const auto retrieved = retrieve(pasteboard);
    ASSERT_TRUE(finish(retrieved));
    ASSERT_EQ(retrieved->results.size(), 1);
    // The result carries the general text type, not the UTF-8 type under which the string was
    // offered.
    EXPECT_EQ(retrieved->results[0].type, UTTypeText);
    EXPECT_EQ(retrieved->results[0].string, QStringLiteral("hello there"));
    EXPECT_FALSE(retrieved->results[0].data);
    EXPECT_EQ(retrieved->sheet, nullptr);
}

TEST_F(QMXPasteboardContentRetrieverTest, an_empty_pasteboard_completes_later_with_nothing_and_a_new_folder)
{
    const int foldersBefore = temporaryFolders();
    const auto retrieved = retrieve(platform::Pasteboard());
    EXPECT_FALSE(retrieved->done) << "the completion comes from the main queue";
    ASSERT_TRUE(finish(retrieved));
    EXPECT_TRUE(retrieved->results.isEmpty());
    EXPECT_EQ(retrieved->sheet, nullptr);
    EXPECT_EQ(temporaryFolders(), foldersBefore + 1);
}

TEST_F(QMXPasteboardContentRetrieverTest, the_sheet_is_due_only_above_five_million_bytes)
{
    // Both sides of the limit: 2,500,000 + 2,500,000 is exactly 5,000,000 and shows no sheet,
    // while one more byte makes 5,000,001 and does.
    const struct {
        qint64 second;
        bool sheet;
    } cases[] = { { 2'500'000, false }, { 2'500'001, true } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.second);
        platform::Pasteboard pasteboard;
        // The files have a size but no picture in them; the name's ending is enough to make them
        // count as images. Each row writes both files anew under the same names.
        pasteboard.writeItems({ fileItem(pasteboardtest::scratchFile(folder, QStringLiteral("a.jpg"), 2'500'000)),
            fileItem(pasteboardtest::scratchFile(folder, QStringLiteral("b.jpg"), row.second)) });
        const auto retrieved = retrieve(pasteboard);
        ASSERT_TRUE(finish(retrieved));
        EXPECT_EQ(retrieved->results.size(), 2);
        ASSERT_EQ(retrieved->sheet != nullptr, row.sheet);
        if (row.sheet) {
            EXPECT_TRUE(retrieved->sheet->sheetOpen());
            ASSERT_TRUE(retrieved->sheet->progress());
            // The progress counts files, not bytes, hence 2.
            EXPECT_EQ(retrieved->sheet->progress()->totalUnitCount(), 2);
            retrieved->sheet->dismissSheet();
        }
    }
}

TEST_F(QMXPasteboardContentRetrieverTest, audio_shows_the_sheet_but_never_without_a_window)
{
    // At 100 bytes the file is far below the size limit, so the sheet can only come from its being
    // audio.
    const QString sound = pasteboardtest::scratchFile(folder, QStringLiteral("memo.m4a"), 100);
    platform::Pasteboard pasteboard;
    pasteboard.writeItems({ fileItem(sound) });
    const auto shown = retrieve(pasteboard);
    ASSERT_TRUE(finish(shown));
    ASSERT_NE(shown->sheet, nullptr);
    shown->sheet->dismissSheet();
    // Without a window the sheet is left out, but the retrieval still runs and gives its one
    // result.
    const auto windowless = retrieve(pasteboard, false);
    ASSERT_TRUE(finish(windowless));
    EXPECT_EQ(windowless->sheet, nullptr);
    EXPECT_EQ(windowless->results.size(), 1);
}

TEST_F(QMXPasteboardContentRetrieverTest, results_come_in_their_fixed_order_with_their_shapes)
{
    platform::PasteboardItem archived;
    archived.setData(
        QByteArrayLiteral("not even an archive"), QStringLiteral("com.quillmarkapp.archived-attributed-string"));
    // One item with two kinds of media data gives a single result, the image.
    platform::PasteboardItem media;
    media.setData(QByteArrayLiteral("IMAGE"), UTTypeImage);
    media.setData(QByteArrayLiteral("MOVIE"), UTTypeMovie);
    platform::PasteboardItem link = platform::PasteboardItem::forURL(QUrl(QStringLiteral("https://example.org/a")));
    platform::PasteboardItem emptyLink;
    emptyLink.setData(QByteArray(), platform::TypeIdentifier::URL);
    platform::PasteboardItem text;
    text.setString(QStringLiteral("words"), UTTypeUTF8PlainText);
    const QString photo = pasteboardtest::imageFile(folder, QStringLiteral("photo.png"));
    const QString notes = pasteboardtest::scratchFile(folder, QStringLiteral("notes.txt"), 10);

    platform::Pasteboard pasteboard;
    // Seven items in mixed order give five results. The archived text comes first, then the
    // photo's file, then the link and the media data as they stand on the pasteboard, and the
    // plain text last. The empty link and the text file give nothing.
    pasteboard.writeItems({ text, link, media, fileItem(photo), archived, emptyLink, fileItem(notes) });
    const auto retrieved = retrieve(pasteboard);
    ASSERT_TRUE(finish(retrieved));
    ASSERT_EQ(retrieved->results.size(), 5);
    EXPECT_EQ(retrieved->results[0].type, QStringLiteral("com.quillmarkapp.archived-attributed-string"));
    EXPECT_EQ(retrieved->results[0].data, QByteArrayLiteral("not even an archive")) << "passed on unread";
    EXPECT_EQ(retrieved->results[1].url, QUrl::fromLocalFile(photo));
    EXPECT_EQ(retrieved->results[1].type, QStringLiteral("public.png"));
    // Media data and bare URLs share one pass, in the pasteboard's order.
    EXPECT_EQ(retrieved->results[2].url, QUrl(QStringLiteral("https://example.org/a")));
    EXPECT_FALSE(retrieved->results[2].type);
    EXPECT_EQ(retrieved->results[3].type, UTTypeImage) << "image before movie";
    EXPECT_EQ(retrieved->results[3].data, QByteArrayLiteral("IMAGE"));
    EXPECT_EQ(retrieved->results[4].string, QStringLiteral("words"));
}

TEST_F(QMXPasteboardContentRetrieverTest, promised_files_of_media_kinds_arrive_untyped_after_the_wait)
{
    const QByteArray png = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
        return bytes;
    }();
    // Three files are promised by two receivers, so the retrieval has to wait for both of them,
    // not just for the first to finish.
    auto pictures = std::make_shared<FakePromiseReceiver>(
        QStringList { QStringLiteral("one.png"), QStringLiteral("two.png") }, png);
    auto text = std::make_shared<FakePromiseReceiver>(QStringList { QStringLiteral("read.txt") });
    platform::Pasteboard pasteboard;
    pasteboard.addFilePromiseReceiver(pictures);
    pasteboard.addFilePromiseReceiver(text);
    const auto retrieved = retrieve(pasteboard);
    // Checked before the queue runs: the sheet is up as soon as the retrieval has started.
    ASSERT_NE(retriever->progressSheetController, nullptr) << "promises show the sheet";
    EXPECT_FALSE(retriever->progressSheetController->progress()) << "no count to follow";
    // two.png never arrives: reported all the same, it cannot be typed.
    pictures->deliver({ QStringLiteral("two.png") });
    // The condition never holds, so the queue simply runs for 100 milliseconds. That gives the two
    // reported pictures time to be handled before the test claims that the retrieval is still
    // waiting.
    platform::runMainQueueUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(retrieved->done) << "the text file is still outstanding";
    text->deliver();
    ASSERT_TRUE(finish(retrieved));
    EXPECT_EQ(retrieved->calls, 1);
    // Of the three reported files, two.png was never written and read.txt is no media, which
    // leaves one.png.
    ASSERT_EQ(retrieved->results.size(), 1) << "the text file is no attachment kind";
    EXPECT_EQ(
        retrieved->results[0].url, QUrl::fromLocalFile(QDir(pictures->folder()).filePath(QStringLiteral("one.png"))));
    EXPECT_FALSE(retrieved->results[0].type);
    retrieved->sheet->dismissSheet();
}

TEST_F(QMXPasteboardContentRetrieverTest, cancel_while_promises_arrive_waits_for_them_and_gives_nothing)
{
    auto pictures = std::make_shared<FakePromiseReceiver>(QStringList { QStringLiteral("late.png") });
    platform::Pasteboard pasteboard;
    pasteboard.addFilePromiseReceiver(pictures);
    const auto retrieved = retrieve(pasteboard);
    ASSERT_NE(retriever->progressSheetController, nullptr);
    retriever->progressSheetController->cancel();
    // Lets the closing of the sheet be reported before the retriever is asked whether it was
    // cancelled.
    QApplication::processEvents();
    EXPECT_TRUE(retriever->didCancel());
    EXPECT_FALSE(retriever->progressSheetController->sheetOpen());
    EXPECT_FALSE(retrieved->done) << "the promised file is still outstanding";
    // Cancelling does not complete the retrieval. The completion still needs this delivery, and
    // without it the wait below would time out.
    pictures->deliver();
    ASSERT_TRUE(finish(retrieved));
    EXPECT_TRUE(retrieved->results.isEmpty());
    // The completion still passes the sheet's controller after a cancel, already closed, so a
    // caller can tell a cancelled retrieval from an empty pasteboard, which passes none.
    EXPECT_EQ(retrieved->sheet, retriever->progressSheetController);
    EXPECT_TRUE(QFile::exists(QDir(pictures->folder()).filePath(QStringLiteral("late.png"))))
        << "kept where it arrived";
}

TEST_F(QMXPasteboardContentRetrieverTest, media_data_of_a_specific_kind_comes_with_its_own_type)
{
    // An empty second column means that the kind is no media and must give no result at all, as
    // with HTML. The others must keep the specific type they were offered under and not be widened
    // to a general one.
    const struct {
        QString offered;
        std::optional<QString> taken;
    } cases[] = {
        { QStringLiteral("public.png"), QStringLiteral("public.png") },
        { QStringLiteral("public.jpeg"), QStringLiteral("public.jpeg") },
        { UTTypePDF, UTTypePDF },
        { QStringLiteral("public.html"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered.toStdString());
        platform::PasteboardItem item;
        item.setData(QByteArrayLiteral("BYTES"), c.offered);
        platform::Pasteboard pasteboard;
        pasteboard.writeItems({ item });
        const auto retrieved = retrieve(pasteboard);
        ASSERT_TRUE(finish(retrieved));
        const bool media = c.taken.has_value();
        ASSERT_EQ(retrieved->results.size(), media ? 1 : 0);
        if (media) {
            EXPECT_EQ(retrieved->results[0].type, c.taken);
            EXPECT_EQ(retrieved->results[0].data, QByteArrayLiteral("BYTES"));
        }
    }
}

namespace {

// A file that cannot be opened reads as empty, so a caller should make sure that its expected
// bytes are not empty; otherwise two failed reads would compare as equal.
QByteArray bytesOfFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(QMXPasteboardContentRetrieverTest, flat_rtfd_gives_its_text_then_its_media_files_as_private_copies)
{
    const QByteArray png = bytesOfFile(pasteboardtest::imageFile(folder, QStringLiteral("source.png")));
    ASSERT_FALSE(png.isEmpty());
    // The three file names stand in the text between the two phrases and must leave no trace in
    // the string. One name contains a space, so a name cut at the space would be noticed.
    const QByteArray text
        = rtfdfixtures::packageText("Morning walk ", { "view.png", "notes.txt", "view 2.png" }, "by the sea");
    platform::PasteboardItem item;
    item.setData(rtfdfixtures::flatRTFD({ { "TXT.rtf", text }, { "view.png", png }, { "notes.txt", "plain words" },
                     { "view 2.png", png } }),
        UTTypeFlatRTFD);
    platform::Pasteboard pasteboard;
    pasteboard.writeItems({ item });

    const auto retrieved = retrieve(pasteboard);
    ASSERT_TRUE(finish(retrieved));
    // Four entries go in. The text makes one result and the two pictures one each, while notes.txt
    // is dropped, which gives 3.
    ASSERT_EQ(retrieved->results.size(), 3) << "the text file is no media";
    EXPECT_EQ(retrieved->results[0].type, UTTypeFlatRTFD);
    ASSERT_TRUE(retrieved->results[0].attributedString);
    EXPECT_EQ(retrieved->results[0].attributedString->string(), QStringLiteral("Morning walk by the sea"));
    // Both pictures hold the same bytes, so the names checked after the loop are what proves their
    // order.
    for (int i : { 1, 2 }) {
        const QMXPasteboardResult& file = retrieved->results[i];
        ASSERT_TRUE(file.url) << i;
        EXPECT_EQ(file.type, QStringLiteral("public.png")) << i;
        EXPECT_EQ(bytesOfFile(file.url->toLocalFile()), png) << i;
        EXPECT_FALSE(file.url->toLocalFile().startsWith(folder)) << "written into the retrieval's own folder";
    }
    EXPECT_EQ(retrieved->results[1].url->fileName(), QStringLiteral("view.png"));
    EXPECT_EQ(retrieved->results[2].url->fileName(), QStringLiteral("view 2.png"));
}

TEST_F(QMXPasteboardContentRetrieverTest, a_dropped_rtfd_package_gives_its_text_and_its_own_media_files)
{
    // The package is a plain folder whose name ends in .rtfd, which is how it is told from other
    // dropped folders.
    const QDir package(QDir(folder).filePath(QStringLiteral("Trip.rtfd")));
    ASSERT_TRUE(QDir().mkpath(package.absolutePath()));
    const QString photo = pasteboardtest::imageFile(package.absolutePath(), QStringLiteral("beach.png"));
    QFile textFile(package.filePath(QStringLiteral("TXT.rtf")));
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write(rtfdfixtures::packageText("Beach day", { "beach.png" }, "\\par"));
    // Closed before the retrieval starts, so that the buffered text is on disk when the package is
    // read.
    textFile.close();

    platform::Pasteboard pasteboard;
    pasteboard.writeItems({ fileItem(package.absolutePath()) });
    const auto retrieved = retrieve(pasteboard);
    ASSERT_TRUE(finish(retrieved));
    ASSERT_EQ(retrieved->results.size(), 2);
    EXPECT_EQ(retrieved->results[0].type, UTTypeFlatRTFD);
    // The closing paragraph mark becomes a line feed, and the picture's name is gone from the
    // text.
    EXPECT_EQ(retrieved->results[0].attributedString->string(), QStringLiteral("Beach day\n"));
    // Unlike flat RTFD, a package already has its pictures on disk, so the result points at the
    // file inside the package and no copy is made.
    EXPECT_EQ(retrieved->results[1].url, QUrl::fromLocalFile(photo));
    EXPECT_EQ(retrieved->results[1].type, QStringLiteral("public.png"));
}
