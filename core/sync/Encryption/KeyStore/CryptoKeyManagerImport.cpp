// Generating, importing and exporting key pairs. Containers, PEM text and keys
// are handled in memory only: no secret passes through a temporary file.

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerFiles.h"
#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QFile>

namespace {

// Passing the three strings to one arg() call replaces the markers in a single pass. An object ID
// containing "%3" is therefore logged as it stands, whereas chained calls would put the
// fingerprint into it.
QString keyIDLogText(const CryptoKeyID& keyID)
{
    return QStringLiteral("%1:%2:%3")
        .arg(CryptoKeyUsage::rawValue(keyID.keyUsage.keyType), keyID.keyUsage.objectID, keyID.keyFingerprint);
}

// Generation and the imports in this class all end here. The pair handed out is the one the
// manager finds under the stored file's ID, not one built from `container`, so success also shows
// that the stored key can be loaded. Errors from storing pass through unchanged; a failed load
// becomes importError.
QMResult<CryptoKeyManager::KeyPair> storeContainerAndLoad(CryptoKeyManager& manager, const QByteArray& container)
{
    const QMResult<CryptoKeyID> keyID = keyfiles::storeKeyFile(container);
    if (!keyID)
        return keyID.error();
    CryptoKeyManager::KeyPair pair = manager.existingKeyPairForKeyID(*keyID);
    if (!pair)
        return cryptoKeyManagerError(CryptoKeyManagerError::importError);
    return pair;
}

// The usage description becomes the container's name, and storeKeyFile() later parses that name to
// recover the usage. The two forms must stay in step, or newly generated keys would be refused.
// None is returned when either the key or its container cannot be made.
std::optional<QByteArray> newKeyContainer(const CryptoKeyUsage& usage)
{
    QMPKey key = P12Handler::createNewKeyPair();
    if (!key)
        return std::nullopt;
    return P12Handler::createNewPKCS12Data(key.get(), usage.usageDescription());
}

} // namespace

QMError cryptoKeyManagerError(CryptoKeyManagerError code)
{
    QString text;
    // There is no default case, so compilers that check enum switches can point out a new code
    // without a text. Such a code would produce an error with an empty description.
    switch (code) {
    case CryptoKeyManagerError::couldNotGenerateKey:
        text = QMCoreLocalizedString(
            "Unable to generate a key", "An error message shown when the app is unable to generate an encryption key");
        break;
    case CryptoKeyManagerError::keyFileUnreadable:
        text = QMCoreLocalizedString(
            "The file could not be read", "An error message shown when the app cannot read a file");
        break;
    case CryptoKeyManagerError::anotherKeyAlreadyExists:
        text = QMCoreLocalizedString(
            "Another encryption key already exists", "An error message shown when the user attempts to import");
        break;
    case CryptoKeyManagerError::importError:
        text = QMCoreLocalizedString(
            "There was an error importing this key", "An error message shown when importing an encryption key fails");
        break;
    }
    return QMError::withDescription(CryptoKeyManagerErrorDomain, code, text);
}

void CryptoKeyManager::generateKeyPairForKeyUsage(
    const CryptoKeyUsage& usage, const platform::DispatchQueue& completionQueue, GenerationCompletion completion)
{
    // The call returns at once and the work runs later, so the block captures copies of the usage,
    // queue and completion rather than the caller's references.
    platform::DispatchQueue::global(platform::QualityOfService::Utility)
        .async([usage, completionQueue, completion = std::move(completion)] {
            // A manager local to the block avoids capturing `this`, so the work does not depend on
            // the lifetime of the object it was started from.
            CryptoKeyManager manager;
            // This error stands only if no container could be made. Otherwise
            // storeContainerAndLoad() replaces it with the pair or with its own, more specific
            // error.
            QMResult<KeyPair> result = cryptoKeyManagerError(CryptoKeyManagerError::couldNotGenerateKey);
            if (const std::optional<QByteArray> container = newKeyContainer(usage))
                result = storeContainerAndLoad(manager, *container);
            // The completion runs once on the caller's queue, with either a pair and no error or a
            // null pair and an error.
            completionQueue.async([result = std::move(result), completion] {
                if (result)
                    completion(*result, std::nullopt);
                else
                    completion(nullptr, result.error());
            });
        });
}

QMResult<CryptoKeyManager::KeyPair> CryptoKeyManager::importKeyPairFromPKCS12Data(const QByteArray& data)
{
    // No usage is passed in because the container's own name supplies it; a container whose name
    // is not a usage description is refused with keyFileUnreadable.
    return storeContainerAndLoad(*this, data);
}

QMResult<CryptoKeyManager::KeyPair> CryptoKeyManager::importKeyPairFromPKCS12File(const QString& path)
{
    const QMResult<QByteArray> data = platform::AtomicFile::read(path);
    if (!data)
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    return storeContainerAndLoad(*this, *data);
}

QMResult<CryptoKeyManager::KeyPair> CryptoKeyManager::importKeyPairForKeyUsage(
    const CryptoKeyUsage& usage, const QByteArray& pemData)
{
    // PEM text says nothing about what the key is for, so the caller supplies the usage. Wrapping
    // the key in a container named after it lets the import share the path of PKCS#12 data. The
    // returned pair is loaded from the store and is not this `key` object.
    const std::shared_ptr<CryptoKeyPair> key = CryptoKeyPair::fromPrivateKeyPEM(pemData);
    if (!key)
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    const std::optional<QByteArray> container = P12Handler::createNewPKCS12Data(key->key(), usage.usageDescription());
    if (!container)
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    return storeContainerAndLoad(*this, *container);
}

QMResult<CryptoKeyManager::KeyPair> CryptoKeyManager::importKeyPairForKeyUsageWithPEMFile(
    const CryptoKeyUsage& usage, const QString& path)
{
    const QMResult<QByteArray> pem = platform::AtomicFile::read(path);
    if (!pem)
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    return importKeyPairForKeyUsage(usage, *pem);
}

bool CryptoKeyManager::exportPKCS12FileForKeyID(const CryptoKeyID& keyID, const QString& targetPath)
{
    // The exported bytes are the container after vault decryption, so the file does not depend on
    // this machine's vault key and importKeyPairFromPKCS12File() can take it back. It holds the
    // private key, hence the owner-only mode 0600 below.
    const QMResult<QByteArray> container = keyfiles::readContainer(keyID);
    if (!container) {
        QMLogWarn("Attempted to export a PKCS12 file, but we don't have one for key ID %@.", keyIDLogText(keyID));
        return false;
    }
    if (QMStatus written = platform::AtomicFile::write(targetPath, *container, 0600); !written) {
        QMLogWarn("Error exporting PKCS12 file: %@", written.error().localizedDescription());
        return false;
    }
    return true;
}

bool CryptoKeyManager::exportKeysForKeyID(const CryptoKeyID& keyID, const QString& targetPath)
{
    const KeyPair pair = existingKeyPairForKeyID(keyID);
    // A missing pair and a pair that yields no PEM data both end as an empty optional, so they
    // share one warning.
    const std::optional<QByteArray> pem = pair ? pair->privateKeyPEMData() : std::nullopt;
    if (!pem) {
        QMLogWarn("Attempted to export a private PEM file, but we don't have one for key ID %@.", keyIDLogText(keyID));
        return false;
    }
    // A failed write is reported only through the return value; unlike the PKCS#12 export, nothing
    // is logged.
    return platform::AtomicFile::write(targetPath, *pem, 0600).ok();
}

bool CryptoKeyManager::exportPublicKeyForKeyID(const CryptoKeyID& keyID, const QString& targetPath)
{
    const KeyPair pair = existingKeyPairForKeyID(keyID);
    const std::optional<QByteArray> pem = pair ? pair->publicKeyPEMData() : std::nullopt;
    if (!pem) {
        QMLogWarn("Attempted to export a public PEM file, but we don't have one for key ID %@.", keyIDLogText(keyID));
        return false;
    }
    // Mode 0644 lets other users read the file, which suits the public half; the private exports
    // use 0600.
    return platform::AtomicFile::write(targetPath, *pem, 0644).ok();
}

void CryptoKeyManager::removeTemporaryFile(const QString& path)
{
    // The result is ignored, so a file that is already gone or cannot be removed passes silently.
    QFile::remove(path);
}
