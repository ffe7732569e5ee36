// Thumbnails made for photos and videos of the user's own entries whose
// media file is present but whose thumbnail is missing or has no data; the
// program's end waits for the passes, which stop there.

#include "core/entities/Attachments/Photos/QMThumbnailDataFixer.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"

#include "core/model/Store/QMStoreWork.h"

#include "platform/av/tests/AVFixtures.h"

#include <QFile>

#include <chrono>
#include <future>

namespace {

// Builds photos, videos and audio in a scratch store, runs the fixer over them and checks which
// ones end up with a thumbnail. The photo() helper prepares one photo in a chosen thumbnail state,
// and runBatch() starts the passes on the shared context and returns once they are over. Tests
// save before they run the fixer, so a context without changes afterwards shows that the fixer
// saved its own work or did nothing. The last test uses a private context instead, so that it can
// hold the passes back while the end begins.
class QMThumbnailDataFixerTest : public QMMediaTestBase {
protected:
    QMThumbnailDataFixerTest()
        : QMMediaTestBase(QStringLiteral("thumbnail-fixer"))
    {
    }

    // The outer optional decides whether a thumbnail object exists, the inner one what its flag
    // says. std::nullopt gives no thumbnail at all, std::optional<bool>() a thumbnail with the
    // flag unset, and std::optional<bool>(false) one that says its data is absent. An empty
    // otherCreator makes the entry the user's own.
    QMPhoto* photo(const QString& otherCreator, std::optional<std::optional<bool>> thumbnailData, int width)
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        photo->setEntry(newEntry(otherCreator));
        EXPECT_TRUE(photo->importDataBytes(attachmenttest::jpegOfSize(width, 300)).ok());
        if (thumbnailData) {
            QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context());
            thumbnail->setHasThumbnailData(*thumbnailData);
            photo->setThumbnail(thumbnail);
        }
        return photo;
    }

    // Runs the batch and waits until both of its passes are over.
    void runBatch()
    {
        QMThumbnailDataFixer::generateMissingThumbnailsIn(context());
        bool passesOver = false;
        // Blocks on a context's queue run in order, so this one runs only after the passes queued
        // just before it.
        context().perform([&] { passesOver = true; });
        ASSERT_TRUE(waitFor([&] { return passesOver; }));
    }
};

} // namespace

TEST_F(QMThumbnailDataFixerTest, photos_of_the_users_entries_get_the_thumbnails_they_lack)
{
    QMPhoto* promised = photo({}, std::optional<bool>(false), 800);
    QMPhoto* unsetFlag = photo({}, std::optional<bool>(), 700);
    QMPhoto* without = photo({}, std::nullopt, 600);
    QMPhoto* complete = photo({}, std::optional<bool>(true), 500);
    QMPhoto* theirs = photo(QStringLiteral("someone else"), std::nullopt, 400);
    QMPhoto* unreadable = photo({}, std::nullopt, 300);
    // Kept for comparing pointers later: an equal width or flag would not show that the thumbnail
    // was left in place.
    QMPhotoThumbnail* completeThumbnail = complete->thumbnail();
    QMTestStore::save(context());
    // The import itself succeeded, so a file gone from disk is the only thing that sets this photo
    // apart from the one named without.
    ASSERT_TRUE(QFile::remove(unreadable->dataURL().toLocalFile()));

    runBatch();

    for (QMPhoto* fixed : { promised, unsetFlag, without }) {
        ASSERT_NE(fixed->thumbnail(), nullptr);
        EXPECT_TRUE(fixed->thumbnail()->hasThumbnailDataValue());
        // The sources are 800, 700 and 600 wide and 300 high, so the width is the longer side in
        // each and reaches the same making dimension.
        EXPECT_EQ(fixed->thumbnail()->widthValue(), QMPhotoThumbnailMakingDimension);
        EXPECT_TRUE(QFile::exists(fixed->thumbnail()->dataURL().toLocalFile()));
    }
    EXPECT_EQ(complete->thumbnail(), completeThumbnail);
    EXPECT_EQ(theirs->thumbnail(), nullptr);
    EXPECT_EQ(unreadable->thumbnail(), nullptr);
    EXPECT_FALSE(context().hasChanges()) << "the pass saves";
}

TEST_F(QMThumbnailDataFixerTest, videos_get_their_cover_as_thumbnail_and_are_saved)
{
    const QString path = sourcePath(QStringLiteral("movie.mp4"));
    avfixtures::MovieRecipe recipe;
    recipe.width = 64;
    recipe.height = 32;
    recipe.frames = 2;
    ASSERT_TRUE(avfixtures::writeMovie(path, recipe));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    QMVideo* mine = QMVideo::insertInManagedObjectContext(&context());
    mine->setEntry(newEntry());
    ASSERT_TRUE(mine->importVideoData(bytes, false).ok());
    QMVideo* theirs = QMVideo::insertInManagedObjectContext(&context());
    theirs->setEntry(newEntry(QStringLiteral("someone else")));
    ASSERT_TRUE(theirs->importVideoData(bytes, false).ok());
    QMTestStore::save(context());

    runBatch();
    // For a video the end of the passes is not enough. The wait goes on until the cover has
    // arrived and has been saved too.
    ASSERT_TRUE(waitFor([&] { return mine->thumbnail() && !context().hasChanges(); }));
    EXPECT_TRUE(mine->thumbnail()->hasThumbnailDataValue());
    // The 64 × 32 cover is not scaled up; less one pixel on each side it is 62 × 30.
    EXPECT_EQ(QSize(mine->thumbnail()->widthValue(), mine->thumbnail()->heightValue()), QSize(62, 30))
        << "thumbnails lose one pixel on every side";
    EXPECT_EQ(theirs->thumbnail(), nullptr);
}

TEST_F(QMThumbnailDataFixerTest, one_attachment_at_a_time_and_audio_is_left_alone)
{
    // The local variable hides the helper of the same name, hence this->.
    QMPhoto* photo = this->photo({}, std::optional<bool>(false), 900);
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context());
    audio->setEntry(newEntry());
    ASSERT_TRUE(audio->importDataBytes(QByteArray("sound bytes")).ok());
    QMTestStore::save(context());

    QMThumbnailDataFixer::generateMissingThumbnail(*audio);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(audio->thumbnail(), nullptr);

    // Called directly, the fixer has the photo's thumbnail ready on return, so nothing is waited
    // for here.
    QMThumbnailDataFixer::generateMissingThumbnail(*photo);
    ASSERT_NE(photo->thumbnail(), nullptr);
    EXPECT_TRUE(photo->thumbnail()->hasThumbnailDataValue());
}

TEST_F(QMThumbnailDataFixerTest, the_end_of_the_store_work_waits_for_a_queued_pass_which_then_stops)
{
    QMPhoto* lacking = photo({}, std::nullopt, 600);
    QMTestStore::save(context());
    // Managed objects belong to their context, so the other context has to look the photo up by
    // its ID.
    const platform::ManagedObjectID lackingID = lacking->objectID();
    // The passes wait behind an earlier block on their context's queue, as
    // behind a long pass, while the program's end begins.
    QMManagedObjectContext passes(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // Sharing the coordinator lets the second context read the photo, which is why it had to be
    // saved first.
    passes.setPersistentStoreCoordinator(context().persistentStoreCoordinator());
    std::promise<void> busy;
    std::promise<void> release;
    // A shared_future can be copied along with the block, which a plain future would not allow.
    std::shared_future<void> released = release.get_future().share();
    passes.perform([&busy, released] {
        busy.set_value();
        released.wait();
    });
    // From here on the block occupies the queue, and passes queued later cannot start before the
    // release.
    busy.get_future().wait();
    const int heldBefore = QMStoreWork::heldCount();
    QMThumbnailDataFixer::generateMissingThumbnailsIn(passes);

    // The end has to begin before the release. Otherwise the passes could run to completion and
    // make the thumbnail. The two additional holds are there while both passes are still queued,
    // so they are taken at queueing and not at the start of a pass.
    QMStoreWork::beginEnd();
    EXPECT_GE(QMStoreWork::heldCount(), heldBefore + 2) << "the end knows nothing of the queued passes";
    release.set_value();
    EXPECT_TRUE(QMStoreWork::waitForHolds(std::chrono::minutes(1)));
    QMStoreWork::finishEnd();

    // Ended before their first attachment: the next start makes it.
    bool made = true;
    passes.performAndWait([&] {
        auto* stored = dynamic_cast<QMPhoto*>(passes.objectWithID(lackingID));
        // A photo that is not found counts as made, and the flag starts as true, so a failed
        // lookup cannot let the test pass.
        made = !stored || stored->thumbnail() != nullptr;
    });
    EXPECT_FALSE(made);
}
