#pragma once
// Whether the record syncer of a kind may work now: not while the user has
// opted out of sync, except for kinds that keep syncing regardless (the sync
// settings themselves, so the choice reaches the other devices). Reads the
// shared sync settings, so it blocks until their context has answered.

#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/model/SyncRecords/RecordSync/QMSyncable.h"

template <QMSyncable T> bool QMRecordSyncIsAvailable()
{
    if (QMSyncableBinding<T>::overrideIsSyncDownloadAvailable())
        return true;
    return !QMSyncSettings::sharedUserHasOptedOutOfSync();
}
