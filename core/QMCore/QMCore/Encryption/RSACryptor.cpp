/*
 * Signs data and checks signatures with an RSA key through OpenSSL, using SHA-256 and PKCS #1 v1.5
 * padding. initWithKey is where a key gets decoded and checked, and signData and verifySignature
 * then work on that held key. Both must keep the same digest and padding, or signatures made by
 * one would fail in the other.
 */
#include "QMCore/Encryption/RSACryptor.h"

#include "QMCore/Logging/QMLog.h"

#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

// Owns the OpenSSL key. A null pkey is fine, since EVP_PKEY_free ignores it.
struct RSACryptor::Key {
    ~Key() { EVP_PKEY_free(pkey); }
    EVP_PKEY* pkey = nullptr;
};

namespace {

QString openSSLError()
{
    // Reads the oldest queued error, usually nearest the cause, and discards the rest.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown OpenSSL error");
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

} // namespace

std::optional<RSACryptor> RSACryptor::initWithKey(const QByteArray& privateKey)
{
    if (privateKey.isEmpty())
        return std::nullopt;
    EVP_PKEY* pkey = nullptr;
    // The null input type and structure leave the encoding open, so the decoder works out for
    // itself whether it has PEM or DER.
    OSSL_DECODER_CTX* decoder =
        OSSL_DECODER_CTX_new_for_pkey(&pkey, nullptr, nullptr, "RSA", EVP_PKEY_KEYPAIR, nullptr, nullptr);
    if (!decoder)
        return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(privateKey.constData());
    size_t length = size_t(privateKey.size());
    const bool decoded = OSSL_DECODER_from_data(decoder, &data, &length) == 1;
    OSSL_DECODER_CTX_free(decoder);
    // Ownership passes to Key before the checks, so the early return below also frees a key that
    // was decoded but rejected.
    auto key = std::make_shared<Key>();
    key->pkey = pkey;
    if (!decoded || !pkey || EVP_PKEY_get_base_id(pkey) != EVP_PKEY_RSA) {
        ERR_clear_error();
        return std::nullopt;
    }
    return RSACryptor(std::move(key));
}

QByteArray RSACryptor::signData(const QByteArray& data) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY_CTX* keyContext = nullptr;
    size_t length = 0;
    // The first EVP_DigestSign call has no output buffer and just reports the largest signature
    // size, 256 bytes for a 2048-bit key. The key context belongs to the digest context and must
    // not be freed separately.
    if (!context || EVP_DigestSignInit(context.get(), &keyContext, EVP_sha256(), nullptr, m_key->pkey) != 1
        || EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) <= 0
        || EVP_DigestSign(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
               != 1) {
        QMLogWarn("Error signing data: %@", openSSLError());
        return {};
    }
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        != 1) {
        // Failure is reported as an empty array, so callers must check for that before using the
        // signature.
        QMLogWarn("Error signing data: %@", openSSLError());
        return {};
    }
    // The second call stores the real length, which may be below the reported maximum.
    signature.resize(qsizetype(length));
    return signature;
}

bool RSACryptor::verifySignature(const QByteArray& signature, const QByteArray& data) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY_CTX* keyContext = nullptr;
    // EVP_DigestVerify returns 0 for a mismatch and may return a negative value for other errors,
    // so the test is for exactly 1. A failed setup step gives false as well.
    const bool ok = context
                    && EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, m_key->pkey) == 1
                    && EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) > 0
                    && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                        size_t(signature.size()),
                                        reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
                           == 1;
    // A failed check can leave entries in the error queue, which would otherwise surface in a
    // later, unrelated message.
    ERR_clear_error();
    return ok;
}
