// Missing photos: each file kind's recorded date, the fallback keeping its request, and unknown
// photos or cancellation.
#include "core/entities/Entries/Media/QMPersistentMediaDownloadRequest.h"
#include "core/sync/Sync/Media/QMSyncRemoveMissingPhotoOperation.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"

namespace remove_missing_photo_test {

using FileType = QMSyncRemoveMissingPhotoOperation::FileType;
using Result = QMSyncRemoveMissingPhotoOperation::Result;

// Runs the missing photo operation on stored moments and checks which failure date it sets and
// whether the stored download request survives. addPhoto() prepares and saves a moment with its
// request, run() executes the operation and saves its context, and seen() reads the outcome
// through a fresh private context. The save in run() has to come before seen(), which does not
// share the operation's context.
class QMSyncRemoveMissingPhotoOperationTest : public QMSyncMediaFixture {
protected:
    // A photo moment of entry E1 with a stored download request.
    void addPhoto(const QString& photoID)
    {
        // The entry is created on first use and shared by later photos, so several moments can
        // belong to the same E1 that run() names.
        if (!m_entry)
            m_entry = entry(QStringLiteral("J1"), QStringLiteral("E1"));
        moment(m_entry, photoID);
        QMPersistentMediaDownloadRequest* stored
            = QMPersistentMediaDownloadRequest::insertInManagedObjectContext(&context());
        stored->setMomentID(photoID);
        stored->setRemoteFileHash(QStringLiteral("remote"));
        save();
    }
    Result run(FileType type, const QString& photoID, bool cancelled = false)
    {
        auto operation = std::make_shared<QMSyncRemoveMissingPhotoOperation>(
            operationContext, type, photoID, QStringLiteral("E1"));
        if (cancelled)
            operation->cancel();
        operation->start();
        // Saves after a cancelled run too, so that a change made in spite of the cancellation
        // would reach the store and show up in seen().
        operationContext->performAndWait([&] { QMTestStore::save(*operationContext); });
        return operation->result();
    }
    struct Seen {
        bool thumbnailDate = false;
        bool fullDate = false;
        bool naiveDate = false;
        bool storedRequest = false;
    };
    // Reduces the stored state to flags: a date counts as recorded when it is valid, and a request
    // when the lookup returns a non-null pointer. The moment must exist, as it is dereferenced
    // unchecked.
    Seen seen(const QString& photoID)
    {
        Seen s;
        auto reader = privateContext();
        reader->performAndWait([&] {
            QMRemoteMoment* m = QMRemoteMoment::remoteMomentWithIdentifier(photoID, *reader);
            s.thumbnailDate = m->lastFailedThumbnailDownloadDate().isValid();
            s.fullDate = m->lastFailedDownloadDate().isValid();
            s.naiveDate = m->dateLastCheckedNaiveURL().isValid();
            s.storedRequest = QMPersistentMediaDownloadRequest::existingRequestForMomentID(photoID, *reader);
        });
        return s;
    }
    std::shared_ptr<platform::ManagedObjectContext> operationContext = privateContext();

private:
    QMEntry* m_entry = nullptr;
};

TEST_F(QMSyncRemoveMissingPhotoOperationTest,
    each_missing_file_kind_records_its_own_date_and_only_the_fallback_keeps_the_request)
{
    // Every row expects exactly one date, so a kind that wrote to another kind's field would fail.
    // FALLBACK is the row whose request must remain.
    const struct {
        const char* photoID;
        FileType type;
        bool thumbnailDate, fullDate, naiveDate, storedRequest;
    } cases[] = {
        { "THUMB", FileType::thumbnail, true, false, false, false },
        { "FULL", FileType::fullContent, false, true, false, false },
        { "FALLBACK", FileType::fallbackFullContent, false, false, true, true },
    };
    for (const auto& c : cases)
        addPhoto(QString::fromLatin1(c.photoID));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photoID);
        EXPECT_EQ(run(c.type, QString::fromLatin1(c.photoID)), Result::removed);
        const Seen s = seen(QString::fromLatin1(c.photoID));
        EXPECT_EQ(s.thumbnailDate, c.thumbnailDate);
        EXPECT_EQ(s.fullDate, c.fullDate);
        EXPECT_EQ(s.naiveDate, c.naiveDate);
        EXPECT_EQ(s.storedRequest, c.storedRequest);
    }
}

TEST_F(QMSyncRemoveMissingPhotoOperationTest, an_unknown_photo_or_a_cancelled_operation_changes_nothing)
{
    addPhoto(QStringLiteral("P1"));
    // No moment is stored for OTHER, while P1 exists and is cancelled before it starts. Both end
    // as noChange, and P1 is inspected after both runs.
    EXPECT_EQ(run(FileType::fullContent, QStringLiteral("OTHER")), Result::noChange);
    EXPECT_EQ(run(FileType::fullContent, QStringLiteral("P1"), true), Result::noChange);
    const Seen s = seen(QStringLiteral("P1"));
    EXPECT_FALSE(s.fullDate);
    EXPECT_TRUE(s.storedRequest);
}

} // namespace remove_missing_photo_test
