#pragma once
// The journal-key store on disk: one folder of key files, each named after
// the journal identifier it belongs to ("<journalID>" or
// "<journalID>.<suffix>").

#include <QString>

class CryptoKeyManagerObjC {
public:
    CryptoKeyManagerObjC() = delete;

    // The key store folder: "Journal Keys" in the container root unless
    // replaced with setKeyStoreFolder. Thread-safe.
    static QString keyStoreFolder();
    // Replaces the folder for the whole process (an empty path restores the
    // default).
    static void setKeyStoreFolder(const QString& path);

    // Removes the key files of `journalID` from the key store folder, logging
    // "Deleting crypto key for %@". Only names listed in the folder are
    // removed, so an identifier can never reach a path outside it; a failure
    // to remove a file is logged and otherwise ignored. Nothing for an empty
    // identifier.
    static void deleteKeysForJournalID(const QString& journalID);
};
