// The server's copy of the account's RSA user key and the reply to uploading it.
#include "core/sync/WebRecords/Account/QMWebUserKey.h"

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
