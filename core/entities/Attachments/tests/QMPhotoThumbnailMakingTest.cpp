// The ways a thumbnail is made: from photo bytes, ready JPEG bytes, a
// promised digest, and filled later.

#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Support/QMMD5.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// These tests create thumbnails through the four QMPhotoThumbnail factories, each test with a
// fresh scratch directory and store. They check the recorded size and digest of the result against
// the files that appear in the thumbnail folder. A thumbnail given its bytes gets a file named
// after their MD5 digest. A promised one has a digest and a size but no file until an import
// succeeds.
class QMPhotoThumbnailMakingTest : public ::testing::Test {
protected:
    QMPhotoThumbnailMakingTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("thumbnail-making")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    // Lists the folder that sits beside the database file. QDir gives an empty list for a missing
    // folder, so the check for no files holds whether or not the folder has been created.
    QStringList thumbnailFiles() const
    {
        return QDir(QDir(directory).filePath(QStringLiteral("QuillmarkPhotos/Thumbnails"))).entryList(QDir::Files);
    }

    // Must stay declared before store: members are initialised in declaration order, and the
    // database path is built from this value.
    QString directory;
    QMTestStore store;
};

} // namespace

TEST_F(QMPhotoThumbnailMakingTest, from_photo_bytes_the_longer_side_is_500)
{
    QMPhotoThumbnail* made
        = QMPhotoThumbnail::thumbnailWithPhotoData(phototest::jpegWithMetadata(4000, 3000, {}), store.mainContext());
    ASSERT_NE(made, nullptr);
    // An exact 4:3 reduction would give 500 by 375. The expected height is 374, so a change in how
    // the scaling rounds shows up here.
    EXPECT_EQ(QSize(made->widthValue(), made->heightValue()), QSize(500, 374));
    // The digest belongs to the reduced JPEG, not to the photo it was made from.
    EXPECT_EQ(made->md5(), qm_MD5(made->thumbnailData()));
    EXPECT_EQ(thumbnailFiles(), QStringList { made->md5() + QStringLiteral(".jpeg") });
    EXPECT_EQ(QMPhotoThumbnail::thumbnailWithPhotoData(QByteArray("no picture"), store.mainContext()), nullptr);
}

TEST_F(QMPhotoThumbnailMakingTest, from_ready_bytes_the_size_is_read_and_equal_bytes_share_a_file)
{
    const QByteArray jpeg = phototest::jpegWithMetadata(120, 90, {});
    QMPhotoThumbnail* first = QMPhotoThumbnail::thumbnailWithThumbnailData(jpeg, store.mainContext());
    QMPhotoThumbnail* second = QMPhotoThumbnail::thumbnailWithThumbnailData(jpeg, store.mainContext());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(QSize(first->widthValue(), first->heightValue()), QSize(120, 90));
    EXPECT_TRUE(first->hasThumbnailDataValue());
    // Two separate objects point to one file because the file name comes from the digest of the
    // bytes.
    EXPECT_EQ(first->dataURL(), second->dataURL());
    EXPECT_EQ(thumbnailFiles().size(), 1);
    EXPECT_EQ(QMPhotoThumbnail::thumbnailWithThumbnailData(QByteArray("words"), store.mainContext()), nullptr);

    // With an explicit size the image is not measured: 7 by 5 is recorded although the JPEG is 120
    // by 90.
    QMPhotoThumbnail* sized = QMPhotoThumbnail::thumbnailWithThumbnailData(jpeg, QSize(7, 5), store.mainContext());
    EXPECT_EQ(QSize(sized->widthValue(), sized->heightValue()), QSize(7, 5));
}

TEST_F(QMPhotoThumbnailMakingTest, a_promised_thumbnail_is_filled_when_its_bytes_arrive)
{
    const QByteArray jpeg = phototest::jpegWithMetadata(64, 48, {});
    QMPhotoThumbnail* promised
        = QMPhotoThumbnail::thumbnailWithPromisedMD5(qm_MD5(jpeg), QSize(64, 48), store.mainContext());
    EXPECT_FALSE(promised->hasThumbnailDataValue());
    EXPECT_EQ(promised->md5(), qm_MD5(jpeg));
    EXPECT_TRUE(thumbnailFiles().isEmpty());

    // A failed import returns false and leaves the promise open, so the later import can still
    // fill it.
    EXPECT_FALSE(promised->importThumbnailData(QByteArray("not a picture")));
    EXPECT_FALSE(promised->hasThumbnailDataValue());

    const QString path = QDir(directory).filePath(QStringLiteral("download.jpeg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    ASSERT_TRUE(promised->importThumbnailDataFromURL(QUrl::fromLocalFile(path)));
    EXPECT_TRUE(promised->hasThumbnailDataValue());
    // The downloaded bytes are kept exactly, without another JPEG encoding, so they still match
    // the promised digest.
    EXPECT_EQ(promised->thumbnailData(), jpeg);
    EXPECT_EQ(QSize(promised->widthValue(), promised->heightValue()), QSize(64, 48));
}
