#pragma once
// The payload records of persisted sync requests, one per request kind,
// each stored as JSON text in its request's `metadata`. A record names its
// kind and the readable key of the object it concerns; the keys are built
// so that requests about the same comment, the same entry reaction or the
// same set of notifications share one value.
//
// Identifiers are server identifiers: a journal's sync journal ID, an
// entry's UUID, a comment's UUID. A reaction is the raw text of a user
// reaction type; absent means "remove my reaction".

#include "qmcoresync_export.h"
#include "core/entities/Sharing/UserReactionType.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/sync/Sync/Requests/QMSyncRequestKind.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class QMEntry;
class QMEntryComment;

namespace platform {
class ManagedObjectContext;
}

// {"journalID", "entryID", "temporaryID", "comment"}: a new comment; the
// temporary ID is the local comment's UUID until the server names it.
struct QMCORESYNC_EXPORT EntryCommentUploadRequest {
    QString journalID;
    QString entryID;
    QString temporaryID;
    QString comment;

    static QMSyncRequestKind requestKind() { return QMSyncRequestKind::entryCommentUpload; }
    std::optional<QString> uniqueCustomKey() const { return std::nullopt; }
    // Queues the upload of a new comment on `entry` under a fresh temporary
    // ID (a new upper-case UUID) and returns that ID; none, and nothing
    // queued, when the entry has no UUID or its journal no sync ID. Not
    // saved; call on the context's queue.
    static std::optional<QString> enqueueUploadRequest(
        QMEntry& entry, const QString& comment, platform::ManagedObjectContext& context);

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "journalID", &EntryCommentUploadRequest::journalID },
            QMJSONField { "entryID", &EntryCommentUploadRequest::entryID },
            QMJSONField { "temporaryID", &EntryCommentUploadRequest::temporaryID },
            QMJSONField { "comment", &EntryCommentUploadRequest::comment });
    }
    bool operator==(const EntryCommentUploadRequest&) const = default;
};

// {"commentID", "entryID", "journalID"}; key journal.entry.comment.
struct QMCORESYNC_EXPORT EntryCommentDeleteRequest {
    QString commentID;
    QString entryID;
    QString journalID;

    static QMSyncRequestKind requestKind() { return QMSyncRequestKind::entryCommentDelete; }
    std::optional<QString> uniqueCustomKey() const;
    // Queues the deletion of `comment` on the server; nothing when it lacks
    // its UUID, entry ID or journal ID. Not saved.
    static void enqueueDeleteRequest(QMEntryComment& comment, platform::ManagedObjectContext& context);

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "commentID", &EntryCommentDeleteRequest::commentID },
            QMJSONField { "entryID", &EntryCommentDeleteRequest::entryID },
            QMJSONField { "journalID", &EntryCommentDeleteRequest::journalID });
    }
    bool operator==(const EntryCommentDeleteRequest&) const = default;
};

// {"journalID", "entryID", "commentID", "reaction"?}; key
// journal.entry.comment.
struct QMCORESYNC_EXPORT EntryCommentReactionUploadRequest {
    QString journalID;
    QString entryID;
    QString commentID;
    std::optional<QString> reaction;

    static QMSyncRequestKind requestKind() { return QMSyncRequestKind::entryCommentReactionUpload; }
    std::optional<QString> uniqueCustomKey() const;
    // Queues the user's reaction on `comment` (none: its removal); nothing,
    // with an error line, when the comment lacks its journal ID, entry ID or
    // UUID. Not saved.
    static void enqueueUpsertRequest(
        QMEntryComment& comment, std::optional<UserReactionType> reaction, platform::ManagedObjectContext& context);
    // The members that map one to one onto keys; the rest is coded by hand.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "journalID", &EntryCommentReactionUploadRequest::journalID },
            QMJSONField { "entryID", &EntryCommentReactionUploadRequest::entryID },
            QMJSONField { "commentID", &EntryCommentReactionUploadRequest::commentID });
    }
    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
    bool operator==(const EntryCommentReactionUploadRequest&) const = default;
};

// {"entryID", "journalID", "reaction"?}; key journal.entry (journal first).
struct QMCORESYNC_EXPORT EntryReactionUploadRequest {
    QString entryID;
    QString journalID;
    std::optional<QString> reaction;

    static QMSyncRequestKind requestKind() { return QMSyncRequestKind::entryReactionUpload; }
    std::optional<QString> uniqueCustomKey() const;
    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
    bool operator==(const EntryReactionUploadRequest&) const = default;
};

// {"notificationIDs", "identifier"?}; the key is the identifier (the
// writers set it to the IDs run together), absent when it is.
struct QMCORESYNC_EXPORT NotificationMarkAsReadRequest {
    QStringList notificationIDs;
    std::optional<QString> identifier;

    static QMSyncRequestKind requestKind() { return QMSyncRequestKind::notificationMarkAsRead; }
    std::optional<QString> uniqueCustomKey() const { return identifier; }
    // Inserts one request for `notificationIDs` into `context`, unsaved,
    // its identifier the IDs run together; nothing for an empty list.
    static void enqueueRequest(const QStringList& notificationIDs, platform::ManagedObjectContext& context);
    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
    bool operator==(const NotificationMarkAsReadRequest&) const = default;
};

// {"userID", "journalID", "publicKey"?}; no key.
struct QMCORESYNC_EXPORT PendingParticipantApprovalRequest {
    QString userID;
    QString journalID;
    std::optional<QString> publicKey;

    static QMSyncRequestKind requestKind() { return QMSyncRequestKind::pendingParticipantApproval; }
    std::optional<QString> uniqueCustomKey() const { return std::nullopt; }
    // Queues the owner's approval of the requester `userID`, granting to
    // `publicKey`. Not saved: the caller marks the requester as processing
    // and saves.
    static void enqueueRequest(const QString& userID, const QString& journalID, const std::optional<QString>& publicKey,
        platform::ManagedObjectContext& context);
    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
    bool operator==(const PendingParticipantApprovalRequest&) const = default;
};

// {"userID", "journalID"}; no key.
struct QMCORESYNC_EXPORT PendingParticipantDeletionRequest {
    QString userID;
    QString journalID;

    static QMSyncRequestKind requestKind() { return QMSyncRequestKind::pendingParticipantDeletion; }
    std::optional<QString> uniqueCustomKey() const { return std::nullopt; }
    // Queues the owner's decline of the requester `userID`. Not saved, as
    // the approval.
    static void enqueueRequest(
        const QString& userID, const QString& journalID, platform::ManagedObjectContext& context);

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "userID", &PendingParticipantDeletionRequest::userID },
            QMJSONField { "journalID", &PendingParticipantDeletionRequest::journalID });
    }
    bool operator==(const PendingParticipantDeletionRequest&) const = default;
};

// {"journalID"}; no key.
struct QMCORESYNC_EXPORT FetchJournalKeysRequest {
    QString journalID;

    static QMSyncRequestKind requestKind() { return QMSyncRequestKind::fetchJournalKeys; }
    std::optional<QString> uniqueCustomKey() const { return std::nullopt; }
    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
    bool operator==(const FetchJournalKeysRequest&) const = default;
};

// Any one payload record. The alternatives stand in the order in which the
// handler dispatch tests them.
using SyncRequestMetadata = std::variant<NotificationMarkAsReadRequest, EntryReactionUploadRequest,
    EntryCommentUploadRequest, EntryCommentDeleteRequest, EntryCommentReactionUploadRequest, FetchJournalKeysRequest,
    PendingParticipantApprovalRequest, PendingParticipantDeletionRequest>;

// The kind and the key of whichever record `metadata` holds.
QMCORESYNC_EXPORT QMSyncRequestKind QMSyncRequestMetadataKind(const SyncRequestMetadata& metadata);
QMCORESYNC_EXPORT std::optional<QString> QMSyncRequestMetadataUniqueCustomKey(const SyncRequestMetadata& metadata);

// The payload of a request of `kind` decoded from its JSON bytes with a
// decoder in its default configuration; nothing for `unsupported` or when
// the bytes do not decode as that kind's record.
QMCORESYNC_EXPORT std::optional<SyncRequestMetadata> QMSyncRequestMetadataDecode(
    QMSyncRequestKind kind, const QByteArray& json);
