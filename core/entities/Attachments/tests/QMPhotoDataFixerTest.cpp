// The missing-photo-data fixer: photos and thumbnails flagged as without
// data are imported again from their own files; records whose file is gone
// stay as they are.

#include "core/entities/Attachments/Photos/QMPhotoDataFixer.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"
#include "core/model/Store/tests/LogCapture.h"

#include <QFile>

namespace {

// Sets up photos whose records deny data that is in fact on disk, runs the fixer and checks which
// records recover. The fixer receives the store's coordinator, not the test's context, so the two
// meet in the saved store: changes must be saved before the run and objects refreshed after it.
class QMPhotoDataFixerTest : public QMMediaTestBase {
protected:
    QMPhotoDataFixerTest()
        : QMMediaTestBase(QStringLiteral("photo-data-fixer"))
    {
    }

    // A photo whose file and thumbnail file are in place, flagged as
    // without both.
    QMPhoto* photoClaimingNoData(int width)
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        photo->setEntry(newEntry());
        EXPECT_TRUE(photo->importPhotoData(attachmenttest::jpegOfSize(width, 30)).ok());
        EXPECT_TRUE(QFile::exists(photo->dataURL().toLocalFile()));
        photo->setHasDataValue(false);
        // Spoils a value that a real import sets. If the fixer merely switched the flag back, the
        // width would stay 0.
        photo->setWidthValue(0);
        if (QMPhotoThumbnail* thumbnail = photo->thumbnail())
            thumbnail->setHasThumbnailDataValue(false);
        return photo;
    }

    void runFixer()
    {
        // Without this save the fixer would not find the flags set in the test's context.
        QMTestStore::save(context());
        QMPhotoDataFixer::fixPhotosWithMissingData(store.coordinator());
        // Drops the values held in memory so that the checks read what the fixer stored.
        context().refreshAllObjects();
    }
};

} // namespace

TEST_F(QMPhotoDataFixerTest, photos_and_thumbnails_whose_files_are_present_get_their_data_back)
{
    // Different widths give different image bytes, so removing the second photo's file cannot
    // touch the first one's.
    QMPhoto* present = photoClaimingNoData(40);
    ASSERT_NE(present->thumbnail(), nullptr);
    QMPhoto* gone = photoClaimingNoData(50);
    ASSERT_TRUE(QFile::remove(gone->dataURL().toLocalFile()));
    // Started after the setup so that messages from the imports above are not collected.
    storeside::LogCapture log;
    runFixer();

    EXPECT_TRUE(present->hasDataValue());
    EXPECT_EQ(present->widthValue(), 40) << "imported again, not merely flagged";
    EXPECT_TRUE(present->thumbnail()->hasThumbnailDataValue());
    EXPECT_FALSE(gone->hasDataValue()) << "a photo whose file is gone stays as it was";
    EXPECT_EQ(gone->widthValue(), 0);
    const QStringList messages = log.messages();
    // Counts the flagged records, including the one whose file is gone, and not the successful
    // repairs.
    EXPECT_TRUE(messages.contains(QStringLiteral("Fetching missing photo data for 2 photos.")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Fetching missing photo thumbnail data for 2 photo thumbnails.")));
}

TEST_F(QMPhotoDataFixerTest, with_nothing_flagged_nothing_is_logged_or_changed)
{
    QMPhoto* complete = QMPhoto::insertInManagedObjectContext(&context());
    complete->setEntry(newEntry());
    ASSERT_TRUE(complete->importPhotoData(attachmenttest::jpegOfSize(20, 20)).ok());
    storeside::LogCapture log;
    runFixer();
    EXPECT_TRUE(complete->hasDataValue());
    // Filters by the common start of both messages, so unrelated log lines do not disturb the
    // check.
    EXPECT_TRUE(log.messages().filter(QStringLiteral("Fetching missing")).isEmpty());
}
