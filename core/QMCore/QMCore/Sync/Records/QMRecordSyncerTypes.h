#pragma once
// The five local types that have a record syncer, with their record
// contents, for the files that define and instantiate the syncer's typed
// members. QM_FOR_EACH_RECORD_SYNCER_TYPE(M) expands M(Type) for each.

#include "QMCore/Encryption/QMWebRecord.h"
#include "QMCore/EntryContext/QMVisit.h"
#include "QMCore/Places/Records/QMNamedRegion.h"
#include "QMCore/Sync/Records/QMRecordSyncer.h"
#include "QMCore/SyncRecords/Stored/QMSyncSettings.h"
#include "QMCore/SyncRecords/RecordSync/QMWebSyncSettings.h"
#include "QMCore/Templates/QMTemplate.h"
#include "QMCore/Users/QMDevice.h"
#include "QMCore/WebRecords/Records/QMWebNamedRegion.h"
#include "QMCore/WebRecords/Records/QMWebTemplate.h"
#include "QMCore/WebRecords/Records/QMWebVisit.h"
#include "QMCore/WebRecords/Records/QMWebVisitDevice.h"

#define QM_FOR_EACH_RECORD_SYNCER_TYPE(M) M(QMTemplate) M(QMNamedRegion) M(QMSyncSettings) M(QMVisit) M(QMDevice)
