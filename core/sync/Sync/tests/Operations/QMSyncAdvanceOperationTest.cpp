// The revision advance: outcome mapping, known feed revisions, purges, clean uploads, and newer
// local edits winning.
#include "core/sync/Sync/Operations/QMSyncAdvanceOperation.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/sync/Sync/tests/QMSyncEntryFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Local = QMSyncAdvanceOperation::LocalAdvanceResult;
using Remote = QMSyncAdvanceOperation::RemoteAdvanceResult;
using Source = QMSyncAdvanceOperation::Source;
using DirtyKind = QMSyncDirtyCheckResult::Kind;

// Common reference time: revisions and synced entries both carry it, so neither side is newer
// until a test shifts one of them.
const QDateTime editDate = QDateTime::fromString("2024-03-01T10:00:00.000Z", Qt::ISODateWithMs);

// Builds a revision with a text payload and no media. The payload is held by shared pointer, so
// copies of a revision share it, and changing it through one copy shows in the others.
QMWebRevision revision(qint64 revisionID, RevisionType type = RevisionType::update, const QString& body = "Server")
{
    QMWebRevision revision;
    revision.type = type;
    revision.revisionID = revisionID;
    revision.editDate = editDate;
    revision.entry = std::make_shared<QMWebEntry>();
    revision.entry->body = body;
    return revision;
}

// An empty outcome means the dirty check does not settle the local result and the advance goes on.
// A missing entry has to be among these, or a revision could not create an entry that is not here
// yet.
TEST(QMSyncAdvanceOutcome, the_dirty_check_mapping_table)
{
    const std::vector<std::pair<DirtyKind, std::optional<Local>>> table = {
        { DirtyKind::dirty, Local::dirty },
        { DirtyKind::didNotComplete, Local::didNotComplete },
        { DirtyKind::remoteJournalNotFound, Local::remoteJournalNotFound },
        { DirtyKind::localJournalNotFound, Local::localJournalNotFound },
        { DirtyKind::notDirty, std::nullopt },
        { DirtyKind::entryMissing, std::nullopt },
        { DirtyKind::journalKeyMismatch, std::nullopt },
        { DirtyKind::permanentlyDeleted, std::nullopt },
        { DirtyKind::ignore, Local::ignore },
    };
    for (const auto& [kind, outcome] : table) {
        SCOPED_TRACE(QMSyncDirtyCheckResult(kind).description().toStdString());
        EXPECT_EQ(QMSyncAdvanceOutcomeForDirtyCheck(QMSyncDirtyCheckResult(kind)), outcome);
    }
    EXPECT_EQ(QMSyncAdvanceOutcomeForDirtyCheck(QMSyncDirtyCheckResult::dirty()), Local::dirty);
}

TEST(QMSyncAdvanceSource, equality)
{
    EXPECT_EQ(Source::feed(), Source::feed());
    EXPECT_NE(Source::feed(), Source::individualEntryRequest());
    EXPECT_EQ(Source::upload("c", 3), Source::upload("c", 3));
    // The revision number of an upload is optional, and a missing one is not equal to 3. The
    // advance treats the two differently, so equality must keep them apart.
    EXPECT_NE(Source::upload("c", 3), Source::upload("c", std::nullopt));
    EXPECT_NE(Source::upload("c", 3), Source::upload("d", 3));
}

// Journal "J1" with its remote journal; an entry "E1" that the server last
// accepted with change identifier "c1" at head revision `head`.
class QMSyncAdvance : public QMSyncEntryFixture {
protected:
    void SetUp() override
    {
        QMSyncEntryFixture::SetUp();
        prepareJournals();
    }
    // Separate from SetUp because tests that loop over cases empty the store and call this again.
    // Both pointers are reassigned here; those from before a reset must not be used.
    void prepareJournals()
    {
        journal = makeJournal("J1");
        remoteJournal = makeRemoteJournal("J1");
        save();
    }
    // Entry and remote entry share change identifier "c1", and the modified date equals that of
    // the revisions, so the entry counts neither as dirty nor as newer. Tests then break one of
    // these conditions at a time.
    QMEntry* syncedEntry(std::optional<qint64> head, const QString& markdown = "Local")
    {
        QMEntry* entry = makeEntry(journal, "E1", "c1");
        entry->setMarkdownText(markdown);
        entry->setModifiedDate(editDate);
        QMRemoteEntry* remote = makeRemoteEntry(remoteJournal, entry, "E1", "c1");
        remote->setHeadRevisionID(head);
        remote->setRevisionID(head);
        save();
        return entry;
    }
    // Runs one advance for J1/E1 on the fixture's context. The identity comes from these
    // arguments; the revisions built above carry none.
    QMSyncAdvanceOperation::Result advance(QMWebRevision revision, Source source, bool force = false)
    {
        auto operation = std::make_shared<QMSyncAdvanceOperation>(
            context(), std::move(revision), "J1", "E1", source, nullptr, nullptr, force);
        // The result is read straight after start(), so the operation has to finish its work
        // within that call.
        operation->start();
        return operation->result();
    }
    // Looks the entry up afresh, so a deletion shows as nullptr, which a pointer kept by the test
    // could not tell.
    QMEntry* entry() { return QMEntryQueries::entryForUUID("E1", "J1", context()); }
    QMRemoteEntry* remoteEntry() { return QMRemoteEntry::entryWithUUID("E1", "J1", context()); }

    QMJournal* journal = nullptr;
    QMRemoteJournal* remoteJournal = nullptr;
};

// For the feed, revision 5 is old news when the head is 7 or 5 and gets applied when it is 4. An
// upload reply or a single-entry fetch is applied even against head 7.
TEST_F(QMSyncAdvance, a_feed_revision_the_remote_entry_already_has_is_not_applied_remotely)
{
    struct Case {
        qint64 head;
        Source source;
        Remote remote;
    };
    const std::vector<Case> cases = {
        { 7, Source::feed(), Remote::updateNotNeeded },
        { 5, Source::feed(), Remote::updateNotNeeded },
        { 4, Source::feed(), Remote::updated },
        { 7, Source::upload("c1", std::nullopt), Remote::updated },
        { 7, Source::individualEntryRequest(), Remote::updated },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        resetStore();
        prepareJournals();
        syncedEntry(c.head);
        const auto result = advance(revision(5), c.source);
        EXPECT_EQ(result.remote, c.remote);
        EXPECT_EQ(result.local, Local::updated) << "the local advance runs either way";
        // A skipped revision leaves the head alone. An applied one sets it to 5 even if it was 7,
        // so outside the feed the head can go down.
        EXPECT_EQ(remoteEntry()->headRevisionID(), c.remote == Remote::updated ? 5 : c.head);
    }
}

TEST_F(QMSyncAdvance, a_purge_deletes_entry_remote_entry_and_tombstones)
{
    makeEntry(journal, "E1", "c1");
    makeTombstone(journal, "E1", "c0");
    save();
    QMWebRevision purged = revision(9);
    // The purge date decides, not the type: this revision is still an update with a payload, yet
    // it deletes.
    purged.purgeCompleted = editDate;
    const auto result = advance(purged, Source::feed());
    // No remote entry was made above, and a purge does not insert one: the result says not found,
    // and the lookup at the end still gives nullptr.
    EXPECT_EQ(result.remote, Remote::remoteEntryNotFound);
    EXPECT_EQ(result.local, Local::deleted);
    EXPECT_EQ(entry(), nullptr);
    EXPECT_TRUE(QMEntryTombstone::tombstonesForUUID("E1", "J1", context()).isEmpty());
    EXPECT_EQ(remoteEntry(), nullptr);
}

TEST_F(QMSyncAdvance, a_clean_upload_keeps_the_content_and_takes_over_the_change_identifier)
{
    QMEntry* local = syncedEntry(3);
    local->setChangeID("c2"); // the change that was uploaded
    save();
    // The source names the entry's current change "c2" and the incoming revision 4, so the server
    // holds this very text. The payload's "Server" is not written over "Local"; the remote entry
    // takes "c2", after which both sides agree.
    const auto result = advance(revision(4), Source::upload("c2", 4));
    EXPECT_EQ(result.local, Local::updated);
    EXPECT_EQ(local->markdownText(), "Local");
    EXPECT_EQ(remoteEntry()->revisionID(), 4);
    EXPECT_EQ(remoteEntry()->changeID(), "c2");

    // The same change without a revision number is not a clean upload: the server may have altered
    // the content, so its version replaces the local text.
    const auto rewritten = advance(revision(5), Source::upload("c2", std::nullopt));
    EXPECT_EQ(rewritten.local, Local::updated);
    EXPECT_NE(local->markdownText(), "Local") << "an upload that was not clean applies the server content";
}

// The change identifiers agree in these cases, so the dates alone decide. A lead of 100 ms is
// still tolerated, 110 ms makes the entry dirty, and force overrides even that.
TEST_F(QMSyncAdvance, a_local_edit_more_than_a_tenth_of_a_second_newer_wins)
{
    struct Case {
        qint64 laterMs;
        bool force;
        Local local;
    };
    const std::vector<Case> cases = {
        { 100, false, Local::updated },
        { 110, false, Local::dirty },
        { 110, true, Local::updated },
        { -5000, false, Local::updated },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.laterMs);
        resetStore();
        prepareJournals();
        QMEntry* local = syncedEntry(3);
        local->setModifiedDate(editDate.addMSecs(c.laterMs));
        save();
        EXPECT_EQ(advance(revision(4), Source::feed(), c.force).local, c.local);
        // The local text survives exactly when the result is dirty; in the other cases the server
        // text has replaced it.
        EXPECT_EQ(local->markdownText() == "Local", c.local == Local::dirty);
    }
}

// With "c1" on both sides the entry looks clean although its newer text was just kept, so it needs
// a new change identifier to be uploaded. With "c2" it already differs from the remote entry and
// keeps the identifier it has.
TEST_F(QMSyncAdvance, a_newer_local_entry_the_server_already_took_goes_up_again)
{
    struct Case {
        const char* name;
        QString localChangeID;
        bool getsNewChangeID;
    };
    const std::vector<Case> cases = {
        { "taken by the server", "c1", true },
        { "not yet uploaded", "c2", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStore();
        prepareJournals();
        QMEntry* local = syncedEntry(3);
        local->setChangeID(c.localChangeID);
        local->setModifiedDate(editDate.addMSecs(110));
        save();
        EXPECT_EQ(advance(revision(4), Source::feed()).local, Local::dirty);
        EXPECT_EQ(local->markdownText(), "Local");
        EXPECT_EQ(local->changeID() != c.localChangeID, c.getsNewChangeID) << local->changeID().toStdString();
        // The kept content is due for upload, never left clean beside a
        // different text on the server.
        EXPECT_NE(local->changeID(), remoteEntry()->changeID());
    }
}

TEST_F(QMSyncAdvance, an_entry_changed_again_locally_is_dirty_unless_forced)
{
    QMEntry* local = syncedEntry(3);
    // The dates stay equal, so this difference from the remote entry's "c1" is the one thing that
    // makes the entry dirty.
    local->setChangeID("c2");
    save();
    EXPECT_EQ(advance(revision(4), Source::feed()).local, Local::dirty);
    EXPECT_EQ(local->markdownText(), "Local");
    // Force gives up the local edit: the same revision 4 that was refused a moment ago now
    // replaces the text.
    EXPECT_EQ(advance(revision(4), Source::individualEntryRequest(), true).local, Local::updated);
    EXPECT_NE(local->markdownText(), "Local");
}

TEST_F(QMSyncAdvance, a_later_tombstone_blocks_creation_one_without_date_does_not)
{
    // The deletion is dated a minute after the revision's edit, which makes it the later decision
    // of the two.
    makeTombstone(journal, "E1", "c8", editDate.addSecs(60));
    save();
    // Without force the dirty check stops first: the deletion still waits for upload.
    EXPECT_EQ(advance(revision(4), Source::feed()).local, Local::dirty);
    // Force skips the dirty check but not the comparison of dates, so the later tombstone still
    // prevents the entry from being created and is itself kept.
    auto result = advance(revision(4), Source::individualEntryRequest(), true);
    EXPECT_EQ(result.local, Local::didNotComplete);
    EXPECT_EQ(entry(), nullptr);
    ASSERT_NE(remoteEntry(), nullptr);
    EXPECT_EQ(remoteEntry()->revisionID(), 4) << "only the remote entry moves on";
    EXPECT_EQ(QMEntryTombstone::tombstonesForUUID("E1", "J1", context()).size(), 1);

    resetStore();
    prepareJournals();
    // A tombstone without a date cannot be shown to be later than the revision. The forced advance
    // then creates the entry and removes the tombstone, so that no deletion is left waiting for an
    // entry that exists.
    makeTombstone(journal, "E1", "c9");
    save();
    result = advance(revision(4), Source::individualEntryRequest(), true);
    EXPECT_EQ(result.local, Local::updated);
    ASSERT_NE(entry(), nullptr);
    EXPECT_TRUE(QMEntryTombstone::tombstonesForUUID("E1", "J1", context()).isEmpty());
}

TEST_F(QMSyncAdvance, a_delete_revision_creates_the_entry_in_the_trash_and_an_update_restores_it)
{
    const auto result = advance(revision(2, RevisionType::delete_), Source::feed());
    EXPECT_EQ(result.remote, Remote::updated);
    EXPECT_EQ(result.local, Local::updated);
    // The lookup asks for J1 and still finds the entry although it lies in the trash, as its
    // journal of origin is kept for restoring.
    QMEntry* created = entry();
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->inTrashJournal());
    EXPECT_EQ(created->restorationJournal(), journal);
    EXPECT_TRUE(remoteEntry()->isDeletedEntryValue());
    created->setModifiedDate(editDate); // not a newer local edit
    remoteEntry()->setChangeID(created->changeID()); // and nothing left to upload
    save();

    // A later revision of type update takes the entry out of the trash: it returns to J1 and the
    // remote entry loses its deleted mark.
    EXPECT_EQ(advance(revision(3), Source::feed()).local, Local::updated);
    EXPECT_EQ(created->journal(), journal);
    EXPECT_FALSE(remoteEntry()->isDeletedEntryValue());
}

TEST_F(QMSyncAdvance, only_unknown_feature_flag_bits_record_one_download_request)
{
    struct Case {
        std::optional<QString> flags;
        int requests;
    };
    // Flags are hexadecimal text, here "10000". The empty text and "zz", which is no hexadecimal
    // number, ask for nothing, and neither does the known bit "1".
    const QString unknownBit = QString::number(0x10000, 16);
    const std::vector<Case> cases = { { std::nullopt, 0 }, { "", 0 }, { "1", 0 }, { "zz", 0 }, { unknownBit, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.value_or("none").toStdString());
        resetStore();
        prepareJournals();
        // Two revisions, 4 and 5, carry the same flags. The second must find the request of the
        // first instead of adding another.
        for (int round = 0; round < 2; ++round) {
            QMWebRevision r = revision(4 + round);
            r.featureFlags = c.flags;
            advance(r, Source::individualEntryRequest(), true);
        }
        const QList<QMEntryDownloadRequest*> requests
            = QMFetchRecords<QMEntryDownloadRequest>(context(), QMEntryDownloadRequest::fetchRequest()).valueOr({});
        // Fatal on a mismatch, so that first() below is not called on an empty list.
        ASSERT_EQ(requests.size(), c.requests);
        if (c.requests) {
            EXPECT_EQ(requests.first()->entryID(), "E1");
            EXPECT_EQ(requests.first()->journalID(), "J1");
            EXPECT_EQ(requests.first()->featureFlagsString(), unknownBit);
        }
    }
}

TEST_F(QMSyncAdvance, moment_infos_become_remote_moments)
{
    QMEntry* local = syncedEntry(3);
    // A moment this device has uploaded, recorded on the remote entry before the revision mentions
    // it. The revision's info for "m1" must update this object and clear its upload date.
    QMRemoteMoment* uploaded = QMRemoteMoment::insertInManagedObjectContext(&context());
    uploaded->setMomentID("m1");
    uploaded->setLastUploadDate(editDate);
    local->remoteEntry()->addMomentsObject(uploaded);
    save();

    QMWebRevision r = revision(4);
    QMWebMomentInfo withDigest;
    withDigest.momentID = "m1";
    withDigest.momentType = "photo";
    withDigest.md5 = "abc";
    withDigest.isPromise = false;
    // Only the identifier is set. The missing isPromise is what the last expectation is about.
    QMWebMomentInfo promised;
    promised.momentID = "m2";
    r.momentInfos = QList<QMWebMomentInfo> { withDigest, promised };
    EXPECT_EQ(advance(r, Source::feed()).remote, Remote::updated);

    const QList<QMRemoteMoment*> moments = remoteEntry()->moments();
    ASSERT_EQ(moments.size(), 2);
    EXPECT_TRUE(moments.contains(uploaded)) << "matched by identifier, not inserted again";
    EXPECT_FALSE(uploaded->lastUploadDate().isValid());
    EXPECT_EQ(uploaded->fileMD5(), "abc");
    EXPECT_FALSE(uploaded->isPromiseValue());
    // Takes whichever of the two moments is not the uploaded one, so the test does not depend on
    // their order.
    QMRemoteMoment* other = moments.at(moments.indexOf(uploaded) == 0 ? 1 : 0);
    EXPECT_EQ(other->momentID(), "m2");
    EXPECT_TRUE(other->isPromiseValue()) << "no isPromise counts as promised";
}

TEST_F(QMSyncAdvance, without_payload_or_remote_journal_there_is_no_remote_entry)
{
    QMWebRevision bare = revision(4);
    // Type and number remain, but without a payload no remote entry is inserted for an identity
    // not known yet.
    bare.entry.reset();
    EXPECT_EQ(advance(bare, Source::feed()).remote, Remote::remoteEntryNotFound);
    EXPECT_EQ(remoteEntry(), nullptr);

    resetStore();
    // Makes the local journal alone instead of calling prepareJournals(), which would add the
    // remote journal too. Without that one the local advance stops as well.
    journal = makeJournal("J1");
    save();
    const auto result = advance(revision(4), Source::feed());
    EXPECT_EQ(result.remote, Remote::remoteEntryNotFound);
    EXPECT_EQ(result.local, Local::remoteJournalNotFound);
}

// "E1" of J1 was moved here to J2 and is "M1" now: its tombstone in J1
// names M1, and its remote entry says the move took revision 5.
class QMSyncAdvanceAfterMove : public QMSyncAdvance {
protected:
    // Also called by tests after resetStore() to rebuild the whole scene. The moved entry was
    // edited 60 seconds and the tombstone set 30 seconds before the common edit date, so a
    // revision with that date is later than both.
    void SetUp() override
    {
        QMSyncAdvance::SetUp();
        target = makeJournal("J2");
        makeRemoteJournal("J2");
        moved = makeEntry(target, "M1", "m1");
        moved->setMarkdownText("Moved");
        moved->setModifiedDate(editDate.addSecs(-60));
        // The tombstone's change identifier is the uuid of the moved entry, and this is the link
        // from the old identity to the new one. The entry's own change identifier is the separate
        // "m1".
        makeTombstone(journal, "E1", "M1", editDate.addSecs(-30));
        // The old identity has no local entry any more, hence the null pointer, but its remote
        // entry stays and tells which revision the move already contains.
        QMRemoteEntry* remote = makeRemoteEntry(remoteJournal, nullptr, "E1", "c1");
        remote->setHeadRevisionID(5);
        remote->setRevisionID(5);
        save();
    }
    // Returns the operation and not just its result, because the tests also ask it which moved
    // entry received the revision.
    std::shared_ptr<QMSyncAdvanceOperation> advanceOperation(QMWebRevision revision, Source source)
    {
        auto operation = std::make_shared<QMSyncAdvanceOperation>(context(), std::move(revision), "J1", "E1", source);
        operation->start();
        return operation;
    }
    bool tombstoned() { return !QMEntryTombstone::tombstonesForUUID("E1", "J1", context()).isEmpty(); }

    QMJournal* target = nullptr;
    QMEntry* moved = nullptr;
};

// Revision 6 is newer than the 5 the move took, so its text must reach M1 in J2. M1 keeps its uuid
// and journal, while E1 is not created again and its remote entry advances to 6.
TEST_F(QMSyncAdvanceAfterMove, a_newer_revision_of_the_old_identity_goes_to_the_moved_entry)
{
    for (const Source& source : { Source::feed(), Source::individualEntryRequest() }) {
        SCOPED_TRACE(source.kind == Source::Kind::feed ? "feed" : "fetch");
        resetStore();
        SetUp();
        const auto operation = advanceOperation(revision(6, RevisionType::update, "Edited elsewhere"), source);
        EXPECT_EQ(operation->result().local, Local::updated);
        EXPECT_EQ(operation->movedEntryID(), QMSyncEntryIdentifier("J2", "M1"));
        EXPECT_EQ(moved->markdownText(), QStringLiteral("Edited elsewhere"));
        EXPECT_EQ(moved->uuid(), QStringLiteral("M1"));
        EXPECT_EQ(moved->journal(), target);
        EXPECT_NE(moved->changeID(), QStringLiteral("m1")) << "the taken-over edit would never go up";
        EXPECT_EQ(entry(), nullptr) << "the old identity came back";
        EXPECT_TRUE(tombstoned()) << "the old identity's deletion must still go to the server";
        EXPECT_EQ(remoteEntry()->revisionID(), 6);
    }
}

// Revisions 5 and 4 hold nothing the move lacked, a trashing is not carried over to the moved
// entry, and an edit made here five seconds after the revision wins over it. In all four cases M1
// keeps text and change identifier.
TEST_F(QMSyncAdvanceAfterMove, what_the_move_took_a_trash_elsewhere_or_a_later_local_edit_leave_the_moved_entry)
{
    struct Case {
        const char* name;
        QMWebRevision revision;
        QDateTime movedEdited;
        // What the old identity's remote entry holds afterwards. Revision 6 is recorded when a
        // later local edit wins, but not when it is a trashing: there the remote entry stays at 5.
        std::optional<qint64> revisionTaken;
    };
    const std::vector<Case> cases = {
        { "the revision the move took", revision(5, RevisionType::update, "Old"), {}, 5 },
        { "an older one", revision(4, RevisionType::update, "Older"), {}, 5 },
        { "moved to the Trash elsewhere", revision(6, RevisionType::delete_, "Trashed"), {}, 5 },
        { "edited here after", revision(6, RevisionType::update, "Earlier elsewhere"), editDate.addSecs(5), 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStore();
        SetUp();
        // An invalid date in the table means that the date from SetUp stays.
        if (c.movedEdited.isValid())
            moved->setModifiedDate(c.movedEdited);
        save();
        const auto operation = advanceOperation(c.revision, Source::feed());
        EXPECT_EQ(operation->result().local, Local::dirty);
        EXPECT_EQ(operation->movedEntryID(), std::nullopt);
        EXPECT_EQ(moved->markdownText(), QStringLiteral("Moved"));
        EXPECT_EQ(moved->changeID(), QStringLiteral("m1"));
        EXPECT_EQ(entry(), nullptr);
        EXPECT_TRUE(tombstoned());
        EXPECT_EQ(remoteEntry()->revisionID(), c.revisionTaken);
    }
}

TEST_F(QMSyncAdvanceAfterMove, a_plain_deletion_still_wins_over_a_newer_revision)
{
    // The tombstone now names no existing entry, so it is an ordinary deletion that still waits
    // for upload. Even the newer revision 6 neither revives E1 nor touches M1.
    for (QMEntryTombstone* tombstone : QMEntryTombstone::tombstonesForUUID("E1", "J1", context()))
        tombstone->setChangeID("3F2A9C4E-0000-4000-8000-000000000001");
    save();
    const auto operation = advanceOperation(revision(6, RevisionType::update, "Edited elsewhere"), Source::feed());
    EXPECT_EQ(operation->result().local, Local::dirty);
    EXPECT_EQ(moved->markdownText(), QStringLiteral("Moved"));
    EXPECT_EQ(entry(), nullptr);
    EXPECT_TRUE(tombstoned());
}

TEST_F(QMSyncAdvanceAfterMove, a_second_move_is_followed_to_the_entry_at_its_end)
{
    // Continues the chain: E1's tombstone in J1 names M1, and M1's tombstone in J2 names M2, which
    // is the same entry object under a new uuid in J3. The advance has to follow both steps, or it
    // would stop at M1, which no longer exists.
    QMJournal* third = makeJournal("J3");
    makeTombstone(target, "M1", "M2", editDate.addSecs(-20));
    moved->setJournal(third);
    moved->setUuid("M2");
    save();
    const auto operation = advanceOperation(revision(6, RevisionType::update, "Edited elsewhere"), Source::feed());
    EXPECT_EQ(operation->result().local, Local::updated);
    EXPECT_EQ(operation->movedEntryID(), QMSyncEntryIdentifier("J3", "M2"));
    EXPECT_EQ(moved->markdownText(), QStringLiteral("Edited elsewhere"));
}

// A revision with media is not poured into the moved entry. E1 is created again in J1 with its
// photo, the tombstone goes, and M1 keeps its text, so both entries exist afterwards.
TEST_F(QMSyncAdvanceAfterMove, a_newer_revision_with_media_brings_the_old_identity_back_beside_the_moved_entry)
{
    QMWebRevision withMedia = revision(6, RevisionType::update, "Edited elsewhere");
    QMResult<QMWebEntry> payload = QMWebEntry::fromJSONData(
        R"({"id":"E1","body":"Edited elsewhere","moments":[{"type":"image","id":"IMG-1","md5":"abc"}]})");
    // Must hold before the payload is dereferenced below.
    ASSERT_TRUE(payload.ok()) << payload.error().description().toStdString();
    withMedia.entry = std::make_shared<QMWebEntry>(*payload);
    const auto operation = advanceOperation(withMedia, Source::feed());
    EXPECT_EQ(operation->result().local, Local::updated);
    EXPECT_EQ(operation->movedEntryID(), std::nullopt);
    ASSERT_NE(entry(), nullptr);
    // The text with its photo's embed.
    EXPECT_TRUE(entry()->markdownText().startsWith(QStringLiteral("Edited elsewhere")))
        << entry()->markdownText().toStdString();
    EXPECT_EQ(entry()->attachments().size(), 1);
    EXPECT_EQ(entry()->journal(), journal);
    EXPECT_FALSE(tombstoned()) << "the identity that came back would be deleted on the server";
    EXPECT_EQ(moved->markdownText(), QStringLiteral("Moved"));
}

} // namespace

namespace {

// The first revision's payload has no date, so applying it adjusts the
// entry (which is then dirty to send the adjustment up); the second is
// taken only while that adjustment is the entry's one change.
class QMSyncAdvanceAfterAdjustment : public QMSyncAdvance {
protected:
    // Gives the revision and its payload the same uuid as the operation, since the builder sets
    // none. The payload may be absent and is then left so.
    QMSyncAdvanceOperation::Result advanceNoted(const QString& uuid, QMWebRevision revision, Source source)
    {
        revision.entryID = uuid;
        if (revision.entry)
            revision.entry->id = uuid;
        auto operation = std::make_shared<QMSyncAdvanceOperation>(context(), std::move(revision), "J1", uuid, source);
        // Has to come before start(), which runs the whole advance and needs the notes by then.
        operation->setAdjustedEntries(adjusted);
        operation->start();
        return operation->result();
    }

    // One set of notes for all advances of a test: the first advance records its adjustment, and a
    // later one can recognise it there. Googletest builds a new fixture object per test, so
    // nothing carries over to the next.
    std::shared_ptr<QMSyncAdjustedEntries> adjusted = std::make_shared<QMSyncAdjustedEntries>();
};

} // namespace

TEST_F(QMSyncAdvanceAfterAdjustment, a_later_revision_replaces_only_the_sync_s_own_adjustment)
{
    struct Case {
        const char* label;
        bool editedHere;
        Source source;
        bool secondHasContent;
        Local local;
        QString text;
        bool leftToUpload;
    };
    // The second revision is taken when it comes from the feed or a fetch, has content, and nobody
    // edited the entry in between. If one of these fails, the entry stays dirty with the text it
    // has.
    const std::vector<Case> cases = {
        { "feed", false, Source::feed(), true, Local::updated, "Second", false },
        { "single-entry fetch", false, Source::individualEntryRequest(), true, Local::updated, "Second", false },
        { "edited here since", true, Source::feed(), true, Local::dirty, "Edited here", true },
        { "upload reply", false, Source::upload("other", std::nullopt), true, Local::dirty, "First", true },
        { "no content to replace it", false, Source::feed(), false, Local::dirty, "First", true },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The store is not emptied between cases, so each uses its own entry, A1 to A5, and the
        // notes of earlier entries must not affect later ones.
        const QString uuid = QStringLiteral("A%1").arg(++index);
        QMWebRevision first = revision(10, RevisionType::create, "First");
        // The missing date is what makes the advance adjust the entry and give it a change
        // identifier the remote entry does not have.
        first.entry->date.value = std::nullopt;
        ASSERT_EQ(advanceNoted(uuid, first, Source::feed()).local, Local::updated);
        save();
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, "J1", context());
        ASSERT_TRUE(entry);
        QMRemoteEntry* remote = QMRemoteEntry::entryWithUUID(uuid, "J1", context());
        ASSERT_TRUE(remote);
        ASSERT_NE(remote->changeID(), entry->changeID()) << "the adjustment is to go up";
        // The new change identifier no longer matches the noted adjustment. That is how a user's
        // edit is told from the sync's own change, and it must block the second revision.
        if (c.editedHere) {
            entry->setMarkdownText("Edited here");
            entry->updateChangeID();
            save();
        }

        QMWebRevision second = revision(11, RevisionType::update, "Second");
        second.editDate = editDate.addSecs(60);
        // With a date present the second revision needs no adjustment, so after it is applied the
        // change identifiers agree and nothing is left to upload.
        second.entry->date.value = editDate;
        if (!c.secondHasContent)
            second.entry.reset();
        EXPECT_EQ(advanceNoted(uuid, second, c.source).local, c.local);
        save();
        EXPECT_EQ(entry->markdownText(), c.text);
        EXPECT_EQ(remote->changeID() != entry->changeID(), c.leftToUpload);
    }
}

// A revision whose text does not show one of its media gets the media's link
// here; that text goes up again, or this device and the others would keep
// different texts of the entry. A text that shows its media, or an entry
// without media, stays as the server has it.
TEST_F(QMSyncAdvanceAfterAdjustment, media_links_the_revision_text_lacks_are_added_and_sent_up_again)
{
    // Builds a revision with one photo whose identifier follows from the uuid: "M1" gives
    // "IMG-M1". Two calls for one entry therefore describe the same photo.
    const auto withPhoto = [](const QString& uuid, const QString& body) {
        QMWebRevision made = revision(20, RevisionType::create, body);
        QJsonObject json { { "id", uuid }, { "body", body } };
        json.insert(
            "moments", QJsonArray { QJsonObject { { "type", "image" }, { "id", "IMG-" + uuid }, { "md5", "abc" } } });
        QMResult<QMWebEntry> payload = QMWebEntry::fromJSONData(QJsonDocument(json).toJson());
        // A fatal assertion cannot be used in a lambda that returns a value, so the failure is
        // recorded here and the payload is guarded separately.
        EXPECT_TRUE(payload.ok());
        if (payload.ok())
            made.entry = std::make_shared<QMWebEntry>(*payload);
        // Set so that a missing date cannot cause an adjustment: a changed identifier then has to
        // come from the media link.
        made.entry->date.value = editDate;
        return made;
    };
    // Applies the revision, hands the resulting text out through the pointer, and returns whether
    // the entry still has something to upload.
    const auto applied = [&](const QString& uuid, const QMWebRevision& made, QString* text) {
        EXPECT_EQ(advanceNoted(uuid, made, Source::feed()).local, Local::updated);
        save();
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, "J1", context());
        QMRemoteEntry* remote = QMRemoteEntry::entryWithUUID(uuid, "J1", context());
        if (!entry || !remote) {
            // Records the failure without leaving the lambda, so the return below is needed before
            // the null pointers would be used.
            ADD_FAILURE() << "no entry " << uuid.toStdString();
            return false;
        }
        *text = entry->markdownText();
        return remote->changeID() != entry->changeID();
    };

    QString linked;
    EXPECT_TRUE(applied("M1", withPhoto("M1", "Written elsewhere"), &linked)) << "the linked text stays here only";
    EXPECT_TRUE(linked.startsWith("Written elsewhere")) << linked.toStdString();
    EXPECT_TRUE(linked.contains("quillmark-moment://IMG-M1")) << linked.toStdString();

    // The same photo's link, as the text of that entry's next revision.
    QString kept;
    // The entry is still dirty from the link added above. As the notes know that change to be the
    // sync's own, this revision is accepted all the same.
    QMWebRevision next = withPhoto("M1", linked);
    next.revisionID = 21;
    next.editDate = editDate.addSecs(60);
    // False means that the change identifiers agree: the text already contains the link, so no
    // second one is added and nothing goes up.
    EXPECT_FALSE(applied("M1", next, &kept)) << "a text that shows its media is the server's";
    EXPECT_EQ(kept, linked);

    QString plain;
    // The counterpart without media: the text has nothing to gain, so it must come through
    // unchanged and leave nothing to upload.
    QMWebRevision withoutMedia = revision(22, RevisionType::create, "No media");
    withoutMedia.entry->date.value = editDate;
    EXPECT_FALSE(applied("M2", withoutMedia, &plain));
    EXPECT_EQ(plain, QStringLiteral("No media"));
}
