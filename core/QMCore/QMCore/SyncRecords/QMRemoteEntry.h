#pragma once
// A stored "RemoteEntry" record.

#include "_QMRemoteEntry.h"

class QMRemoteEntry : public _QMRemoteEntry {
};
