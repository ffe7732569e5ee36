// Checking server key material: HMAC codes, RSA signatures over Base64 content, and pending
// participants' HMACs.
#include "core/sync/Encryption/Service/SignatureChecker.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include <openssl/crypto.h>

namespace {

// Equal lengths and equal bytes, in time that does not depend on where the
// codes differ.
bool sameCode(const QByteArray& a, const QByteArray& b)
{
    // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both buffers. A
    // 31-byte code against a 32-byte HMAC is refused without reading any byte.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// The user key the store holds for `userID`: the first listed key of type
// user with that object ID.
std::shared_ptr<CryptoKeyPair> storedUserKey(QMSyncCryptoKeyStore& keyStore, const QString& userID)
{
    // If several user keys share the object ID, the order of listAvailableKeys decides. The ID is
    // compared exactly, including case.
    for (const CryptoKeyID& keyID : keyStore.listAvailableKeys()) {
        if (keyID.keyUsage.keyType == CryptoKeyUsage::KeyType::user && keyID.keyUsage.objectID == userID)
            return keyStore.existingKeyPairForKeyID(keyID);
    }
    return nullptr;
}

} // namespace

bool SignatureChecker::verifyHMAC(const QByteArray& code, const QByteArray& content, const QByteArray& key)
{
    // The code is computed afresh from content and key, then compared with the received one. The
    // other HMAC checks in this class end here too.
    if (sameCode(code, hmac(content, key))) {
        QMSyncEngineLogInfo("SignatureChecker Validated Code!");
        return true;
    }
    QMSyncEngineLogError("SignatureChecker could NOT Validate Code");
    return false;
}

bool SignatureChecker::verifyHMAC(const QByteArray& code, const QString& content, const QString& base64Key)
{
    // Text with unpaired surrogates has no faithful UTF-8 form.
    if (!content.isValidUtf16()) {
        QMSyncEngineLogError("SignatureChecker could not Decode Content");
        return false;
    }
    // The key travels as Base64 text, but the HMAC needs the bytes it spells; hashing with the
    // text itself would give another code.
    const std::optional<QByteArray> key = QMBase64Decode(base64Key);
    if (!key) {
        QMSyncEngineLogError("SignatureChecker could not Decode Key");
        return false;
    }
    // Two QByteArray arguments select the raw overload, so this does not call itself. toUtf8 would
    // put replacement characters in place of unpaired surrogates, and different texts could then
    // share one code; the test above rules that out.
    return verifyHMAC(code, content.toUtf8(), *key);
}

bool SignatureChecker::verifySignature(
    const QString& base64Signature, const QString& base64EncodedContent, const QString& publicKey)
{
    const std::optional<QByteArray> signature = QMBase64Decode(base64Signature);
    if (!signature) {
        QMSyncEngineLogError("SignatureChecker could NOT decode Signature");
        return false;
    }
    const std::optional<QByteArray> content = QMBase64Decode(base64EncodedContent);
    if (!content) {
        QMSyncEngineLogError("SignatureChecker could NOT decode Content");
        return false;
    }
    // The signature covers the decoded content, not its Base64 text, so both texts are decoded
    // before the key is read. Each of these preparations logs its own failure, while a signature
    // that simply does not match gives false without a log line here.
    const std::optional<RSACryptor> cryptor = RSACryptor::initWithPublicKeyString(publicKey);
    if (!cryptor) {
        QMSyncEngineLogError("SignatureChecker could NOT initialize Cryptor");
        return false;
    }
    return cryptor->verifySignature(*signature, *content);
}

bool SignatureChecker::verifyPendingParticipantHMAC(const QString& participantUserID, const QMWebJournal& journal)
{
    // The store lives only for this call. The other overload takes it by reference and keeps
    // nothing of it.
    CryptoKeyManagerSyncStore keyStore;
    return verifyPendingParticipantHMAC(participantUserID, journal, keyStore);
}

bool SignatureChecker::verifyPendingParticipantHMAC(
    const QString& participantUserID, const QMWebJournal& journal, QMSyncCryptoKeyStore& keyStore)
{
    // Points into the journal's own list, so it is valid only while the journal stays unchanged,
    // which holds for this call. If a user ID is listed twice, the first entry is the one checked.
    const QMWebPendingParticipant* participant = nullptr;
    if (journal.sharingInfo) {
        for (const QMWebPendingParticipant& pending : journal.sharingInfo->participantsPendingApproval) {
            if (pending.userID == participantUserID) {
                participant = &pending;
                break;
            }
        }
    }
    if (!participant) {
        QMSyncEngineLogError("SignatureChecker could not Locate Participant");
        return false;
    }
    // Both values are optional and are dereferenced in the last step, so both must be present
    // before any key work begins.
    if (!participant->publicKey || !participant->publicKeyHMAC) {
        QMSyncEngineLogError("SignatureChecker could not Participant's Unwrap Key / HMAC");
        return false;
    }
    // A missing or empty owner ID skips the search, so a key stored with an empty object ID can
    // never stand in for the owner's.
    const std::shared_ptr<CryptoKeyPair> ownerKey
        = journal.ownerID && !journal.ownerID->isEmpty() ? storedUserKey(keyStore, *journal.ownerID) : nullptr;
    if (!ownerKey) {
        QMSyncEngineLogError("SignatureChecker could not locate Journal's Key");
        return false;
    }
    // The trust runs in a chain: the owner's key opens the invitation key, and the invitation key
    // checks the HMAC over the participant's public key.
    const std::optional<QByteArray> key = invitationKey(*participant, *ownerKey);
    if (!key) {
        QMSyncEngineLogError("SignatureChecker could not Decrypt Invitation");
        return false;
    }
    // The HMAC covers the public key's text as it was sent, not the key it encodes, so even a
    // changed line break gives false.
    return verifyHMAC(*participant->publicKeyHMAC, participant->publicKey->toUtf8(), *key);
}

std::optional<QByteArray> SignatureChecker::invitationKey(
    const QMWebPendingParticipant& participant, const CryptoKeyPair& ownerKey)
{
    const std::optional<QByteArray> encryptedKey = QMBase64Decode(participant.encryptedInvitationKey);
    if (!encryptedKey) {
        QMSyncEngineLogError("SignatureChecker could not decode encryptedInvitationKey");
        return std::nullopt;
    }
    const std::optional<QByteArray> signature = QMBase64Decode(participant.encryptedInvitationKeySignatureByOwner);
    if (!signature) {
        QMSyncEngineLogError("SignatureChecker could not decode encryptedInvitationKeySignature");
        return std::nullopt;
    }
    // One cryptor serves both steps below: the public half of the owner's pair checks the
    // signature and the private half decrypts.
    const std::optional<RSACryptor> cryptor = RSACryptor::initWithKey(ownerKey.key());
    if (!cryptor) {
        QMSyncEngineLogError("SignatureChecker could instantiate Cryptor");
        return std::nullopt;
    }
    // The signature was made over the encrypted bytes, so it can be checked before decrypting.
    // Data the owner's key did not sign never reaches decryptData.
    if (!cryptor->verifySignature(*signature, *encryptedKey)) {
        QMSyncEngineLogError("SignatureChecker could not verify the Encrypted Invitation Key's Signature");
        return std::nullopt;
    }
    // A failed decryption is returned as an empty optional; verifyPendingParticipantHMAC logs that
    // case for its caller.
    return cryptor->decryptData(*encryptedKey);
}
