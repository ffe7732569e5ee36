// Class-level key-store operations: importing PKCS#12 files, fingerprint checks, journal and total
// key deletion, and the key folder.
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerObjC.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerFiles.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QFile>

namespace {

// A deleted journal's keys go with it; the journal, below the key
// management, reaches it through the remover installed here.
const bool journalKeyRemoverInstalled = [] {
    // This runs while static objects are initialized, before any journal is deleted through normal
    // program flow. The constant exists only to trigger the call, so removing it as unused would
    // leave journals without a key remover.
    QMJournal::installKeyRemover(
        [](const QString& journalID) { CryptoKeyManagerObjC::deleteKeysForJournalID(journalID); });
    return true;
}();

} // namespace

QMStatus CryptoKeyManagerObjC::importPKCS12File(const QString& path)
{
    const QMResult<QByteArray> data = platform::AtomicFile::read(path);
    if (!data)
        return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
    const QMResult<CryptoKeyID> keyID = keyfiles::storeKeyFile(*data);
    if (!keyID)
        return keyID.error();
    // The load only confirms that the stored key is usable; the pair is dropped.
    if (!CryptoKeyManager().existingKeyPairForKeyID(*keyID))
        return cryptoKeyManagerError(CryptoKeyManagerError::importError);
    return {};
}

bool CryptoKeyManagerObjC::hasKeyWithFingerprint(const QString& fingerprint)
{
    return CryptoKeyManager().containsKeyWithFingerprint(fingerprint);
}

void CryptoKeyManagerObjC::deleteKeysForJournalID(const QString& journalID)
{
    CryptoKeyManager manager;
    for (const CryptoKeyID& keyID : manager.listAvailableKeys()) {
        // Type and object ID must both match, so a key of another type with the same object ID
        // stays. The loop does not stop at the first match, since a journal may have several keys
        // with different fingerprints.
        if (keyID.keyUsage.keyType != CryptoKeyUsage::KeyType::journal || keyID.keyUsage.objectID != journalID)
            continue;
        QMLogInfo("Deleting crypto key for %@", keyID.keyUsage.usageDescription());
        manager.deleteKey(keyID);
    }
}

void CryptoKeyManagerObjC::deleteAllKeys()
{
    // Unlike CryptoKeyManager::deleteAllKeys(), this does not empty the whole folder or remove
    // legacy keychain items.
    CryptoKeyManager manager;
    for (const CryptoKeyID& keyID : manager.listAvailableKeys())
        manager.deleteKey(keyID);
}

QString CryptoKeyManagerObjC::keyStoreFolder()
{
    // Asking for the default folder also creates it; an overridden path is returned as it is.
    return CryptoKeyManager::keyDirectoryURL();
}

void CryptoKeyManagerObjC::setKeyStoreFolder(const QString& path)
{
    CryptoKeyManager::setOverriddenKeyStorageURL(path);
    // Clearing comes after the switch, so that a lookup in between cannot leave keys of the old
    // folder cached.
    CryptoKeyManager::clearCaches();
}
