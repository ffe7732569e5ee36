// Stored wishes to download an attachment's or thumbnail's file.

#include "core/entities/Entries/Media/QMPersistentMediaDownloadRequest.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <gtest/gtest.h>

namespace {

// Builds a small journal with one entry, attachments and their remote counterparts, then checks
// when a download request is made, what it stores and how it turns into a client request. A
// request joins two sources: the local record gives the identifiers and the expected content hash,
// the remote moment gives the hash of the file to fetch. Creation is refused when the data is
// already there or no remote hash is known. Listing is no pure read, as it also deletes stored
// requests that lack a remote hash.
const QString kRequestDigest = QStringLiteral("0123456789abcdef0123456789abcdef");
// Differs from the local digest so that a request which mixed up its two hash fields would fail
// the checks.
const QString kRemoteDigest = QStringLiteral("fedcba9876543210fedcba9876543210");

// A plain struct instead of a test fixture class, so a test can build a new one for each row of a
// table and start from an empty store.
struct DownloadFixture {
    QMTestStore store;
    // Refers to the context inside store, so store has to be declared first.
    platform::ManagedObjectContext& context = store.mainContext();
    QMEntry* entry = nullptr;
    QMRemoteEntry* remoteEntry = nullptr;

    DownloadFixture()
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setSyncJournalID(QStringLiteral("J1"));
        entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setUuid(QStringLiteral("E1"));
        entry->setJournal(journal);
        remoteEntry = QMRemoteEntry::insertInManagedObjectContext(&context);
        // The same uuid as the local entry. No object link is set between the two, so the uuid is
        // what they have in common.
        remoteEntry->setUuid(QStringLiteral("E1"));
    }

    // Works for attachment classes that have these setters, such as QMPhoto and QMVideo. The
    // digest is set even when hasData is false: a record can know which content it expects before
    // the file is there.
    template <typename Kind> Kind* attachment(const QString& identifier, bool hasData)
    {
        Kind* made = Kind::insertInManagedObjectContext(&context);
        made->setIdentifier(identifier);
        made->setMd5(kRequestDigest);
        made->setHasDataValue(hasData);
        made->setEntry(entry);
        return made;
    }

    // The identifier has to equal the attachment's, and the type has to name its kind: image for a
    // photo, video for a video. Leaving out the last argument means that the server side knows no
    // thumbnail digest.
    QMRemoteMoment* remoteMoment(
        const QString& identifier, const QString& type, const QString& fileMD5, const QString& thumbnailMD5 = {})
    {
        QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
        moment->setMomentID(identifier);
        moment->setMomentType(type);
        moment->setFileMD5(fileMD5);
        moment->setThumbnailMD5(thumbnailMD5);
        moment->setEntry(remoteEntry);
        return moment;
    }

    // Counts through a second context, so changes still pending in the main one are not taken for
    // saved requests.
    qsizetype storedRequestCount()
    {
        auto other = store.newPrivateContext();
        // Stays -1 if the block does not run, which cannot be confused with an empty store. The
        // block may write to this local because performAndWait returns after it has finished.
        qsizetype count = -1;
        other->performAndWait([&] {
            count = other->executeFetchRequest(QMPersistentMediaDownloadRequest::fetchRequest())->objects.size();
        });
        return count;
    }
};

} // namespace

TEST(QMPersistentMediaDownloadRequest, listing_deletes_requests_without_remote_hash_and_saves)
{
    DownloadFixture f;
    // The middle request has a null hash and is the one that listing has to drop.
    for (const QString& hash : { QStringLiteral("aa"), QString(), QStringLiteral("bb") }) {
        QMPersistentMediaDownloadRequest* request
            = QMPersistentMediaDownloadRequest::insertInManagedObjectContext(&f.context);
        request->setMomentID(QStringLiteral("M") + hash);
        request->setRemoteFileHash(hash);
    }
    QMTestStore::save(f.context);
    // Shows that all three were saved, so the later count of 2 is the work of the listing.
    ASSERT_EQ(f.storedRequestCount(), 3);

    const QList<QMPersistentMediaDownloadRequest*> listed
        = QMPersistentMediaDownloadRequest::allPersistentRequestsInContext(f.context);
    QStringList hashes;
    for (QMPersistentMediaDownloadRequest* request : listed)
        hashes.append(request->remoteFileHash());
    // Sorted because the test relies on no particular order of the listing.
    hashes.sort();
    EXPECT_EQ(hashes, QStringList({ QStringLiteral("aa"), QStringLiteral("bb") }));
    // The deletion was saved by the listing itself; the test does not save again before it counts.
    EXPECT_FALSE(f.context.hasChanges());
    EXPECT_EQ(f.storedRequestCount(), 2);
}

TEST(QMPersistentMediaDownloadRequest, attachment_request_needs_missing_data_and_a_remote_digest)
{
    // All four combinations of the two conditions. Present data rules out a request even when a
    // remote digest is known, and missing data alone is not enough.
    const struct {
        bool hasData;
        QString remoteDigest;
        bool made;
    } cases[] = {
        { true, kRemoteDigest, false },
        { true, QString(), false },
        { false, QString(), false },
        { false, kRemoteDigest, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hasData " << c.hasData << " digest " << c.remoteDigest.toStdString());
        // A new store for each row; otherwise a P1 request from one row could answer the lookup in
        // another.
        DownloadFixture f;
        QMPhoto* photo = f.attachment<QMPhoto>(QStringLiteral("P1"), c.hasData);
        QMPersistentMediaDownloadRequest* request
            = QMPersistentMediaDownloadRequest::createPersistentRequestForAttachment(photo, c.remoteDigest);
        ASSERT_EQ(request != nullptr, c.made);
        if (!request) {
            // A refusal must also leave nothing behind: a half-filled request would be found under
            // the identifier.
            EXPECT_EQ(
                QMPersistentMediaDownloadRequest::existingRequestForMomentID(QStringLiteral("P1"), f.context), nullptr);
            continue;
        }
        EXPECT_EQ(request->momentID(), QStringLiteral("P1"));
        EXPECT_EQ(request->entryID(), QStringLiteral("E1"));
        EXPECT_EQ(request->journalID(), QStringLiteral("J1"));
        // This hash is the attachment's own md5, while remoteFileHash below is the digest passed
        // to the call.
        EXPECT_EQ(request->expectedContentHash(), kRequestDigest);
        EXPECT_EQ(request->mediaType(), QStringLiteral("attachment"));
        EXPECT_EQ(request->remoteFileHash(), kRemoteDigest);
        // Compares pointers: the lookup must return this very request, not a second one for the
        // same moment.
        EXPECT_EQ(
            QMPersistentMediaDownloadRequest::existingRequestForMomentID(QStringLiteral("P1"), f.context), request);
    }
}

TEST(QMPersistentMediaDownloadRequest, attachment_request_uses_the_remote_moment_of_its_kind)
{
    DownloadFixture f;
    QMVideo* video = f.attachment<QMVideo>(QStringLiteral("V1"), false);
    // A remote moment of the same identifier but another kind is not the video's.
    f.remoteMoment(QStringLiteral("V1"), QStringLiteral("image"), QStringLiteral("11111111111111111111111111111111"));
    // The identifier matches and a digest is present, so the kind is the sole reason for the
    // refusal.
    EXPECT_EQ(QMPersistentMediaDownloadRequest::persistentRequestForAttachment(video), nullptr);

    // The image moment stays in place, so the lookup now has two candidates for V1. The digest
    // checked below shows that the video's was taken.
    f.remoteMoment(QStringLiteral("V1"), QStringLiteral("video"), kRemoteDigest);
    QMPersistentMediaDownloadRequest* request = QMPersistentMediaDownloadRequest::persistentRequestForAttachment(video);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->remoteFileHash(), kRemoteDigest);
}

TEST(QMPersistentMediaDownloadRequest, thumbnail_without_remote_digest_gets_no_request_and_leaves_nothing)
{
    DownloadFixture f;
    // The photo already has its data, so a request can concern nothing but the thumbnail.
    QMPhoto* photo = f.attachment<QMPhoto>(QStringLiteral("P1"), true);
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&f.context);
    thumbnail->setMd5(kRequestDigest);
    photo->setThumbnail(thumbnail);
    QMRemoteMoment* moment = f.remoteMoment(QStringLiteral("P1"), QStringLiteral("image"), kRemoteDigest);

    EXPECT_EQ(QMPersistentMediaDownloadRequest::persistentRequestForThumbnail(thumbnail), nullptr);
    EXPECT_TRUE(QMPersistentMediaDownloadRequest::allPersistentRequestsInContext(f.context).isEmpty());
    EXPECT_EQ(f.storedRequestCount(), 0);

    // The one change between refusal and success, which shows that the remote thumbnail digest was
    // what was missing.
    moment->setThumbnailMD5(kRemoteDigest);
    QMPersistentMediaDownloadRequest* request
        = QMPersistentMediaDownloadRequest::persistentRequestForThumbnail(thumbnail);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->mediaType(), QStringLiteral("thumbnail"));
    // A thumbnail is requested under the identifier of its photo; mediaType tells the two
    // downloads apart.
    EXPECT_EQ(request->momentID(), QStringLiteral("P1"));
    EXPECT_EQ(request->entryID(), QStringLiteral("E1"));
    EXPECT_EQ(request->journalID(), QStringLiteral("J1"));
    EXPECT_EQ(request->expectedContentHash(), kRequestDigest);
    EXPECT_EQ(request->remoteFileHash(), kRemoteDigest);

    // With the data present a request is refused again, even though the earlier one for P1 is
    // still stored.
    thumbnail->setHasThumbnailDataValue(true);
    EXPECT_EQ(QMPersistentMediaDownloadRequest::persistentRequestForThumbnail(thumbnail), nullptr);
}

TEST(QMPersistentMediaDownloadRequest, entry_requests_list_each_attachment_then_its_thumbnail)
{
    DownloadFixture f;
    QMPhoto* photo = f.attachment<QMPhoto>(QStringLiteral("P1"), false);
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&f.context);
    photo->setThumbnail(thumbnail);
    f.remoteMoment(QStringLiteral("P1"), QStringLiteral("image"), kRemoteDigest, QStringLiteral("thumbdigest"));
    // Has its data and no thumbnail, so it adds nothing to the list; the two requests below both
    // belong to P1.
    f.attachment<QMPhoto>(QStringLiteral("P2"), true);

    const QList<QMPersistentMediaDownloadRequest*> requests
        = QMPersistentMediaDownloadRequest::createPersistentRequestsForEntry(f.entry);
    // Fatal, because the indexed reads below need both elements.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0]->mediaType(), QStringLiteral("attachment"));
    EXPECT_EQ(requests[0]->remoteFileHash(), kRemoteDigest);
    EXPECT_EQ(requests[1]->mediaType(), QStringLiteral("thumbnail"));
    EXPECT_EQ(requests[1]->remoteFileHash(), QStringLiteral("thumbdigest"));
}

TEST(QMPersistentMediaDownloadRequest, download_request_carries_the_stored_fields_and_media_type)
{
    // An unknown type such as cover, and a missing one, both fall back to attachment instead of
    // failing.
    const struct {
        QString mediaType;
        QMNSMediaDownloadType expected;
    } cases[] = {
        { QStringLiteral("attachment"), QMNSMediaDownloadType::attachment },
        { QStringLiteral("thumbnail"), QMNSMediaDownloadType::thumbnail },
        { QStringLiteral("cover"), QMNSMediaDownloadType::attachment },
        { QString(), QMNSMediaDownloadType::attachment },
    };
    // One store serves all rows, since each row reads its own request object and looks nothing up
    // by identifier.
    DownloadFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mediaType.toStdString());
        QMPersistentMediaDownloadRequest* request
            = QMPersistentMediaDownloadRequest::insertInManagedObjectContext(&f.context);
        request->setMediaType(c.mediaType);
        request->setRemoteFileHash(kRemoteDigest);
        request->setExpectedContentHash(kRequestDigest);
        request->setMomentID(QStringLiteral("M1"));
        request->setEntryID(QStringLiteral("E1"));
        request->setJournalID(QStringLiteral("J1"));
        const QMNSMediaDownloadClientRequest download = request->downloadClientRequest();
        EXPECT_EQ(download.mediaType, c.expected);
        EXPECT_EQ(download.remoteFileHash, kRemoteDigest);
        EXPECT_EQ(download.expectedContentHash, kRequestDigest);
        EXPECT_EQ(download.momentID, QStringLiteral("M1"));
        EXPECT_EQ(download.entryID, QStringLiteral("E1"));
        EXPECT_EQ(download.journalID, QStringLiteral("J1"));
        EXPECT_FALSE(download.usesFallbackHash);
        // The client request carries the object ID of the stored one, so a finished download can
        // be traced back to it.
        EXPECT_EQ(download.originatingPersistentRequestID, request->objectID());
    }
}
