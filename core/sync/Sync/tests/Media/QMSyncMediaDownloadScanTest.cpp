// The media download scan: known files and recent failures, digest retries every two days,
// priorities, trashed entries and bursts.
#include "core/entities/Entries/Media/QMMediaDownloadRequest.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/sync/Sync/Media/QMSyncMediaDownloadScan.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

namespace media_download_scan_test {

using Reason = QMMediaDownloadRequest::Reason;

// Each test builds local photos and the server's moments under matching identifiers, saves them,
// runs a scan to its end on the calling thread and compares the moment IDs it asks for. The photo
// supplies the content digest, the moment the file hash and the date of the last failure, and the
// fake clock decides whether that failure is old enough to try again.
class QMSyncMediaDownloadScanTest : public QMSyncMediaFixture {
protected:
    // A photo without data, digest `md5`, whose moment has `fileMD5`.
    QMPhoto* missingPhoto(QMEntry* owner, const char* id, const QString& md5, const QString& fileMD5)
    {
        // No data is passed, which makes the photo a candidate for download. The moment gets the
        // same identifier, and that is what ties the two together.
        QMPhoto* made = photo(owner, QString::fromLatin1(id), std::nullopt);
        made->setMd5(md5);
        QMRemoteMoment* m = moment(owner, QString::fromLatin1(id));
        // A null string leaves the moment's file hash unset, as for a file the server has not
        // named yet. An empty but non-null string would be stored.
        if (!fileMD5.isNull())
            m->setFileMD5(fileMD5);
        return made;
    }
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> scan(const QMMediaDownloadRequest& request)
    {
        // The scan works in a context of its own, so changes made in context() are saved before it
        // looks.
        save();
        auto operation = std::make_shared<QMSyncMediaDownloadScan>(privateContext(), request, clock);
        operation->start();
        // EXPECT is needed here: ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_EQ(operation->result().kind, QMSyncMediaDownloadScanResult::Kind::completed);
        return operation->result().requests;
    }
    static QStringList momentIDs(const QList<std::shared_ptr<QMNSMediaDownloadClientRequest>>& requests)
    {
        QStringList ids;
        // A trailing asterisk marks a request made by the content digest, so one list shows both
        // what was found and by which way: "CHECKED-3D*" against "FRESH".
        for (const auto& r : requests)
            ids.append(r->momentID + (r->usesFallbackHash ? QStringLiteral("*") : QString()));
        // Sorting means the order in which a scan yields its requests is not checked.
        ids.sort();
        return ids;
    }
    // Repeats one letter to the 32 characters of an MD5 in hex, so different letters give photos
    // with different digests.
    static QString digest(char c) { return QString(32, QLatin1Char(c)); }

    // Its dates lie years before the wall clock's.
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
};

TEST_F(QMSyncMediaDownloadScanTest, known_files_are_requested_unless_a_failure_is_less_than_a_day_old)
{
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    const QDateTime now = clock->now();
    missingPhoto(e, "FRESH", digest('a'), QStringLiteral("server-a"));
    QMPhoto* recent = missingPhoto(e, "FAILED-23H", digest('b'), QStringLiteral("server-b"));
    QMPhoto* older = missingPhoto(e, "FAILED-25H", digest('c'), QStringLiteral("server-c"));
    // Finds the moment missingPhoto just made for this photo. At 23 hours the failure still holds
    // the file back; at 25 hours it no longer does.
    QMRemoteMoment::remoteMomentWithIdentifier(recent->identifier(), context())
        ->setLastFailedDownloadDate(now.addSecs(-23 * 3600));
    QMRemoteMoment::remoteMomentWithIdentifier(older->identifier(), context())
        ->setLastFailedDownloadDate(now.addSecs(-25 * 3600));
    // Has a file hash on the server like the others, but its bytes are already here, so it must
    // not be requested.
    photo(e, "HAS-DATA", QByteArray("present"));
    moment(e, QStringLiteral("HAS-DATA"))->setFileMD5(QStringLiteral("server-d"));
    const auto requests = scan(QMMediaDownloadRequest::allMedia(Reason::sync));
    EXPECT_EQ(momentIDs(requests), (QStringList { "FAILED-25H", "FRESH" }));
    // The 23-hour failure is now 25 hours old and joins the list. The other two appear again
    // because scanning only lists files and leaves their data missing.
    clock->advance(std::chrono::hours(2));
    EXPECT_EQ(momentIDs(scan(QMMediaDownloadRequest::allMedia(Reason::sync))),
        (QStringList { "FAILED-23H", "FAILED-25H", "FRESH" }))
        << "a day after the failure on the scan's clock";
    // Goes through the first scan's requests, searching by ID because their order is not fixed.
    for (const auto& r : requests) {
        if (r->momentID != QStringLiteral("FRESH"))
            continue;
        // The name to fetch comes from the moment, while the digest to check the content against
        // comes from the photo.
        EXPECT_EQ(r->remoteFileHash, QStringLiteral("server-a"));
        EXPECT_EQ(r->expectedContentHash, digest('a'));
        EXPECT_EQ(r->entryID, QStringLiteral("E1"));
        EXPECT_EQ(r->journalID, QStringLiteral("J1"));
        EXPECT_EQ(r->mediaType, QMNSMediaDownloadType::attachment);
    }
}

TEST_F(QMSyncMediaDownloadScanTest,
    a_left_over_moment_without_a_file_hash_in_an_encrypted_journal_is_tried_by_its_digest_every_two_days)
{
    // Each photo's known file is in back-off; a second moment of the same
    // identifier has no file hash yet.
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    // The key fingerprint is what makes J1 count as encrypted here. J2 gets none, so a moment
    // placed there must not be tried by its digest.
    remoteJournal(QStringLiteral("J1"))->setActiveKeyFingerprint(QStringLiteral("ff00"));
    QMEntry* elsewhere = entry(QStringLiteral("J2"), QStringLiteral("E2"));
    const QDateTime now = clock->now();
    // With a limit of two days, a check three days ago or no check at all lets the digest be
    // tried, and a check one day ago does not. NO-KEY was not checked either and drops out through
    // its journal alone.
    const struct {
        const char* id;
        std::optional<int> checkedDaysAgo;
        bool encryptedJournal;
    } cases[] = {
        { "NEVER-CHECKED", std::nullopt, true },
        { "CHECKED-3D", 3, true },
        { "CHECKED-1D", 1, true },
        { "NO-KEY", std::nullopt, false },
    };
    char letter = 'a';
    for (const auto& c : cases) {
        missingPhoto(e, c.id, digest(letter++), QStringLiteral("server-") + c.id);
        // This has to come before the second moment is made: the lookup goes by identifier alone,
        // and both moments share it. A failure two hours old closes the way through the known
        // file, so a request can come only from the second moment.
        QMRemoteMoment::remoteMomentWithIdentifier(QString::fromLatin1(c.id), context())
            ->setLastFailedDownloadDate(now.addSecs(-2 * 3600));
        QMRemoteMoment* unnamed = moment(c.encryptedJournal ? e : elsewhere, QString::fromLatin1(c.id));
        if (c.checkedDaysAgo)
            unnamed->setDateLastCheckedNaiveURL(now.addDays(-*c.checkedDaysAgo));
    }
    const auto requests = scan(QMMediaDownloadRequest::allMedia(Reason::sync));
    EXPECT_EQ(momentIDs(requests), (QStringList { "CHECKED-3D*", "NEVER-CHECKED*" }));
    for (const auto& r : requests) {
        EXPECT_TRUE(r->usesFallbackHash);
        // No server name is known on this path, so the same digest serves as the name to fetch and
        // as the content to expect.
        EXPECT_EQ(r->remoteFileHash, r->expectedContentHash) << "the digest stands in for the server's name";
        EXPECT_EQ(r->journalID, QStringLiteral("J1"));
    }
}

TEST_F(QMSyncMediaDownloadScanTest, the_reason_sets_the_priority_and_a_journal_request_covers_its_trashed_entries)
{
    const struct {
        Reason reason;
        int priority;
    } priorities[] = { { Reason::userRequest, 4 }, { Reason::userOpportunistic, 0 }, { Reason::sync, -4 } };
    // The scans are constructed and not started, so the priority must already be set by the
    // constructor.
    for (const auto& p : priorities)
        EXPECT_EQ(
            QMSyncMediaDownloadScan(privateContext(), QMMediaDownloadRequest::allMedia(p.reason)).queuePriorityValue(),
            p.priority);

    QMEntry* kept = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    QMEntry* trashed = entry(QStringLiteral("J1"), QStringLiteral("E2"));
    QMEntry* other = entry(QStringLiteral("J2"), QStringLiteral("E3"));
    QMJournal* trash = QMJournal::insertInManagedObjectContext(&context());
    trash->setName(QStringLiteral("Trash"));
    trash->setIsTrashJournalValue(true);
    trash->setSyncJournalID(QStringLiteral("TRASH"));
    // The entry now sits in the trash journal, and its restoration journal is what still links it
    // to J1. Without this link the J1 request below would have no reason to include TRASHED.
    trashed->setRestorationJournal(journal(QStringLiteral("J1")));
    trashed->setJournal(trash);
    missingPhoto(kept, "KEPT", digest('a'), QStringLiteral("s-a"));
    missingPhoto(trashed, "TRASHED", digest('b'), QStringLiteral("s-b"));
    missingPhoto(other, "OTHER", digest('c'), QStringLiteral("s-c"));
    EXPECT_EQ(momentIDs(scan(QMMediaDownloadRequest::forJournal(journal(QStringLiteral("J1")), Reason::userRequest))),
        (QStringList { "KEPT", "TRASHED" }));
    // An entry's request is narrower than its journal's: TRASHED also belongs to J1 but is left
    // out.
    EXPECT_EQ(momentIDs(scan(QMMediaDownloadRequest::forEntry(kept, Reason::userRequest))), QStringList { "KEPT" });
}

TEST_F(QMSyncMediaDownloadScanTest, a_bursts_scan_finds_what_its_entries_own_sync_requests_find_together_and_no_more)
{
    QMJournal* trash = QMJournal::insertInManagedObjectContext(&context());
    trash->setName(QStringLiteral("Trash"));
    trash->setIsTrashJournalValue(true);
    trash->setSyncJournalID(QStringLiteral("TRASH"));
    // The two entries outside the burst catch a match on half the key: by uuid alone J2/E1 would
    // slip in, by journal alone J1/E4 would.
    const struct {
        const char* journal;
        const char* uuid;
        bool trashed;
        bool inBurst;
    } entries[] = {
        { "J1", "E1", false, true },
        { "J1", "E2", true, true },
        { "J2", "E3", false, true },
        { "J2", "E1", false, false }, // another journal's entry of the same uuid
        { "J1", "E4", false, false },
    };
    QList<QMSyncEntryIdentifier> burstIDs;
    char digestLetter = 'a';
    for (const auto& e : entries) {
        QMEntry* owner = entry(QString::fromLatin1(e.journal), QString::fromLatin1(e.uuid));
        if (e.trashed) {
            owner->setRestorationJournal(journal(QString::fromLatin1(e.journal)));
            owner->setJournal(trash);
        }
        // Joins journal and uuid, as in "J1E1", because the uuid E1 occurs in both journals and
        // would not tell the two photos apart.
        const QString momentID = QString::fromLatin1(e.journal) + QString::fromLatin1(e.uuid);
        missingPhoto(owner, momentID.toLatin1().constData(), digest(digestLetter++), QStringLiteral("s-") + momentID);
        if (e.inBurst)
            burstIDs.append(QMSyncEntryIdentifier(QString::fromLatin1(e.journal), QString::fromLatin1(e.uuid)));
    }
    QStringList eachOnItsOwn;
    for (const QMSyncEntryIdentifier& entryID : burstIDs) {
        // Starts from a request for everything and narrows it to one entry by setting both uuid
        // and journal.
        QMMediaDownloadRequest own = QMMediaDownloadRequest::allMedia(Reason::sync);
        own.entryUUID = entryID.UUID;
        own.journalID = entryID.journalID;
        eachOnItsOwn += momentIDs(scan(own));
    }
    // Each scan's list is sorted by itself, but the joined list is not, and it is compared below
    // with one sorted list.
    eachOnItsOwn.sort();
    // Pins the expected set by name, so the burst cannot pass merely because both ways find
    // nothing.
    EXPECT_EQ(eachOnItsOwn, (QStringList { "J1E1", "J1E2", "J2E3" }));

    auto burst = std::make_shared<QMSyncEntryScanBurst>();
    save();
    auto operation = std::make_shared<QMSyncMediaDownloadScan>(
        privateContext(), QMMediaDownloadRequest::allMedia(Reason::sync), burst, clock);
    // The entries are added once the operation exists, since add takes it as an argument, and
    // before start, when the scan needs them.
    for (const QMSyncEntryIdentifier& entryID : burstIDs)
        burst->add(entryID, operation);
    EXPECT_EQ(operation->queuePriorityValue(), -4);
    operation->start();
    ASSERT_EQ(operation->result().kind, QMSyncMediaDownloadScanResult::Kind::completed);
    EXPECT_EQ(momentIDs(operation->result().requests), eachOnItsOwn);
    // The operation reports its entries in the order they were added; this comparison is not
    // sorted.
    EXPECT_EQ(operation->burstEntryIDs(), burstIDs);

    // Reuses the same burst with nothing added since the first scan. The request still says all
    // media, so a scan that fell back on it when the burst is empty would return all five photos.
    auto empty = std::make_shared<QMSyncMediaDownloadScan>(
        privateContext(), QMMediaDownloadRequest::allMedia(Reason::sync), burst, clock);
    empty->start();
    ASSERT_EQ(empty->result().kind, QMSyncMediaDownloadScanResult::Kind::completed);
    EXPECT_TRUE(empty->result().requests.isEmpty()) << "a burst found empty scans nothing, not everything";
}

TEST_F(QMSyncMediaDownloadScanTest, requests_describe_themselves_and_unsynced_scopes_cover_nothing)
{
    QMEntry* synced = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    QMEntry* local = QMEntry::insertInManagedObjectContext(&context());
    local->setUuid(QStringLiteral("L1"));
    // This journal gets a name but no sync ID. That makes both it and the entry inside it unusable
    // as a scope, though the entry has a uuid, and their descriptions say "invalid".
    QMJournal* unsynced = QMJournal::insertInManagedObjectContext(&context());
    unsynced->setName(QStringLiteral("Local"));
    local->setJournal(unsynced);
    missingPhoto(synced, "A", digest('a'), QStringLiteral("s-a"));
    // The covered count is the number of attachments the request would download. Photo A is the
    // one that lacks data, so a scope that includes it gives 1. An empty list of media IDs is
    // still a scope and gives 0, unlike a request with no scope at all.
    const struct {
        QMMediaDownloadRequest request;
        QString description;
        int covered;
    } cases[] = {
        { QMMediaDownloadRequest::allMedia(Reason::sync), QStringLiteral("MediaRequest(reason=sync)"), 1 },
        { QMMediaDownloadRequest::forEntry(synced, Reason::userRequest),
            QStringLiteral("MediaRequest(entryUUID=E1, journalID=J1, reason=userRequest)"), 1 },
        { QMMediaDownloadRequest::forEntry(local, Reason::userRequest),
            QStringLiteral("MediaRequest(entryUUID=invalid, reason=userRequest)"), 0 },
        { QMMediaDownloadRequest::forJournal(unsynced, Reason::sync),
            QStringLiteral("MediaRequest(journalID=invalid, reason=sync)"), 0 },
        { QMMediaDownloadRequest::forMediaObjectIDs({}, Reason::userOpportunistic),
            QStringLiteral("MediaRequest(mediaIDs=#0, reason=userOpportunistic)"), 0 },
    };
    save();
    for (const auto& c : cases) {
        EXPECT_EQ(c.request.description(), c.description);
        EXPECT_EQ(c.request.attachmentIDsNeedingDownload(context()).size(), c.covered) << c.description.toStdString();
    }
    EXPECT_EQ(QMMediaDownloadRequest::reasonFromString(QStringLiteral("userOpportunistic")), Reason::userOpportunistic);
    // An unknown name gives an empty optional and does not fall back to some default reason.
    EXPECT_FALSE(QMMediaDownloadRequest::reasonFromString(QStringLiteral("later")));
}

TEST_F(QMSyncMediaDownloadScanTest, an_attachment_counts_as_missing_on_the_server_only_after_the_upload_grace_period)
{
    QMEntry* old = entry(QStringLiteral("J1"), QStringLiteral("E-OLD"));
    QMEntry* young = entry(QStringLiteral("J1"), QStringLiteral("E-YOUNG"));
    const QDateTime now = clock->now();
    // The two ages lie on either side of the grace period: eight days is past it, one day is
    // within it. Asking about the young photo seven days later makes its entry eight days old as
    // well, and the answer changes.
    old->setCreationDate(now.addDays(-8));
    young->setCreationDate(now.addDays(-1));
    QMPhoto* oldPhoto = missingPhoto(old, "OLD", digest('a'), QString());
    QMPhoto* youngPhoto = missingPhoto(young, "YOUNG", digest('b'), QString());
    // Shares the young entry but has a file hash, so it is the hash and not the entry's age that
    // makes it present.
    QMPhoto* present = missingPhoto(young, "PRESENT", digest('c'), QStringLiteral("s-c"));
    save();
    EXPECT_TRUE(oldPhoto->isMissingDataOnServer(now));
    EXPECT_FALSE(youngPhoto->isMissingDataOnServer(now));
    EXPECT_TRUE(youngPhoto->isMissingDataOnServer(now.addDays(7))) << "past the grace period a week on";
    EXPECT_FALSE(present->isMissingDataOnServer(now));
    EXPECT_TRUE(present->dataIsPresentOnServer());
    EXPECT_FALSE(oldPhoto->dataIsPresentOnServer());
    // The switch lives in an object shared by the whole process, so it is turned back right after
    // the one check that needs it. Left on, it would also end the grace period for tests that run
    // later. The check between is an EXPECT, so a failure there still reaches the reset.
    QMTempPrefs::shared().setDisableMediaUploadGracePeriod(true);
    EXPECT_TRUE(youngPhoto->isMissingDataOnServer(now));
    QMTempPrefs::shared().setDisableMediaUploadGracePeriod(false);
    // Photos without a file on the server are dropped whether or not their grace period is over;
    // that period affects only whether they count as missing.
    EXPECT_EQ(QMAttachment::downloadableAttachments({ oldPhoto, present, youngPhoto }, context()),
        QList<QMAttachment*> { present });
}

TEST_F(QMSyncMediaDownloadScanTest, a_file_is_downloadable_only_through_the_attachments_own_entry_and_journal)
{
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    QMPhoto* photo = missingPhoto(e, "P", digest('a'), QString());
    // Fetched while it is the sole moment named P, and kept so that the file hash can be given to
    // exactly this one later.
    QMRemoteMoment* own = QMRemoteMoment::fetchRemoteMoment(*photo->syncIdentifier(), context());
    ASSERT_TRUE(own);
    // The same moment under the same entry uuid, but as the server holds it
    // in another journal (the entry was moved), and under another entry.
    QMRemoteEntry* moved = QMRemoteEntry::insertInManagedObjectContext(&context());
    moved->setUuid(QStringLiteral("E1"));
    moved->setJournal(remoteJournal(QStringLiteral("J2")));
    QMRemoteMoment* inOtherJournal = moment(e, QStringLiteral("P"));
    // Moves the new moment from E1 in J1 to E1 in J2. Moment ID and entry uuid still match the
    // photo, so the journal alone tells it apart.
    inOtherJournal->setEntry(moved);
    inOtherJournal->setFileMD5(QStringLiteral("server-a"));
    QMEntry* other = entry(QStringLiteral("J1"), QStringLiteral("E2"));
    // The opposite case: the journal matches and the entry does not.
    moment(other, QStringLiteral("P"))->setFileMD5(QStringLiteral("server-a"));
    save();
    // Two moments named P have a file by now, but the photo's own has none, so neither may stand
    // in for it.
    EXPECT_TRUE(QMAttachment::downloadableAttachments({ photo }, context()).isEmpty());

    // Once the attachment's own moment has the file it is downloadable, as
    // often as it is given.
    own->setFileMD5(QStringLiteral("server-a"));
    save();
    EXPECT_EQ(
        QMAttachment::downloadableAttachments({ photo, photo }, context()), (QList<QMAttachment*> { photo, photo }));
}

} // namespace media_download_scan_test
