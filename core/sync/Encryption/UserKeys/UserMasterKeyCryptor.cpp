// The cryptor the master key keys, kept apart from the keychain code.

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/entities/Users/QMUser.h"

#include "platform/defaults/UserDefaults.h"

namespace {

QString cryptorSetting(const QString& key, const QString& fallback)
{
    const QString configured = platform::UserDefaults::standard().stringForKey(key);
    return configured.isEmpty() ? fallback : configured;
}

bool storedIn(platform::ManagedObjectContext& context, const QString& location)
{
    QMUser* user = QMUser::currentUserInContext(context);
    if (!user)
        return false;
    return user->masterKeyStorageLocations().contains(location);
}

} // namespace

std::optional<QMSyncSymmetricCryptor> UserMasterKey::cryptor() const
{
    const QByteArray key = QMSyncSymmetricCryptor::generateKeyByStretchingSourceData(m_keyBytes, m_accountID.toUtf8());
    return QMSyncSymmetricCryptor::initWithKeyData(key);
}

QString UserMasterKey::backupPasswordPrefix()
{
    return cryptorSetting(QStringLiteral("QMMasterKeyBackupPasswordPrefix"), QStringLiteral("qm7"));
}

QString UserMasterKey::backupSaltPrefix()
{
    return cryptorSetting(QStringLiteral("QMMasterKeyBackupSaltPrefix"), QStringLiteral("qmkey"));
}

// A known weakness, kept because every copy in the cloud database and in
// Drive was sealed this way: the wrapping key comes from the user ID and two
// fixed prefixes alone, so whoever can read a copy and knows the user ID can
// open it. The copies are only as private as the storage that holds them.
QByteArray UserMasterKey::backupWrappingKey(const QString& userID)
{
    return QMSyncSymmetricCryptor::generateKeyByStretchingSourceData(
        (backupPasswordPrefix() + userID).toUtf8(), (backupSaltPrefix() + userID).toUtf8());
}

bool UserMasterKey::isInCloudKit(platform::ManagedObjectContext& mainContext)
{
    return storedIn(mainContext, QStringLiteral("cloudkit"));
}

bool UserMasterKey::isInDrive(platform::ManagedObjectContext& mainContext)
{
    return storedIn(mainContext, QStringLiteral("drive"));
}
