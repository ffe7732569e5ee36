#pragma once
// The handler of each payload record. Each holds what it is built from and
// is made afresh for one attempt: it makes the server call and then the
// local update. A failed server call is the attempt's error, returned
// unchanged, so the request stays stored for a later attempt.
//
// The comment and reaction handlers are in QMSyncCommentRequestHandlers.cpp,
// the participant handlers in QMSyncParticipantRequestHandlers.cpp.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Requests/QMSyncRequestHandler.h"
#include "core/sync/Sync/Requests/QMSyncRequestMetadata.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"
#include "core/sync/WebRecords/Journals/QMWebKeyVault.h"

#include <QStringList>

class QMSyncCryptoService;

// The failure of a handler made without a web client (no signed-in
// session): QMSyncError::notSignedIn.
QMCORESYNC_TESTING_EXPORT QMError QMSyncRequestHandlerMissingClientError();

// Marks the notifications read (the record's identifier is not used).
class QMCORESYNC_TESTING_EXPORT NotificationMarkAsReadHandler : public SyncRequestHandler {
public:
    NotificationMarkAsReadHandler(std::shared_ptr<QMWebClient> client, QStringList notificationIDs)
        : m_client(std::move(client))
        , m_notificationIDs(std::move(notificationIDs))
    {
    }
    const QStringList& notificationIDs() const { return m_notificationIDs; }
    QMStatus process() override;

private:
    std::shared_ptr<QMWebClient> m_client;
    QStringList m_notificationIDs;
};

// Sets or removes the user's reaction on an entry.
class QMCORESYNC_TESTING_EXPORT EntryReactionUploadHandler : public SyncRequestHandler {
public:
    EntryReactionUploadHandler(std::shared_ptr<QMWebClient> client, EntryReactionUploadRequest request)
        : m_client(std::move(client))
        , m_request(std::move(request))
    {
    }
    const EntryReactionUploadRequest& request() const { return m_request; }
    QMStatus process() override;

private:
    std::shared_ptr<QMWebClient> m_client;
    EntryReactionUploadRequest m_request;
};

// Posts the encrypted comment and stores the server's comment in place of
// the provisional local one.
class QMCORESYNC_TESTING_EXPORT EntryCommentUploadHandler : public SyncRequestHandler {
public:
    EntryCommentUploadHandler(std::shared_ptr<QMWebClient> client, std::shared_ptr<QMSyncEncrypting> cryptoService,
        platform::ManagedObjectContext* managedContext, EntryCommentUploadRequest request)
        : m_client(std::move(client))
        , m_cryptoService(std::move(cryptoService))
        , m_managedContext(managedContext)
        , m_request(std::move(request))
    {
    }
    const EntryCommentUploadRequest& request() const { return m_request; }
    QMStatus process() override;

private:
    std::shared_ptr<QMWebClient> m_client;
    std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    platform::ManagedObjectContext* m_managedContext;
    EntryCommentUploadRequest m_request;
};

// Deletes the comment on the server, then the local comment.
class QMCORESYNC_TESTING_EXPORT EntryCommentDeleteHandler : public SyncRequestHandler {
public:
    EntryCommentDeleteHandler(std::shared_ptr<QMWebClient> client, platform::ManagedObjectContext* managedContext,
        EntryCommentDeleteRequest request)
        : m_client(std::move(client))
        , m_managedContext(managedContext)
        , m_request(std::move(request))
    {
    }
    const EntryCommentDeleteRequest& request() const { return m_request; }
    QMStatus process() override;

private:
    std::shared_ptr<QMWebClient> m_client;
    platform::ManagedObjectContext* m_managedContext;
    EntryCommentDeleteRequest m_request;
};

// Sets or removes the user's reaction on a comment and copies the server's
// reaction identifiers onto the local reaction.
class QMCORESYNC_TESTING_EXPORT EntryCommentReactionUploadHandler : public SyncRequestHandler {
public:
    EntryCommentReactionUploadHandler(std::shared_ptr<QMWebClient> client,
        platform::ManagedObjectContext* managedContext, EntryCommentReactionUploadRequest request)
        : m_client(std::move(client))
        , m_managedContext(managedContext)
        , m_request(std::move(request))
    {
    }
    const EntryCommentReactionUploadRequest& request() const { return m_request; }
    QMStatus process() override;

private:
    std::shared_ptr<QMWebClient> m_client;
    platform::ManagedObjectContext* m_managedContext;
    EntryCommentReactionUploadRequest m_request;
};

// Fetches the journal and imports its keys.
class QMCORESYNC_TESTING_EXPORT FetchJournalKeysHandler : public SyncRequestHandler {
public:
    FetchJournalKeysHandler(std::shared_ptr<QMWebClient> client, std::shared_ptr<QMSyncEncrypting> cryptoService,
        FetchJournalKeysRequest request)
        : m_client(std::move(client))
        , m_cryptoService(std::move(cryptoService))
        , m_request(std::move(request))
    {
    }
    const QString& journalID() const { return m_request.journalID; }
    QMStatus process() override;

    // Adds, unsaved, a request to fetch the journal's keys unless `context`
    // already holds one for it. Call on the context's queue.
    static void enqueueRequest(const QString& journalID, platform::ManagedObjectContext& context);

private:
    std::shared_ptr<QMWebClient> m_client;
    std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    FetchJournalKeysRequest m_request;
};

// Approves a user waiting to join a shared journal: the journal's fresh
// record must still list the user as pending with a public key whose HMAC
// checks under the invitation key (SignatureChecker); only then is the vault
// key granted to that key and the key signed with the owner's user key.
// A requester who fails the check, or a request without the requester's
// public key, gets nothing and the request completes. Without the signed-in
// user or their key pair nothing can be signed: the attempt fails (and is
// retried later) with notSignedIn or encryptionKeyNotFound.
class QMCORESYNC_TESTING_EXPORT ParticipantApprovalRequestHandler : public SyncRequestHandler {
public:
    // `cryptoService` opens the vault key and holds the owner's user key;
    // without one the attempt fails with encryptionKeyNotFound.
    ParticipantApprovalRequestHandler(std::shared_ptr<QMWebClient> client,
        std::shared_ptr<QMSyncCryptoService> cryptoService, platform::ManagedObjectContext* managedContext,
        QString userID, std::optional<QString> publicKey, QString journalID)
        : m_client(std::move(client))
        , m_cryptoService(std::move(cryptoService))
        , m_managedContext(managedContext)
        , m_userID(std::move(userID))
        , m_publicKey(std::move(publicKey))
        , m_journalID(std::move(journalID))
    {
    }
    const QString& userID() const { return m_userID; }
    const std::optional<QString>& publicKey() const { return m_publicKey; }
    const QString& journalID() const { return m_journalID; }
    QMStatus process() override;

private:
    bool shouldGrantAccess(const QMWebJournal& journal) const;
    QMResult<std::optional<QMWebJournalGrant>> makeGrant(const QMWebJournal& journal) const;
    QMStatus sendGrant(const std::optional<QMWebJournalGrant>& grant) const;

    std::shared_ptr<QMWebClient> m_client;
    std::shared_ptr<QMSyncCryptoService> m_cryptoService;
    platform::ManagedObjectContext* m_managedContext;
    QString m_userID;
    std::optional<QString> m_publicKey;
    QString m_journalID;
};

// Removes a pending participant of a shared journal.
class QMCORESYNC_TESTING_EXPORT ParticipantDeletionRequestHandler : public SyncRequestHandler {
public:
    ParticipantDeletionRequestHandler(std::shared_ptr<QMWebClient> client,
        platform::ManagedObjectContext* managedContext, QString userID, QString journalID)
        : m_client(std::move(client))
        , m_managedContext(managedContext)
        , m_userID(std::move(userID))
        , m_journalID(std::move(journalID))
    {
    }
    const QString& userID() const { return m_userID; }
    const QString& journalID() const { return m_journalID; }
    QMStatus process() override;

private:
    std::shared_ptr<QMWebClient> m_client;
    platform::ManagedObjectContext* m_managedContext;
    QString m_userID;
    QString m_journalID;
};
