#pragma once
// Takes over a shared journal whose owner offered it to the signed-in user:
// the new owner signs the previous owner's public key with the user key and
// tells the server. The signature vouches for that key, so it is made only
// when the journal's trust walk, anchored at the user's own key, counts the
// previous owner's key. Otherwise nothing is sent: the transfer waits,
// unsigned, until the user confirms it (awaitingConfirmation, which the
// sharing screens fill; they call sendConfirmation once the user agreed).
//
// offerIfPending runs on the journal's context queue; the network call runs
// in the background, nobody waits for it and its failure is only logged (the
// next pull that finds the transfer still pending tries again).

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMWebSession.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CryptoKeyManager;
class CryptoKeyPair;
class QMJournal;

class QMCORESYNC_TESTING_EXPORT QMJournalOwnershipTransferConfirmer {
public:
    // Whether `publicKeyPEM` is a key the journal's trust walk counts for
    // the user `userID` holding `userKey`.
    using KeyTrust = std::function<bool(const QMWebJournal& journal, const QString& userID,
        const std::shared_ptr<CryptoKeyPair>& userKey, const QString& publicKeyPEM)>;
    // A transfer of the journal with this sync ID waits for the user.
    using AwaitingConfirmation = std::function<void(const QString& syncJournalID)>;

    // `keys` reads the user's key pair. The trust is the journal-key
    // checker's walk over the record (setKeyTrust replaces it in tests).
    QMJournalOwnershipTransferConfirmer(QMWebSession session, std::shared_ptr<CryptoKeyManager> keys);

    void setKeyTrust(KeyTrust trust) { m_trust = std::move(trust); }
    void setAwaitingConfirmation(AwaitingConfirmation handler) { m_awaiting = std::move(handler); }

    // When `journal` (just updated from `record`) has a pending transfer to
    // the signed-in user: confirms it signed, or hands it to
    // awaitingConfirmation. Call on the journal's context queue.
    void offerIfPending(QMJournal& journal, const QMWebJournal& record);

    // POST "/api/shares/<id>/transfer/confirm" with
    // {"previous_owner_public_key_signature_by_new_owner": signature or null}.
    // Returns at once.
    void sendConfirmation(const QString& syncJournalID, const std::optional<QString>& signature) const;

private:
    QMWebSession m_session;
    std::shared_ptr<CryptoKeyManager> m_keys;
    KeyTrust m_trust;
    AwaitingConfirmation m_awaiting;
};
