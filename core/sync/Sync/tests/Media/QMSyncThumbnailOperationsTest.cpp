// Thumbnail operations: downloads of missing thumbnails, what gives none, bursts, and filling every
// waiting thumbnail.
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/sync/Sync/Media/QMSyncThumbnailOperations.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "core/foundation/Support/QMMD5.h"

namespace thumbnail_operations_test {

// Covers three thumbnail operations on data built through the fixture: a scan that turns waiting
// thumbnails into download requests, an update that writes downloaded bytes into them, and a scan
// that marks entries for re-upload. Objects are created in the main context and saved before an
// operation reads them through a private one. After an operation has written, the main context is
// refreshed before its objects are checked. Download scans run on the fake clock, which lets a
// test move past the wait after a failure.
class QMSyncThumbnailOperationsTest : public QMSyncMediaFixture {
protected:
    // A thumbnail still waiting for the bytes of `md5`.
    QMPhotoThumbnail* promisedThumbnail(QMAttachment* owner, const QString& md5)
    {
        QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::thumbnailWithPromisedMD5(md5, QSize(10, 10), context());
        owner->setThumbnail(thumbnail);
        return thumbnail;
    }
    // Saves, scans and returns the requests. Without an entryID every entry is scanned. The result
    // is read directly after start(), so the scan must finish inside that call.
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> downloadScan(
        std::optional<QMSyncEntryIdentifier> entryID = std::nullopt)
    {
        save();
        auto scan = std::make_shared<QMSyncThumbnailDownloadScan>(privateContext(), std::move(entryID), clock);
        scan->start();
        EXPECT_EQ(scan->result().kind, QMSyncThumbnailDownloadScanResult::Kind::completed);
        return scan->result().requests;
    }
    // Sorts the IDs, unlike the requests themselves, so that callers can compare them with a list
    // in alphabetical order.
    static QStringList momentIDs(const QList<std::shared_ptr<QMNSMediaDownloadClientRequest>>& requests)
    {
        QStringList ids;
        for (const auto& request : requests)
            ids.append(request->momentID);
        ids.sort();
        return ids;
    }
    // Two different digests, so that a test can have thumbnails waiting for different bytes.
    const QString digestA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const QString digestB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    // Its dates lie years before the wall clock's.
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
};

TEST_F(QMSyncThumbnailOperationsTest, thumbnails_without_data_become_downloads_of_the_servers_thumbnail)
{
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    // Two hashes are in play: digestA is what the local thumbnail expects its bytes to have, and
    // the moment's thumbnail MD5 is what the server is asked for. Distinct values show up a
    // request that mixes them.
    promisedThumbnail(photo(e, QStringLiteral("A"), std::nullopt), digestA);
    moment(e, QStringLiteral("A"))->setThumbnailMD5(QStringLiteral("server-thumb-a"));

    const auto requests = downloadScan();
    ASSERT_EQ(requests.size(), 1);
    const QMNSMediaDownloadClientRequest& r = *requests.first();
    EXPECT_EQ(r.remoteFileHash, QStringLiteral("server-thumb-a"));
    EXPECT_EQ(r.expectedContentHash, digestA);
    EXPECT_EQ(r.momentID, QStringLiteral("A"));
    EXPECT_EQ(r.entryID, QStringLiteral("E1"));
    EXPECT_EQ(r.journalID, QStringLiteral("J1"));
    EXPECT_EQ(r.mediaType, QMNSMediaDownloadType::thumbnail);
    EXPECT_FALSE(r.usesFallbackHash);
}

TEST_F(QMSyncThumbnailOperationsTest, hidden_journals_other_entries_recent_failures_and_unknown_hashes_give_no_download)
{
    const QDateTime now = clock->now();
    QMEntry* shown = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    QMEntry* other = entry(QStringLiteral("J1"), QStringLiteral("E2"));
    QMEntry* hiddenEntry = entry(QStringLiteral("J2"), QStringLiteral("E3"));
    journal(QStringLiteral("J1"))->setHidden(false);
    journal(QStringLiteral("J2"))->setHidden(true);
    // Each row other than OK and OTHER changes one condition: a failure 23 or 25 hours old, no
    // server hash, or a hidden journal. All of them wait for the same digest, which must not merge
    // them into one request.
    const struct {
        QMEntry* owner;
        const char* id;
        const char* serverHash;
        std::optional<qint64> failedHoursAgo;
    } thumbnails[] = {
        { shown, "OK", "h-ok", std::nullopt },
        { shown, "FAILED-23H", "h-23", 23 },
        { shown, "FAILED-25H", "h-25", 25 },
        { shown, "NO-HASH", nullptr, std::nullopt },
        { other, "OTHER", "h-other", std::nullopt },
        { hiddenEntry, "HIDDEN", "h-hidden", std::nullopt },
    };
    for (const auto& t : thumbnails) {
        promisedThumbnail(photo(t.owner, QString::fromLatin1(t.id), std::nullopt), digestA);
        QMRemoteMoment* m = moment(t.owner, QString::fromLatin1(t.id));
        if (t.serverHash)
            m->setThumbnailMD5(QString::fromLatin1(t.serverHash));
        if (t.failedHoursAgo)
            m->setLastFailedThumbnailDownloadDate(now.addSecs(-*t.failedHoursAgo * 3600));
    }
    // The count is kept by the class and not by a scan, so earlier scans may have raised it.
    // Comparing before and after one scan isolates that scan's warnings.
    const int warningsBefore = QMSyncThumbnailDownloadScan::missingHashWarningCount();
    EXPECT_EQ(momentIDs(downloadScan()), (QStringList { "FAILED-25H", "OK", "OTHER" }));
    // FAILED-23H and NO-HASH make the two. HIDDEN adds no warning, and the check has to come
    // before the next scan raises the count again.
    EXPECT_EQ(QMSyncThumbnailDownloadScan::missingHashWarningCount() - warningsBefore, 2)
        << "the recent failure and the missing hash";
    // E2 lies in the same journal as the other candidates, so getting OTHER alone shows that the
    // entry limits the scan as well as the journal.
    EXPECT_EQ(momentIDs(downloadScan(QMSyncEntryIdentifier(QStringLiteral("J1"), QStringLiteral("E2")))),
        QStringList { "OTHER" });

    // The 23-hour-old failure becomes 25 hours old and passes the one-day wait. NO-HASH and HIDDEN
    // stay out, as time does not change their reasons.
    clock->advance(std::chrono::hours(2));
    EXPECT_EQ(momentIDs(downloadScan()), (QStringList { "FAILED-23H", "FAILED-25H", "OK", "OTHER" }))
        << "a day after the failure on the scan's clock";
}

TEST_F(QMSyncThumbnailOperationsTest, a_bursts_scan_finds_what_its_entries_own_scans_find_together_and_no_more)
{
    journal(QStringLiteral("J1"))->setHidden(false);
    journal(QStringLiteral("J2"))->setHidden(false);
    journal(QStringLiteral("J3"))->setHidden(true);
    // The burst spans three journals. J2/E1 combines a journal and a uuid that both occur in it,
    // though not as a pair, so matching them separately would wrongly return J2E1. J3/E5 is in the
    // burst but its journal is hidden.
    const struct {
        const char* journal;
        const char* uuid;
        bool inBurst;
    } entries[] = {
        { "J1", "E1", true },
        { "J1", "E2", true },
        { "J2", "E3", true },
        { "J2", "E1", false }, // another journal's entry of the same uuid
        { "J1", "E4", false },
        { "J3", "E5", true },
    };
    QList<QMSyncEntryIdentifier> burstIDs;
    for (const auto& e : entries) {
        QMEntry* owner = entry(QString::fromLatin1(e.journal), QString::fromLatin1(e.uuid));
        // Joining journal and uuid keeps the moments of J1/E1 and J2/E1 apart, as J1E1 and J2E1.
        const QString momentID = QString::fromLatin1(e.journal) + QString::fromLatin1(e.uuid);
        promisedThumbnail(photo(owner, momentID, std::nullopt), digestA);
        moment(owner, momentID)->setThumbnailMD5(QStringLiteral("server-") + momentID);
        if (e.inBurst)
            burstIDs.append(QMSyncEntryIdentifier(QString::fromLatin1(e.journal), QString::fromLatin1(e.uuid)));
    }
    QStringList eachOnItsOwn;
    for (const QMSyncEntryIdentifier& entryID : burstIDs)
        eachOnItsOwn += momentIDs(downloadScan(entryID));
    eachOnItsOwn.sort();
    EXPECT_EQ(eachOnItsOwn, (QStringList { "J1E1", "J1E2", "J2E3" })) << "the hidden journal's entry gives none";

    auto burst = std::make_shared<QMSyncEntryScanBurst>();
    save();
    auto scan = std::make_shared<QMSyncThumbnailDownloadScan>(privateContext(), burst, clock);
    // The burst is filled after the scan is built and before it starts, so the scan must take the
    // identifiers when it runs.
    for (const QMSyncEntryIdentifier& entryID : burstIDs)
        burst->add(entryID, scan);
    scan->start();
    ASSERT_EQ(scan->result().kind, QMSyncThumbnailDownloadScanResult::Kind::completed);
    EXPECT_EQ(momentIDs(scan->result().requests), eachOnItsOwn);
    // Four identifiers are reported although three gave a download: the hidden J3/E5 still counts
    // as handled by this scan.
    EXPECT_EQ(scan->burstEntryIDs(), burstIDs);

    // A scan of the burst that finds it empty scans nothing, not everything.
    auto empty = std::make_shared<QMSyncThumbnailDownloadScan>(privateContext(), burst, clock);
    empty->start();
    ASSERT_EQ(empty->result().kind, QMSyncThumbnailDownloadScanResult::Kind::completed);
    EXPECT_TRUE(empty->result().requests.isEmpty());
    EXPECT_FALSE(downloadScan().isEmpty()) << "while the scan of every entry finds some";
}

TEST_F(QMSyncThumbnailOperationsTest,
    a_downloaded_thumbnail_fills_every_thumbnail_waiting_for_it_and_the_one_it_was_fetched_for)
{
    const QByteArray jpeg = attachmenttest::jpegOfSize(40, 30);
    const QString digest = qm_MD5(jpeg);
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    // A, B and C wait for the digest of the real bytes. D and E both wait for digestB, and D alone
    // is named to the operation below, so any difference between those two comes from being named.
    QList<QMPhotoThumbnail*> sharing;
    for (const char* id : { "A", "B", "C" })
        sharing.append(promisedThumbnail(photo(e, QString::fromLatin1(id), std::nullopt), digest));
    QMPhotoThumbnail* fetchedFor = promisedThumbnail(photo(e, QStringLiteral("D"), std::nullopt), digestB);
    QMPhotoThumbnail* unrelated = promisedThumbnail(photo(e, QStringLiteral("E"), std::nullopt), digestB);
    save();
    // The operation is given a file and not bytes, so the JPEG is written out first and the file
    // closed to have all its data on disk.
    const QString downloaded = QDir(directory).filePath(QStringLiteral("downloaded-thumbnail"));
    QFile file(downloaded);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();

    auto operationContext = privateContext();
    auto update = std::make_shared<QMSyncUpdateThumbnailDataOperation>(operationContext, digest,
        QUrl::fromLocalFile(downloaded),
        QList<QMSyncAttachmentIdentifier> { { QStringLiteral("J1"), QStringLiteral("E1"), QStringLiteral("D") } });
    update->start();
    EXPECT_EQ(update->result().kind, QMSyncUpdateThumbnailDataResult::Kind::completed);
    // Three thumbnails match by digest and D is added by its identifier: 3 + 1 = 4.
    EXPECT_EQ(update->result().count, 4);
    // The changes must be saved before the main context is refreshed, or the objects held by the
    // test could still show their old values.
    operationContext->performAndWait([&] { QMTestStore::save(*operationContext); });
    context().refreshAllObjects();
    for (QMPhotoThumbnail* thumbnail : sharing)
        EXPECT_TRUE(thumbnail->hasThumbnailDataValue());
    EXPECT_TRUE(fetchedFor->hasThumbnailDataValue());
    // D was waiting for digestB but received other bytes, so its MD5 must now describe what it
    // actually holds.
    EXPECT_EQ(fetchedFor->md5(), digest);
    EXPECT_FALSE(unrelated->hasThumbnailDataValue());
    EXPECT_EQ(QFile(sharing.first()->dataURL().toLocalFile()).size(), jpeg.size());
    EXPECT_TRUE(QFile::exists(downloaded)) << "the engine removes the download, not the operation";

    // Nothing waits for this digest and no attachment is named, so the operation has no target.
    // That gives a count of zero even though the file is still there.
    auto none = std::make_shared<QMSyncUpdateThumbnailDataOperation>(operationContext,
        QStringLiteral("cccccccccccccccccccccccccccccccc"), QUrl::fromLocalFile(downloaded),
        QList<QMSyncAttachmentIdentifier> {});
    none->start();
    EXPECT_EQ(none->result().count, 0);
}

TEST_F(QMSyncThumbnailOperationsTest,
    entries_whose_thumbnail_the_server_lacks_are_marked_once_audio_and_empty_thumbnails_aside)
{
    const QByteArray jpeg = attachmenttest::jpegOfSize(20, 20);
    // Three entries: E1 has two photos with thumbnail data, E2 has a thumbnail still without data,
    // and E3 has thumbnail data on an audio. None of their moments is given a thumbnail MD5 here,
    // so the other differences decide.
    QMEntry* twoMoments = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    QMEntry* withoutData = entry(QStringLiteral("J1"), QStringLiteral("E2"));
    QMEntry* audioOnly = entry(QStringLiteral("J1"), QStringLiteral("E3"));
    for (const char* id : { "A", "B" }) {
        QMPhoto* p = photo(twoMoments, QString::fromLatin1(id), std::nullopt);
        p->setThumbnail(QMPhotoThumbnail::thumbnailWithThumbnailData(jpeg, context()));
        moment(twoMoments, QString::fromLatin1(id));
    }
    promisedThumbnail(photo(withoutData, QStringLiteral("C"), std::nullopt), digestA);
    moment(withoutData, QStringLiteral("C"));
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context());
    audio->setIdentifier(QStringLiteral("S"));
    audio->setEntry(audioOnly);
    audio->setThumbnail(QMPhotoThumbnail::thumbnailWithThumbnailData(jpeg, context()));
    moment(audioOnly, QStringLiteral("S"), QStringLiteral("audio"));
    // A known change ID serves as the marker: an entry marked for re-upload gets another one, and
    // an untouched entry keeps this text.
    for (QMEntry* e : { twoMoments, withoutData, audioOnly })
        e->setChangeID(QStringLiteral("before"));
    save();

    // The capture has to exist before the scan starts, or the message counted at the end would be
    // missed.
    QMSyncLogCapture logs;
    auto operationContext = privateContext();
    auto scan = std::make_shared<QMSyncThumbnailReUploadScan>(operationContext);
    scan->start();
    // The test does not save operationContext here, as it does after an update, so the refresh
    // alone must bring in the new change ID.
    context().refreshAllObjects();
    EXPECT_NE(twoMoments->changeID(), QStringLiteral("before"));
    EXPECT_EQ(withoutData->changeID(), QStringLiteral("before"));
    EXPECT_EQ(audioOnly->changeID(), QStringLiteral("before"));
    // Both A and B qualify and both belong to E1. One message shows that the entry is marked once
    // and not once per moment.
    EXPECT_EQ(
        logs.messages().count(QStringLiteral("Marking entry J1/E1 for re-upload to repair missing thumbnails")), 1);
}

TEST_F(QMSyncThumbnailOperationsTest, a_failed_download_waits_a_calendar_day_and_a_lookup_needs_the_journal_too)
{
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    QMRemoteMoment* m = moment(e, QStringLiteral("M1"));
    // The wall clock is harmless here: the same now is used to set the failure date and is passed
    // to the check, so the difference is exactly 23 or 25 hours.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // With no recorded failure an attempt is allowed at once, and the next attempt date is invalid
    // because there is nothing to wait for.
    EXPECT_TRUE(m->shouldAttemptDownload(now));
    EXPECT_FALSE(m->nextDownloadAttemptDate().isValid());
    const struct {
        qint64 hoursAgo;
        bool attempt;
    } cases[] = { { 23, false }, { 25, true } };
    for (const auto& c : cases) {
        m->setLastFailedDownloadDate(now.addSecs(-c.hoursAgo * 3600));
        EXPECT_EQ(m->shouldAttemptDownload(now), c.attempt) << c.hoursAgo;
        EXPECT_TRUE(m->shouldAttemptThumbnailDownload(now)) << "the thumbnail has its own date";
    }
    save();
    // The full identifier leads back to the same object in this context. With J9 as the journal
    // the other two parts still match, yet the lookup must return null.
    EXPECT_EQ(QMRemoteMoment::fetchRemoteMoment(
                  { QStringLiteral("J1"), QStringLiteral("E1"), QStringLiteral("M1") }, context()),
        m);
    EXPECT_FALSE(QMRemoteMoment::fetchRemoteMoment(
        { QStringLiteral("J9"), QStringLiteral("E1"), QStringLiteral("M1") }, context()));
    // The list filter also goes by journal: the one moment is kept for J1 and dropped for J2.
    EXPECT_EQ(QMRemoteMoment::moments({ m }, QStringLiteral("J1")).size(), 1);
    EXPECT_TRUE(QMRemoteMoment::moments({ m }, QStringLiteral("J2")).isEmpty());
}

} // namespace thumbnail_operations_test
