// The dirty scan: entries and deletions the server has not accepted yet, reported as identifiers,
// with counts per journal.
#include "core/foundation/Logging/QMErrorReporter.h"
#include "core/sync/Sync/Operations/QMSyncDirtyScanOperation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

#include <QElapsedTimer>

namespace {

using platform::Expression;
using platform::Predicate;

// Collects outstanding changes with two fetches, one for entries that differ from their remote
// entry and one for tombstones, and joins them as a set of states, each an entry identifier with
// its change identifier. The scan covers all journals and reduces the states to plain identifiers,
// while the counter can be limited to one journal and counts the states themselves. The scan
// enters the context's queue before fetching; the counter does not, so its caller has to be on
// that queue already.
QString journalIDKeyPath(const QString& relationship)
{
    return relationship + QLatin1Char('.') + QMJournalAttributes::syncJournalID();
}

// A missing column or a value of another type gives nullopt; a text value is passed on even when
// empty.
std::optional<QString> textValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

Predicate dirtyEntriesPredicate(const std::optional<QString>& journalID)
{
    const QString journalPath = journalIDKeyPath(QMEntryRelationships::journal());
    const QString restorationPath = journalIDKeyPath(QMEntryRelationships::restorationJournal());
    // With a journal given, only the entry's current journal is matched. Without one, having
    // either a journal or a restoration journal is enough, and an entry with neither is left out
    // because it could not be identified.
    const Predicate journalPart = journalID ? Expression::keyPath(journalPath).equalTo(*journalID)
                                            : (!Expression::keyPath(journalPath).equalTo(nullptr))
            || (!Expression::keyPath(restorationPath).equalTo(nullptr));
    const QString remoteChangeIDPath
        = QMEntryRelationships::remoteEntry() + QLatin1Char('.') + QMRemoteEntryAttributes::changeID();
    // An entry without a remote entry is dirty by that alone. Otherwise the two change identifiers
    // decide: "B" here against "A" on the remote entry is dirty, "A" against "A" is not.
    const Predicate changePart = Expression::keyPath(QMEntryRelationships::remoteEntry()).equalTo(nullptr)
        || Expression::keyPath(QMEntryAttributes::changeID()).notEqualTo(Expression::keyPath(remoteChangeIDPath));
    const Predicate draftPart = Expression::keyPath(QMEntryAttributes::isDraft()).notEqualTo(true);
    return journalPart && changePart && draftPart;
}

} // namespace

size_t qHash(const QMSyncDirtyScanOperation::EntryState& state, size_t seed)
{
    // Absent and empty change identifiers yield the same text, so presence goes into the hash as
    // well.
    return qHashMulti(seed, state.entryID, state.changeID.has_value(), state.changeID.value_or(QString()));
}

QSet<QMSyncDirtyScanOperation::EntryState> QMSyncDirtyScanOperation::dirtyEntries(
    const std::optional<QString>& journalID, platform::ManagedObjectContext& context)
{
    const QString journalPath = journalIDKeyPath(QMEntryRelationships::journal());
    const QString restorationPath = journalIDKeyPath(QMEntryRelationships::restorationJournal());
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    // Fetches rows holding just these four values instead of entry objects; the loop below reads
    // them back by the same key paths.
    request.propertiesToFetch
        = { journalPath, restorationPath, QMEntryAttributes::uuid(), QMEntryAttributes::changeID() };
    request.predicate = dirtyEntriesPredicate(journalID);
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching dirty entries: %@", result.error().description());
        // A scan that cannot read the store would keep every change off the server unnoticed.
        QMErrorReporter::reportError(result.error(), QMErrorReporterLevel::high);
        // To the caller this looks the same as finding nothing dirty; the scan still completes,
        // with the tombstones alone.
        return {};
    }
    QSet<EntryState> states;
    for (const QVariantMap& row : result->dictionaries) {
        // The restoration journal wins over the current one: an entry in journal "T" with
        // restoration journal "J" is reported under "J".
        std::optional<QString> rowJournalID = textValue(row.value(restorationPath));
        if (!rowJournalID)
            rowJournalID = textValue(row.value(journalPath));
        const std::optional<QString> uuid = textValue(row.value(QMEntryAttributes::uuid()));
        if (!rowJournalID || !uuid)
            continue;
        states.insert(
            { QMSyncEntryIdentifier(*rowJournalID, *uuid), textValue(row.value(QMEntryAttributes::changeID())) });
    }
    return states;
}

// Tombstones are not compared with any remote state here: each one that has a journal, a journal
// sync identifier and a UUID is reported for as long as it exists. Whether the deletion still has
// to go up is left to the dirty check. A failed fetch yields an empty set.
QSet<QMSyncDirtyScanOperation::EntryState> QMSyncDirtyScanOperation::dirtyTombstones(
    const std::optional<QString>& journalID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMEntryTombstone::fetchRequest();
    if (journalID)
        request.predicate
            = Expression::keyPath(journalIDKeyPath(QMEntryTombstoneRelationships::journal())).equalTo(*journalID);
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return {};
    QSet<EntryState> states;
    for (QMEntryTombstone* tombstone : objectsAs<QMEntryTombstone>(result->objects)) {
        QMJournal* journal = tombstone->journal();
        if (!journal)
            continue;
        const QString syncJournalID = journal->syncJournalID();
        const QString uuid = tombstone->uuid();
        if (syncJournalID.isNull() || uuid.isNull())
            continue;
        // A null identifier becomes nullopt, the form dirtyEntries() uses for an absent one, so
        // that equal states from both fetches merge in the union.
        const QString changeID = tombstone->changeID();
        states.insert({ QMSyncEntryIdentifier(syncJournalID, uuid),
            changeID.isNull() ? std::nullopt : std::optional<QString>(changeID) });
    }
    return states;
}

void QMSyncDirtyScanOperation::main()
{
    if (isCancelled())
        return;
    context().performAndWait([this] {
        if (isCancelled())
            return;
        QMSyncEngineLogVerbose("Beginning dirty scan...");
        QElapsedTimer timer;
        timer.start();
        QSet<EntryState> states = dirtyEntries(std::nullopt, context());
        states.unite(dirtyTombstones(std::nullopt, context()));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // Cancelling during the fetches leaves the result as it was before the run, so a cancelled
        // scan does not report completion.
        if (isCancelled())
            return;
        // Drops the change identifiers, so each entry is reported once. An entry in state "A" and
        // a tombstone of the same identifier in state "B" are two states but one identifier; the
        // log line below counts two.
        QSet<QMSyncEntryIdentifier> identifiers;
        for (const EntryState& state : std::as_const(states))
            identifiers.insert(state.entryID);
        m_result = QMSyncDirtyScanResult::completed(identifiers.values());
        QMSyncEngineLogDebug("Dirty scan stats: - %@ seconds, %@ dirty entries.", QString::number(seconds),
            QString::number(states.size()));
    });
}

// Without a journal identifier this counts across all journals. States are counted, not
// identifiers, so an entry and a tombstone sharing an identifier count as two if their change
// identifiers differ and as one if they agree. A failed fetch adds nothing to the count.
qsizetype QMSyncDirtyEntryCounter::dirtyEntryCountForJournal(
    const std::optional<QString>& syncID, platform::ManagedObjectContext& context)
{
    QSet<QMSyncDirtyScanOperation::EntryState> states = QMSyncDirtyScanOperation::dirtyEntries(syncID, context);
    states.unite(QMSyncDirtyScanOperation::dirtyTombstones(syncID, context));
    return states.size();
}
