#pragma once
// Checks of key material the server hands over: HMAC codes, RSA signatures
// over Base64 content, and the HMAC a user waiting to join a shared journal
// sent with their public key (the owner's device runs it before granting
// that user access; a false answer means no grant).
//
// Every answer is a plain Boolean: a failure is logged to the sync context
// (only with developer sync logging) and never thrown. Base64 texts are
// decoded strictly (standard alphabet, padded, nothing ignored); a text that
// does not decode counts as missing. No state: call from any thread.

#include "qmcoresync_export.h"
#include <QByteArray>
#include <QString>

#include <optional>

class CryptoKeyPair;
class QMSyncCryptoKeyStore;
class QMWebJournal;
struct QMWebPendingParticipant;

class QMCORESYNC_TESTING_EXPORT SignatureChecker {
public:
    SignatureChecker() = delete;

    // Whether `code` is the HMAC-SHA256 of the content's UTF-8 bytes under
    // the key that `base64Key` spells. Codes are compared in constant time.
    static bool verifyHMAC(const QByteArray& code, const QString& content, const QString& base64Key);
    // The same on raw bytes.
    static bool verifyHMAC(const QByteArray& code, const QByteArray& content, const QByteArray& key);

    // Whether the RSA signature (Base64) over the decoded content (Base64)
    // verifies with the SubjectPublicKeyInfo PEM `publicKey`.
    static bool verifySignature(
        const QString& base64Signature, const QString& base64EncodedContent, const QString& publicKey);

    // Whether the pending participant `participantUserID` of `journal`
    // carries a public key whose HMAC checks under the invitation key. The
    // invitation key is opened with the user key stored here for the
    // journal's owner, so only the owner's device can answer true. The first
    // form looks in the device's key store.
    static bool verifyPendingParticipantHMAC(const QString& participantUserID, const QMWebJournal& journal);
    static bool verifyPendingParticipantHMAC(
        const QString& participantUserID, const QMWebJournal& journal, QMSyncCryptoKeyStore& keyStore);

    // The invitation key of `participant`: its encrypted invitation key,
    // whose signature must verify with `ownerKey`, decrypted with
    // `ownerKey`. None (logged) when either text is missing or not Base64 or
    // the signature fails; none without a log when decryption fails.
    static std::optional<QByteArray> invitationKey(
        const QMWebPendingParticipant& participant, const CryptoKeyPair& ownerKey);
};
