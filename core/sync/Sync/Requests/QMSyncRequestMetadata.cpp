// The sync requests' JSON payload records: their unique keys, decoding and encoding for each kind.
#include "core/sync/Sync/Requests/QMSyncRequestMetadata.h"

#include "core/entities/Sharing/NotificationEventType.h"

namespace {

// Converts the payload records to and from JSON and builds the keys that name the object a request
// concerns. Decoding starts from the request's kind, which picks the record type; the record's own
// field list or decodeJSON() then reads the members, and the result is wrapped in the variant.
// Each decodeJSON() and its encodeJSON() must use the same key names, because the text is stored
// and read back later. Members that may be absent are read with decodeIfPresent, the others with
// decode.
QString joinedKey(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('.'));
}

// A reaction that names no user reaction type is no valid payload.
void decodeReaction(QMJSONKeyedDecoder& container, std::optional<QString>& reaction)
{
    // An absent reaction is valid and stays empty, meaning removal. Only text that is present is
    // checked, and it is kept as raw text rather than converted.
    container.decodeIfPresent("reaction", reaction);
    if (reaction && !UserReactionTypeFromRawValue(*reaction))
        container.valueDecoder("reaction")
            .failDataCorrupted(
                QStringLiteral("Cannot initialize UserReactionType from invalid String value %1").arg(*reaction));
}

template <typename T> std::optional<SyncRequestMetadata> decodeAs(const QByteArray& json)
{
    QMResult<T> record = QMJSONDecoder().decode<T>(json);
    // The decoder's error is dropped here, so callers cannot tell a damaged payload from an
    // unsupported kind.
    if (!record)
        return std::nullopt;
    return SyncRequestMetadata(std::move(*record));
}

} // namespace

std::optional<QString> EntryCommentDeleteRequest::uniqueCustomKey() const
{
    // Journal first, whatever the member order: journal "J1", entry "E2" and comment "C3" give
    // "J1.E2.C3".
    return joinedKey({ journalID, entryID, commentID });
}

std::optional<QString> EntryCommentReactionUploadRequest::uniqueCustomKey() const
{
    // The same form as the delete request's key, so a reaction to a comment and the deletion of
    // that comment share one value. Tell them apart by kind, not by key alone.
    return joinedKey({ journalID, entryID, commentID });
}

void EntryCommentReactionUploadRequest::decodeJSON(QMJSONKeyedDecoder& container)
{
    QMJSONDecodeFields(container, *this);
    // Read apart from the field list because it needs the check against the known reaction types.
    decodeReaction(container, reaction);
}

void EntryCommentReactionUploadRequest::encodeJSON(QMJSONKeyedEncoder& container) const
{
    QMJSONEncodeFields(container, *this);
    // Written without a check, so the member must already hold a valid raw value; any other text
    // is refused when the request is decoded.
    container.encode("reaction", reaction);
}

std::optional<QString> EntryReactionUploadRequest::uniqueCustomKey() const
{
    // Journal "J1" and entry "E2" give "J1.E2". The reaction is not part of the key, so setting
    // and removing it share one value.
    return joinedKey({ journalID, entryID });
}

void EntryReactionUploadRequest::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("entryID", entryID);
    container.decode("journalID", journalID);
    decodeReaction(container, reaction);
}

void EntryReactionUploadRequest::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("entryID", entryID);
    container.encode("journalID", journalID);
    container.encode("reaction", reaction);
}

void NotificationMarkAsReadRequest::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("notificationIDs", notificationIDs);
    container.decodeIfPresent("identifier", identifier);
}

void NotificationMarkAsReadRequest::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("notificationIDs", notificationIDs);
    container.encode("identifier", identifier);
}

void PendingParticipantApprovalRequest::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("userID", userID);
    container.decode("journalID", journalID);
    // A request without the key still decodes; dealing with its absence is left to the approval
    // handler.
    container.decodeIfPresent("publicKey", publicKey);
}

void PendingParticipantApprovalRequest::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("userID", userID);
    container.encode("journalID", journalID);
    container.encode("publicKey", publicKey);
}

void FetchJournalKeysRequest::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("journalID", journalID);
}

void FetchJournalKeysRequest::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("journalID", journalID);
}

QMSyncRequestKind QMSyncRequestMetadataKind(const SyncRequestMetadata& metadata)
{
    // The visitor is compiled for each alternative, so a record type added to the variant must
    // offer requestKind(), and uniqueCustomKey() for the function below.
    return std::visit([](const auto& record) { return record.requestKind(); }, metadata);
}

std::optional<QString> QMSyncRequestMetadataUniqueCustomKey(const SyncRequestMetadata& metadata)
{
    return std::visit([](const auto& record) { return record.uniqueCustomKey(); }, metadata);
}

std::optional<SyncRequestMetadata> QMSyncRequestMetadataDecode(QMSyncRequestKind kind, const QByteArray& json)
{
    // The JSON does not name its own type, so `kind` must be the one it was stored under:
    // {"userID": "U1", "journalID": "J1"} decodes as an approval just as well as a deletion. There
    // is no default branch, which lets compilers warn about a kind without a case; such a kind
    // would end in the empty result below.
    switch (kind) {
    case QMSyncRequestKind::entryCommentUpload:
        return decodeAs<EntryCommentUploadRequest>(json);
    case QMSyncRequestKind::entryCommentDelete:
        return decodeAs<EntryCommentDeleteRequest>(json);
    case QMSyncRequestKind::entryCommentReactionUpload:
        return decodeAs<EntryCommentReactionUploadRequest>(json);
    case QMSyncRequestKind::entryReactionUpload:
        return decodeAs<EntryReactionUploadRequest>(json);
    case QMSyncRequestKind::notificationMarkAsRead:
        return decodeAs<NotificationMarkAsReadRequest>(json);
    case QMSyncRequestKind::pendingParticipantApproval:
        return decodeAs<PendingParticipantApprovalRequest>(json);
    case QMSyncRequestKind::pendingParticipantDeletion:
        return decodeAs<PendingParticipantDeletionRequest>(json);
    case QMSyncRequestKind::fetchJournalKeys:
        return decodeAs<FetchJournalKeysRequest>(json);
    case QMSyncRequestKind::unsupported:
        break;
    }
    return std::nullopt;
}
