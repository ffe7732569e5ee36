// The legacy "security.plist" password container: PBKDF2 key derivation, password verification,
// salt, payload and hint.
#include "core/services/Legacy/QMv1SecureKeyContainer.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/KeyStore/QMKeyFileCipher.h"

#include "platform/foundation/Archives/PropertyList.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

// These values are part of the file format: a different round count or key length derives another
// key, and existing payloads no longer open. The digest length is that of SHA-1.
constexpr int kContainerIterations = 2000;
constexpr int kContainerKeyLength = 16;
constexpr qsizetype kContainerDigestLength = 20;

// Compares the exact stored type because QVariant's value() would convert, for example a number
// into a string. A missing key gives an invalid variant and so also ends as an empty T.
template <class T> T containerTypedValue(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.metaType() == QMetaType::fromType<T>() ? value.value<T>() : T();
}

} // namespace

std::shared_ptr<QMv1SecureKeyContainer> QMv1SecureKeyContainer::fromSecurityFileURL(const QUrl& url)
{
    // Each level is checked before it is used, so a remote URL, an unreadable file or an entry
    // that is not a dictionary gives null and not a container with empty fields.
    if (!url.isLocalFile())
        return nullptr;
    QMResult<QVariantMap> root = platform::PropertyList::readDictionaryFile(url.toLocalFile());
    if (!root)
        return nullptr;
    const QVariant containers = root->value(QStringLiteral("secureContainers"));
    if (containers.metaType() != QMetaType::fromType<QVariantMap>())
        return nullptr;
    const QVariant master = containers.toMap().value(QStringLiteral("master"));
    if (master.metaType() != QMetaType::fromType<QVariantMap>())
        return nullptr;
    return std::make_shared<QMv1SecureKeyContainer>(master.toMap());
}

// These four fields are not written again after construction; only the verified password changes
// later.
QMv1SecureKeyContainer::QMv1SecureKeyContainer(const QVariantMap& container)
    : m_salt(containerTypedValue<QByteArray>(container, "salt"))
    , m_payload(containerTypedValue<QByteArray>(container, "encryptedPayload"))
    , m_passwordHint(containerTypedValue<QString>(container, "passwordHint"))
    , m_lastModDate(containerTypedValue<QDateTime>(container, "lastModDate"))
{
}

// The password goes in as its UTF-8 bytes, without Unicode normalization, so differently composed
// forms of the same text derive different keys. An empty result means that OpenSSL reported
// failure.
QByteArray QMv1SecureKeyContainer::deriveKeyWithPassword(const QString& password, const QByteArray& salt)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(kContainerKeyLength, '\0');
    if (PKCS5_PBKDF2_HMAC_SHA1(utf8.constData(), int(utf8.size()),
            reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), kContainerIterations,
            kContainerKeyLength, reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        return {};
    return key;
}

QByteArray QMv1SecureKeyContainer::deriveKey(const QString& password) const
{
    // salt() returns a copy and releases the mutex, so the slow derivation runs without holding
    // it.
    return deriveKeyWithPassword(password, salt());
}

bool QMv1SecureKeyContainer::verifyPassword(const QString& password)
{
    // Only a null string is refused here; an empty but non-null password is tried like any other.
    if (password.isNull())
        return false;
    const std::optional<QByteArray> plain = AES128DecryptWithKey(payload(), deriveKey(password));
    // The size check ensures that a whole digest can be split off. A plaintext of 36 bytes gives a
    // body of 16 and a trailer of 20; one of exactly 20 leaves an empty body.
    if (!plain || plain->size() < kContainerDigestLength)
        return false;
    const QByteArray body = plain->left(plain->size() - kContainerDigestLength);
    const QByteArray trailer = plain->right(kContainerDigestLength);
    const QByteArray digest = sha1Hash(body);
    // The digest proves the password; compare without leaking where it differs.
    if (digest.size() != kContainerDigestLength
        || CRYPTO_memcmp(digest.constData(), trailer.constData(), kContainerDigestLength) != 0)
        return false;
    // Locked only now, since payload() and deriveKey() take the same non-recursive mutex and would
    // deadlock if it were already held.
    std::lock_guard lock(m_mutex);
    m_verifiedPassword = password;
    return true;
}

QByteArray QMv1SecureKeyContainer::salt() const
{
    std::lock_guard lock(m_mutex);
    return m_salt;
}

QByteArray QMv1SecureKeyContainer::payload() const
{
    std::lock_guard lock(m_mutex);
    return m_payload;
}

QString QMv1SecureKeyContainer::passwordHint() const
{
    std::lock_guard lock(m_mutex);
    return m_passwordHint;
}

QDateTime QMv1SecureKeyContainer::lastModDate() const
{
    std::lock_guard lock(m_mutex);
    return m_lastModDate;
}

QString QMv1SecureKeyContainer::verifiedPassword() const
{
    // This lock matters most among the getters, as verifyPassword() may be replacing the string on
    // another thread.
    std::lock_guard lock(m_mutex);
    return m_verifiedPassword;
}
