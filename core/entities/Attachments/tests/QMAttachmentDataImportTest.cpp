// Data files named by digest: shared between attachments with equal bytes,
// written whole or not at all, and a failed write leaves the data flags as
// they were.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Bytes are imported into photos, audio, videos and thumbnails, and the tests compare the
// attributes of the objects with the files that appear on disk. The fixture puts the store into a
// scratch directory, lists the data folders next to it, and can make file writes fail through a
// hook that it removes at the end. An import has two outcomes here: digest, size and flag are set
// and the file is in place, or an error comes back with digest and flag still unset. The last test
// leaves files aside and checks how the fetch predicates read these flags.
class QMAttachmentDataImportTest : public ::testing::Test {
protected:
    QMAttachmentDataImportTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("attachment-data")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    // The hooks are static, so without this a failure set up in one test would break the writes of
    // the tests after it.
    ~QMAttachmentDataImportTest() override { platform::AtomicFile::setHooks({}); }

    static void failRenames()
    {
        // The hook returns an errno value, and the tests expect that very code, EIO, in the status
        // that the import gives back.
        platform::AtomicFile::setHooks({ [](const QString&) { return EIO; } });
    }
    QStringList filesIn(const QString& folder) const
    {
        // Hidden files are listed too, so that a temporary file with a leading dot would not go
        // unnoticed. A folder that doesn't exist gives an empty list.
        return QDir(QDir(directory).filePath(folder)).entryList(QDir::Files | QDir::Hidden);
    }

    // Declared before the store, because members are initialised in this order and the store's
    // path is built from it.
    QString directory;
    QMTestStore store;
};

// Tells a file that was kept from one that was written again: an atomic write puts a new file in
// place of the old one, which changes the inode even when name and bytes are the same. Gives 0
// when the file can't be read.
ino_t inodeOf(const QUrl& url)
{
    struct stat info { };
    return ::stat(QFile::encodeName(url.toLocalFile()).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST_F(QMAttachmentDataImportTest, equal_bytes_share_one_file_named_by_their_digest)
{
    auto& context = store.mainContext();
    const QByteArray bytes("the same picture bytes");
    QMPhoto* first = QMPhoto::insertInManagedObjectContext(&context);
    ASSERT_TRUE(first->importDataBytes(bytes).ok());
    const ino_t firstInode = inodeOf(first->dataURL());
    // Rules out the 0 of a failed stat. Otherwise two missing files would pass as one shared file
    // further down.
    ASSERT_NE(firstInode, ino_t(0));

    QMPhoto* second = QMPhoto::insertInManagedObjectContext(&context);
    ASSERT_TRUE(second->importDataBytes(bytes).ok());

    for (QMPhoto* photo : { first, second }) {
        EXPECT_EQ(photo->md5(), qm_MD5(bytes));
        EXPECT_EQ(photo->hasData(), std::optional<bool>(true));
        EXPECT_EQ(photo->fileSizeValue(), bytes.size());
    }
    EXPECT_EQ(second->dataURL(), first->dataURL());
    EXPECT_EQ(first->dataURL().fileName(), qm_MD5(bytes) + QStringLiteral(".jpeg"));
    // One name in the folder after two imports: the second photo points to the existing file and
    // adds none of its own.
    EXPECT_EQ(filesIn(QStringLiteral("QuillmarkPhotos")), QStringList { qm_MD5(bytes) + QStringLiteral(".jpeg") });
    EXPECT_EQ(inodeOf(second->dataURL()), firstInode) << "the shared file is kept, not written again";

    // Other kinds keep their own folders and extensions.
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
    // The same bytes have the same digest, but sharing ends at the kind. The audio gets its own
    // file with its own extension.
    ASSERT_TRUE(audio->importDataBytes(bytes).ok());
    EXPECT_EQ(filesIn(QStringLiteral("QuillmarkAudios")), QStringList { qm_MD5(bytes) + QStringLiteral(".m4a") });
}

// A matching name alone is not enough to reuse a file. If it were, a damaged file would be taken
// over by each later import of the same bytes.
TEST_F(QMAttachmentDataImportTest, a_file_under_the_digest_name_with_other_bytes_is_replaced)
{
    auto& context = store.mainContext();
    const QByteArray bytes("video bytes");
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context);
    // The name can be worked out before the import, which lets the test put a wrong file exactly
    // where the import will look.
    const QUrl url = video->dataURLForMD5(qm_MD5(bytes));
    ASSERT_FALSE(url.isEmpty());
    {
        // The inner block closes the file, and so flushes it, before the import reads or replaces
        // it.
        QFile truncated(url.toLocalFile());
        ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
        // A beginning of the right content: 5 of the 11 bytes, as a write that broke off would
        // leave.
        truncated.write("video");
    }
    ASSERT_TRUE(video->importDataBytes(bytes).ok());
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// The attributes must not run ahead of the file. A digest or a flag set in spite of the error
// would promise data that isn't there.
TEST_F(QMAttachmentDataImportTest, a_failed_write_leaves_has_data_unset_and_is_reported)
{
    auto& context = store.mainContext();
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    failRenames();
    const QMStatus status = photo->importDataBytes(QByteArray("bytes that never arrive"));
    ASSERT_FALSE(status.ok());
    // The system's own error has to come through with its domain and code, so that a caller can
    // tell an input/output error from other failures.
    EXPECT_TRUE(status.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EIO)))
        << status.error().description().toStdString();
    // Unset, not false: the failed import must not write to the flag at all.
    EXPECT_EQ(photo->hasData(), std::nullopt);
    EXPECT_TRUE(photo->md5().isEmpty());
    EXPECT_TRUE(filesIn(QStringLiteral("QuillmarkPhotos")).isEmpty()) << "no partial or temporary file stays";

    // The photo can be saved after the failure, and the fetch then has to find it, which is how
    // its data can still be asked for later.
    QMTestStore::save(context);
    platform::FetchRequest missing = QMAttachment::fetchRequest();
    missing.predicate = QMAttachment::predicateForAttachmentsMissingFullResolutionData();
    const auto fetched = context.executeFetchRequest(missing);
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(fetched->objects.size(), 1) << "the unset flag counts as missing data";
}

// Empty input is refused before it could become a file named by the digest of no bytes. The error
// lies in the application's domain, apart from the POSIX errors of a failed write.
TEST_F(QMAttachmentDataImportTest, no_bytes_is_an_error_of_its_own)
{
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    const QMStatus status = photo->importDataBytes({});
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().is(QMErrorDomain, QMErrorCode(18)));
    EXPECT_EQ(photo->hasData(), std::nullopt);
}

TEST_F(QMAttachmentDataImportTest, a_failed_thumbnail_write_leaves_has_thumbnail_data_unset)
{
    auto& context = store.mainContext();
    const QByteArray jpeg = attachmenttest::jpegOfSize(8, 6);
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
    failRenames();
    // Digest and pixel size come from the caller, so the digest passed in has to be that of the
    // same bytes.
    const QMStatus status = thumbnail->importThumbnailData(jpeg, qm_MD5(jpeg), QSize(8, 6));
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EIO)));
    EXPECT_EQ(thumbnail->hasThumbnailData(), std::nullopt);
    EXPECT_TRUE(thumbnail->md5().isEmpty());
    // Runs while the hook is still in place. This way of making a thumbnail reports the failed
    // write by a null result instead of a status.
    EXPECT_EQ(QMPhotoThumbnail::thumbnailWithPhotoData(jpeg, context), nullptr);

    platform::AtomicFile::setHooks({});
    // The same object is used again: a failed import leaves nothing behind that stops a second
    // try.
    ASSERT_TRUE(thumbnail->importThumbnailData(jpeg, qm_MD5(jpeg), QSize(8, 6)).ok());
    EXPECT_EQ(thumbnail->hasThumbnailData(), std::optional<bool>(true));
    EXPECT_EQ(thumbnail->thumbnailData(), jpeg);
    // Thumbnails have a folder of their own below that of the photos, again with the digest as the
    // file name.
    EXPECT_EQ(thumbnail->dataURL().toLocalFile(),
        QDir(directory).filePath(QStringLiteral("QuillmarkPhotos/Thumbnails/") + qm_MD5(jpeg) + ".jpeg"));
}

// One object for each state of the flag: never set, false and true. Reading the flag as a plain
// bool would lose the difference between the first two, but both have to count as missing.
TEST(QMAttachmentPredicatesTest, missing_data_counts_unset_and_no_and_photo_or_video_counts_those_kinds)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMPhoto* unset = QMPhoto::insertInManagedObjectContext(&context);
    QMVideo* without = QMVideo::insertInManagedObjectContext(&context);
    without->setHasDataValue(false);
    QMAudio* with = QMAudio::insertInManagedObjectContext(&context);
    with->setHasDataValue(true);
    QMTestStore::save(context);

    // Collects identifiers in a set, as the request asks for no order. It uses EXPECT because a
    // lambda that returns a value can't use ASSERT, and a failed fetch therefore gives an empty
    // set.
    const auto identifiersMatching = [&](const platform::Predicate& predicate) {
        platform::FetchRequest request = QMAttachment::fetchRequest();
        request.predicate = predicate;
        QSet<QString> found;
        const auto fetched = context.executeFetchRequest(request);
        EXPECT_TRUE(fetched.ok());
        if (fetched) {
            for (platform::ManagedObject* object : fetched->objects)
                found.insert(static_cast<QMAttachment*>(object)->identifier());
        }
        return found;
    };
    EXPECT_EQ(identifiersMatching(QMAttachment::predicateForAttachmentsMissingFullResolutionData()),
        (QSet<QString> { unset->identifier(), without->identifier() }));
    // The same two objects as above but for another reason: the audio is left out for its kind
    // here and for its data there.
    EXPECT_EQ(identifiersMatching(QMAttachment::predicateForPhotoOrVideo()),
        (QSet<QString> { unset->identifier(), without->identifier() }));
}
