// The named migrations: attachment downloads, remote entry links, folded sync states, welcome
// entries, the journal cursor, legacy preferences.
#include "MigrationTestSupport.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Migrations/QMDataModelMigrationErrors.h"
#include "core/services/Migrations/QMDataModelMigrationManager.h"
#include "core/services/Migrations/QMMigrationRecord.h"
#include "core/services/Migrations/QMNamedMigrationBlocks.h"
#include "core/model/SyncRecords/Stored/QMEntrySyncState.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/entities/Tags/QMTag.h"
#include "core/foundation/Preferences/QMNamespacedUserDefaults.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

using namespace migrationtest;

namespace {

// A null ID, which the tests pass as QString(), stands for a journal that is not synced: it gets
// the name "local" and keeps a null sync ID. The check is isNull, so an empty but non-null string
// would count as an ID.
QMJournal* journalWithSyncID(platform::ManagedObjectContext& context, const QString& syncJournalID)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(syncJournalID.isNull() ? QStringLiteral("local") : syncJournalID);
    journal->setSyncJournalID(syncJournalID);
    return journal;
}

// The journal may be null; the sync state and welcome entry tests use that for a remote entry that
// belongs to no journal.
QMRemoteEntry* remoteEntryInJournal(
    platform::ManagedObjectContext& context, const QString& uuid, QMRemoteJournal* journal)
{
    QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context);
    remote->setUuid(uuid);
    remote->setJournal(journal);
    return remote;
}

// Flattens each stored request to "journal/entry", such as "J1/E1", and copies the strings out, so
// no managed object leaves its context. Duplicates are kept, which lets a caller check how many
// requests an entry got as well as which entries have one.
QStringList downloadRequestKeys(QMTestStore& store)
{
    QStringList requests;
    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        for (auto* request :
            QMMigrationFetch<QMEntryDownloadRequest>(context, QMEntryDownloadRequest::fetchRequest()).valueOr({}))
            requests.append(request->journalID() + u'/' + request->entryID());
    });
    // Callers compare whole lists by position, so sorting keeps the result independent of the
    // fetch order.
    requests.sort();
    return requests;
}

// Runs one named migration through a manager, so that what it leaves
// unsaved is saved with its record.
void runNamed(QMTestStore& store, const char* name, QMDataModelMigration::Block block)
{
    auto manager = QMDataModelMigrationManager::createForTesting(
        { std::make_shared<QMDataModelMigration>(QString::fromLatin1(name), std::move(block)) });
    // The replacement check reports that this is not a testing process, whatever the process
    // really is.
    manager->setTestingProcessCheck([] { return false; });
    // The completion holds its own reference to the signal, so the signal stays alive even if the
    // completion fires after this function has returned.
    auto done = std::make_shared<Signal>();
    manager->performMigrationsIfNecessary(&store.coordinator(), [done] { done->fire(); });
    // A failed ASSERT returns from this helper only; the calling test carries on with its own
    // checks.
    ASSERT_TRUE(done->wait());
}

} // namespace

// The two blocks run one after the other on the same store and count differently. The first makes
// one request for E1 although it has two undigested photos; the second makes one request for each
// incomplete moment, so RE, with two of them, appears twice.
TEST(QMNamedMigrations, undigested_attachments_give_one_download_per_entry_and_moments_one_per_moment)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMEntry* twoPhotos = migrationtest::entry(context, "E1", journalWithSyncID(context, "J1"));
        for (int i = 0; i < 2; ++i)
            QMPhoto::insertInManagedObjectContext(&context)->setEntry(twoPhotos);
        // E2 is in a journal with a sync ID, just like E1, so the digest is the one thing that
        // keeps it from being requested.
        QMPhoto* digested = QMPhoto::insertInManagedObjectContext(&context);
        digested->setMd5("abc");
        digested->setEntry(migrationtest::entry(context, "E2", journalWithSyncID(context, "J2")));
        // This photo has no digest, but its journal has no sync ID to put in a request, so E3 must
        // not show up.
        QMPhoto::insertInManagedObjectContext(&context)->setEntry(
            migrationtest::entry(context, "E3", journalWithSyncID(context, QString())));

        QMRemoteJournal* remoteJournal = QMRemoteJournal::insertInManagedObjectContext(&context);
        remoteJournal->setJournalID("RJ");
        QMRemoteEntry* remote = remoteEntryInJournal(context, "RE", remoteJournal);
        // M1 and M2 have neither a thumbnail nor a file digest and share one remote entry, which
        // is what gives "RJ/RE" twice.
        for (const char* id : { "M1", "M2" }) {
            QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
            moment->setMomentID(QString::fromLatin1(id));
            moment->setEntry(remote);
        }
        // With both digests set, this moment must not add a third "RJ/RE".
        QMRemoteMoment* complete = QMRemoteMoment::insertInManagedObjectContext(&context);
        complete->setThumbnailMD5("t");
        complete->setFileMD5("f");
        complete->setEntry(remote);
    });

    EXPECT_FALSE(runBlock(store, QMMigrationFixPhotosWithNilMD5));
    EXPECT_EQ(downloadRequestKeys(store), QStringList { "J1/E1" });

    EXPECT_FALSE(runBlock(store, QMMigrationReDownloadEntriesWithMissingMD5s));
    // The request from the first block is still stored, so the second block adds to the list and
    // does not replace it.
    EXPECT_EQ(downloadRequestKeys(store), (QStringList { "J1/E1", "RJ/RE", "RJ/RE" }));
}

// A remote entry is matched by UUID within its journal. A is found through its journal and B
// through its restoration journal; X has no local entry, and T lies in the trash journal, so both
// stay without a link.
TEST(QMNamedMigrations, remote_entries_are_linked_to_their_local_entries_per_journal)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMJournal* synced = journalWithSyncID(context, "J1");
        QMJournal* trash = journalWithSyncID(context, "TRASH");
        trash->setIsTrashJournalValue(true);
        // A journal without a sync ID has no remote counterpart here; it is present so that the
        // block also meets that case.
        journalWithSyncID(context, QString());
        migrationtest::entry(context, "A", synced);
        // B has no journal of its own, so the restoration journal set next is its one tie to "J1".
        QMEntry* restored = migrationtest::entry(context, "B", nullptr);
        restored->setRestorationJournal(synced);
        migrationtest::entry(context, "T", trash);
        QMRemoteJournal* remoteJournal = QMRemoteJournal::insertInManagedObjectContext(&context);
        remoteJournal->setJournalID("J1");
        QMRemoteJournal* remoteTrash = QMRemoteJournal::insertInManagedObjectContext(&context);
        remoteTrash->setJournalID("TRASH");
        for (const char* uuid : { "A", "B", "X" })
            remoteEntryInJournal(context, QString::fromLatin1(uuid), remoteJournal);
        // T matches its local entry in both UUID and journal ID, so the trash flag is what must
        // keep the two apart.
        remoteEntryInJournal(context, "T", remoteTrash);
    });

    EXPECT_FALSE(runBlock(store, QMMigrationAddEntryToRemoteEntryRelationship));

    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        for (QMRemoteEntry* remote :
            QMMigrationFetch<QMRemoteEntry>(context, QMRemoteEntry::fetchRequest()).valueOr({})) {
            SCOPED_TRACE(remote->uuid().toStdString());
            const bool linked = remote->uuid() == "A" || remote->uuid() == "B";
            // Asserted, not just expected, because the next check dereferences the entry.
            ASSERT_EQ(remote->entry() != nullptr, linked);
            if (linked) {
                EXPECT_EQ(remote->entry()->uuid(), remote->uuid());
            }
        }
    });
}

// The change ID and revision move from the state object onto the remote entry that owned it, after
// which the state is unlinked and deleted.
TEST(QMNamedMigrations, sync_states_are_folded_into_their_remote_entries)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMRemoteEntry* remote = remoteEntryInJournal(context, "R", nullptr);
        QMEntrySyncState* state = QMEntrySyncState::insertInManagedObjectContext(&context);
        state->setChangeID("CHANGE");
        state->setRevisionID(42);
        remote->setSyncState(state);
        // With no sync state there is nothing to fold in, so the existing change ID must survive
        // and not be overwritten with null.
        remoteEntryInJournal(context, "PLAIN", nullptr)->setChangeID("KEEP");
    });

    EXPECT_FALSE(runBlock(store, QMMigrationRemoveEntrySyncState));

    // Counting the states shows that the object itself is gone, not merely detached from its
    // remote entry.
    EXPECT_EQ(countOf<QMEntrySyncState>(store), 0);
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        for (QMRemoteEntry* remote :
            QMMigrationFetch<QMRemoteEntry>(context, QMRemoteEntry::fetchRequest()).valueOr({})) {
            if (remote->uuid() == "R") {
                EXPECT_EQ(remote->changeID(), QStringLiteral("CHANGE"));
                EXPECT_EQ(remote->revisionID(), std::optional<qint64>(42));
                EXPECT_EQ(remote->syncState(), nullptr);
            } else {
                EXPECT_EQ(remote->changeID(), QStringLiteral("KEEP"));
            }
        }
    });
}

// These blocks go through runNamed and not runBlock, because their changes reach the store when
// the manager saves the migration's record. The fresh context at the end would not see them
// otherwise.
TEST(QMNamedMigrations, welcome_entries_and_stale_moments_are_saved_with_the_record)
{
    QMTestStore store;
    fixture(store, [](platform::ManagedObjectContext& context) {
        QMTag* welcome = QMTag::insertInManagedObjectContext(&context);
        welcome->setName("Welcome-Entry");
        QMJournal* j = journalWithSyncID(context, "J1");
        welcome->addEntriesObject(migrationtest::entry(context, "W", j));
        // N shares the journal with W but lacks the tag, so the tag alone decides which entry
        // changes type.
        migrationtest::entry(context, "N", j);
        QMRemoteMoment::insertInManagedObjectContext(&context)->setMomentID("stale");
        QMRemoteMoment* owned = QMRemoteMoment::insertInManagedObjectContext(&context);
        owned->setMomentID("owned");
        // The owning remote entry has no journal itself; having an entry is enough for a moment to
        // be kept.
        owned->setEntry(remoteEntryInJournal(context, "R", nullptr));
    });

    runNamed(store, "Migrate Welcome Entry", QMMigrationWelcomeEntry);
    runNamed(store, "removeStaleRemoteMoments", QMMigrationRemoveStaleRemoteMoments);

    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        // Comparing two Booleans checks both directions: W must have the welcome type and N must
        // not have it.
        for (QMEntry* e : QMMigrationFetch<QMEntry>(context, QMEntry::fetchRequest()).valueOr({}))
            EXPECT_EQ(e->entryType() == QStringLiteral("welcome-entry"), e->uuid() == "W") << e->uuid().toStdString();
        const auto moments = QMMigrationFetch<QMRemoteMoment>(context, QMRemoteMoment::fetchRequest()).valueOr({});
        ASSERT_EQ(moments.size(), 1);
        EXPECT_EQ(moments.first()->momentID(), QStringLiteral("owned"));
        // The record is found under the same string that was passed to runNamed as the migration's
        // name.
        EXPECT_NE(QMMigrationRecord::existingRecord(QStringLiteral("Migrate Welcome Entry"), context), nullptr);
    });
}

TEST(QMNamedMigrations, the_journal_cursor_is_cleared_only_when_locked_journals_exist)
{
    // Each round gets its own store, and the two fixtures differ in the placeholder flag alone, so
    // a different outcome must come from that flag.
    for (const bool placeholder : { false, true }) {
        SCOPED_TRACE(placeholder ? "locked journal" : "no locked journal");
        QMTestStore store;
        fixture(store, [&](platform::ManagedObjectContext& context) {
            journalWithSyncID(context, "J1")->setPlaceholderForEncryptedJournalValue(placeholder);
            // The entry cursor is there to show that clearing is limited to the journal cursor:
            // "entrySync" is expected in both rounds.
            for (const char* name : { "journalSync", "entrySync" }) {
                QMSyncCursor* cursor = QMSyncCursor::insertInManagedObjectContext(&context);
                cursor->setName(QString::fromLatin1(name));
                cursor->setCursor("c");
            }
        });
        EXPECT_FALSE(runBlock(store, QMMigrationClearJournalSyncCursor));
        QStringList names;
        inFreshContext(store, [&](platform::ManagedObjectContext& context) {
            for (QMSyncCursor* cursor :
                QMMigrationFetch<QMSyncCursor>(context, QMSyncCursor::fetchRequest()).valueOr({}))
                names.append(cursor->name());
        });
        names.sort();
        EXPECT_EQ(names, placeholder ? QStringList { "entrySync" } : (QStringList { "entrySync", "journalSync" }));
    }
}

TEST(QMNamedMigrations, legacy_usage_preferences_reach_the_core_preference_without_warnings)
{
    // Run on its own, the process has no shared preferences yet: the test
    // brings its own and takes them away again.
    std::shared_ptr<QMPrefs> installed;
    // The shared preferences belong to the whole process. If some exist already they are used as
    // they are, and installed stays null so that the guard below leaves them in place.
    if (!QMPrefs::sharedPrefs()) {
        QMResult<std::shared_ptr<QMPrefs>> made = QMPrefs::createForTesting();
        ASSERT_TRUE(made.ok()) << made.error().description().toStdString();
        installed = *made;
        QMPrefs::setSharedPrefs(installed);
    }
    // Set up before the ASSERT that follows, since a failed ASSERT returns from the test at once
    // and the test's own preferences must still be removed.
    const auto uninstall = qScopeGuard([&installed] {
        if (installed)
            QMPrefs::setSharedPrefs(nullptr);
    });
    QMPrefs& prefs = QMPrefs::shared();
    QMNamespacedUserDefaults* defaults = prefs.defaults();
    ASSERT_NE(defaults, nullptr);
    // Kept so that the last line can put the setting back for whatever else uses these
    // preferences.
    const bool reportedBefore = prefs.reportUsageMetrics();
    const QString send = QStringLiteral("sendUsageData"), tracking = QStringLiteral("usageTrackingEnabled");
    const struct {
        const char* name;
        QVariant sendUsageData, usageTrackingEnabled; // invalid: not stored
        // The core preference before the run and the value expected after it. With nothing stored,
        // true stays true. With true and false stored, the later key gives false. The string "no"
        // must not go through QVariant::toBool, which would read it as true, so false is expected.
        bool before, after;
    } cases[] = {
        { "nothing stored", {}, {}, true, true },
        { "the older key", false, {}, true, false },
        { "the later key wins", true, false, true, false },
        { "not a Boolean", QStringLiteral("no"), {}, false, false },
    };
    // One store serves all cases, because what changes from case to case lives in the preferences.
    QMTestStore store;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.setReportUsageMetrics(c.before);
        for (const auto& [key, value] :
            { std::pair { send, c.sendUsageData }, std::pair { tracking, c.usageTrackingEnabled } }) {
            // Clears what the previous case left; otherwise the false stored for the later key in
            // the third case would still be there in the fourth. Removal takes the namespaced key
            // name, while the setter below takes the plain key.
            defaults->removeObjectForKey(defaults->namespacedKeyName(key));
            if (value.isValid())
                defaults->setObjectForKey(value, key);
        }
        auto logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(logger);
        EXPECT_FALSE(runBlock(store, QMMigrationUsageTrackingPrefToCore));
        // Flushed before the logger is removed, so that messages still waiting are delivered to it
        // before they are examined.
        platform::Log::flush();
        platform::Log::removeLogger(logger);
        EXPECT_EQ(prefs.reportUsageMetrics(), c.after);
        // This also covers the case where neither key is stored: looking for an absent key must
        // not log a complaint.
        for (const platform::LogMessage& message : logger->messages())
            EXPECT_FALSE(message.message.contains(QStringLiteral("does not exist"))) << message.message.toStdString();
    }
    defaults->removeObjectForKey(defaults->namespacedKeyName(send));
    defaults->removeObjectForKey(defaults->namespacedKeyName(tracking));
    prefs.setReportUsageMetrics(reportedBefore);
}
