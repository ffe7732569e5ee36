#pragma once
// The five local types that have a record syncer, with their record
// contents, for the files that define and instantiate the syncer's typed
// members. QM_FOR_EACH_RECORD_SYNCER_TYPE(M) expands M(Type) for each.

#include "core/sync/Encryption/QMWebRecord.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/sync/Sync/Records/QMRecordSyncer.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/model/SyncRecords/RecordSync/QMWebSyncSettings.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Users/QMDevice.h"
#include "core/sync/WebRecords/Records/QMWebNamedRegion.h"
#include "core/sync/WebRecords/Records/QMWebTemplate.h"
#include "core/sync/WebRecords/Records/QMWebVisit.h"
#include "core/sync/WebRecords/Records/QMWebVisitDevice.h"

#define QM_FOR_EACH_RECORD_SYNCER_TYPE(M) M(QMTemplate) M(QMNamedRegion) M(QMSyncSettings) M(QMVisit) M(QMDevice)
