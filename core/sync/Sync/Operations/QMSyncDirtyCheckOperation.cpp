// The dirty check of one entry identifier: present and deleted entries, and the upload request when
// asked.
#include "core/sync/Sync/Operations/QMSyncDirtyCheckOperation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/Sync/Operations/QMSyncEntryUploadRequest.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

namespace {

using Kind = QMSyncDirtyCheckResult::Kind;

// Decides in stages whether an entry or its deletion still has to go up. The check takes the
// entry, the remote entry and both journals from the lookup cache, rules out missing journals and
// differing keys, then branches on whether the entry still exists locally. Both branches compare
// change identifiers, with the caller's taking precedence over the remote entry's, and pass what
// does not match on to a shared ending for entries or for deletions. Only the ending for entries
// can attach an upload request.
std::optional<QString> optionalText(const QString& text)
{
    if (text.isNull())
        return std::nullopt;
    return text;
}

// A fingerprint the journal really has: absent and empty alike mean none.
std::optional<QString> fingerprint(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Lower case on both sides makes the comparison ignore case: "AB12" and "ab12" count as the
    // same key.
    return text.toLower();
}

} // namespace

QMSyncDirtyCheckOperation::QMSyncDirtyCheckOperation(platform::ManagedObjectContext& context, const QString& journalID,
    const QString& entryID, std::optional<QString> changeID, std::shared_ptr<QMCachedSyncEntitiesProvider> lookupCache)
    : QMSyncOperation(context)
    , m_entryID(journalID, entryID)
    , m_changeID(std::move(changeID))
    , m_lookupCache(
          lookupCache ? std::move(lookupCache) : std::make_shared<QMCachedSyncEntitiesProvider>(m_entryID, context))
{
}

void QMSyncDirtyCheckOperation::main()
{
    if (isCancelled())
        return;
    context().performAndWait([this] { m_result = runCheck(); });
}

QMSyncDirtyCheckResult QMSyncDirtyCheckOperation::runCheck()
{
    // Tested again because cancellation can arrive while the perform waits for the queue, and
    // because callers already on the queue enter here without main().
    if (isCancelled())
        return QMSyncDirtyCheckResult(Kind::didNotComplete);
    QMCachedSyncEntitiesProvider& cache = *m_lookupCache;
    QMEntry* entry = cache.entry();
    QMRemoteEntry* remote = cache.remoteEntry();
    QMJournal* journal = cache.journal();
    QMRemoteJournal* remoteJournal = cache.remoteJournal();
    // A shared cache may have found the entry earlier, so it is refreshed before its change
    // identifier is compared.
    if (entry)
        context().refreshObject(entry, true);

    // A remote entry whose change identifier was cleared counts as not accepted, just like a
    // missing one.
    const bool accepted = remote && !remote->changeID().isNull();
    if (!accepted && !remoteJournal)
        return QMSyncDirtyCheckResult(Kind::remoteJournalNotFound);
    // An entry that still exists goes on without its journal; only a deletion needs the journal
    // here.
    if (!journal && !entry)
        return QMSyncDirtyCheckResult(Kind::localJournalNotFound);
    if (journal) {
        if (const std::optional<QString> local = fingerprint(journal->activeKeyFingerprint())) {
            const std::optional<QString> server
                = remoteJournal ? fingerprint(remoteJournal->activeKeyFingerprint()) : std::nullopt;
            // No server fingerprint, or no remote journal at all, is a mismatch too once the local
            // journal has a key. Without a local key nothing is compared, even if the server's
            // journal has one.
            if (server != local)
                return QMSyncDirtyCheckResult(Kind::journalKeyMismatch);
        }
    }
    return entry ? checkPresentEntry(*entry, remote, accepted) : checkDeletedEntry(remote, accepted);
}

QMSyncDirtyCheckResult QMSyncDirtyCheckOperation::checkPresentEntry(
    QMEntry& entry, QMRemoteEntry* remote, bool accepted)
{
    std::optional<QString> comparison = m_changeID;
    if (!comparison && accepted)
        comparison = remote->changeID();
    if (!comparison) // never reached the server
        return dirtyEntryResult(entry, remote);
    const std::optional<QString> entryChangeID = optionalText(entry.changeID());
    // If the comparison is "A" and the entry has since changed to "B", it is dirty; if it still
    // holds "A", it is not. An entry without an identifier differs from every comparison and so is
    // dirty.
    const bool dirty = entryChangeID != comparison;
    QMLogVerbose("Entry is dirty: %@, Change ID: %@, Entry change ID: %@",
        QString::fromLatin1(dirty ? "true" : "false"), *comparison,
        entryChangeID.value_or(QStringLiteral("No change ID")));
    if (!dirty)
        return QMSyncDirtyCheckResult(Kind::notDirty);
    return dirtyEntryResult(entry, remote);
}

QMSyncDirtyCheckResult QMSyncDirtyCheckOperation::checkDeletedEntry(QMRemoteEntry* remote, bool accepted)
{
    // For an accepted entry one tombstone with the expected change identifier is enough for
    // notDirty. Having no tombstone at all is not: the loop then matches nothing and
    // deletionResult() reports entryMissing, whereas an entry never accepted ends as notDirty when
    // the caller gave no identifier.
    if (accepted) {
        const std::optional<QString> comparison = m_changeID ? m_changeID : optionalText(remote->changeID());
        for (QMEntryTombstone* tombstone :
            QMEntryTombstone::tombstonesForUUID(m_entryID.UUID, m_entryID.journalID, context())) {
            if (optionalText(tombstone->changeID()) == comparison)
                return QMSyncDirtyCheckResult(Kind::notDirty);
        }
        return deletionResult();
    }
    const QList<QMEntryTombstone*> tombstones = m_lookupCache->tombstones();
    if (m_changeID) {
        for (QMEntryTombstone* tombstone : tombstones) {
            if (optionalText(tombstone->changeID()) == m_changeID)
                return QMSyncDirtyCheckResult(Kind::notDirty);
        }
        return deletionResult();
    }
    if (tombstones.isEmpty()) // nothing was ever uploaded, nothing to delete
        return QMSyncDirtyCheckResult(Kind::notDirty);
    return deletionResult();
}

QMSyncDirtyCheckResult QMSyncDirtyCheckOperation::dirtyEntryResult(QMEntry& entry, QMRemoteEntry* remote)
{
    if (!m_createRequestForDirty)
        return QMSyncDirtyCheckResult::dirty();
    const QString changeID = entry.changeID();
    // Reached only when a request is wanted. The request carries the change identifier, so without
    // one the check ends undecided instead of dirty.
    if (changeID.isNull()) {
        QMSyncEngineLogWarn("Local entry delete without a changeID in entry %@", entry.description());
        return QMSyncDirtyCheckResult(Kind::didNotComplete);
    }
    QMJournal* journal = entry.journal();
    // An entry lying in a trash journal goes up as a delete revision although it still exists
    // here; one without a journal goes up as an update.
    const RevisionType type = journal && journal->isTrashJournalValue() ? RevisionType::delete_ : RevisionType::update;
    const std::optional<qint64> parentRevisionID = remote ? remote->revisionID() : std::nullopt;
    return QMSyncDirtyCheckResult::dirty(
        QMSyncEntryUploadRequest(m_entryID, QMWebRevision::fromEntry(entry, type), parentRevisionID, changeID));
}

QMSyncDirtyCheckResult QMSyncDirtyCheckOperation::deletionResult()
{
    const QList<QMEntryTombstone*> tombstones
        = QMEntryTombstone::tombstonesForUUID(m_entryID.UUID, m_entryID.journalID, context());
    // Comes before the request setting is looked at, so a missing tombstone gives entryMissing in
    // both modes.
    if (tombstones.isEmpty()) {
        QMSyncEngineLogWarn("Local entry delete without a tombstone %@", m_entryID.description());
        return QMSyncDirtyCheckResult(Kind::entryMissing);
    }
    // The same deletion reads differently by mode: dirty when no request is wanted,
    // permanentlyDeleted, without a request, when one is. Callers with request creation on have to
    // handle that second kind.
    if (!m_createRequestForDirty)
        return QMSyncDirtyCheckResult::dirty();
    QMEntryTombstone* tombstone = tombstones.first();
    if (!tombstone->changeID().isNull())
        return QMSyncDirtyCheckResult(Kind::permanentlyDeleted);
    QMSyncEngineLogWarn("Local entry delete without a tombstone %@ changeID %@",
        QStringLiteral("<QMEntryTombstone %1>").arg(tombstone->uuid()), m_entryID.description());
    return QMSyncDirtyCheckResult(Kind::didNotComplete);
}
