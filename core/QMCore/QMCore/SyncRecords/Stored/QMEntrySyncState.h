#pragma once
// A stored "EntrySyncState" record.

#include "_QMEntrySyncState.h"

class QMEntrySyncState : public _QMEntrySyncState { };
