// The first step of a record pass: the kind's change feed, page by page
// from the stored cursor, each record merged into the syncer's context.
// The merge also takes the records the server returns after a push.
#include "core/sync/Sync/Records/QMRecordSyncerTypes.h"

#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include "platform/objectstore/predicate/Expression.h"

namespace {

// Pulls one kind's change feed and merges it into the syncer's context. fetchChanges reads the
// stored cursor and requests a page; handlePage deals with a failure or gives the page to
// applyPage, which merges the records through apply and moves the cursor on only when all of them
// went through. A page with changes leads back to fetchChanges, while an empty one ends the loop.
// done gets true when the end was reached and false when the pull stopped before it. m_pageObjects
// is engaged only while a page is applied, and localObject behaves differently then.
QString recordSyncDateText(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

// Finds the kind's cursor row or inserts one under its name at first use. It touches context
// objects, so call it on the context's queue; the inserted row is left for the caller's next save.
QMSyncCursor* recordSyncCursorRow(const QString& kind, platform::ManagedObjectContext& context)
{
    QMSyncCursor* row = QMSyncCursor::cursor(kind, context);
    if (!row) {
        row = QMSyncCursor::insertInManagedObjectContext(&context);
        row->setName(kind);
    }
    return row;
}

} // namespace

// Requests the page that follows the stored cursor. No cursor is handed from one page to the next
// in memory: handlePage simply calls this again, and it reads back what applyPage has just stored.
template <QMSyncable T> void QMRecordSyncer<T>::fetchChanges(std::function<void(bool reachedEnd)> done)
{
    setStatus(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::checking));
    std::optional<QString> cursor;
    platform::ManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        const QString stored = recordSyncCursorRow(kind(), context)->cursor();
        // A null string leaves the optional unset, so the request goes out without a cursor.
        if (!stored.isNull())
            cursor = stored;
    });
    QMSync2LogDebug("%@", QStringLiteral("Checking for ") + kind() + QStringLiteral(" changes"));
    std::shared_ptr<QMWebClient> webClient = client();
    // Without a client no request can be made, and the caller learns that the end was not reached.
    if (!webClient) {
        done(false);
        return;
    }
    // The callback owns a reference to the syncer, which keeps it alive until the answer comes. A
    // bare this could dangle by then.
    auto self = std::static_pointer_cast<QMRecordSyncer<T>>(shared_from_this());
    webClient->template fetchRecordChanges<QMWebChangeFeedRecord<Content>>(
        kind(), cursor, [self, done = std::move(done)](QMResult<QMWebChangeFeedRecord<Content>> page) mutable {
            self->handlePage(page, std::move(done));
        });
}

// Decides whether the loop goes on. Pages of 50, 20 and 0 changes bring three calls here, and done
// runs once, with true, at the third. A failed request or a record that could not be merged ends
// the loop with false.
template <QMSyncable T>
void QMRecordSyncer<T>::handlePage(const QMResult<QMWebChangeFeedRecord<Content>>& page, std::function<void(bool)> done)
{
    // The checking status ends with the answer. This comes first because the error branch and
    // applyPage may set another status over it.
    setStatus(QMNetServicesStatusValue::idle(now()));
    if (!page) {
        const QMError& error = page.error();
        // Missing keys are not shown as an error. The keys are requested and the cursor is left
        // where it was, so a later pull asks for the same page again.
        if (QMSyncErrorIs(error, QMSyncError::encryptionKeyNotFound)
            || QMSyncErrorIs(error, QMSyncError::journalKeyNotDownloaded)) {
            QMSync2LogInfo("%@",
                QStringLiteral("Requesting updated keys because we found a ") + kind()
                    + QStringLiteral(" we could not decrypt"));
            requestKeySync();
        } else {
            setStatus(QMNetServicesStatusValue::error(error));
            QMSync2LogError("%@",
                QStringLiteral("Error pulling ") + kind() + QStringLiteral(" change feed ") + error.description());
        }
        done(false);
        return;
    }
    std::optional<bool> wasEmpty;
    // The call blocks until the page is merged, which is why the lambda may capture by reference
    // and wasEmpty can be read right after it.
    syncContext().performAndWait([&] { wasEmpty = applyPage(*page); });
    // No value means that a record failed to merge; applyPage has already logged it and set the
    // status.
    if (!wasEmpty) {
        done(false);
        return;
    }
    if (*wasEmpty) {
        setStatus(QMNetServicesStatusValue::idle(now()));
        done(true);
        return;
    }
    fetchChanges(std::move(done));
}

// Merges one page on the context's queue. It returns true for an empty page, false for one with
// changes and no value when a record failed. Records merged before the failing one are not rolled
// back; when the page comes again they are looked up by client ID like the others.
template <QMSyncable T> std::optional<bool> QMRecordSyncer<T>::applyPage(const QMWebChangeFeedRecord<Content>& page)
{
    platform::ManagedObjectContext& context = syncContext();
    const qsizetype count = page.changes.size();
    if (count > 0) {
        setStatus(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::active));
        QMSync2LogInfo("%@",
            QStringLiteral("Successfully pulled changes of kind ") + kind() + QStringLiteral(". Change count: ")
                + QString::number(count) + QStringLiteral(". Cursor: ") + page.cursor.value_or(QString()));
    }
    // One fetch for the page's objects instead of one per record.
    QStringList clientIDs;
    for (const Record& change : page.changes) {
        if (change.clientID)
            clientIDs.append(*change.clientID);
    }
    // An engaged map tells localObject to answer from it alone, so a miss means that no such
    // object exists. It may stay empty when no change has a client ID, because apply ignores those
    // records anyway.
    m_pageObjects.emplace();
    if (!clientIDs.isEmpty()) {
        platform::FetchRequest request = T::fetchRequest();
        request.predicate = platform::Expression::keyPath(QStringLiteral("uuid")).in(clientIDs);
        const QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
        if (found) {
            for (platform::ManagedObject* object : found->objects) {
                T* local = static_cast<T*>(object);
                // Should two stored objects share a uuid, the first one fetched is used for the
                // merge and the others are left alone.
                if (const std::optional<QString> uuid = Binding::uuid(*local); uuid && !m_pageObjects->contains(*uuid))
                    m_pageObjects->insert(*uuid, local);
            }
        } else {
            // After a failed fetch an empty map would make every record look new and insert
            // duplicates. Dropping it makes localObject look up each record by itself.
            m_pageObjects.reset();
        }
    }
    // The feed's order matters when a client ID occurs twice: apply keeps the map current, so the
    // second change updates the object that the first inserted, or finds none if the first deleted
    // it.
    for (const Record& change : page.changes) {
        const QMStatus merged = apply(change, context);
        if (merged)
            continue;
        m_pageObjects.reset();
        // The cursor stays, so the whole page comes again at the next pass.
        if (merged.error().is(QMJuniperErrorDomain, QMJuniperError::parentNotFound)) {
            // The record may resolve once its parent has been pulled, so this stop is not shown as
            // an error.
            setStatus(QMNetServicesStatusValue::idle(now()));
            QMSync2LogInfo("%@",
                QStringLiteral("Couldn't update records for type ") + kind()
                    + QStringLiteral(" because we had no parent"));
        } else {
            setStatus(QMNetServicesStatusValue::error(merged.error()));
            QMSync2LogError("%@", QStringLiteral("Couldn't update records: ") + merged.error().description());
        }
        return std::nullopt;
    }
    // The map must not outlive the page. apply also runs for push answers, and a leftover map
    // would hide objects created since or return deleted ones.
    m_pageObjects.reset();
    // The cursor is set in the same context as the merged records, so the save below covers both.
    // Stored ahead of them, it could skip a page whose records were never saved.
    if (page.cursor && count > 0)
        recordSyncCursorRow(kind(), context)->setCursor(*page.cursor);
    saveIfPossible(context);
    return count == 0;
}

// Checks that a record's parent can be linked to. The result is false when the kind needs no
// parent, true when the parent was found and an error when it was not. False is therefore no
// refusal, and apply tests only for the error.
template <QMSyncable T>
QMResult<bool> QMRecordSyncer<T>::parentIsResolvable(const Record& record, platform::ManagedObjectContext& context)
{
    if (!QMWebRecordRequiresParentRecord<Content>())
        return false;
    if (!record.parentID)
        return QMJuniperErrorMake(QMJuniperError::parentNotFound);
    // The parent's sync ID leads to its bookkeeping row, and the client ID in that row leads to
    // the local object. Without a client ID the second step has nothing to look for.
    QMRemoteRecord* parentRecord = QMRemoteRecord::recordWithSyncID(*record.parentID, context);
    if (!parentRecord || parentRecord->clientID().isEmpty())
        return QMJuniperErrorMake(QMJuniperError::parentNotFound);
    // Compiled only for bindings that offer parentWithClientID. For the others, the bookkeeping
    // row is enough.
    if constexpr (requires(const QString& id) { Binding::parentWithClientID(id, context); }) {
        if (!Binding::parentWithClientID(parentRecord->clientID(), context))
            return QMJuniperErrorMake(QMJuniperError::parentNotFound);
    }
    return true;
}

// Merges one server record; the order of the checks decides the outcome. Success also covers
// records that are ignored or skipped, which lets the cursor move past them. Only an unresolved
// parent gives an error, and that holds the whole page back. Call it on the context's queue;
// saving is left to the caller.
template <QMSyncable T> QMStatus QMRecordSyncer<T>::apply(const Record& record, platform::ManagedObjectContext& context)
{
    if (!record.clientID) {
        QMSync2LogError("%@",
            QStringLiteral("Ignoring record of kind ") + kind() + QStringLiteral(" with missing client ID. Sync ID: ")
                + record.syncID.value_or(QStringLiteral("null")) + QStringLiteral(" "));
        return {};
    }
    const QString& clientID = *record.clientID;
    T* local = localObject(clientID, context);

    if (local) {
        const std::optional<QDateTime> localDate = QMSyncableUserEditDate(*local, Binding::userEditDateKeyPath());
        // This comes before the deletion check, so a later local edit also survives a remote
        // deletion. With a local edit at 10:05 and a record edited at 10:00 the local version
        // stays; with the times swapped the server's wins. An object without an edit date gives
        // way to the record.
        if (localDate && QMDateIsLaterAccordingToServer(*localDate, record.userEditDate)) {
            QMSync2LogInfo("%@",
                QStringLiteral("Ignoring received update of kind ") + kind() + QStringLiteral(" with clientID ")
                    + clientID + QStringLiteral(" because the remote edit date: ")
                    + recordSyncDateText(record.userEditDate) + QStringLiteral(" is earlier than our own edit date: ")
                    + recordSyncDateText(*localDate) + QStringLiteral("."));
            QMRemoteRecord* remote = Binding::remoteRecord(*local);
            if (!remote) {
                remote = QMRemoteRecord::insertInManagedObjectContext(&context);
                Binding::setRemoteRecord(*local, remote);
            }
            // The remote record now holds the older server date, so the
            // next push sends the local version.
            qm_web_record_detail::applyRemoteBookkeeping(*remote, record, Content::kind());
            return {};
        }
    }

    // Handled before the content check, because a deletion needs no content. If the object does
    // not exist here, there is nothing to do and the record counts as merged.
    if (record.deletionRequested) {
        if (local) {
            QMSync2LogInfo("%@",
                QStringLiteral("Deleting ") + kind() + QStringLiteral(" with clientID ") + clientID
                    + QStringLiteral(" because a deletion requested date of ")
                    + recordSyncDateText(*record.deletionRequested) + QStringLiteral(" was found on the server."));
            // Its bookkeeping goes with it rather than lingering unlinked.
            if (QMRemoteRecord* remote = Binding::remoteRecord(*local))
                context.deleteObject(remote);
            context.deleteObject(local);
            // Otherwise a later change in the same page with this client ID would be merged into
            // the deleted object.
            if (m_pageObjects)
                m_pageObjects->remove(clientID);
        }
        return {};
    }

    if (!record.content) {
        QMSync2LogWarn("%@",
            QStringLiteral("Skipping creation of ") + kind() + QStringLiteral(" for ID ") + clientID
                + QStringLiteral(" because it has no content and was not requesting deletion"));
        return {};
    }

    // Checked before anything is inserted, so a missing parent leaves no half-built object or
    // unlinked row in the context.
    const QMResult<bool> parent = parentIsResolvable(record, context);
    if (!parent)
        return parent.error();

    const bool existed = local != nullptr;
    QMRemoteRecord* remote = local ? Binding::remoteRecord(*local) : nullptr;
    if (!remote)
        remote = QMRemoteRecord::insertInManagedObjectContext(&context);
    if (!local) {
        local = T::insertInManagedObjectContext(&context);
        if (m_pageObjects)
            m_pageObjects->insert(clientID, local);
    }
    // The uuid and the remote record are written only when they differ, which spares an object
    // that is already linked needless changes.
    if (Binding::uuid(*local) != record.clientID)
        Binding::setUuid(*local, record.clientID);
    if (Binding::remoteRecord(*local) != remote)
        Binding::setRemoteRecord(*local, remote);
    // Runs once identity and bookkeeping are in place, so the update finds a remote record on new
    // objects too.
    record.update(*local);
    QMSync2LogInfo("%@",
        (existed ? QStringLiteral("Updated local ") : QStringLiteral("Created local ")) + kind()
            + QStringLiteral(" with clientID ") + clientID + QStringLiteral("."));
    return {};
}

// While a page is applied a miss is final and costs no fetch. For push answers there is no map,
// and each lookup goes to the context.
template <QMSyncable T>
T* QMRecordSyncer<T>::localObject(const QString& clientID, platform::ManagedObjectContext& context)
{
    if (m_pageObjects)
        return m_pageObjects->value(clientID, nullptr);
    return QMSyncableItem<T>(clientID, context);
}

// The bodies above are visible only in this unit. A new member that other units call needs its own
// line in this macro.
#define QM_RECORD_SYNCER_PULL(Type)                                                                                    \
    template void QMRecordSyncer<Type>::fetchChanges(std::function<void(bool)>);                                       \
    template void QMRecordSyncer<Type>::handlePage(                                                                    \
        const QMResult<QMWebChangeFeedRecord<Content>>&, std::function<void(bool)>);                                   \
    template std::optional<bool> QMRecordSyncer<Type>::applyPage(const QMWebChangeFeedRecord<Content>&);               \
    template QMResult<bool> QMRecordSyncer<Type>::parentIsResolvable(const Record&, platform::ManagedObjectContext&);  \
    template QMStatus QMRecordSyncer<Type>::apply(const Record&, platform::ManagedObjectContext&);                     \
    template Type* QMRecordSyncer<Type>::localObject(const QString&, platform::ManagedObjectContext&);
QM_FOR_EACH_RECORD_SYNCER_TYPE(QM_RECORD_SYNCER_PULL)
