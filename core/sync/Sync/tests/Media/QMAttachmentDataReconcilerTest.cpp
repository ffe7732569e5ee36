// The attachment reconciler: records claiming absent files marked missing, quiet consistent stores,
// and unlistable thumbnail folders.
#include "core/sync/Sync/Media/QMAttachmentDataReconciler.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <optional>

using platform::ManagedObject;
using platform::ManagedObjectContext;
using platform::ManagedObjectID;

namespace {

// Checks the reconciliation of stored data flags with the files on disk: a record that claims data
// but has no matching file loses its flag. A test inserts records in the main context, writes
// files into the folders of the attachment types, saves, opens a log capture and calls
// reconcile(). It then reads the flags through storedFlag and filters the log by the two prefixes
// below, one for repairs and one for errors. The save must precede the run because flags are read
// back through a separate context, and the capture must be open before the run to receive its
// lines.
const QString kFoundPrefix = QStringLiteral("Found ");
const QString kErrorPrefix = QStringLiteral("Error while reconciling attachments with filesystem: ");

// Names where a test file is placed, independently of the record's own type, so a file can be put
// in the wrong folder on purpose; none means no file is written.
enum class Folder { none, audio, photo, video, pdf, thumbnails };

class AttachmentDataReconcilerTest : public ::testing::Test {
protected:
    AttachmentDataReconcilerTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("reconciler")))
        , stack(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }

    ManagedObjectContext& context() { return stack.store.mainContext(); }

    QUrl folderURL(Folder folder)
    {
        switch (folder) {
        case Folder::audio:
            return QMAudio::directoryStorageURLForManagedContext(context());
        case Folder::photo:
            return QMPhoto::directoryStorageURLForManagedContext(context());
        case Folder::video:
            return QMVideo::directoryStorageURLForManagedContext(context());
        case Folder::pdf:
            return QMPDFAttachment::directoryStorageURLForManagedContext(context());
        case Folder::thumbnails:
            return QMPhotoThumbnail::thumbnailStorageDirectoryForContext(context());
        case Folder::none:
            break;
        }
        // Reached for none, giving an empty URL. writeFile returns before asking for that one,
        // since an empty path would not point into the store's folders.
        return {};
    }
    void writeFile(Folder folder, const QString& name)
    {
        if (folder == Folder::none)
            return;
        // The content is a dummy, as the tests here vary only file names and folders. Opening does
        // not create directories, so the folder must exist by now. A failed ASSERT leaves
        // writeFile only, and the calling test runs on.
        QFile file(QDir(folderURL(folder).toLocalFile()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("media");
    }
    // Runs one reconciliation to its end: releasing the reconciler waits for it.
    void reconcile()
    {
        auto reconciler = std::make_unique<QMAttachmentDataReconciler>(stack);
        reconciler->reconcileAttachmentsWithFilesystem();
    }
    // The stored flag, read in a fresh context.
    bool storedFlag(const ManagedObjectID& objectID, const QString& key)
    {
        std::unique_ptr<QMManagedObjectContext> fresh = stack.store.newPrivateContext();
        bool value = false;
        // performAndWait blocks until the lambda is done, which is why it may capture the local
        // value by reference.
        fresh->performAndWait([&] {
            QMResult<ManagedObject*> object = fresh->existingObjectWithID(objectID);
            // If the lookup fails, value stays false and could satisfy a check that expects false;
            // this expectation still fails the test in that case.
            EXPECT_TRUE(object.ok());
            if (object)
                value = (*object)->valueForKey(key).toBool();
        });
        return value;
    }
    // Returns the complete lines, not just a count, so a caller can compare the full wording as
    // well as the number.
    static QStringList linesStarting(const QMSyncLogCapture& log, const QString& prefix)
    {
        QStringList lines;
        for (const QString& line : log.messages()) {
            if (line.startsWith(prefix))
                lines.append(line);
        }
        return lines;
    }

    // Must stay declared before stack: members are initialised in declaration order, and the
    // store's path is built from directory.
    QString directory;
    QMTestStoreStack stack;
};

// One attachment record, the file written for it, and the flag expected after the run. An md5 of
// nullopt leaves the record without a digest.
struct AttachmentCase {
    const char* label;
    QString kind; // the attachment's entity
    std::optional<QString> md5;
    Folder fileIn;
    bool hasDataAfter;
};

// Any kind other than "Video" or "Audio" yields a photo, so a misspelt kind in a table row would
// go unnoticed.
QMAttachment* insertAttachment(const QString& kind, ManagedObjectContext& context)
{
    if (kind == QLatin1String("Video"))
        return QMVideo::insertInManagedObjectContext(&context);
    if (kind == QLatin1String("Audio"))
        return QMAudio::insertInManagedObjectContext(&context);
    return QMPhoto::insertInManagedObjectContext(&context);
}

} // namespace

TEST_F(AttachmentDataReconcilerTest, records_claiming_absent_files_are_marked_missing)
{
    // The rows show that an attachment's file is found by digest in any of the attachment folders
    // tried, not just in that of its own type: a photo's file among the videos counts. The
    // thumbnail folder does not count, so ffff6666 loses its flag although a file with that name
    // exists there.
    const QList<AttachmentCase> cases {
        { "photo whose file is gone", QStringLiteral("Photo"), QStringLiteral("aaaa1111"), Folder::none, false },
        { "photo without digest", QStringLiteral("Photo"), std::nullopt, Folder::none, false },
        { "photo with its file", QStringLiteral("Photo"), QStringLiteral("bbbb2222"), Folder::photo, true },
        { "photo whose file sits with the videos", QStringLiteral("Photo"), QStringLiteral("cccc3333"), Folder::video,
            true },
        { "video whose file sits with the PDFs", QStringLiteral("Video"), QStringLiteral("dddd4444"), Folder::pdf,
            true },
        { "audio with its file", QStringLiteral("Audio"), QStringLiteral("eeee5555"), Folder::audio, true },
        { "audio whose file is only a thumbnail", QStringLiteral("Audio"), QStringLiteral("ffff6666"),
            Folder::thumbnails, false },
    };
    QList<ManagedObject*> records;
    for (const AttachmentCase& row : cases) {
        QMAttachment* attachment = insertAttachment(row.kind, context());
        if (row.md5)
            attachment->setMd5(*row.md5);
        // Each row starts out claiming data, so a false flag afterwards is the reconciler's work.
        attachment->setHasDataValue(true);
        // The extension is .bin for every type, so a match has to rest on the digest in the name.
        // For the row without a digest the name would be just ".bin", but its folder is none and
        // nothing is written.
        writeFile(row.fileIn, row.md5.value_or(QString()) + QStringLiteral(".bin"));
        records.append(attachment);
    }
    // Has no file either, but does not claim one, so it must be left as it is and stay out of the
    // logged count.
    QMPhoto* unclaimed = QMPhoto::insertInManagedObjectContext(&context());
    unclaimed->setMd5(QStringLiteral("0000aaaa"));
    unclaimed->setHasDataValue(false);
    QMPhotoThumbnail* kept = QMPhotoThumbnail::insertInManagedObjectContext(&context());
    kept->setMd5(QStringLiteral("9999kept"));
    kept->setHasThumbnailDataValue(true);
    writeFile(Folder::thumbnails, QMPhotoThumbnail::thumbnailFileNameForMD5(kept->md5()));
    QMPhotoThumbnail* lost = QMPhotoThumbnail::insertInManagedObjectContext(&context());
    lost->setMd5(QStringLiteral("8888lost"));
    lost->setHasThumbnailDataValue(true);
    // A thumbnail counts only in the thumbnail folder.
    writeFile(Folder::photo, QStringLiteral("8888lost.jpeg"));
    // The order matters: these three follow the seven table rows, and the checks below reach them
    // by position.
    records.append({ unclaimed, kept, lost });
    QMTestStore::save(context());
    // Despite its name, the list also holds the IDs of the two thumbnails. IDs are taken after the
    // save because storedFlag looks them up from another context.
    QList<ManagedObjectID> attachments;
    for (ManagedObject* record : records)
        attachments.append(record->objectID());

    QMSyncLogCapture log;
    reconcile();

    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases.at(i).label);
        EXPECT_EQ(storedFlag(attachments.at(i), QStringLiteral("hasData")), cases.at(i).hasDataAfter);
    }
    // With seven rows, index 7 is unclaimed, 8 is kept and 9 is lost.
    EXPECT_FALSE(storedFlag(attachments.at(cases.size()), QStringLiteral("hasData")));
    EXPECT_TRUE(storedFlag(attachments.at(cases.size() + 1), QStringLiteral("hasThumbnailData")));
    EXPECT_FALSE(storedFlag(attachments.at(cases.size() + 2), QStringLiteral("hasThumbnailData")));
    // The 3 attachments are aaaa1111, the photo without a digest and ffff6666; the 1 thumbnail is
    // 8888lost. The whole text is compared, so a change of wording fails here too.
    EXPECT_EQ(linesStarting(log, kFoundPrefix),
        QStringList(QStringLiteral("Found 3 attachments and 1 thumbnails that thought they had data on disk, "
                                   "but actually did not. Fixing that right now.")));
    // Nothing on disk was touched.
    EXPECT_TRUE(QFile::exists(QDir(folderURL(Folder::photo).toLocalFile()).filePath(QStringLiteral("8888lost.jpeg"))));
}

TEST_F(AttachmentDataReconcilerTest, a_consistent_store_logs_nothing)
{
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
    photo->setMd5(QStringLiteral("abcd0001"));
    photo->setHasDataValue(true);
    writeFile(Folder::photo, QStringLiteral("abcd0001.jpeg"));
    QMTestStore::save(context());

    QMSyncLogCapture log;
    reconcile();
    EXPECT_TRUE(storedFlag(photo->objectID(), QStringLiteral("hasData")));
    // Only these two prefixes are examined; a log line that starts differently would not fail the
    // test.
    EXPECT_TRUE(linesStarting(log, kFoundPrefix).isEmpty());
    EXPECT_TRUE(linesStarting(log, kErrorPrefix).isEmpty());
}

TEST_F(AttachmentDataReconcilerTest, an_unlistable_thumbnail_folder_stops_everything)
{
    // The thumbnail folder's place is taken by a plain file.
    const QString thumbnails = QDir(folderURL(Folder::photo).toLocalFile()).filePath(QStringLiteral("Thumbnails"));
    {
        // Opening for writing creates the file, and the inner block closes it before the run. A
        // plain file at this path cannot be listed as a folder.
        QFile blocker(thumbnails);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Neither this photo nor the thumbnail below has a file, so a run that went on would clear
    // both flags. Finding them still true shows that the failed listing stopped the repair of
    // photos as well, instead of being taken for an empty folder.
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
    photo->setMd5(QStringLiteral("abcd0002"));
    photo->setHasDataValue(true);
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context());
    thumbnail->setMd5(QStringLiteral("abcd0003"));
    thumbnail->setHasThumbnailDataValue(true);
    QMTestStore::save(context());

    QMSyncLogCapture log;
    reconcile();
    EXPECT_TRUE(storedFlag(photo->objectID(), QStringLiteral("hasData")));
    EXPECT_TRUE(storedFlag(thumbnail->objectID(), QStringLiteral("hasThumbnailData")));
    // Exactly one error line and no repair line: the run ends at the failure without announcing a
    // fix.
    EXPECT_EQ(linesStarting(log, kErrorPrefix).size(), 1);
    EXPECT_TRUE(linesStarting(log, kFoundPrefix).isEmpty());
}
