// The unsealed "syncSettings" record content: its kind, made from the local settings and applied
// back to them.
#include "core/model/SyncRecords/RecordSync/QMWebSyncSettings.h"

#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

namespace {

// Made on first use and shared by the whole process; QMTypeWideValue does the locking, so callers
// need none.
QMTypeWideValue<QString>& syncSettingsKindValue()
{
    static QMTypeWideValue<QString> value(QStringLiteral("syncSettings"));
    return value;
}

QMTypeWideValue<bool>& syncSettingsEncryptionValue()
{
    static QMTypeWideValue<bool> value(false);
    return value;
}

} // namespace

QString QMWebSyncSettings::kind()
{
    return syncSettingsKindValue().get();
}

// Changes what every later kind() call returns. The fixed record name in
// QMSyncableBinding<QMSyncSettings> is a separate literal and does not follow.
void QMWebSyncSettings::setKind(const QString& kind)
{
    syncSettingsKindValue().set(kind);
}

bool QMWebSyncSettings::requiresEncryption()
{
    return syncSettingsEncryptionValue().get();
}

void QMWebSyncSettings::setRequiresEncryption(bool value)
{
    syncSettingsEncryptionValue().set(value);
}

// Copies the two flags into a plain value, so later changes to the settings do not reach the
// content. The user edit date is not part of it.
QMWebSyncSettings QMWebSyncSettings::fromSyncable(QMSyncSettings& settings)
{
    QMWebSyncSettings content;
    content.userHasOptedOutOfSync = settings.userHasOptedOutOfSyncValue();
    content.onlyStoreMasterKeyLocally = settings.onlyStoreMasterKeyLocallyValue();
    return content;
}

// Both flags are assigned together, so a content with one flag on and the other off overwrites
// both local choices. No edit date is set here.
void QMWebSyncSettings::update(QMSyncSettings& settings) const
{
    settings.setUserHasOptedOutOfSyncValue(userHasOptedOutOfSync);
    settings.setOnlyStoreMasterKeyLocallyValue(onlyStoreMasterKeyLocally);
}
