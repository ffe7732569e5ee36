// The two pushes that end a record pass: the pending tombstones as
// deletions, then every object the server has not confirmed in its current
// version, created or updated. Each answer is merged back with the pull's
// rules.
#include "core/sync/Sync/Records/QMRecordSyncerTypes.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/RecordSync/QMJuniperSyncQueue.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

namespace {

// An upload started this long ago is taken for lost.
constexpr qint64 kRecordSyncPendingUploadMs = 120 * 1000;

// Matches one HTTP status within the web error domain. The same number in another error domain
// does not match.
bool recordSyncIsWebError(const QMError& error, int status)
{
    return error.is(QMWebErrorDomain, QMWebErrorCode(status));
}

// Text for the log, with (nil) for absent IDs. The three values go in through one arg call, so a
// marker such as %2 inside an ID is not replaced in turn.
QString recordSyncDescription(const QMWebRecordHeader& record)
{
    return QStringLiteral("{kind: %1, id: %2, client_id: %3}")
        .arg(record.kind, record.syncID.value_or(QStringLiteral("(nil)")),
            record.clientID.value_or(QStringLiteral("(nil)")));
}

// Turns an object ID kept across a request back into an object. The result is null when the object
// cannot be found, has been deleted or is of another type, so callers must expect it to have gone
// while the server was answering. Call it on the context's queue.
template <class Object>
Object* recordSyncExisting(platform::ManagedObjectContext& context, const platform::ManagedObjectID& id)
{
    QMResult<platform::ManagedObject*> found = context.existingObjectWithID(id);
    if (!found || !*found || (*found)->isDeleted())
        return nullptr;
    return dynamic_cast<Object*>(*found);
}

} // namespace

// Sends the usable tombstones as deletions and returns without waiting for them. Two groups are at
// work: deletions counts the requests, while group stands for the pass and is left only after all
// answers are handled and saved. A tombstone is removed by its answer, not by the sending, so one
// whose request failed is there for the next pass.
template <QMSyncable T> void QMRecordSyncer<T>::pushDeletions(const platform::DispatchGroup& group)
{
    auto self = std::static_pointer_cast<QMRecordSyncer<T>>(shared_from_this());
    // The save of the answered deletions belongs to the pass: it runs before
    // the pass ends, so a stop that waits for the pass waits for it too.
    group.enter();
    // The block is only queued here, so the group had to be entered first. Entered inside the
    // block, it could look finished before the block had begun.
    syncContext().perform([self, group] {
        platform::DispatchGroup deletions;
        platform::ManagedObjectContext& context = self->syncContext();
        for (QMSyncTombstone* tombstone : QMSyncTombstone::tombstonesInContext(context)) {
            if (tombstone->kind().isNull()) {
                QMLogError("We found a tombstone without a kind. This should never happen: %@",
                    QStringLiteral("{uuid: %1, syncID: %2}").arg(tombstone->uuid(), tombstone->syncID()));
                continue;
            }
            // Without a sync ID or a valid deletion date the tombstone cannot be sent as a
            // deletion. It is passed over here and not removed.
            if (tombstone->syncID().isNull() || !tombstone->deletionRequested().isValid() || tombstone->isDeleted())
                continue;
            std::shared_ptr<QMWebClient> webClient = self->client();
            if (!webClient)
                continue;
            const Record deletion = Record::fromTombstone(*tombstone);
            // The callback carries the ID instead of the pointer, because the tombstone may be
            // gone, and the callback may run off the context's queue, when the answer comes.
            const platform::ManagedObjectID tombstoneID = tombstone->objectID();
            deletions.enter();
            QMSync2LogInfo("%@",
                QStringLiteral("Sending delete for ") + tombstone->kind() + QStringLiteral(" with identifier ")
                    + deletion.clientID.value_or(QStringLiteral("null")) + QStringLiteral("."));
            webClient->template updateRecord<Record>(
                deletion, [self, deletion, tombstoneID, deletions](QMResult<Record> answer) {
                    // The answer is handled before the group is left, so a tombstone it removes is
                    // already out of the context when the save below runs.
                    self->handleDeletionAnswer(answer, deletion, tombstoneID);
                    deletions.leave();
                });
        }
        // With no request sent the group is empty and this block still runs, so the group of the
        // pass is left in that case too.
        deletions.notify(juniperSyncQueue(), [self, group] {
            platform::ManagedObjectContext& syncContext = self->syncContext();
            syncContext.performAndWait([&] { saveIfPossible(syncContext); });
            group.leave();
        });
    });
}

// Decides whether a tombstone has served its purpose. It goes after a confirmed deletion, after a
// 404, since the record is gone already, and after a 409. It stays after other errors and after an
// answer without a deletion date: a 500, for example, sets the error status and leaves the
// tombstone to be sent again.
template <QMSyncable T>
void QMRecordSyncer<T>::handleDeletionAnswer(
    const QMResult<Record>& answer, const Record& sent, const platform::ManagedObjectID& tombstoneID)
{
    const QString sentID = sent.clientID.value_or(QStringLiteral("(nil)"));
    bool done = false;
    if (!answer) {
        const QMError& error = answer.error();
        if (recordSyncIsWebError(error, 404)) {
            QMSync2LogError("%@",
                QStringLiteral("Requested to delete a syncable to the server, but it is already gone. Record: ")
                    + sentID);
            done = true;
        } else if (recordSyncIsWebError(error, 409)) {
            QMSync2LogError("%@",
                QStringLiteral("Requested to delete a syncable to the server, but there was a conflict. Record: ")
                    + sentID);
            done = true;
        } else {
            setStatus(QMNetServicesStatusValue::error(error));
            QMSync2LogError("%@",
                QStringLiteral("Requested to delete a syncable on the server, but there was an error. Error: ")
                    + error.description() + QStringLiteral(". Record: ") + sentID + QStringLiteral(" "));
        }
    } else if (!answer->deletionRequested) {
        QMSync2LogError("%@",
            QStringLiteral("Went to delete a tombstone after getting a successful delete response on the server, but "
                           "deletion requested was nil. Record: ")
                + recordSyncDescription(*answer));
    } else {
        QMSync2LogInfo("%@",
            QStringLiteral("Successfully deleted syncable of kind ") + kind() + QStringLiteral(" with clientID ")
                + answer->clientID.value_or(QStringLiteral("(nil)")));
        done = true;
    }
    if (!done)
        return;
    platform::ManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        if (auto* tombstone = recordSyncExisting<QMSyncTombstone>(context, tombstoneID))
            context.deleteObject(tombstone);
    });
}

// Works in two phases. push first prepares each object and fills m_sends; after a single save the
// requests go out, and their answers arrive later. Preparation and sending are done when this
// returns. If nothing needs an upload, neither the status nor the group is touched.
template <QMSyncable T> void QMRecordSyncer<T>::pushChanges(const platform::DispatchGroup& group)
{
    platform::ManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        const QList<T*> objects = QMSyncableItemsNeedingUpload<T>(context);
        if (objects.isEmpty())
            return;
        // Counts the objects that need an upload. push may still skip some of them, so fewer
        // requests may follow.
        setStatus(QMNetServicesStatusValue::uploading(int(objects.size())));
        m_sends.clear();
        for (T* object : objects)
            push(*object, group);
        // The new remote records get their lasting identifiers here, by
        // which their answers find them.
        if (!m_sends.isEmpty())
            saveIfPossible(context);
        std::shared_ptr<QMWebClient> webClient = client();
        auto self = std::static_pointer_cast<QMRecordSyncer<T>>(shared_from_this());
        // The idle status that ends the push is written before the pass
        // ends, so whoever waits for the pass sees it (and no answer's error
        // comes after it).
        platform::DispatchGroup sends;
        // Entered while performAndWait still blocks the caller, so the pass cannot find the group
        // empty between this method's return and the first answer.
        group.enter();
        // The exchange empties m_sends before the first request, so no remote pointers stay behind
        // in the syncer. The answers work with object IDs instead.
        for (const PendingSend& send : std::exchange(m_sends, {})) {
            if (!webClient)
                break;
            const platform::ManagedObjectID remoteID = send.remote->objectID();
            sends.enter();
            auto answered = [self, remoteID, sends, update = send.isUpdate](QMResult<Record> answer) {
                if (update)
                    self->handleUpdateAnswer(answer, remoteID);
                else
                    self->handleCreateAnswer(answer, remoteID);
                sends.leave();
            };
            if (send.isUpdate)
                webClient->template updateRecord<Record>(send.record, std::move(answered));
            else
                webClient->template createRecord<Record>(send.record, std::move(answered));
        }
        // Also runs when push skipped every object or there is no client, so the uploading status
        // ends and the group is left on those paths too.
        sends.notify(juniperSyncQueue(), [self, group] {
            self->setStatus(QMNetServicesStatusValue::idle(self->now()));
            group.leave();
        });
    });
}

// Prepares one object and appends it to m_sends without sending anything. An object whose remote
// record has a sync ID becomes an update, any other a creation with a fresh remote record. Nothing
// is appended when a required parent ID is missing, an upload is still in flight or the server's
// version is newer. Call it on the context's queue.
template <QMSyncable T> void QMRecordSyncer<T>::push(T& object, const platform::DispatchGroup&)
{
    platform::ManagedObjectContext& context = syncContext();
    Record record = Record::fromSyncable(object, Content::fromSyncable(object));
    // The parent ID is the parent's sync ID, which parentIsResolvable looks up on the way in.
    // Without it the record could not name its parent, so a parent pass is requested and the
    // object is left for a later push.
    if (QMWebRecordRequiresParentRecord<Content>() && !record.parentID) {
        QMSync2LogInfo(
            "%@", QStringLiteral("Skipping uploading ") + kind() + QStringLiteral(" because it has no parentID."));
        requestParentPass();
        return;
    }
    const QDateTime started = now();
    QMRemoteRecord* remote = Binding::remoteRecord(object);
    // Keeps an object from being sent again while its answer is awaited. With the mark set at
    // 12:00:00, a pass at 12:01:30 is 90000 ms later and skips it; one at 12:02:00 reaches 120000
    // ms and sends it again.
    if (remote && remote->lastPendingUpload().isValid()
        && remote->lastPendingUpload().msecsTo(started) < kRecordSyncPendingUploadMs)
        return;

    // handleUpdateAnswer clears the sync ID after a 404, and such an object then falls through to
    // the creation below.
    if (remote && !remote->syncID().isEmpty()) {
        const QDateTime known = remote->lastKnownUserEditDate();
        const std::optional<QDateTime> edited = QMSyncableUserEditDate(object, Binding::userEditDateKeyPath());
        // The server holds a newer version than this one.
        if (known.isValid() && edited && QMDateIsLaterAccordingToServer(known, *edited))
            return;
        // Set before the request leaves and cleared by its answer. If no answer ever comes, the
        // mark lapses by age.
        remote->setLastPendingUpload(started);
        m_sends.append({ std::move(record), remote, true });
        return;
    }

    // Every creation gets its own row, and the row's ID stands for this attempt. A late answer to
    // an earlier attempt finds its row deleted and cannot clear the mark of the current one.
    QMRemoteRecord* fresh = QMRemoteRecord::insertInManagedObjectContext(&context);
    // The new row is linked before the old one is deleted, so the object is not left pointing at a
    // deleted row.
    Binding::setRemoteRecord(object, fresh);
    // The row it replaces was never accepted by the server (no sync ID):
    // kept, it would only linger unlinked.
    if (remote)
        context.deleteObject(remote);
    fresh->setLastPendingUpload(started);
    m_sends.append({ std::move(record), fresh, false });
}

// Clears the in-flight mark whatever the answer was, so the object can be sent again without
// waiting for the mark to age. The remote record may have been deleted in the meantime; the answer
// is still evaluated, only without touching the row.
template <QMSyncable T>
void QMRecordSyncer<T>::handleUpdateAnswer(const QMResult<Record>& answer, const platform::ManagedObjectID& remoteID)
{
    platform::ManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        QMRemoteRecord* remote = recordSyncExisting<QMRemoteRecord>(context, remoteID);
        if (remote)
            remote->setLastPendingUpload(QDateTime());
        if (!answer) {
            const QMError& error = answer.error();
            // Not shown as an error: the keys are requested, and the object, now unmarked, can go
            // out again in a later pass.
            if (QMSyncErrorIs(error, QMSyncError::noActiveContentKey)) {
                QMSync2LogInfo("%@", QStringLiteral("Unable to upload record because no content key is available"));
                requestKeySync();
            } else if (recordSyncIsWebError(error, 404)) {
                QMSync2LogInfo("%@",
                    QStringLiteral("Tried to push an update to a ") + kind()
                        + QStringLiteral(", but it was not found on the server."));
                // The next pass creates it anew.
                if (remote)
                    remote->setSyncID(QString());
            } else {
                setStatus(QMNetServicesStatusValue::error(error));
                QMSync2LogError("%@",
                    QStringLiteral("Error updating syncable of kind ") + kind()
                        + QStringLiteral(" on the server. Error: ") + error.description());
            }
        } else {
            QMSync2LogInfo("%@",
                QStringLiteral("Successfully pushed update to syncable of kind ") + kind()
                    + QStringLiteral(" with clientID ") + answer->clientID.value_or(QString()));
            // The answer goes through the pull's merge, so an edit made here while the request was
            // running is later than the returned one and is kept. The call needs the context's
            // queue, which the surrounding block provides.
            if (const QMStatus merged = apply(*answer, context); !merged) {
                setStatus(QMNetServicesStatusValue::error(merged.error()));
                QMSync2LogError("%@", QStringLiteral("Error updating syncable: ") + merged.error().description());
            }
        }
        saveThrottled(context);
    });
}

// Differs from an update's answer in what a failure leaves behind: the row that push inserted is
// deleted, whichever error it was. The object then has no sync ID, and the next push takes the
// creation path again.
template <QMSyncable T>
void QMRecordSyncer<T>::handleCreateAnswer(const QMResult<Record>& answer, const platform::ManagedObjectID& remoteID)
{
    platform::ManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        // Null if a newer attempt has replaced the row since. A successful answer is merged even
        // then, because apply finds the object by the client ID in the answer.
        QMRemoteRecord* remote = recordSyncExisting<QMRemoteRecord>(context, remoteID);
        if (!answer) {
            const QMError& error = answer.error();
            // Nothing reached the server: the unconfirmed row goes, so the
            // next pass creates the record anew instead of waiting for an
            // in-flight mark to age.
            if (remote)
                context.deleteObject(remote);
            if (QMSyncErrorIs(error, QMSyncError::noActiveContentKey)) {
                // Refused here before sending; the keys' import asks for
                // that pass.
                QMSync2LogInfo("%@", QStringLiteral("Unable to upload record because no content key is available"));
                requestKeySync();
            } else {
                setStatus(QMNetServicesStatusValue::error(error));
                QMSync2LogError(
                    "%@", QStringLiteral("Error creating syncable on the server. Error: ") + error.description());
            }
        } else {
            QMSync2LogInfo("%@",
                QStringLiteral("Successfully uploaded new syncable of kind ") + kind()
                    + QStringLiteral(" with clientID ") + answer->clientID.value_or(QString()));
            // Cleared before the merge, so a merge that fails does not hold the object back until
            // the mark has aged.
            if (remote)
                remote->setLastPendingUpload(QDateTime());
            if (const QMStatus merged = apply(*answer, context); !merged) {
                setStatus(QMNetServicesStatusValue::error(merged.error()));
                QMSync2LogError("%@", QStringLiteral("Error updating syncable: ") + merged.error().description());
            }
        }
        saveThrottled(context);
    });
}

// A changed signature above must be changed here too, because an explicit instantiation that
// matches no member does not compile.
#define QM_RECORD_SYNCER_PUSH(Type)                                                                                    \
    template void QMRecordSyncer<Type>::pushDeletions(const platform::DispatchGroup&);                                 \
    template void QMRecordSyncer<Type>::handleDeletionAnswer(                                                          \
        const QMResult<Record>&, const Record&, const platform::ManagedObjectID&);                                     \
    template void QMRecordSyncer<Type>::pushChanges(const platform::DispatchGroup&);                                   \
    template void QMRecordSyncer<Type>::push(Type&, const platform::DispatchGroup&);                                   \
    template void QMRecordSyncer<Type>::handleUpdateAnswer(const QMResult<Record>&, const platform::ManagedObjectID&); \
    template void QMRecordSyncer<Type>::handleCreateAnswer(const QMResult<Record>&, const platform::ManagedObjectID&);
QM_FOR_EACH_RECORD_SYNCER_TYPE(QM_RECORD_SYNCER_PUSH)
