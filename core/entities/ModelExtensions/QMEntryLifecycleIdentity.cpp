// An entry's identity for sync: tombstones of abandoned identifiers, journal
// moves with their Trash rules, identifier migration and duplicate repair.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Model/QMModelSettings.h"
#include "core/entities/ModelExtensions/QMEntryModelExtensions.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/model/Store/QMContextHelpers.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMEntryNotificationNames.h"
#include "core/entities/Entries/Entry/QMEntryReference.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QHash>
#include <QUuid>

#include <algorithm>

// Keeps an entry's identity consistent while it is deleted, moved between journals or repaired.
// Deletion takes a snapshot of the journals, which the tombstone code falls back on when the live
// relationships are empty. A move between ordinary journals runs from setJournal into
// migrateToNewEntryID, which requests a tombstone for the old identifier and then points embedded
// links and reference records at the new one. Moves into Trash and back to the restoration journal
// keep the identifier. The journal relationship is written last, so the tombstone still sees the
// old journal.
void QMEntry::prepareForDeletion()
{
    _QMEntry::prepareForDeletion();
    m_journalAtDeletion = journal();
    m_restorationJournalAtDeletion = restorationJournal();
}

// The live journal wins; the snapshot from prepareForDeletion counts only for a deleted entry
// whose relationship is already empty.
QMJournal* QMEntry::journalForTombstone()
{
    if (QMJournal* current = journal())
        return current;
    return isDeleted() ? m_journalAtDeletion : nullptr;
}

QMJournal* QMEntry::effectiveJournalForTombstone()
{
    if (!isDeleted())
        return effectiveJournal();
    // An entry moved from journal A to Trash and then deleted gets a tombstone for A, not for
    // Trash, because the restoration journal is preferred.
    if (QMJournal* restoration = restorationJournal() ? restorationJournal() : m_restorationJournalAtDeletion)
        return restoration;
    return journalForTombstone();
}

// A successor identifier is stored as the change ID, which ties the abandoned identifier to its
// replacement; otherwise a random one is made. The guards return silently, so callers cannot tell
// whether a tombstone was created.
void QMEntry::createEntryTombstone(const QString& successorUUID)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || makesAutomatedChanges(*context) || isNewEmptyDraft())
        return;
    QMJournal* journal = journalForTombstone();
    if (!journal || journal->isDeleted())
        return;
    if (journal->hiddenValue() && !journal->isTrashJournalValue())
        return;
    if (skipCreatingTombstoneValue())
        return;
    const QString identifier = uuid();
    // One tombstone per abandoned identifier, however often willSave runs.
    if (!m_tombstonedUUID.isNull() && m_tombstonedUUID == identifier)
        return;
    // An entry that never reached the store has no saved identifier to abandon.
    if (isInserted() || !existsInPersistentStore(this))
        return;
    if (!QMModelSettings::modelsShouldCreateTombstones(*context))
        return;

    QMEntryTombstone* tombstone = QMEntryTombstone::insertInManagedObjectContext(context);
    if (!tombstone)
        return;
    tombstone->setJournal(effectiveJournalForTombstone());
    tombstone->setUuid(identifier);
    tombstone->setDeletedDate(QMClock::currentDateUtc());
    tombstone->setChangeID(
        successorUUID.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : successorUUID);
    // Recorded only after success, so a call stopped by a guard can be repeated. Once the
    // identifier changes, the comparison above no longer matches and the new one can get its own
    // tombstone.
    m_tombstonedUUID = identifier;
}

void QMEntry::setJournal(QMJournal* value)
{
    QMJournal* current = journal();
    if (value == current)
        return;
    // With restoration journal A, Trash to A counts as restoring and keeps the identifier, while
    // Trash to B takes a new one.
    const bool restoring = current && current->isTrashJournalValue() && value == restorationJournal();
    const bool toTrash = value && value->isTrashJournalValue();
    const bool moving = value && current && !isInserted();

    if (isDeleted()) {
        createEntryTombstone();
    } else if (moving) {
        // Posted before anything changes, so observers still read the old journal and identifier.
        platform::NotificationCenter::defaultCenter().post(
            QMEntryWillChangeJournalNotification, static_cast<platform::ManagedObject*>(this));
        if (!toTrash && !restoring) {
            migrateToNewEntryID();
            // The remote record belongs to the old identifier, so the migrated entry must not keep
            // it.
            setRemoteEntry(nullptr);
        }
    }

    // A to Trash remembers A; any other move clears the restoration journal.
    QMJournal* newRestorationJournal = (toTrash && current && !current->isTrashJournalValue()) ? current : nullptr;
    setValueViaOriginalCoreDataMethod(
        QVariant::fromValue<platform::ManagedObject*>(value), QMEntryRelationships::journal());
    setValueViaOriginalCoreDataMethod(QVariant::fromValue<platform::ManagedObject*>(newRestorationJournal),
        QMEntryRelationships::restorationJournal());
}

void QMEntry::migrateToNewEntryID()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return;
    const QString next = QMUUIDString();
    // Must precede setUuid, because the tombstone takes its identifier from uuid().
    createEntryTombstone(next);
    const QList<QMEntryReference*> references = QMEntryReference::referencesToEntry(this, *context);
    const QString previous = uuid();
    setUuid(next);
    QMLogInfo("Moving entry %@ to identifier %@", previous, next);
    regenerateIdentifiersForEmbeddedContent();
    for (QMEntryReference* reference : references) {
        if (QMEntry* referencing = reference->referencingEntry()) {
            referencing->enumerateEmbeddedEntryLinksWithHandler([&](const QString& entryID) -> std::optional<QString> {
                if (entryID == previous)
                    return next;
                // No value means the link points to another entry and stays as it is.
                return std::nullopt;
            });
        }
        reference->setEntryID(next);
    }
}

bool QMEntry::hasBeenSynced()
{
    QMJournal* journal = this->journal();
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!journal || !context)
        return false;
    const QString syncJournalID = journal->syncJournalID();
    const QString identifier = uuid();
    if (syncJournalID.isEmpty() || identifier.isEmpty())
        return false;
    return QMRemoteEntry::entryWithUUID(identifier, syncJournalID, *context) != nullptr;
}

QMStatus QMEntry::ensureUniqueUUIDsInContext(platform::ManagedObjectContext& context)
{
    QMStatus status;
    context.performAndWait([&] {
        QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(fetchRequest());
        if (!fetched) {
            status = fetched.error();
            return;
        }
        QHash<QString, QList<QMEntry*>> groups;
        for (QMEntry* entry : objectsAs<QMEntry>(fetched->objects))
            groups[entry->uuid()].append(entry);
        for (QList<QMEntry*>& group : groups) {
            if (group.size() < 2)
                continue;
            // Newest first; an entry without a modified date counts as oldest.
            std::stable_sort(group.begin(), group.end(), [](QMEntry* a, QMEntry* b) {
                const QDateTime da = a->modifiedDate();
                const QDateTime db = b->modifiedDate();
                if (da.isValid() != db.isValid())
                    return da.isValid();
                return da > db;
            });
            // Index 0, the newest entry, keeps the shared identifier. No tombstone is requested
            // here, since that identifier remains in use.
            for (qsizetype i = 1; i < group.size(); ++i)
                group[i]->setUuid(QMUUIDString());
        }
        // Runs even when no duplicates were found, so other pending changes in the context are
        // saved too.
        status = context.save();
    });
    return status;
}
