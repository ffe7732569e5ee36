// The picture of a calendar day: which attachment a day shows (kind, day
// window in the caller's zone, favourites, filter, concealed journals) and
// the operation that fetches its image from the shared image cache.

#include "core/services/Lists/QMCalendarImageFetchOperation.h"
#include "core/services/Lists/QMCalendarImageFetcher.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheDatasource.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"
#include "core/entities/Entries/Media/QMAttachmentDayMedia.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/objectstore/predicate/Expression.h"

#include <QTimeZone>

#include <atomic>

namespace {

// The tests add entries and attachments to the base fixture's context, save, and then ask for a
// day's picture in one of three ways: the plain query behind dayMedia, the operation, or the
// fetcher. The last two take their images from the shared image cache, which the fixture replaces
// with a fresh one whose datasource decodes the attachment's own data file. The size of a
// delivered image therefore tells where it came from. The cache and the set of revealed entries
// are process-wide state, so the destructor resets both.
const QDateTime kNoon(QDate(2024, 3, 10), QTime(12, 0), QTimeZone::utc());

// Makes an attachment's image from its data file, in memory only.
class DataFileImageSource : public QMImageCacheDatasource {
public:
    QStringList allImageTypes() override { return { QMCacheImageTypeOriginal }; }
    QStringList diskCachedImageTypes(QMImageCache&) override { return {}; }
    QImage readImageAtURL(QMImageCache&, const QUrl& url) override { return QImage(url.toLocalFile()); }
    QMStatus writeImage(QMImageCache&, const QImage&, const QMCacheImageType&, const QUrl&) override { return {}; }
    std::uint64_t costForImage(QMImageCache&, const QImage& image) override
    {
        // The cost is the pixel count, not bytes: a 24 by 10 image costs 240. Each factor is
        // widened first so that the product is not computed in int.
        return std::uint64_t(image.width()) * std::uint64_t(image.height());
    }
    QMImageCacheProduct produceImage(
        QMImageCache&, const QString&, const QUrl& dataURL, const QMCacheImageType&) override
    {
        const QImage image(dataURL.toLocalFile());
        // QImage reports an unreadable or missing file as a null image; the empty alternative
        // passes that on as "no product" instead of an image without pixels.
        if (image.isNull())
            return std::monostate {};
        return image;
    }
};

class QMCalendarImageFetchTest : public QMMediaTestBase {
protected:
    // The previous cache is taken in the initialiser list, before the body installs the new one;
    // read any later, it would be the test's own cache and the destructor would restore the wrong
    // one.
    QMCalendarImageFetchTest()
        : QMMediaTestBase(QStringLiteral("calendar-image"))
        , m_previousCache(QMImageCache::sharedImageCache())
    {
        auto cache = QMImageCache::create(QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("ImageCache"))));
        cache->setDatasource(std::make_shared<DataFileImageSource>());
        QMImageCache::setSharedImageCache(cache);
    }
    ~QMCalendarImageFetchTest() override
    {
        // The whole cache object goes back, so a test may change the datasource of its own cache
        // without undoing it. The revealed entries are emptied, since one left over would stay
        // revealed for the next test.
        QMImageCache::setSharedImageCache(m_previousCache);
        QMConcealedJournalsManager::shared().setTemporarilyRevealedEntries({});
    }

    QMEntry* entryAt(const QDateTime& normalized, QMJournal* journal = nullptr)
    {
        QMEntry* entry = newEntry();
        entry->setNormalizedGMTDate(normalized);
        if (journal)
            entry->setJournal(journal);
        return entry;
    }

    // The height is fixed at 10 and the width is the caller's, so a test can recognise the full
    // image by its size: width 24 gives 24 by 10. Nothing is saved here; callers save once all
    // their objects exist.
    QMPhoto* photoIn(QMEntry* entry, int width = 12, bool favourite = false)
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        photo->setEntry(entry);
        photo->setFavoriteValue(favourite);
        EXPECT_TRUE(photo->importPhotoData(attachmenttest::jpegOfSize(width, 10)).ok());
        return photo;
    }

    QMAttachment* dayMedia(const QMWallClockDate& day, bool favouritesFirst = true,
        const std::optional<platform::Predicate>& filter = std::nullopt)
    {
        return fetchRevealableVisualMediaInEntries(day, favouritesFirst, context(), filter);
    }

private:
    std::shared_ptr<QMImageCache> m_previousCache;
};

} // namespace

TEST_F(QMCalendarImageFetchTest, the_day_shows_a_photo_or_video_of_its_own_window_favourites_first)
{
    QMPhoto* plain = photoIn(entryAt(kNoon));
    QMVideo* favourite = QMVideo::insertInManagedObjectContext(&context());
    favourite->setEntry(entryAt(kNoon.addSecs(3600)));
    favourite->setFavoriteValue(true);
    // The sound is a favourite within the same day, so only its kind can keep it from being
    // chosen.
    QMAudio* sound = QMAudio::insertInManagedObjectContext(&context());
    sound->setEntry(entryAt(kNoon));
    sound->setFavoriteValue(true);
    photoIn(entryAt(QDateTime(QDate(2024, 3, 11), QTime(23, 59, 59), QTimeZone::utc())));
    QMTestStore::save(context());

    const QMWallClockDate tenth(kNoon, QTimeZone::utc());
    EXPECT_EQ(dayMedia(tenth), favourite) << "a favourite video before a plain photo; never audio";
    // Favourites still come first here; the plain photo wins only because the filter leaves the
    // video out.
    EXPECT_EQ(
        dayMedia(tenth, true,
            platform::Expression::keyPath(QMAttachmentAttributes::qm_entityName()).equalTo(QMPhoto::entityName())),
        plain)
        << "within the filter";
    // 01:30 in Tokyo on the 10th is the 9th in UTC: the wall-clock day counts.
    const QMWallClockDate tokyo(
        QDateTime(QDate(2024, 3, 9), QTime(16, 30), QTimeZone::utc()), QTimeZone(QByteArrayLiteral("Asia/Tokyo")));
    EXPECT_EQ(dayMedia(tokyo), favourite);
    // 20:00 UTC on the 10th is already the 11th in Tokyo.
    EXPECT_EQ(dayMedia(QMWallClockDate(kNoon.addSecs(8 * 3600), QTimeZone(QByteArrayLiteral("Asia/Tokyo")))), nullptr);
    EXPECT_EQ(dayMedia(QMWallClockDate(kNoon.addDays(-1), QTimeZone::utc())), nullptr) << "a day without entries";
    EXPECT_EQ(dayMedia(QMWallClockDate(kNoon.addDays(1), QTimeZone::utc())), nullptr)
        << "23:59:59 lies past the window's end";
}

TEST_F(QMCalendarImageFetchTest, a_concealed_journal_shows_only_revealed_entries)
{
    QMJournal* hidden = QMJournal::insertInManagedObjectContext(&context());
    hidden->setConcealValue(true);
    QMEntry* entry = entryAt(kNoon, hidden);
    QMPhoto* photo = photoIn(entry);
    QMTestStore::save(context());
    const QMWallClockDate tenth(kNoon, QTimeZone::utc());
    EXPECT_EQ(dayMedia(tenth), nullptr);
    // Only the revealed set changes between the two queries, with no further save, so the second
    // answer shows that the set is read anew at each query.
    QMConcealedJournalsManager::shared().setTemporarilyRevealedEntries({ entry->objectID() });
    EXPECT_EQ(dayMedia(tenth), photo);
}

TEST_F(QMCalendarImageFetchTest, the_operation_hands_over_one_image_and_finishes)
{
    QMPhoto* photo = photoIn(entryAt(kNoon), 24);
    QMTestStore::save(context());
    std::atomic<int> calls = 0;
    QSize delivered;
    // Each run makes a new operation, while the counter and the size carry over. Waiting for the
    // finish keeps the captured locals in use only while they exist and lets the caller compare
    // counts between runs.
    const auto fetch = [&] {
        auto operation = std::make_shared<QMCalendarImageFetchOperation>(
            kNoon, QMCacheImageTypeOriginal, &context(), nullptr, [&](const QImage& image) {
                ++calls;
                delivered = image.size();
            });
        operation->start();
        EXPECT_TRUE(waitFor([&] { return operation->isFinished(); }));
    };
    // First the photo's thumbnail, at once; the image made from the file
    // later finds the callback used up.
    fetch();
    EXPECT_EQ(calls.load(), 1);
    // Only a non-empty size is checked, because the first delivery is the thumbnail and not the 24
    // by 10 image.
    EXPECT_FALSE(delivered.isEmpty());
    const std::shared_ptr<QMImageCache> cache = QMImageCache::sharedImageCache();
    // The second run needs the full image in memory; started sooner, it could be handed the
    // thumbnail again and the exact size check would fail. The count is then read once more to
    // show that the image's arrival made no second call.
    ASSERT_TRUE(waitFor([&] { return cache->imageIsCachedInMemoryForAttachment(photo, QMCacheImageTypeOriginal); }));
    EXPECT_EQ(calls.load(), 1);
    // Now from memory, during the fetch itself.
    fetch();
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(delivered, QSize(24, 10));
}

TEST_F(QMCalendarImageFetchTest, nothing_to_show_or_a_cancelled_operation_never_calls_back)
{
    photoIn(entryAt(kNoon));
    QMTestStore::save(context());
    std::atomic<int> calls = 0;
    const auto count = [&](const QImage&) { ++calls; };
    // The 13th has no entry, so the operation has to finish without an image to hand over.
    auto empty = std::make_shared<QMCalendarImageFetchOperation>(
        kNoon.addDays(3), QMCacheImageTypeOriginal, &context(), nullptr, count);
    empty->start();
    ASSERT_TRUE(waitFor([&] { return empty->isFinished(); }));

    auto cancelled
        = std::make_shared<QMCalendarImageFetchOperation>(kNoon, QMCacheImageTypeOriginal, &context(), nullptr, count);
    // The 10th does have a photo, so only the cancellation explains the silence. The operation is
    // started all the same, and the wait checks that it still reaches its finished state.
    cancelled->cancel();
    cancelled->start();
    ASSERT_TRUE(waitFor([&] { return cancelled->isFinished(); }));
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(QMCalendarImageFetchTest, the_fetcher_answers_at_once_from_memory_and_returns_no_request)
{
    QMPhoto* photo = photoIn(entryAt(kNoon), 24);
    QMTestStore::save(context());
    const std::shared_ptr<QMImageCache> cache = QMImageCache::sharedImageCache();
    // The image is put in memory under the photo's identifier and the requested kind, so the
    // fetcher finds it without the file being decoded.
    cache->storeMemCachedImage(QImage(24, 10, QImage::Format_RGB32), QMImageCache::cacheIdentifierForAttachment(photo),
        QMCacheImageTypeOriginal);
    QMCalendarImageFetcher fetcher(&context());
    int calls = 0;
    // Turns true only after fetch has returned, so a callback that sees it false ran inside the
    // call.
    bool returned = false;
    const auto request = fetcher.fetch(kNoon, QMCacheImageTypeOriginal, nullptr, [&](const QImage& image) {
        ++calls;
        EXPECT_FALSE(returned) << "delivered during the call";
        EXPECT_EQ(image.size(), QSize(24, 10));
    });
    returned = true;
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(QMCalendarImageFetchTest, a_held_request_gets_the_later_image_and_a_dropped_one_never)
{
    // A kind the cache makes from the file after the call.
    const QMCacheImageType later = QStringLiteral("calendarTest");
    // Adds a second kind to the list. The inherited produceImage ignores the kind it is asked for,
    // so this one too is decoded from the data file.
    class LaterKind : public DataFileImageSource {
    public:
        explicit LaterKind(QMCacheImageType kind)
            : m_kind(std::move(kind))
        {
        }
        QStringList allImageTypes() override { return { QMCacheImageTypeOriginal, m_kind }; }

    private:
        QMCacheImageType m_kind;
    };
    QMImageCache::sharedImageCache()->setDatasource(std::make_shared<LaterKind>(later));
    photoIn(entryAt(kNoon), 24);
    QMTestStore::save(context());
    QMCalendarImageFetcher fetcher(&context());
    int none = 0;
    // The request stays held to the end of the test, so its silence comes from the empty day and
    // not from having been dropped.
    auto empty = fetcher.fetch(kNoon.addDays(5), later, nullptr, [&](const QImage&) { ++none; });
    EXPECT_NE(empty, nullptr) << "a day without media: a request that never answers";
    int kept = 0;
    int dropped = 0;
    // Both requests ask for the same day and kind and are open together; they differ only in that
    // one is released before the image arrives.
    auto gone = fetcher.fetch(kNoon, later, nullptr, [&](const QImage&) { ++dropped; });
    auto held = fetcher.fetch(kNoon, later, nullptr, [&](const QImage&) { ++kept; });
    ASSERT_NE(held, nullptr) << "nothing at hand: a request";
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(kept, 0) << "placeholders never reach the callback";
    // Releasing the last reference is what ends the request. It happens before the wait, while
    // neither callback has run.
    gone.reset();
    // Once the held request has its image, the dropped one would have had the same image to
    // receive, which gives the zero count below its meaning.
    EXPECT_TRUE(waitFor([&] { return kept > 0; }));
    EXPECT_TRUE(held->isDone());
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(none, 0);
}
