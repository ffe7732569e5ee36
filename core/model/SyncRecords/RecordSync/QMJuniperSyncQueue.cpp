// The process's one "com.fernwright.juniper-sync" serial queue for every record syncer's work.
#include "core/model/SyncRecords/RecordSync/QMJuniperSyncQueue.h"

platform::DispatchQueue juniperSyncQueue()
{
    static const platform::DispatchQueue queue = platform::DispatchQueue::serial(
        QStringLiteral("com.fernwright.juniper-sync"), platform::QualityOfService::Default);
    return queue;
}
