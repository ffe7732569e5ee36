#pragma once
// This installation's identifier as a device of the user's account.
//
// It is kept in the user's keychain: one generic-password item of the
// service "Quillmark UDID" in the system's access group, the identifier as
// its account, an empty password, readable after the first unlock and on
// this device only (it neither syncs nor follows a copied store); a copy
// goes into the preference fallbackCurrentDeviceIdentifier. An identifier
// that earlier versions kept in the container's "device-identifier" file is
// taken over the first time, and the file goes once the keychain holds it.

#include "qmcorefoundation_export.h"
#include <QString>

namespace platform {
class Keychain;
}
class QMPrefs;

inline const QString QMDeviceIdentifierKeychainService = QStringLiteral("Quillmark UDID");

// The identifier (a 36-character upper-case UUID), the same for every
// process and every later run; computed once per process, never empty.
QMCOREFOUNDATION_EXPORT QString QMCurrentDeviceIdentifier();

// Where the identifier is looked for and kept.
struct QMDeviceIdentifierStorage {
    platform::Keychain* keychain = nullptr;
    QString accessGroup;
    // Null: no fallback copy is read or written.
    QMPrefs* prefs = nullptr;
    // The file of earlier versions; empty: none.
    QString legacyFilePath;
};

// The user's keychain, the system's access group, the shared preferences
// and the container's old file: where QMCurrentDeviceIdentifier() looks.
QMCOREFOUNDATION_EXPORT QMDeviceIdentifierStorage QMCurrentDeviceIdentifierStorage();

// One run of the choice QMCurrentDeviceIdentifier() makes once per process:
// the keychain's item (the latest changed one), else the preference's copy,
// else the earlier versions' file, else a new UUID; stored back wherever it
// is missing or kept in another accessibility. A failure to store it is
// logged and the identifier still returned.
QMCOREFOUNDATION_EXPORT QString QMDeviceIdentifierFrom(const QMDeviceIdentifierStorage& storage);
