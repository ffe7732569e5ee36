// The media upload scan: no promised moments, available data files, journal upload bases, scans of
// some entries, cancellation.
#include "core/sync/Sync/Media/QMSyncMediaUploadScan.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

namespace media_upload_scan_test {

// Seeds entries, photos and moments through the fixture, runs the upload scan over them and checks
// two outcomes: the requests it returns and the availability it stores on the moments. Objects are
// built in the fixture's main context, and run() saves them before a scan reads them through a
// private context. Stored values are then read back through yet another private context. Scans
// take their time from the shared fake clock, so the age of an upload is set by the test and not
// by when it runs.
class QMSyncMediaUploadScanTest : public QMSyncMediaFixture {
protected:
    // Without entryIDs the scan covers every entry. The result is read straight after start(),
    // with no waiting, so these tests rely on the scan finishing inside that call. Cancelling
    // comes before start() so that the scan sees it from its first step.
    QMSyncMediaUploadScanResult run(
        std::optional<QList<QMSyncEntryIdentifier>> entryIDs = std::nullopt, bool cancelled = false)
    {
        save();
        auto scan = std::make_shared<QMSyncMediaUploadScan>(privateContext(), std::move(entryIDs), nullptr, clock);
        if (cancelled)
            scan->cancel();
        scan->start();
        return scan->result();
    }
    // Keeps the order of the requests. Tests that expect several IDs sort them first, because the
    // order in which moments are scanned is not part of what they check.
    static QStringList momentIDs(const QMSyncMediaUploadScanResult& result)
    {
        QStringList ids;
        for (const auto& request : result.requests)
            ids.append(request->momentID());
        return ids;
    }
    // The availability the scan saved, read afresh from the store.
    std::optional<bool> savedAvailability(const QString& momentID)
    {
        // Stays empty when no availability was ever stored, which is different from a stored
        // false. The moment must exist, since the lookup's result is dereferenced unchecked.
        // Capturing value by reference works because performAndWait returns after the block has
        // run.
        std::optional<bool> value;
        auto reader = privateContext();
        reader->performAndWait([&] {
            value = QMRemoteMoment::remoteMomentWithIdentifier(momentID, *reader)->lastReportedDataAvailability();
        });
        return value;
    }

    // Its dates lie years before the wall clock's.
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
};

TEST_F(QMSyncMediaUploadScanTest, without_promised_moments_the_scan_completes_with_nothing)
{
    // The photo has data, so missing bytes cannot explain the empty result. What sets this moment
    // apart from those in the other tests is its file MD5.
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    photo(e, QStringLiteral("A"), QByteArray("photo A"));
    moment(e, QStringLiteral("A"))->setFileMD5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    const QMSyncMediaUploadScanResult result = run();
    EXPECT_EQ(result.kind, QMSyncMediaUploadScanResult::Kind::completed);
    EXPECT_TRUE(result.requests.isEmpty());
    // Checks that nothing was stored at all: an optional holding false would count as true here
    // and fail the test.
    EXPECT_FALSE(savedAvailability(QStringLiteral("A")));
}

TEST_F(QMSyncMediaUploadScanTest,
    each_promised_moment_is_available_only_with_a_non_empty_data_file_and_one_missing_file_stops_no_other)
{
    // Five photos cover the ways a file can be there or not: two with data, one emptied, one
    // deleted and one that never had data. LATER is created after the bad ones to show that they
    // do not end the scan.
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    photo(e, QStringLiteral("HAS"), QByteArray("photo with data"));
    QMPhoto* empty = photo(e, QStringLiteral("EMPTY"), QByteArray("photo whose file is emptied"));
    QMPhoto* vanished = photo(e, QStringLiteral("GONE"), QByteArray("photo whose file vanished"));
    photo(e, QStringLiteral("NODATA"), std::nullopt);
    photo(e, QStringLiteral("LATER"), QByteArray("another photo with data"));
    for (const char* id : { "HAS", "EMPTY", "GONE", "NODATA", "LATER" })
        moment(e, QString::fromLatin1(id));
    // Truncating leaves a file that exists with size zero, so a check for existence alone would
    // wrongly report EMPTY as available.
    QFile emptied(empty->dataURL().toLocalFile());
    ASSERT_TRUE(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
    emptied.close();
    // Removes the file from disk while the photo's record stays, so the scan meets a path that
    // leads nowhere.
    ASSERT_TRUE(QFile::remove(vanished->dataURL().toLocalFile()));

    const QMSyncMediaUploadScanResult result = run();
    ASSERT_EQ(result.kind, QMSyncMediaUploadScanResult::Kind::completed);
    QStringList uploaded = momentIDs(result);
    uploaded.sort();
    EXPECT_EQ(uploaded, (QStringList { "HAS", "LATER" }));
    const struct {
        const char* id;
        bool available;
    } expected[] = { { "HAS", true }, { "EMPTY", false }, { "GONE", false }, { "NODATA", false }, { "LATER", true } };
    // Comparing with an engaged optional makes the false cases strict: the scan must have stored
    // false for EMPTY, GONE and NODATA, and leaving the value unset would fail.
    for (const auto& c : expected)
        EXPECT_EQ(savedAvailability(QString::fromLatin1(c.id)), std::optional<bool>(c.available)) << c.id;
    for (const auto& request : result.requests) {
        EXPECT_EQ(request->journalID(), QStringLiteral("J1"));
        EXPECT_EQ(request->entryID(), QStringLiteral("E1"));
        EXPECT_EQ(request->momentType(), QStringLiteral("image"));
    }
}

TEST_F(
    QMSyncMediaUploadScanTest, a_recent_upload_waits_out_the_grace_period_and_the_counter_never_counts_an_uploaded_one)
{
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    const QDateTime now = clock->now();
    // The grace period is pinned between two ages: an upload 10 minutes old is still left alone,
    // one 31 minutes old is scanned again, and a moment never uploaded is scanned at once.
    const struct {
        const char* id;
        std::optional<qint64> uploadedSecondsAgo;
        bool scanned;
    } cases[] = {
        { "NEVER", std::nullopt, true },
        { "TEN", 10 * 60, false },
        { "THIRTYONE", 31 * 60, true },
    };
    for (const auto& c : cases) {
        photo(e, QString::fromLatin1(c.id), QByteArray("bytes of ") + c.id);
        QMRemoteMoment* m = moment(e, QString::fromLatin1(c.id));
        if (c.uploadedSecondsAgo)
            m->setLastUploadDate(now.addSecs(-*c.uploadedSecondsAgo));
    }
    QStringList uploaded = momentIDs(run());
    uploaded.sort();
    EXPECT_EQ(uploaded, (QStringList { "NEVER", "THIRTYONE" }));

    // TEN's upload is now 10 + 21 = 31 minutes old, the age at which THIRTYONE was already
    // accepted. NEVER comes back as well, since a scan does not itself record an upload.
    clock->advance(std::chrono::minutes(21));
    uploaded = momentIDs(run());
    uploaded.sort();
    EXPECT_EQ(uploaded, (QStringList { "NEVER", "TEN", "THIRTYONE" })) << "31 minutes on the scan's clock";
    auto reader = privateContext();
    reader->performAndWait([&] {
        // The counter goes by a different rule from the scan: TEN and THIRTYONE have an upload
        // date and are left out however old it is, so NEVER alone makes the 1. J2 has no entries
        // here and gives 0.
        EXPECT_EQ(QMSyncMediaUploadCounter::countOfMediaThatNeedUpload(QStringLiteral("J1"), *reader), 1);
        EXPECT_EQ(QMSyncMediaUploadCounter::countOfMediaThatNeedUpload(QStringLiteral("J2"), *reader), 0);
    });
}

TEST_F(QMSyncMediaUploadScanTest, requests_carry_the_journal_upload_base_only_when_it_is_a_url)
{
    const struct {
        const char* journalID;
        QString base;
        std::optional<QUrl> expected;
    } cases[] = {
        { "J1", QStringLiteral("https://bucket.example/base"), QUrl(QStringLiteral("https://bucket.example/base")) },
        { "J2", QString(), std::nullopt },
        { "J3", QStringLiteral("not a url at all"), std::nullopt },
    };
    for (const auto& c : cases) {
        QMEntry* e = entry(QString::fromLatin1(c.journalID), QStringLiteral("E-") + c.journalID);
        // A null base means the journal's property is not touched at all, so J2 covers a journal
        // without a base and J3 one whose text is not a URL.
        if (!c.base.isNull())
            journal(QString::fromLatin1(c.journalID))->setSyncUploadBaseUrl(c.base);
        photo(e, QStringLiteral("M-") + c.journalID, QByteArray("bytes ") + c.journalID);
        moment(e, QStringLiteral("M-") + c.journalID);
    }
    const QMSyncMediaUploadScanResult result = run();
    // An absent or unusable base must not cost the journal its upload: all three requests are
    // made, two of them without a base.
    ASSERT_EQ(result.requests.size(), 3);
    for (const auto& c : cases) {
        for (const auto& request : result.requests) {
            if (request->journalID() == QString::fromLatin1(c.journalID)) {
                EXPECT_EQ(request->syncUploadBaseUrl(), c.expected) << c.journalID;
            }
        }
    }
}

TEST_F(QMSyncMediaUploadScanTest, a_scan_of_some_entries_looks_only_at_those_entries_of_their_journals)
{
    // The three moments separate the two halves of the identifier: B shares the journal with A but
    // not the entry, and C shares the entry uuid E1 but not the journal.
    QMEntry* first = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    QMEntry* second = entry(QStringLiteral("J1"), QStringLiteral("E2"));
    QMEntry* elsewhere = entry(QStringLiteral("J2"), QStringLiteral("E1"));
    photo(first, QStringLiteral("A"), QByteArray("a"));
    photo(second, QStringLiteral("B"), QByteArray("b"));
    photo(elsewhere, QStringLiteral("C"), QByteArray("c"));
    moment(first, QStringLiteral("A"));
    moment(second, QStringLiteral("B"));
    moment(elsewhere, QStringLiteral("C"));
    EXPECT_EQ(momentIDs(run(QList<QMSyncEntryIdentifier> { { QStringLiteral("J1"), QStringLiteral("E1") } })),
        QStringList { "A" });
}

TEST_F(QMSyncMediaUploadScanTest, a_bursts_scan_finds_what_its_entries_own_scans_find_together_and_no_more)
{
    // The burst holds J1/E1 and J2/E2. Matching journals and uuids separately would also let in
    // J2/E1 and return C, so the pairs have to be kept together.
    const struct {
        const char* journal;
        const char* uuid;
        const char* momentID;
        bool inBurst;
    } entries[] = {
        { "J1", "E1", "A", true },
        { "J2", "E1", "C", false }, // another journal's entry of the same uuid
        { "J1", "E3", "D", false },
        { "J2", "E2", "B", true },
    };
    QList<QMSyncEntryIdentifier> burstIDs;
    for (const auto& e : entries) {
        QMEntry* owner = entry(QString::fromLatin1(e.journal), QString::fromLatin1(e.uuid));
        photo(owner, QString::fromLatin1(e.momentID), QByteArray("bytes of ") + e.momentID);
        moment(owner, QString::fromLatin1(e.momentID));
        if (!e.inBurst)
            continue;
        burstIDs.append({ QString::fromLatin1(e.journal), QString::fromLatin1(e.uuid) });
        // Entries the store does not hold push the next one past the first
        // part of a look-up.
        if (burstIDs.size() == 1) {
            // With 600 fillers after J1/E1, the entry J2/E2 becomes the 602nd identifier. A
            // look-up that handled just its first part would lose B.
            for (int filler = 0; filler < 600; ++filler)
                burstIDs.append({ QStringLiteral("J2"), QStringLiteral("F%1").arg(filler) });
        }
    }
    QStringList eachOnItsOwn;
    // Scans every identifier separately, fillers included, to get the reference answer. The
    // fillers match no entry and add nothing.
    for (const QMSyncEntryIdentifier& entryID : burstIDs)
        eachOnItsOwn += momentIDs(run(QList<QMSyncEntryIdentifier> { entryID }));
    eachOnItsOwn.sort();
    ASSERT_EQ(eachOnItsOwn, (QStringList { "A", "B" }));

    auto burst = std::make_shared<QMSyncEntryScanBurst>();
    save();
    auto scan = std::make_shared<QMSyncMediaUploadScan>(privateContext(), burst, nullptr, clock);
    // Identifiers are added after the scan was built but before it starts, so the scan has to
    // collect them from the burst when it runs and not in its constructor.
    for (const QMSyncEntryIdentifier& entryID : burstIDs)
        burst->add(entryID, scan);
    scan->start();
    ASSERT_EQ(scan->result().kind, QMSyncMediaUploadScanResult::Kind::completed);
    QStringList together = momentIDs(scan->result());
    together.sort();
    EXPECT_EQ(together, eachOnItsOwn);
    // The scan reports all 602 identifiers in the order they were added, including the fillers
    // that matched nothing.
    EXPECT_EQ(scan->entryIDs(), std::optional(burstIDs));

    // A scan of the burst that finds it empty scans nothing, not everything.
    auto empty = std::make_shared<QMSyncMediaUploadScan>(privateContext(), burst, nullptr, clock);
    empty->start();
    ASSERT_EQ(empty->result().kind, QMSyncMediaUploadScanResult::Kind::completed);
    EXPECT_TRUE(empty->result().requests.isEmpty());
    // A, B, C and D are all found again, so the empty result above came from the drained burst and
    // not from moments the earlier scans had used up.
    EXPECT_EQ(momentIDs(run()).size(), 4) << "while the scan of every entry finds them all";
}

TEST_F(QMSyncMediaUploadScanTest, a_cancelled_scan_does_not_complete_and_records_nothing)
{
    QMEntry* e = entry(QStringLiteral("J1"), QStringLiteral("E1"));
    // The photo has data, so a scan that ran despite the cancellation would store true for it and
    // break the last check.
    photo(e, QStringLiteral("A"), QByteArray("a"));
    moment(e, QStringLiteral("A"));
    EXPECT_EQ(run(std::nullopt, true).kind, QMSyncMediaUploadScanResult::Kind::didNotComplete);
    EXPECT_FALSE(savedAvailability(QStringLiteral("A")));
}

} // namespace media_upload_scan_test
