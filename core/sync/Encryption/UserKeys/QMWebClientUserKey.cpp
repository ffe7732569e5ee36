// The user-key upload of the web client.
#include "core/sync/WebClient/QMWebClient.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/foundation/Logging/QMLog.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include <QStringDecoder>

#include <variant>

namespace {

// In bytes; padded Base64 turns these 16 bytes into 24 characters in the upload.
constexpr qsizetype kNonceLength = 16;

std::optional<QString> utf8Text(const QByteArray& bytes)
{
    // QString::fromUtf8 would silently replace invalid bytes, whereas the decoder records them.
    // The decoder works lazily: assigning to a QString is what runs the conversion, so hasError()
    // means something only after the next line.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The body, or a note on the part that could not be made.
std::variant<nlohmann::json, const char*> uploadBody(const CryptoKeyPair& keyPair, const UserMasterKey& masterKey)
{
    const std::optional<QByteArray> publicPEM = keyPair.publicKeyPEMData();
    const std::optional<QString> publicKey = publicPEM ? utf8Text(*publicPEM) : std::nullopt;
    if (!publicKey)
        return "the public key has no PEM text";
    std::optional<QByteArray> privatePEM = keyPair.privateKeyPEMData();
    if (!privatePEM)
        return "the private key has no PEM form";
    const QMResult<QByteArray> nonce = randomBytesOfLength(kNonceLength);
    if (!nonce)
        return "no random nonce";
    const std::optional<QMSyncSymmetricCryptor> cryptor = masterKey.cryptor();
    // Sealing needs the plain bytes, so it comes before they are overwritten. The result is tested
    // only after that, and a missing cryptor ends in the same note as a failed encryption.
    std::optional<QByteArray> sealed = cryptor ? cryptor->encryptData(*privatePEM) : std::nullopt;
    // The plain private key is not left behind in freed memory.
    privatePEM->fill('\0');
    if (!sealed)
        return "the master key cannot seal the private key";
    // Signed with the same pair whose public half is in the body, so the signature can be checked
    // with the publicKey sent beside it. It covers the raw nonce bytes, not their Base64 text.
    const std::optional<RSACryptor> signer = QMRSACryptorForKeyPair(keyPair);
    const QByteArray signature = signer ? signer->signData(*nonce) : QByteArray();
    // An empty signature stands for both failures: no signer could be made, or signing failed.
    if (signature.isEmpty())
        return "the key cannot sign the nonce";
    // JSON strings must be UTF-8. The PEM text was checked by utf8Text and the other three values
    // are Base64, so the body can be serialised.
    return nlohmann::json { { "publicKey", publicKey->toStdString() },
        { "encryptedPrivateKey", QMBase64Encode(*sealed).toStdString() },
        { "nonce", QMBase64Encode(*nonce).toStdString() }, { "signature", QMBase64Encode(signature).toStdString() } };
}

} // namespace

QMResult<nlohmann::json> QMWebClient::userKeyUploadParameters(
    const CryptoKeyPair& keyPair, const UserMasterKey& masterKey)
{
    std::variant<nlohmann::json, const char*> body = uploadBody(keyPair, masterKey);
    // The alternative held tells success from failure. The notes are string literals, which
    // convert more directly to const char* than to json, so a note is never stored as a JSON
    // string.
    if (nlohmann::json* parameters = std::get_if<nlohmann::json>(&body))
        return std::move(*parameters);
    // Callers can test for the general code invalidEncryptionKey, while the underlying error names
    // the part that failed, for example "The user key cannot be sent: no random nonce."
    QMError error = QMSyncErrorMake(QMSyncError::invalidEncryptionKey);
    error.setUnderlyingError(QMError::withDescription(QMWebClientErrorDomain, QMWebClientErrorUserKeyNotPrepared,
        QStringLiteral("The user key cannot be sent: %1.").arg(QString::fromUtf8(std::get<const char*>(body)))));
    QMSyncEngineLogError("%@", QStringLiteral("Unable to prepare key for sending to server: ") + error.description());
    return error;
}

void QMWebClient::addUserKeyToAccount(const CryptoKeyPair& keyPair, const UserMasterKey& masterKey,
    std::function<void(QMResult<QMWebUserKeyResponse>)> completion)
{
    // Checked first, so without a sign-in the private key is neither exported nor sealed.
    if (!authToken()) {
        QMLogError("Attempted to add a crypto key when not logged in.");
        completeOnDelegateQueue(completion, QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    // The body is prepared on the calling thread. If that fails no request is sent, and the error
    // goes through completeOnDelegateQueue, as it does for a missing sign-in.
    QMResult<nlohmann::json> parameters = userKeyUploadParameters(keyPair, masterKey);
    if (!parameters) {
        completeOnDelegateQueue(completion, parameters.error());
        return;
    }
    // The same path that QMSyncFetchUserKeyOperation reads with GET. The completion is moved only
    // here, since both early returns still need it.
    executeDecoding<QMWebUserKeyResponse>(buildRequest(HTTPMethod::Put, QStringLiteral("/api/users/key"), *parameters),
        QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}
