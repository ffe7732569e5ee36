// The cryptor the master key keys, kept apart from the keychain code.

#include "QMCore/Encryption/UserMasterKey.h"

#include "QMCore/Encryption/QMSyncSymmetricCryptor.h"

std::optional<QMSyncSymmetricCryptor> UserMasterKey::cryptor() const
{
    const QByteArray key = QMSyncSymmetricCryptor::generateKeyByStretchingSourceData(m_keyBytes, m_accountID.toUtf8());
    return QMSyncSymmetricCryptor::initWithKeyData(key);
}
