// The local media matchmaker: its records, which attachments it may repair,
// the capture-time window, and runs against a photo-library folder.

#include "core/services/MediaRepair/QMLocalMediaMatchmaker.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/photos/tests/PhotoLibraryFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <future>

namespace {

// All times fall on one fixed day in local time, so a picture and a request line up or differ only
// by the hour, minute, second and millisecond given.
QDateTime matchmakerLocalTime(int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(2024, 5, 17), QTime(hour, minute, second, ms));
}

// A scratch folder with a picture library beside a test store. Members are initialised in the
// order they are declared, and later ones use earlier ones: the library folder needs the
// directory, the context needs the store, and the journal needs the context.
struct MatchmakerFixture {
    QString directory = testsupport::makeScratchDirectory(QStringLiteral("local-matchmaker"));
    QString libraryFolder = QDir(directory).filePath(QStringLiteral("Pictures"));
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();

    // Entries are put here: a Trash journal made later must not become the
    // context's default journal.
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);

    MatchmakerFixture() { QDir().mkpath(libraryFolder); }

    platform::PhotoLibrary library() const
    {
        // Each call makes a new library object on the same folder and index path, so a test can
        // compare the asset identifiers it looks up with those the matchmaker recorded. The index
        // lies beside the picture folder, not in it.
        return platform::PhotoLibrary(libraryFolder, QDir(directory).filePath(QStringLiteral("index.json")));
    }
    std::unique_ptr<QMLocalMediaMatchmaker> matchmaker()
    {
        // Only the library is replaced; the other dependencies keep their defaults. The matchmaker
        // gets the coordinator and not the fixture's context, so tests save before a run and
        // refresh their objects before reading what it changed.
        QMLocalMediaMatchmaker::Dependencies dependencies;
        dependencies.library = library();
        return std::make_unique<QMLocalMediaMatchmaker>(store.coordinator(), dependencies);
    }
    void picture(const QString& name, const QDateTime& captured)
    {
        // A failed assertion leaves only this helper. The test is marked as failed but runs on
        // without the picture.
        ASSERT_TRUE(
            photofixtures::writePicture(QDir(libraryFolder).filePath(name), photofixtures::capturedAt(captured)));
    }
    // An attachment without data in an entry created `entryAgeDays` ago.
    template <typename Kind> Kind* missing(const QString& identifier, const QDateTime& taken, int entryAgeDays = 8)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        // The age counts back from the current time. The default of 8 days is old enough to
        // qualify, while 6 days is not, as the rules table below shows.
        entry->setCreationDate(QDateTime::currentDateTimeUtc().addDays(-entryAgeDays));
        entry->setJournal(journal);
        auto* attachment = Kind::insertInManagedObjectContext(&context);
        attachment->setIdentifier(identifier);
        // The date may be invalid; the undated cases rely on that.
        attachment->setDate(taken);
        attachment->setEntry(entry);
        return attachment;
    }
    QStringList candidates()
    {
        QStringList identifiers;
        const QMResult<QList<QMAttachment*>> fetched
            = QMLocalMediaMatchmaker::fetchMissingMediaQualifyingForLocalMatchmaking(
                context, QDateTime::currentDateTimeUtc());
        // A failed fetch is reported here, and the empty list returned then fails the caller's
        // comparison too.
        EXPECT_TRUE(fetched.ok());
        for (QMAttachment* attachment : fetched.valueOr(QList<QMAttachment*>()))
            identifiers.append(attachment->identifier());
        // Sorted so that comparisons do not depend on the order of the fetch.
        identifiers.sort();
        return identifiers;
    }
};

// Runs `work` on another thread while this one serves the main queue, which
// the library downloads use.
template <typename Work> auto matchmakerRunOffMain(Work work)
{
    // The async policy forces a real thread. A deferred task would never report ready, and the
    // loop below would not end.
    auto result = std::async(std::launch::async, work);
    // Waits at most 5 ms at a time and then serves the main queue. Blocking in get() straight away
    // would leave the downloads waiting for this thread, and the work waiting for them.
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        platform::DispatchQueue::drainMainQueue();
    // The work has finished by now, so this does not block; an exception thrown in the work comes
    // out here.
    return result.get();
}

QMRepairRequest matchmakerRequest(
    const QString& id, const QDateTime& date, QMRepairRequestType type = QMRepairRequestType::photo)
{
    // The entry identifier is derived from the media identifier: "A" gives "E-A". No such entry is
    // stored, so these requests suit comparing, summarising and searching for assets, not a
    // repair.
    return QMRepairRequest { id, QStringLiteral("E-") + id, date, type };
}

} // namespace

TEST(QMMediaRepairRecords, summary_lines_of_a_batch_and_of_the_last_batch)
{
    // With no outcomes all three counts are 0, and the line ends with the colon and space before
    // the empty list of pairs.
    EXPECT_EQ(QMMediaRepairModification::resultString({}, false),
        QStringLiteral("[Local Media Matchmaker] Match making operations were completed for a batch of 0 media: 0 "
                       "media were resolved, 0 media did not have a match, and 0 media had errors. Repaired "
                       "attachment identifiers and entry identifiers: "));
    const QDateTime when = matchmakerLocalTime(12, 0, 0, 0);
    // The resolved items are spelled out because matchmakerRequest would give the pair "A-E-A"
    // instead of "A-B". An unmatched one stands between them to show that only resolved items are
    // listed, in their order.
    const QList<QMMediaRepairModification> mixed {
        QMMediaRepairModification::resolved(
            { QStringLiteral("A"), QStringLiteral("B"), when, QMRepairRequestType::photo }),
        QMMediaRepairModification::noMatchFound(matchmakerRequest(QStringLiteral("X"), when)),
        QMMediaRepairModification::resolved(
            { QStringLiteral("C"), QStringLiteral("D"), when, QMRepairRequestType::video }),
        QMMediaRepairModification::failed(matchmakerRequest(QStringLiteral("Y"), when),
            QMMatchmakerErrorMake(QMMatchmakerError::cannotReplaceExistingImage)),
    };
    EXPECT_EQ(QMMediaRepairModification::resultString(mixed, true),
        QStringLiteral("[Local Media Matchmaker] Match making operations for all videos and photos missing media "
                       "have been completed: 2 media were resolved, 1 media did not have a match, and 1 media had "
                       "errors. Repaired attachment identifiers and entry identifiers: A-B, C-D"));
    // The same outcomes with the flag off change only the opening, which now gives the batch size:
    // 2 + 1 + 1 = 4.
    EXPECT_TRUE(QMMediaRepairModification::resultString(mixed, false)
                    .startsWith(QStringLiteral("[Local Media Matchmaker] Match making operations were completed for a "
                                               "batch of 4 media: 2 media were resolved")));
}

TEST(QMMediaRepairRecords, types_results_errors_and_the_pending_list)
{
    EXPECT_EQ(QMRepairRequestTypeFromRawValue(QStringLiteral("photo")), QMRepairRequestType::photo);
    EXPECT_EQ(QMRepairRequestTypeFromRawValue(QStringLiteral("video")), QMRepairRequestType::video);
    EXPECT_EQ(QMRepairRequestTypeFromRawValue(QStringLiteral("Photo")), std::nullopt);
    EXPECT_EQ(QMRepairRequestTypeMediaType(QMRepairRequestType::photo), 1);
    EXPECT_EQ(QMRepairRequestTypeMediaType(QMRepairRequestType::video), 2);
    // The last case having code 6 pins the numbering: a case inserted before it would change the
    // code.
    EXPECT_EQ(QMMatchmakerErrorMake(QMMatchmakerError::replacementAttachmentMissingUUID).code(), 6);

    const QDateTime when = matchmakerLocalTime(9, 30, 0, 100);
    const QMRepairRequest r = matchmakerRequest(QStringLiteral("A"), when);
    // Both errors have code 1 in the same domain and differ only in their message, so they must
    // count as the same result. The checks after them change first the kind and then the code.
    QMMediaRepairModification notFound1
        = QMMediaRepairModification::failed(r, QMMatchmakerErrorMake(QMMatchmakerError::mediaNotFound));
    QMMediaRepairModification notFound2 = QMMediaRepairModification::failed(
        r, QMError::withDescription(QMMatchmakerErrorDomain, QMMatchmakerError(1), QStringLiteral("another message")));
    EXPECT_TRUE(QMMediaRepairModification::sameResult(notFound1, notFound2));
    EXPECT_FALSE(QMMediaRepairModification::sameResult(notFound1, QMMediaRepairModification::noMatchFound(r)));
    EXPECT_FALSE(QMMediaRepairModification::sameResult(notFound1,
        QMMediaRepairModification::failed(r, QMMatchmakerErrorMake(QMMatchmakerError::cannotCreateRepairRequest))));

    // Two requests a fraction of a second apart are two requests.
    const QMRepairRequest later = matchmakerRequest(QStringLiteral("A"), when.addMSecs(300));
    EXPECT_FALSE(r == later);
    // The two requests differ by 300 ms and nothing else, so removing the first must leave exactly
    // the later one.
    QMRepairRequests list({ r, later });
    list.remove(r);
    EXPECT_EQ(list.requests(), QList<QMRepairRequest>({ later }));
    // Removing a request that is not listed must leave the count at 1.
    list.remove(matchmakerRequest(QStringLiteral("unknown"), when));
    EXPECT_EQ(list.count(), 1);
}

TEST(QMLocalMediaMatchmaker, candidates_and_eligibility_follow_the_rules_table)
{
    MatchmakerFixture f;
    QMJournal* trash = QMJournal::insertInManagedObjectContext(&f.context);
    trash->setIsTrashJournalValue(true);
    const QDateTime taken = matchmakerLocalTime(12, 0, 0, 0);

    // Gives the attachment a counterpart on the server: a remote moment with its identifier under
    // a remote entry with its entry's uuid. The promise flag decides the outcome: a promised
    // moment leaves the photo a candidate, any other takes it out.
    const auto withServerMoment = [&](QMAttachment* attachment, bool promise) {
        QMRemoteEntry* remoteEntry = QMRemoteEntry::insertInManagedObjectContext(&f.context);
        remoteEntry->setUuid(attachment->entry()->uuid());
        QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&f.context);
        moment->setMomentID(attachment->identifier());
        moment->setIsPromiseValue(promise);
        moment->setEntry(remoteEntry);
    };
    // The fetch and the single check follow different rules, hence two expectations. A photo in
    // the trash journal is fetched but not eligible; one already tried or without a date is not
    // fetched but still eligible.
    const struct {
        const char* identifier;
        std::function<void(QMAttachment*)> setUp;
        int entryAgeDays;
        bool candidate;
        bool eligible;
    } cases[] = {
        { "EIGHT-DAYS", {}, 8, true, true },
        { "SIX-DAYS", {}, 6, false, false },
        { "PROMISED", [&](QMAttachment* a) { withServerMoment(a, true); }, 8, true, true },
        { "ON-SERVER", [&](QMAttachment* a) { withServerMoment(a, false); }, 8, false, false },
        { "READ-ONLY", [&](QMAttachment* a) { a->entry()->setJournal(trash); }, 8, true, false },
        { "TRIED", [](QMAttachment* a) { a->setLastMediaMatchAttemptDate(QDateTime::currentDateTimeUtc()); }, 8, false,
            true },
        { "HAS-DATA", [](QMAttachment* a) { a->setHasDataValue(true); }, 8, false, false },
        { "UNDATED", [](QMAttachment* a) { a->setDate(QDateTime()); }, 8, false, true },
    };
    QStringList expectedCandidates;
    for (const auto& c : cases) {
        // Each case has a photo in an entry of its own, so moving one entry to the trash or giving
        // it a server moment leaves the other cases alone.
        QMPhoto* photo = f.missing<QMPhoto>(QString::fromLatin1(c.identifier), taken, c.entryAgeDays);
        // Cases without a set-up hold an empty function, and calling one would throw.
        if (c.setUp)
            c.setUp(photo);
        if (c.candidate)
            expectedCandidates.append(QString::fromLatin1(c.identifier));
    }
    // An identifier known on the server only for another entry.
    QMPhoto* elsewhere = f.missing<QMPhoto>(QStringLiteral("OTHER-ENTRY"), taken);
    // The remote entry's uuid differs from that of the photo's entry. The shared moment identifier
    // alone must not count as being on the server, so the photo stays a candidate.
    QMRemoteEntry* otherEntry = QMRemoteEntry::insertInManagedObjectContext(&f.context);
    otherEntry->setUuid(QStringLiteral("SOME-OTHER-ENTRY"));
    QMRemoteJournal* otherJournal = QMRemoteJournal::insertInManagedObjectContext(&f.context);
    otherJournal->setJournalID(QStringLiteral("J-OTHER"));
    otherEntry->setJournal(otherJournal);
    QMRemoteMoment* foreign = QMRemoteMoment::insertInManagedObjectContext(&f.context);
    foreign->setMomentID(elsewhere->identifier());
    foreign->setEntry(otherEntry);
    expectedCandidates.append(QStringLiteral("OTHER-ENTRY"));
    // An audio recording is never a candidate.
    f.missing<QMAudio>(QStringLiteral("AUDIO"), taken, 30);
    QMTestStore::save(f.context);
    expectedCandidates.sort();

    // The audio recording is 30 days old, dated and without data, so its kind is what keeps it out
    // of this list.
    EXPECT_EQ(f.candidates(), expectedCandidates);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        QMAttachment* attachment
            = QMAttachment::existingAttachmentWithIdentifier(QString::fromLatin1(c.identifier), f.context);
        ASSERT_NE(attachment, nullptr);
        const QMResult<bool> eligible = QMLocalMediaMatchmaker::attachmentIsEligibleForMediaMatchmakerRepair(
            attachment, QDateTime::currentDateTimeUtc());
        // Stops the test before the result is dereferenced, since a failed one holds no value.
        ASSERT_TRUE(eligible.ok());
        EXPECT_EQ(*eligible, c.eligible);
    }

    // With the grace period switched off an entry of any age qualifies.
    QMTempPrefs::shared().setDisableMediaUploadGracePeriod(true);
    const QStringList withoutGrace = f.candidates();
    QMAttachment* young = QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("SIX-DAYS"), f.context);
    const QMResult<bool> youngEligible
        = QMLocalMediaMatchmaker::attachmentIsEligibleForMediaMatchmakerRepair(young, QDateTime::currentDateTimeUtc());
    // Switched back before anything is checked, because an assertion that fails leaves the test at
    // once and would carry the shared setting into later tests.
    QMTempPrefs::shared().setDisableMediaUploadGracePeriod(false);
    EXPECT_TRUE(withoutGrace.contains(QStringLiteral("SIX-DAYS")));
    ASSERT_TRUE(youngEligible.ok());
    EXPECT_TRUE(*youngEligible);
}

TEST(QMLocalMediaMatchmaker, requests_need_identifier_entry_date_and_a_visual_kind)
{
    MatchmakerFixture f;
    const QDateTime taken = matchmakerLocalTime(8, 15, 30, 250);
    QMVideo* video = f.missing<QMVideo>(QStringLiteral("VIDEO"), taken);
    QMPhoto* undated = f.missing<QMPhoto>(QStringLiteral("UNDATED"), QDateTime());
    // This photo has a date but no entry, so there is no entry identifier to put into a request.
    QMPhoto* loose = QMPhoto::insertInManagedObjectContext(&f.context);
    loose->setDate(taken);

    const std::optional<QMRepairRequest> made = QMLocalMediaMatchmaker::makeRepairRequest(video);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->mediaIdentifier, QStringLiteral("VIDEO"));
    EXPECT_EQ(made->entryIdentifier, video->entry()->uuid());
    // The request keeps the full capture time, here with its 250 ms; it is not cut down to the
    // second.
    EXPECT_EQ(made->dateToMatch, taken);
    EXPECT_EQ(made->type, QMRepairRequestType::video);
    EXPECT_FALSE(QMLocalMediaMatchmaker::makeRepairRequest(undated).has_value());
    EXPECT_FALSE(QMLocalMediaMatchmaker::makeRepairRequest(loose).has_value());
}

TEST(QMLocalMediaMatchmaker, the_window_is_the_second_of_the_capture_time_half_open)
{
    // A capture time of 12:00:00.700 searches from 12:00:00.000 up to, but not including,
    // 12:00:01.000. The window is not centred: an asset 700 ms earlier matches, while one 300 ms
    // later does not.
    const QMRepairRequest at = matchmakerRequest(QStringLiteral("A"), matchmakerLocalTime(12, 0, 0, 700));
    const struct {
        QDateTime asset;
        bool matches;
    } cases[] = {
        { matchmakerLocalTime(12, 0, 0, 0), true },
        { matchmakerLocalTime(12, 0, 0, 999), true },
        { matchmakerLocalTime(12, 0, 1, 0), false },
        { matchmakerLocalTime(11, 59, 59, 999), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset.toString(Qt::ISODateWithMs).toStdString());
        // A new library for each case holds just the one picture, so the count found is 1 or 0.
        MatchmakerFixture f;
        f.picture(QStringLiteral("shot.jpg"), c.asset);
        const QList<platform::PhotoAsset> found
            = f.library().fetchAssets(QMLocalMediaMatchmaker::matchingAssetOptions(at));
        EXPECT_EQ(found.size(), c.matches ? 1 : 0);
    }
    // A video request never searches pictures.
    MatchmakerFixture f;
    // The picture lies in the same second as the video request below, so only the media type can
    // keep it out.
    f.picture(QStringLiteral("shot.jpg"), matchmakerLocalTime(12, 0, 0, 100));
    EXPECT_TRUE(f.library()
                    .fetchAssets(QMLocalMediaMatchmaker::matchingAssetOptions(matchmakerRequest(
                        QStringLiteral("V"), matchmakerLocalTime(12, 0, 0, 700), QMRepairRequestType::video)))
                    .isEmpty());
}

TEST(QMLocalMediaMatchmaker, a_run_replaces_the_missing_photo_with_the_earliest_asset_of_its_second)
{
    MatchmakerFixture f;
    // Both pictures lie in the second of the missing photo's 12:00:00.700. The one at .900 is
    // nearer, by 200 ms against 500 ms, so importing the one at .200 shows that the earliest wins
    // and not the closest.
    f.picture(QStringLiteral("later.jpg"), matchmakerLocalTime(12, 0, 0, 900));
    f.picture(QStringLiteral("earlier.jpg"), matchmakerLocalTime(12, 0, 0, 200));
    QMPhoto* missing = f.missing<QMPhoto>(QStringLiteral("MISSING"), matchmakerLocalTime(12, 0, 0, 700));
    QMPhoto* unmatched = f.missing<QMPhoto>(QStringLiteral("UNMATCHED"), matchmakerLocalTime(15, 0, 0, 0));
    // Pictures exist for this second but no video does, so the video must end without a match.
    QMVideo* video = f.missing<QMVideo>(QStringLiteral("VIDEO"), matchmakerLocalTime(12, 0, 0, 500));
    QMEntry* entry = missing->entry();
    // The entry's text refers to the missing photo, so the run has to rewrite that reference as
    // well as swap the attachment.
    entry->setMarkdownText(QStringLiteral("Before ![](")
        + QMAttachment::momentURLWithIdentifier(QStringLiteral("MISSING"), QStringLiteral("image")).toString()
        + QStringLiteral(")"));
    QMTestStore::save(f.context);
    const QString entryID = entry->uuid();
    // Read after the save, so that a different value later comes from the run and not from the
    // set-up.
    const QString changeBefore = entry->changeID();
    const QString unmatchedEntry = unmatched->entry()->uuid();
    const QString videoEntry = video->entry()->uuid();

    auto matchmaker = f.matchmaker();
    const QList<QMMediaRepairModification> modifications
        = matchmakerRunOffMain([&] { return matchmaker->attemptMediaRepairs(5); });

    // The limit of 5 is above the three candidates, so one batch covers them all.
    ASSERT_EQ(modifications.size(), 3);
    // Outcomes are looked up by identifier, so the order in which the requests were worked off
    // does not matter.
    QHash<QString, QMMediaRepairModification::Result> results;
    for (const QMMediaRepairModification& m : modifications)
        results.insert(m.mediaIdentifier, m.result);
    EXPECT_EQ(results.value(QStringLiteral("MISSING")), QMMediaRepairModification::Result::resolved);
    EXPECT_EQ(results.value(QStringLiteral("UNMATCHED")), QMMediaRepairModification::Result::noMatchFound);
    EXPECT_EQ(results.value(QStringLiteral("VIDEO")), QMMediaRepairModification::Result::noMatchFound);
    ASSERT_NE(matchmaker->repairRequests(), nullptr);
    // Requests leave the list whether they were resolved or found no match.
    EXPECT_EQ(matchmaker->repairRequests()->count(), 0);

    // Drops the values this context still holds, so the checks read what the matchmaker saved.
    f.context.refreshAllObjects();
    // Still one attachment: the replacement took the place of the missing photo and was not added
    // beside it.
    ASSERT_EQ(entry->attachments().size(), 1);
    auto* replacement = dynamic_cast<QMPhoto*>(entry->attachments().first());
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement->identifier(), QStringLiteral("MISSING"));
    EXPECT_TRUE(replacement->hasDataValue());
    // The earlier of the two pictures of that second was imported.
    QString earlier;
    for (const platform::PhotoAsset& asset : f.library().allAssets())
        if (asset.originalFilename() == QStringLiteral("earlier.jpg"))
            earlier = asset.localIdentifier;
    // Without this check, a picture that was not found would leave an empty identifier to compare
    // with.
    ASSERT_FALSE(earlier.isEmpty());
    EXPECT_EQ(replacement->appleLocalIdentifier(), earlier);
    EXPECT_TRUE(entry->markdownText().contains(replacement->identifier()));
    EXPECT_FALSE(entry->markdownText().contains(QStringLiteral("MISSING")));
    EXPECT_NE(entry->changeID(), changeBefore);
    // The old photo has lost its entry, so it does not come back as a candidate when the list is
    // built again below.
    EXPECT_EQ(missing->entry(), nullptr);

    // The unmatched ones are marked and never candidates again, also after
    // the list is dropped.
    EXPECT_TRUE(QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("UNMATCHED"), unmatchedEntry, f.context)
                    ->lastMediaMatchAttemptDate()
                    .isValid());
    EXPECT_TRUE(QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("VIDEO"), videoEntry, f.context)
                    ->lastMediaMatchAttemptDate()
                    .isValid());
    // Without a list the next attempt fetches the candidates anew. It finds none, so it can run on
    // this thread with no download to serve.
    matchmaker->setRepairRequests(nullptr);
    EXPECT_TRUE(matchmaker->attemptMediaRepairs(5).isEmpty());
    EXPECT_EQ(matchmaker->repairRequests()->count(), 0);
    (void)entryID;
}

TEST(QMLocalMediaMatchmaker, an_encrypted_journal_takes_the_users_own_library_file_as_a_new_medium_to_upload)
{
    // The library file is the user's own, so it is imported here; the entry
    // changes, so the new medium goes up through the journal's sealed upload.
    MatchmakerFixture f;
    f.journal->setSyncJournalID(QStringLiteral("J-SEALED"));
    f.journal->setWantsEncryptionValue(true);
    // Taken at 9:30:00.100, in the same second as the missing photo's 9:30:00.400, so the two
    // match.
    f.picture(QStringLiteral("own.jpg"), matchmakerLocalTime(9, 30, 0, 100));
    QMPhoto* missing = f.missing<QMPhoto>(QStringLiteral("SEALED-MISSING"), matchmakerLocalTime(9, 30, 0, 400));
    QMEntry* entry = missing->entry();
    QMTestStore::save(f.context);
    const QString changeBefore = entry->changeID();

    auto matchmaker = f.matchmaker();
    const QList<QMMediaRepairModification> modifications
        = matchmakerRunOffMain([&] { return matchmaker->attemptMediaRepairs(5); });
    ASSERT_EQ(modifications.size(), 1);
    EXPECT_EQ(modifications.first().result, QMMediaRepairModification::Result::resolved);
    f.context.refreshAllObjects();
    // The encrypted journal gets the same swap as a plain one: one attachment, with a new
    // identifier and its data present.
    ASSERT_EQ(entry->attachments().size(), 1);
    QMAttachment* replacement = entry->attachments().first();
    EXPECT_NE(replacement->identifier(), QStringLiteral("SEALED-MISSING"));
    EXPECT_TRUE(replacement->hasDataValue());
    EXPECT_NE(entry->changeID(), changeBefore);
}

TEST(QMLocalMediaMatchmaker, batches_take_the_head_of_the_list_and_skip_what_was_fixed_meanwhile)
{
    MatchmakerFixture f;
    // No pictures are written, so each request that is really attempted ends without a match. The
    // photos are a minute apart, from 10:00 to 10:03.
    for (int i = 0; i < 4; ++i)
        f.missing<QMPhoto>(QStringLiteral("P%1").arg(i), matchmakerLocalTime(10, i, 0, 0));
    QMTestStore::save(f.context);
    auto matchmaker = f.matchmaker();

    // A batch of 0 attempts nothing but still builds the list, which lets the test look at all
    // four requests before the first repair.
    EXPECT_TRUE(matchmaker->attemptMediaRepairs(0).isEmpty());
    ASSERT_NE(matchmaker->repairRequests(), nullptr);
    ASSERT_EQ(matchmaker->repairRequests()->count(), 4);

    // The first request's photo got its data meanwhile: skipped, no result.
    const QMRepairRequest first = matchmaker->repairRequests()->requests().first();
    QMAttachment::existingAttachmentWithIdentifier(first.mediaIdentifier, f.context)->setHasDataValue(true);
    // Saved so that the matchmaker, which works through the store, sees that the photo now has its
    // data.
    QMTestStore::save(f.context);

    const QList<QMMediaRepairModification> batch
        = matchmakerRunOffMain([&] { return matchmaker->attemptMediaRepairs(2); });
    // The batch takes the first two requests. The first is skipped without an outcome and the
    // second is attempted, giving one result, yet both leave the list: 4 - 2 = 2.
    ASSERT_EQ(batch.size(), 1);
    EXPECT_NE(batch.first().mediaIdentifier, first.mediaIdentifier);
    EXPECT_EQ(matchmaker->repairRequests()->count(), 2);
    // Without a limit the attempt works off the two requests that remain.
    EXPECT_EQ(matchmaker->attemptMediaRepairs(std::nullopt).size(), 2);
    EXPECT_EQ(matchmaker->repairRequests()->count(), 0);
}

TEST(QMLocalMediaMatchmaker, a_single_repair_refuses_what_is_not_eligible_and_marks_a_failure)
{
    MatchmakerFixture f;
    // At 2 days the entry is too young to qualify, while the next photo has the default age of 8
    // days. Neither has a matching picture.
    QMPhoto* young = f.missing<QMPhoto>(QStringLiteral("YOUNG"), matchmakerLocalTime(12, 0, 0, 0), 2);
    QMPhoto* lonely = f.missing<QMPhoto>(QStringLiteral("LONELY"), matchmakerLocalTime(13, 0, 0, 0));
    QMTestStore::save(f.context);
    auto matchmaker = f.matchmaker();

    const QMStatus refused = matchmaker->attemptSingleChanceMissingImageDataRepair(young->objectID());
    ASSERT_FALSE(refused.ok());
    // The refusal has its own error and not mediaNotFound, so a caller can tell an ineligible
    // photo from a search without a match.
    EXPECT_TRUE(QMMatchmakerErrorIs(refused.error(), QMMatchmakerError::doesNotMeetRepairRequirements));
    const QMStatus noMatch = matchmaker->attemptSingleChanceMissingImageDataRepair(lonely->objectID());
    ASSERT_FALSE(noMatch.ok());
    EXPECT_TRUE(QMMatchmakerErrorIs(noMatch.error(), QMMatchmakerError::mediaNotFound));
    f.context.refreshAllObjects();
    // The attempt date is stored even though the repair failed, which keeps the photo out of later
    // candidate fetches.
    EXPECT_TRUE(lonely->lastMediaMatchAttemptDate().isValid());
    // A single repair works on the given object alone and does not build the pending list.
    EXPECT_EQ(matchmaker->repairRequests(), nullptr);
}
