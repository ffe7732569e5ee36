#pragma once
// RSA signing with a private key: PKCS#1 v1.5 signatures over the SHA-256
// digest of the data (OpenSSL).

#include <QByteArray>

#include <memory>
#include <optional>

class RSACryptor {
public:
    // A signer for `privateKey` (PEM or DER, PKCS#1 or PKCS#8, unencrypted);
    // none when the bytes are no private key or the key is not an RSA key.
    static std::optional<RSACryptor> initWithKey(const QByteArray& privateKey);

    // The signature; empty data when signing fails (logged as "Error signing
    // data: %@").
    QByteArray signData(const QByteArray& data) const;

    // Whether `signature` is this key's PKCS#1 v1.5 SHA-256 signature of
    // `data`.
    bool verifySignature(const QByteArray& signature, const QByteArray& data) const;

private:
    struct Key;
    explicit RSACryptor(std::shared_ptr<Key> key) : m_key(std::move(key)) {}

    std::shared_ptr<Key> m_key;
};
