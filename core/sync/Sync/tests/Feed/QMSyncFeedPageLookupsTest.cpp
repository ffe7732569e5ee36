// Feed page lookups: one fetch per page, repeated new entries, refetching after other operations,
// tombstones, moved entries, and the comments and visits new entries take up.
#include "core/sync/Sync/Feed/QMSyncFeedPageLookups.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/sync/Sync/Operations/QMCachedSyncEntitiesProvider.h"
#include "core/sync/Sync/Operations/QMSyncAdvanceOperation.h"
#include "core/sync/Sync/Operations/QMSyncSaveOperation.h"
#include "core/sync/Sync/tests/QMSyncEngineEntryWorkFixture.h"

#include "platform/dispatch/Operation.h"

#include <functional>
#include <map>

namespace engine_test {
namespace {

// The advances of one feed page of journal "J1" on the engine's serial
// queue, each naming the page's shared look-ups, as a feed batch enqueues
// them; other operations can be put between them.
class QMSyncFeedPage : public EntryWorkFixture {
protected:
    // Reads entryDates and editDate at the moment of the call, so a test has to set them before it
    // enqueues the advance.
    QMWebRevision revision(const QString& uuid, qint64 revisionID, const QString& body)
    {
        QMWebRevision revision;
        revision.type = RevisionType::update;
        revision.entryID = uuid;
        revision.revisionID = revisionID;
        revision.entry = std::make_shared<QMWebEntry>();
        revision.entry->id = uuid;
        revision.entry->body = body;
        if (const auto dated = entryDates.find(uuid); dated != entryDates.end())
            revision.entry->date = dated->second;
        if (editDate.isValid())
            revision.editDate = editDate;
        return revision;
    }
    // Replaces the page and the journals provider together. Advances take both when they are
    // enqueued, so this has to come first; advances already queued keep the page they were given.
    void startPage(const QStringList& uuids)
    {
        page = std::make_shared<QMSyncFeedPageLookups>(QStringLiteral("J1"), uuids);
        journals = std::make_shared<QMCachedJournalsProvider>(host->context(), QStringLiteral("J1"));
    }
    // An advance of the page, then a save of the page, as the feed does.
    void enqueueAdvance(const QString& uuid, qint64 revisionID, const QString& body, bool withSave = true)
    {
        auto advance = std::make_shared<QMSyncAdvanceOperation>(host->context(), revision(uuid, revisionID, body),
            QStringLiteral("J1"), uuid, QMSyncAdvanceOperation::Source::feed(), journals);
        // The page is set before the operation joins the queue, so that the advance has it
        // whenever it starts to run.
        advance->setFeedPageLookups(page);
        advances.append(advance);
        host->syncQueue().addOperation(advance);
        if (withSave) {
            auto save = std::make_shared<QMSyncSaveOperation>(host->syncContext());
            // Registers the save with the page as its own. An unregistered operation between two
            // advances makes the page fetch again, as enqueueOther shows; a registered one leaves
            // the first answers standing.
            page->addOwnOperation(save);
            host->syncQueue().addOperation(save);
        }
    }
    // Some other operation on the sync queue, working in the sync context.
    void enqueueOther(std::function<void(platform::ManagedObjectContext&)> body)
    {
        // Not announced to the page, which therefore has to take its answers as outdated
        // afterwards. The change is saved within the same performAndWait, so the next advance
        // finds it finished. A failing ASSERT leaves just the inner lambda, not the test.
        host->syncQueue().addOperation([this, body] {
            platform::ManagedObjectContext& context = host->context();
            context.performAndWait([&] {
                body(context);
                ASSERT_TRUE(context.save().ok());
            });
        });
    }
    int storedCount(const QString& entity, const QString& uuid)
    {
        return readStore([&](platform::ManagedObjectContext& context) {
            platform::FetchRequest request;
            request.entityName = entity;
            // Matches on the identifier alone, without the journal, so an entry that turned up in
            // a wrong journal would be counted too.
            request.predicate = platform::Expression::keyPath(QStringLiteral("uuid")).equalTo(uuid);
            const QMResult<qint64> count = context.countForFetchRequest(request);
            // A failed fetch gives -1, which matches none of the expected counts and so cannot
            // pass for "nothing stored".
            return count ? int(*count) : -1;
        });
    }
    // An entry the server took as it is: its remote entry at revision 5
    // with the same change identifier.
    void addSyncedEntry(QMJournal* journal, const QString& uuid)
    {
        QMEntry* entry = addEntry(journal, uuid, QStringLiteral("c-") + uuid, QStringLiteral("Local"));
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main());
        remote->setUuid(uuid);
        remote->setJournal(QMRemoteJournal::journalWithID(QStringLiteral("J1"), main(), false));
        // Equal change identifiers on both sides mean there is no local edit to protect, so a
        // newer revision from the feed may replace the text. Revision 5 lies below the revisions
        // 10 to 12 that the tests send.
        remote->setChangeID(entry->changeID());
        remote->setRevisionID(5);
        remote->setHeadRevisionID(5);
        entry->setRemoteEntry(remote);
        QMTestStore::save(main());
    }
    // One entry and one remote entry by that identifier, whatever else.
    void expectOneEntry(const QString& uuid)
    {
        SCOPED_TRACE(uuid.toStdString());
        EXPECT_EQ(storedCount(QMEntry::entityName(), uuid), 1);
        EXPECT_EQ(storedCount(QMRemoteEntry::entityName(), uuid), 1);
    }
    void expectOneEntry(const QString& uuid, const QString& text, qint64 revisionID)
    {
        SCOPED_TRACE(uuid.toStdString());
        expectOneEntry(uuid);
        EXPECT_EQ(storedEntryText(uuid), text);
        EXPECT_EQ(storedRevisionID(uuid), revisionID);
    }

    // A second journal "J2" (with its remote record).
    QMJournal* addOtherJournal()
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main());
        journal->setName(QStringLiteral("J2"));
        journal->setSyncJournalID(QStringLiteral("J2"));
        QMRemoteJournal* remote = QMRemoteJournal::insertInManagedObjectContext(&main());
        remote->setJournalID(QStringLiteral("J2"));
        QMTestStore::save(main());
        return journal;
    }
    // An entry deleted here whose deletion the server took: its remote
    // entry and tombstone share change identifier "c8".
    void addDeletedEntry(QMJournal* tombstoneJournal, const QString& uuid, const QDateTime& deletedDate)
    {
        // Makes no QMEntry, just the traces of one. The remote entry belongs to "J1" whatever the
        // tombstone's journal is, which lets a test put the tombstone alone into another journal.
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main());
        remote->setUuid(uuid);
        remote->setJournal(QMRemoteJournal::journalWithID(QStringLiteral("J1"), main(), false));
        remote->setChangeID(QStringLiteral("c8"));
        remote->setRevisionID(5);
        remote->setHeadRevisionID(5);
        QMEntryTombstone* tombstone = QMEntryTombstone::insertInManagedObjectContext(&main());
        tombstone->setJournal(tombstoneJournal);
        tombstone->setUuid(uuid);
        tombstone->setChangeID(QStringLiteral("c8"));
        tombstone->setDeletedDate(deletedDate);
        QMTestStore::save(main());
    }
    int storedTombstones(const QString& journalID, const QString& uuid)
    {
        // Unlike storedCount, this looks within one journal, so the same identifier can be counted
        // separately for "J1" and "J2".
        return readStore([&](platform::ManagedObjectContext& context) {
            return int(QMEntryTombstone::tombstonesForUUID(uuid, journalID, context).size());
        });
    }

    // The current page; its fetchCount() starts anew with each startPage().
    std::shared_ptr<QMSyncFeedPageLookups> page;
    std::shared_ptr<QMCachedJournalsProvider> journals;
    // Keeps the operations alive after the queue has let go of them, so that results can be read
    // once drain() returns. Tests that loop over cases clear the list themselves.
    QList<std::shared_ptr<QMSyncAdvanceOperation>> advances;
    // Stays invalid unless a test sets it, and revisions then carry no edit date.
    QDateTime editDate;
    // The creation date a revision carries, by entry.
    std::map<QString, QDateTime> entryDates;
};

TEST_F(QMSyncFeedPage, one_fetch_answers_the_page_new_and_known_entries_alike)
{
    QMJournal* journal = addJournal();
    // A known entry stands between two new ones, so the one fetch has to answer "not there" for E1
    // and E3 as well as "there" for E2.
    addSyncedEntry(journal, QStringLiteral("E2"));
    startPage({ QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3") });
    enqueueAdvance(QStringLiteral("E1"), 10, QStringLiteral("one"));
    enqueueAdvance(QStringLiteral("E2"), 11, QStringLiteral("two"));
    enqueueAdvance(QStringLiteral("E3"), 12, QStringLiteral("three"));
    host->drain();

    EXPECT_EQ(page->fetchCount(), 1) << "the saves between the advances are the page's own";
    expectOneEntry(QStringLiteral("E1"), QStringLiteral("one"), 10);
    expectOneEntry(QStringLiteral("E2"), QStringLiteral("two"), 11);
    expectOneEntry(QStringLiteral("E3"), QStringLiteral("three"), 12);
    for (const auto& advance : advances)
        EXPECT_EQ(advance->result().local, QMSyncAdvanceOperation::LocalAdvanceResult::updated);
}

TEST_F(QMSyncFeedPage, two_revisions_of_one_new_entry_in_a_page_make_it_once)
{
    // E1 is listed twice, just as a feed page can name it twice. The page's answer for E1 is "not
    // there" when fetched and has to change once the first advance has made the entry.
    const QStringList uuids = { QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E1") };
    // With false, no save operation runs between the advances, so the second revision of E1 has to
    // find the entry without one.
    for (bool withSaves : { true, false }) {
        SCOPED_TRACE(withSaves ? "saved between" : "unsaved between");
        reset();
        addJournal();
        advances.clear();
        startPage(uuids);
        enqueueAdvance(QStringLiteral("E1"), 10, QStringLiteral("first"), withSaves);
        enqueueAdvance(QStringLiteral("E2"), 11, QStringLiteral("other"), withSaves);
        enqueueAdvance(QStringLiteral("E1"), 12, QStringLiteral("second"), withSaves);
        host->drain();

        // The second revision finds the entry the first one made (and what
        // it makes of it is the advance's own affair).
        expectOneEntry(QStringLiteral("E1"));
        expectOneEntry(QStringLiteral("E2"), QStringLiteral("other"), 11);
        ASSERT_EQ(advances.size(), 3);
        EXPECT_EQ(advances.first()->result().local, QMSyncAdvanceOperation::LocalAdvanceResult::updated);
        // Neither the repeated identifier nor the entry made meanwhile may cost a second fetch.
        EXPECT_EQ(page->fetchCount(), 1);
    }
}

TEST_F(QMSyncFeedPage, after_another_operation_ran_between_the_page_answers_are_fetched_again)
{
    struct Case {
        const char* name;
        // Whether E2 is already in the store when the page starts; the operation in between then
        // turns that answer into its opposite.
        bool entryStoredBefore;
        // Runs between the page's first and second advance.
        std::function<void(platform::ManagedObjectContext&)> other;
        // Entries "E2" stored after the page.
        int entriesAfter;
    };
    // The two ways an early answer goes stale: "not there" for an entry that has since been made,
    // which would lead to a second E2, and "there" for one that has since been deleted, which
    // would leave the advance with a dead object.
    const std::vector<Case> cases = {
        { "the entry was made meanwhile", false,
            [](platform::ManagedObjectContext& context) {
                // Builds by hand what addSyncedEntry() makes, because that helper works in the
                // main context and this runs in the sync context it is handed.
                QMJournal* journal = QMJournal::journalWithSyncJournalID(QStringLiteral("J1"), &context);
                QMRemoteJournal* remoteJournal = QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, false);
                ASSERT_TRUE(journal && remoteJournal);
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
                entry->setUuid(QStringLiteral("E2"));
                entry->setJournal(journal);
                entry->setChangeID(QStringLiteral("c-E2"));
                QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context);
                remote->setUuid(QStringLiteral("E2"));
                remote->setJournal(remoteJournal);
                remote->setChangeID(QStringLiteral("c-E2"));
                remote->setRevisionID(5);
                remote->setHeadRevisionID(5);
                entry->setRemoteEntry(remote);
            },
            1 },
        { "the entry was deleted meanwhile", true,
            [](platform::ManagedObjectContext& context) {
                QMEntry* entry = QMEntryQueries::entryForUUID(QStringLiteral("E2"), QStringLiteral("J1"), context);
                ASSERT_NE(entry, nullptr);
                // The remote entry is reached through the entry, so it is looked up and deleted
                // before the entry itself.
                if (QMRemoteEntry* remote = entry->remoteEntry())
                    context.deleteObject(remote);
                context.deleteObject(entry);
            },
            // Deleted here and not yet sent: the server's older revision
            // does not bring it back.
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh store and, below, a fresh page. fetchCount() belongs to the page,
        // so a page kept over both cases would add their fetches together.
        reset();
        advances.clear();
        QMJournal* journal = addJournal();
        if (c.entryStoredBefore)
            addSyncedEntry(journal, QStringLiteral("E2"));
        startPage({ QStringLiteral("E1"), QStringLiteral("E2") });
        enqueueAdvance(QStringLiteral("E1"), 10, QStringLiteral("one"));
        enqueueOther(c.other);
        enqueueAdvance(QStringLiteral("E2"), 11, QStringLiteral("two"));
        host->drain();

        // One fetch for E1 and a second for E2, since an operation that is not the page's own ran
        // between them.
        EXPECT_EQ(page->fetchCount(), 2);
        expectOneEntry(QStringLiteral("E1"), QStringLiteral("one"), 10);
        EXPECT_EQ(storedCount(QMEntry::entityName(), QStringLiteral("E2")), c.entriesAfter);
        // Where E2 was deleted, a count of 0 is not enough: the advance must not claim that it
        // updated something either.
        if (c.entriesAfter == 1)
            expectOneEntry(QStringLiteral("E2"), QStringLiteral("two"), 11);
        else
            EXPECT_NE(advances.last()->result().local, QMSyncAdvanceOperation::LocalAdvanceResult::updated);
    }
}

TEST_F(QMSyncFeedPage, the_page_answers_each_advance_with_the_tombstones_its_own_look_up_would_find)
{
    // Set before any advance is enqueued, since revision() copies it. The tombstones are dated
    // from it: 60 seconds after is 10:01:00 and blocks the entry, 60 seconds before is 09:59:00
    // and gives way to it.
    editDate = QDateTime::fromString(QStringLiteral("2024-03-01T10:00:00.000Z"), Qt::ISODateWithMs);
    struct Case {
        const char* name;
        // Puts the tombstone into "J2" while the revision is for "J1", so that a look-up by
        // identifier alone would wrongly find it.
        bool tombstoneInOtherJournal;
        qint64 deletedSecondsAfterEdit;
        // What the advance of E2 has to report. didNotComplete goes with an entry that is not
        // created.
        QMSyncAdvanceOperation::LocalAdvanceResult local;
        int entriesAfter;
        int tombstonesAfter; // in the tombstone's own journal
    };
    using Local = QMSyncAdvanceOperation::LocalAdvanceResult;
    const std::vector<Case> cases = {
        { "deleted after the edit: it blocks the entry's creation", false, 60, Local::didNotComplete, 0, 1 },
        { "deleted before the edit: the entry comes back, the tombstone goes", false, -60, Local::updated, 1, 0 },
        { "a tombstone of another journal counts for nothing", true, 60, Local::updated, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        advances.clear();
        QMJournal* journal = addJournal();
        QMJournal* tombstoneJournal = c.tombstoneInOtherJournal ? addOtherJournal() : journal;
        // With a negative offset addSecs() goes back in time, so one helper serves both orders of
        // deletion and edit.
        addDeletedEntry(tombstoneJournal, QStringLiteral("E2"), editDate.addSecs(c.deletedSecondsAfterEdit));
        startPage({ QStringLiteral("E1"), QStringLiteral("E2") });
        enqueueAdvance(QStringLiteral("E1"), 10, QStringLiteral("one"));
        // What the page entered for E2, read before the advance asks.
        std::optional<QStringList> entered;
        auto enter = std::make_shared<platform::BlockOperation>();
        // The block gets its own operation as a raw pointer, because a shared pointer held by its
        // own block would keep the operation alive for good. The reference to the local variable
        // holds, since drain() below runs the block before the variable goes out of scope.
        enter->addExecutionBlock([this, &entered, self = enter.get()] {
            host->context().performAndWait([&] {
                // A new cache that has looked up nothing yet, so whatever it holds after
                // enterAnswers() came from the page.
                QMCachedSyncEntitiesProvider cache(
                    QMSyncEntryIdentifier(QStringLiteral("J1"), QStringLiteral("E2")), host->context());
                page->enterAnswers(cache, *self);
                const auto& answer = cache.tombstonesProvider().cache();
                // Leaves the optional unset when the page gave no answer. That differs from an
                // answer of "no tombstones", which gives an empty list and is what the case with
                // the other journal expects.
                if (!answer.isFound())
                    return;
                entered = QStringList();
                for (QMEntryTombstone* tombstone : *answer.value())
                    entered->append(tombstone->journal()->syncJournalID() + u'/' + tombstone->uuid());
            });
        });
        host->syncQueue().addOperation(enter);
        host->drain();

        // Reading the answers for E2 used the fetch made for E1. The reading operation hands
        // itself to enterAnswers() and did not count as a foreign one in between.
        EXPECT_EQ(page->fetchCount(), 1);
        ASSERT_TRUE(entered.has_value()) << "the page gave no answer for the tombstones";
        EXPECT_EQ(*entered, c.tombstoneInOtherJournal ? QStringList() : QStringList { QStringLiteral("J1/E2") });
        // An advance of E2 after the page's answers were taken looks for
        // itself; one with them behaves as the look-up would.
        startPage({ QStringLiteral("E2") });
        // The second page names E2 alone and starts with a fetch count of 0, so the 1 expected
        // below is the fetch for this advance.
        enqueueAdvance(QStringLiteral("E2"), 11, QStringLiteral("two"));
        host->drain();
        EXPECT_EQ(page->fetchCount(), 1);
        EXPECT_EQ(advances.last()->result().local, c.local);
        EXPECT_EQ(storedCount(QMEntry::entityName(), QStringLiteral("E2")), c.entriesAfter);
        // Counted in the journal the tombstone was put in. In the last case it is still there in
        // "J2" although E2 now exists in "J1".
        EXPECT_EQ(storedTombstones(
                      c.tombstoneInOtherJournal ? QStringLiteral("J2") : QStringLiteral("J1"), QStringLiteral("E2")),
            c.tombstonesAfter);
    }
}

TEST_F(QMSyncFeedPage, a_revision_of_an_identity_a_move_left_behind_goes_to_the_moved_entry)
{
    QMJournal* journal = addJournal();
    QMJournal* other = addOtherJournal();
    // E2 of J1 was moved to J2, where it is M2: its tombstone names M2.
    addEntry(other, QStringLiteral("M2"), QStringLiteral("m2"), QStringLiteral("Moved"));
    // For a move, the tombstone's change identifier holds the identifier of the moved entry, here
    // "M2", and it is this value that leads the advance from "J1" to "J2". No deletion date is
    // set.
    QMEntryTombstone* tombstone = QMEntryTombstone::insertInManagedObjectContext(&main());
    tombstone->setJournal(journal);
    tombstone->setUuid(QStringLiteral("E2"));
    tombstone->setChangeID(QStringLiteral("M2"));
    QMTestStore::save(main());

    startPage({ QStringLiteral("E1"), QStringLiteral("E2") });
    enqueueAdvance(QStringLiteral("E1"), 10, QStringLiteral("one"));
    enqueueAdvance(QStringLiteral("E2"), 11, QStringLiteral("two"));
    host->drain();

    // The page's single fetch is enough even though the entry that takes the revision is not among
    // the identifiers the page was given.
    EXPECT_EQ(page->fetchCount(), 1);
    ASSERT_EQ(advances.size(), 2);
    EXPECT_EQ(advances.last()->result().local, QMSyncAdvanceOperation::LocalAdvanceResult::updated);
    // The advance reports the identity it really worked on, journal included, since the caller
    // asked for E2 of "J1".
    EXPECT_EQ(advances.last()->movedEntryID(), QMSyncEntryIdentifier(QStringLiteral("J2"), QStringLiteral("M2")));
    EXPECT_EQ(storedEntryText(QStringLiteral("M2")), QStringLiteral("two"));
    EXPECT_EQ(storedCount(QMEntry::entityName(), QStringLiteral("E2")), 0) << "the old identity stays gone";
    // The tombstone outlasts the revision, unlike that of a deleted entry which a later edit
    // brings back.
    EXPECT_EQ(storedTombstones(QStringLiteral("J1"), QStringLiteral("E2")), 1);
}

TEST_F(QMSyncFeedPage, new_entries_take_up_the_comments_and_visits_their_own_look_ups_would_find)
{
    addJournal();
    const QDateTime base = QDateTime::fromString(QStringLiteral("2024-03-01T10:00:00.000Z"), Qt::ISODateWithMs);
    // Hours count from the base time of 10:00. The context is a parameter because one visit is
    // stored in the main context beforehand and the other in the sync context between the
    // advances.
    const auto addVisit = [&](platform::ManagedObjectContext& context, const QString& uuid, int fromHour, int toHour) {
        QMVisit* visit = QMVisit::insertInManagedObjectContext(&context);
        visit->setUuid(uuid);
        visit->setArrivalDate(base.addSecs(fromHour * 3600));
        visit->setDepartureDate(base.addSecs(toHour * 3600));
        visit->setTimestamp(base.addSecs(fromHour * 3600));
    };
    // The comment names its entry by identifiers alone. It can thus be stored before the entry
    // exists and wait for it.
    const auto addComment = [&](const QString& uuid, const QString& entryID, const QString& journalID, bool deleted) {
        QMEntryComment* comment = QMEntryComment::insertInManagedObjectContext(&main());
        comment->setUuid(uuid);
        comment->setEntryID(entryID);
        comment->setJournalID(journalID);
        if (deleted)
            comment->setDeletionDate(base);
    };
    // From 10:00 to 14:00. E1 at 11:00 lies within it; E2 at 16:00 lies outside this visit and the
    // later one from 20:00 to 22:00; E3 at 21:00 lies within the later one.
    addVisit(main(), QStringLiteral("V-morning"), 0, 4);
    addComment(QStringLiteral("c1"), QStringLiteral("E1"), QStringLiteral("J1"), false);
    addComment(QStringLiteral("c2"), QStringLiteral("E2"), QStringLiteral("J1"), false);
    addComment(QStringLiteral("c3"), QStringLiteral("E2"), QStringLiteral("J1"), false);
    // This comment and the next are decoys for E2: one matches but is deleted, the other has the
    // right entry identifier but belongs to another journal.
    addComment(QStringLiteral("c-deleted"), QStringLiteral("E2"), QStringLiteral("J1"), true);
    addComment(QStringLiteral("c-elsewhere"), QStringLiteral("E2"), QStringLiteral("J2"), false);
    QMTestStore::save(main());
    // Has to be filled before the advances are enqueued, because revision() looks the dates up at
    // that moment.
    entryDates = { { QStringLiteral("E1"), base.addSecs(3600) }, { QStringLiteral("E2"), base.addSecs(6 * 3600) },
        { QStringLiteral("E3"), base.addSecs(11 * 3600) } };

    startPage({ QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3") });
    enqueueAdvance(QStringLiteral("E1"), 10, QStringLiteral("one"));
    enqueueAdvance(QStringLiteral("E2"), 11, QStringLiteral("two"));
    // A visit recorded between the advances: the page reads the visits again.
    enqueueOther([&](platform::ManagedObjectContext& context) { addVisit(context, QStringLiteral("V-late"), 10, 12); });
    enqueueAdvance(QStringLiteral("E3"), 12, QStringLiteral("three"));
    host->drain();

    // The first fetch serves E1 and E2. The visit stored in between forces the second, without
    // which E3 would be left without "V-late".
    EXPECT_EQ(page->fetchCount(), 2);
    const struct {
        const char* uuid;
        const char* visit;
        QStringList comments;
    } expected[] = {
        { "E1", "V-morning", { QStringLiteral("c1") } },
        { "E2", "none", { QStringLiteral("c2"), QStringLiteral("c3") } },
        { "E3", "V-late", {} },
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.uuid);
        const QString uuid = QString::fromLatin1(e.uuid);
        expectOneEntry(uuid);
        const auto [visit, comments] = readStore([&](platform::ManagedObjectContext& context) {
            QMEntry* entry = QMEntryQueries::entryForUUID(uuid, context);
            // The marker tells a missing entry from an entry without a visit, which gives "none".
            std::pair<QString, QStringList> found { QStringLiteral("<no entry>"), {} };
            if (!entry)
                return found;
            found.first = entry->visit() ? entry->visit()->uuid() : QStringLiteral("none");
            for (QMEntryComment* comment : entry->comments())
                found.second.append(comment->uuid());
            // Sorted so that the comparison does not depend on the order in which the relationship
            // hands out the comments.
            std::sort(found.second.begin(), found.second.end());
            return found;
        });
        EXPECT_EQ(visit, QString::fromLatin1(e.visit));
        EXPECT_EQ(comments, e.comments);
    }
}

TEST_F(QMSyncFeedPage, an_advance_run_outside_a_queue_looks_for_itself)
{
    addJournal();
    startPage({ QStringLiteral("E1") });
    // Built by hand and not with enqueueAdvance(), which would put it on the sync queue.
    auto advance = std::make_shared<QMSyncAdvanceOperation>(host->context(),
        revision(QStringLiteral("E1"), 10, QStringLiteral("one")), QStringLiteral("J1"), QStringLiteral("E1"),
        QMSyncAdvanceOperation::Source::feed(), journals);
    advance->setFeedPageLookups(page);
    // Started directly on the test's thread. With no queue there is no order of operations by
    // which the page could tell whether its answers still hold, so the advance does its own
    // look-ups and the page's fetch count stays 0.
    advance->start();
    host->drain();
    EXPECT_EQ(page->fetchCount(), 0);
    expectOneEntry(QStringLiteral("E1"), QStringLiteral("one"), 10);
}

} // namespace
} // namespace engine_test
