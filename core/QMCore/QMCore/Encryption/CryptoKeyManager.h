#pragma once
// The user key pairs of end-to-end encryption, as far as journal code needs
// them. Until the key manager of the encryption subsystem is installed, the
// pairs come from the installed QMJournalNameDecryptionServices (none by
// default).

#include "QMCore/Sharing/JournalNameDecryption.h"

#include <QByteArray>
#include <QString>

#include <optional>

class CryptoKeyManager {
public:
    CryptoKeyManager() = delete;

    // The stored RSA key pair of `owner` (a user identifier); none for an
    // empty identifier or when no pair is stored. Thread-safe.
    static std::optional<CryptoKeyPair> keyPair(const QString& owner);

    // The pair's public key (PEM or DER, PKCS#1 or SubjectPublicKeyInfo)
    // written as SubjectPublicKeyInfo PEM text; none when it does not parse.
    // When only the private key is held, the public key is taken from it.
    static std::optional<QByteArray> publicKeyPEMData(const CryptoKeyPair& pair);
};
