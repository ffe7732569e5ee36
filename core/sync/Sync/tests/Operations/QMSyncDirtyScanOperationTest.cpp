// The dirty scan: entry states, dirty entries and drafts, trashed entries' journals, tombstones and
// the per-journal counter.
#include "core/sync/Sync/Operations/QMSyncDirtyScanOperation.h"

#include "core/sync/Sync/tests/QMSyncEntryFixture.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/foundation/Logging/QMErrorReporter.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

namespace {

using EntryState = QMSyncDirtyScanOperation::EntryState;

// Keeps the expected sets short. An unset change identifier is a state of its own, as for a
// tombstone that has none.
EntryState state(const QString& journalID, const QString& uuid, std::optional<QString> changeID)
{
    return { QMSyncEntryIdentifier(journalID, uuid), std::move(changeID) };
}

// Reaches the scan in two ways: through its static queries, which give states with change
// identifiers, and through a whole run of the operation, which gives bare identifiers and says
// whether it completed.
class QMSyncDirtyScan : public QMSyncEntryFixture {
protected:
    // Without a journal the query covers all synced journals; with one it is limited to that sync
    // identifier, and an unknown one gives an empty set.
    QSet<EntryState> dirtyEntries(const std::optional<QString>& journalID)
    {
        return QMSyncDirtyScanOperation::dirtyEntries(journalID, context());
    }
    QSet<EntryState> dirtyTombstones(const std::optional<QString>& journalID)
    {
        return QMSyncDirtyScanOperation::dirtyTombstones(journalID, context());
    }
    // The result is read straight after start(), which relies on the scan doing its work inside
    // that call. Cancelling has to come before start() to have the effect tested here.
    QMSyncDirtyScanResult runScan(bool cancelFirst = false)
    {
        auto scan = std::make_shared<QMSyncDirtyScanOperation>(context());
        if (cancelFirst)
            scan->cancel();
        scan->start();
        return scan->result();
    }
};

TEST_F(QMSyncDirtyScan, entry_states_are_equal_only_with_equal_change_identifiers)
{
    EXPECT_EQ(state("J", "E", "c"), state("J", "E", "c"));
    EXPECT_NE(state("J", "E", "c"), state("J", "E", "d"));
    EXPECT_NE(state("J", "E", "c"), state("J", "E", std::nullopt));
    EXPECT_EQ(state("J", "E", std::nullopt), state("J", "E", std::nullopt));
    EXPECT_NE(state("J", "E", "c"), state("K", "E", "c"));
    // Three states go in and the repeated one collapses, leaving two. This also needs equal states
    // to have equal hashes, which the comparisons above do not show.
    const QSet<EntryState> set { state("J", "E", "c"), state("J", "E", "c"), state("J", "E", std::nullopt) };
    EXPECT_EQ(set.size(), 2);
}

TEST_F(QMSyncDirtyScan, dirty_entries_follow_the_remote_change_identifier_drafts_and_journals)
{
    QMJournal* synced = makeJournal("J1");
    // A journal without a sync identifier stays local, so its entry must not be reported although
    // it was never uploaded.
    QMJournal* local = makeJournal(QString());
    QMRemoteJournal* remoteJournal = makeRemoteJournal("J1");
    makeEntry(synced, "never-uploaded", "c1");
    QMEntry* clean = makeEntry(synced, "clean", "c1");
    makeRemoteEntry(remoteJournal, clean, "clean", "c1");
    QMEntry* changed = makeEntry(synced, "changed", "c2");
    makeRemoteEntry(remoteJournal, changed, "changed", "c1");
    QMEntry* draft = makeEntry(synced, "draft", "c1");
    // Like "never-uploaded", this entry has no remote record; being a draft is what keeps it out.
    draft->setIsDraftValue(true);
    makeEntry(local, "local-only", "c1");
    save();

    // Of the five entries two remain: one without a remote record and one at "c2" against an
    // accepted "c1". "clean" has "c1" on both sides.
    EXPECT_EQ(dirtyEntries(std::nullopt),
        (QSet<EntryState> { state("J1", "never-uploaded", "c1"), state("J1", "changed", "c2") }));
    EXPECT_EQ(dirtyEntries(QStringLiteral("J1")).size(), 2);
    EXPECT_TRUE(dirtyEntries(QStringLiteral("other")).isEmpty());

    clean->setChangeID(QStringLiteral("c9")); // a new local change makes it dirty
    save();
    EXPECT_TRUE(dirtyEntries(std::nullopt).contains(state("J1", "clean", "c9")));
}

TEST_F(QMSyncDirtyScan, a_trashed_entry_reports_its_restoration_journal_which_its_counter_leaves_out)
{
    QMJournal* synced = makeJournal("J1");
    QMEntry* entry = makeEntry(synced, "E1", "c1");
    save();
    ASSERT_TRUE(entry->moveToTrash());
    // Set again after the move so that the state expected below is known to carry "c1".
    entry->setChangeID(QStringLiteral("c1"));
    save();
    // Makes sure that the entry really left its journal. Otherwise finding it under "J1" would say
    // nothing about restoration.
    ASSERT_NE(entry->journal(), synced);

    EXPECT_EQ(dirtyEntries(std::nullopt), (QSet<EntryState> { state("J1", "E1", "c1") }));
    // The scan names the journal the entry would return to, but the count for that journal leaves
    // it out. The same entry is counted once no journal is given, so the per-journal counts need
    // not add up to the total.
    EXPECT_EQ(QMSyncDirtyEntryCounter::dirtyEntryCountForJournal(QStringLiteral("J1"), context()), 0);
    EXPECT_EQ(QMSyncDirtyEntryCounter::dirtyEntryCountForJournal(std::nullopt, context()), 1);
}

TEST_F(QMSyncDirtyScan, tombstones_of_synced_journals_are_dirty_with_or_without_change_identifier)
{
    QMJournal* synced = makeJournal("J1");
    QMJournal* local = makeJournal(QString());
    makeTombstone(synced, "T1", "c1");
    // A null change identifier becomes an unset one in the state, and the tombstone is dirty all
    // the same.
    makeTombstone(synced, "T2", QString());
    makeTombstone(local, "T3", "c1");
    makeTombstone(synced, QString(), "c1"); // no uuid: nothing to name
    makeTombstone(nullptr, "T4", "c1");
    save();

    // Five tombstones were made. The one of the local journal, the one without a uuid and the one
    // without a journal drop out.
    EXPECT_EQ(
        dirtyTombstones(std::nullopt), (QSet<EntryState> { state("J1", "T1", "c1"), state("J1", "T2", std::nullopt) }));
    EXPECT_EQ(dirtyTombstones(QStringLiteral("J1")).size(), 2);
    EXPECT_TRUE(dirtyTombstones(QStringLiteral("J2")).isEmpty());
}

TEST_F(QMSyncDirtyScan, the_counter_counts_an_entry_and_its_tombstone_with_different_change_identifiers_twice)
{
    QMJournal* synced = makeJournal("J1");
    makeEntry(synced, "E1", "c2");
    makeTombstone(synced, "E1", "c1");
    save();
    // The counter works on states, and ("J1", "E1", "c2") and ("J1", "E1", "c1") are two of them.
    // The scan result below drops the change identifiers, so the same pair becomes one identifier.
    EXPECT_EQ(QMSyncDirtyEntryCounter::dirtyEntryCountForJournal(QStringLiteral("J1"), context()), 2);

    const QMSyncDirtyScanResult result = runScan();
    ASSERT_TRUE(result.isCompleted());
    EXPECT_EQ(result.identifiers(), QList<QMSyncEntryIdentifier> { QMSyncEntryIdentifier("J1", "E1") })
        << "one identifier for the entry and its tombstone";
}

TEST_F(QMSyncDirtyScan, a_scan_without_anything_dirty_completes_empty_and_a_cancelled_one_does_not_complete)
{
    QMSyncLogCapture log;
    // An empty list alone does not say that nothing is dirty: a result that was never filled is
    // empty too, and isCompleted() tells them apart.
    EXPECT_FALSE(QMSyncDirtyScanResult().isCompleted());
    const QMSyncDirtyScanResult empty = runScan();
    EXPECT_TRUE(empty.isCompleted());
    EXPECT_TRUE(empty.identifiers().isEmpty());
    const std::vector<platform::LogMessage> lines = log.records();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
        [](const platform::LogMessage& m) { return m.message.contains(QStringLiteral("Beginning dirty scan...")); }));
    // The elapsed time in the middle of the line varies, so only its beginning and its end are
    // compared.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const platform::LogMessage& m) {
        return m.message.contains(QStringLiteral("Dirty scan stats: - "))
            && m.message.endsWith(QStringLiteral(" seconds, 0 dirty entries."));
    }));

    makeEntry(makeJournal("J1"), "E1", "c1");
    save();
    // There is a dirty entry by now, and the second run finds it, so the cancelled run cannot be
    // mistaken for one over a clean store.
    EXPECT_FALSE(runScan(true).isCompleted());
    const QMSyncDirtyScanResult found = runScan();
    EXPECT_EQ(found.identifiers(), QList<QMSyncEntryIdentifier> { QMSyncEntryIdentifier("J1", "E1") });
}

} // namespace

namespace {

// Keeps the "level" of each report in order and ignores the error itself, which is enough to count
// reports and judge their severity.
class RecordingReporter : public QMErrorReporterClient {
public:
    void recordError(const QMError&, const QVariantMap& info) override
    {
        levels.append(info.value(QStringLiteral("level")).toString());
    }
    QStringList levels;
};

} // namespace

// Both queries answer an unreadable store with an empty set, which looks the same as nothing being
// dirty. For entries the report is what tells the two apart.
TEST(QMSyncDirtyScanFailure, a_store_that_cannot_be_read_is_reported_as_high_and_gives_no_entries)
{
    auto reporter = std::make_shared<RecordingReporter>();
    QMErrorReporter::setSharedReporter(reporter);
    // No store is attached to this context, so the fetches in both queries fail.
    platform::ManagedObjectContext unconnected(platform::ManagedObjectContextConcurrencyType::MainQueue);
    EXPECT_TRUE(QMSyncDirtyScanOperation::dirtyEntries(std::nullopt, unconnected).isEmpty());
    EXPECT_TRUE(QMSyncDirtyScanOperation::dirtyTombstones(std::nullopt, unconnected).isEmpty());
    // The reporter is shared by the whole process and has to be taken out again for later tests.
    // The checks before this line are EXPECTs, which do not return early and skip it.
    QMErrorReporter::setSharedReporter(nullptr);
    // Two failed queries leave one level in the list, the one from the entry query.
    EXPECT_EQ(reporter->levels, QStringList { QStringLiteral("high") }) << "the tombstone scan reports nothing";
}
