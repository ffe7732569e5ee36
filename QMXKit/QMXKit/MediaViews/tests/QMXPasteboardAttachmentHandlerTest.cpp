// The pasteboard attachment handler over a store: what joins the entry,
// what is refused and told, progress and the sheet, the metadata choice,
// failing imports and Cancel.

#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"
#include "QMXKit/Pasteboard/tests/PasteboardTestSupport.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/tests/SharedTestPrefs.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// Runs the handler against a store with one saved, empty entry and a visible window that sheets
// and alerts attach to. Most tests make files in a scratch folder, wrap them as pasteboard results
// and pass them to insert(), which starts a handler, waits until no handler is in use and returns
// the attachments handed on. They then compare that list with the entry, the count in the context
// and the window's sheets. The video length limit is a shared preference, so the fixture saves it
// and puts it back.
class QMXPasteboardAttachmentHandlerTest : public ::testing::Test {
protected:
    QMXPasteboardAttachmentHandlerTest()
        : folder(testsupport::makeScratchDirectory(QStringLiteral("attachment-handler")))
    {
        prefs_test::installCorePrefsUnlessInstalled();
        // Read after the preferences are installed and before the limit is changed, so that the
        // destructor can restore the value found here.
        savedLimit = QMPrefs::shared().videoMaxLengthSeconds();
        QMPrefs::shared().setVideoMaxLengthSeconds(-1);
        entry = QMEntry::insertInManagedObjectContext(&context());
        // Saving the new entry leaves the context without changes, which lets tests read
        // hasChanges() as the work of the handler alone.
        QMTestStore::save(context());
        window.resize(500, 400);
        window.show();
    }
    // Runs while the window member still exists, so an alert or sheet left attached by a test can
    // be ended before its window is destroyed.
    ~QMXPasteboardAttachmentHandlerTest() override
    {
        QMPrefs::shared().setVideoMaxLengthSeconds(savedLimit);
        if (QDialog* sheet = platform::SheetPresenter::attachedSheet(&window))
            platform::SheetPresenter::endSheet(sheet, platform::ModalResponseCancel);
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }
    // The type comes from the file itself, so a test chooses the kind of attachment by the file it
    // makes.
    QMXPasteboardResult fileResult(const QString& path)
    {
        return QMXPasteboardResult::withURL(QUrl::fromLocalFile(path), platform::typeOfFile(path));
    }
    QString movie(const QString& name, int frames)
    {
        const QString path = QDir(folder).filePath(name);
        EXPECT_TRUE(avfixtures::writeMovie(path, avfixtures::movie(32, 16, frames)));
        return path;
    }
    // Runs an insertion to its end; the attachments handed on.
    QList<QMAttachment*> insert(const QList<QMXPasteboardResult>& results,
        std::shared_ptr<QMXWaitForPromiseDragSheetController> sheet = nullptr,
        const std::function<void()>& whileRunning = {})
    {
        // The callbacks write to a local of this function and to a member of the fixture, so the
        // function must not return while the handler can still call them. The wait at the end sees
        // to that.
        std::shared_ptr<QMXPasteboardAttachmentHandler> handler = QMXPasteboardAttachmentHandler::make(&window, entry);
        QList<QMAttachment*> handedOn;
        handler->postAttachmentInsertionHandler = [&](const QList<QMAttachment*>& made) { handedOn = made; };
        handler->entryMetadataHandler = [&](QMAttachment* attachment) { metadataFrom.append(attachment); };
        handler->insertAttachmentPasteboardResults(results, QStringLiteral("pasteboard"), std::move(sheet));
        // Drops the test's own reference at once, so the handler has to stay alive through its
        // in-use registration until the work is done.
        handler.reset();
        // Runs after the insertion has started and before the main queue is drained, so a test can
        // step in while imports are still under way.
        if (whileRunning)
            whileRunning();
        // The handlers in use are counted for the whole class, and zero means that this one has
        // let go. If 60 seconds pass first, the test fails, yet the list gathered so far is still
        // returned.
        EXPECT_TRUE(platform::runMainQueueUntil(
            [] { return QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0; }, std::chrono::seconds(60)));
        // Stays empty when the insertion callback is not called, so an empty list covers both that
        // and a call with nothing in it.
        return handedOn;
    }
    // Counts through the Attachment entity, which takes in records that belong to no entry. A
    // failed fetch gives -1, which matches none of the counts the tests expect.
    int attachmentsInContext()
    {
        platform::FetchRequest request;
        request.entityName = QStringLiteral("Attachment");
        return int(context().countForFetchRequest(request).valueOr(-1));
    }

    QString folder;
    QMTestStore store;
    QMEntry* entry = nullptr;
    QWidget window;
    QList<QMAttachment*> metadataFrom;
    qint64 savedLimit = -1;
};

} // namespace

TEST_F(QMXPasteboardAttachmentHandlerTest, nothing_to_insert_still_dismisses_the_sheet_and_lets_go)
{
    auto sheet = std::make_shared<QMXWaitForPromiseDragSheetController>();
    sheet->presentOverWindow(&window);
    // Checked first, so that finding the sheet closed afterwards proves that the insertion closed
    // it.
    ASSERT_TRUE(sheet->sheetOpen());
    EXPECT_TRUE(insert({}, sheet).isEmpty());
    EXPECT_FALSE(sheet->sheetOpen());
    EXPECT_TRUE(metadataFrom.isEmpty());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(QMXPasteboardAttachmentHandlerTest, refused_media_advance_the_progress_and_are_named_in_alerts)
{
    // Replaces the fixture's limit of -1, so that the 15-frame movie counts as too long.
    QMPrefs::shared().setVideoMaxLengthSeconds(0);
    const QString tooLong = movie(QStringLiteral("long clip.mov"), 15);
    const QString tooBig = pasteboardtest::scratchFile(folder, QStringLiteral("huge.pdf"), 250'000'001);
    auto sheet = std::make_shared<QMXWaitForPromiseDragSheetController>();
    // Two units for two results: a refused one must still be counted as completed, or the progress
    // would stop short of its end.
    sheet->setProgress(std::make_shared<QMNSProgress>(2));
    sheet->presentOverWindow(&window);
    EXPECT_TRUE(insert({ fileResult(tooLong), fileResult(tooBig) }, sheet).isEmpty());
    EXPECT_EQ(sheet->progress()->completedUnitCount(), 2);
    EXPECT_EQ(attachmentsInContext(), 0);
    EXPECT_TRUE(metadataFrom.isEmpty());
    // The video alert is up; the PDF alert waits behind it.
    auto* shown = dynamic_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(&window));
    // The cast gives null unless the attached sheet is an alert, so this also shows that the
    // progress sheet has made way.
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->messageText().contains(QStringLiteral("videos")));
    EXPECT_EQ(shown->informativeText(), QStringLiteral("- long clip.mov\n"));
    // A window shows one sheet at a time and queues the others. The two refusals give separate
    // alerts, each listing its own file on a line that starts with a dash.
    const QList<QDialog*> waiting = platform::SheetPresenter::waitingSheets(&window);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(dynamic_cast<platform::Alert*>(waiting[0])->informativeText(), QStringLiteral("- huge.pdf\n"));
}

TEST_F(QMXPasteboardAttachmentHandlerTest, a_dragged_attachment_joins_as_a_copy_and_the_original_stays)
{
    QMEntry* other = QMEntry::insertInManagedObjectContext(&context());
    QMPhoto* original = QMPhoto::insertInManagedObjectContext(&context());
    original->setType(QStringLiteral("jpeg"));
    original->setEntry(other);
    QMTestStore::save(context());
    // Carries an existing attachment and no file, so the handler has only the record to work from.
    QMXPasteboardResult dragged;
    dragged.attachment = original;
    dragged.type = original->utiType();
    const QList<QMAttachment*> made = insert({ dragged });
    ASSERT_EQ(made.size(), 1);
    EXPECT_NE(made[0], original);
    // A new identifier tells a real second record from another reference to the first. The entry
    // checks below show that the drag did not move the original.
    EXPECT_NE(made[0]->identifier(), original->identifier());
    EXPECT_EQ(made[0]->entry(), entry);
    EXPECT_EQ(original->entry(), other);
}

TEST_F(QMXPasteboardAttachmentHandlerTest, one_failing_import_of_three_leaves_the_other_two_saved)
{
    const QString first = pasteboardtest::imageFile(folder, QStringLiteral("first.png"));
    // Stands between two good pictures, so the test shows that a failure neither undoes the import
    // before it nor stops the one after it.
    const QString broken = pasteboardtest::scratchFile(folder, QStringLiteral("broken.jpg"), 64);
    const QString second = pasteboardtest::imageFile(folder, QStringLiteral("second.png"));
    const QList<QMAttachment*> made = insert({ fileResult(first), fileResult(broken), fileResult(second) });
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(entry->attachments().size(), 2);
    for (QMAttachment* attachment : made) {
        EXPECT_TRUE(attachment->hasDataValue());
        EXPECT_EQ(attachment->mediaSource(), QStringLiteral("pasteboard"));
    }
    // The entry, the returned list and the context agree on two, so the failed import leaves
    // neither a link nor a stray record.
    EXPECT_FALSE(context().hasChanges()) << "saved";
    EXPECT_EQ(attachmentsInContext(), 2) << "the failed one was deleted";
}

TEST_F(QMXPasteboardAttachmentHandlerTest, each_joined_attachment_is_reported_with_its_kind_and_source)
{
    // Must exist before the insertion starts in order to hear its events.
    QMUsageEventListener listener;
    const QString first = pasteboardtest::imageFile(folder, QStringLiteral("first.png"));
    const QString broken = pasteboardtest::scratchFile(folder, QStringLiteral("broken.jpg"), 64);
    ASSERT_EQ(insert({ fileResult(first), fileResult(broken) }).size(), 1);
    const auto added = listener.named(QStringLiteral("mac_attachment_add"));
    ASSERT_EQ(added.size(), 1) << "the failed import is no added attachment";
    EXPECT_EQ(added[0].value(QStringLiteral("attachment_type")), QStringLiteral("image"));
    // The event names the source differently from the attachment, whose mediaSource() is the
    // "pasteboard" text passed to insert().
    EXPECT_EQ(added[0].value(QStringLiteral("attachment_source")), QStringLiteral("paste"));
}

TEST_F(QMXPasteboardAttachmentHandlerTest, data_with_a_url_is_made_from_the_data_and_filled_from_the_file)
{
    const QString photo = pasteboardtest::imageFile(folder, QStringLiteral("both.png"), QSize(20, 10));
    QMXPasteboardResult both = QMXPasteboardResult::withURL(QUrl::fromLocalFile(photo), UTTypePNG);
    // These bytes are no picture, so the 20 by 10 size checked below can only come from the file
    // behind the URL.
    both.data = QByteArrayLiteral("not the picture");
    const QList<QMAttachment*> made = insert({ both });
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0]->hasDataValue());
    EXPECT_EQ(made[0]->size(), QSizeF(20, 10));
}

TEST_F(QMXPasteboardAttachmentHandlerTest, a_video_the_processor_cannot_import_never_joins_the_entry)
{
    const QString broken = pasteboardtest::scratchFile(folder, QStringLiteral("broken.mov"), 64);
    const QString photo = pasteboardtest::imageFile(folder, QStringLiteral("photo.png"));
    const QList<QMAttachment*> made = insert({ fileResult(broken), fileResult(photo) });
    ASSERT_EQ(made.size(), 1);
    // The cast shows that the survivor is the photo. The counts after it show that the video is
    // absent from the entry and from the context.
    EXPECT_NE(dynamic_cast<QMPhoto*>(made[0]), nullptr);
    EXPECT_EQ(entry->attachments().size(), 1);
    EXPECT_EQ(attachmentsInContext(), 1);
}

TEST_F(QMXPasteboardAttachmentHandlerTest, cancel_while_a_video_is_processed_appends_and_saves_nothing)
{
    const QString clip = movie(QStringLiteral("clip.mov"), 5);
    const QString photo = pasteboardtest::imageFile(folder, QStringLiteral("photo.png"));
    auto sheet = std::make_shared<QMXWaitForPromiseDragSheetController>();
    sheet->presentOverWindow(&window);
    // The photo is listed before the clip, so it may already be made when Cancel comes; it has to
    // go too. The sheet is passed as a shared pointer, and the test's own copy stays valid for
    // cancelling and for the check afterwards.
    const QList<QMAttachment*> made = insert({ fileResult(photo), fileResult(clip) }, sheet, [&] {
        sheet->cancel();
        QApplication::processEvents();
    });
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(entry->attachments().isEmpty());
    EXPECT_EQ(attachmentsInContext(), 0) << "what was made is gone";
    EXPECT_FALSE(sheet->sheetOpen());
    EXPECT_TRUE(metadataFrom.isEmpty());
}

TEST_F(QMXPasteboardAttachmentHandlerTest, the_metadata_comes_from_the_first_with_both_then_place_then_date)
{
    const auto photo = [&](bool place, bool dated) {
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context());
        if (place) {
            QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
            location->setLatitude(48.1);
            location->setLongitude(11.5);
            made->setLocation(location);
        }
        if (dated)
            made->setDate(QDateTime::currentDateTimeUtc());
        return static_cast<QMAttachment*>(made);
    };
    QMAttachment* dateOnly = photo(false, true);
    QMAttachment* placeOnly = photo(true, false);
    QMAttachment* both = photo(true, true);
    QMAttachment* neither = photo(false, false);
    // In the first three rows the winner comes after a weaker candidate, so taking the first
    // attachment would fail: a place beats an earlier date, and both together beat either alone.
    // With neither, or with an empty list, the answer is null.
    const struct {
        QList<QMAttachment*> attachments;
        QMAttachment* expected;
    } cases[] = {
        { { dateOnly, placeOnly }, placeOnly },
        { { dateOnly, placeOnly, both }, both },
        { { neither, dateOnly }, dateOnly },
        { { neither }, nullptr },
        { {}, nullptr },
    };
    for (const auto& row : cases)
        EXPECT_EQ(QMXPasteboardAttachmentHandler::metadataAttachment(row.attachments), row.expected);
}

TEST_F(QMXPasteboardAttachmentHandlerTest, tracking_origins_have_their_texts)
{
    // Raw values 1 to 5 each have their own text. The rows for -1 and 6 show that a number outside
    // that range can be asked about too, and the last check shows that 6 gives no origin at all.
    const struct {
        int raw;
        const char* text;
    } cases[] = { { 0, "" }, { 1, "paste" }, { 2, "Finder" }, { 3, "Share" }, { 4, "Drag & Drop" },
        { 5, "Video Recorder" }, { 6, "" }, { -1, "" } };
    for (const auto& row : cases)
        EXPECT_EQ(QMXMediaEventTrackingOrigins::trackingValueForRawValue(row.raw), QString::fromUtf8(row.text));
    EXPECT_EQ(QMXMediaEventTrackingOrigins::fromRawValue(6), std::nullopt);
}
