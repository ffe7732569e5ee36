#pragma once
// The dirty scan: every entry whose current content the server has not
// accepted yet, and every entry deletion that has not reached it, reported
// as entry identifiers for the dirty checks that follow. It only reads the
// store.

#include "qmcoresync_export.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The outcome of one scan: completed with the distinct identifiers found
// (in no particular order), or didNotComplete (a new scan, or one that was
// cancelled).
class QMSyncDirtyScanResult {
public:
    static QMSyncDirtyScanResult didNotComplete() { return QMSyncDirtyScanResult(); }
    static QMSyncDirtyScanResult completed(QList<QMSyncEntryIdentifier> identifiers)
    {
        QMSyncDirtyScanResult result;
        result.m_identifiers = std::move(identifiers);
        return result;
    }

    bool isCompleted() const { return m_identifiers.has_value(); }
    // Empty unless completed.
    QList<QMSyncEntryIdentifier> identifiers() const { return m_identifiers.value_or(QList<QMSyncEntryIdentifier>()); }

private:
    std::optional<QList<QMSyncEntryIdentifier>> m_identifiers;
};

class QMCORESYNC_EXPORT QMSyncDirtyScanOperation : public QMSyncOperation {
public:
    // One dirty candidate. Two states of one entry with different change
    // identifiers are different states; an absent change identifier equals
    // only another absent one.
    struct EntryState {
        QMSyncEntryIdentifier entryID;
        std::optional<QString> changeID;

        bool operator==(const EntryState& other) const = default;
    };

    using QMSyncOperation::QMSyncOperation;

    // Read by the creator once the operation has finished.
    const QMSyncDirtyScanResult& result() const { return m_result; }

    // The entries, drafts excluded, that were never uploaded or whose
    // changeID differs from their remote entry's: of the journal with that
    // syncJournalID, or, without one, of every journal with a sync
    // identifier plus the trashed entries whose restoration journal has one
    // (those report the restoration journal's identifier). Reads the store
    // as saved. Empty after logging a failed fetch. Call on the context's
    // queue.
    static QSet<EntryState> dirtyEntries(
        const std::optional<QString>& journalID, platform::ManagedObjectContext& context);
    // The entry tombstones (of that journal, or of every synced journal):
    // a tombstone is kept until its deletion reached the server, so each
    // one with a uuid is dirty. Empty when the fetch fails. Call on the
    // context's queue.
    static QSet<EntryState> dirtyTombstones(
        const std::optional<QString>& journalID, platform::ManagedObjectContext& context);

protected:
    void main() override;

private:
    QMSyncDirtyScanResult m_result;
};

QMCORESYNC_EXPORT size_t qHash(const QMSyncDirtyScanOperation::EntryState& state, size_t seed = 0);

// How many entry states of one journal (of all, without one) still wait
// for upload: the dirty entries and dirty tombstones counted as states, so
// an entry and a tombstone of one identifier with different change
// identifiers count twice.
class QMCORESYNC_EXPORT QMSyncDirtyEntryCounter {
public:
    QMSyncDirtyEntryCounter() = delete;
    // Call on the context's queue.
    static qsizetype dirtyEntryCountForJournal(
        const std::optional<QString>& syncID, platform::ManagedObjectContext& context);
};
