#pragma once
// A stored "EntrySyncState" record.

#include "qmcoremodel_export.h"
#include "_QMEntrySyncState.h"

class QMCOREMODEL_EXPORT QMEntrySyncState : public _QMEntrySyncState { };
