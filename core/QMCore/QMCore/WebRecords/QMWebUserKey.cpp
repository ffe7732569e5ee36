/*
 * Maps a user key and the response about one to and from JSON, and hashes both. The values are
 * carried as they stand: nothing here decrypts a key or checks a signature.
 */
#include "QMCore/WebRecords/QMWebUserKey.h"

void QMWebUserKey::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("publicKey", publicKey);
    container.decode("fingerprint", fingerprint);
    container.decode("encryptedPrivateKey", encryptedPrivateKey);
    container.decode("nonce", nonce);
    container.decode("signature", signature);
}

void QMWebUserKey::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("publicKey", publicKey);
    container.encode("fingerprint", fingerprint);
    container.encode("encryptedPrivateKey", encryptedPrivateKey);
    container.encode("nonce", nonce);
    container.encode("signature", signature);
}

void QMWebUserKeyResponse::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("accepted", accepted);
    container.decode("fingerprint", fingerprint);
}

void QMWebUserKeyResponse::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("accepted", accepted);
    container.encode("fingerprint", fingerprint);
}

// Each result seeds the next field, so the same text counts differently as nonce and as signature.
// A field that equality ignores must stay out of this chain, or equal keys could hash apart.
size_t qHash(const QMWebUserKey& key, size_t seed)
{
    seed = QMHashOptionalField(seed, key.publicKey);
    seed = QMHashOptionalField(seed, key.fingerprint);
    seed = QMHashOptionalField(seed, key.encryptedPrivateKey);
    seed = QMHashOptionalField(seed, key.nonce);
    return QMHashOptionalField(seed, key.signature);
}

size_t qHash(const QMWebUserKeyResponse& response, size_t seed)
{
    return QMHashOptionalField(qHashMulti(seed, response.accepted), response.fingerprint);
}
