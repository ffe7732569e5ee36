// The kit's image-cache data source: the thumbnail kinds it draws, the
// formats it writes under ".jpg" names, and the shared cache every store
// bootstrap installs with it.

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"
#include "QMXKit/DataModel/QMXImageCachePreparation.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Each test gets its own scratch folder, data source and cache. The cache lies in the subfolder
// "Images", so the pictures a test writes with writeJPEG stand beside the cached files and not
// among them. Tests reach the source in two ways: directly, through produce, and through the
// cache, which asks the source set in the constructor.
class QMXImageCacheDatasourceTest : public ::testing::Test {
protected:
    QMXImageCacheDatasourceTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("kit-image-cache")))
        , cache(QMImageCache::create(QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("Images")))))
    {
        cache->setDatasource(source);
    }

    QUrl writeJPEG(const QString& name, QSize size, const QColor& colour = Qt::darkGreen) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(directory).filePath(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return QUrl::fromLocalFile(path);
    }
    // Asks the source itself, without going through the cache. A product that holds no QImage
    // comes back as a null image, so a size check on it fails instead of std::get throwing.
    QImage produce(const QUrl& url, const QString& type)
    {
        const QMImageCacheProduct product = source->produceImage(*cache, QStringLiteral("ID"), url, type);
        const QImage* image = std::get_if<QImage>(&product);
        return image ? *image : QImage();
    }

    // Members are initialised in the order they are declared, whatever the constructor's list
    // says. The cache's URL is built from the directory, so the directory has to stay above it.
    QString directory;
    std::shared_ptr<QMXImageCacheDatasource> source = std::make_shared<QMXImageCacheDatasource>();
    std::shared_ptr<QMImageCache> cache;
};

// Four bytes are enough to tell the two formats apart: PNG is compared on four and JPEG on three.
// A file that cannot be opened gives an empty array, which fails the startsWith checks.
QByteArray headOfKitCacheFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

} // namespace

TEST_F(QMXImageCacheDatasourceTest, thumbnail_kinds_have_their_sizes_and_corners)
{
    // Three times as wide as high, so filling a square, fitting into one and scaling by width
    // alone each give a different result.
    const QUrl wide = writeJPEG(QStringLiteral("wide.jpg"), QSize(900, 300));

    const QImage timeline = produce(wide, QMCacheImageTypeTimelineThumbnail);
    ASSERT_EQ(timeline.size(), QSize(154, 154));
    EXPECT_EQ(qAlpha(timeline.pixel(0, 0)), 0) << "rounded corners are transparent";
    EXPECT_EQ(qAlpha(timeline.pixel(77, 77)), 255);
    // The middle of the top edge. Fitted whole into 154 points, the picture would be about 51 rows
    // high (300 * 154 / 900) and would leave this row transparent.
    EXPECT_EQ(qAlpha(timeline.pixel(77, 0)), 255) << "the picture fills the square, cropped, not letterboxed";

    const QImage photos = produce(wide, QMCacheImageTypePhotosThumbnail);
    ASSERT_EQ(photos.size(), QSize(400, 400));
    EXPECT_FALSE(photos.hasAlphaChannel()) << "square corners";
    // Qt::darkGreen has a green value of 128. A limit of 60 tells the picture from a black or
    // empty corner and leaves room for JPEG loss.
    EXPECT_GT(qGreen(photos.pixel(0, 0)), 60);

    // This kind keeps the proportions and limits the width to 400: 300 * 400 / 900 is 133.3, hence
    // 133 rows.
    EXPECT_EQ(produce(wide, QMCacheImageTypeMultiEntryThumbnail).size(), QSize(400, 133));
    const QUrl narrow = writeJPEG(QStringLiteral("narrow.jpg"), QSize(200, 100));
    EXPECT_EQ(produce(narrow, QMCacheImageTypeMultiEntryThumbnail).size(), QSize(200, 100)) << "never enlarged";
    // The PDF kind leaves this size alone; the reduction of larger pictures is covered by the test
    // of bounded PDF images below.
    EXPECT_EQ(produce(wide, QMCacheImageTypePDFOptimized).size(), QSize(900, 300));

    // The name promises a JPEG but the content is text, so the source has to find out from the
    // bytes that there is nothing to draw.
    const QString textPath = QDir(directory).filePath(QStringLiteral("notes.jpg"));
    QFile text(textPath);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    // Closing writes out the buffered bytes, so the source reads the complete file.
    text.close();
    // Called without the produce helper, which would turn every product that is not a QImage into
    // a null image and hide which alternative came back.
    const QMImageCacheProduct nothing = source->produceImage(
        *cache, QStringLiteral("ID"), QUrl::fromLocalFile(textPath), QMCacheImageTypeTimelineThumbnail);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(nothing));
}

TEST_F(QMXImageCacheDatasourceTest, files_are_png_with_transparency_else_jpeg_and_read_back)
{
    struct Case {
        const char* name;
        QImage::Format format;
        QByteArray head;
    };
    // Both names end in ".jpg" and both images have the same size and colour. What differs is the
    // pixel format, with or without an alpha channel, and that is what has to decide the file
    // format.
    const Case cases[] = {
        { "rounded.jpg", QImage::Format_ARGB32_Premultiplied, QByteArray("\x89PNG", 4) },
        { "square.jpg", QImage::Format_RGB32, QByteArray("\xff\xd8\xff", 3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(30, 20, c.format);
        image.fill(Qt::blue);
        const QUrl url = QUrl::fromLocalFile(QDir(directory).filePath(QString::fromLatin1(c.name)));
        // The image kind is the same for both rows, so the choice of format cannot come from it.
        ASSERT_TRUE(source->writeImage(*cache, image, QMCacheImageTypeTimelineThumbnail, url).ok());
        EXPECT_TRUE(headOfKitCacheFile(url.toLocalFile()).startsWith(c.head));
        // The first row reads a PNG under a ".jpg" name, so the reader has to look further than
        // the suffix.
        const QImage back = source->readImageAtURL(*cache, url);
        EXPECT_EQ(back.size(), QSize(30, 20));
        // 30 * 20 gives a cost of 600, a count of points and not of bytes.
        EXPECT_EQ(source->costForImage(*cache, back), std::uint64_t(30 * 20)) << "the area in points";
    }
    // A null image has nothing to encode and must be reported as a failure.
    EXPECT_FALSE(source
                     ->writeImage(*cache, QImage(), QMCacheImageTypeTimelineThumbnail,
                         QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("none.jpg"))))
                     .ok());
}

TEST_F(QMXImageCacheDatasourceTest, the_cache_keeps_thumbnails_on_disk_and_wide_ones_in_memory_only)
{
    EXPECT_TRUE(cache->imageTypeIsDiskCacheEligible(QMCacheImageTypeTimelineThumbnail));
    EXPECT_TRUE(cache->imageTypeIsDiskCacheEligible(QMCacheImageTypePhotosThumbnail));
    // The wide kind is refused on disk but accepted in memory, so the two rules have to be asked
    // separately.
    EXPECT_FALSE(cache->imageTypeIsDiskCacheEligible(QMCacheImageTypeMultiEntryThumbnail));
    EXPECT_TRUE(cache->imageTypeIsMemCacheEligible(QMCacheImageTypeMultiEntryThumbnail));
    EXPECT_TRUE(source->allImageTypes().contains(QMCacheImageTypeOriginal));

    // No cached file exists yet for "ABCD" in the new scratch folder, so this request makes the
    // source draw the thumbnail from the photo.
    const QUrl photo = writeJPEG(QStringLiteral("photo.jpg"), QSize(320, 240));
    const QImage thumb
        = cache->imageForAttachmentIdentifier(QStringLiteral("ABCD"), photo, QMCacheImageTypeTimelineThumbnail, 31);
    EXPECT_EQ(thumb.size(), QSize(154, 154));
    // The path is made of the cache folder, a folder for the kind and the attachment's identifier.
    // The file is read right after the request, so it must be written by the time the request
    // returns. It is a PNG because the rounded corners need transparency.
    const QString file = QDir(directory).filePath(QStringLiteral("Images/timelineThumb/ABCD.jpg"));
    EXPECT_TRUE(headOfKitCacheFile(file).startsWith(QByteArray("\x89PNG", 4)));
    EXPECT_EQ(source->placeholderImage(*cache, QStringLiteral("ABCD"), QMCacheImageTypePhotosThumbnail).size(),
        QSize(400, 400));
}

TEST(QMXSharedImageCacheTest, the_prepared_cache_lies_on_the_configured_folder_and_preparing_the_store_keeps_it)
{
    kittest::skipKitDataModelBackgroundWork();
    // Removes a cache left by an earlier test, so that the one compared below comes from the
    // preparation on the next line.
    QMImageCache::setSharedImageCache(nullptr);
    QMXPrepareSharedImageCache();
    const std::shared_ptr<QMImageCache> prepared = QMImageCache::sharedImageCache();
    const QUrl store = QUrl::fromLocalFile(
        testsupport::makeScratchDirectory(QStringLiteral("kit-cache-store")) + QStringLiteral("/Quillmark.sqlite"));
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(store, true).ok());

    const std::shared_ptr<QMImageCache> shared = QMImageCache::sharedImageCache();
    EXPECT_EQ(shared, prepared) << "the store's preparation installs no cache of its own";
    // Two null pointers would also pass the comparison above, and the lines below dereference this
    // one.
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->cacheDirectoryURL(), QuillmarkConfig::sharedConfig().imageCacheDirectoryURL());
    EXPECT_TRUE(shared->cacheDirectoryURL().toLocalFile().endsWith(QStringLiteral("/Images")));
    // The cast gives null for a data source of another type, so this checks the type as well as
    // the presence.
    EXPECT_TRUE(std::dynamic_pointer_cast<QMXImageCacheDatasource>(shared->datasource()));
    EXPECT_LT(shared->maxConcurrentOperations(), 0) << "the platform's default";

    // The data model and the shared cache belong to the whole process, so both are let go for the
    // tests that follow.
    kittest::releaseKitDataModel();
    QMImageCache::setSharedImageCache(nullptr);
}

TEST_F(QMXImageCacheDatasourceTest, kinds_placeholders_and_memory_rules)
{
    // List equality includes the order. The multi-entry and PDF kinds are not in this list
    // although the source can draw them.
    EXPECT_EQ(source->allImageTypes(),
        (QStringList { QMCacheImageTypePhotosThumbnail, QMCacheImageTypeTimelineThumbnail, QMCacheImageTypeOriginal }));
    // Originals are kept out of memory; the other two listed kinds are not excluded.
    EXPECT_EQ(source->typesToExcludeFromMemCache(), QStringList { QMCacheImageTypeOriginal });
    const QImage timeline = source->placeholderImage(*cache, QStringLiteral("A"), QMCacheImageTypeTimelineThumbnail);
    EXPECT_EQ(timeline.size(), QSize(154, 154));
    EXPECT_EQ(qAlpha(timeline.pixel(0, 0)), 0) << "transparent outside the rounded corner";
    EXPECT_EQ(timeline.pixel(77, 140), qRgb(0xE1, 0xE1, 0xE1));
    // Copies of a QImage share one cache key until one of them is changed, while two separate
    // drawings have different keys. Equal keys for "A" and "B" therefore show that one image is
    // reused whatever the identifier.
    EXPECT_EQ(source->placeholderImage(*cache, QStringLiteral("B"), QMCacheImageTypeTimelineThumbnail).cacheKey(),
        timeline.cacheKey())
        << "the same image every time";
    // The original and multi-entry kinds have no placeholder, so a caller must be ready for a null
    // image.
    EXPECT_TRUE(source->placeholderImage(*cache, QStringLiteral("A"), QMCacheImageTypeOriginal).isNull());
    EXPECT_TRUE(source->placeholderImage(*cache, QStringLiteral("A"), QMCacheImageTypeMultiEntryThumbnail).isNull());
    // An inset larger than the card puts the icon at the top-left corner (clamped).
    const QImage clamped = QMXImageCacheDatasource::producePlaceholderImage(QSize(40, 40), 20, -5);
    EXPECT_NE(clamped.pixel(1, 1), qRgb(0xE1, 0xE1, 0xE1)) << "the icon's frame";
}

TEST_F(QMXImageCacheDatasourceTest, pdf_images_are_bounded_and_portraits_crop_towards_their_top)
{
    // The width is brought down to 1500, half of 3000, and the height follows from 1000 to 500.
    const QUrl big = writeJPEG(QStringLiteral("big.jpg"), QSize(3000, 1000));
    const QMImageCacheProduct pdf
        = source->produceImage(*cache, QStringLiteral("P"), big, QMCacheImageTypePDFOptimized);
    // Must come before std::get, which throws when the variant holds something else.
    ASSERT_TRUE(std::holds_alternative<QImage>(pdf));
    EXPECT_EQ(std::get<QImage>(pdf).size(), QSize(1500, 500));

    // A portrait whose top third is red and the rest blue.
    QImage portrait(100, 300, QImage::Format_RGB32);
    portrait.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            portrait.setPixel(x, y, qRgb(255, 0, 0));
    // The portrait already has the target's width, so nothing is scaled and the crop only slides
    // along the 200 spare rows. The radius of 0 keeps the corners square.
    const QImage square = QMXImageCacheDatasource::aspectFilledThumbnail(portrait, QSize(100, 100), 0);
    // Centred the crop would start at row 100 (all blue); lifted it starts at
    // 100 - 100^0.89 (~40), so red runs down to row ~60.
    EXPECT_EQ(square.pixel(50, 50), qRgb(255, 0, 0));
    // With the crop starting near row 40, rows 50 and 70 of the result are about rows 90 and 110
    // of the portrait, on either side of the colour change at row 100. A centred crop would show
    // blue in both.
    EXPECT_EQ(square.pixel(50, 70), qRgb(0, 0, 255));
}
