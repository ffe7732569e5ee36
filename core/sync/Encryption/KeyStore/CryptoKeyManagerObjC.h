#pragma once
// Class-level key-store operations for callers that work with plain objects:
// the handler for key files the user opens, a journal removing its keys, and
// the developer settings. Each works on a fresh CryptoKeyManager.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

class QMCORESYNC_EXPORT CryptoKeyManagerObjC {
public:
    CryptoKeyManagerObjC() = delete;

    // Stores the PKCS#12 container at `path` as a key file; importError when
    // the stored key does not load. The pair itself is not returned.
    static QMStatus importPKCS12File(const QString& path);
    static bool hasKeyWithFingerprint(const QString& fingerprint);
    // Removes every journal key of `journalID`, logging "Deleting crypto key
    // for %@" for each. Only listed key files are touched, so no identifier
    // can reach a path outside the key directory.
    static void deleteKeysForJournalID(const QString& journalID);
    // Removes the key file of every listed key; other files of the key
    // directory and the keychain are left alone.
    static void deleteAllKeys();

    // The key directory (CryptoKeyManager::keyDirectoryURL()), and replacing
    // it for the whole process (empty restores the default).
    static QString keyStoreFolder();
    static void setKeyStoreFolder(const QString& path);
};
