#pragma once
// A stored "SyncRequest" record: one server operation that must survive a
// restart (posting or deleting a comment, a reaction, notification read
// marks, a participant's approval or removal, fetching a journal's keys).
// A writer inserts it; the sync-requests processor turns it into a task,
// runs its handler and deletes it on success. Only the processor writes
// `running`, `numberOfRetries`, `lastRetry` and `failureReason`.
//
// Managed object: use it on its context's queue only.

#include "qmcoresync_export.h"
#include "_QMSyncRequest.h"

#include "core/sync/Sync/Requests/QMSyncRequestMetadata.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>

#include <optional>

class QMCORESYNC_EXPORT QMSyncRequest : public _QMSyncRequest {
public:
    // The stored `kind`; a missing value or any text that is not one of the
    // nine raw values reads as unsupported.
    QMSyncRequestKind requestKind();
    // Stores the case's raw value ("unsupported" too).
    void setRequestKind(QMSyncRequestKind kind);

    // The `metadata` text decoded as T with a decoder in its default
    // configuration; nothing when there is no text or when it does not
    // decode (the error is not reported).
    template <typename T> std::optional<T> decodeMetadata()
    {
        const std::optional<QByteArray> json = metadataBytes();
        if (!json)
            return std::nullopt;
        QMResult<T> record = QMJSONDecoder().decode<T>(*json);
        if (!record)
            return std::nullopt;
        return std::move(*record);
    }
    // The payload as the record of the request's kind. For unsupported it
    // logs "[QMSyncRequest] Unsupported metadata type for request <kind>"
    // (sync error level) and gives nothing; a failed decode gives nothing
    // without a log line.
    std::optional<SyncRequestMetadata> requestMetadata();

    // A new request for `metadata` in `context`, not saved: a new upper-case
    // UUID, the record's kind, the record as compact JSON (left unset when
    // it cannot be encoded), now as creation date and the record's key.
    // Call on the context's queue.
    template <typename T>
    static QMSyncRequest* insertRequest(const T& metadata, platform::ManagedObjectContext& context)
    {
        return insertRequest(T::requestKind(), QMJSONEncoder().encode(metadata), metadata.uniqueCustomKey(), context);
    }
    static QMSyncRequest* insertRequest(const SyncRequestMetadata& metadata, platform::ManagedObjectContext& context);

    // The requests of `kind` (when given) whose `running` equals `running`
    // (when given), in no particular order; empty when the fetch fails.
    static QList<QMSyncRequest*> fetchRequests(
        std::optional<QMSyncRequestKind> kind, std::optional<bool> running, platform::ManagedObjectContext& context);
    // The requests among `objectIDs` whose `running` equals `running`.
    static QList<QMSyncRequest*> fetchRequests(
        const QList<platform::ManagedObjectID>& objectIDs, bool running, platform::ManagedObjectContext& context);

private:
    std::optional<QByteArray> metadataBytes();
    static QMSyncRequest* insertRequest(QMSyncRequestKind kind, const QMResult<QByteArray>& encoded,
        const std::optional<QString>& uniqueCustomKey, platform::ManagedObjectContext& context);
};
