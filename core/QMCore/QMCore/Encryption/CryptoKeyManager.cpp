#include "QMCore/Encryption/CryptoKeyManager.h"

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

using PKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Any key (public or private) in PEM or DER, in any structure OpenSSL knows.
PKeyPtr decodeKey(const QByteArray& bytes, int selection)
{
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* decoder =
        OSSL_DECODER_CTX_new_for_pkey(&key, nullptr, nullptr, nullptr, selection, nullptr, nullptr);
    if (!decoder)
        return PKeyPtr(nullptr, &EVP_PKEY_free);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    size_t length = size_t(bytes.size());
    if (bytes.isEmpty() || !OSSL_DECODER_from_data(decoder, &data, &length)) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    OSSL_DECODER_CTX_free(decoder);
    return PKeyPtr(key, &EVP_PKEY_free);
}

} // namespace

std::optional<QMKeyPairData> CryptoKeyManager::keyPair(const QString& owner)
{
    if (owner.isEmpty())
        return std::nullopt;
    std::shared_ptr<QMJournalNameDecryptionServices> services = QMJournalNameDecryptionServices::shared();
    if (!services)
        return std::nullopt;
    return services->keyPair(owner);
}

std::optional<QByteArray> CryptoKeyManager::publicKeyPEMData(const QMKeyPairData& pair)
{
    PKeyPtr key = decodeKey(pair.publicKey, EVP_PKEY_PUBLIC_KEY);
    if (!key && pair.publicKey.isEmpty())
        key = decodeKey(pair.privateKey, EVP_PKEY_KEYPAIR);
    if (!key)
        return std::nullopt;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key.get()) != 1)
        return std::nullopt;
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    if (length <= 0 || !data)
        return std::nullopt;
    return QByteArray(data, qsizetype(length));
}
