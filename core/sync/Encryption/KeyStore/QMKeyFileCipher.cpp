// The fixed key-file cipher: AES-128-CBC with PKCS#7 padding and a zero IV.
#include "core/sync/Encryption/KeyStore/QMKeyFileCipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace {

// Runs both directions, chosen by encrypt, so the key preparation and the IV cannot drift apart
// between writing and reading.
std::optional<QByteArray> runAES128CBC(const QByteArray& input, const QByteArray& key, bool encrypt)
{
    unsigned char aesKey[16] = {};
    // Copies at most 16 bytes over a zeroed buffer: of a 20-byte key the last 4 are ignored, and a
    // 10-byte key is followed by 6 zeros.
    std::copy_n(reinterpret_cast<const unsigned char*>(key.constData()), qMin<qsizetype>(key.size(), 16), aesKey);
    const unsigned char iv[16] = {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so one extra block is always enough: 16 plain bytes become 32.
    QByteArray output(input.size() + 16, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    int finished = 0;
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, aesKey, iv, encrypt ? 1 : 0) != 1
        || EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.constData()),
               int(input.size()))
            != 1
        || EVP_CipherFinal_ex(context.get(), out + written, &finished) != 1)
        return std::nullopt;
    // Cuts off the unused room. For 20 plain bytes the update writes 16 and the final step 16,
    // giving 32; decrypting those yields 16 and then 4, since the final step checks and removes
    // the padding.
    output.resize(written + finished);
    return output;
}

} // namespace

std::optional<QByteArray> AES128EncryptWithKey(const QByteArray& plain, const QByteArray& key)
{
    return runAES128CBC(plain, key, true);
}

std::optional<QByteArray> AES128DecryptWithKey(const QByteArray& cipher, const QByteArray& key)
{
    return runAES128CBC(cipher, key, false);
}
