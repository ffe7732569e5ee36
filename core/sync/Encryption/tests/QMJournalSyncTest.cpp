// The journal's save-time bookkeeping: modification stamps, deletion
// records, key removal and the auxiliary identity.

#include "core/entities/Journals/QMJournal.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerObjC.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/entities/Users/QMUser.h"
#include "core/foundation/Text/QMStringTransforms.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using platform::ManagedObjectContext;

namespace {

// Saves before returning, because a journal that was never saved gets no deletion record. Leaving
// out the sync identifier gives a journal that was never uploaded.
QMJournal* savedJournal(ManagedObjectContext& context, const QString& name, const QString& syncJournalID = {})
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(name);
    journal->setSyncJournalID(syncJournalID);
    QMTestStore::save(context);
    return journal;
}

// Does not save, so a test can add several entries and save them together.
QMEntry* entryIn(ManagedObjectContext& context, QMJournal* journal, const QDateTime& created)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    entry->setCreationDate(created);
    return entry;
}

QStringList tombstoneIDs(ManagedObjectContext& context)
{
    platform::FetchRequest request = QMJournalTombstone::fetchRequest();
    QStringList ids;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    // A failed fetch is reported here; without this check it could pass for "no tombstones", which
    // several tests expect.
    EXPECT_TRUE(result.ok());
    for (platform::ManagedObject* object : result->objects)
        ids.append(static_cast<QMJournalTombstone*>(object)->syncJournalID());
    // The fetch sets no order, so the identifiers are sorted to make the lists comparable.
    ids.sort();
    return ids;
}

// The tests look only at which files remain, so the content is arbitrary.
void writeKeyFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("key");
}

} // namespace

TEST(QMJournalSync, synced_settings_stamp_the_modification_date_in_ordinary_contexts_only)
{
    struct Case {
        const char* label;
        bool automated;
        std::function<void(QMJournal*)> change;
        bool stamped;
    };
    // A date long past cannot be confused with a stamp made during the test.
    const QDateTime explicitStamp = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    const QList<Case> cases {
        { "description", false, [](QMJournal* j) { j->setJournalDescription(QStringLiteral("new")); }, true },
        { "description, automated", true, [](QMJournal* j) { j->setJournalDescription(QStringLiteral("new")); },
            false },
        { "sort mode", false, [](QMJournal* j) { j->setSortMode(QStringLiteral("editDate")); }, true },
        { "unsynced attribute", false, [](QMJournal* j) { j->setSyncUploadBaseUrl(QStringLiteral("https://x")); },
            false },
        { "explicit stamp", false,
            [&](QMJournal* j) {
                // Changes a setting and the stamp within one save, so the save meets both and has
                // to leave the caller's date alone instead of putting the current time over it.
                j->setConcealValue(true);
                j->setDirtyModificationDate(explicitStamp);
            },
            false },
    };
    for (const Case& c : cases) {
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        // The journal is created as an automated change, so the setup leaves no stamp, which the
        // assertion below confirms. Only then does the context take the mode of the case;
        // otherwise a stamp from the setup could pass for one from the change.
        setMakesAutomatedChanges(context, true);
        QMJournal* journal = savedJournal(context, QStringLiteral("Work"), QStringLiteral("S"));
        ASSERT_FALSE(journal->dirtyModificationDate().isValid()) << c.label;
        setMakesAutomatedChanges(context, c.automated);

        c.change(journal);
        // One second of slack lets a stamp pass whose fraction of a second has been dropped.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        QMTestStore::save(context);
        // The explicit case is marked as not stamped because the save adds nothing, but its date
        // is still valid, so it is compared by value and not expected to be missing.
        if (c.stamped)
            EXPECT_GE(journal->dirtyModificationDate(), before) << c.label;
        else if (QByteArray(c.label) == "explicit stamp")
            EXPECT_EQ(journal->dirtyModificationDate(), explicitStamp) << c.label;
        else
            EXPECT_FALSE(journal->dirtyModificationDate().isValid()) << c.label;
    }
}

TEST(QMJournalSync, deletion_records_only_for_uploaded_visible_journals_of_the_user)
{
    struct Case {
        const char* label;
        QString syncJournalID;
        QString ownerID;
        bool hidden;
        bool automated;
        bool tombstone;
        // Has a default so that only the last row needs to name it.
        bool optedOut = false; // in the store's sync-settings record only
    };
    // Each row that expects no tombstone differs in one condition from "uploaded, no owner", which
    // expects one, so a failure points at the condition that was missed. An absent owner counts as
    // the user's own journal.
    const QList<Case> cases {
        { "never uploaded", QString(), QString(), false, false, false },
        { "uploaded, no owner", QStringLiteral("J1"), QString(), false, false, true },
        { "uploaded, own", QStringLiteral("J1"), QStringLiteral("me"), false, false, true },
        { "uploaded, other owner", QStringLiteral("J1"), QStringLiteral("someone"), false, false, false },
        { "hidden", QStringLiteral("J1"), QString(), true, false, false },
        { "automated context", QStringLiteral("J1"), QString(), false, true, false },
        { "opted out of sync", QStringLiteral("J1"), QString(), false, false, false, true },
    };
    for (const Case& c : cases) {
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        QMUser* user = QMUser::insertInManagedObjectContext(&context);
        // Gives the store a current user, against whom the rows with an owner are judged: "me"
        // matches and "someone" does not.
        user->setUserID(QStringLiteral("me"));
        QMJournal* journal = savedJournal(context, QStringLiteral("Work"), c.syncJournalID);
        journal->setOwnerID(c.ownerID);
        journal->setHiddenValue(c.hidden);
        QMSyncSettings::cached(context)->setUserHasOptedOutOfSyncValue(c.optedOut);
        QMTestStore::save(context);

        // Set after the setup has been saved, so the mode covers just the deletion and its save.
        setMakesAutomatedChanges(context, c.automated);
        context.deleteObject(journal);
        QMTestStore::save(context);
        EXPECT_EQ(tombstoneIDs(context), c.tombstone ? QStringList { c.syncJournalID } : QStringList {}) << c.label;
    }
}

TEST(QMJournalSync, an_unsaved_journal_or_an_existing_tombstone_adds_none)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* unsaved = QMJournal::insertInManagedObjectContext(&context);
    // The journal does carry a sync identifier, so being unsaved is the one thing that keeps the
    // tombstone away.
    unsaved->setSyncJournalID(QStringLiteral("J1"));
    unsaved->createJournalTombstone();
    EXPECT_TRUE(tombstoneIDs(context).isEmpty());

    QMJournal* saved = savedJournal(context, QStringLiteral("Saved"), QStringLiteral("J2"));
    saved->createJournalTombstone();
    // The second call has to find the tombstone of the first and add none, so a repeated deletion
    // step does no harm.
    saved->createJournalTombstone();
    EXPECT_EQ(tombstoneIDs(context), QStringList { QStringLiteral("J2") });
}

TEST(QMJournalSync, deleting_an_uploaded_journal_removes_only_its_key_files)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("journal-keys"));
    // The key folder is a static setting, so it is pointed at a scratch folder here and set back
    // once the deletion has been saved.
    CryptoKeyManagerObjC::setKeyStoreFolder(folder);
    // The first two names belong to J1 and have to go. J10 starts with the same characters, so the
    // closing bracket must be part of the match, and the last file carries the same identifier for
    // a user instead of a journal.
    const QStringList files { QStringLiteral("Quillmark Journal(J1)-aa.qmkeystorage"),
        QStringLiteral("Quillmark Journal(J1)-bb.qmkeystorage"),
        QStringLiteral("Quillmark Journal(J10)-aa.qmkeystorage"),
        QStringLiteral("Quillmark User(J1)-aa.qmkeystorage") };
    for (const QString& name : files)
        writeKeyFile(QDir(folder).filePath(name));

    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = savedJournal(context, QStringLiteral("Work"), QStringLiteral("J1"));
    // Under another owner the deletion leaves no tombstone, yet the key files still go: the two
    // effects are decided separately.
    journal->setOwnerID(QStringLiteral("someone else"));
    QMTestStore::save(context);
    context.deleteObject(journal);
    QMTestStore::save(context);
    CryptoKeyManagerObjC::setKeyStoreFolder(QString());

    // Listed by name, so the order of the two remaining files is fixed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
        (QStringList { QStringLiteral("Quillmark Journal(J10)-aa.qmkeystorage"),
            QStringLiteral("Quillmark User(J1)-aa.qmkeystorage") }));
    EXPECT_TRUE(tombstoneIDs(context).isEmpty()) << "another user's journal leaves no tombstone";
}

TEST(QMJournalSync, a_path_like_identifier_never_reaches_outside_the_key_folder)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("journal-keys-escape"));
    QDir(root).mkdir(QStringLiteral("keys"));
    writeKeyFile(QDir(root).filePath(QStringLiteral("victim")));
    // The key folder is a subfolder and the file sits beside it, so "../victim" taken as a path
    // from there would name exactly that file.
    CryptoKeyManagerObjC::setKeyStoreFolder(QDir(root).filePath(QStringLiteral("keys")));
    CryptoKeyManagerObjC::deleteKeysForJournalID(QStringLiteral("../victim"));
    CryptoKeyManagerObjC::setKeyStoreFolder(QString());
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("victim"))));
}

TEST(QMJournalSync, deterministic_auxiliary_identity_refuses_a_value_held_by_another_journal)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* first = QMJournal::insertInManagedObjectContext(&context);
    first->setName(QStringLiteral("Work"));
    // The identity is built from name and colour, so giving both journals "Work" and 255 makes
    // them want the same value.
    first->setColorHexValue(255);
    QMJournal* second = QMJournal::insertInManagedObjectContext(&context);
    second->setName(QStringLiteral("Work"));
    second->setColorHexValue(255);

    const QString expected = sha1Hash(QStringLiteral("Work-255"));
    // valueOr({}) turns an error into an empty text. Checking for the 40 hex digits of a SHA-1
    // makes sure that such an empty text cannot match.
    ASSERT_EQ(expected.size(), 40);
    EXPECT_EQ(first->bestDeterministicUUIDForAuxiliarySync().valueOr({}), expected);

    // The first journal to ask gets the value, and it also becomes its global identifier.
    // Assigning again must not count the journal itself as the other holder.
    ASSERT_TRUE(first->assignUUIDForAuxiliarySync().ok());
    EXPECT_EQ(first->uuidForAuxiliarySync(), expected);
    EXPECT_EQ(first->globalIdentifier(), expected);
    EXPECT_TRUE(first->assignUUIDForAuxiliarySync().ok()) << "assigning the value it holds is a no-op";

    const QMStatus refused = second->assignUUIDForAuxiliarySync();
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is(QMErrorDomain, QMJournalAuxiliaryUUIDTakenError));
    // The error names the journal that was refused and not the one that holds the value.
    EXPECT_EQ(refused.error().userInfo().value(QMJournalAuxErrorKey).value<platform::ManagedObjectID>(),
        platform::ManagedObjectID(second->objectID()));
    // A refused assignment leaves the field empty, so no half-made identity is saved later.
    EXPECT_TRUE(second->uuidForAuxiliarySync().isEmpty());

    // A new colour gives the new text "Work-0" and so a free value; the refusal is not permanent.
    second->setColorHexValue(0);
    EXPECT_TRUE(second->assignUUIDForAuxiliarySync().ok());
    EXPECT_EQ(second->uuidForAuxiliarySync(), sha1Hash(QStringLiteral("Work-0")));
}

TEST(QMJournalSync, entry_based_identity_uses_the_journals_own_oldest_entry)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = savedJournal(context, QStringLiteral("Mine"));
    QMJournal* other = savedJournal(context, QStringLiteral("Other"));

    // Without entries there is nothing to derive from, and both the query and the assignment
    // report an error instead of inventing a value.
    const QMResult<QString> none = journal->entryBasedUUIDForAuxiliarySync();
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().is(QMErrorDomain, QMJournalNoEntriesForAuxiliaryUUIDError));
    EXPECT_EQ(
        none.error().localizedDescription(), QStringLiteral("entryBasedUUID not available, there are no entries"));
    EXPECT_FALSE(journal->assignEntryBasedUUIDForAuxiliarySync().ok());

    // The store's earliest entry belongs to another journal.
    entryIn(context, other, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // The newer entry is inserted before the older one, so picking the first inserted would give
    // the wrong answer. The 2001 entry is older still but belongs to the other journal and must
    // not count.
    QMEntry* newer = entryIn(context, journal, QDateTime(QDate(2020, 6, 1), QTime(0, 0), Qt::UTC));
    QMEntry* oldest = entryIn(context, journal, QDateTime(QDate(2010, 6, 1), QTime(0, 0), Qt::UTC));
    QMTestStore::save(context);
    // The identity is a hash over the entry's uuid. An empty or shared uuid would let the last
    // check pass for the wrong entry.
    ASSERT_FALSE(oldest->uuid().isEmpty());
    ASSERT_NE(newer->uuid(), oldest->uuid());

    const QMResult<QMEntry*> found = journal->oldestEntry();
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(*found, oldest);
    ASSERT_TRUE(journal->assignEntryBasedUUIDForAuxiliarySync().ok());
    // The prefix is part of the hashed text, so the identity differs from a plain hash of the
    // entry's uuid.
    EXPECT_EQ(journal->uuidForAuxiliarySync(), sha1Hash(QStringLiteral("journal-") + oldest->uuid()));
}

TEST(QMJournalSync, ensure_auxiliary_identities_fills_gaps_keeps_used_values_and_saves)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // The three journals cover the rule between them: one without a value gets one, one with a
    // value and an entry keeps it, and one with a value but no entries has it computed again.
    QMJournal* blank = savedJournal(context, QStringLiteral("Blank"));
    QMJournal* used = savedJournal(context, QStringLiteral("Used"));
    // Neither "kept" nor "stale" is a hash, so a recomputed value cannot be mistaken for either of
    // them.
    used->setUuidForAuxiliarySync(QStringLiteral("kept"));
    entryIn(context, used, QDateTime::currentDateTimeUtc());
    QMJournal* emptyWithValue = savedJournal(context, QStringLiteral("Empty"));
    emptyWithValue->setUuidForAuxiliarySync(QStringLiteral("stale"));
    QMTestStore::save(context);

    ASSERT_TRUE(QMJournal::ensureAuxiliaryUUIDsInContext(context).ok());
    // The method saves the context itself, so the caller has no changes left to write.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(blank->uuidForAuxiliarySync(), blank->bestDeterministicUUIDForAuxiliarySync().valueOr({}));
    EXPECT_EQ(used->uuidForAuxiliarySync(), QStringLiteral("kept"));
    EXPECT_EQ(
        emptyWithValue->uuidForAuxiliarySync(), emptyWithValue->bestDeterministicUUIDForAuxiliarySync().valueOr({}));
}

TEST(QMJournalSync, ensure_auxiliary_identities_stops_at_a_taken_value)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // Name and colour match, so both journals derive their identity from "Twin-1". Whichever comes
    // first takes it, and the other meets a value already in use.
    savedJournal(context, QStringLiteral("Twin"))->setColorHexValue(1);
    savedJournal(context, QStringLiteral("Twin"))->setColorHexValue(1);
    QMTestStore::save(context);

    const QMStatus status = QMJournal::ensureAuxiliaryUUIDsInContext(context);
    // The conflict reaches the caller as a failed status with the same code as a single
    // assignment; it is neither skipped nor settled with another value.
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code(), QMJournalAuxiliaryUUIDTakenError);
}

TEST(QMJournalSync, recreation_on_the_server_forgets_the_server_identity)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = savedJournal(context, QStringLiteral("Work"), QStringLiteral("J9"));
    QMEntry* entry = entryIn(context, journal, QDateTime::currentDateTimeUtc());
    QMTestStore::save(context);
    // Remembered before the call because the entry object stays the same and only its uuid is
    // replaced.
    const QString oldEntryID = entry->uuid();

    // The tombstone needs the old identifier J9, so it has to be made before the journal's
    // identifier is cleared. Afterwards the journal looks as if it had never been uploaded, and
    // its entry has a new uuid, so it no longer goes by its old one.
    journal->markForDeletionAndRecreationOnServer();
    EXPECT_TRUE(journal->syncJournalID().isEmpty());
    EXPECT_EQ(tombstoneIDs(context), QStringList { QStringLiteral("J9") });
    EXPECT_NE(entry->uuid(), oldEntryID);
}
