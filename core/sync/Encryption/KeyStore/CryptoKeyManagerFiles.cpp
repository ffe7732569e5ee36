// The key manager's key files: reading, decrypting, writing and setting one aside.
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerFiles.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/KeyStore/QMKeyFileCipher.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace keyfiles {

namespace {

// The whole file, memory-mapped where the system allows.
QMResult<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QMError::fromErrno(file.error() == QFile::OpenError ? ENOENT : EIO, path);
    // An empty file is not mapped and goes to readAll() below, which gives an empty array. The
    // same path serves a file the system declines to map.
    if (file.size() > 0) {
        if (uchar* mapped = file.map(0, file.size())) {
            // This constructor copies the mapped bytes, so the result stays valid after the unmap
            // on the next line. QByteArray::fromRawData() would leave it pointing at released
            // memory.
            QByteArray bytes(reinterpret_cast<const char*>(mapped), qsizetype(file.size()));
            file.unmap(mapped);
            return bytes;
        }
    }
    return file.readAll();
}

// A container that parses but holds no private key counts as no pair, the same as one that does
// not parse. release() hands the key and certificate over to the new pair, so `contents` must not
// be used for them afterwards.
std::shared_ptr<CryptoKeyPair> pairFromContainer(const QByteArray& container)
{
    std::optional<QMPKCS12Contents> contents = P12Handler::parsePKCS12Data(container);
    if (!contents || !contents->key)
        return nullptr;
    return std::make_shared<CryptoKeyPair>(contents->key.release(), contents->certificate.release());
}

} // namespace

// `outOfReach` is written only on failure, so a caller that reads it must set it beforehand, as
// loadKeyPair() does. True means nothing was learned about the file's content; false means that
// the ID gives no path or the bytes did not decrypt.
QMResult<QByteArray> readContainer(const CryptoKeyID& keyID, bool* outOfReach)
{
    auto fail = [&](bool reach, QMError error) -> QMResult<QByteArray> {
        if (outOfReach)
            *outOfReach = reach;
        return error;
    };
    const std::optional<QString> path = CryptoKeyManager::keyFileURL(keyID);
    if (!path)
        return fail(false, cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable));
    // The file is read before the vault key is asked for, because vaultKey() creates a key when
    // the keychain has none. A lookup of a key file that does not exist thus ends here without
    // touching the keychain.
    const QMResult<QByteArray> encrypted = readFile(*path);
    if (!encrypted)
        return fail(true, encrypted.error());
    const QMResult<QByteArray> vaultKey = CryptoKeyManager::vaultKey();
    if (!vaultKey)
        return fail(true, vaultKey.error());
    std::optional<QByteArray> plain = AES128DecryptWithKey(*encrypted, *vaultKey);
    if (!plain)
        return fail(false, cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable));
    return *plain;
}

// There are three outcomes: a pair; no pair with outOfReach true; no pair with outOfReach false.
// The last covers both bytes that do not decrypt and a decrypted container that
// pairFromContainer() rejects, and setAsideIfBroken() acts on that one alone.
LoadResult loadKeyPair(const CryptoKeyID& keyID)
{
    bool outOfReach = false;
    const QMResult<QByteArray> container = readContainer(keyID, &outOfReach);
    if (!container)
        return { nullptr, outOfReach };
    return { pairFromContainer(*container), false };
}

bool setAsideIfBroken(const CryptoKeyID& keyID)
{
    // An ID without a path must stop here: readContainer() reports it with outOfReach false, which
    // would otherwise look like a broken file further down.
    const std::optional<QString> path = CryptoKeyManager::keyFileURL(keyID);
    if (!path || !QFileInfo::exists(*path))
        return false;
    const LoadResult loaded = loadKeyPair(keyID);
    if (loaded.pair || loaded.outOfReach)
        return false;
    const QDir aside(QDir(CryptoKeyManager::keyDirectoryURL()).filePath(QStringLiteral("Unreadable")));
    const QString target = aside.filePath(QFileInfo(*path).fileName());
    // QFile::rename() does not overwrite, so an earlier copy of the same name has to go first. The
    // folder therefore keeps only the latest broken file for each key.
    QFile::remove(target);
    if (!QDir().mkpath(aside.path()) || !QFile::rename(*path, target)) {
        QMLogWarn("A key claimed to be available, but it could not be loaded and could not be set aside: %@",
            QFileInfo(*path).fileName());
        return false;
    }
    QMLogWarn("A key claimed to be available, but when we tried to load it, it could not be read. Keeping the broken "
              "key in %@ so that we'll download it again.",
        aside.path());
    return true;
}

QMResult<CryptoKeyID> storeKeyFile(const QByteArray& container)
{
    // The key ID comes entirely from the container: its name gives the usage and its key gives the
    // fingerprint. These checks come before the write, so a rejected container leaves no key file
    // behind.
    const std::optional<QString> name = P12Handler::certificateNameForPKCS12Data(container);
    if (!name || name->isEmpty())
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    std::optional<QMPKCS12Contents> contents = P12Handler::parsePKCS12Data(container);
    if (!contents || !contents->key)
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    const std::optional<QString> fingerprint = P12Handler::keyFingerprintForKey(contents->key.get());
    if (!fingerprint)
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    const std::optional<CryptoKeyUsage> usage = CryptoKeyUsage::fromUsageDescription(*name);
    if (!usage)
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    const CryptoKeyID keyID(*usage, *fingerprint);
    // The object ID was read from the container's name, so keyFileURL() decides whether it may
    // form a file name. An object ID such as "a/b" or ".a" yields no path, and neither does a
    // missing key directory.
    const std::optional<QString> destination = CryptoKeyManager::keyFileURL(keyID);
    if (!destination) {
        QMLogWarn("Refusing to store a key whose name cannot be a key file: %@", usage->logText());
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    }

    // The stored file is the encrypted container, so this holds only for a
    // key file copied in by hand; a key imported twice is written again
    // (to the same bytes: the cipher has a fixed IV).
    if (const QMResult<QByteArray> existing = readFile(*destination); existing && *existing == container) {
        QMLogInfo("Attempting to import a key, but we already have that key.");
        return keyID;
    }
    const QMResult<QByteArray> vaultKey = CryptoKeyManager::vaultKey();
    if (!vaultKey)
        return cryptoKeyManagerError(CryptoKeyManagerError::importError);
    const std::optional<QByteArray> encrypted = AES128EncryptWithKey(container, *vaultKey);
    if (!encrypted)
        return cryptoKeyManagerError(CryptoKeyManagerError::importError);
    // Atomic: a crash or a full disk never leaves a truncated key file.
    if (QMStatus written = platform::AtomicFile::write(*destination, *encrypted, 0600); !written) {
        QMLogWarn("There was an error saving the p12 file to disk. That's a bummer. %@",
            written.error().localizedDescription());
        return written.error();
    }
    // This has to follow the write: clearing earlier would let another lookup fill the caches
    // again from the old folder content. Callers load the new key right after this returns. The
    // early return above skips it because nothing on disk changed.
    CryptoKeyManager::clearCaches();
    return keyID;
}

} // namespace keyfiles
