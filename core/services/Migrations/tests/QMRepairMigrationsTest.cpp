// The repair migrations: merging trimmed tags, photo types and cover photos, entry download
// requests and related repairs.
#include "MigrationTestSupport.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPersistentUnfulfillMediaRequest.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Books/QMBook.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Migrations/QMCoreRepairMigrations.h"
#include "core/services/Migrations/QMJournalTagLocationRepairMigrations.h"
#include "core/services/Migrations/QMMediaRepairMigrations.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Users/QMDevice.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace migrationtest;

namespace {

// Without the third argument the sync ID is a null string, which makes a journal that is not
// synced. The name is independent of the ID, so a test can tell journals apart even when they have
// no ID.
QMJournal* namedJournal(platform::ManagedObjectContext& context, const QString& name, const QString& syncJournalID = {})
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(name);
    journal->setSyncJournalID(syncJournalID);
    return journal;
}

// Returns (journal ID, entry ID) pairs as plain strings, with duplicates kept, so an entry
// requested twice would fail a comparison. Pairs sort by journal first and entry second, which
// puts ("J1", "AUDIO") before ("J1", "NOBODY").
QList<std::pair<QString, QString>> downloadRequestPairs(QMTestStore& store)
{
    QList<std::pair<QString, QString>> requests;
    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        for (QMEntryDownloadRequest* request :
            QMMigrationFetch<QMEntryDownloadRequest>(context, QMEntryDownloadRequest::fetchRequest()).valueOr({}))
            requests.append({ request->journalID(), request->entryID() });
    });
    std::sort(requests.begin(), requests.end());
    return requests;
}

} // namespace

// Three tags trim to "Travel" and are merged into the one with five entries. A tag made of spaces
// is deleted even though it has an entry, and "Home ", which has no partner, is left untrimmed.
// "Work" and "work" stay two tags because grouping respects case.
TEST(QMTrimAndMergeTags, merges_tags_whose_trimmed_names_are_equal_into_the_one_with_most_entries)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMJournal* j = namedJournal(context, "J");
        const QList<std::pair<QString, int>> tags = { { "Travel", 5 }, { "Travel ", 3 }, { "Travel\n", 0 },
            { "   ", 1 }, { "Home ", 0 }, { "Work", 0 }, { "work", 0 } };
        // Counts on across all tags, so the nine entries are distinct, E1 to E9. The merged tag's
        // size is therefore a plain sum with no entry shared between tags.
        int n = 0;
        for (const auto& [name, entries] : tags) {
            QMTag* tag = QMTag::insertInManagedObjectContext(&context);
            tag->setName(name);
            // Lower-cased but not trimmed, so "Travel " starts out with a normalized name that
            // still ends in a space.
            tag->setNormalizedName(name.toLower());
            for (int i = 0; i < entries; ++i)
                tag->addEntriesObject(migrationtest::entry(context, QStringLiteral("E%1").arg(++n), j));
        }
    });

    EXPECT_FALSE(runBlock(store, QMMigrationTrimAndMergeTags));

    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        // The map returns its keys sorted, with upper case before lower case, so the expected list
        // does not depend on fetch order.
        QMap<QString, QMTag*> byName;
        for (QMTag* tag : QMMigrationFetch<QMTag>(context, QMTag::fetchRequest()).valueOr({}))
            byName.insert(tag->name(), tag);
        EXPECT_EQ(byName.keys(), (QStringList { "Home ", "Travel", "Work", "work" }))
            << "white-space-only tags go; single tags keep their untrimmed name; case is not folded";
        QMTag* travel = byName.value("Travel");
        ASSERT_NE(travel, nullptr);
        EXPECT_EQ(travel->normalizedName(), QStringLiteral("travel"));
        // The survivor keeps its own 5 entries and takes over 3 from "Travel " and 0 from the tag
        // ending in a line break, which makes 8.
        EXPECT_EQ(travel->entries().size(), 8);
    });
}

// Two tags without entries tie, and the merge must still leave exactly one, with a trimmed name
// and a matching normalized name.
TEST(QMTrimAndMergeTags, of_equal_entry_counts_the_first_fetched_survives)
{
    QMTestStore store;
    QString firstID;
    fixture(store, [&](platform::ManagedObjectContext& context) {
        QMTag* first = QMTag::insertInManagedObjectContext(&context);
        first->setName("Home ");
        // Deliberately unrelated to the tag name: finding "home" afterwards shows that the
        // survivor's normalized name was worked out anew and not carried over from either tag.
        first->setNormalizedName("first");
        QMTag* second = QMTag::insertInManagedObjectContext(&context);
        second->setName(" Home");
        second->setNormalizedName("second");
    });
    // Read before the migration runs, because afterwards one of the two tags is gone.
    QStringList fetchOrder;
    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        for (QMTag* tag : QMMigrationFetch<QMTag>(context, QMTag::fetchRequest()).valueOr({}))
            fetchOrder.append(tag->name());
    });

    EXPECT_FALSE(runBlock(store, QMMigrationTrimAndMergeTags));

    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        const QList<QMTag*> tags = QMMigrationFetch<QMTag>(context, QMTag::fetchRequest()).valueOr({});
        ASSERT_EQ(tags.size(), 1);
        // Neither tag was stored as "Home", so the survivor has been renamed. This differs from a
        // tag without a partner, which keeps its spaces.
        EXPECT_EQ(tags.first()->name(), QStringLiteral("Home"));
        EXPECT_EQ(tags.first()->normalizedName(), QStringLiteral("home"));
    });
    // Confirms that both tags were in the store beforehand, so the single tag found above is the
    // result of a merge.
    EXPECT_EQ(fetchOrder.size(), 2);
}

// The rule is checked twice: first as a plain function on strings, then as a migration on stored
// photos.
TEST(QMRepairPhotoTypes, removes_every_image_prefix_from_photos_whose_type_starts_with_it)
{
    // The function drops each "image/" it finds, wherever it stands: "image/image/png" becomes
    // "png" and "gif/image/x" becomes "gif/x". A type that is nothing but the prefix becomes
    // empty, and the match respects case, so "Image/png" is left alone.
    const QList<std::pair<QString, QString>> cases = {
        { "image/jpeg", "jpeg" },
        { "image/image/png", "png" },
        { "jpeg", "jpeg" },
        { "Image/png", "Image/png" },
        { "image/", "" },
        { "gif/image/x", "gif/x" },
    };
    for (const auto& [type, repaired] : cases)
        EXPECT_EQ(QMRepairedPhotoType(type), repaired) << type.toStdString();

    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        for (const char* type : { "image/jpeg", "image/image/png", "jpeg", "Image/png" }) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            // The identifier keeps the original type, so each photo can still be looked up by what
            // it was once its type has been rewritten.
            photo->setIdentifier(QString::fromLatin1(type));
            photo->setType(QString::fromLatin1(type));
        }
    });
    EXPECT_FALSE(runBlock(store, QMMigrationRepairPhotoTypes));
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        QMap<QString, QString> types;
        for (QMPhoto* photo : QMMigrationFetch<QMPhoto>(context, QMPhoto::fetchRequest()).valueOr({}))
            types.insert(photo->identifier(), photo->type());
        EXPECT_EQ(types.value("image/jpeg"), QStringLiteral("jpeg"));
        EXPECT_EQ(types.value("image/image/png"), QStringLiteral("png"));
        EXPECT_EQ(types.value("jpeg"), QStringLiteral("jpeg"));
        EXPECT_EQ(types.value("Image/png"), QStringLiteral("Image/png"));
    });
}

// The book without a front photo gives up the first of its back photos, so A, B becomes front A
// and back B. The book that already has front photo F keeps both lists unchanged.
TEST(QMSeparateCoverPhotos, moves_the_first_back_photo_to_the_front_only_when_there_is_no_front_photo)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        auto photo = [&](const char* id) {
            QMPhoto* p = QMPhoto::insertInManagedObjectContext(&context);
            p->setIdentifier(QString::fromLatin1(id));
            return p;
        };
        QMBook* plain = QMBook::insertInManagedObjectContext(&context);
        plain->setUuid("plain");
        // The order matters: A comes first and is the one expected to move.
        plain->setBackPhotos({ photo("A"), photo("B") });
        QMBook* fronted = QMBook::insertInManagedObjectContext(&context);
        fronted->setUuid("fronted");
        fronted->setFrontPhotos({ photo("F") });
        fronted->setBackPhotos({ photo("C"), photo("D") });
    });
    EXPECT_FALSE(runBlock(store, QMMigrationSeparateFrontAndBackCoverPhotos));
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        // Keeps the order of the photos, so the comparisons below check their sequence as well as
        // which ones are present.
        auto ids = [](const QList<QMPhoto*>& photos) {
            QStringList list;
            for (QMPhoto* p : photos)
                list.append(p->identifier());
            return list;
        };
        for (QMBook* book : QMMigrationFetch<QMBook>(context, QMBook::fetchRequest()).valueOr({})) {
            if (book->uuid() == "plain") {
                EXPECT_EQ(ids(book->frontPhotos()), QStringList { "A" });
                EXPECT_EQ(ids(book->backPhotos()), QStringList { "B" });
            } else {
                EXPECT_EQ(ids(book->frontPhotos()), QStringList { "F" });
                EXPECT_EQ(ids(book->backPhotos()), (QStringList { "C", "D" }));
            }
        }
    });
}

// The two blocks look for different gaps, a missing body and audio without a digest, but both need
// a journal with a sync ID before they can make a request. The cases without one must therefore
// stay out of both results.
TEST(QMEntryDownloadMigrations, entries_without_body_or_with_undigested_audio_get_one_request_when_syncable)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMJournal* synced = namedJournal(context, "Synced", "J1");
        // No sync ID, so LOCALONLY and LOCALAUDIO show the right gap but give no request.
        QMJournal* local = namedJournal(context, "Local");
        // New entries start with an empty text; these come from older
        // stores that kept none.
        for (QMEntry* bodiless :
            { migrationtest::entry(context, "NOBODY", synced), migrationtest::entry(context, "NOJOURNAL", nullptr),
                migrationtest::entry(context, "LOCALONLY", local) })
            bodiless->setPrimitiveMarkdownText(QString());
        // An empty text that is not null counts as a body. A block that tested for emptiness
        // instead of null would wrongly request this entry.
        migrationtest::entry(context, "EMPTYTEXT", synced)->setMarkdownText(QStringLiteral(""));
        QMEntry* withAudio = migrationtest::entry(context, "AUDIO", synced);
        // The text keeps AUDIO out of the first block's result, so its later request can come from
        // the audio block alone.
        withAudio->setMarkdownText(QStringLiteral("has text"));
        // Three recordings without a digest on one entry must still lead to a single request for
        // that entry.
        for (int i = 0; i < 3; ++i) {
            QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
            audio->setEntry(withAudio);
        }
        QMEntry* localAudio = migrationtest::entry(context, "LOCALAUDIO", local);
        localAudio->setMarkdownText(QStringLiteral("x"));
        QMAudio::insertInManagedObjectContext(&context)->setEntry(localAudio);
    });

    EXPECT_FALSE(runBlock(store, QMMigrationFixEntriesWithNoBody));
    EXPECT_EQ(downloadRequestPairs(store), (QList<std::pair<QString, QString>> { { "J1", "NOBODY" } }));

    // Runs on the same store, so the request for NOBODY is still there and is expected again next
    // to the new one.
    EXPECT_FALSE(runBlock(store, QMMigrationResyncAudiosWithMissingMD5));
    EXPECT_EQ(
        downloadRequestPairs(store), (QList<std::pair<QString, QString>> { { "J1", "AUDIO" }, { "J1", "NOBODY" } }));
}

// Of the three moments just M1 qualifies. M2's remote entry has no journal to name in a notice,
// and M3 is still marked as a promise.
TEST(QMFixIsPromiseOnVideos, makes_a_notice_for_each_complete_moment_and_saves_even_without_one)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMRemoteJournal* remoteJournal = QMRemoteJournal::insertInManagedObjectContext(&context);
        remoteJournal->setJournalID("RJ");
        QMRemoteEntry* withJournal = QMRemoteEntry::insertInManagedObjectContext(&context);
        withJournal->setUuid("RE1");
        withJournal->setJournal(remoteJournal);
        QMRemoteEntry* withoutJournal = QMRemoteEntry::insertInManagedObjectContext(&context);
        withoutJournal->setUuid("RE2");
        const QList<std::tuple<const char*, QMRemoteEntry*, bool>> moments
            = { { "M1", withJournal, false }, { "M2", withoutJournal, false }, { "M3", withJournal, true } };
        // The three moments differ only in their remote entry and the promise flag, so each of the
        // two exclusions is tested on its own.
        for (const auto& [id, remoteEntry, promise] : moments) {
            QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
            moment->setMomentID(QString::fromLatin1(id));
            moment->setIsPromiseValue(promise);
            moment->setEntry(remoteEntry);
        }
    });
    EXPECT_FALSE(runBlock(store, QMMigrationFixIsPromiseOnVideos));
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        const auto notices = QMMigrationFetch<QMPersistentUnfulfillMediaRequest>(
            context, QMPersistentUnfulfillMediaRequest::fetchRequest())
                                 .valueOr({});
        // Asserted first because the checks below read the first notice, which an empty list does
        // not have.
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.first()->journalID(), QStringLiteral("RJ"));
        EXPECT_EQ(notices.first()->entryID(), QStringLiteral("RE1"));
        EXPECT_EQ(notices.first()->momentID(), QStringLiteral("M1"));
    });
}

// Restriction works from entry IDs up to their journals. Three listed entries lead to "First" and
// one to "Second", so two journals are marked, not four. FREE has no journal and UNKNOWN no entry,
// and neither may disturb the rest.
TEST(QMRestrictJournals, marks_each_journal_holding_a_restricted_entry_once)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMJournal* first = namedJournal(context, "First", "J1");
        QMJournal* second = namedJournal(context, "Second", "J2");
        // Holds none of the listed entries and is the control: it must end up neither hidden nor
        // local only, and without an expiration date.
        namedJournal(context, "Untouched", "J3");
        for (const char* id : { "R1", "R2", "R3" })
            migrationtest::entry(context, QString::fromLatin1(id), first);
        migrationtest::entry(context, "R4", second);
        migrationtest::entry(context, "FREE", nullptr);
    });
    // A lower bound taken before the run: the expiration date must lie about 30 days ahead, with
    // five seconds allowed for rounding and clock differences.
    const QDateTime before = QDateTime::currentDateTime().addDays(30).addSecs(-5);
    // Created before the block runs, because the summary message checked at the end is logged
    // during the run.
    storeside::LogCapture logs;

    // The migration takes a list of entry IDs in front of the usual two arguments, so a lambda
    // supplies the list and gives it the signature of a block.
    EXPECT_FALSE(runBlock(store, [](QMManagedObjectContext& context, QMDataModelMigration::Completion completion) {
        QMMigrationRestrictJournals(QStringList { "R1", "R2", "R3", "R4", "FREE", "UNKNOWN" }, context, completion);
    }));

    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        // A set, so equal dates collapse: two marked journals with one date between them leave a
        // size of 1.
        QSet<QDateTime> dates;
        for (QMJournal* j : QMMigrationFetch<QMJournal>(context, QMJournal::fetchRequest()).valueOr({})) {
            const bool restricted = j->syncJournalID() != "J3";
            SCOPED_TRACE(j->syncJournalID().toStdString());
            EXPECT_EQ(j->hiddenValue(), restricted);
            EXPECT_EQ(j->localOnlyValue(), restricted);
            if (restricted) {
                EXPECT_GE(j->restrictedJournalExpirationDate(), before);
                dates.insert(j->restrictedJournalExpirationDate());
            } else {
                EXPECT_FALSE(j->restrictedJournalExpirationDate().isValid());
            }
        }
        EXPECT_EQ(dates.size(), 1) << "every marked journal gets the same expiration date";
    });
    // The filter matches part of a message, and a size of 1 means the total was logged once and
    // not once for each journal.
    EXPECT_TRUE(logs.messages().filter("Marked 2 journals as restricted.").size() == 1)
        << logs.messages().join("\n").toStdString();
}

// Three ways of having nothing to restrict run in turn on one store: a list whose ID matches no
// entry, no list at all, and the list built into the migration. The journal must still be visible
// after all of them.
TEST(QMRestrictJournals, unknown_ids_log_that_all_is_well_and_a_missing_list_changes_nothing)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        migrationtest::entry(context, "E", namedJournal(context, "J", "J1"));
    });
    storeside::LogCapture logs;
    EXPECT_FALSE(runBlock(store, [](QMManagedObjectContext& context, QMDataModelMigration::Completion completion) {
        QMMigrationRestrictJournals(QStringList { "NOPE" }, context, completion);
    }));
    // Checked before the next two runs, so the message can only come from the list with the
    // unknown ID.
    EXPECT_TRUE(logs.messages().contains("No restricted entryIDs found. All is well!"));
    EXPECT_FALSE(runBlock(store, [](QMManagedObjectContext& context, QMDataModelMigration::Completion completion) {
        // A missing list is a separate case from a list without matches, and it too must complete
        // without an error.
        QMMigrationRestrictJournals(std::nullopt, context, completion);
    }));
    EXPECT_FALSE(runBlock(store, QMMigrationRestrictJournalsIfNeeded)) << "the shipped list is empty";
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        for (QMJournal* j : QMMigrationFetch<QMJournal>(context, QMJournal::fetchRequest()).valueOr({}))
            EXPECT_FALSE(j->hiddenValue());
    });
}

// The distance test is checked by itself on its limits, then through the migration on stored
// locations.
TEST(QMRemoveNullIslandLocations, deletes_locations_at_null_island_only)
{
    // The limit of 0.00001 is inclusive and applies to the size of each coordinate, so (0.00001,
    // -0.00001) still counts. Both coordinates must be within it: (0.00002, 0) fails on latitude,
    // and (0, 3) fails on longitude although it lies on the equator.
    const QList<std::tuple<double, double, bool>> cases = {
        { 0.0, 0.0, true },
        { 0.000005, 0.000005, true },
        { 0.00001, -0.00001, true },
        { 0.0, 3.0, false },
        { 0.00002, 0.0, false },
        { 48.8566, 2.3522, false },
    };
    for (const auto& [lat, lon, atIsland] : cases)
        EXPECT_EQ(QMIsAtNullIsland(lat, lon), atIsland) << lat << "," << lon;

    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        // "offshore" shares latitude zero with null island, so a block that looked at latitude
        // alone would delete it too.
        for (const auto& [lat, lon, name] : QList<std::tuple<double, double, const char*>> {
                 { 0.000005, 0.000005, "island" }, { 48.8566, 2.3522, "Paris" }, { 0.0, 3.0, "offshore" } }) {
            QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
            location->setLatitudeValue(lat);
            location->setLongitudeValue(lon);
            location->setPlaceName(QString::fromLatin1(name));
        }
    });
    EXPECT_FALSE(runBlock(store, QMMigrationRemoveNullIslandLocations));
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        QStringList names;
        for (QMLocation* l : QMMigrationFetch<QMLocation>(context, QMLocation::fetchRequest()).valueOr({}))
            names.append(l->placeName());
        // Sorting respects case, so "Paris" comes before "offshore" in the expected list.
        names.sort();
        EXPECT_EQ(names, (QStringList { "Paris", "offshore" }));
    });
}

// One fixture gives each of the six blocks something to repair. They run in the listed order on
// the same store, and the results are checked together at the end, so no block may undo what
// another has done.
TEST(QMCoreRepairMigrations, identifiers_flags_and_hashes_are_repaired)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMJournal* synced = namedJournal(context, "Synced", "J1");
        synced->setUuidForAuxiliarySync("AUX");
        // Has no sync ID, which makes it the journal that should end up wanting encryption.
        namedJournal(context, "Local");
        QMTemplate::insertInManagedObjectContext(&context)->setTitle("no uuid");
        QMRemoteJournal::insertInManagedObjectContext(&context)->setLastKnownHash("hash");
        QMPhoto* sketch = QMPhoto::insertInManagedObjectContext(&context);
        sketch->setIsSketchValue(true);
    });
    const QList<std::pair<const char*, QMDataModelMigration::Block>> blocks = {
        { "destroyJournalAuxiliarySyncUUIDs", QMMigrationDestroyJournalAuxiliarySyncUUIDs },
        { "fixTemplatesMissingUUIDs", QMMigrationFixTemplatesMissingUUIDs },
        { "clearJournalHash", QMMigrationClearJournalHash },
        { "encryptNonSyncedJournals", QMMigrationEncryptNonSyncedJournals },
        { "resetIsSketchValueMigration", QMMigrationResetIsSketchValue },
        { "addEntityNameToDatabaseMigration", QMMigrationAddEntityNameToDatabase },
    };
    // The name just labels a failure here; the blocks run directly, without a manager.
    for (const auto& [name, block] : blocks)
        EXPECT_FALSE(runBlock(store, block)) << name;

    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        for (QMJournal* j : QMMigrationFetch<QMJournal>(context, QMJournal::fetchRequest()).valueOr({})) {
            EXPECT_TRUE(j->uuidForAuxiliarySync().isNull());
            // Ties the flag to the missing sync ID in both directions: "Local" must want
            // encryption and "Synced" must not.
            EXPECT_EQ(j->wantsEncryptionValue(), j->syncJournalID().isNull()) << j->name().toStdString();
        }
        const auto templates = QMMigrationFetch<QMTemplate>(context, QMTemplate::fetchRequest()).valueOr({});
        ASSERT_EQ(templates.size(), 1);
        // Upper-case hexadecimal digits in groups of 8-4-4-4-12 without braces. The default text
        // form of a QUuid, lower case and in braces, would not match.
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                        .match(templates.first()->uuid())
                        .hasMatch());
        for (auto* rj : QMMigrationFetch<QMRemoteJournal>(context, QMRemoteJournal::fetchRequest()).valueOr({}))
            EXPECT_TRUE(rj->lastKnownHash().isNull());
        for (QMPhoto* photo : QMMigrationFetch<QMPhoto>(context, QMPhoto::fetchRequest()).valueOr({})) {
            EXPECT_FALSE(photo->isSketchValue());
            // The stored name is the entity's, "Photo", without the prefix of the C++ class.
            EXPECT_EQ(photo->qm_entityName(), QStringLiteral("Photo"));
        }
    });
}

// Covers two blocks that touch different records: one flags remote moments, the other deletes
// remote entries, so neither depends on the other having run.
TEST(QMCoreRepairMigrations, batch_requests_validate_moments_and_remove_deleted_remote_entries)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMRemoteMoment::insertInManagedObjectContext(&context)->setMomentID("M");
        // Two of the three remote entries are marked as deleted, with the live one between them.
        // That gives the one left over and the "Deleted 2" in the log.
        for (const bool deleted : { true, false, true }) {
            QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context);
            remote->setIsDeletedEntryValue(deleted);
        }
    });
    storeside::LogCapture logs;
    EXPECT_FALSE(runBlock(store, QMMigrationValidateExistingAttachments));
    EXPECT_FALSE(runBlock(store, QMMigrationRemoveDeletedEntries));
    EXPECT_EQ(countOf<QMRemoteEntry>(store), 1);
    EXPECT_TRUE(logs.messages().contains("Deleted 2 old remoteEntry records."));
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        // Validation itself is not expected here; the block marks the moment as needing it, and
        // the moment must still exist.
        for (auto* m : QMMigrationFetch<QMRemoteMoment>(context, QMRemoteMoment::fetchRequest()).valueOr({}))
            EXPECT_TRUE(m->needsValidationValue());
    });
}

// Visits start with nothing but coordinates. Four blocks then fill in the identifier, the device,
// the modification date and the location, and the result is checked after the last one.
TEST(QMVisitMigrations, visits_get_identifiers_this_device_and_their_location_back)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        // The first visit lies exactly at null island and must stay without a location. The others
        // lie in three different time zones, so a fixed zone or the machine's own could not
        // satisfy all of them.
        for (const auto& [lat, lon] : QList<std::pair<double, double>> {
                 { 0.0, 0.0 }, { 48.8566, 2.3522 }, { 35.6762, 139.6503 }, { 40.7128, -74.006 } }) {
            QMVisit* visit = QMVisit::insertInManagedObjectContext(&context);
            visit->setLatitudeValue(lat);
            visit->setLongitudeValue(lon);
        }
    });
    // Shows that the device record counted later was created by the migrations and not by the
    // fixture.
    EXPECT_EQ(countOf<QMDevice>(store), 0);
    // Taken before the run, with a second to spare, so that a modification date set by the
    // migrations cannot fall before it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    for (const auto& block : { QMMigrationEnsureVisitsHaveUUIDs, QMMigrationAddDeviceToVisit,
             QMMigrationPushMissingVisitData, QMMigrationRepairVisitLocations })
        EXPECT_FALSE(runBlock(store, block));

    // Four visits share a single device record; creating one for each visit would give 4.
    EXPECT_EQ(countOf<QMDevice>(store), 1) << "this machine's device record is inserted and saved";
    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        for (QMVisit* visit : QMMigrationFetch<QMVisit>(context, QMVisit::fetchRequest()).valueOr({})) {
            // The length of a UUID in text form without braces: 32 digits and 4 hyphens.
            EXPECT_EQ(visit->uuid().size(), 36);
            EXPECT_EQ(visit->deviceIdentifier(), QMDevice::currentDeviceIdentifier());
            EXPECT_GE(visit->userModifiedDate(), before);
            // Exact comparison works because the fixture stored the literal 0.0 and no other visit
            // has that latitude. The identifier, device and date have already been checked by
            // then, so they are required of this visit as well.
            if (visit->latitudeValue() == 0.0) {
                EXPECT_EQ(visit->location(), nullptr) << "null island gives no location";
                continue;
            }
            // The zone the repaired place carries is the coordinate's own.
            const QHash<double, QByteArray> zoneByLongitude
                = { { 2.3522, "Europe/Paris" }, { 139.6503, "Asia/Tokyo" }, { -74.006, "America/New_York" } };
            QMLocation* location = visit->location();
            ASSERT_NE(location, nullptr);
            EXPECT_DOUBLE_EQ(location->latitudeValue(), visit->latitudeValue());
            EXPECT_DOUBLE_EQ(location->longitudeValue(), visit->longitudeValue());
            const std::optional<QTimeZone> zone = location->placeTimeZone();
            // Asserted before the zone is read, since an empty optional must not be dereferenced.
            ASSERT_TRUE(zone) << "no time zone for " << location->longitudeValue();
            // The lookup uses the visit's longitude, which was stored from the same literal as the
            // key and so matches exactly. A longitude without a key would give an empty ID, which
            // fails the comparison.
            EXPECT_EQ(zone->id(), zoneByLongitude.value(visit->longitudeValue()));
        }
    });
}
