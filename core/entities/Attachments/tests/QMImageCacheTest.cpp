// The image cache: where it looks in which order, what it writes where
// (and never outside its folder), the memory tier's cap, eviction, the
// populate table, and asynchronous fetches.

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheOperations.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"
#include "core/model/Store/QMEntryNotificationNames.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the image cache against a data source that counts reads, writes and productions, so a
// counter that stays still shows which tier answered a request. The fixture sets up a store, a
// photo folder and a cache in a scratch directory, and the tests compare returned images, the
// files below the cache folder and the memory tier. Image sizes tell the origin: 8 x 8 was
// produced, 3 x 3 is the placeholder, and the photo's own size comes from its data file. Tests of
// background work set gatedIdentifier, wait for gateEntered, check the state while that production
// is held, and then signal gate.
const QString kImageCacheThumbType = QStringLiteral("thumb"); // disk and memory
const QString kImageCacheLinkType = QStringLiteral("linked"); // disk, answered by the original file
const QString kImageCacheMemoryOnlyType = QStringLiteral("wide"); // memory only
const QString kImageCacheUncachedType = QStringLiteral("nomem"); // neither

// A data source that scales data files to 8 x 8, writes PNG and counts.
class CountingImageSource : public QMImageCacheDatasource {
public:
    QStringList allImageTypes() override
    {
        return { QMCacheImageTypeOriginal, kImageCacheThumbType, kImageCacheLinkType, kImageCacheMemoryOnlyType,
            kImageCacheUncachedType };
    }
    // The original type is not listed here, although the cache keeps a link for it on disk. The
    // list is built anew on each call, so a test can change extraDiskTypes after the cache has its
    // data source.
    QStringList diskCachedImageTypes(QMImageCache&) override
    {
        return QStringList { kImageCacheThumbType, kImageCacheLinkType } + extraDiskTypes;
    }
    QImage readImageAtURL(QMImageCache&, const QUrl& url) override
    {
        ++reads;
        return QImage(url.toLocalFile());
    }
    QMStatus writeImage(QMImageCache&, const QImage& image, const QMCacheImageType&, const QUrl& url) override
    {
        ++writes;
        if (!image.save(url.toLocalFile(), "PNG"))
            return QMError::fromErrno(EIO, url.toLocalFile());
        return {};
    }
    // The cost is the pixel count: a produced 8 x 8 image costs 64, so two of them (128) do not
    // fit under a cap of 100.
    std::uint64_t costForImage(QMImageCache&, const QImage& image) override
    {
        return std::uint64_t(image.width()) * std::uint64_t(image.height());
    }
    QMImageCacheProduct produceImage(
        QMImageCache&, const QString& identifier, const QUrl& dataURL, const QMCacheImageType& type) override
    {
        // Counted before the gate, so a production that is still held already shows in the
        // counter.
        ++produced;
        if (identifier == gatedIdentifier) {
            // Signalled before waiting, so a test that has seen gateEntered knows the production
            // has begun and stays held until gate is signalled. The 20 second limit keeps a failed
            // test from blocking the queue for good.
            gateEntered.signal();
            gate.wait(std::chrono::nanoseconds(20s));
        }
        {
            // Productions can run on the cache's queue while the test thread goes on, so the list
            // is changed only under the mutex. The inner scope releases it before the slower image
            // work.
            std::lock_guard lock(mutex);
            producedIdentifiers.append(identifier + QLatin1Char(':') + type);
        }
        if (type == kImageCacheLinkType)
            return QMImageCacheResultUseOriginal;
        const QImage source(dataURL.toLocalFile());
        // A missing or unreadable data file gives a null QImage, which is reported as the empty
        // alternative instead of as an image.
        if (source.isNull())
            return std::monostate {};
        // Scaling ignores the aspect ratio by default, so a 40 x 30 photo becomes exactly 8 x 8
        // and the tests can compare sizes directly.
        return source.scaled(8, 8);
    }
    bool providesPlaceholders() const override { return offersPlaceholders; }
    QImage placeholderImage(QMImageCache&, const QString&, const QMCacheImageType&) override
    {
        QImage placeholder(3, 3, QImage::Format_RGB32);
        placeholder.fill(Qt::gray);
        return placeholder;
    }
    std::optional<QStringList> typesToExcludeFromMemCache() override { return QStringList { kImageCacheUncachedType }; }

    QStringList producedList()
    {
        std::lock_guard lock(mutex);
        return producedIdentifiers;
    }

    // Atomic because productions raise these from the cache's queue while the test thread reads
    // them.
    std::atomic<int> reads { 0 };
    std::atomic<int> writes { 0 };
    std::atomic<int> produced { 0 };
    bool offersPlaceholders = true;
    QStringList extraDiskTypes;
    // produceImage for this identifier signals gateEntered and then waits on gate.
    QString gatedIdentifier;
    // Both semaphores start at 0 and count: each signal lets one wait pass, and a signal sent
    // before the wait is remembered. Two held productions therefore need two signals.
    platform::DispatchSemaphore gate { 0 };
    platform::DispatchSemaphore gateEntered { 0 };
    std::mutex mutex;
    QStringList producedIdentifiers;
};

class QMImageCacheTest : public ::testing::Test {
protected:
    QMImageCacheTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("image-cache")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
        , cacheFolder(QDir(directory).filePath(QStringLiteral("Images")))
        , source(std::make_shared<CountingImageSource>())
        , cache(QMImageCache::create(QUrl::fromLocalFile(cacheFolder)))
    {
        QDir().mkpath(cacheFolder);
        cache->setDatasource(source);
    }
    // Releases a production that is still held when a test ends early. This body runs before the
    // members are destroyed, so the semaphore still exists.
    ~QMImageCacheTest() override { source->gate.signal(); }

    // EXPECT and not ASSERT, because ASSERT macros return without a value and so work only in void
    // functions.
    QMPhoto* photoWithData(int width = 40, int height = 30)
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
        EXPECT_TRUE(photo->importDataBytes(attachmenttest::jpegOfSize(width, height)).ok());
        return photo;
    }
    // Spells out the expected layout by hand, for example Images/thumb/ABC.jpg, so the tests do
    // not rely on the cache's own path function. The suffix is .jpg even though the data source
    // writes PNG bytes; QImage recognises the format from the contents.
    QString cachePath(const QString& type, const QString& identifier) const
    {
        return QDir(cacheFolder).filePath(type + QLatin1Char('/') + identifier + QStringLiteral(".jpg"));
    }
    // Every file and link below the cache folder, relative to it.
    QStringList cachedFiles() const
    {
        QStringList files;
        QDir root(cacheFolder);
        // QDir::System is needed for links whose target is gone: Qt lists broken links as system
        // files, and without the flag a leftover link would go unnoticed.
        for (const QString& type : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& name : QDir(root.filePath(type)).entryList(QDir::Files | QDir::System | QDir::Hidden))
                files.append(type + QLatin1Char('/') + name);
        return files;
    }

    // Members are built in this order, and the store and cacheFolder take their paths from
    // directory, so it must stay first. Destruction runs in reverse, so the fixture lets go of the
    // cache before the data source and the store.
    QString directory;
    QMTestStore store;
    QString cacheFolder;
    std::shared_ptr<CountingImageSource> source;
    std::shared_ptr<QMImageCache> cache;
};

} // namespace

// Type and identifier each become one path component. Leaving one out with std::nullopt shortens
// the path, while an empty string counts as an unusable name and gives an empty URL.
TEST(QMImageCacheNamesTest, disk_urls_stay_inside_the_cache_folder)
{
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/cache/Images"));
    EXPECT_EQ(QMDiskCacheURL(folder, QStringLiteral("thumb"), QStringLiteral("ABC")).toLocalFile(),
        QStringLiteral("/cache/Images/thumb/ABC.jpg"));
    EXPECT_EQ(QMDiskCacheURL(folder, std::nullopt, QStringLiteral("ABC")).toLocalFile(),
        QStringLiteral("/cache/Images/ABC.jpg"));
    EXPECT_EQ(QMDiskCacheURL(folder, QStringLiteral("thumb"), std::nullopt).toLocalFile(),
        QStringLiteral("/cache/Images/thumb"));
    EXPECT_EQ(QMDiskCacheURL(folder, std::nullopt, std::nullopt).toLocalFile(), QStringLiteral("/cache/Images"));

    // Joined from pieces to get a three-character string with a NUL in the middle; C file
    // functions would stop reading the name at that point.
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    const QString unsafe[] = { QString(), QStringLiteral(".."), QStringLiteral("../x"), QStringLiteral("a/b"),
        QStringLiteral("a\\b"), QStringLiteral("/etc"), nul };
    // Each bad name is tried in both places, as identifier and as type, because either one could
    // lead the path elsewhere.
    for (const QString& part : unsafe) {
        SCOPED_TRACE(part.toStdString());
        EXPECT_TRUE(QMDiskCacheURL(folder, QStringLiteral("thumb"), part).isEmpty());
        EXPECT_TRUE(QMDiskCacheURL(folder, part, QStringLiteral("ABC")).isEmpty());
    }
    // A type of "." would name the cache folder itself, so its files would lie outside any type
    // folder.
    EXPECT_TRUE(QMDiskCacheURL(folder, QStringLiteral("."), QStringLiteral("ABC")).isEmpty());
    EXPECT_TRUE(QMDiskCacheURL(QUrl(), QStringLiteral("thumb"), QStringLiteral("ABC")).isEmpty());
    EXPECT_EQ(QMImageCache::memCacheKeyForIdentifier(QStringLiteral("ABC"), QStringLiteral("thumb")),
        QStringLiteral("ABC-thumb"));
}

// Traced: "a" and "b" cost 80 together, and adding "c" would make 120, above the cap of 100. One
// image has to go, which leaves 80.
TEST(QMImageMemoryCacheTest, the_total_cost_stays_under_the_cap)
{
    QMImageMemoryCache memory(100);
    QImage image(2, 2, QImage::Format_RGB32);
    ASSERT_TRUE(memory.setObject(QStringLiteral("a"), image, 40));
    ASSERT_TRUE(memory.setObject(QStringLiteral("b"), image, 40));
    // Looking an image up counts as use. Without this line "a" would be the oldest entry and would
    // be dropped in place of "b".
    ASSERT_TRUE(memory.object(QStringLiteral("a"))); // "a" is now the most recently used
    ASSERT_TRUE(memory.setObject(QStringLiteral("c"), image, 40));
    EXPECT_LE(memory.totalCost(), 100u);
    EXPECT_TRUE(memory.contains(QStringLiteral("a")));
    EXPECT_FALSE(memory.contains(QStringLiteral("b"))) << "the least recently used image goes first";
    EXPECT_TRUE(memory.contains(QStringLiteral("c")));

    // A refused replacement still drops the old entry; otherwise later lookups would return an
    // outdated image for the key.
    EXPECT_FALSE(memory.setObject(QStringLiteral("a"), image, 101)) << "an image above the cap is not kept";
    EXPECT_FALSE(memory.contains(QStringLiteral("a"))) << "nor is the older image under its key";
    EXPECT_LE(memory.totalCost(), 100u);
    memory.removeAll();
    EXPECT_EQ(memory.count(), 0);
    EXPECT_EQ(memory.totalCost(), 0u);
}

TEST_F(QMImageCacheTest, the_memory_tier_of_a_cache_keeps_its_cap)
{
    // A second cache on the same folder with a memory cap of 100. It needs its own setDatasource
    // call, since the data source supplies the cost of each image.
    auto small = QMImageCache::create(QUrl::fromLocalFile(cacheFolder), -1, 100);
    small->setDatasource(source);
    QImage image(8, 8, QImage::Format_RGB32); // costs 64 with this data source
    small->storeMemCachedImage(image, QStringLiteral("A"), kImageCacheThumbType);
    // A and B would cost 64 + 64 = 128, so storing B pushes A out.
    small->storeMemCachedImage(image, QStringLiteral("B"), kImageCacheThumbType);
    EXPECT_FALSE(small->imageIsCachedInMemory(QStringLiteral("A"), kImageCacheThumbType));
    EXPECT_TRUE(small->imageIsCachedInMemory(QStringLiteral("B"), kImageCacheThumbType));
    EXPECT_LE(small->memoryCache().totalCost(), 100u);
}

TEST_F(QMImageCacheTest, pdf_images_are_produced_every_time_and_never_cached)
{
    QMPhoto* photo = photoWithData();
    for (int round = 0; round < 2; ++round) {
        const QImage image = cache->imageForAttachment(photo, QMCacheImageTypePDFOptimized, 30);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(8, 8));
    }
    // Two rounds must give two productions; a count of 1 would mean that the second round was
    // answered from a cache.
    EXPECT_EQ(source->produced.load(), 2);
    EXPECT_EQ(source->reads.load(), 0) << "the disk is not searched";
    EXPECT_FALSE(cache->imageIsCachedInMemoryForAttachment(photo, QMCacheImageTypePDFOptimized));
    // Not even the link to the original is left behind, unlike after a request for a type kept on
    // disk.
    EXPECT_TRUE(cachedFiles().isEmpty());
}

TEST_F(QMImageCacheTest, original_is_a_link_to_the_data_file_found_again_on_disk)
{
    QMPhoto* photo = photoWithData(40, 30);
    const QImage first = cache->imageForAttachment(photo, QMCacheImageTypeOriginal);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(40, 30));
    const QFileInfo link(cachePath(QMCacheImageTypeOriginal, photo->identifier()));
    ASSERT_TRUE(link.isSymLink());
    // symLinkTarget() returns an absolute path, so the data file's path is made absolute before
    // the two are compared.
    EXPECT_EQ(link.symLinkTarget(), QFileInfo(photo->dataURL().toLocalFile()).absoluteFilePath());
    EXPECT_EQ(source->produced.load(), 0) << "an original is never produced";
    EXPECT_TRUE(cache->imageIsCachedInMemoryForAttachment(photo, QMCacheImageTypeOriginal));

    // With memory emptied and no data URL given, the link on disk is the only place left that can
    // answer the next request.
    cache->clearMemCache();
    const QImage again = cache->imageForAttachmentIdentifier(
        photo->identifier(), QUrl(), QMCacheImageTypeOriginal, QMImageCacheOptionSearchDisk);
    EXPECT_EQ(again.size(), QSize(40, 30)) << "found on disk without a data URL";
}

TEST_F(QMImageCacheTest, a_disk_type_is_produced_once_written_and_then_read)
{
    QMPhoto* photo = photoWithData();
    const QImage made = cache->imageForAttachment(photo, kImageCacheThumbType);
    ASSERT_EQ(made.size(), QSize(8, 8));
    EXPECT_EQ(source->produced.load(), 1);
    EXPECT_EQ(source->writes.load(), 1);
    EXPECT_TRUE(QFileInfo(cachePath(kImageCacheThumbType, photo->identifier())).isFile());
    // Producing a derived type also leaves a link for the original, which is why later tests find
    // an original/ entry they never asked for.
    EXPECT_TRUE(QFileInfo(cachePath(QMCacheImageTypeOriginal, photo->identifier())).isSymLink());

    // This request is answered from memory. After clearMemCache the next one has to use the file,
    // and produced stays at 1 through both.
    EXPECT_FALSE(cache->imageForAttachment(photo, kImageCacheThumbType).isNull());
    cache->clearMemCache();
    EXPECT_FALSE(cache->imageForAttachment(photo, kImageCacheThumbType).isNull());
    EXPECT_EQ(source->produced.load(), 1) << "memory, then disk, answered the later requests";

    // A memory-only type is produced and kept in memory, never written.
    EXPECT_EQ(cache->imageForAttachment(photo, kImageCacheMemoryOnlyType).size(), QSize(8, 8));
    EXPECT_TRUE(cache->imageIsCachedInMemoryForAttachment(photo, kImageCacheMemoryOnlyType));
    EXPECT_FALSE(QFileInfo::exists(cachePath(kImageCacheMemoryOnlyType, photo->identifier())));
    // An excluded type stays out of memory.
    EXPECT_FALSE(cache->imageForAttachment(photo, kImageCacheUncachedType).isNull());
    EXPECT_FALSE(cache->imageIsCachedInMemoryForAttachment(photo, kImageCacheUncachedType));
    // Without the store bit nothing goes to memory.
    cache->clearMemCache();
    // Memory is emptied first, or the copy kept by an earlier request would still be found and the
    // check below would fail. The request must still return an image; only the copy in memory is
    // missing.
    EXPECT_FALSE(cache->imageForAttachment(photo, kImageCacheThumbType, 30).isNull());
    EXPECT_FALSE(cache->imageIsCachedInMemoryForAttachment(photo, kImageCacheThumbType));
}

TEST_F(QMImageCacheTest, the_use_original_marker_links_the_type_to_the_data_file)
{
    QMPhoto* photo = photoWithData(40, 30);
    // For this type produceImage returns QMImageCacheResultUseOriginal instead of an image. The
    // result therefore has the photo's 40 x 30 and not 8 x 8, and writeImage is not called because
    // a link takes the file's place.
    const QImage image = cache->imageForAttachment(photo, kImageCacheLinkType);
    EXPECT_EQ(image.size(), QSize(40, 30));
    const QFileInfo link(cachePath(kImageCacheLinkType, photo->identifier()));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), QFileInfo(photo->dataURL().toLocalFile()).absoluteFilePath());
    EXPECT_EQ(source->writes.load(), 0);
}

TEST_F(QMImageCacheTest, identifiers_that_would_leave_the_folder_touch_nothing)
{
    QMPhoto* photo = photoWithData();
    // Taken after the photo has been imported, so its own files are in both listings and only
    // something added or removed by the cache calls can make a difference.
    const QStringList before = QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& identifier : { QStringLiteral("../escape"), QStringLiteral("a/b"), QStringLiteral("..") }) {
        SCOPED_TRACE(identifier.toStdString());
        EXPECT_TRUE(
            cache->imageForAttachmentIdentifier(identifier, photo->dataURL(), kImageCacheThumbType, 31).isNull());
        // Eviction also turns the identifier into paths, and there a bad name could delete a file
        // elsewhere instead of creating one.
        cache->evictIdentifier(identifier, true);
    }
    EXPECT_TRUE(cachedFiles().isEmpty());
    EXPECT_EQ(QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The type is first declared as kept on disk; otherwise the cache would have no reason to
    // write it and the check would prove nothing. Taken literally, "../up" would put a folder
    // named up beside Images.
    source->extraDiskTypes = { QStringLiteral("../up") };
    EXPECT_TRUE(cache->imageForAttachmentIdentifier(QStringLiteral("X"), photo->dataURL(), QStringLiteral("../up"), 31)
                    .isNull());
    EXPECT_FALSE(QFileInfo::exists(QDir(directory).filePath(QStringLiteral("up"))));
}

TEST_F(QMImageCacheTest, eviction_removes_memory_and_every_file_and_tolerates_missing_ones)
{
    QMPhoto* photo = photoWithData();
    ASSERT_FALSE(cache->imageForAttachment(photo, kImageCacheThumbType).isNull());
    ASSERT_FALSE(cache->imageForAttachment(photo, kImageCacheLinkType).isNull());
    // Three entries from two requests: the thumb file, the link of the linked type, and the link
    // to the original.
    ASSERT_EQ(cachedFiles().size(), 3);

    cache->evictIdentifier(photo->identifier(), true);
    EXPECT_TRUE(cachedFiles().isEmpty());
    EXPECT_FALSE(cache->imageIsCachedInMemoryForAttachment(photo, kImageCacheThumbType));
    EXPECT_TRUE(QFileInfo::exists(photo->dataURL().toLocalFile())) << "the link goes, never its target";

    // Evicting an identifier that was never cached, and one whose files are already gone, must
    // both pass quietly and create nothing.
    cache->evictIdentifier(QStringLiteral("NEVERCACHED"), true);
    cache->updateDiskCacheForIdentifier(photo->identifier(), kImageCacheThumbType, QUrl(), true); // no URL: evicts
    EXPECT_TRUE(cachedFiles().isEmpty());
}

TEST_F(QMImageCacheTest, clearing_empties_the_folders_and_keeps_them)
{
    QMPhoto* photo = photoWithData();
    ASSERT_FALSE(cache->imageForAttachment(photo, kImageCacheThumbType).isNull());
    cache->clearDiskCacheOfType(kImageCacheThumbType);
    // Clearing one type leaves the others alone: the link to the original, made along with the
    // thumb, is still there.
    EXPECT_EQ(
        cachedFiles(), QStringList { QStringLiteral("original/") + photo->identifier() + QStringLiteral(".jpg") });
    EXPECT_TRUE(QFileInfo(QDir(cacheFolder).filePath(kImageCacheThumbType)).isDir());
    cache->clearDiskCache();
    EXPECT_TRUE(QFileInfo(cacheFolder).isDir());
    // The type folders go together with their files here; only the cache folder itself remains.
    // Clearing a single type, as above, keeps that type's folder.
    EXPECT_TRUE(QDir(cacheFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    ASSERT_FALSE(cache->imageForAttachment(photo, kImageCacheThumbType).isNull());
    // One call has to empty both tiers for the attachment, so memory and disk are checked
    // separately.
    cache->clearCacheForAttachment(photo);
    EXPECT_FALSE(cache->imageIsCachedInMemoryForAttachment(photo, kImageCacheThumbType));
    EXPECT_FALSE(QFileInfo::exists(cachePath(kImageCacheThumbType, photo->identifier())));
}

TEST_F(QMImageCacheTest, videos_use_their_thumbnail_under_two_identifiers)
{
    auto& context = store.mainContext();
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context);
    // These bytes hold no picture, so an image for the video can only come from its thumbnail.
    ASSERT_TRUE(video->importDataBytes(QByteArray("not really a movie")).ok());
    video->setThumbnail(QMPhotoThumbnail::thumbnailWithPhotoData(attachmenttest::jpegOfSize(60, 40), context));
    ASSERT_NE(video->thumbnail(), nullptr);
    const QString digest = video->thumbnail()->md5();
    EXPECT_TRUE(QMImageCache::useThumbnailDataForAttachment(video));
    EXPECT_EQ(QMImageCache::cacheIdentifierForAttachment(video), digest);

    // A direct request files the result under the video's own identifier, while the fetch below
    // files it under the thumbnail's md5. Code that looks for or removes a video's files has to
    // consider both names.
    ASSERT_FALSE(cache->imageForAttachment(video, kImageCacheThumbType).isNull());
    EXPECT_TRUE(QFileInfo::exists(cachePath(kImageCacheThumbType, video->identifier())));

    bool finalDelivered = false;
    bool finalFromThumbnail = false;
    cache->fetchImageForAttachment(
        video, kImageCacheThumbType, [&](const QImage& image, bool placeholder, bool fromThumbnail) {
            // The handler can be called more than once, so placeholders and null images are passed
            // over and only a real image ends the wait.
            if (!placeholder && !image.isNull()) {
                finalDelivered = true;
                finalFromThumbnail = fromThumbnail;
            }
        });
    ASSERT_TRUE(entrycontent::runUntil([&] { return finalDelivered; }));
    EXPECT_TRUE(finalFromThumbnail);
    EXPECT_TRUE(QFileInfo::exists(cachePath(kImageCacheThumbType, digest)));
}

TEST_F(QMImageCacheTest, a_fetch_answers_from_memory_at_once_and_only_once)
{
    QMPhoto* photo = photoWithData();
    ASSERT_FALSE(cache->imageForAttachment(photo, kImageCacheThumbType).isNull());
    const int producedBefore = source->produced.load();

    // The creation queue is held while the fetch is made, with a marker
    // queued before it: newest first, anything the fetch queued runs before
    // the marker.
    source->gatedIdentifier = QStringLiteral("GATE");
    cache->updateDiskCacheForIdentifier(QStringLiteral("GATE"), kImageCacheThumbType, photo->dataURL(), false);
    // Waits until the GATE production holds the queue. Only then is MARK certain to stay queued
    // behind it, and not to run before the fetch is made.
    ASSERT_TRUE(source->gateEntered.wait(std::chrono::nanoseconds(20s)));
    cache->updateDiskCacheForIdentifier(QStringLiteral("MARK"), kImageCacheThumbType, photo->dataURL(), false);

    int calls = 0;
    cache->fetchImageForAttachment(
        photo, kImageCacheThumbType, [&](const QImage& image, bool placeholder, bool fromThumbnail) {
            ++calls;
            EXPECT_EQ(image.size(), QSize(8, 8));
            EXPECT_FALSE(placeholder);
            EXPECT_FALSE(fromThumbnail) << "the photo has its data";
        });
    // Checked before the main queue gets a chance to run, so the handler must have been called
    // inside the fetch call itself.
    EXPECT_EQ(calls, 1);

    source->gate.signal();
    // The main queue keeps running meanwhile: queued fetch work reads the
    // attachment on its (main) context.
    ASSERT_TRUE(entrycontent::runUntil([&] { return !cache->currentOperationForIdentifier(QStringLiteral("MARK")); }));
    // Runs whatever was posted to the main queue, so that a late second call of the handler would
    // be counted below.
    platform::DispatchQueue::drainMainQueue();
    EXPECT_EQ(calls, 1) << "a memory hit ends the fetch";
    // With one production before the fetch, the expected total is 3: the thumb, GATE and MARK.
    EXPECT_EQ(source->produced.load(), producedBefore + 2) << "only the two markers were produced";
}

TEST_F(QMImageCacheTest, a_fetch_of_original_previews_the_thumbnail_then_delivers_on_the_main_queue)
{
    auto& context = store.mainContext();
    QMPhoto* photo = photoWithData(40, 30);
    photo->setThumbnail(QMPhotoThumbnail::thumbnailWithPhotoData(attachmenttest::jpegOfSize(20, 15), context));
    QList<QSize> sizes;
    QList<bool> fromThumbnails;
    bool finalOnMainThread = false;
    cache->fetchImageForAttachment(
        photo, QMCacheImageTypeOriginal, [&](const QImage& image, bool placeholder, bool fromThumbnail) {
            EXPECT_FALSE(placeholder);
            sizes.append(image.size());
            fromThumbnails.append(fromThumbnail);
            // Overwritten by each call, so after the second one it tells where the full-size image
            // was delivered.
            finalOnMainThread = platform::DispatchQueue::isMainThread();
        });
    // Thumbnails lose one pixel on every side.
    ASSERT_EQ(sizes, QList<QSize> { QSize(18, 13) }) << "the thumbnail comes at once";
    EXPECT_EQ(fromThumbnails, QList<bool> { true });
    ASSERT_TRUE(entrycontent::runUntil([&] { return sizes.size() == 2; }));
    EXPECT_EQ(sizes.at(1), QSize(40, 30));
    EXPECT_FALSE(fromThumbnails.at(1));
    EXPECT_TRUE(finalOnMainThread);
}

TEST_F(QMImageCacheTest, an_attachment_without_data_gets_the_placeholder)
{
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    EXPECT_TRUE(cache->imageForAttachment(photo, kImageCacheThumbType).isNull())
        << "no data, no URL, no placeholder asked";
    EXPECT_EQ(cache->imageOrPlaceholderForAttachment(photo, kImageCacheThumbType).size(), QSize(3, 3));
    // A null attachment gives a null image even though the data source offers placeholders.
    EXPECT_TRUE(cache->imageOrPlaceholderForAttachment(nullptr, kImageCacheThumbType).isNull());

    int calls = 0;
    bool wasPlaceholder = false;
    cache->fetchImageForAttachment(photo, kImageCacheThumbType, [&](const QImage& image, bool placeholder, bool) {
        ++calls;
        wasPlaceholder = placeholder && image.size() == QSize(3, 3);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(wasPlaceholder);
    // Without data there is nothing to scale, so no production may even be started.
    EXPECT_EQ(source->produced.load(), 0);

    source->offersPlaceholders = false;
    int silentCalls = 0;
    cache->fetchImageForAttachment(photo, kImageCacheThumbType, [&](const QImage&, bool, bool) { ++silentCalls; });
    // With neither data nor a placeholder the handler is not called at all, so a caller cannot
    // count on a call to end its waiting state.
    EXPECT_EQ(silentCalls, 0);
}

TEST_F(QMImageCacheTest, asking_a_placeholder_of_a_source_without_them_stops_the_process)
{
    // The threadsafe style starts the test program again for the dying statement instead of
    // continuing in a plain fork, which matters in a process that may already have queue threads
    // running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    source->offersPlaceholders = false;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    // The expected text is a regular expression, so the parentheses of the message are escaped.
    EXPECT_DEATH(cache->imageOrPlaceholderForAttachment(photo, kImageCacheThumbType),
        "does not implement \\(imageCache:placeholderImageForAttachmentIdentifier:imageType:\\)");
}

TEST_F(QMImageCacheTest, a_replaced_population_stays_in_the_table_until_it_has_run)
{
    QMPhoto* photo = photoWithData();
    const QString identifier = photo->identifier();
    const QUrl dataURL = photo->dataURL();
    // Both populations below use this identifier, so each one stops at the gate and needs its own
    // signal.
    source->gatedIdentifier = identifier;

    cache->updateDiskCacheForIdentifier(identifier, kImageCacheThumbType, dataURL, false);
    const auto first = cache->currentOperationForIdentifier(identifier);
    ASSERT_TRUE(first);
    // The first must be running before the second is added; a population that had not started
    // would not show what happens when a running one is replaced.
    ASSERT_TRUE(source->gateEntered.wait(std::chrono::nanoseconds(20s))) << "the first population started";

    cache->updateDiskCacheForIdentifier(identifier, kImageCacheThumbType, dataURL, false);
    const auto second = cache->currentOperationForIdentifier(identifier);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first) << "the newer population replaces the older one in the table";

    // Lets only the first population through. The second one stops at the gate in its turn, so it
    // is certain to be unfinished during the checks below.
    source->gate.signal();
    first->waitUntilFinished();
    // The older one finishing must not take the newer, not yet finished, out
    // of the table: a waiter would not wait for it.
    EXPECT_EQ(cache->currentOperationForIdentifier(identifier), second);
    EXPECT_FALSE(second->isFinished()) << "held at the gate";

    // Sent before the wait, because waiting may run the population on this thread, where it would
    // then block at the gate. The semaphore keeps the signal if the second has not reached the
    // gate yet.
    source->gate.signal();
    cache->waitOnCurrentOperationForIdentifier(identifier);
    EXPECT_TRUE(second->isFinished());
    EXPECT_FALSE(cache->currentOperationForIdentifier(identifier));
    EXPECT_TRUE(QFileInfo::exists(cachePath(kImageCacheThumbType, identifier)));
}

TEST_F(QMImageCacheTest, waiting_for_a_queued_population_runs_it_instead_of_waiting_for_the_queue)
{
    QMPhoto* photo = photoWithData();
    source->gatedIdentifier = QStringLiteral("GATE");
    // Occupies the queue with a held production, so the photo's population added below can only
    // wait its turn.
    cache->updateDiskCacheForIdentifier(QStringLiteral("GATE"), kImageCacheThumbType, photo->dataURL(), false);
    ASSERT_TRUE(source->gateEntered.wait(std::chrono::nanoseconds(20s)));
    const auto gate = cache->currentOperationForIdentifier(QStringLiteral("GATE"));
    ASSERT_TRUE(gate);
    cache->updateDiskCacheForIdentifier(photo->identifier(), kImageCacheThumbType, photo->dataURL(), false);
    const auto queued = cache->currentOperationForIdentifier(photo->identifier());
    ASSERT_TRUE(queued);

    // A watchdog only: opens the gate should the wait hang on the queue.
    std::mutex watchdogMutex;
    // The condition variable lets the watchdog end as soon as the test is done; a plain sleep
    // would add 20 seconds to every run.
    std::condition_variable watchdogStop;
    bool stopped = false;
    std::thread watchdog([&] {
        std::unique_lock lock(watchdogMutex);
        // The predicate covers an early or spurious wake-up. wait_for returns false only if
        // stopped is still false after 20 seconds, and only then is the gate opened.
        if (!watchdogStop.wait_for(lock, 20s, [&] { return stopped; }))
            source->gate.signal();
    });
    // The photo is not the gated identifier, so its population can finish on the waiting thread
    // while GATE still holds the queue.
    const QImage image = cache->imageForAttachment(
        photo, kImageCacheThumbType, QMImageCacheOptionWaitForPendingWrite | QMImageCacheOptionSearchDisk);
    // EXPECT and not ASSERT from the thread's start to its join: an early return would destroy a
    // joinable std::thread, which ends the process.
    EXPECT_FALSE(gate->isFinished()) << "the wait did not depend on the busy queue";
    EXPECT_TRUE(queued->isFinished());
    EXPECT_EQ(image.size(), QSize(8, 8)) << "the waited-for file is there";
    {
        // The flag is set under the mutex, so the watchdog cannot miss the change between testing
        // the flag and going to sleep.
        std::lock_guard lock(watchdogMutex);
        stopped = true;
    }
    watchdogStop.notify_all();
    // Joined before the mutex, the condition variable and the flag leave scope, since the watchdog
    // uses them by reference.
    watchdog.join();
    source->gate.signal();
    gate->waitUntilFinished();
    EXPECT_TRUE(cache->currentOperationForIdentifier(photo->identifier()) == nullptr);
}

TEST_F(QMImageCacheTest, a_deleted_photo_leaves_the_memory_tier)
{
    QMPhoto* photo = photoWithData();
    ASSERT_FALSE(cache->imageForAttachment(photo, kImageCacheThumbType).isNull());
    ASSERT_TRUE(cache->imageIsCachedInMemoryForAttachment(photo, kImageCacheThumbType));
    // The notification is posted by hand, without deleting the photo, so the object stays valid
    // for the checks that follow.
    platform::NotificationCenter::defaultCenter().post(QMPhotoWillDeleteNotification, static_cast<const void*>(photo));
    // The memory entry must be gone as soon as post() returns, while the files may follow a little
    // later.
    EXPECT_FALSE(cache->imageIsCachedInMemoryForAttachment(photo, kImageCacheThumbType));
    ASSERT_TRUE(entrycontent::runUntil([&] { return cachedFiles().isEmpty(); })) << "and its files, on the read queue";
}

TEST_F(QMImageCacheTest, the_shared_cache_is_none_until_set)
{
    // The shared cache belongs to the whole process, so the previous one is put back at the end
    // for the tests that run afterwards.
    const std::shared_ptr<QMImageCache> previous = QMImageCache::sharedImageCache();
    QMImageCache::setSharedImageCache(nullptr);
    EXPECT_FALSE(QMImageCache::sharedImageCache());
    QMImageCache::setSharedImageCache(cache);
    EXPECT_EQ(QMImageCache::sharedImageCache(), cache);
    QMImageCache::setSharedImageCache(previous);
}
