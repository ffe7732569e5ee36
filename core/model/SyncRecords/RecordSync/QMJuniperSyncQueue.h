#pragma once
// The one serial queue of the process on which every record syncer runs its
// throttled work and delivers its completions, so the work of different
// record kinds never overlaps. Label "com.fernwright.juniper-sync", default
// quality of service, active from the start; made on first use, once, even
// when several threads ask at the same time.

#include "qmcoremodel_export.h"
#include "platform/dispatch/DispatchQueue.h"

QMCOREMODEL_EXPORT platform::DispatchQueue juniperSyncQueue();
