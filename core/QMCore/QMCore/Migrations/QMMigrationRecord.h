#pragma once
// A stored "MigrationRecord" record.

#include "_QMMigrationRecord.h"

class QMMigrationRecord : public _QMMigrationRecord {
};
