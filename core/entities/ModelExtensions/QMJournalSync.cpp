// The journal's sync bookkeeping: the modification stamp of synced settings,
// deletion records, key removal, recreation on the server and the derived
// auxiliary identity.

#include "core/entities/Journals/QMJournal.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Model/QMModelSettings.h"
#include "core/model/Store/QMContextHelpers.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/entities/Users/QMUser.h"
#include "core/foundation/Text/QMStringTransforms.h"

#include <QStringList>

#include <algorithm>

// Decides from a journal's changed keys whether its settings need a new modification stamp, writes
// deletion records behind a chain of guards, and derives auxiliary identifiers by hashing journal
// content. One derivation uses name and colour, the other the oldest entry's uuid, so equal
// content gives an equal identifier. The assign methods store what the derivations return, and
// ensureAuxiliaryUUIDsInContext() applies the name-based one across a context and saves. Failures
// travel back as returned values. The set of synced keys is built on first use and then shared.
const QSet<QString>& QMJournal::syncedSettingKeys()
{
    static const QSet<QString> keys {
        QMJournalAttributes::name(),
        QMJournalAttributes::colorHex(),
        QMJournalAttributes::journalDescription(),
        QMJournalAttributes::conceal(),
        QMJournalAttributes::shouldBeIncludedInOnThisDay(),
        QMJournalAttributes::shouldBeIncludedInStreaks(),
        QMJournalAttributes::shouldBeIncludedInTodayView(),
        QMJournalAttributes::sortMode(),
        QMJournalAttributes::sortOrder(),
        QMJournalAttributes::templateID(),
        QMJournalAttributes::wantsEncryption(),
    };
    return keys;
}

// Only answers the question; setting the stamp is left to the caller. Changes to name and sortMode
// give true, a change to an unlisted key alone gives false.
bool QMJournal::needsDirtyModificationDateUpdate()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || makesAutomatedChanges(*context) || isDeleted())
        return false;
    const QStringList changes = changedKeys();
    QStringList changedSettings;
    for (const QString& key : changes) {
        if (syncedSettingKeys().contains(key))
            changedSettings.append(key);
    }
    // A stamp already among the changes was set in this same round, so asking for another would
    // replace it: name together with dirtyModificationDate gives false.
    if (changedSettings.isEmpty() || changes.contains(QMJournalAttributes::dirtyModificationDate()))
        return false;
    std::sort(changedSettings.begin(), changedSettings.end());
    QMLogInfo("Journal dirtyModificationDate update needed for %@ because of changed keys: %@", syncJournalID(),
        changedSettings.join(QStringLiteral(", ")));
    return true;
}

// Leaves without a record as soon as one guard fails and tells the caller nothing, so a return
// does not mean that a tombstone exists.
void QMJournal::createJournalTombstone()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || makesAutomatedChanges(*context))
        return;
    const QString journalID = syncJournalID();
    // The sync ID is what a tombstone is looked up by, so a journal without one cannot have a
    // record.
    if (journalID.isEmpty() || hiddenValue())
        return;
    if (!QMModelSettings::modelsShouldCreateTombstones(*context))
        return;
    // Keeps one tombstone per sync ID when the method is called again for the same journal.
    if (QMJournalTombstone::tombstoneForSyncJournalID(journalID, *context))
        return;
    // A journal that was inserted but never saved leaves no deletion to record.
    if (!existsInPersistentStore(this))
        return;
    const QString owner = ownerID();
    // A journal with an owner gets a record only while that owner is signed in. Owner A with user
    // B, or with no user, gives none; a journal without an owner passes.
    if (!owner.isEmpty()) {
        QMUser* user = QMUser::currentUserInContext(*context);
        if (!user || user->userID() != owner)
            return;
    }
    QMJournalTombstone::initWithJournal(this, *context);
}

namespace {

QMJournal::KeyRemover& keyRemover()
{
    // A local static is built on first use, so a remover can be installed even during the start-up
    // of other static objects.
    static QMJournal::KeyRemover remover;
    return remover;
}

} // namespace

void QMJournal::installKeyRemover(KeyRemover remover)
{
    keyRemover() = std::move(remover);
}

void QMJournal::removeCryptoKeyIfNeeded()
{
    const QString journalID = syncJournalID();
    // Until a remover is installed the call does nothing, and neither does a journal without a
    // sync ID.
    if (!journalID.isEmpty() && keyRemover())
        keyRemover()(journalID);
}

void QMJournal::markForDeletionAndRecreationOnServer()
{
    for (QMEntry* entry : entries())
        entry->migrateToNewEntryID();
    // The tombstone must come before the ID is cleared: createJournalTombstone() reads
    // syncJournalID and returns early when it is empty.
    createJournalTombstone();
    setSyncJournalID(QString());
}

// The name "Work" with colour 255 hashes "Work-255", and without a colour "Work-". Renaming or
// recolouring the journal therefore changes the result.
QMResult<QString> QMJournal::bestDeterministicUUIDForAuxiliarySync()
{
    const std::optional<qint32> hex = colorHex();
    const QString colorText = hex ? QString::number(*hex) : QString();
    return sha1Hash(name() + QLatin1Char('-') + colorText);
}

QMResult<QString> QMJournal::entryBasedUUIDForAuxiliarySync()
{
    QMResult<QMEntry*> oldest = oldestEntry();
    if (!oldest)
        return oldest.error();
    // The outer result tells whether the fetch worked, the pointer inside whether there was an
    // entry; an empty journal becomes an error of its own here.
    if (!*oldest) {
        return QMError::withDescription(QMErrorDomain, QMJournalNoEntriesForAuxiliaryUUIDError,
            QStringLiteral("entryBasedUUID not available, there are no entries"));
    }
    return sha1Hash(QStringLiteral("journal-") + (*oldest)->uuid());
}

QMStatus QMJournal::assignEntryBasedUUIDForAuxiliarySync()
{
    QMResult<QString> value = entryBasedUUIDForAuxiliarySync();
    if (!value)
        return value.error();
    const QString current = uuidForAuxiliarySync();
    // An existing value is only logged, not kept: the new one replaces it even when both are
    // equal.
    if (!current.isEmpty())
        QMLogWarn("Assigning new uuidForAuxiliarySync when it already exists. Old: %@, New: %@", current, *value);
    setUuidForAuxiliarySync(*value);
    return {};
}

QMStatus QMJournal::assignUUIDForAuxiliarySync()
{
    QMResult<QString> value = bestDeterministicUUIDForAuxiliarySync();
    if (!value)
        return value.error();
    const QString current = uuidForAuxiliarySync();
    // Returning before the setter leaves an up-to-date journal unchanged, so it gives the context
    // nothing to save.
    if (current == *value)
        return {};
    // Two journals with the same name and colour derive the same value. The second is refused with
    // an error, and its current value stays.
    if (QMJournal* holder = journalWithAuxiliarySyncUUID(*value, managedObjectContext()); holder && holder != this) {
        return QMError(QMErrorDomain, QMJournalAuxiliaryUUIDTakenError,
            { { QMJournalAuxErrorKey, QVariant::fromValue(platform::ManagedObjectID(objectID())) } });
    }
    if (!current.isEmpty())
        QMLogWarn("Reassigning uuidForAuxiliarySync. Old: %@ New: %@ Journal: %@", current, *value, name());
    setUuidForAuxiliarySync(*value);
    return {};
}

QMStatus QMJournal::ensureAuxiliaryUUIDsInContext(platform::ManagedObjectContext& context)
{
    QMStatus status;
    context.performAndWait([&] {
        for (QMJournal* journal : allJournalsInContext(context)) {
            // A journal with entries keeps the identifier it has. An empty one is derived afresh,
            // so it follows a new name or colour until its first entry.
            if (!journal->uuidForAuxiliarySync().isEmpty() && journal->hasEntries())
                continue;
            status = journal->assignUUIDForAuxiliarySync();
            // This leaves the block before the save: the first failure ends the run, and values
            // given to earlier journals stay unsaved in the context.
            if (!status)
                return;
        }
        if (context.hasChanges())
            status = context.save();
    });
    return status;
}

QString QMJournal::globalIdentifier()
{
    return uuidForAuxiliarySync();
}

// A null entry inside a successful result means no context or no entries; only a failed fetch
// gives an error.
QMResult<QMEntry*> QMJournal::oldestEntry()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return static_cast<QMEntry*>(nullptr);
    platform::FetchRequest request = QMEntry::fetchRequest();
    // Only this journal's entries: the value derived from it must depend on
    // the journal's own content.
    request.predicate = platform::Expression::keyPath(QMEntryRelationships::journal()).equalTo(objectID());
    // Ascending dates with a limit of one make the store return just the oldest entry.
    request.sortDescriptors = { { QMEntryAttributes::creationDate(), true } };
    request.fetchLimit = 1;
    std::optional<QMResult<platform::FetchRequestResult>> result;
    context->performAndWait([&] { result.emplace(context->executeFetchRequest(request)); });
    if (!*result)
        return result->error();
    if ((*result)->objects.isEmpty())
        return static_cast<QMEntry*>(nullptr);
    return dynamic_cast<QMEntry*>((*result)->objects.first());
}
