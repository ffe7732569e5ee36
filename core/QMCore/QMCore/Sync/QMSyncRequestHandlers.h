#pragma once
// The handler of each payload record. Each holds what it is built from and
// is made afresh for one attempt.
//
// These are the handlers' interfaces only: their server calls and local
// effects arrive with the comment, reaction, notification, participant and
// journal-key features. Until then process() touches neither the server nor
// the store and fails with the sync error "unavailable", so every request
// stays stored for the attempt that can carry it out.

#include "QMCore/Sync/QMSyncRequestHandler.h"
#include "QMCore/Sync/QMSyncRequestMetadata.h"

#include <QStringList>

// Not built yet: answers QMSyncError::unavailable.
QMError QMSyncRequestHandlerNotAvailableError();

// Marks the notifications read (the record's identifier is not used).
class NotificationMarkAsReadHandler : public SyncRequestHandler {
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
class EntryReactionUploadHandler : public SyncRequestHandler {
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
class EntryCommentUploadHandler : public SyncRequestHandler {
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
class EntryCommentDeleteHandler : public SyncRequestHandler {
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
class EntryCommentReactionUploadHandler : public SyncRequestHandler {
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
class FetchJournalKeysHandler : public SyncRequestHandler {
public:
    FetchJournalKeysHandler(
        std::shared_ptr<QMWebClient> client, std::shared_ptr<QMSyncEncrypting> cryptoService, FetchJournalKeysRequest request)
        : m_client(std::move(client))
        , m_cryptoService(std::move(cryptoService))
        , m_request(std::move(request))
    {
    }
    const QString& journalID() const { return m_request.journalID; }
    QMStatus process() override;

private:
    std::shared_ptr<QMWebClient> m_client;
    std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    FetchJournalKeysRequest m_request;
};

// Approves a user waiting to join a shared journal.
class ParticipantApprovalRequestHandler : public SyncRequestHandler {
public:
    ParticipantApprovalRequestHandler(std::shared_ptr<QMWebClient> client,
        platform::ManagedObjectContext* managedContext, QString userID, std::optional<QString> publicKey,
        QString journalID)
        : m_client(std::move(client))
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
    std::shared_ptr<QMWebClient> m_client;
    platform::ManagedObjectContext* m_managedContext;
    QString m_userID;
    std::optional<QString> m_publicKey;
    QString m_journalID;
};

// Removes a pending participant of a shared journal.
class ParticipantDeletionRequestHandler : public SyncRequestHandler {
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
