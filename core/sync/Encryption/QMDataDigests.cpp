// Byte-string helpers: random bytes, SHA-1, SHA-256, MD5 and HMAC-SHA256 digests, and hexadecimal
// text.
#include "core/sync/Encryption/QMDataDigests.h"

#include "platform/foundation/Digests.h"

#include "core/sync/Encryption/Blobs/QMOpenSSLTypes.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Text/QMHexDigits.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QFile>

namespace {

// These helpers turn byte strings into random data, digests and hexadecimal text. The digest
// functions delegate to platform::digest(), and their text forms pass the raw digest through
// qm_hexString(); hmac() and the generators call OpenSSL directly. The two random functions differ
// in failure: one ends the process when no source works, the other returns an error. No state is
// shared between calls.
const unsigned char* digestInput(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

QByteArray dataWithRandomBytesOfLength(qsizetype count)
{
    // A negative count is treated as 0 and gives empty bytes.
    QByteArray result(qMax<qsizetype>(count, 0), '\0');
    if (result.isEmpty())
        return result;
    QFile device(QStringLiteral("/dev/random"));
    // Unbuffered keeps QFile from drawing more from the device than was asked for. A short read
    // does not count as success: the whole buffer is then filled again by the generator below.
    if (device.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
        && device.read(result.data(), result.size()) == result.size())
        return result;
    // The library's generator seeds itself from the kernel as well; it only
    // stands in when the device cannot be read.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(result.data()), int(result.size())) != 1)
        qFatal("No source of random bytes");
    return result;
}

QMResult<QByteArray> randomBytesOfLength(qsizetype count)
{
    QByteArray result(qMax<qsizetype>(count, 0), '\0');
    if (result.isEmpty())
        return result;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(result.data()), int(result.size())) != 1) {
        // "(null)" stands for a failure the library gave no text for.
        const QString reason = ERR_peek_last_error() ? lastOpenSSLErrorString() : QStringLiteral("(null)");
        // ERR_peek_last_error() above only looks at the error queue, so the entry was still there
        // for lastOpenSSLErrorString() to describe.
        QMLogError("Unable to generate random data: %@", reason);
        return QMError::withDescription(QMDataErrorDomain, QMDataError::unableToGenerateRandomData,
            QStringLiteral("Unable to generate random data: ") + reason);
    }
    return result;
}

QByteArray sha1Hash(const QByteArray& data)
{
    return platform::digest(platform::DigestAlgorithm::sha1, data);
}
QByteArray sha256Hash(const QByteArray& data)
{
    return platform::digest(platform::DigestAlgorithm::sha256, data);
}
QByteArray md5Hash(const QByteArray& data)
{
    return platform::digest(platform::DigestAlgorithm::md5, data);
}
QString qm_SHA1(const QByteArray& data)
{
    return qm_hexString(sha1Hash(data));
}
QString qm_SHA256(const QByteArray& data)
{
    return qm_hexString(sha256Hash(data));
}

QByteArray hmac(const QByteArray& message, const QByteArray& key)
{
    // Sized for the largest digest OpenSSL knows. HMAC() reports the length it really wrote, 32
    // bytes for SHA-256, and the buffer is cut to that below.
    QByteArray result(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    // An empty key is a valid HMAC key; HMAC() wants a non-null pointer for it.
    static const unsigned char emptyKey = 0;
    HMAC(EVP_sha256(), key.isEmpty() ? &emptyKey : digestInput(key), int(key.size()), digestInput(message),
        size_t(message.size()), reinterpret_cast<unsigned char*>(result.data()), &length);
    result.resize(qsizetype(length));
    return result;
}

QString qm_hexString(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex());
}

std::optional<QByteArray> dataWithHexString(const QString& text)
{
    QStringView digits(text);
    // One prefix at most is dropped, and before the length test: "0x" alone leaves no digits and
    // gives none, just as empty text does.
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X")))
        digits = digits.mid(2);
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    QByteArray result(digits.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < result.size(); ++i) {
        // "0x1F" leaves the digits 1 and F: high is 1, low is 15, and 1 << 4 | 15 gives the byte
        // 31. A negative value marks a character that is no hexadecimal digit and rejects the
        // whole text.
        const int high = qm_hexDigitValue(digits[2 * i]);
        const int low = qm_hexDigitValue(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        result[i] = char(high << 4 | low);
    }
    return result;
}
