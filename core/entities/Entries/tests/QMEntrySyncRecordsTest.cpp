// Lookups over the entry sync records: remote entries and their duplicates,
// remote media and the upload grace period, entry tombstones and entry
// references.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Entries/Entry/QMEntryReference.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::ManagedObjectContext;

namespace {

// Exercises the lookups on the sync records, each test in its own store: remote entries by uuid
// and journal, remote media by upload state and identifier, tombstones by entry and journal, and
// references by linked entry. The helpers insert linked records into the caller's context and
// leave saving to the test. Time-dependent queries receive a fixed `now`, so their results do not
// shift with the clock. Where a query may answer in any order, momentIDs() sorts before comparing.
QMRemoteJournal* remoteJournal(ManagedObjectContext& context, const QString& journalID)
{
    QMRemoteJournal* journal = QMRemoteJournal::insertInManagedObjectContext(&context);
    journal->setJournalID(journalID);
    return journal;
}

// The journal identifier that lookups ask for sits on the linked QMRemoteJournal, so a record is
// found by its own uuid together with its journal's ID. Nothing here prevents a second record with
// the same pair, which the duplicate test uses.
QMRemoteEntry* remoteEntry(ManagedObjectContext& context, QMRemoteJournal* journal, const QString& uuid)
{
    QMRemoteEntry* entry = QMRemoteEntry::insertInManagedObjectContext(&context);
    entry->setUuid(uuid);
    entry->setJournal(journal);
    return entry;
}

// Leaves the upload date and file hash unset, so a new moment starts as never uploaded and without
// a file. Pass a null QString to get a record without a type.
QMRemoteMoment* newRemoteMoment(ManagedObjectContext& context, QMRemoteEntry* entry, const QString& momentID,
    const QString& type = QStringLiteral("photo"))
{
    QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
    moment->setMomentID(momentID);
    moment->setMomentType(type);
    moment->setEntry(entry);
    return moment;
}

// Sorted, so expected lists have to be written alphabetically, whatever order the query returned.
QStringList momentIDs(const QList<QMRemoteMoment*>& moments)
{
    QStringList ids;
    for (QMRemoteMoment* moment : moments)
        ids.append(moment->momentID());
    ids.sort();
    return ids;
}

// Counts all records of the entity, since the request has no predicate. A failed count gives -1,
// which no real count can equal, so the caller's comparison fails as well.
qint64 countOfEntity(ManagedObjectContext& context, const QString& entityName)
{
    platform::FetchRequest request;
    request.entityName = entityName;
    QMResult<qint64> count = context.countForFetchRequest(request);
    EXPECT_TRUE(count.ok());
    return count.valueOr(-1);
}

} // namespace

TEST(QMRemoteEntry, lookup_matches_both_the_entry_and_the_journal_identifier)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMRemoteJournal* first = remoteJournal(context, QStringLiteral("J1"));
    QMRemoteJournal* second = remoteJournal(context, QStringLiteral("J2"));
    // Both records carry the uuid E1 and differ only in their journal; a lookup by uuid alone
    // could not tell them apart.
    QMRemoteEntry* inFirst = remoteEntry(context, first, QStringLiteral("E1"));
    QMRemoteEntry* inSecond = remoteEntry(context, second, QStringLiteral("E1"));
    QMTestStore::save(context);

    EXPECT_EQ(QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QStringLiteral("J1"), context), inFirst);
    EXPECT_EQ(QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QStringLiteral("J2"), context), inSecond);
    // Each of the last two lookups gets one half of the pair wrong: an unknown entry in a known
    // journal, then a known entry in an unknown journal.
    EXPECT_EQ(QMRemoteEntry::entryWithUUID(QStringLiteral("E2"), QStringLiteral("J1"), context), nullptr);
    EXPECT_EQ(QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QStringLiteral("J3"), context), nullptr);
}

TEST(QMRemoteEntry, lookup_deletes_duplicates_in_the_context_and_keeps_one)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMRemoteJournal* journal = remoteJournal(context, QStringLiteral("J1"));
    remoteEntry(context, journal, QStringLiteral("E1"));
    remoteEntry(context, journal, QStringLiteral("E1"));
    remoteEntry(context, journal, QStringLiteral("E1"));
    QMTestStore::save(context);

    // The lookup has a side effect: of the three matching records it returns one and marks the
    // other two deleted in this context. Which one survives is not fixed here, so the checks go by
    // the returned pointer.
    QMRemoteEntry* kept = QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QStringLiteral("J1"), context);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_EQ(context.deletedObjects().size(), 2);
    EXPECT_FALSE(context.deletedObjects().contains(kept));
    // Not saved by the lookup; the caller's save removes them.
    auto other = store.newPrivateContext();
    // A separate context reads what is in the store, where all three records still exist. Its work
    // has to run inside performAndWait, as it is a private context.
    other->performAndWait([&] { EXPECT_EQ(countOfEntity(*other, QMRemoteEntry::entityName()), 3); });
    QMTestStore::save(context);
    EXPECT_EQ(countOfEntity(context, QMRemoteEntry::entityName()), 1);
    // With the duplicates gone, a repeated lookup returns the same record.
    EXPECT_EQ(QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QStringLiteral("J1"), context), kept);
}

TEST(QMRemoteEntry, lookup_without_identifiers_answers_nothing)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // This record has neither a uuid nor a journal ID, so comparing null with null would find it.
    // The lookup has to answer null as soon as either identifier is missing.
    remoteEntry(context, remoteJournal(context, QString()), QString());
    EXPECT_EQ(QMRemoteEntry::entryWithUUID(QString(), QStringLiteral("J1"), context), nullptr);
    EXPECT_EQ(QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QString(), context), nullptr);
    EXPECT_EQ(QMRemoteEntry::entryWithUUID(QString(), QString(), context), nullptr);
}

TEST(QMRemoteMoment, promised_media_respect_the_upload_grace_period)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMRemoteJournal* journal = remoteJournal(context, QStringLiteral("J1"));
    QMRemoteEntry* entry = remoteEntry(context, journal, QStringLiteral("E1"));
    QMRemoteEntry* otherEntry
        = remoteEntry(context, remoteJournal(context, QStringLiteral("J2")), QStringLiteral("E2"));
    // Years before the wall clock: the queries go by the time they are given.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

    // An empty uploadedMinutesAgo means no upload date is set, and a null fileMD5 means the file
    // has not arrived.
    struct Case {
        const char* momentID;
        QMRemoteEntry* entry;
        std::optional<qint64> uploadedMinutesAgo;
        const char* fileMD5;
    };
    // 29 and 31 minutes lie on either side of the 30-minute grace period. The has-file rows show
    // that a file hash rules a moment out whatever its upload date, and the rows of otherEntry, in
    // journal J2, serve the checks that narrow by entry or journal.
    const QList<Case> cases {
        { "never-uploaded", entry, std::nullopt, nullptr },
        { "uploaded-29-min", entry, 29, nullptr },
        { "uploaded-31-min", entry, 31, nullptr },
        { "uploaded-a-day", entry, 24 * 60, nullptr },
        { "has-file", entry, std::nullopt, "abc" },
        { "has-file-old-upload", entry, 31, "abc" },
        { "other-never-uploaded", otherEntry, std::nullopt, nullptr },
        { "other-uploaded-31-min", otherEntry, 31, nullptr },
    };
    // Setters are called only for values the case gives, so the rest stay truly unset. An upload
    // 31 minutes ago becomes now minus 1860 seconds.
    for (const Case& c : cases) {
        QMRemoteMoment* moment = newRemoteMoment(context, c.entry, QString::fromLatin1(c.momentID));
        if (c.uploadedMinutesAgo)
            moment->setLastUploadDate(now.addSecs(-60 * *c.uploadedMinutesAgo));
        if (c.fileMD5)
            moment->setFileMD5(QString::fromLatin1(c.fileMD5));
    }
    QMTestStore::save(context);

    // Promised means no file yet, and either never uploaded or uploaded before the grace period.
    // uploaded-29-min is left out because its file may still be on the way.
    EXPECT_EQ(momentIDs(QMRemoteMoment::promisedRemoteMomentsInContext(context, now)),
        (QStringList {
            "never-uploaded", "other-never-uploaded", "other-uploaded-31-min", "uploaded-31-min", "uploaded-a-day" }));
    // Requires an upload date older than the grace period, so the two never-uploaded moments drop
    // out of the list above.
    EXPECT_EQ(momentIDs(QMRemoteMoment::promisedRemoteMomentsThatWereUploadedAWhileAgoInContext(context, now)),
        (QStringList { "other-uploaded-31-min", "uploaded-31-min", "uploaded-a-day" }));
    // The same rule as the first query, limited to the entries named: E2 keeps its never-uploaded
    // and its 31-minute moment.
    EXPECT_EQ(
        momentIDs(QMRemoteMoment::promisedRemoteMomentsInContextForEntryIDs(context, { QStringLiteral("E2") }, now)),
        (QStringList { "other-never-uploaded", "other-uploaded-31-min" }));
    // An empty list of entry IDs selects nothing; it does not mean all entries.
    EXPECT_EQ(momentIDs(QMRemoteMoment::promisedRemoteMomentsInContextForEntryIDs(context, {}, now)), QStringList {});
    // An hour on, the 29-minute-old uploads are past their grace too.
    EXPECT_EQ(
        momentIDs(QMRemoteMoment::promisedRemoteMomentsThatWereUploadedAWhileAgoInContext(context, now.addSecs(3600))),
        (QStringList { "other-uploaded-31-min", "uploaded-29-min", "uploaded-31-min", "uploaded-a-day" }));
    // No grace period here: any upload date leaves a medium out.
    EXPECT_EQ(momentIDs(QMRemoteMoment::promisedRemoteMomentsInContextForJournalSyncID(context, QStringLiteral("J1"))),
        QStringList { "never-uploaded" });
}

TEST(QMRemoteMoment, was_uploaded_recently_only_within_thirty_minutes)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    struct Case {
        std::optional<qint64> minutesAgo;
        bool recent;
    };
    // The row with -5 puts the upload date five minutes after `now`, which still counts as recent:
    // the check has a lower bound on the date but no upper one. A moment without an upload date is
    // not recent.
    for (const Case& c :
        QList<Case> { { std::nullopt, false }, { 1, true }, { 29, true }, { 31, false }, { -5, true } }) {
        // wasUploadedRecently() reads the object itself, so these moments need neither an entry
        // nor a save.
        QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
        if (c.minutesAgo)
            moment->setLastUploadDate(now.addSecs(-60 * *c.minutesAgo));
        EXPECT_EQ(moment->wasUploadedRecently(now), c.recent) << (c.minutesAgo ? *c.minutesAgo : -1);
    }
    // The cutoff is 1800 seconds before the given time, the same boundary the table straddles.
    EXPECT_EQ(QMRemoteMoment::uploadDateForServerGracePeriod(now), now.addSecs(-30 * 60));
}

TEST(QMRemoteMoment, identifier_lookups_narrow_by_entry_and_type)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMRemoteJournal* journal = remoteJournal(context, QStringLiteral("J1"));
    QMRemoteEntry* e1 = remoteEntry(context, journal, QStringLiteral("E1"));
    QMRemoteEntry* e2 = remoteEntry(context, journal, QStringLiteral("E2"));
    // Two moments share the identifier M1, in different entries and with different types, so each
    // lookup below has to narrow correctly to reach the expected one.
    QMRemoteMoment* photoInE1 = newRemoteMoment(context, e1, QStringLiteral("M1"), QStringLiteral("photo"));
    QMRemoteMoment* untypedInE2 = newRemoteMoment(context, e2, QStringLiteral("M1"), QString());
    QMTestStore::save(context);

    // The identifier alone is ambiguous here and the lookup promises no particular record, so
    // either is accepted.
    const QMRemoteMoment* any = QMRemoteMoment::remoteMomentWithIdentifier(QStringLiteral("M1"), context);
    EXPECT_TRUE(any == photoInE1 || any == untypedInE2);
    EXPECT_EQ(QMRemoteMoment::remoteMomentWithIdentifier(QStringLiteral("M9"), context), nullptr);

    // The type has three states: std::nullopt leaves it out of the search, a null QString asks for
    // a record without a type, and a text asks for that type.
    struct Case {
        QString entryID;
        std::optional<QString> type;
        QMRemoteMoment* expected;
    };
    const QList<Case> cases {
        { QStringLiteral("E1"), std::nullopt, photoInE1 },
        { QStringLiteral("E2"), std::nullopt, untypedInE2 },
        { QStringLiteral("E3"), std::nullopt, nullptr },
        { QStringLiteral("E1"), QStringLiteral("photo"), photoInE1 },
        { QStringLiteral("E1"), QStringLiteral("video"), nullptr },
        // A missing type matches only a record without type.
        { QStringLiteral("E1"), QString(), nullptr },
        { QStringLiteral("E2"), QString(), untypedInE2 },
        { QStringLiteral("E2"), QStringLiteral("photo"), nullptr },
    };
    for (const Case& c : cases) {
        // The overloads differ in whether the type takes part. Passing a null QString in place of
        // std::nullopt would turn \"any type\" into \"no type\", and E1 would find nothing instead
        // of its photo.
        QMRemoteMoment* found = c.type
            ? QMRemoteMoment::remoteMomentWithIdentifier(QStringLiteral("M1"), c.entryID, *c.type, context)
            : QMRemoteMoment::remoteMomentWithIdentifier(QStringLiteral("M1"), c.entryID, context);
        EXPECT_EQ(found, c.expected) << c.entryID.toStdString() << " " << (c.type ? c.type->toStdString() : "-");
    }
}

TEST(QMEntryTombstone, lookup_by_entry_and_journal_sync_identifier)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* synced = QMJournal::insertInManagedObjectContext(&context);
    // Tombstones hang on a QMJournal, not on a QMRemoteJournal, so the lookup compares the
    // journal's syncJournalID.
    synced->setSyncJournalID(QStringLiteral("S1"));
    QMJournal* other = QMJournal::insertInManagedObjectContext(&context);
    other->setSyncJournalID(QStringLiteral("S2"));
    QMEntryTombstone* tombstone = QMEntryTombstone::insertInManagedObjectContext(&context);
    tombstone->setUuid(QStringLiteral("E1"));
    tombstone->setJournal(synced);
    QMEntryTombstone* elsewhere = QMEntryTombstone::insertInManagedObjectContext(&context);
    elsewhere->setUuid(QStringLiteral("E2"));
    elsewhere->setJournal(other);
    QMTestStore::save(context);

    // The answer is a list, so several tombstones for one entry are possible.
    EXPECT_EQ(QMEntryTombstone::tombstonesForUUID(QStringLiteral("E1"), QStringLiteral("S1"), context),
        QList<QMEntryTombstone*> { tombstone });
    // S2 is a real journal with a tombstone of its own, for E2. Finding nothing shows that the
    // entry and the journal must match on the same tombstone.
    EXPECT_TRUE(QMEntryTombstone::tombstonesForUUID(QStringLiteral("E1"), QStringLiteral("S2"), context).isEmpty());
    EXPECT_TRUE(QMEntryTombstone::tombstonesForUUID(QStringLiteral("E3"), QStringLiteral("S1"), context).isEmpty());
}

TEST(QMEntryReference, references_are_found_by_the_linked_entry_identifier)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMEntry* linked = QMEntry::insertInManagedObjectContext(&context);
    linked->setUuid(QStringLiteral("AAAA"));
    // The uuid is cleared on purpose, to see what a search for an entry without an identifier
    // finds.
    QMEntry* withoutID = QMEntry::insertInManagedObjectContext(&context);
    withoutID->setUuid(QString());

    // The reference stores only the identifier of the entry it points to. Its referencingEntry
    // stays null until a caller sets it.
    QMEntryReference* toLinked = QMEntryReference::insertReferenceToEntryID(QStringLiteral("AAAA"), context);
    ASSERT_NE(toLinked, nullptr);
    EXPECT_EQ(toLinked->entryID(), QStringLiteral("AAAA"));
    EXPECT_EQ(toLinked->referencingEntry(), nullptr);
    // No entry has the uuid BBBB yet; a reference can be inserted before its target exists.
    QMEntryReference* toOther = QMEntryReference::insertReferenceToEntryID(QStringLiteral("BBBB"), context);
    QMEntryReference* unset = QMEntryReference::insertReferenceToEntryID(QString(), context);
    QMTestStore::save(context);

    EXPECT_EQ(QMEntryReference::referencesToEntry(linked, context), QList<QMEntryReference*> { toLinked });
    // A null uuid matches a reference whose identifier is null, whereas
    // QMRemoteEntry::entryWithUUID answers nothing for missing identifiers.
    EXPECT_EQ(QMEntryReference::referencesToEntry(withoutID, context), QList<QMEntryReference*> { unset });
    // References are matched by the entry's current uuid, not by a fixed link. After the change,
    // without a save, the same entry object finds toOther and no longer toLinked.
    linked->setUuid(QStringLiteral("BBBB"));
    EXPECT_EQ(QMEntryReference::referencesToEntry(linked, context), QList<QMEntryReference*> { toOther });
}
