#pragma once
// The one place RSA is used: locking a symmetric key with a public key
// (RSA-OAEP with SHA-1 and MGF1-SHA-1, empty label), unlocking it with the
// private key, and PKCS#1 v1.5 signatures over the SHA-256 digest of the
// data. A cryptor holds a full key pair or a public key only; public-only
// cryptors encrypt and verify. Immutable after creation, so one cryptor may
// be shared between threads; copies share the key.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/Blobs/QMOpenSSLTypes.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QMCORESYNC_TESTING_EXPORT RSACryptor {
public:
    // A cryptor on `key` (a key pair or a public key; the cryptor takes its
    // own reference). None when the key is null or not RSA.
    static std::optional<RSACryptor> initWithKey(EVP_PKEY* key);
    // A cryptor on an encoded private key: PEM or DER, PKCS#1 or PKCS#8,
    // unencrypted. None when the bytes hold no RSA private key (a public key
    // alone cannot sign, and callers of this form sign).
    static std::optional<RSACryptor> initWithKey(const QByteArray& encodedKey);
    // A public-key cryptor from PEM text in SubjectPublicKeyInfo form
    // ("-----BEGIN PUBLIC KEY-----"). None for any other text.
    static std::optional<RSACryptor> initWithPublicKeyString(const QString& pem);

    // OAEP ciphertext of `data` (key size in bytes); none when the data is
    // longer than the key size minus 42 bytes (214 for 2048-bit keys) or the
    // library fails. Random padding: two calls give different ciphertexts.
    std::optional<QByteArray> encryptData(const QByteArray& data) const;
    // The plain bytes; none, logged "Unable to decrypt RSA content because:
    // %@", on a wrong key, damaged ciphertext or a public-only cryptor.
    std::optional<QByteArray> decryptData(const QByteArray& cipher) const;
    // The signature (key size in bytes); empty bytes when signing fails,
    // logged "Error signing data: %@". Callers treat empty as "unsigned".
    QByteArray signData(const QByteArray& data) const;
    QByteArray sign(const QString& payload) const { return signData(payload.toUtf8()); }
    // Whether `signature` is this key's signature of `data`; a mismatch is
    // logged "Error verifying signature: %@".
    bool verifySignature(const QByteArray& signature, const QByteArray& data) const;

    // SHA-256 of the DER SubjectPublicKeyInfo as 64 lower-case hex digits.
    const QString& keyFingerprint() const { return m_fingerprint; }
    bool hasPrivateKey() const;
    // The key, owned by the cryptor (valid while any copy of it lives).
    EVP_PKEY* rsaKey() const;
    int keySizeInBytes() const;

    // The public key as SubjectPublicKeyInfo PEM, and the private key as
    // unencrypted PKCS#8 PEM (none for a public-only cryptor). Written in
    // memory: key material never goes through a file.
    QByteArray publicKeyPEMData() const;
    std::optional<QByteArray> privateKeyPEMData() const;

private:
    struct Key;
    RSACryptor(std::shared_ptr<Key> key, QString fingerprint)
        : m_key(std::move(key))
        , m_fingerprint(std::move(fingerprint))
    {
    }

    std::shared_ptr<Key> m_key;
    QString m_fingerprint;
};
