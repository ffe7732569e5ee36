// The attachment data updater: filling waiting and named attachments, failed imports, shared files,
// and the reported results.
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/sync/Sync/Media/QMAttachmentDataUpdater.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"

#include "platform/dispatch/OperationQueue.h"

#include <algorithm>

namespace attachment_data_updater_test {

using Result = QMAttachmentDataUpdater::AttachmentDataUpdatedResult;

// Hands a downloaded file and its digest to the updater and checks which attachments take it as
// their data. The constructor writes a small JPEG as the default download and makes the entry that
// owns the attachments. A test adds attachments and calls update(), which saves the main context,
// runs the updater on a private context, saves that one and refreshes the main context, so the
// pointers a test already holds show the new values. The last test drives the operation class
// directly instead.
class QMAttachmentDataUpdaterTest : public QMSyncMediaFixture {
protected:
    QMAttachmentDataUpdaterTest()
        : jpeg(attachmenttest::jpegOfSize(32, 24))
        , digest(qm_MD5(jpeg))
        , downloaded(QDir(directory).filePath(QStringLiteral("downloaded.tmp")))
    {
        write(downloaded, jpeg);
        owner = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A photo waiting for `md5`; `hasData` none leaves the flag unset.
    QMPhoto* waiting(const QString& identifier, const QString& md5, std::optional<bool> hasData = false)
    {
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context());
        made->setIdentifier(identifier);
        made->setEntry(owner);
        made->setMd5(md5);
        // Takes the optional itself, so nullopt stays distinct from false; setHasDataValue is
        // called with a plain bool elsewhere.
        made->setHasData(hasData);
        return made;
    }
    // An empty file or md5 stands for the JPEG and its digest, so an empty digest cannot be passed
    // on to the updater through this helper.
    QList<Result> update(QList<QMSyncAttachmentIdentifier> ids = {}, QStringList bare = {}, const QString& file = {},
        const QString& md5 = {})
    {
        // Attachments made by the test exist only in the main context until this save, and the
        // updater works in another one.
        save();
        auto operationContext = privateContext();
        auto updater = std::make_shared<QMAttachmentDataUpdater>(std::move(ids), std::move(bare), operationContext);
        QList<Result> results = updater->updateAttachmentsAndWait(
            md5.isEmpty() ? digest : md5, QUrl::fromLocalFile(file.isEmpty() ? downloaded : file));
        // The private context is saved before the main one is refreshed; in the reverse order the
        // main context could reload the old values.
        operationContext->performAndWait([&] { QMTestStore::save(*operationContext); });
        context().refreshAllObjects();
        return results;
    }
    static QStringList succeeded(const QList<Result>& results)
    {
        QStringList ids;
        for (const Result& r : results) {
            if (r.succeeded())
                ids.append(r.momentID);
        }
        // Sorted so that tests can compare IDs without depending on the order in which the updater
        // reports them.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Keep jpeg ahead of digest: members are initialised in this order, and the digest is computed
    // from the bytes.
    QByteArray jpeg;
    QString digest;
    QString downloaded;
    QMEntry* owner = nullptr;
};

TEST_F(QMAttachmentDataUpdaterTest, every_attachment_waiting_for_the_digest_is_filled_an_unset_flag_included)
{
    QMPhoto* no = waiting(QStringLiteral("NO"), digest, false);
    QMPhoto* unset = waiting(QStringLiteral("UNSET"), digest, std::nullopt);
    QMPhoto* other = waiting(QStringLiteral("OTHER"), QStringLiteral("ffffffffffffffffffffffffffffffff"));
    // No attachment is named here, so the digest alone selects: NO and UNSET wait for it, OTHER
    // waits for a different one.
    EXPECT_EQ(succeeded(update()), (QStringList { "NO", "UNSET" }));
    EXPECT_TRUE(no->hasDataValue());
    EXPECT_TRUE(unset->hasDataValue());
    EXPECT_FALSE(other->hasDataValue());
    QFile stored(no->dataURL().toLocalFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), jpeg);
    EXPECT_TRUE(QFile::exists(downloaded)) << "the downloaded file is the caller's";
}

TEST_F(QMAttachmentDataUpdaterTest, named_attachments_are_filled_once_whatever_their_data)
{
    // MATCH is reachable in three ways: by its digest, by its full identifier and by its bare ID.
    waiting(QStringLiteral("MATCH"), digest);
    // Has data already, under another digest: only a name brings it in.
    QMPhoto* named = photo(owner, QStringLiteral("NAMED"), QByteArray("old bytes"));
    QMPhoto* bare = photo(owner, QStringLiteral("BARE"), QByteArray("older bytes"));
    const QList<Result> results = update({ { QStringLiteral("J1"), QStringLiteral("E1"), QStringLiteral("MATCH") },
                                             { QStringLiteral("J1"), QStringLiteral("E1"), QStringLiteral("NAMED") } },
        { QStringLiteral("BARE"), QStringLiteral("MATCH") });
    // Four names are passed, two full and two bare, but MATCH is among both kinds, which leaves
    // three attachments.
    EXPECT_EQ(results.size(), 3) << "MATCH only once";
    EXPECT_EQ(succeeded(results), (QStringList { "BARE", "MATCH", "NAMED" }));
    // Replacing the data also replaces the digest, so the record describes the new file and not
    // the old bytes.
    EXPECT_EQ(named->md5(), digest);
    EXPECT_EQ(bare->md5(), digest);
    // This second run names nobody, and the three now have their data, so the digest finds no
    // candidates.
    EXPECT_TRUE(update().isEmpty()) << "nothing waits any more";
}

TEST_F(QMAttachmentDataUpdaterTest, one_failed_import_leaves_the_others_and_a_shared_file_stays_with_its_owner)
{
    const QByteArray notAnImage("these bytes are no picture");
    const QString notAnImageDigest = qm_MD5(notAnImage);
    const QString path = QDir(directory).filePath(QStringLiteral("not-an-image.tmp"));
    write(path, notAnImage);
    // The photo's import refuses the bytes; the PDF's takes them.
    waiting(QStringLiteral("PHOTO"), notAnImageDigest);
    QMPDFAttachment* pdf = QMPDFAttachment::insertInManagedObjectContext(&context());
    pdf->setIdentifier(QStringLiteral("PDF"));
    pdf->setEntry(owner);
    pdf->setMd5(notAnImageDigest);
    pdf->setHasDataValue(false);
    // A photo with data in the file a re-imported photo names too.
    QMPhoto* keeper = photo(owner, QStringLiteral("KEEPER"), QByteArray("shared bytes"));
    // Equal bytes give both photos the same stored file, which the ASSERT below confirms; without
    // that the test would prove nothing about sharing.
    QMPhoto* sharer = photo(owner, QStringLiteral("SHARER"), QByteArray("shared bytes"));
    ASSERT_EQ(keeper->dataURL(), sharer->dataURL());
    const QString sharedFile = keeper->dataURL().toLocalFile();

    const QList<Result> results = update({}, { QStringLiteral("SHARER") }, path, notAnImageDigest);
    // PHOTO and PDF are found by the digest and SHARER by its bare ID. A failed import still
    // yields a result, so three come back and one succeeded.
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(succeeded(results), QStringList { "PDF" });
    EXPECT_TRUE(pdf->hasDataValue());
    // Cleaning up after SHARER's failed import must not delete a file that another record still
    // names.
    ASSERT_TRUE(QFile::exists(sharedFile)) << "the failed re-import of SHARER took KEEPER's file";
    QFile shared(sharedFile);
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_EQ(shared.readAll(), QByteArray("shared bytes"));
}

TEST_F(QMAttachmentDataUpdaterTest, the_operation_reports_every_result_and_a_cancelled_one_none)
{
    waiting(QStringLiteral("A"), digest);
    waiting(QStringLiteral("B"), digest);
    // This test does not go through update(), so it has to save A and B itself before the private
    // context can find them.
    save();
    auto operationContext = privateContext();
    auto cancelled = std::make_shared<QMSyncUpdateAttachmentDataOperation>(
        operationContext, digest, QUrl::fromLocalFile(downloaded));
    // Cancelled before it starts. Starting it must still bring it to the finished state, or
    // anything waiting for it would hang.
    cancelled->cancel();
    cancelled->start();
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_TRUE(cancelled->results().isEmpty());

    // Uses the same context, digest and file again. That A and B are both reported now shows the
    // cancelled run left them waiting.
    auto operation = std::make_shared<QMSyncUpdateAttachmentDataOperation>(
        operationContext, digest, QUrl::fromLocalFile(downloaded));
    platform::OperationQueue queue;
    queue.addOperation(operation);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(succeeded(operation->results()), (QStringList { "A", "B" }));
}

} // namespace attachment_data_updater_test
