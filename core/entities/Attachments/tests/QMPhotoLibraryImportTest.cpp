// Photo-library assets into attachments: one download at a time
// (QMPHAssetDownloadOperation) and the full-resolution import of every
// attachment that names an asset (QMLocalAppleMediaImporter).

#include "core/entities/Attachments/PhotoLibrary/QMLocalAppleMediaImporter.h"
#include "core/entities/Attachments/PhotoLibrary/QMPHAssetDownloadOperation.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMMediaLibraryFixtures.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>

namespace {

// Drives photo-library assets through a real store and checks which attachments end up with data.
// The fixture offers two routes: download() runs a single operation against the test's own
// context, while importAll() lets an importer work through the store coordinator and then
// refreshes that context. Tests prepare photos that carry an asset identifier but no data, save,
// run one of the routes and look at hasDataValue(). The save has to come before an import, because
// the importer reads through a context of its own. The video length limit is shared preference
// state, so the fixture puts it back on teardown.
const QDateTime kTaken(QDate(2023, 4, 5), QTime(6, 7, 8));

class QMPhotoLibraryImportTest : public QMMediaLibraryTestBase {
protected:
    QMPhotoLibraryImportTest()
        : QMMediaLibraryTestBase(QStringLiteral("library-import"))
    {
    }
    // The preferences are one shared object, so a limit set by one test would still hold in the
    // next. A limit of -1 is the value under which the movie test still gets a video.
    ~QMPhotoLibraryImportTest() override { QMPrefs::shared().setVideoMaxLengthSeconds(-1); }

    // Runs one operation to its end and hands it back for inspection. The wait is an EXPECT
    // because gtest's ASSERT macros return without a value and so can't stand in a function that
    // returns one; after a timeout the caller still gets the unfinished operation.
    std::shared_ptr<QMPHAssetDownloadOperation> download(const platform::PhotoAsset& asset, bool alwaysCreate = false)
    {
        auto operation = std::make_shared<QMPHAssetDownloadOperation>(asset, &context(), library);
        operation->setAlwaysCreateNewAttachment(alwaysCreate);
        operation->start();
        EXPECT_TRUE(waitFor([&] { return operation->isFinished(); }));
        return operation;
    }

    // Gives null both when the operation made or filled nothing and when the object under the ID
    // is no attachment, so callers that dereference the result assert on it first.
    QMAttachment* attachmentOf(const QMPHAssetDownloadOperation& operation)
    {
        if (!operation.attachmentObjectID())
            return nullptr;
        return dynamic_cast<QMAttachment*>(context().objectWithID(*operation.attachmentObjectID()));
    }

    // Makes a photo that names an asset and has no data set, which is the state a download is
    // meant to fill. Nothing is saved here; the callers save once all their photos stand.
    QMPhoto* waitingPhoto(const QString& localIdentifier, QMEntry* entry)
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        photo->setAppleLocalIdentifier(localIdentifier);
        photo->setEntry(entry);
        return photo;
    }

    // Returns void so that ASSERT_TRUE may be used in it. The flag is atomic because the
    // completion may come on another thread than the one that waits. The refresh at the end makes
    // the objects the test already holds read again what the importer saved through its own
    // context; without it they could still show their old values.
    void importAll(QMLocalAppleMediaImporter& importer, const std::optional<QStringList>& identifiers = std::nullopt)
    {
        std::atomic<bool> done = false;
        importer.importMissingFullResolutionMediaAsync(identifiers, [&done] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done.load(); }));
        context().refreshAllObjects();
    }
};

} // namespace

TEST_F(QMPhotoLibraryImportTest, a_picture_fills_every_photo_waiting_for_it_and_names_the_first)
{
    ASSERT_TRUE(addPicture(QStringLiteral("IMG_1.jpg"), photofixtures::capturedAt(kTaken, 5)));
    const platform::PhotoAsset picture = asset(QStringLiteral("IMG_1.jpg"));
    QMEntry* entry = newEntry();
    // Both photos name the same asset, so one download has to fill the two of them, while its
    // attachmentObjectID() can name only one.
    QMPhoto* first = waitingPhoto(picture.localIdentifier, entry);
    QMPhoto* second = waitingPhoto(picture.localIdentifier, entry);
    QMTestStore::save(context());

    const auto operation = download(picture);
    EXPECT_FALSE(operation->error());
    EXPECT_EQ(attachmentOf(*operation), first);
    EXPECT_DOUBLE_EQ(operation->progress(), 1);
    for (QMPhoto* photo : { first, second }) {
        EXPECT_TRUE(photo->hasDataValue());
        EXPECT_EQ(photo->filename(), QStringLiteral("IMG_1.jpg"));
        EXPECT_EQ(photo->widthValue(), 40);
    }
    // The favourite arrives after the place look-up, and is saved then.
    ASSERT_TRUE(waitFor([&] { return first->favoriteValue() && second->favoriteValue(); }));
    // The favourite flags show up in memory before they are stored; a context without changes is
    // the sign that the save has followed.
    EXPECT_TRUE(waitFor([&] { return !context().hasChanges(); }));
}

TEST_F(QMPhotoLibraryImportTest, always_creating_makes_a_new_photo_beside_the_waiting_one)
{
    ASSERT_TRUE(addPicture(QStringLiteral("IMG_2.jpg"), photofixtures::capturedAt(kTaken)));
    const platform::PhotoAsset picture = asset(QStringLiteral("IMG_2.jpg"));
    QMPhoto* waiting = waitingPhoto(picture.localIdentifier, newEntry());
    QMTestStore::save(context());
    const auto operation = download(picture, true);
    QMAttachment* made = attachmentOf(*operation);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, waiting);
    EXPECT_TRUE(made->hasDataValue());
    EXPECT_EQ(made->appleLocalIdentifier(), picture.localIdentifier);
    EXPECT_FALSE(waiting->hasDataValue());
}

TEST_F(QMPhotoLibraryImportTest, a_movie_over_the_length_limit_becomes_a_photo_of_its_still_image)
{
    ASSERT_TRUE(addMovie(QStringLiteral("clip.MP4"), 25));
    const platform::PhotoAsset movie = asset(QStringLiteral("clip.MP4"));
    // The same clip meets three limits: it is longer than 1 second, so that row gives a photo, it
    // fits within 2, and -1 cuts nothing off. The two positive rows lie on either side of the
    // clip's length and so pin the comparison.
    const struct {
        qint64 limit;
        const char* entity;
    } cases[] = { { 1, "Photo" }, { 2, "Video" }, { -1, "Video" } };
    for (const auto& row : cases) {
        QMPrefs::shared().setVideoMaxLengthSeconds(row.limit);
        // Each row asks for a new attachment, so its entity is chosen afresh under the limit just
        // set and not taken over from an earlier row.
        const auto operation = download(movie, true);
        QMAttachment* made = attachmentOf(*operation);
        ASSERT_NE(made, nullptr) << row.limit;
        EXPECT_EQ(made->qm_entityName(), QString::fromLatin1(row.entity)) << row.limit;
        EXPECT_TRUE(made->hasDataValue());
        if (auto* video = dynamic_cast<QMVideo*>(made)) {
            EXPECT_EQ(video->type(), QStringLiteral("mp4")) << "the extension in capitals counts";
        }
    }
}

TEST_F(QMPhotoLibraryImportTest, bytes_that_are_no_picture_finish_without_attachment_or_error)
{
    const QString path = QDir(libraryFolder).filePath(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(photofixtures::writeFile(path, QByteArray("not a picture at all")));
    // The asset is put together by hand and declares itself an image, so that only the bytes can
    // tell the operation there is nothing to import. Such bytes count as an empty result, not as a
    // failure: no error and no attachment.
    platform::PhotoAsset broken;
    broken.localIdentifier = QStringLiteral("BROKEN");
    broken.mediaType = platform::PhotoMediaType::Image;
    broken.filePath = path;
    const auto operation = download(broken);
    EXPECT_FALSE(operation->error());
    EXPECT_FALSE(operation->attachmentObjectID());
}

TEST_F(QMPhotoLibraryImportTest, a_cancelled_operation_finishes_at_once_without_running)
{
    ASSERT_TRUE(addPicture(QStringLiteral("IMG_0.jpg"), photofixtures::capturedAt(kTaken)));
    auto operation
        = std::make_shared<QMPHAssetDownloadOperation>(asset(QStringLiteral("IMG_0.jpg")), &context(), library);
    bool completed = false;
    // A plain bool is enough here, unlike in importAll(), because a cancelled operation completes
    // inside start() on this thread.
    operation->setCompletionBlock([&completed] { completed = true; });
    // Cancelling comes before start() on purpose: start() must still mark the operation finished
    // and call the completion block, or whoever waits for it would wait for ever.
    operation->cancel();
    operation->start();
    EXPECT_TRUE(operation->isFinished()) << "at once, on the calling thread";
    EXPECT_TRUE(completed);
    EXPECT_FALSE(operation->attachmentObjectID());
    EXPECT_FALSE(operation->error());
    EXPECT_EQ(safeCountForFetchRequest(context(), QMPhoto::fetchRequest()), 0u) << "nothing was made";
}

TEST_F(QMPhotoLibraryImportTest, a_failed_download_leaves_the_attachments_that_waited_for_it)
{
    ASSERT_TRUE(addPicture(QStringLiteral("IMG_3.jpg"), photofixtures::capturedAt(kTaken)));
    const platform::PhotoAsset picture = asset(QStringLiteral("IMG_3.jpg"));
    QMPhoto* waiting = waitingPhoto(picture.localIdentifier, newEntry());
    QMTestStore::save(context());
    // A plain file where the photo folder belongs: the import fails, also
    // for a user whom permissions do not stop.
    const QString photos = QMPhoto::directoryStorageURLForManagedContext(context()).toLocalFile();
    // The folder must go first, since a file can't be written under the name of an existing
    // directory.
    QDir(photos).removeRecursively();
    ASSERT_TRUE(photofixtures::writeFile(photos, QByteArray("in the way")));
    const auto operation = download(picture);
    // The blocking file is removed before the checks, because a failing ASSERT leaves the test at
    // once and would skip any tidying placed after it.
    QFile::remove(photos);
    EXPECT_TRUE(operation->error());
    EXPECT_FALSE(operation->attachmentObjectID());
    // The lines below call into the photo, so the test stops here if it was deleted.
    ASSERT_FALSE(waiting->isDeleted());
    EXPECT_NE(waiting->managedObjectContext(), nullptr) << "an attachment this download did not make stays";
    EXPECT_FALSE(waiting->hasDataValue());
}

TEST(QMPHAssetDownloadPresetTest, an_unset_or_unsupported_preference_gives_the_documented_presets)
{
    // The list leaves out the HEVC preset, yet an unset preference still gives it as long as the
    // list isn't empty. A named preset is taken only if it is listed; "Unknown" falls back to
    // 1920x1080, and so does an unset preference with an empty list.
    const QStringList supported { QMPHAssetDownloadOperation::preset1920x1080,
        QStringLiteral("AVAssetExportPreset640x480") };
    EXPECT_EQ(QMPHAssetDownloadOperation::exportPreset(QString(), supported),
        QMPHAssetDownloadOperation::presetHEVCHighestQuality);
    EXPECT_EQ(QMPHAssetDownloadOperation::exportPreset(QStringLiteral("AVAssetExportPreset640x480"), supported),
        QStringLiteral("AVAssetExportPreset640x480"));
    EXPECT_EQ(QMPHAssetDownloadOperation::exportPreset(QStringLiteral("Unknown"), supported),
        QMPHAssetDownloadOperation::preset1920x1080);
    EXPECT_EQ(QMPHAssetDownloadOperation::exportPreset(QString(), {}), QMPHAssetDownloadOperation::preset1920x1080);
}

TEST_F(QMPhotoLibraryImportTest, the_import_takes_promised_and_unknown_media_and_leaves_what_the_server_holds)
{
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
        ASSERT_TRUE(addPicture(QString::fromLatin1(name), photofixtures::capturedAt(kTaken)));
    QMJournal* journal = syncedJournal();
    QMEntry* mine = entryIn(journal);
    QMEntry* theirs = entryIn(journal, QStringLiteral("someone-else"));
    QMPhoto* promised = waitingPhoto(asset(QStringLiteral("a.jpg")).localIdentifier, mine);
    // The last argument separates the two cases the server knows about: with true the photo of
    // a.jpg is imported, with false the photo of b.jpg is left alone. The photo of d.jpg gets no
    // remote moment at all and is imported too.
    remoteMoment(mine, promised->identifier(), true);
    QMPhoto* onServer = waitingPhoto(asset(QStringLiteral("b.jpg")).localIdentifier, mine);
    remoteMoment(mine, onServer->identifier(), false);
    QMPhoto* ofOthers = waitingPhoto(asset(QStringLiteral("c.jpg")).localIdentifier, theirs);
    QMPhoto* unknown = waitingPhoto(asset(QStringLiteral("d.jpg")).localIdentifier, mine);
    // No asset in the library has this identifier. The import has to pass over it and still report
    // completion, or importAll() would run into its timeout.
    QMPhoto* deletedAsset = waitingPhoto(QStringLiteral("GONE-FROM-LIBRARY"), mine);
    QMTestStore::save(context());

    QMLocalAppleMediaImporter importer(store.coordinator(), library);
    importAll(importer);
    EXPECT_TRUE(promised->hasDataValue());
    EXPECT_TRUE(unknown->hasDataValue());
    EXPECT_FALSE(onServer->hasDataValue()) << "the server holds its file";
    EXPECT_FALSE(ofOthers->hasDataValue()) << "an entry created by someone else";
    EXPECT_FALSE(deletedAsset->hasDataValue());
}

TEST_F(QMPhotoLibraryImportTest, a_list_of_attachments_that_have_data_imports_nothing)
{
    ASSERT_TRUE(addPicture(QStringLiteral("e.jpg"), photofixtures::capturedAt(kTaken)));
    QMPhoto* complete = waitingPhoto(asset(QStringLiteral("e.jpg")).localIdentifier, newEntry());
    complete->setHasDataValue(true);
    // This photo names the same asset and does lack data. It would be filled if a list that
    // selects nothing were treated like no list at all, which is the mix-up this test guards
    // against.
    QMPhoto* other = waitingPhoto(asset(QStringLiteral("e.jpg")).localIdentifier, newEntry());
    QMTestStore::save(context());
    QMLocalAppleMediaImporter importer(store.coordinator(), library);
    // The importer's context has its own queue, so the selection runs inside performAndWait(). An
    // ASSERT in the block leaves only the block, not the test.
    importer.context()->performAndWait([&] {
        const auto selected = QMLocalAppleMediaImporter::attachmentsNeedingImport(
            *importer.context(), QStringList { complete->identifier() });
        ASSERT_TRUE(selected.ok());
        EXPECT_TRUE(selected->isEmpty());
    });
    importAll(importer, QStringList { complete->identifier() });
    EXPECT_FALSE(other->hasDataValue()) << "not listed";
}
