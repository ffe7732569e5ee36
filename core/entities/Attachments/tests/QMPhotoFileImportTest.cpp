// Photos from files and photo-library assets, thumbnail adoption and the
// remote-image check.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/images/ImageFormat.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace keys = platform::imagekeys;
using phototest::jpegWithMetadata;

namespace {

// Feeds QMPhoto pictures from file URLs, photo-library assets and raw bytes, against a real store
// in a scratch directory, then checks attributes, stored bytes and errors. A file test writes its
// bytes with writeFile and hands the URL to importFile, which turns the completion into a return
// value. The thumbnail and remote-record tests start from photoWithThumbnail, where the thumbnail
// has bytes and the photo itself has none. Asset tests call the creating functions directly and
// then look at the main context for unsaved changes. gtest builds a new fixture object for each
// test, so photos inserted by one test are not in the context of the next.
class QMPhotoFileImportTest : public ::testing::Test {
protected:
    QMPhotoFileImportTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("photo-file-import")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }

    // The name is independent of the bytes, so a test can give plain text a .jpg name. The QFile
    // closes when it goes out of scope, so the bytes are flushed before the caller uses the URL.
    QUrl writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(directory).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }
    QMPhoto* newPhoto() { return QMPhoto::insertInManagedObjectContext(&store.mainContext()); }
    // Returns the reported error, so an empty result means success. That is the reverse of the
    // overload without a completion, whose QMStatus is true on success.
    std::optional<QMError> importFile(QMPhoto* photo, const QUrl& url)
    {
        int calls = 0;
        std::optional<QMError> reported;
        // The lambda writes to locals by reference, which relies on the completion running before
        // importDataFromURL returns. The call count below checks that rule; a completion that came
        // later would find these locals gone.
        photo->importDataFromURL(url, [&](std::optional<QMError> error) {
            ++calls;
            reported = std::move(error);
        });
        EXPECT_EQ(calls, 1) << "the completion runs once, before the import returns";
        return reported;
    }
    // A photo without data whose thumbnail of that width has its file.
    QMPhoto* photoWithThumbnail(int width)
    {
        QMPhoto* photo = newPhoto();
        const QByteArray jpeg = jpegWithMetadata(width, 300, {});
        QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&store.mainContext());
        // The digest is computed from the very bytes that are passed in. Height stays at 300, so
        // width is the one thing that differs between callers.
        EXPECT_TRUE(thumbnail->importThumbnailData(jpeg, qm_MD5(jpeg), QSize(width, 300)));
        // Nothing is imported into the photo itself, so its data flag stays unset while its
        // thumbnail has a file.
        photo->setThumbnail(thumbnail);
        return photo;
    }

    // Must stay declared before store: members are initialised in declaration order, and the
    // store's path is built from this one. Destruction runs the other way, so the store goes
    // first.
    QString directory;
    QMTestStore store;
};

} // namespace

TEST_F(QMPhotoFileImportTest, a_jpeg_file_is_stored_byte_for_byte)
{
    // Orientation 6 is a quarter turn, so 64 x 48 stored pixels are reported as 48 x 64 while the
    // bytes stay as they were.
    const QByteArray jpeg = jpegWithMetadata(64, 48, { { keys::Orientation, 6 } });
    QMPhoto* photo = newPhoto();
    EXPECT_FALSE(importFile(photo, writeFile(QStringLiteral("picture.jpg"), jpeg)));
    EXPECT_EQ(photo->photoData(), jpeg);
    EXPECT_EQ(photo->size(), QSizeF(48, 64));
    EXPECT_TRUE(photo->hasDataValue());
    EXPECT_TRUE(photo->importDataFromURL(writeFile(QStringLiteral("again.jpg"), jpeg)).ok());
}

TEST_F(QMPhotoFileImportTest, a_file_that_is_no_picture_reports_no_entry_image_data)
{
    QMPhoto* photo = newPhoto();
    // The .jpg name does not help; the content decides. A file import refuses such bytes, whereas
    // importData keeps bytes that are no picture as a JPEG of size 0 x 0.
    const std::optional<QMError> error = importFile(photo, writeFile(QStringLiteral("notes.jpg"), "plain words"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(QMPhotoProcessorErrorDomain, QMPhotoProcessorErrorNoEntryImageData));
    // hasData is an optional: a refused import leaves it without a value rather than setting it to
    // false.
    EXPECT_FALSE(photo->hasData().has_value());
    EXPECT_TRUE(photo->md5().isEmpty());

    // A path that cannot be read fails in the same domain, but with code 0, and through the
    // returned status instead of a completion.
    const QMStatus failing = photo->importDataFromURL(QUrl::fromLocalFile(QStringLiteral("/no/such/picture.png")));
    ASSERT_FALSE(failing);
    EXPECT_TRUE(failing.error().is(QMPhotoProcessorErrorDomain, QMPhotoProcessorErrorCode(0)));
}

TEST_F(QMPhotoFileImportTest, a_picture_without_capture_date_takes_the_file_time)
{
    // The PNG is encoded from plain pixels with no capture date added, so the import has to fall
    // back to the file's own times.
    const QUrl url
        = writeFile(QStringLiteral("undated.png"), phototest::encodedImage(phototest::bandedImage(30, 20), "PNG"));
    QFile file(url.toLocalFile());
    // ReadWrite keeps the content; WriteOnly alone would truncate the picture. The file has to be
    // open for setFileTime to work.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime fileTime(QDate(2015, 5, 5), QTime(5, 5, 5), QTimeZone::utc());
    ASSERT_TRUE(file.setFileTime(fileTime, QFileDevice::FileModificationTime));
    file.close();
    QMPhoto* photo = newPhoto();
    EXPECT_FALSE(importFile(photo, url));
    const QFileInfo info(url.toLocalFile());
    // Only the modification time was set to 2015. Where the file system records a creation time,
    // that one is expected, which here is the moment of the test; otherwise the 2015 time is.
    const QDateTime expected = info.birthTime().isValid() ? info.birthTime() : fileTime;
    EXPECT_EQ(photo->date(), expected);

    // A capture date wins.
    QMPhoto* dated = newPhoto();
    EXPECT_FALSE(importFile(dated,
        writeFile(QStringLiteral("dated.jpg"),
            jpegWithMetadata(20, 20,
                { { keys::Exif,
                    QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2001:01:01 01:01:01") } } } }))));
    // The EXIF text carries no zone and the picture has no place, so only the calendar day is
    // compared.
    EXPECT_EQ(dated->date().date(), QDate(2001, 1, 1));
}

TEST_F(QMPhotoFileImportTest, a_heic_file_is_stored_as_a_full_size_jpeg)
{
    const QByteArray heic = phototest::heicOfSize(320, 240);
    // An empty fixture means that no encoder is available, so the test is skipped instead of
    // importing nothing.
    if (heic.isEmpty())
        GTEST_SKIP() << "libheif was built without an HEVC encoder, so no HEIC fixture can be made";
    QMPhoto* photo = newPhoto();
    EXPECT_FALSE(importFile(photo, writeFile(QStringLiteral("picture.heic"), heic)));
    EXPECT_EQ(photo->type(), QStringLiteral("jpeg"));
    EXPECT_EQ(photo->size(), QSizeF(318, 238));
    // The type attribute is only a label, so the format is also read from the stored bytes
    // themselves.
    EXPECT_EQ(platform::imageFormatOfData(photo->photoData()), platform::ImageFormat::JPEG);
}

TEST_F(QMPhotoFileImportTest, a_wide_enough_thumbnail_stands_in_for_a_missing_original)
{
    // The limit is strict: 500 is refused and 501 is adopted. An import scales a 1000 x 750
    // picture to a thumbnail 500 wide, so a thumbnail of that usual width does not pass as an
    // original.
    QMPhoto* narrow = photoWithThumbnail(500);
    EXPECT_FALSE(narrow->attemptRecoveryByAdoptingThumbnailAsOriginalIfPossible());
    EXPECT_FALSE(narrow->hasData().has_value());

    QMPhoto* wide = photoWithThumbnail(501);
    EXPECT_TRUE(wide->attemptRecoveryByAdoptingThumbnailAsOriginalIfPossible());
    EXPECT_TRUE(wide->hasDataValue());
    EXPECT_EQ(wide->photoData(), wide->thumbnail()->thumbnailData());
    EXPECT_TRUE(QFile::exists(wide->thumbnail()->dataURL().toLocalFile())) << "the thumbnail stays";
    EXPECT_FALSE(wide->attemptRecoveryByAdoptingThumbnailAsOriginalIfPossible()) << "it has data now";

    // The server still has the original.
    QMPhoto* synced = photoWithThumbnail(800);
    QMRemoteMoment* record = QMRemoteMoment::insertInManagedObjectContext(&store.mainContext());
    // The record is tied to the photo by its identifier. The file digest set next matches no bytes
    // in this test; a record that names one is enough to stop the adoption.
    record->setMomentID(synced->identifier());
    record->setFileMD5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(synced->attemptRecoveryByAdoptingThumbnailAsOriginalIfPossible());

    // With no thumbnail there is nothing to adopt, and the call returns false.
    QMPhoto* bare = newPhoto();
    EXPECT_FALSE(bare->attemptRecoveryByAdoptingThumbnailAsOriginalIfPossible());
}

TEST_F(QMPhotoFileImportTest, the_remote_image_exists_unless_no_record_names_both_digests)
{
    // The answer is true unless a real gap is found: a photo without a thumbnail, or one that has
    // its data, counts as existing without any record.
    QMPhoto* withoutThumbnail = newPhoto();
    EXPECT_TRUE(withoutThumbnail->remotePhotoExistsForPhotoMissingData());
    QMPhoto* withData = photoWithThumbnail(200);
    withData->setHasDataValue(true);
    EXPECT_TRUE(withData->remotePhotoExistsForPhotoMissingData());

    QMPhoto* missing = photoWithThumbnail(200);
    // photoWithThumbnail stored the thumbnail's bytes, so its flag is cleared to make both photo
    // and thumbnail lack data. From here the answer depends on the record: none gives false, a
    // file digest alone gives false, both digests give true.
    missing->thumbnail()->setHasThumbnailDataValue(false);
    EXPECT_FALSE(missing->remotePhotoExistsForPhotoMissingData());
    QMRemoteMoment* record = QMRemoteMoment::insertInManagedObjectContext(&store.mainContext());
    record->setMomentID(missing->identifier());
    record->setFileMD5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    // The record is saved before the check, and again after the thumbnail digest is added.
    QMTestStore::save(store.mainContext());
    EXPECT_FALSE(missing->remotePhotoExistsForPhotoMissingData()) << "the record lacks the thumbnail digest";
    record->setThumbnailMD5(QStringLiteral("fedcba9876543210fedcba9876543210"));
    QMTestStore::save(store.mainContext());
    EXPECT_TRUE(missing->remotePhotoExistsForPhotoMissingData());
}

TEST_F(QMPhotoFileImportTest, assets_become_photos_or_videos_and_nothing_else)
{
    platform::PhotoAsset image;
    image.localIdentifier = QStringLiteral("ASSET-1");
    image.mediaType = platform::PhotoMediaType::Image;
    image.creationDate = QDateTime(QDate(2020, 2, 2), QTime(2, 2), QTimeZone::utc());
    image.pixelSize = QSize(4032, 3024);
    image.location = platform::PhotoAssetLocation { 10.5, -60.0, 12.0 };
    // The factory returns a general attachment pointer. The cast gives null for a wrong kind as
    // well as for no object, so one assertion covers both.
    auto* photo
        = dynamic_cast<QMPhoto*>(QMAttachment::createVisualMediaAttachmentIfPossible(image, store.mainContext()));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->sourceIdentifier(), QStringLiteral("ASSET-1"));
    EXPECT_EQ(photo->appleLocalIdentifier(), QStringLiteral("ASSET-1"));
    EXPECT_EQ(photo->date(), *image.creationDate);
    // No bytes have been imported yet, so the size comes from the asset's pixelSize.
    EXPECT_EQ(photo->size(), QSizeF(4032, 3024));
    ASSERT_NE(photo->location(), nullptr);
    EXPECT_NEAR(photo->location()->latitudeValue(), 10.5, 1e-4);
    // The asset names no zone; it is found from the coordinate 10.5, -60.
    EXPECT_EQ(photo->location()->placeTimeZone(), QTimeZone(QByteArrayLiteral("America/Port_of_Spain")));
    EXPECT_EQ(photo->mediaSource(), QStringLiteral("photo-library"));
    EXPECT_FALSE(photo->hasData().has_value());
    EXPECT_FALSE(store.mainContext().hasChanges()) << "saved";

    // No date, size or location is set here: an identifier and the media type are enough for a
    // video.
    platform::PhotoAsset movie;
    movie.localIdentifier = QStringLiteral("ASSET-2");
    movie.mediaType = platform::PhotoMediaType::Video;
    auto* video
        = dynamic_cast<QMVideo*>(QMAttachment::createVisualMediaAttachmentIfPossible(movie, store.mainContext()));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->appleLocalIdentifier(), QStringLiteral("ASSET-2"));

    platform::PhotoAsset sound;
    sound.mediaType = platform::PhotoMediaType::Audio;
    // A null result alone would not show an object that was inserted and then left behind, so the
    // registered objects are counted as well.
    const qsizetype before = store.mainContext().registeredObjects().size();
    EXPECT_EQ(QMAttachment::createVisualMediaAttachmentIfPossible(sound, store.mainContext()), nullptr);
    EXPECT_EQ(store.mainContext().registeredObjects().size(), before);
}

TEST_F(QMPhotoFileImportTest, creating_with_bytes_saves_or_deletes_the_photo)
{
    platform::PhotoAsset asset;
    asset.localIdentifier = QStringLiteral("ASSET-3");
    asset.mediaType = platform::PhotoMediaType::Image;
    const auto run = [&](const QByteArray& bytes) {
        // The outer optional tells whether the completion ran, the inner one whether it reported
        // an error.
        std::optional<std::pair<QMPhoto*, std::optional<QMError>>> outcome;
        QMPhoto::createPhotoAndImportPhotoData(asset, bytes, store.mainContext(),
            [&](QMPhoto* photo, std::optional<QMError> error) { outcome.emplace(photo, error); });
        // The completion may need the main queue, which nothing else drains in a test. The loop
        // ends once an outcome arrives and gives up after 100 rounds, so a lost completion fails
        // the assertion instead of hanging.
        for (int round = 0; round < 100 && !outcome; ++round)
            platform::DispatchQueue::drainMainQueue();
        return outcome;
    };
    const auto made = run(jpegWithMetadata(30, 20, {}));
    ASSERT_TRUE(made);
    ASSERT_NE(made->first, nullptr);
    EXPECT_FALSE(made->second);
    EXPECT_TRUE(made->first->hasDataValue());
    EXPECT_EQ(made->first->sourceIdentifier(), QStringLiteral("ASSET-3"));
    EXPECT_FALSE(store.mainContext().hasChanges());

    // Empty bytes fail with code 18, as they do in importPhotoData. The completion gets a null
    // photo, and the context has neither the inserted photo nor its removal left pending.
    const auto failed = run(QByteArray());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->first, nullptr);
    ASSERT_TRUE(failed->second);
    EXPECT_TRUE(failed->second->is(QMErrorDomain, QMErrorCode(18)));
    EXPECT_FALSE(store.mainContext().hasChanges()) << "the empty photo is gone again";
}
