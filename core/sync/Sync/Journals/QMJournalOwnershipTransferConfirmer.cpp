// Taking over an offered shared journal: signing the previous owner's key when trusted, and telling
// the server.
#include "core/sync/Sync/Journals/QMJournalOwnershipTransferConfirmer.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/Service/JournalKeyChecker.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMOwnershipTransfer.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "platform/dispatch/DispatchQueue.h"

// Decides whether an offered journal can be taken over without asking the user. An offer passes
// through three stages: the checks that it is pending and meant for the signed-in user, the
// attempt to sign the previous owner's key, and then either the background request or the awaiting
// handler. The trust decision is a replaceable function, set here to a walk over the server record
// rather than over the local journal.
QMJournalOwnershipTransferConfirmer::QMJournalOwnershipTransferConfirmer(
    QMWebSession session, std::shared_ptr<CryptoKeyManager> keys)
    : m_session(std::move(session))
    , m_keys(std::move(keys))
    , m_trust([](const QMWebJournal& journal, const QString& userID, const std::shared_ptr<CryptoKeyPair>& userKey,
                  const QString& publicKeyPEM) {
        return JournalKeyChecker(journal, userID, userKey).trustsPublicKey(publicKeyPEM);
    })
{
}

void QMJournalOwnershipTransferConfirmer::offerIfPending(QMJournal& journal, const QMWebJournal& record)
{
    platform::ManagedObjectContext* context = journal.managedObjectContext();
    QMSharedJournalInfo* info = journal.sharedJournalInfo();
    QMOwnershipTransfer* transfer = info ? info->pendingTransfer() : nullptr;
    const QString syncJournalID = journal.syncJournalID();
    if (!context || !transfer || transfer->status() != QStringLiteral("pending") || syncJournalID.isEmpty())
        return;
    QMUser* user = QMUser::currentUserInContext(*context);
    const QString userID = user ? user->userID() : QString();
    // The empty check comes first for a reason: with nobody signed in, an empty user ID would
    // equal an empty next owner ID and the offer would look like ours.
    if (userID.isEmpty() || transfer->nextOwnerID() != userID)
        return;

    const std::shared_ptr<CryptoKeyPair> userKey = m_keys ? m_keys->keyPairFor(userID) : nullptr;
    QMParticipant* owner = info->owner();
    const QString ownerKey = owner ? owner->publicKey() : QString();
    std::optional<QString> signature;
    // The tests run from left to right, so the trust function is called only with a user key and a
    // non-empty owner key. An unset trust function counts as a refusal.
    if (userKey && !ownerKey.isEmpty() && m_trust && m_trust(record, userID, userKey, ownerKey)) {
        if (std::optional<RSACryptor> cryptor = RSACryptor::initWithKey(userKey->key())) {
            // Signs the UTF-8 bytes of the very string the trust check was given, so the signature
            // covers exactly the key that was judged. An empty result counts as no signature.
            const QByteArray signed_ = cryptor->signData(ownerKey.toUtf8());
            if (!signed_.isEmpty())
                signature = QMBase64EncodeText(signed_);
        }
    }
    // Reached when the user key or owner key is missing, trust is refused, or signing fails; all
    // are treated alike.
    if (!signature) {
        QMSyncEngineLogInfo("Ownership transfer of journal %@ waits for the user's confirmation", syncJournalID);
        if (m_awaiting)
            m_awaiting(syncJournalID);
        return;
    }
    sendConfirmation(syncJournalID, signature);
}

void QMJournalOwnershipTransferConfirmer::sendConfirmation(
    const QString& syncJournalID, const std::optional<QString>& signature) const
{
    // The client's call blocks; the pull that offers the transfer does not
    // wait for it, and a failure is only logged by the client.
    platform::DispatchQueue::global().async(
        [client = QMWebClient::clientForWebSession(m_session), syncJournalID, signature] {
            // The client is obtained on the calling thread, and the block captures only copies,
            // not this object, so the confirmer may be destroyed before the request ends.
            static_cast<void>(client->confirmTransferOwnershipOfJournal(syncJournalID, signature));
        });
}
