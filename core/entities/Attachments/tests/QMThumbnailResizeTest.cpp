// Thumbnail resizing: oversized thumbnails replaced by scaled JPEGs, kept when no replacement can
// be made, and adopted by photos missing originals.
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"

#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Support/QMMD5.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using attachmenttest::jpegOfSize;

namespace {

// Gives photos and videos thumbnails of a chosen claimed size and file content, calls
// resizeOversizedThumbnailIfNeeded() and checks what the attachment holds afterwards. Each test
// works on a fresh store in its own scratch directory, and the thumbnail() helper writes files
// where the model itself looks for them. The method returns the thumbnail that is current after
// the call: a new one, the old one, or null if there was none.
class QMThumbnailResizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = testsupport::makeScratchDirectory(QStringLiteral("thumbnail-resize"));
        // The store file lies inside the scratch directory, so the directory has to be made first.
        store = std::make_unique<QMTestStore>(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")));
    }

    // A thumbnail claiming `width` × `height` whose file holds `bytes` (no
    // file for empty bytes).
    QMPhotoThumbnail* thumbnail(int width, int height, const QByteArray& bytes)
    {
        QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&store->mainContext());
        // The digest names the file, so it must be set before dataURL() is asked for below.
        // Without bytes it is taken from a text such as "old2000x1000", which leaves a thumbnail
        // with a digest but no file.
        thumbnail->setMd5(qm_MD5(bytes.isEmpty() ? QStringLiteral("old%1x%2").arg(width).arg(height).toUtf8() : bytes));
        thumbnail->setWidthValue(width);
        thumbnail->setHeightValue(height);
        // Set even when no file is written, so the missing file is found only on reading.
        thumbnail->setHasThumbnailDataValue(true);
        // The file closes at the end of this block, so its bytes are on disk before a test uses
        // the thumbnail.
        if (!bytes.isEmpty()) {
            QFile file(thumbnail->dataURL().toLocalFile());
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        return thumbnail;
    }

    QString directory;
    std::unique_ptr<QMTestStore> store;
};

} // namespace

TEST_F(QMThumbnailResizeTest, oversized_thumbnail_is_replaced_by_a_scaled_jpeg)
{
    // The photo processor's rendering: the longer side scaled to 502, the
    // other to whole pixels below, then one pixel taken off every side.
    const struct {
        int width, height;
        // For 1200 × 800 the height becomes 800 · 502 / 1200 = 334.67, cut to 334, and the trimmed
        // result is 500 × 332. For 600 × 641 the width becomes 600 · 502 / 641 = 469.89, cut to
        // 469, which gives 467 × 500.
        QSize expected;
    } cases[] = { { 1200, 800, QSize(500, 332) }, { 600, 641, QSize(467, 500) } };
    for (const auto& row : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(row.width).arg(row.height).toStdString());
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store->mainContext());
        QMPhotoThumbnail* old = thumbnail(row.width, row.height, jpegOfSize(row.width, row.height));
        photo->setThumbnail(old);
        // Checks the premise of the row. A longer side of 641 is just enough, since 640 × 640 in
        // the next test is not oversized.
        ASSERT_TRUE(old->isOversized());

        QMPhotoThumbnail* result = photo->resizeOversizedThumbnailIfNeeded();
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result, old);
        EXPECT_EQ(photo->thumbnail(), result);
        EXPECT_EQ(QSize(result->widthValue(), result->heightValue()), row.expected);
        EXPECT_FALSE(result->isOversized());
        EXPECT_TRUE(result->hasThumbnailDataValue());
        EXPECT_FALSE(store->mainContext().hasChanges()) << "the replacement was saved";

        // The file lies in the photo folder's "Thumbnails", named by its digest.
        const QString path = result->dataURL().toLocalFile();
        EXPECT_EQ(path,
            QDir(directory).filePath(
                QStringLiteral("QuillmarkPhotos/Thumbnails/") + result->md5() + QStringLiteral(".jpeg")));
        QImage written;
        // Naming the format makes the load fail if the file held another kind of image under the
        // .jpeg name.
        ASSERT_TRUE(written.load(path, "JPEG"));
        EXPECT_EQ(written.size(), row.expected);
    }
}

TEST_F(QMThumbnailResizeTest, thumbnail_is_kept_when_no_replacement_can_be_made)
{
    const struct {
        const char* name;
        int width, height;
        QByteArray bytes;
    } cases[] = {
        { "not oversized", 640, 640, jpegOfSize(640, 640) },
        { "no thumbnail file", 2000, 1000, {} },
        { "bytes are no image", 2000, 1000, QByteArray("not an image at all") },
    };
    // The first row stops at the size check. The other two claim 2000 × 1000 and pass it, then
    // fail because there is no file to read or no image to decode.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QMVideo* video = QMVideo::insertInManagedObjectContext(&store->mainContext());
        QMPhotoThumbnail* old = thumbnail(row.width, row.height, row.bytes);
        video->setThumbnail(old);
        // The same pointer comes back, so a caller can go on using the result whether or not a
        // replacement was made.
        EXPECT_EQ(video->resizeOversizedThumbnailIfNeeded(), old);
        EXPECT_EQ(video->thumbnail(), old);
        EXPECT_EQ(old->widthValue(), row.width);
    }
    // With no thumbnail at all there is nothing to keep, and the result is null.
    QMPhoto* bare = QMPhoto::insertInManagedObjectContext(&store->mainContext());
    EXPECT_EQ(bare->resizeOversizedThumbnailIfNeeded(), nullptr);
}

TEST_F(QMThumbnailResizeTest, a_photo_missing_its_original_adopts_the_large_thumbnail_first)
{
    const QByteArray large = jpegOfSize(1200, 800);
    // No data is imported for this photo, so the large thumbnail is the best copy it has.
    QMPhoto* missing = QMPhoto::insertInManagedObjectContext(&store->mainContext());
    missing->setThumbnail(thumbnail(1200, 800, large));
    // Adoption has to come before the replacement, because afterwards the photo refers only to the
    // small rendering.
    QMPhotoThumbnail* result = missing->resizeOversizedThumbnailIfNeeded();
    EXPECT_TRUE(missing->hasDataValue());
    EXPECT_EQ(missing->photoData(), large) << "the original is the old thumbnail's bytes";
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->isOversized());
    EXPECT_FALSE(store->mainContext().hasChanges());

    // With its own data a photo keeps it.
    QMPhoto* complete = QMPhoto::insertInManagedObjectContext(&store->mainContext());
    // Much smaller than the thumbnail below, which shows that having data decides and not which
    // image is larger.
    const QByteArray own = jpegOfSize(90, 60);
    ASSERT_TRUE(complete->importPhotoData(own));
    // A width of 1300 instead of 1200 gives other bytes, and so another digest and file than the
    // first photo's thumbnail.
    complete->setThumbnail(thumbnail(1300, 800, jpegOfSize(1300, 800)));
    complete->resizeOversizedThumbnailIfNeeded();
    EXPECT_EQ(complete->photoData(), own);
}
