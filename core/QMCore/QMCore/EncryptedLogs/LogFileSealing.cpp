#include "QMCore/EncryptedLogs/LogFileSealing.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

struct PKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PKeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, PKeyCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

QMError failure(int code, const QString& text)
{
    return QMError::withDescription(LogFileSealingErrorDomain, code, text);
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// SHA-256(secret | ephemeral public | recipient public).
QMResult<QByteArray> agreedKey(EVP_PKEY* own, EVP_PKEY* peer, const QByteArray& ephemeralPublic,
                               const QByteArray& recipientPublic)
{
    PKeyCtx ctx(EVP_PKEY_CTX_new(own, nullptr));
    size_t length = 0;
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_derive_set_peer(ctx.get(), peer) <= 0 ||
        EVP_PKEY_derive(ctx.get(), nullptr, &length) <= 0)
        return failure(LogFileSealingCryptoFailure, QStringLiteral("Key agreement failed."));
    QByteArray secret(qsizetype(length), '\0');
    if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &length) <= 0)
        return failure(LogFileSealingCryptoFailure, QStringLiteral("Key agreement failed."));
    const QByteArray material = secret + ephemeralPublic + recipientPublic;
    QByteArray key(SHA256_DIGEST_LENGTH, '\0');
    SHA256(bytes(material), size_t(material.size()), reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

QByteArray rawPublicKey(EVP_PKEY* key)
{
    QByteArray raw(kKeySize, '\0');
    size_t length = kKeySize;
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &length);
    return raw;
}

} // namespace

QMResult<QByteArray> sealLogData(const QByteArray& plaintext, const QByteArray& recipientPublicKey)
{
    if (recipientPublicKey.size() != kKeySize)
        return failure(LogFileSealingInvalidKey, QStringLiteral("The log encryption key is not a 32-byte key."));
    PKey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes(recipientPublicKey), kKeySize));
    PKeyCtx generator(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
    EVP_PKEY* generated = nullptr;
    if (!peer || !generator || EVP_PKEY_keygen_init(generator.get()) <= 0 ||
        EVP_PKEY_keygen(generator.get(), &generated) <= 0)
        return failure(LogFileSealingCryptoFailure, QStringLiteral("Making the ephemeral key failed."));
    PKey ephemeral(generated);
    const QByteArray ephemeralPublic = rawPublicKey(ephemeral.get());
    QMResult<QByteArray> key = agreedKey(ephemeral.get(), peer.get(), ephemeralPublic, recipientPublicKey);
    if (!key)
        return key.error();

    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1)
        return failure(LogFileSealingCryptoFailure, QStringLiteral("No random bytes."));
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray ciphertext(plaintext.size() + kTagSize, '\0');
    int written = 0;
    int finished = 0;
    auto* out = reinterpret_cast<unsigned char*>(ciphertext.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out, &written, bytes(plaintext), int(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out + written, &finished) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + written + finished) != 1)
        return failure(LogFileSealingCryptoFailure, QStringLiteral("Encrypting the log failed."));
    ciphertext.resize(written + finished + kTagSize);
    return ephemeralPublic + nonce + ciphertext;
}

QMResult<QByteArray> openSealedLogData(const QByteArray& sealed, const QByteArray& recipientPrivateKey)
{
    if (recipientPrivateKey.size() != kKeySize)
        return failure(LogFileSealingInvalidKey, QStringLiteral("The private key is not a 32-byte key."));
    if (sealed.size() < kKeySize + kNonceSize + kTagSize)
        return failure(LogFileSealingMalformedData, QStringLiteral("The sealed log is too short."));
    PKey own(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytes(recipientPrivateKey), kKeySize));
    const QByteArray ephemeralPublic = sealed.left(kKeySize);
    PKey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes(ephemeralPublic), kKeySize));
    if (!own || !peer)
        return failure(LogFileSealingInvalidKey, QStringLiteral("Unusable key."));
    QMResult<QByteArray> key = agreedKey(own.get(), peer.get(), ephemeralPublic, rawPublicKey(own.get()));
    if (!key)
        return key.error();

    const QByteArray nonce = sealed.mid(kKeySize, kNonceSize);
    const QByteArray body = sealed.mid(kKeySize + kNonceSize);
    const QByteArray ciphertext = body.left(body.size() - kTagSize);
    QByteArray tag = body.right(kTagSize);
    QByteArray plaintext(ciphertext.size(), '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    int finished = 0;
    auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &written, bytes(ciphertext), int(ciphertext.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + written, &finished) != 1)
        return failure(LogFileSealingMalformedData, QStringLiteral("The sealed log cannot be opened."));
    plaintext.resize(written + finished);
    return plaintext;
}
