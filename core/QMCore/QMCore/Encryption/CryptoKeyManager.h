#pragma once
// The user key pairs of end-to-end encryption, as far as journal code needs
// them. Until the key manager of the encryption subsystem is installed, the
// pairs come from the installed QMJournalNameDecryptionServices (none by
// default).

#include "QMCore/Sharing/JournalNameDecryption.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <optional>

class CryptoKeyManager {
public:
    CryptoKeyManager() = delete;

    // The stored RSA key pair of `owner` (a user identifier); none for an
    // empty identifier or when no pair is stored. Thread-safe.
    static std::optional<QMKeyPairData> keyPair(const QString& owner);

    // The pair's public key (PEM or DER, PKCS#1 or SubjectPublicKeyInfo)
    // written as SubjectPublicKeyInfo PEM text; none when it does not parse.
    // When only the private key is held, the public key is taken from it.
    static std::optional<QByteArray> publicKeyPEMData(const QMKeyPairData& pair);

    // ---- Key storage and the vault key ----

    // " (Tests)" in a test run, else " (Dev)" when the main bundle identifier
    // contains "-debug", else empty.
    static QString serviceSuffix();
    // The keychain item holding the 16-byte key that encrypts the key files:
    // service "Quillmark Vault Key" + serviceSuffix(), account "Quillmark",
    // access group QMKeychain::accessGroup(), accessible after first unlock
    // on this device only, not synchronizable.
    static QString vaultKeyService();
    static QString vaultKeyAccount();

    // Stores `key` as the vault key item, replacing any vault key item.
    static QMStatus saveVaultKey(const QByteArray& key);

    // Stores the vault key item again through saveVaultKey, so that it
    // carries the shared access group (it may have been stored without one).
    // Succeeds without change when there is no vault key item; fails with the
    // keychain's error when the item cannot be read or stored.
    static QMStatus resaveVaultKey();

    // Removes every entry of the key-storage folder
    // (CryptoKeyManagerObjC::keyStoreFolder(); the folder itself stays),
    // logging "Unable to remove encryption key: " followed by the error for
    // each entry that cannot be removed, and the items of the older key store
    // (service "Quillmark Sync Encryption Key" + serviceSuffix(), every
    // account), logging "Unable to remove keys from keychain: " followed by
    // the error when the keychain cannot be read or changed (finding no such
    // item is not a failure). The vault key stays. Never fails.
    static void deleteAllKeys();
};
