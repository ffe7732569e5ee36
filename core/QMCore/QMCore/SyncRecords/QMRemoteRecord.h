#pragma once
// A stored "RemoteRecord" record.

#include "_QMRemoteRecord.h"

class QMRemoteRecord : public _QMRemoteRecord {
};
