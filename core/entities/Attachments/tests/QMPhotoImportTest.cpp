// Taking image bytes into a photo: type, size, digest-named file, place,
// date, camera values, thumbnail and the data flag.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <future>

namespace keys = platform::imagekeys;
using phototest::jpegWithMetadata;

namespace {

// Drives importPhotoData and importData with generated pictures and checks what reaches the
// photo's attributes, the photo folder and the thumbnail. Most tests insert a photo, import bytes
// and then compare attributes with the input. Failure tests also check that the data flag is
// untouched and that no file was added. The thumbnail tests cover both the direct path, where it
// is present on return, and the asynchronous one, where it passes through the processor's queue
// and then the context's. Two kinds of state are shared beyond the fixture, the AtomicFile hooks
// and the temporary preferences, so tests that change them set them back.
class QMPhotoImportTest : public ::testing::Test {
protected:
    QMPhotoImportTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("photo-import")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    // The hooks are set through a static call and would outlive the fixture. Clearing them here
    // covers a test that leaves early on a failed assertion.
    ~QMPhotoImportTest() override { platform::AtomicFile::setHooks({}); }

    QMPhoto* newPhoto() { return QMPhoto::insertInManagedObjectContext(&store.mainContext()); }
    QStringList photoFiles() const
    {
        // Hidden files are listed too, so a leftover with a dot name would show. Files in the
        // Thumbnails subfolder are not included, so a list with one name means one original.
        return QDir(QDir(directory).filePath(QStringLiteral("QuillmarkPhotos"))).entryList(QDir::Files | QDir::Hidden);
    }

    QString directory;
    QMTestStore store;
};

} // namespace

TEST_F(QMPhotoImportTest, no_bytes_fail_with_code_18_and_change_nothing)
{
    QMPhoto* photo = newPhoto();
    const QMStatus imported = photo->importPhotoData(QByteArray());
    ASSERT_FALSE(imported);
    EXPECT_TRUE(imported.error().is(QMErrorDomain, QMErrorCode(18)));
    EXPECT_FALSE(photo->hasData().has_value());
    EXPECT_TRUE(photo->md5().isEmpty());
}

TEST_F(QMPhotoImportTest, gif_limit_is_fifty_mebibytes_inclusive)
{
    QMPhoto* atLimit = newPhoto();
    // 50 * 1024 * 1024 = 52428800. The fixture pads a one-pixel GIF after its trailer, so both
    // pictures are equally valid and only the length differs.
    const QByteArray largest = phototest::gifOfLength(52428800);
    ASSERT_TRUE(atLimit->importPhotoData(largest, true));
    EXPECT_TRUE(atLimit->hasDataValue());
    EXPECT_EQ(atLimit->type(), QStringLiteral("gif"));
    EXPECT_EQ(atLimit->fileSizeValue(), 52428800);
    EXPECT_EQ(QFileInfo(atLimit->dataURL().toLocalFile()).size(), 52428800);

    QMPhoto* over = newPhoto();
    // One byte more than the limit is refused with code 14, before anything is written or the flag
    // is set.
    const QMStatus refused = over->importPhotoData(phototest::gifOfLength(52428801), true);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(QMErrorDomain, QMErrorCode(14)));
    EXPECT_FALSE(over->hasData().has_value());
    EXPECT_EQ(photoFiles(), QStringList { atLimit->md5() + QStringLiteral(".gif") }) << "nothing more was written";
}

TEST_F(QMPhotoImportTest, pixel_size_follows_the_displayed_orientation)
{
    const struct {
        int orientation;
        // Orientations 5 to 8 involve a quarter turn, so width and height swap: 40 x 30 becomes 30
        // x 40. Values 1 and 3 keep them.
        QSize expected;
    } cases[] = { { 0, QSize(40, 30) }, { 1, QSize(40, 30) }, { 3, QSize(40, 30) }, { 5, QSize(30, 40) },
        { 6, QSize(30, 40) }, { 7, QSize(30, 40) }, { 8, QSize(30, 40) } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.orientation);
        // Row 0 means no orientation at all: with an empty map the fixture returns the plain JPEG
        // without writing metadata.
        const QVariantMap metadata
            = row.orientation ? QVariantMap { { keys::Orientation, row.orientation } } : QVariantMap();
        const QByteArray jpeg = jpegWithMetadata(40, 30, metadata);
        QMPhoto* photo = newPhoto();
        ASSERT_TRUE(photo->importPhotoData(jpeg));
        EXPECT_EQ(photo->size(), QSizeF(row.expected));
        // The digest covers the whole file, metadata included, so rows with the same pixels still
        // have different digests and files.
        EXPECT_EQ(photo->md5(), qm_MD5(jpeg));
        EXPECT_EQ(photo->fileSizeValue(), jpeg.size());
        EXPECT_EQ(photo->photoData(), jpeg) << "the bytes are stored as given";
    }
}

TEST_F(QMPhotoImportTest, type_and_description_follow_the_bytes)
{
    const struct {
        QByteArray bytes;
        QString type, uti, contentType;
        QSizeF size;
    } cases[] = {
        { jpegWithMetadata(8, 6, {}), QStringLiteral("jpeg"), QStringLiteral("public.jpeg"),
            QStringLiteral("image/jpeg"), QSizeF(8, 6) },
        { phototest::encodedImage(phototest::bandedImage(8, 6), "PNG"), QStringLiteral("png"),
            QStringLiteral("public.png"), QStringLiteral("image/png"), QSizeF(8, 6) },
        { phototest::gifOfLength(60), QStringLiteral("gif"), QStringLiteral("com.compuserve.gif"),
            QStringLiteral("image/gif"), QSizeF(1, 1) },
        // Bytes that are no picture are kept as a JPEG of no size.
        { QByteArray("not a picture at all"), QStringLiteral("jpeg"), QStringLiteral("public.jpeg"),
            QStringLiteral("image/jpeg"), QSizeF(0, 0) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type.toStdString());
        QMPhoto* photo = newPhoto();
        ASSERT_TRUE(photo->importData(row.bytes));
        EXPECT_EQ(photo->type(), row.type);
        EXPECT_EQ(photo->utiType(), row.uti);
        EXPECT_EQ(photo->contentType(), row.contentType);
        EXPECT_EQ(photo->size(), row.size);
        // The file name is the digest plus the type as extension, so a wrong type would also give
        // a wrong path.
        EXPECT_TRUE(photo->dataURL().toLocalFile().endsWith(photo->md5() + QStringLiteral(".") + row.type));
        EXPECT_TRUE(photo->hasDataValue());
    }
    // No bytes are imported here: the identifier follows from the type attribute alone. "jpg" is
    // treated like "jpeg", a null type and "data" give the general data type, and "heic" gives an
    // empty string.
    QMPhoto* older = newPhoto();
    for (const auto& [type, uti] : { std::pair(QStringLiteral("jpg"), QStringLiteral("public.jpeg")),
             std::pair(QString(), QStringLiteral("public.data")),
             std::pair(QStringLiteral("data"), QStringLiteral("public.data")),
             std::pair(QStringLiteral("heic"), QString()) }) {
        older->setType(type);
        EXPECT_EQ(older->utiType(), uti) << type.toStdString();
    }
}

TEST_F(QMPhotoImportTest, an_image_without_properties_fails_with_code_17)
{
    QMPhoto* photo = newPhoto();
    // These eight bytes are the PNG signature and nothing else. They are recognised as a picture
    // but have no properties to read, so the import fails, unlike bytes of no known format, which
    // are kept as a JPEG of no size.
    const QMStatus imported = photo->importPhotoData(QByteArray("\x89PNG\r\n\x1A\n", 8));
    ASSERT_FALSE(imported);
    EXPECT_TRUE(imported.error().is(QMErrorDomain, QMErrorCode(17)));
    EXPECT_FALSE(photo->hasData().has_value());
    EXPECT_TRUE(photoFiles().isEmpty());
}

TEST_F(QMPhotoImportTest, equal_bytes_share_one_file)
{
    const QByteArray jpeg = jpegWithMetadata(30, 20, {});
    QMPhoto* first = newPhoto();
    QMPhoto* second = newPhoto();
    ASSERT_TRUE(first->importPhotoData(jpeg));
    // Equal bytes have an equal digest and so the same file name. The second import must succeed
    // although the file exists, and the two photos then depend on one file.
    ASSERT_TRUE(second->importPhotoData(jpeg));
    EXPECT_EQ(first->dataURL(), second->dataURL());
    EXPECT_EQ(photoFiles(), QStringList { qm_MD5(jpeg) + QStringLiteral(".jpeg") });
}

TEST_F(QMPhotoImportTest, a_failed_write_leaves_the_data_flag_unset_and_is_reported)
{
    // The hook answers EIO for any path, standing in for a disk error; the import is expected to
    // pass that number on as the error code.
    platform::AtomicFile::setHooks({ [](const QString&) { return EIO; } });
    QMPhoto* photo = newPhoto();
    const QMStatus imported = photo->importPhotoData(jpegWithMetadata(30, 20, {}));
    platform::AtomicFile::setHooks({});
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().code(), EIO);
    EXPECT_FALSE(photo->hasData().has_value());
    // No thumbnail is attached either, so a failed write does not leave a photo with a preview but
    // no original.
    EXPECT_EQ(photo->thumbnail(), nullptr);
    EXPECT_FALSE(QFile::exists(photo->dataURL().toLocalFile()));

    // A photo that had data keeps its flag as it was.
    QMPhoto* had = newPhoto();
    ASSERT_TRUE(had->importPhotoData(jpegWithMetadata(31, 20, {})));
    platform::AtomicFile::setHooks({ [](const QString&) { return EIO; } });
    // Width 32 instead of 31 gives other bytes and so another digest. The import therefore needs a
    // new file, and the failing hook is really reached.
    EXPECT_FALSE(had->importPhotoData(jpegWithMetadata(32, 20, {})));
    platform::AtomicFile::setHooks({});
    EXPECT_TRUE(had->hasDataValue());
}

TEST_F(QMPhotoImportTest, place_date_and_camera_values_come_from_the_metadata)
{
    const QByteArray jpeg = jpegWithMetadata(60, 40,
        { { keys::Exif,
              QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2019:04:05 06:07:08") }, { keys::FNumber, 2.8 },
                  { keys::FocalLength, 4.25 }, { keys::ISOSpeedRatings, QVariantList { 320, 640 } },
                  { keys::ExposureBiasValue, -0.5 }, { keys::LensMake, QStringLiteral("LensCo") } } },
            { keys::TIFF,
                QVariantMap { { keys::Make, QStringLiteral("Maker") }, { keys::Model, QStringLiteral("Cam 2") } } },
            { keys::GPS,
                QVariantMap { { keys::Latitude, 48.85 }, { keys::LatitudeRef, QStringLiteral("N") },
                    { keys::Longitude, 30.0 }, { keys::LongitudeRef, QStringLiteral("E") } } } });
    QMPhoto* photo = newPhoto();
    // The metadata has a lens make but no lens model, so this value shows that a missing key does
    // not clear an attribute.
    photo->setLensModel(QStringLiteral("kept"));
    ASSERT_TRUE(photo->importPhotoData(jpeg));

    ASSERT_NE(photo->location(), nullptr);
    EXPECT_NEAR(photo->location()->latitudeValue(), 48.85, 1e-4);
    EXPECT_NEAR(photo->location()->longitudeValue(), 30.0, 1e-4);
    // The zone is looked up from the coordinate 48.85 N, 30 E.
    EXPECT_EQ(photo->location()->placeTimeZone(), QTimeZone(QByteArrayLiteral("Europe/Kyiv")));
    // The EXIF time has no zone, so it is read in the zone of the photo's place: 06:07:08 on 5
    // April at UTC+3. Without the place the same text could mean another instant.
    EXPECT_EQ(photo->date(), QDateTime(QDate(2019, 4, 5), QTime(6, 7, 8), QTimeZone(3 * 3600)))
        << "summer time in Kyiv";

    EXPECT_EQ(photo->cameraMake(), QStringLiteral("Maker"));
    EXPECT_EQ(photo->cameraModel(), QStringLiteral("Cam 2"));
    EXPECT_EQ(photo->lensMake(), QStringLiteral("LensCo"));
    EXPECT_EQ(photo->lensModel(), QStringLiteral("kept")) << "absent values leave the attribute alone";
    // Aperture and focal length are kept as text without padding zeros, while ISO is a number
    // taken from the first element of the list, 320 of 320 and 640.
    EXPECT_EQ(photo->fnumber(), QStringLiteral("2.8"));
    EXPECT_EQ(photo->focalLength(), QStringLiteral("4.25"));
    EXPECT_EQ(photo->iso(), 320);
    EXPECT_FLOAT_EQ(photo->exposureBiasValueValue(), -0.5f);

    // Skipping metadata leaves the camera values alone.
    QMPhoto* skipped = newPhoto();
    ASSERT_TRUE(skipped->importPhotoData(jpeg, true));
    EXPECT_TRUE(skipped->cameraMake().isEmpty());
    // The date is still set: the flag skips the camera values, not the capture date.
    EXPECT_TRUE(skipped->date().isValid());
}

TEST_F(QMPhotoImportTest, applying_metadata_checks_types_and_an_empty_iso_list_clears)
{
    QMPhoto* photo = newPhoto();
    photo->setIsoValue(100);
    photo->setCameraMake(QStringLiteral("old"));
    // A key that is present with an empty list clears the ISO value, whereas a value of the wrong
    // type, 42 for a text, is ignored and the old one stays.
    photo->applyPhotoMetadata({ { QMPhotoMetadataISO, QVariantList() }, { QMPhotoMetadataCameraMake, 42 } });
    EXPECT_FALSE(photo->iso().has_value());
    EXPECT_EQ(photo->cameraMake(), QStringLiteral("old"));
}

TEST_F(QMPhotoImportTest, an_existing_date_and_place_are_kept)
{
    const QByteArray jpeg = jpegWithMetadata(20, 20,
        { { keys::Exif, QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2019:04:05 06:07:08") } } },
            { keys::GPS,
                QVariantMap { { keys::Latitude, 1.0 }, { keys::LatitudeRef, QStringLiteral("N") },
                    { keys::Longitude, 1.0 }, { keys::LongitudeRef, QStringLiteral("E") } } } });
    QMPhoto* photo = newPhoto();
    const QDateTime chosen(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc());
    photo->setDate(chosen);
    // The place gets coordinates but no zone. The picture's own position, 1 N 1 E, must not
    // replace it.
    QMLocation* place = QMLocation::insertInManagedObjectContext(&store.mainContext());
    place->setLatitudeValue(-20);
    place->setLongitudeValue(-75);
    photo->setLocation(place);
    ASSERT_TRUE(photo->importPhotoData(jpeg));
    EXPECT_EQ(photo->date(), chosen);
    // Pointers are compared, so a new location with equal coordinates would fail.
    EXPECT_EQ(photo->location(), place);
    // The import still fills a gap in the kept place: its zone comes from -20, -75 and not from
    // the picture's coordinates.
    EXPECT_EQ(place->placeTimeZone(), QTimeZone(QByteArrayLiteral("America/Lima")))
        << "a place without a zone gets its coordinate's";
}

TEST_F(QMPhotoImportTest, a_thumbnail_is_made_when_missing)
{
    QMPhoto* photo = newPhoto();
    ASSERT_TRUE(photo->importPhotoData(jpegWithMetadata(1000, 750, {})));
    QMPhotoThumbnail* thumbnail = photo->thumbnail();
    ASSERT_NE(thumbnail, nullptr);
    // The width is brought down to 500. Exact scaling of 750 would give 375; the expected height
    // is 374, both in the attributes and in the decoded bytes below.
    EXPECT_EQ(QSize(thumbnail->widthValue(), thumbnail->heightValue()), QSize(500, 374));
    EXPECT_TRUE(thumbnail->hasThumbnailDataValue());
    EXPECT_EQ(thumbnail->dataURL().toLocalFile(),
        QDir(directory).filePath(
            QStringLiteral("QuillmarkPhotos/Thumbnails/") + thumbnail->md5() + QStringLiteral(".jpeg")));
    EXPECT_EQ(QImage::fromData(thumbnail->thumbnailData()).size(), QSize(500, 374));

    // Another import keeps it.
    ASSERT_TRUE(photo->importPhotoData(jpegWithMetadata(900, 750, {})));
    // The second picture is a different one, yet the thumbnail object stays the same, because it
    // is made only when none is attached.
    EXPECT_EQ(photo->thumbnail(), thumbnail);
}

TEST_F(QMPhotoImportTest, a_photo_of_an_entry_written_here_gets_a_thumbnail_while_nobody_is_signed_in)
{
    // Nobody is signed in in the test store.
    const struct {
        const char* name;
        bool withEntry;
        const char* syncedCreator; // null: never synced
        bool thumbnail;
    } cases[] = {
        { "no entry", false, nullptr, true },
        { "an entry never synced", true, nullptr, true },
        { "an entry another user made", true, "someone-else", false },
    };
    // Only the last row goes without a thumbnail: its entry has a remote entry whose creator
    // cannot be the signed-in user, as there is none. An entry without a remote entry counts as
    // written here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMPhoto* photo = newPhoto();
        if (c.withEntry) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
            if (c.syncedCreator) {
                QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&store.mainContext());
                remote->setCreatorUserID(QString::fromLatin1(c.syncedCreator));
                entry->setRemoteEntry(remote);
            }
            photo->setEntry(entry);
        }
        ASSERT_TRUE(photo->importPhotoData(jpegWithMetadata(640, 480, {})));
        EXPECT_EQ(photo->thumbnail() != nullptr, c.thumbnail);
    }
}

TEST_F(QMPhotoImportTest, the_asynchronous_thumbnail_arrives_on_the_context)
{
    QMPhoto* photo = newPhoto();
    // The second argument keeps the metadata and the third asks for the thumbnail to be made
    // asynchronously, so the photo has none when the call returns.
    ASSERT_TRUE(photo->importPhotoData(jpegWithMetadata(800, 600, {}), false, true));
    EXPECT_EQ(photo->thumbnail(), nullptr);
    // This waits for the resize only. Attaching the result is a separate step on the main queue,
    // which is why the loop below has to drain it, for at most 100 rounds.
    QMPhotoProcessor::waitUntilAsyncProcessingDone();
    // The thumbnail is handed over on the main queue, the context's.
    for (int round = 0; round < 100 && !photo->thumbnail(); ++round)
        platform::DispatchQueue::drainMainQueue();
    ASSERT_NE(photo->thumbnail(), nullptr);
    EXPECT_EQ(QSize(photo->thumbnail()->widthValue(), photo->thumbnail()->heightValue()), QSize(500, 374));
    // The arrival scheduled a throttled save; the context must not be torn
    // down under it.
    cancelThrottledSave(store.mainContext());
}

TEST_F(QMPhotoImportTest, create_missing_media_mode_writes_nothing_and_leaves_the_photo_without_data)
{
    // The preference object is shared by the whole process. It is set back straight after the
    // import, before the first assertion that could leave the test.
    QMTempPrefs::shared().setCreateMissingMedia(true);
    QMPhoto* photo = newPhoto();
    photo->setAppleLocalIdentifier(QStringLiteral("asset"));
    const QMStatus imported = photo->importPhotoData(jpegWithMetadata(30, 20, {}));
    QMTempPrefs::shared().setCreateMissingMedia(false);
    // The import reports success although nothing is stored. The digest is recorded, but the data
    // flag is false and the library identifier is cleared, so the photo looks like one whose media
    // is missing.
    ASSERT_TRUE(imported);
    EXPECT_FALSE(photo->hasDataValue());
    EXPECT_TRUE(photo->appleLocalIdentifier().isEmpty());
    EXPECT_FALSE(photo->md5().isEmpty());
    EXPECT_TRUE(photoFiles().isEmpty());
}

TEST_F(QMPhotoImportTest, an_asynchronous_thumbnail_for_a_context_that_is_gone_is_dropped)
{
    // A separate context, owned here, so the test can destroy it while work for it is still
    // queued.
    std::unique_ptr<QMManagedObjectContext> context = store.newPrivateContext();
    // Hold the processor's serial queue until the context is gone, so the
    // thumbnail's resize surely ends after it.
    auto released = std::make_shared<std::promise<void>>();
    // A shared future can be copied, which the completion lambda needs to be stored; a plain
    // future cannot.
    std::shared_future<void> gate = released->get_future().share();
    // A small resize goes first and its completion blocks the queue at the gate. The 3000 x 2000
    // resize asked for below then has to wait behind it.
    QMPhotoProcessor::JPEGDataForResizedImageFromData(
        jpegWithMetadata(10, 10, {}), 5, [gate](std::optional<QMPhotoProcessorResizeResult>) { gate.wait(); });
    bool imported = false;
    // Objects of a private context are used on that context's own queue. Because the call waits,
    // imported is set before it is read further down.
    context->performAndWait([&] {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(context.get());
        imported = photo->importPhotoData(jpegWithMetadata(3000, 2000, {}), false, true).ok();
    });
    // The order matters: the context goes first and the gate opens after it. The other way round,
    // the resize could finish while the context still exists and the test would prove nothing.
    context.reset();
    released->set_value();
    ASSERT_TRUE(imported);
    // The resize finishes after the context is gone and must not touch it.
    QMPhotoProcessor::waitUntilAsyncProcessingDone();
    // The late result is dropped before its file is written, so no thumbnail file without an owner
    // remains. A folder that was never made also lists as empty.
    EXPECT_TRUE(
        QDir(QDir(directory).filePath(QStringLiteral("QuillmarkPhotos/Thumbnails"))).entryList(QDir::Files).isEmpty());
}
