// The single-pass fetch-change-save repair migrations of the core's version-based list.
#include "core/services/Migrations/QMCoreRepairMigrations.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMMigrationSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Users/QMDevice.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/predicate/Expression.h"

using platform::Expression;

namespace {

// Visits whose deviceIdentifier equals deviceID. A null deviceID adds no predicate, so the fetch
// would return the visits of every device; QMMigrationPushMissingVisitData checks for null before
// it calls this.
QList<QMVisit*> visitsWithDeviceID(const QString& deviceID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMVisit::fetchRequest();
    if (!deviceID.isNull())
        request.predicate = Expression::keyPath(QMVisitAttributes::deviceIdentifier()).equalTo(deviceID);
    // A failed fetch reads as an empty list, so a caller can't tell it from a store without
    // matching visits.
    return QMMigrationFetch<QMVisit>(context, request).valueOr({});
}

// Looks up the device record by uuid and returns null when there is none or the fetch fails. The
// caller answers null by creating a record.
QMDevice* deviceWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMDevice::fetchRequest();
    request.predicate = Expression::keyPath(QMDeviceAttributes::uuid()).equalTo(identifier);
    // One match is enough, since only the first is returned.
    request.fetchLimit = 1;
    const QList<QMDevice*> devices = QMMigrationFetch<QMDevice>(context, request).valueOr({});
    return devices.isEmpty() ? nullptr : devices.first();
}

// Inserts a record for the running device into the context without saving it; the caller's save
// has to store it. The uuid is the same identifier deviceWithIdentifier searches for, so a later
// lookup finds this record.
QMDevice* createNewDeviceObjectForCurrentDevice(platform::ManagedObjectContext& context)
{
    QMDevice* device = QMDevice::insertInManagedObjectContext(&context);
    device->setUuid(QMDevice::currentDeviceIdentifier());
    device->setDeviceName(QMHostName());
    device->setDeviceType(QMDeviceModel());
    return device;
}

} // namespace

// Clears uuidForAuxiliarySync on the journals of the context and stores the result with one save.
// Clearing an already cleared value changes nothing, so running again after a failed save is
// harmless.
void QMMigrationDestroyJournalAuxiliarySyncUUIDs(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    // The completion is copied into the block, while the context is held by reference. That relies
    // on the rule of QMDataModelMigration::Block that the context outlives the completion call.
    context.perform([&context, completion] {
        for (QMJournal* journal : QMJournal::allJournalsInContext(context))
            journal->setUuidForAuxiliarySync(QString());
        // The status of this save decides the outcome: a failure goes to the completion, so no
        // record is written and the migration runs again at the next launch.
        QMStatus saved = context.save();
        if (!saved) {
            QMLogError("journalAuxilarySyncUUID migration failed with error: %@", saved.error());
            completion(saved.error());
            return;
        }
        completion(std::nullopt);
    });
}

void QMMigrationVisitPhotoCount(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    const platform::FetchRequest request = QMVisit::fetchRequest();
    context.perform([&context, completion, request] {
        QMResult<platform::FetchRequestResult> visits = context.executeFetchRequest(request);
        // Holds the error of the fetch or of the save, whichever failed, so that one log line and
        // one completion call at the end serve every path. A context without changes counts as
        // success and isn't saved.
        std::optional<QMError> error;
        if (!visits)
            error = visits.error();
        else if (context.hasChanges()) {
            if (QMStatus saved = context.save(); !saved)
                error = saved.error();
        }
        if (error)
            QMLogError("VisitPhotoCount migration failed %@", *error);
        completion(error);
    });
}

// Sets isSketch to false on the photos that have it true. Only a failed fetch reaches the
// completion as an error.
void QMMigrationResetIsSketchValue(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    std::optional<QMError> error;
    // The block captures the locals by reference, which holds only because performAndWait returns
    // after the block has run. With perform, `error` could be read too early or be gone when the
    // block writes it.
    context.performAndWait([&] {
        QMResult<QList<QMPhoto*>> photos = QMMigrationFetch<QMPhoto>(context, QMPhoto::fetchRequest());
        if (!photos) {
            error = photos.error();
            return;
        }
        QMMigrationPeriodicSaver saver(context);
        for (QMPhoto* photo : *photos) {
            // Photos already false are neither written nor reported to the saver, so they cause no
            // needless changes.
            if (photo->isSketchValue()) {
                photo->setIsSketchValue(false);
                saver.objectChanged();
            }
        }
        saver.finish();
    });
    completion(error);
}

// Fills in qm_entityName on attachments that lack it, working through the list with a periodic
// saver like QMMigrationResetIsSketchValue.
void QMMigrationAddEntityNameToDatabase(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    std::optional<QMError> error;
    context.performAndWait([&] {
        QMResult<QList<QMAttachment*>> attachments
            = QMMigrationFetch<QMAttachment>(context, QMAttachment::fetchRequest());
        if (!attachments) {
            error = attachments.error();
            return;
        }
        QMMigrationPeriodicSaver saver(context);
        for (QMAttachment* attachment : *attachments) {
            // Null and empty names both count as missing. An existing name is kept, so a second
            // run passes over the attachments already done.
            if (attachment->qm_entityName().isEmpty()) {
                // The name comes from the entity of the object itself rather than from the entity
                // the fetch asked for.
                attachment->setQm_entityName(attachment->entity()->name());
                saver.objectChanged();
            }
        }
        saver.finish();
    });
    completion(error);
}

// Gives templates without a uuid a new one. Fetch and save errors both reach the completion, so
// the migration is repeated until the new identifiers are stored.
void QMMigrationFixTemplatesMissingUUIDs(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMTemplate::fetchRequest();
        request.predicate = Expression::keyPath(QMTemplateAttributes::uuid()).equalTo(nullptr);
        QMResult<QList<QMTemplate*>> templates = QMMigrationFetch<QMTemplate>(context, request);
        if (!templates) {
            completion(templates.error());
            return;
        }
        // The identifier is made inside the loop because each template needs its own; one made
        // before it would be shared by them all.
        for (QMTemplate* item : *templates)
            item->setUuid(QMMigrationNewIdentifier());
        QMStatus saved = context.save();
        completion(saved ? std::nullopt : std::optional<QMError>(saved.error()));
    });
}

// Sets lastKnownHash to a null string on every remote journal; no new hash is computed here. A
// failed fetch is logged at debug level only, but still reaches the completion as an error.
void QMMigrationClearJournalHash(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    const platform::FetchRequest request = QMRemoteJournal::fetchRequest();
    context.perform([&context, completion, request] {
        QMResult<QList<QMRemoteJournal*>> journals = QMMigrationFetch<QMRemoteJournal>(context, request);
        if (!journals) {
            QMLogDebug("%@", journals.error());
            completion(journals.error());
            return;
        }
        for (QMRemoteJournal* journal : *journals)
            journal->setLastKnownHash(QString());
        // With no remote journals there is nothing to store, so the save is skipped and the
        // migration counts as done.
        if (!journals->isEmpty())
            saveIfPossible(context);
        completion(std::nullopt);
    });
}

// Writes the identifier of the running device to every visit. The fetch has no predicate, so a
// visit that already has a deviceIdentifier gets it replaced. QMMigrationPushMissingVisitData
// later selects visits by this value.
void QMMigrationAddDeviceToVisit(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    context.perform([&context, completion] {
        QMResult<QList<QMVisit*>> visits = QMMigrationFetch<QMVisit>(context, QMVisit::fetchRequest());
        if (!visits) {
            QMLogError(
                "%@", QStringLiteral("Migration error adding device IDs to visits: ") + visits.error().description());
            completion(visits.error());
            return;
        }
        const QString deviceID = QMDevice::currentDeviceIdentifier();
        for (QMVisit* visit : *visits)
            visit->setDeviceIdentifier(deviceID);
        if (!visits->isEmpty())
            saveIfPossible(context);
        completion(std::nullopt);
    });
}

// Sets a new userModifiedDate on the visits of the running device. It finds them by the
// deviceIdentifier that QMMigrationAddDeviceToVisit writes, so it must stay behind that one in
// version order (build 95 after 91).
void QMMigrationPushMissingVisitData(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    context.perform([&context, completion] {
        const QString identifier = QMDevice::currentDeviceIdentifier();
        QMDevice* device = deviceWithIdentifier(identifier, context);
        // On a store without a record for this device, one is inserted here and stored by the save
        // below, even if no visit matches.
        if (!device)
            device = createNewDeviceObjectForCurrentDevice(context);
        const QString deviceID = device->uuid();
        // A null identifier must not reach visitsWithDeviceID, which would then return all visits
        // and have them all stamped as modified.
        if (!deviceID.isNull()) {
            for (QMVisit* visit : visitsWithDeviceID(deviceID, context))
                visit->setUserModifiedDate(QMClock::currentDateLocal());
            saveIfPossible(context);
        }
        completion(std::nullopt);
    });
}

// Turns on wantsEncryption for journals that have no syncJournalID; journals with one are left as
// they are. A failed fetch is treated as having no such journals.
void QMMigrationEncryptNonSyncedJournals(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMJournal::fetchRequest();
        request.predicate = Expression::keyPath(QMJournalAttributes::syncJournalID()).equalTo(nullptr);
        for (QMJournal* journal : QMMigrationFetch<QMJournal>(context, request).valueOr({}))
            journal->setWantsEncryptionValue(true);
        saveIfPossible(context);
        completion(std::nullopt);
    });
}

// Gives visits without a uuid a new one and leaves existing uuids alone, as other records may
// refer to them.
void QMMigrationEnsureVisitsHaveUUIDs(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMVisit::fetchRequest();
        request.predicate = Expression::keyPath(QMVisitAttributes::uuid()).equalTo(nullptr);
        for (QMVisit* visit : QMMigrationFetch<QMVisit>(context, request).valueOr({}))
            visit->setUuid(QMMigrationNewIdentifier());
        saveIfPossible(context);
        completion(std::nullopt);
    });
}

// Sets needsValidation on every remote moment with one batch update. The request goes to the store
// coordinator, so the records aren't fetched as objects into the context first.
void QMMigrationValidateExistingAttachments(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    context.perform([&context, completion] {
        platform::BatchUpdateRequest request;
        request.entityName = QMRemoteMoment::entityName();
        // No predicate is set, so the update covers all records of the entity, whatever their
        // current value.
        request.propertiesToUpdate.insert(QMRemoteMomentAttributes::needsValidation(), true);
        QMResult<platform::BatchResult> result = context.persistentStoreCoordinator()->executeBatchUpdate(request);
        if (!result) {
            completion(result.error());
            return;
        }
        saveIfPossible(context);
        completion(std::nullopt);
    });
}

// Deletes the remote entries marked as deleted with a batch request to the store coordinator. No
// context save follows, because the deletion isn't a pending change of the context.
void QMMigrationRemoveDeletedEntries(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    context.perform([&context, completion] {
        platform::BatchDeleteRequest request;
        request.entityName = QMRemoteEntry::entityName();
        // This predicate is all that limits the deletion; without it the request would cover every
        // remote entry.
        request.predicate = Expression::keyPath(QMRemoteEntryAttributes::isDeletedEntry()).equalTo(true);
        QMResult<platform::BatchResult> result = context.persistentStoreCoordinator()->executeBatchDelete(request);
        if (!result) {
            completion(result.error());
            return;
        }
        QMLogInfo("Deleted %lld old remoteEntry records.", result->count);
        completion(std::nullopt);
    });
}
