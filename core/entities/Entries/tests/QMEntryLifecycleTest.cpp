// An entry's birth, its save rules (change identifier, modified date,
// feature flags), tombstones, journal moves and duplicate repair.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntryFeatureFlags.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMEntryNotificationNames.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Tags/QMTag.h"
#include "core/model/Transformers/QMCreator.h"
#include "core/entities/Users/QMUser.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>

#include <ctime>
#include <functional>

using platform::ManagedObjectContext;

namespace {

// Follows an entry from its insertion to its deletion and checks what is set for it along the way:
// identifiers, dates, flags, journal, time zone and tombstones. Most tests take a stored entry
// with this fixed old modified date, make one kind of edit, save, and compare the new values with
// those noted before. Edits come either from the main context, as the user's, or from a private
// context marked as making automated changes, and the save rules differ between the two. An
// insertion or a save fills in much that a test doesn't set itself, so the helpers save first and
// the tests note their starting values afterwards.
const QDateTime kOldModified(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);

// Accepts a 36-character upper-case UUID with its hyphens. An entry's own identifier is 32 hex
// digits without hyphens and fails on the size, so the two kinds can't be mixed up. An all-zero
// UUID is refused as well, since it counts as null.
bool isChangeIdentifier(const QString& value)
{
    return value.size() == 36 && value == value.toUpper() && !QUuid::fromString(value).isNull();
}

// The members are public because the deletion cases below are lambdas that reach them through a
// reference to this class, which protected access wouldn't allow from a derived test.
class QMEntryLifecycleTest : public ::testing::Test {
public:
    ManagedObjectContext& main() { return store.mainContext(); }

    QMJournal* savedJournal(const QString& name)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main());
        journal->setName(name);
        QMTestStore::save(main());
        return journal;
    }

    // A saved entry with a known old modified date.
    QMEntry* savedEntry(QMJournal* journal = nullptr)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
        if (journal)
            entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("Hello"));
        // An explicitly set date survives the save, although the text changes with it. The tests
        // rely on this: any later date that differs from kOldModified was set by the edit under
        // test.
        entry->setModifiedDate(kOldModified);
        QMTestStore::save(main());
        return entry;
    }

    QList<QMEntryTombstone*> tombstones()
    {
        QList<QMEntryTombstone*> found;
        QMResult<platform::FetchRequestResult> result = main().executeFetchRequest(QMEntryTombstone::fetchRequest());
        EXPECT_TRUE(result.ok());
        if (result)
            for (platform::ManagedObject* object : result->objects)
                found.append(static_cast<QMEntryTombstone*>(object));
        return found;
    }

    // Runs `edit` on the entry as loaded in a private context marked as making
    // automated changes, then saves there and refreshes the main copy.
    void editInAutomatedContext(QMEntry* entry, const std::function<void(QMEntry*, ManagedObjectContext&)>& edit)
    {
        auto context = store.newPrivateContext();
        // Marked before the entry is loaded, so the edit and the save both run under the mark.
        setMakesAutomatedChanges(*context, true);
        // Objects belong to their context, so the identifier is what crosses over and the private
        // context loads its own copy.
        const platform::ManagedObjectID id = entry->objectID();
        context->performAndWait([&] {
            auto* copy = dynamic_cast<QMEntry*>(*context->existingObjectWithID(id));
            // A failure here leaves the lambda but not the helper, so the save and refresh below
            // still run.
            ASSERT_NE(copy, nullptr);
            edit(copy, *context);
        });
        QMTestStore::save(*context);
        // Without this the main copy could keep its old values, and a case that expects no change
        // would pass without having looked at what was saved.
        main().refreshObject(entry, false);
    }

    QMTestStore store;
};

TEST_F(QMEntryLifecycleTest, new_entry_has_its_full_identity)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
    ASSERT_NE(entry, nullptr);

    // 32 upper-case hex digits without hyphens, unlike the change identifier checked next.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(entry->uuid()).hasMatch())
        << qPrintable(entry->uuid());
    EXPECT_TRUE(isChangeIdentifier(entry->changeID())) << qPrintable(entry->changeID());
    EXPECT_TRUE(entry->creationDate().isValid());
    // Both dates must come from one reading of the clock. Two readings could differ by a moment.
    EXPECT_EQ(entry->creationDate(), entry->modifiedDate());
    // The comparison is with a present false, so an attribute that was left unset would fail here.
    // The same goes for the two below.
    EXPECT_EQ(entry->starred(), std::optional<bool>(false));
    EXPECT_EQ(entry->isPinned(), std::optional<bool>(false));
    EXPECT_EQ(entry->isAllDay(), std::optional<bool>(false));
    // The text of a new entry is empty but not null, hence the two checks.
    EXPECT_FALSE(entry->markdownText().isNull());
    EXPECT_TRUE(entry->markdownText().isEmpty());
    EXPECT_EQ(entry->timeZone().id(), QTimeZone::systemTimeZone().id());
    EXPECT_EQ(entry->creationOSName(), QMOpSystemName());
    EXPECT_EQ(entry->creationDeviceType(), QMDeviceType());
    EXPECT_FALSE(entry->creationDevice().isEmpty());
    ASSERT_NE(entry->journal(), nullptr);
    EXPECT_EQ(entry->journal(), QMJournal::defaultJournalInContext(main()));
    // This is filled in when an entry goes to the trash, so a new one has none.
    EXPECT_EQ(entry->restorationJournal(), nullptr);
    EXPECT_TRUE(entry->normalizedGMTDate().isValid());
    EXPECT_TRUE(entry->gregorianDay().has_value());
    EXPECT_FALSE(entry->gregorianSectionKey().isEmpty());
    // Never-set numbers read as zero.
    EXPECT_EQ(entry->durationValue(), 0);
    EXPECT_EQ(entry->editingTimeValue(), 0.0);
    EXPECT_EQ(entry->checklistTotalItemsValue(), 0);

    QMTestStore::save(main());
}

// The two expectations are separate because an edit can change the identifier and leave the date
// alone. The automated flag chooses which context runs the edit.
struct EditCase {
    const char* name;
    bool automated;
    bool changesChangeID;
    bool changesModifiedDate;
    std::function<void(QMEntry*, ManagedObjectContext&)> edit;
};

TEST_F(QMEntryLifecycleTest, change_identifier_and_modified_date_follow_the_kind_of_edit)
{
    // In the user's context a text edit changes both values, tags and star change just the
    // identifier, and the draft flag, unread marker and checklist counts change neither. In an
    // automated context neither changes, not even for text.
    const QList<EditCase> cases {
        { "tags only", false, true, false,
            [](QMEntry* e, ManagedObjectContext& c) { e->tagsSet().add(QMTag::tagWithName(QStringLiteral("t"), c)); } },
        { "text", false, true, true,
            [](QMEntry* e, ManagedObjectContext&) { e->setMarkdownText(QStringLiteral("New")); } },
        { "star", false, true, false, [](QMEntry* e, ManagedObjectContext&) { e->setStarredValue(true); } },
        { "draft flag only", false, false, false, [](QMEntry* e, ManagedObjectContext&) { e->setIsDraftValue(true); } },
        { "unread marker only", false, false, false,
            [](QMEntry* e, ManagedObjectContext&) { e->setUnreadMarkerID(QStringLiteral("m")); } },
        { "checklist counts only", false, false, false,
            [](QMEntry* e, ManagedObjectContext&) {
                // Both counts are set in one edit, so each of them has to be exempt for the case
                // to hold.
                e->setChecklistTotalItemsValue(3);
                e->setChecklistCompletedItemsValue(1);
            } },
        { "tags in automated context", true, false, false,
            [](QMEntry* e, ManagedObjectContext& c) { e->tagsSet().add(QMTag::tagWithName(QStringLiteral("t"), c)); } },
        { "text in automated context", true, false, false,
            [](QMEntry* e, ManagedObjectContext&) { e->setMarkdownText(QStringLiteral("Synced")); } },
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new entry for each case, so that no edit is left over from the one before.
        QMEntry* entry = savedEntry();
        const QString changeID = entry->changeID();
        ASSERT_EQ(entry->modifiedDate(), kOldModified);
        if (c.automated) {
            editInAutomatedContext(entry, c.edit);
        } else {
            c.edit(entry, main());
            QMTestStore::save(main());
        }
        // Compares whether there was a change with whether there should be one, so an unwanted
        // change fails just like a missing one.
        EXPECT_EQ(entry->changeID() != changeID, c.changesChangeID);
        EXPECT_EQ(entry->modifiedDate() != kOldModified, c.changesModifiedDate);
        EXPECT_TRUE(isChangeIdentifier(entry->changeID()));
    }
}

TEST_F(QMEntryLifecycleTest, explicitly_set_change_identifier_and_modified_date_stay)
{
    QMEntry* entry = savedEntry();
    const QString explicitID = QStringLiteral("11111111-2222-3333-4444-555555555555");
    const QDateTime explicitDate(QDate(2021, 5, 5), QTime(8, 0), Qt::UTC);
    // On its own this edit would bring a new change identifier and modified date, as the text case
    // above shows. What is set by hand in the same save takes precedence.
    entry->setMarkdownText(QStringLiteral("Edited on the server"));
    entry->setChangeID(explicitID);
    entry->setModifiedDate(explicitDate);
    QMTestStore::save(main());
    EXPECT_EQ(entry->changeID(), explicitID);
    EXPECT_EQ(entry->modifiedDate(), explicitDate);
}

TEST_F(QMEntryLifecycleTest, a_new_entry_names_this_computer_as_its_last_editor_from_its_insertion)
{
    const QString identifier = QMDeviceIdentifier();
    ASSERT_FALSE(identifier.isEmpty());
    // Each round uses a private context of its own, so the mark from one round doesn't reach the
    // next.
    for (const bool automated : { false, true }) {
        SCOPED_TRACE(automated ? "automated changes" : "the user's changes");
        auto context = store.newPrivateContext();
        setMakesAutomatedChanges(*context, automated);
        QMEntry* entry = nullptr;
        QString nameAtInsertion;
        QString identifierAtInsertion;
        context->performAndWait([&] {
            entry = QMEntry::insertInManagedObjectContext(context.get());
            // Read before any save, to show that the insertion itself fills these in.
            nameAtInsertion = entry->lastEditingDeviceName();
            identifierAtInsertion = entry->lastEditingDeviceID();
        });
        ASSERT_NE(entry, nullptr);
        // Automated changes (a sync's) name no editor.
        EXPECT_EQ(identifierAtInsertion, automated ? QString() : identifier);
        QMTestStore::save(*context);
        // What the save stores is what the entry held from its insertion.
        context->performAndWait([&] {
            // The save must neither add an editor to an automated entry nor rename the one the
            // user's entry already has.
            EXPECT_EQ(entry->lastEditingDeviceName(), nameAtInsertion);
            EXPECT_EQ(entry->lastEditingDeviceID(), identifierAtInsertion);
            if (automated) {
                EXPECT_TRUE(entry->lastEditingDeviceName().isNull());
            }
        });
    }
}

TEST_F(QMEntryLifecycleTest, second_will_save_pass_changes_nothing)
{
    QMEntry* entry = savedEntry();
    entry->setMarkdownText(QStringLiteral("Second"));
    // Calls the save hook directly, so that two passes can be compared with no store write between
    // them.
    entry->willSave();
    const QString changeID = entry->changeID();
    const QDateTime modified = entry->modifiedDate();
    const QString flags = entry->featureFlagsString();
    // The first pass did renew the date, so the equal values below mean the second pass held back
    // and not that the rules never ran.
    EXPECT_NE(modified, kOldModified);

    // Nothing was edited since the first pass. Its own changes to the identifier, date and flags
    // mustn't count as new edits, or each pass would renew them again.
    entry->willSave();
    EXPECT_EQ(entry->changeID(), changeID);
    EXPECT_EQ(entry->modifiedDate(), modified);
    EXPECT_EQ(entry->featureFlagsString(), flags);

    // The real save runs the rules again over what the passes by hand left, and must keep those
    // values too.
    QMTestStore::save(main());
    EXPECT_EQ(entry->changeID(), changeID);
    EXPECT_EQ(entry->modifiedDate(), modified);
}

TEST_F(QMEntryLifecycleTest, current_event_is_what_changed_since_the_previous_pass)
{
    QMEntry* entry = savedEntry();
    entry->setMarkdownText(QStringLiteral("Only text"));
    EXPECT_TRUE(entry->currentEventHasOnlyTextChanges());
    EXPECT_FALSE(entry->currentEventHasJournalChange());

    // Ends the current event without storing anything. The text edit now belongs to the pass
    // before, although it is still unsaved.
    entry->willSave();
    entry->setStarredValue(true);
    // Just the star was changed after the pass, so text changes are no longer reported.
    EXPECT_FALSE(entry->currentEventHasTextChanges());
    EXPECT_TRUE(entry->currentEventHasNonTextChanges());
    QMTestStore::save(main());
}

TEST_F(QMEntryLifecycleTest, feature_flags_follow_the_content_outside_automated_contexts)
{
    QMEntry* entry = savedEntry();
    // Plain text that isn't pinned needs no flags.
    EXPECT_EQ(entry->featureFlagsString(), QString(""));
    entry->setIsPinnedValue(true);
    QMTestStore::save(main());
    EXPECT_EQ(entry->featureFlagsString(), QMEntryFeatureFlags::pinning.stringValue());

    // The entry is unpinned here, yet the stored flags still name pinning, because a save of
    // automated changes doesn't work them out again.
    editInAutomatedContext(entry, [](QMEntry* e, ManagedObjectContext&) { e->setIsPinnedValue(false); });
    EXPECT_EQ(entry->featureFlagsString(), QMEntryFeatureFlags::pinning.stringValue());
}

// A maker that sets a new entry's flags once its content is complete (as
// the importers do) has them worked out once: the save finds them current.
// What changes them afterwards has them worked out again.
TEST_F(QMEntryLifecycleTest, flags_set_by_a_new_entrys_maker_are_worked_out_again_only_for_later_changes)
{
    // Text added with appendText brings this flag, so it is part of the expected value in each
    // case. The entries from savedEntry above, given "Hello" through setMarkdownText, have none.
    const QString rich = QMEntryFeatureFlags::requiresV3Editor.stringValue();
    struct Case {
        const char* label;
        std::function<void(QMEntry&, ManagedObjectContext&)> before; // the maker's content
        std::function<void(QMEntry&, ManagedObjectContext&)> after; // a change after the maker set the flags
        QString flags; // stored after the save
        // One means that just the maker's own call worked the flags out. Two means that the save
        // did it once more.
        quint64 workedOut; // from the maker's setting to the end of the save
    };
    const auto none = [](QMEntry&, ManagedObjectContext&) {};
    // Serves both as the maker's content and as a later change, so the same edit is tried on
    // either side of the flags being set.
    const auto labelledPlace = [](QMEntry& entry, ManagedObjectContext& context) {
        QMLocation* place = QMLocation::insertInManagedObjectContext(&context);
        place->setUserLabel(QStringLiteral("Home"));
        entry.setLocation(place);
    };
    // Unchanged entries expect 1 and those with a later change expect 2. Taking the label away
    // alters the location and no attribute of the entry itself, so the save has to notice changes
    // in the place as well. More text leaves the flags the same but still means working them out
    // again.
    const Case cases[] = {
        { "unchanged prose", none, none, rich, 1 },
        { "unchanged, pinned", [](QMEntry& e, ManagedObjectContext&) { e.setIsPinnedValue(true); }, none,
            (QMEntryFeatureFlags::requiresV3Editor | QMEntryFeatureFlags::pinning).stringValue(), 1 },
        { "unchanged, at a labelled place", labelledPlace, none,
            (QMEntryFeatureFlags::requiresV3Editor | QMEntryFeatureFlags::savedPlaces).stringValue(), 1 },
        { "pinned after", none, [](QMEntry& e, ManagedObjectContext&) { e.setIsPinnedValue(true); },
            (QMEntryFeatureFlags::requiresV3Editor | QMEntryFeatureFlags::pinning).stringValue(), 2 },
        { "its place's label given after", none, labelledPlace,
            (QMEntryFeatureFlags::requiresV3Editor | QMEntryFeatureFlags::savedPlaces).stringValue(), 2 },
        { "its place's label taken away after", labelledPlace,
            [](QMEntry& e, ManagedObjectContext&) { e.location()->setUserLabel(QString()); }, rich, 2 },
        { "more text after", none, [](QMEntry& e, ManagedObjectContext&) { e.appendText(QStringLiteral(" More.")); },
            rich, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
        entry->appendText(QStringLiteral("A day by the sea."));
        c.before(*entry, main());
        // The counter runs on through the cases, so what matters is the difference from here. It
        // is read after the content is set and just before the maker's call.
        const quint64 start = QMEntryFeatureFlags::workedOutCount();
        entry->updateFeatureFlags();
        c.after(*entry, main());
        QMTestStore::save(main());
        EXPECT_EQ(QMEntryFeatureFlags::workedOutCount() - start, c.workedOut);
        EXPECT_EQ(entry->featureFlagsString(), c.flags);
        // What the store holds, read back.
        const platform::ManagedObjectID id = entry->objectID();
        main().reset();
        auto* stored = dynamic_cast<QMEntry*>(*main().existingObjectWithID(id));
        ASSERT_NE(stored, nullptr);
        // The object above could hold a value that was never written, so the flags are checked on
        // a newly loaded copy too.
        EXPECT_EQ(stored->featureFlagsString(), c.flags);
    }
}

TEST_F(QMEntryLifecycleTest, deleting_a_saved_entry_records_one_tombstone)
{
    QMJournal* journal = savedJournal(QStringLiteral("Work"));
    QMEntry* entry = savedEntry(journal);
    const QString uuid = entry->uuid();
    main().deleteObject(entry);
    QMTestStore::save(main());

    const QList<QMEntryTombstone*> found = tombstones();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->uuid(), uuid);
    // The tombstone keeps the journal the entry was in, not just the entry's identifier.
    EXPECT_EQ(found[0]->journal(), journal);
    EXPECT_TRUE(found[0]->deletedDate().isValid());
    EXPECT_TRUE(isChangeIdentifier(found[0]->changeID()));
}

TEST_F(QMEntryLifecycleTest, deletions_that_leave_no_tombstone)
{
    struct Case {
        const char* name;
        std::function<void(QMEntryLifecycleTest&)> run;
    };
    const QList<Case> cases {
        { "automated context",
            [](QMEntryLifecycleTest& t) {
                QMEntry* entry = t.savedEntry();
                // The deletion is carried out and saved in the marked private context, so no
                // tombstone may come from there. The main context merely refreshes its copy.
                t.editInAutomatedContext(entry, [](QMEntry* e, ManagedObjectContext& c) { c.deleteObject(e); });
            } },
        { "inserted in the same unsaved context",
            [](QMEntryLifecycleTest& t) {
                // Inserted and deleted before any save, so the entry never reached the store.
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&t.main());
                t.main().deleteObject(entry);
                QMTestStore::save(t.main());
            } },
        { "new empty draft",
            [](QMEntryLifecycleTest& t) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&t.main());
                // Set directly on the object and not through a setter, so the test keeps using
                // this same object until the deletion.
                entry->newEntry = true;
                entry->setIsDraftValue(true);
                // Saved before it is deleted, otherwise this would be the same case as the one
                // above.
                QMTestStore::save(t.main());
                t.main().deleteObject(entry);
                QMTestStore::save(t.main());
            } },
        { "tombstone skipped for the entry",
            [](QMEntryLifecycleTest& t) {
                QMEntry* entry = t.savedEntry();
                // The mark is stored with a save of its own first, so the deletion finds it
                // already in place.
                entry->setSkipCreatingTombstoneValue(true);
                QMTestStore::save(t.main());
                t.main().deleteObject(entry);
                QMTestStore::save(t.main());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run(*this);
        // The cases share one store, so a tombstone left by one would fail the later ones as well.
        // The trace name of the first failure is the one to look at.
        EXPECT_TRUE(tombstones().isEmpty());
    }
}

TEST_F(QMEntryLifecycleTest, the_sync_settings_record_decides_whether_deletions_leave_tombstones)
{
    // Only the store's record says the user opted out (the preference was
    // never set on this path); the record is what counts.
    for (const bool optedOut : { true, false }) {
        SCOPED_TRACE(optedOut ? "opted out" : "syncing");
        // Changed on the cached record and not saved on its own. The saves in savedJournal and
        // savedEntry come before the deletion.
        QMSyncSettings::cached(main())->setUserHasOptedOutOfSyncValue(optedOut);
        QMJournal* journal = savedJournal(QStringLiteral("Synced"));
        // The two rounds get different sync identifiers, so their journals stay apart in the
        // shared store.
        journal->setSyncJournalID(QStringLiteral("SYNC-%1").arg(optedOut));
        QMEntry* entry = savedEntry(journal);
        const QString uuid = entry->uuid();
        main().deleteObject(entry);
        QMTestStore::save(main());
        // Looks for this round's entry by its identifier, so a tombstone from another round can't
        // be taken for it.
        bool found = false;
        for (QMEntryTombstone* tombstone : tombstones())
            found = found || tombstone->uuid() == uuid;
        EXPECT_EQ(found, !optedOut);
    }
}

TEST_F(QMEntryLifecycleTest, trash_and_restore_keep_the_identity)
{
    QMJournal* work = savedJournal(QStringLiteral("Work"));
    QMEntry* entry = savedEntry(work);
    const QString uuid = entry->uuid();
    const QString changeID = entry->changeID();
    QMJournal* trash = QMJournal::trashJournalInContext(main());
    ASSERT_NE(trash, nullptr);

    entry->setJournal(trash);
    QMTestStore::save(main());
    EXPECT_EQ(entry->uuid(), uuid);
    EXPECT_EQ(entry->journal(), trash);
    // The journal the entry came from is remembered, which is how a later move can be told to be a
    // return.
    EXPECT_EQ(entry->restorationJournal(), work);
    // Going to the trash is a change in its own right: it renews the identifier and also the
    // modified date, with the text untouched.
    EXPECT_NE(entry->changeID(), changeID);
    EXPECT_NE(entry->modifiedDate(), kOldModified);

    // Back to the remembered journal. The entry keeps its uuid, the remembered journal is cleared
    // and no tombstone is left, unlike a move from the trash to some other journal.
    entry->setJournal(work);
    QMTestStore::save(main());
    EXPECT_EQ(entry->uuid(), uuid);
    EXPECT_EQ(entry->journal(), work);
    EXPECT_EQ(entry->restorationJournal(), nullptr);
    EXPECT_TRUE(tombstones().isEmpty());
}

TEST_F(QMEntryLifecycleTest, leaving_the_trash_for_another_journal_makes_a_new_entry_for_sync)
{
    QMJournal* work = savedJournal(QStringLiteral("Work"));
    QMJournal* home = savedJournal(QStringLiteral("Home"));
    QMEntry* entry = savedEntry(work);
    QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main());
    // Gives the entry a remote record, so that the test can see the link being dropped along with
    // the old identity.
    entry->setRemoteEntry(remote);
    entry->setJournal(QMJournal::trashJournalInContext(main()));
    QMTestStore::save(main());
    const QString uuid = entry->uuid();
    // The way into the trash leaves no tombstone, so the one found later belongs to the move out
    // of it.
    ASSERT_TRUE(tombstones().isEmpty());

    int notified = 0;
    // The handler uses entry and notified by reference. The token is declared after both, so it is
    // destroyed before them.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QMEntryWillChangeJournalNotification, nullptr, {}, [&](const platform::Notification& n) {
            if (n.object == static_cast<platform::ManagedObject*>(entry))
                ++notified;
        });
    entry->setJournal(home);
    QMTestStore::save(main());

    // Setting the journal and saving it together give one notification, not one each.
    EXPECT_EQ(notified, 1);
    EXPECT_NE(entry->uuid(), uuid);
    EXPECT_EQ(entry->uuid().size(), 32);
    // The remote record belonged to the old identity, so the entry under its new uuid starts
    // without one.
    EXPECT_EQ(entry->remoteEntry(), nullptr);
    EXPECT_EQ(entry->restorationJournal(), nullptr);
    const QList<QMEntryTombstone*> found = tombstones();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->uuid(), uuid);
    // The tombstone carries the old uuid and names the journal the entry was in before the trash,
    // not the trash itself and not the new journal.
    EXPECT_EQ(found[0]->journal(), work);
}

TEST_F(QMEntryLifecycleTest, a_move_tombstone_names_the_new_identity_and_a_deletion_tombstone_names_none)
{
    QMJournal* work = savedJournal(QStringLiteral("Work"));
    QMJournal* home = savedJournal(QStringLiteral("Home"));
    QMEntry* movedEntry = savedEntry(work);
    QMEntry* deletedEntry = savedEntry(work);
    const QString movedFrom = movedEntry->uuid();
    const QString deletedUUID = deletedEntry->uuid();
    // Moved straight from one journal to the other. This also changes the uuid and leaves a
    // tombstone, with no stay in the trash.
    movedEntry->setJournal(home);
    main().deleteObject(deletedEntry);
    QMTestStore::save(main());

    QMEntryTombstone* ofMove = nullptr;
    QMEntryTombstone* ofDeletion = nullptr;
    // Both tombstones come from one save, so they are told apart by their uuid and not by their
    // order.
    for (QMEntryTombstone* tombstone : tombstones()) {
        if (tombstone->uuid() == movedFrom)
            ofMove = tombstone;
        if (tombstone->uuid() == deletedUUID)
            ofDeletion = tombstone;
    }
    ASSERT_NE(ofMove, nullptr);
    ASSERT_NE(ofDeletion, nullptr);
    // The move's tombstone holds the uuid the entry has now, which ties the old identity to the
    // new one.
    EXPECT_EQ(ofMove->changeID(), movedEntry->uuid());
    EXPECT_NE(ofMove->changeID(), movedFrom);
    // A deletion's change identifier is a fresh standard UUID, never an
    // entry identifier.
    EXPECT_EQ(ofDeletion->changeID().size(), 36);
    EXPECT_EQ(ofDeletion->changeID().count(QLatin1Char('-')), 4);
}

TEST_F(QMEntryLifecycleTest, shared_entries_of_others_get_new_change_identifiers_only_for_owner_moves)
{
    // The current user decides who owns a journal below. The check after the save makes sure it is
    // this record, since the rest of the test would mean something else without it.
    QMUser* me = QMUser::insertInManagedObjectContext(&main());
    me->setUserID(QStringLiteral("me"));
    QMJournal* mine = savedJournal(QStringLiteral("Shared by me"));
    mine->setOwnerID(QStringLiteral("me"));
    mine->setJournalType(QMJournalType::shared);
    QMJournal* theirs = savedJournal(QStringLiteral("Shared with me"));
    theirs->setOwnerID(QStringLiteral("them"));
    theirs->setJournalType(QMJournalType::shared);
    // The type makes a journal shared, not the owner identifier.
    QMJournal* personal = savedJournal(QStringLiteral("Personal with an owner"));
    personal->setOwnerID(QStringLiteral("them"));
    QMTestStore::save(main());
    ASSERT_EQ(QMUser::currentUserInContext(main()), me);

    // The remote record is attached and saved before the entry is handed back. The caller then
    // notes a change identifier that doesn't move again because of this setup.
    auto othersEntry = [&](QMJournal* journal) {
        QMEntry* entry = savedEntry(journal);
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main());
        remote->setCreatorUserID(QStringLiteral("them"));
        entry->setRemoteEntry(remote);
        QMTestStore::save(main());
        return entry;
    };

    // Created by someone else, in a journal with someone else's owner identifier, and still
    // editable, because the journal's type isn't shared. The edit gives a new change identifier as
    // usual.
    QMEntry* inPersonal = othersEntry(personal);
    QString changeID = inPersonal->changeID();
    inPersonal->setMarkdownText(QStringLiteral("A personal journal stays editable"));
    EXPECT_FALSE(inPersonal->mustDisallowEdition());
    QMTestStore::save(main());
    EXPECT_NE(inPersonal->changeID(), changeID);

    QMEntry* inMine = othersEntry(mine);
    changeID = inMine->changeID();
    inMine->setMarkdownText(QStringLiteral("Not mine to edit"));
    EXPECT_TRUE(inMine->mustDisallowEdition());
    // The save goes through with the new text, but the change identifier stays, as the user may
    // not edit this entry.
    QMTestStore::save(main());
    EXPECT_EQ(inMine->changeID(), changeID);
    inMine->setJournal(QMJournal::trashJournalInContext(main()));
    // Already holds before the save. The owner of the shared journal may move another's entry to
    // the trash, and that move then gets its new identifier.
    EXPECT_FALSE(inMine->mustDisallowEdition());
    QMTestStore::save(main());
    EXPECT_NE(inMine->changeID(), changeID);

    QMEntry* inTheirs = othersEntry(theirs);
    changeID = inTheirs->changeID();
    inTheirs->setStarredValue(true);
    EXPECT_TRUE(inTheirs->mustDisallowEdition());
    EXPECT_FALSE(inTheirs->allowsEditableStatusOverride());
    QMTestStore::save(main());
    EXPECT_EQ(inTheirs->changeID(), changeID);
    inTheirs->setJournal(QMJournal::trashJournalInContext(main()));
    // The same move by someone who isn't the owner stays disallowed, and the identifier is still
    // the one from the start after two saves.
    EXPECT_TRUE(inTheirs->mustDisallowEdition());
    QMTestStore::save(main());
    EXPECT_EQ(inTheirs->changeID(), changeID);
}

TEST_F(QMEntryLifecycleTest, duplicate_identifiers_are_repaired_newest_keeping_it)
{
    QMEntry* older = savedEntry();
    QMEntry* newer = savedEntry();
    QMEntry* other = savedEntry();
    const QString shared = older->uuid();
    const QString otherUUID = other->uuid();
    // Two entries now share one uuid, with modified dates a day apart. The third has a uuid of its
    // own and has to come through untouched.
    newer->setUuid(shared);
    newer->setModifiedDate(kOldModified.addDays(1));
    QMTestStore::save(main());

    ASSERT_TRUE(QMEntry::ensureUniqueUUIDsInContext(main()).ok());
    EXPECT_EQ(newer->uuid(), shared);
    // The entry with the earlier modified date gives up the shared identifier and gets a new one
    // of 32 characters.
    EXPECT_NE(older->uuid(), shared);
    EXPECT_EQ(older->uuid().size(), 32);
    EXPECT_EQ(other->uuid(), otherUUID);
    // The repair saves its own changes, so the caller isn't left with any to store.
    EXPECT_FALSE(main().hasChanges());
}

TEST_F(QMEntryLifecycleTest, non_editability_message_is_given_once)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
    QStringList messages;
    entry->nonEditabilityUserMessage([&](const QString& message) { messages.append(message); });
    // The callback has run by the time the call returns, and exactly once.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("This entry was created by a newer version of Quillmark.")));
}

// Sets the process's zone (TZ) for its lifetime.
class ZoneSetting {
public:
    // The old value is read by the member initializers, which run before the body puts the new
    // zone in place.
    explicit ZoneSetting(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        set(zone);
    }
    // An empty TZ isn't the same as an unset one, so m_had decides between putting a value back
    // and removing the variable.
    ~ZoneSetting()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        // The C library keeps what it read from TZ until tzset is called, so restoring the
        // variable alone wouldn't be enough.
        tzset();
    }
    // Static, so a test can change the zone again midway without a second object. The living one
    // still restores the zone from before the test.
    static void set(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_had;
    QByteArray m_previous;
};

TEST_F(QMEntryLifecycleTest, entries_of_an_insertion_batch_take_the_zone_of_its_start_and_later_ones_the_current)
{
    ZoneSetting zone("Europe/Berlin");
    QList<QMEntry*> inBatch;
    {
        QMEntry::InsertionBatch batch;
        inBatch.append(QMEntry::insertInManagedObjectContext(&main()));
        // The process's zone changes while the batch is open. Entries made from here to its end
        // must still get Berlin.
        ZoneSetting::set("Asia/Tokyo");
        {
            // A batch inside another doesn't read the zone anew, or this entry would get Tokyo.
            QMEntry::InsertionBatch inner;
            inBatch.append(QMEntry::insertInManagedObjectContext(&main()));
        }
        // Made after the inner batch has ended, which shows that its end doesn't end the outer
        // one.
        inBatch.append(QMEntry::insertInManagedObjectContext(&main()));
    }
    for (QMEntry* entry : std::as_const(inBatch))
        EXPECT_EQ(entry->timeZone().id(), QByteArray("Europe/Berlin"));
    // With the outer batch closed, a new entry gets the zone the process has now.
    QMEntry* after = QMEntry::insertInManagedObjectContext(&main());
    EXPECT_EQ(after->timeZone().id(), QByteArray("Asia/Tokyo"));
    QMTestStore::save(main());
}

TEST_F(QMEntryLifecycleTest, a_batch_given_the_zone_its_maker_read_dates_its_entries_in_it)
{
    ZoneSetting zone("Europe/Berlin");
    // Neither the process's zone nor close to it: Kolkata is 5 hours 30 minutes ahead of UTC, or
    // 19800 seconds. Day fields worked out in Berlin's zone would therefore not match the check
    // further down.
    const QTimeZone given(QByteArray("Asia/Kolkata"));
    // Made before the batch, so it starts out with Berlin and gets the batch's zone just by being
    // cleared inside it.
    QMEntry* cleared = QMEntry::insertInManagedObjectContext(&main());
    // What each entry's zone is after the batch: inserted in it, inserted in
    // a batch nested in it, left without a zone in it, and after it.
    QList<std::pair<const char*, QMEntry*>> entries;
    {
        QMEntry::InsertionBatch batch(given);
        entries.append({ "inserted", QMEntry::insertInManagedObjectContext(&main()) });
        {
            // Given no zone of its own, the nested batch keeps the one handed to the outer batch.
            QMEntry::InsertionBatch nested;
            entries.append({ "nested", QMEntry::insertInManagedObjectContext(&main()) });
        }
        // An invalid zone doesn't stay on the entry. The batch's zone takes its place, and the day
        // fields are worked out from it.
        cleared->setTimeZone(QTimeZone());
        entries.append({ "left without a zone", cleared });
    }
    for (const auto& [what, entry] : std::as_const(entries)) {
        SCOPED_TRACE(what);
        EXPECT_EQ(entry->timeZone().id(), QByteArray("Asia/Kolkata"));
    }
    // Its day fields are those of the zone it took.
    EXPECT_EQ(cleared->normalizedGMTDate(),
        cleared->creationDate().toUTC().addSecs(given.offsetFromUtc(cleared->creationDate())));
    QMEntry* after = QMEntry::insertInManagedObjectContext(&main());
    // The same clearing outside a batch falls back to the process's zone, here Berlin.
    after->setTimeZone(QTimeZone());
    EXPECT_EQ(after->timeZone().id(), QByteArray("Europe/Berlin"));
    QMTestStore::save(main());
}

TEST_F(QMEntryLifecycleTest, entries_of_an_insertion_batch_join_the_default_journal_as_it_stands)
{
    // Two journals, so that one is left to stand in when the default is deleted. The test doesn't
    // assume which of them is the default and asks for it.
    QMJournal* first = savedJournal(QStringLiteral("First"));
    QMJournal* second = savedJournal(QStringLiteral("Second"));
    // Stays open to the end of the test, so the deletion and the saves below all happen within one
    // batch.
    QMEntry::InsertionBatch batch;
    QMJournal* expected = QMJournal::defaultJournalInContext(main());
    ASSERT_TRUE(expected == first || expected == second);
    QMEntry* before = QMEntry::insertInManagedObjectContext(&main());
    EXPECT_EQ(before->journal(), expected);
    QMEntry* again = QMEntry::insertInManagedObjectContext(&main());
    EXPECT_EQ(again->journal(), expected);

    // Once the default journal is deleted, saved or not, the next entry
    // takes the one that stands in, not the one the batch found first.
    main().deleteObject(expected);
    QMJournal* standing = QMJournal::defaultJournalInContext(main());
    ASSERT_NE(standing, nullptr);
    ASSERT_NE(standing, expected);
    QMEntry* after = QMEntry::insertInManagedObjectContext(&main());
    EXPECT_EQ(after->journal(), standing);
    QMTestStore::save(main());
    QMEntry* saved = QMEntry::insertInManagedObjectContext(&main());
    EXPECT_EQ(saved->journal(), standing);
    QMTestStore::save(main());
}

TEST_F(QMEntryLifecycleTest, creator_and_time_zone_read_back_after_a_save)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
    QMCreator creator;
    creator.hostName = QStringLiteral("desk");
    creator.softwareAgent = QStringLiteral("Quillmark/1.0");
    // The 789 milliseconds are there to be lost: the date read back below has none, while the
    // creator still compares equal.
    creator.setGenerationDate(QDateTime(QDate(2019, 2, 3), QTime(4, 5, 6, 789), Qt::UTC));
    entry->setCreator(QVariant::fromValue(creator));
    entry->setTimeZone(QTimeZone("Asia/Kolkata"));
    QMTestStore::save(main());
    const platform::ManagedObjectID id = entry->objectID();

    // A second context has to load the entry from the store, so the checks see the values after
    // they were archived and read back.
    auto context = store.newPrivateContext();
    context->performAndWait([&] {
        auto* copy = dynamic_cast<QMEntry*>(*context->existingObjectWithID(id));
        ASSERT_NE(copy, nullptr);
        // The attribute is a QVariant, so the test first makes sure that it came back as a
        // QMCreator. Otherwise value would quietly give an empty one.
        ASSERT_TRUE(copy->creator().canConvert<QMCreator>());
        const QMCreator read = copy->creator().value<QMCreator>();
        EXPECT_EQ(read, creator);
        EXPECT_EQ(read.generationDate().time().msec(), 0);
        EXPECT_EQ(copy->timeZone().id(), QByteArray("Asia/Kolkata"));
    });
}

} // namespace
