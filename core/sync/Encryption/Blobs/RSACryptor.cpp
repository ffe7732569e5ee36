// RSA operations: locking and unlocking keys with OAEP, PKCS#1 v1.5 signatures over SHA-256, and
// key loading.
#include "core/sync/Encryption/Blobs/RSACryptor.h"

#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/foundation/Logging/QMLog.h"

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

// Wraps one RSA key and runs OpenSSL's EVP operations on it. The factories that take bytes or PEM
// text only parse, then hand the result to the one taking an EVP_PKEY, which checks the type,
// computes the fingerprint and takes a reference. Each operation builds its own OpenSSL context
// around the shared key and frees it on return, so calls share nothing but the key and OpenSSL's
// per-thread error queue. Paths that don't log a failure clear that queue, so that a later log
// line doesn't quote a stale error.
struct RSACryptor::Key {
    QMPKey pkey;
};

namespace {

const unsigned char* rsaInput(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

using RSAKeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using RSADigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

QMPKey decodeRSAKey(const QByteArray& encoded, int selection)
{
    EVP_PKEY* pkey = nullptr;
    // The null input type and structure let the decoder try both PEM and DER in any RSA layout it
    // knows. The address of pkey is registered here and filled in by the decoding call below.
    OSSL_DECODER_CTX* decoder
        = OSSL_DECODER_CTX_new_for_pkey(&pkey, nullptr, nullptr, "RSA", selection, nullptr, nullptr);
    if (!decoder)
        return nullptr;
    // The decoder moves this pointer forward and reduces the length as it consumes input, so both
    // are local variables.
    const unsigned char* data = rsaInput(encoded);
    size_t length = size_t(encoded.size());
    const bool decoded = OSSL_DECODER_from_data(decoder, &data, &length) == 1;
    OSSL_DECODER_CTX_free(decoder);
    // Ownership is taken before the result is checked, so a key left behind by a failed decode is
    // still freed by the reset below.
    QMPKey key(pkey);
    if (!decoded)
        key.reset();
    return key;
}

QByteArray rsaBIOBytes(BIO* bio)
{
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which dies with the BIO. The bytes are
    // therefore copied into the returned array.
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(length));
}

} // namespace

std::optional<RSACryptor> RSACryptor::initWithKey(EVP_PKEY* key)
{
    // A null key is also how the other two factories report text or bytes that did not parse, so
    // this test is their failure path too. Keys restricted to RSA-PSS have a different base ID and
    // are refused.
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return std::nullopt;
    // Computed before the reference is taken, so returning early leaves nothing to release.
    const std::optional<QString> fingerprint = P12Handler::keyFingerprintForKey(key);
    if (!fingerprint)
        return std::nullopt;
    // The caller keeps its own reference, and the one added here is released by the shared Key
    // when the last copy of the cryptor goes.
    EVP_PKEY_up_ref(key);
    auto shared = std::make_shared<Key>();
    shared->pkey.reset(key);
    return RSACryptor(std::move(shared), *fingerprint);
}

std::optional<RSACryptor> RSACryptor::initWithKey(const QByteArray& encodedKey)
{
    if (encodedKey.isEmpty())
        return std::nullopt;
    const QMPKey key = decodeRSAKey(encodedKey, EVP_PKEY_KEYPAIR);
    // Trying several formats can leave errors on the queue even when one of them succeeds. Left
    // there, they could be logged later as the reason for an unrelated failure.
    ERR_clear_error();
    return initWithKey(key.get());
}

std::optional<RSACryptor> RSACryptor::initWithPublicKeyString(const QString& pem)
{
    const QByteArray text = pem.toUtf8();
    if (text.isEmpty())
        return std::nullopt;
    // This BIO reads straight from the text without copying it, so text must outlive it. Being
    // declared earlier, text is destroyed later.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.constData(), int(text.size())), &BIO_free);
    QMPKey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return initWithKey(key.get());
}

EVP_PKEY* RSACryptor::rsaKey() const
{
    return m_key->pkey.get();
}

int RSACryptor::keySizeInBytes() const
{
    // The size of the modulus: 256 for a 2048-bit key. It bounds what encryptData accepts and
    // sizes the buffer of decryptData.
    return EVP_PKEY_get_size(rsaKey());
}

bool RSACryptor::hasPrivateKey() const
{
    // Asks for the private exponent, which a public key lacks. OpenSSL allocates a copy of it, so
    // it has to be wiped as well as freed; a null pointer is accepted there.
    BIGNUM* d = nullptr;
    const bool has = EVP_PKEY_get_bn_param(rsaKey(), "d", &d) == 1 && d;
    BN_clear_free(d);
    ERR_clear_error();
    return has;
}

std::optional<QByteArray> RSACryptor::encryptData(const QByteArray& data) const
{
    // OAEP with SHA-1 spends 2 * 20 + 2 bytes of the block on padding.
    if (data.size() > keySizeInBytes() - 42)
        return std::nullopt;
    RSAKeyContext context(EVP_PKEY_CTX_new(rsaKey(), nullptr), &EVP_PKEY_CTX_free);
    size_t length = 0;
    // The padding mode has to be set before the two digests, because OpenSSL refuses OAEP settings
    // on a context in another mode. The last call passes no output buffer and only asks for the
    // size needed.
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0
        || EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha1()) <= 0
        || EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha1()) <= 0
        || EVP_PKEY_encrypt(context.get(), nullptr, &length, rsaInput(data), size_t(data.size())) <= 0) {
        ERR_clear_error();
        return std::nullopt;
    }
    QByteArray cipher(qsizetype(length), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(cipher.data()), &length, rsaInput(data),
            size_t(data.size()))
        <= 0) {
        ERR_clear_error();
        return std::nullopt;
    }
    // The first call may report an upper bound, while the second sets length to the bytes really
    // written.
    cipher.resize(qsizetype(length));
    return cipher;
}

std::optional<QByteArray> RSACryptor::decryptData(const QByteArray& cipher) const
{
    // Asked before the operation starts, because hasPrivateKey clears the error queue and would
    // otherwise wipe the reason logged below.
    const bool hasPrivate = hasPrivateKey();
    RSAKeyContext context(EVP_PKEY_CTX_new(rsaKey(), nullptr), &EVP_PKEY_CTX_free);
    QByteArray plain(keySizeInBytes(), Qt::Uninitialized);
    // On entry this is the room in the buffer, on return the length of the plain bytes. OAEP
    // content is always shorter than the modulus, so one key size of room is enough.
    size_t length = size_t(plain.size());
    if (!hasPrivate || !context || EVP_PKEY_decrypt_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0
        || EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha1()) <= 0
        || EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha1()) <= 0
        || EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, rsaInput(cipher),
               size_t(cipher.size()))
            <= 0) {
        // Without a private key the condition stops before decryption begins, so there is no
        // OpenSSL error to quote and a fixed text is used.
        const QString reason = hasPrivate ? lastOpenSSLErrorString() : QStringLiteral("no private key");
        QMLogError("Unable to decrypt RSA content because: %@", reason);
        return std::nullopt;
    }
    plain.resize(qsizetype(length));
    return plain;
}

QByteArray RSACryptor::signData(const QByteArray& data) const
{
    RSADigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Set by the init call and owned by the digest context, so it must not be freed here.
    EVP_PKEY_CTX* keyContext = nullptr;
    size_t length = 0;
    QByteArray signature;
    const bool hasPrivate = hasPrivateKey();
    // Each step runs only if the one before succeeded. The first EVP_DigestSign only asks for the
    // size; the comma expression then makes room and yields true, so that the chain goes on to the
    // real signing.
    const bool ok = hasPrivate && context
        && EVP_DigestSignInit(context.get(), &keyContext, EVP_sha256(), nullptr, rsaKey()) == 1
        && EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) > 0
        && EVP_DigestSign(context.get(), nullptr, &length, rsaInput(data), size_t(data.size())) == 1
        && (signature.resize(qsizetype(length)), true)
        && EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, rsaInput(data),
               size_t(data.size()))
            == 1;
    if (!ok) {
        const QString reason = hasPrivate ? lastOpenSSLErrorString() : QStringLiteral("no private key");
        QMLogWarn("Error signing data: %@", reason);
        return {};
    }
    signature.resize(qsizetype(length));
    return signature;
}

bool RSACryptor::verifySignature(const QByteArray& signature, const QByteArray& data) const
{
    RSADigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY_CTX* keyContext = nullptr;
    // OpenSSL returns 0 for a signature that does not match and may return a negative value for
    // other errors. Comparing with 1 turns both into false.
    const bool ok = context && EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, rsaKey()) == 1
        && EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) > 0
        && EVP_DigestVerify(
               context.get(), rsaInput(signature), size_t(signature.size()), rsaInput(data), size_t(data.size()))
            == 1;
    if (!ok) {
        QString reason = lastOpenSSLErrorString();
        // A plain mismatch can leave the error queue empty, so that case gets a text of its own.
        if (reason == QLatin1String("no error"))
            reason = QStringLiteral("signature mismatch");
        QMLogWarn("Error verifying signature: %@", reason);
    }
    return ok;
}

QByteArray RSACryptor::publicKeyPEMData() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), rsaKey()) != 1) {
        ERR_clear_error();
        return {};
    }
    return rsaBIOBytes(bio.get());
}

std::optional<QByteArray> RSACryptor::privateKeyPEMData() const
{
    if (!hasPrivateKey())
        return std::nullopt;
    // The memory BIO is cleared when freed, so the key text leaves no copy
    // behind but the returned bytes.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_secmem()), &BIO_free);
    if (!bio || PEM_write_bio_PKCS8PrivateKey(bio.get(), rsaKey(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    return rsaBIOBytes(bio.get());
}
