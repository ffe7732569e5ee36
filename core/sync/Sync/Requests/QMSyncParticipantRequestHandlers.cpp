// The owner's answers to users waiting to join a shared journal: approval
// (a grant of the vault key and the owner's signature over the requester's
// public key) and decline. Either ends by removing the local pending
// participant, or by showing it again (isProcessing cleared) when the
// answer did not get through.

#include "core/sync/Sync/Requests/QMSyncRequestHandlers.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/Service/SignatureChecker.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Sharing/QMPendingParticipant.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// What a handler does to the requester's local record once it is done.
enum class Ending { deleteParticipant, showAgain };

void endPendingParticipant(platform::ManagedObjectContext* context, const QString& handlerName, const QString& userID,
    const QString& journalID, Ending ending)
{
    if (!context)
        return;
    context->performAndWait([&] {
        QMPendingParticipant* participant = QMPendingParticipant::pendingParticipant(userID, journalID, *context);
        const QString line = QLatin1Char('[') + handlerName + QStringLiteral("] Trying to ")
            + (ending == Ending::deleteParticipant ? QStringLiteral("delete") : QStringLiteral("mark"))
            + QStringLiteral(" pending participant userID: ") + userID + QStringLiteral(" journalID: ") + journalID
            + QStringLiteral(" as done processing, but cannot find participant.");
        if (!participant) {
            if (ending == Ending::deleteParticipant)
                QMLogInfo("%@", line);
            else
                QMLogError("%@", line);
            return;
        }
        if (ending == Ending::deleteParticipant)
            context->deleteObject(participant);
        else
            participant->setIsProcessingValue(false);
        saveIfPossible(*context);
    });
}

const QString approvalName = QStringLiteral("ParticipantApprovalRequestHandler");
const QString deletionName = QStringLiteral("ParticipantDeletionRequestHandler");

} // namespace

QMStatus ParticipantApprovalRequestHandler::process()
{
    auto failed = [this](const QMError& error) {
        QMLogError("%@",
            QStringLiteral("🗝️ Error granting Shared Journal Access [") + m_journalID
                + QStringLiteral("] to UserID [") + m_userID + QStringLiteral("] : ") + error.description());
        endPendingParticipant(m_managedContext, approvalName, m_userID, m_journalID, Ending::showAgain);
        return error;
    };
    if (!m_client)
        return failed(QMSyncRequestHandlerMissingClientError());
    QMResult<QMWebJournal> journal = m_client->fetchJournal(m_journalID);
    if (!journal)
        return failed(journal.error());
    if (!shouldGrantAccess(*journal)) {
        // Nothing is sent: the request is done, the requester shows again.
        endPendingParticipant(m_managedContext, approvalName, m_userID, m_journalID, Ending::showAgain);
        return {};
    }
    QMResult<std::optional<QMWebJournalGrant>> grant = makeGrant(*journal);
    if (!grant)
        return failed(grant.error());
    if (!m_publicKey) {
        // No key to grant to or sign: this request can never be carried
        // out, so it ends and the requester can be approved again.
        endPendingParticipant(m_managedContext, approvalName, m_userID, m_journalID, Ending::showAgain);
        return {};
    }
    if (QMStatus sent = sendGrant(*grant); !sent)
        return failed(sent.error());
    endPendingParticipant(m_managedContext, approvalName, m_userID, m_journalID, Ending::deleteParticipant);
    QMLogInfo("%@",
        QStringLiteral("🗝️ Successfully granted Shared Journal Access [") + m_journalID
            + QStringLiteral("] to UserID [") + m_userID + QStringLiteral("]"));
    return {};
}

bool ParticipantApprovalRequestHandler::shouldGrantAccess(const QMWebJournal& journal) const
{
    const QMWebPendingParticipant* pending = nullptr;
    if (journal.sharingInfo) {
        for (const QMWebPendingParticipant& participant : journal.sharingInfo->participantsPendingApproval) {
            if (participant.userID == m_userID) {
                pending = &participant;
                break;
            }
        }
    }
    if (!pending) {
        QMLogError(
            "%@", QStringLiteral("🗝️ Skipping Grant Generation Pending Participant can no longer be found"));
        return false;
    }
    // The requester's key must be the one bound to the invitation, which
    // only the owner's key opens: a key swapped in on the way gets nothing.
    // The key granted and signed is the request's, so it must be that key.
    const bool bound = m_cryptoService
        && SignatureChecker::verifyPendingParticipantHMAC(m_userID, journal, *m_cryptoService->keyStore())
        && (!m_publicKey || pending->publicKey == m_publicKey);
    if (!bound) {
        QMLogError("%@", QStringLiteral("🗝️ Skipping Grant Generation due to Invalid Participant Signature"));
        return false;
    }
    return true;
}

QMResult<std::optional<QMWebJournalGrant>> ParticipantApprovalRequestHandler::makeGrant(
    const QMWebJournal& journal) const
{
    if (!m_publicKey) {
        QMLogError("%@", QStringLiteral("🗝️ Error building Shared Journal Grant: Missing User PublicKey"));
        return std::optional<QMWebJournalGrant>();
    }
    if (!journal.encryptionInfo) {
        QMLogInfo("%@", QStringLiteral("🗝️ Unencrypted Journal: Skipping Grant Generation"));
        return std::optional<QMWebJournalGrant>();
    }
    QMResult<QByteArray> vaultKey = m_cryptoService->extractVaultKeyFromJournal(journal);
    if (!vaultKey)
        return vaultKey.error();
    return QMWebJournalGrant::create(m_userID, *m_publicKey, *vaultKey);
}

QMStatus ParticipantApprovalRequestHandler::sendGrant(const std::optional<QMWebJournalGrant>& grant) const
{
    // The owner vouches for the requester's key with the signed-in user's
    // own key pair.
    QString ownerID;
    if (m_managedContext) {
        m_managedContext->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*m_managedContext))
                ownerID = user->userID();
        });
    }
    if (ownerID.isEmpty())
        return QMSyncErrorMake(QMSyncError::notSignedIn);
    std::shared_ptr<CryptoKeyPair> ownerKey;
    QMSyncCryptoKeyStore& keys = *m_cryptoService->keyStore();
    if (const QList<CryptoKeyID> ids = keys.existingKeyIDsForKeyUsage(CryptoKeyUsage::forUserID(ownerID));
        !ids.isEmpty())
        ownerKey = keys.existingKeyPairForKeyID(ids.first());
    const std::optional<RSACryptor> cryptor = ownerKey ? RSACryptor::initWithKey(ownerKey->key()) : std::nullopt;
    if (!cryptor)
        return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    return m_client->grantJournalAccess(m_journalID, m_userID, cryptor->signData(m_publicKey->toUtf8()), grant);
}

QMStatus ParticipantDeletionRequestHandler::process()
{
    QMStatus declined = m_client ? m_client->deleteSharedJournalPendingParticipant(m_userID, m_journalID)
                                 : QMStatus(QMSyncRequestHandlerMissingClientError());
    if (!declined) {
        QMLogError("%@",
            QStringLiteral("[ParticipantDeletionRequestHandler] Request for user id ") + m_userID
                + QStringLiteral(" journal id ") + m_journalID + QStringLiteral(" failed with error: ")
                + declined.error().description());
        endPendingParticipant(m_managedContext, deletionName, m_userID, m_journalID, Ending::showAgain);
        return declined;
    }
    endPendingParticipant(m_managedContext, deletionName, m_userID, m_journalID, Ending::deleteParticipant);
    QMLogDebug("%@",
        QStringLiteral("[ParticipantDeletionRequestHandler] Deletion request for user id ") + m_userID
            + QStringLiteral(" journal id ") + m_journalID + QStringLiteral(" succeeded."));
    return {};
}
