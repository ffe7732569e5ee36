#pragma once
// The server's copy of the account's RSA user key (GET "/api/users/key",
// read with the basalt record decoder) and the reply to uploading it (PUT
// "/api/users/key"). The private half travels sealed by the master-key
// cryptor; the nonce is the Base64 text of 16 random bytes, and the
// signature is the user key's signature over those raw bytes.
//
// Every user-key field is optional: a missing key or null leaves it absent,
// a value of another JSON type fails the whole record, and absent fields are
// left out when writing.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/sync/WebRecords/QMWebKeyLeaves.h"

#include <optional>

struct QMWebUserKey {
    static constexpr const char* jsonTypeName = "QMWebUserKey";

    // SubjectPublicKeyInfo PEM text.
    std::optional<QString> publicKey;
    // As the server reports it, lower-cased on input.
    std::optional<QMWebFingerprint> fingerprint;
    // The PKCS#8 PEM in a Q7 blob under the master-key cryptor.
    std::optional<QMWebLockedKey> encryptedPrivateKey;
    std::optional<QString> nonce;
    std::optional<QMWebSignature> signature;

    bool operator==(const QMWebUserKey&) const = default;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "publicKey", &QMWebUserKey::publicKey },
            QMJSONField { "fingerprint", &QMWebUserKey::fingerprint },
            QMJSONField { "encryptedPrivateKey", &QMWebUserKey::encryptedPrivateKey },
            QMJSONField { "nonce", &QMWebUserKey::nonce }, QMJSONField { "signature", &QMWebUserKey::signature });
    }
};

struct QMWebUserKeyResponse {
    static constexpr const char* jsonTypeName = "QMWebUserKeyResponse";

    // Required on the wire; false means the upload failed.
    bool accepted = false;
    // The fingerprint of the key the server now holds.
    std::optional<QMWebFingerprint> fingerprint;

    bool operator==(const QMWebUserKeyResponse&) const = default;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "accepted", &QMWebUserKeyResponse::accepted },
            QMJSONField { "fingerprint", &QMWebUserKeyResponse::fingerprint });
    }
};

QMCORESYNC_EXPORT size_t qHash(const QMWebUserKey& key, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebUserKeyResponse& response, size_t seed = 0);
