#pragma once
// Key pairs and signed statements for the signature and journal-key check
// tests: five distinct pairs made once per process, each usable as a key
// pair, a cryptor and a PEM public key.

#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/QMTestKeyPairs.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include <array>
#include <memory>

namespace keycheck_test {

// The roles the pairs play in the tests.
enum Who { user = 0, owner = 1, nextOwner = 2, thirdOwner = 3, stranger = 4 };

inline const std::shared_ptr<CryptoKeyPair>& pair(Who who)
{
    static const std::array<std::shared_ptr<CryptoKeyPair>, 5> pairs = [] {
        std::array<std::shared_ptr<CryptoKeyPair>, 5> made;
        for (auto& entry : made)
            entry = std::make_shared<CryptoKeyPair>(encryption_test::processKeyPair().release());
        return made;
    }();
    return pairs.at(size_t(who));
}

inline RSACryptor cryptor(Who who)
{
    return *QMRSACryptorForKeyPair(*pair(who));
}
inline QString publicPEM(Who who)
{
    return QString::fromUtf8(*pair(who)->publicKeyPEMData());
}
inline QString fingerprint(Who who)
{
    return *pair(who)->keyFingerprint();
}

// `signer`'s signature over the PEM text of `signed`.
inline QByteArray vouch(Who signer, Who vouchedFor)
{
    return cryptor(signer).sign(publicPEM(vouchedFor));
}

// A journal key whose update record `signer` signed over the public key
// text followed by the sealed bytes.
inline QMWebJournalKey journalKeySignedBy(Who signer)
{
    QMWebJournalKey key;
    key.publicKey = QStringLiteral("-----BEGIN PUBLIC KEY-----\njournal\n-----END PUBLIC KEY-----\n");
    key.encryptedPrivateKey = QMWebLockedKey(QByteArrayLiteral("sealed private key bytes"));
    key.fingerprint = QMWebFingerprint(QStringLiteral("ABCDEF0123"));
    QMWebSignedUpdate update;
    update.signature = QMWebSignature(cryptor(signer).signData(*key.signedUpdateMessage()));
    key.updateRecord = update;
    return key;
}

// An invitation in which `participant` vouches for `invitingOwner`.
inline QMWebInvitation invitation(Who participant, Who invitingOwner, const QString& ownerID)
{
    QMWebInvitation result;
    result.ownerId = ownerID;
    result.participantPublicKey = publicPEM(participant);
    result.ownerPublicKey = publicPEM(invitingOwner);
    result.ownerPublicKeySignatureByParticipant = vouch(participant, invitingOwner);
    return result;
}

// A transfer from `previous` to `next` with both signatures made by the
// keys they name.
inline QMWebOwnershipTransfer transfer(Who previous, const QString& previousID, Who next, const QString& nextID)
{
    QMWebOwnershipTransfer result;
    result.previousOwnerID = previousID;
    result.previousOwnerPublicKey = publicPEM(previous);
    result.nextOwnerID = nextID;
    result.nextOwnerPublicKey = publicPEM(next);
    result.nextOwnerPublicKeySignatureByPreviousOwner = vouch(previous, next);
    result.previousOwnerPublicKeySignatureByNewOwner = vouch(next, previous);
    return result;
}

// A shared journal owned by `ownerID` whose one participant is `userID`.
inline QMWebJournal sharedJournal(const QString& ownerID, const QString& userID,
    std::optional<QMWebInvitation> userInvitation, std::optional<QList<QMWebOwnershipTransfer>> transfers = {})
{
    QMWebJournal journal;
    journal.journalID = QStringLiteral("journal-1");
    journal.ownerID = ownerID;
    journal.isShared = true;
    QMWebSharedJournalInfo info;
    QMWebParticipant participant;
    participant.userID = userID;
    participant.invitation = std::move(userInvitation);
    info.participants.append(participant);
    info.ownershipTransfers = std::move(transfers);
    journal.sharingInfo = info;
    return journal;
}

} // namespace keycheck_test
