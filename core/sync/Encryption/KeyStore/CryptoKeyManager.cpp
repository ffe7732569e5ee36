// The local key store: listing keys, looking them up by identifier, fingerprint or usage, caching
// and deleting them.
#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManagerFiles.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/Threadsafe.h"
#include "core/entities/Users/QMUser.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>

namespace {

// The two process-wide caches, each behind its own lock. No lock is held
// while the other is taken or while files, the keychain or ciphers work.
Threadsafe<std::optional<std::vector<CryptoKeyID>>>& keyIDCache()
{
    // No value means the folder has not been listed since the last clear. An empty vector is a
    // valid cached answer: it was listed and holds no keys.
    static Threadsafe<std::optional<std::vector<CryptoKeyID>>> cache { std::nullopt };
    return cache;
}

Threadsafe<QHash<CryptoKeyID, CryptoKeyManager::KeyPair>>& keyPairCache()
{
    // Holds only pairs that loaded. A failed load is not remembered, so the next lookup reads the
    // file again.
    static Threadsafe<QHash<CryptoKeyID, CryptoKeyManager::KeyPair>> cache { {} };
    return cache;
}

using KeyManagerPKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Any key (public or private) in PEM or DER, in any structure OpenSSL knows.
KeyManagerPKeyPtr decodeKeyForPublicPEM(const QByteArray& bytes, int selection)
{
    EVP_PKEY* key = nullptr;
    // The key type is left open here, so the selection argument alone says which parts of a key
    // are wanted.
    OSSL_DECODER_CTX* decoder
        = OSSL_DECODER_CTX_new_for_pkey(&key, nullptr, nullptr, nullptr, selection, nullptr, nullptr);
    if (!decoder)
        return KeyManagerPKeyPtr(nullptr, &EVP_PKEY_free);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    size_t length = size_t(bytes.size());
    // Empty input skips the decoder and takes the failure path. Anything a failed decode left in
    // key is freed; freeing null does nothing.
    if (bytes.isEmpty() || !OSSL_DECODER_from_data(decoder, &data, &length)) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    OSSL_DECODER_CTX_free(decoder);
    return KeyManagerPKeyPtr(key, &EVP_PKEY_free);
}

QString fittedListingColumn(const QString& text, int width)
{
    // Cuts first, then pads, so the result is exactly width characters: with width 6, "abcdefgh"
    // becomes "abcdef" and "ab" gets four spaces.
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

} // namespace

void CryptoKeyManager::clearCaches()
{
    // The two locks are taken one after the other, so another thread may briefly see the listing
    // gone and the pairs still present.
    keyIDCache().access([](std::optional<std::vector<CryptoKeyID>>& keyIDs) { keyIDs.reset(); });
    // The pairs are freed after the lock is let go.
    QHash<CryptoKeyID, KeyPair> released;
    keyPairCache().access([&](QHash<CryptoKeyID, KeyPair>& pairs) { released.swap(pairs); });
}

std::vector<CryptoKeyID> CryptoKeyManager::listAvailableKeys()
{
    if (std::optional<std::vector<CryptoKeyID>> cached = keyIDCache().read())
        return std::move(*cached);
    // This result is not cached either, so once the keychain can be read again the next call lists
    // the folder.
    if (!vaultKey())
        return {};
    // A folder that cannot be listed is not an empty one: nothing is cached.
    const QString directory = keyDirectoryURL();
    const QFileInfo folder(directory);
    if (directory.isEmpty() || !folder.isDir() || !folder.isReadable() || !folder.isExecutable())
        return {};
    const QDir dir(directory);
    std::vector<CryptoKeyID> keyIDs;
    // Only files are taken, so subfolders do not show up as keys. The entries are unsorted, so
    // where several keys match, the order of the directory decides which one lookups meet first.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // Only the last suffix is dropped and the rest must split into exactly two parts.
        // "a.b-12ef.qmkeystorage" gives "a.b" and "12ef", while "a-b-12ef.qmkeystorage" gives
        // three parts and is skipped.
        const QStringList parts = entry.completeBaseName().split(QLatin1Char('-'));
        if (parts.size() != 2)
            continue;
        const std::optional<CryptoKeyUsage> usage = CryptoKeyUsage::fromUsageDescription(parts[0]);
        if (!usage)
            continue;
        keyIDs.emplace_back(*usage, parts[1]);
    }
    // Stored only after the whole folder has been read, without holding the lock meanwhile. Two
    // threads may both do the listing, and the later one's result stays.
    keyIDCache().access([&](std::optional<std::vector<CryptoKeyID>>& cached) { cached = keyIDs; });
    return keyIDs;
}

CryptoKeyManager::KeyPair CryptoKeyManager::existingKeyPairForKeyID(const CryptoKeyID& keyID)
{
    // value() gives a null pair for an unknown ID, which fails the test and leads on to the key
    // file.
    if (KeyPair cached = keyPairCache().access([&](QHash<CryptoKeyID, KeyPair>& pairs) { return pairs.value(keyID); }))
        return cached;
    const keyfiles::LoadResult loaded = keyfiles::loadKeyPair(keyID);
    KeyPair dropped; // freed after the lock is let go
    // The file was read without the lock, so another thread may have cached a pair for this ID in
    // the meantime. A successful load replaces it, and a failed one removes it.
    keyPairCache().access([&](QHash<CryptoKeyID, KeyPair>& pairs) {
        if (loaded.pair)
            pairs.insert(keyID, loaded.pair);
        else
            dropped = pairs.take(keyID);
    });
    return loaded.pair;
}

CryptoKeyManager::KeyPair CryptoKeyManager::existingKeyPairWithFingerprint(const QString& fingerprint)
{
    // Only the argument is lowered, so "AB12" finds a key listed as "ab12". The listed
    // fingerprints are compared as they stand.
    const QString wanted = fingerprint.toLower();
    // The loop runs over its own copy of the listing, so clearing the caches inside it does not
    // disturb the iteration.
    for (const CryptoKeyID& keyID : listAvailableKeys()) {
        if (keyID.keyFingerprint != wanted)
            continue;
        if (KeyPair pair = existingKeyPairForKeyID(keyID))
            return pair;
        // Listed but not loadable: set it aside (never delete it) so that it
        // is downloaded again, unless it failed only because the vault key
        // or the file is out of reach right now.
        if (keyfiles::setAsideIfBroken(keyID))
            clearCaches();
    }
    return nullptr;
}

std::vector<CryptoKeyID> CryptoKeyManager::existingKeyIDsForKeyUsage(const CryptoKeyUsage& usage)
{
    std::vector<CryptoKeyID> result;
    for (const CryptoKeyID& keyID : listAvailableKeys()) {
        if (keyID.keyUsage == usage)
            result.push_back(keyID);
    }
    return result;
}

bool CryptoKeyManager::containsKeyWithFingerprint(const QString& fingerprint, CryptoKeyUsage::KeyType type)
{
    const QString wanted = fingerprint.toLower();
    // Answers from the listing alone and opens no key file, so true does not promise that the key
    // loads.
    for (const CryptoKeyID& keyID : listAvailableKeys()) {
        if (keyID.keyUsage.keyType == type && keyID.keyFingerprint == wanted)
            return true;
    }
    return false;
}

bool CryptoKeyManager::containsKeyWithFingerprint(const QString& fingerprint)
{
    const QString wanted = fingerprint.toLower();
    for (const CryptoKeyID& keyID : listAvailableKeys()) {
        if (keyID.keyFingerprint == wanted)
            return true;
    }
    return false;
}

void CryptoKeyManager::deleteKey(const CryptoKeyID& keyID)
{
    // An ID that cannot name a key file yields no path, and then nothing is removed.
    if (const std::optional<QString> path = keyFileURL(keyID))
        QFile::remove(*path);
    // Cleared whether or not a file was removed, so the next listing comes from the folder itself.
    clearCaches();
}

QString CryptoKeyManager::listingLine(const CryptoKeyID& keyID)
{
    // The fingerprint comes last and uncut, because the columns before it may lose characters: an
    // object ID "12345678" is shown as "123456".
    return QStringLiteral("    ") + QLatin1Char(' ')
        + fittedListingColumn(CryptoKeyUsage::rawValue(keyID.keyUsage.keyType), 9) + QLatin1Char(' ')
        + fittedListingColumn(keyID.keyUsage.objectID, 6) + QLatin1Char(' ') + keyID.keyFingerprint;
}

void CryptoKeyManager::printKeys()
{
    for (const CryptoKeyID& keyID : listAvailableKeys()) {
        const QByteArray line = listingLine(keyID).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
    std::fflush(stdout);
}

CryptoKeyManager::KeyPair CryptoKeyManager::keyPairFor(const QString& userID)
{
    for (const CryptoKeyID& keyID : listAvailableKeys()) {
        // The first match decides. If its file does not load, the result is null; no further key
        // of this user is tried and, unlike in existingKeyPairWithFingerprint, the file is not set
        // aside.
        if (keyID.keyUsage.keyType == CryptoKeyUsage::KeyType::user && keyID.keyUsage.objectID == userID)
            return existingKeyPairForKeyID(keyID);
    }
    return nullptr;
}

CryptoKeyManager::KeyPair CryptoKeyManager::keyPairForCurrentUser(platform::ManagedObjectContext& context)
{
    QMUser* user = QMUser::currentUserInContext(context);
    if (!user || user->userID().isEmpty())
        return nullptr;
    return keyPairFor(user->userID());
}

CryptoKeyManager::KeyPair CryptoKeyManager::ownerKeyPairIfOwnedByMe(QMJournal& journal)
{
    if (!journal.isOwnedByCurrentUser() || journal.ownerID().isEmpty())
        return nullptr;
    return keyPairFor(journal.ownerID());
}

std::optional<QMKeyPairData> CryptoKeyManager::keyPair(const QString& owner)
{
    if (owner.isEmpty())
        return std::nullopt;
    // The pair comes from the shared services object and not from the caches above. A process that
    // has none gets no key.
    std::shared_ptr<QMJournalNameDecryptionServices> services = QMJournalNameDecryptionServices::shared();
    if (!services)
        return std::nullopt;
    return services->keyPair(owner);
}

std::optional<QByteArray> CryptoKeyManager::publicKeyPEMData(const QMKeyPairData& pair)
{
    KeyManagerPKeyPtr key = decodeKeyForPublicPEM(pair.publicKey, EVP_PKEY_PUBLIC_KEY);
    // The private key is consulted only when the public field is empty. Public bytes that are
    // present but do not parse give none, even if a private key is held.
    if (!key && pair.publicKey.isEmpty())
        key = decodeKeyForPublicPEM(pair.privateKey, EVP_PKEY_KEYPAIR);
    if (!key)
        return std::nullopt;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key.get()) != 1)
        return std::nullopt;
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    if (length <= 0 || !data)
        return std::nullopt;
    // Copies the text out of the BIO's buffer, which is freed on return.
    return QByteArray(data, qsizetype(length));
}
