#pragma once
// A stored "EntryTombstone" record.

#include "_QMEntryTombstone.h"

class QMEntryTombstone : public _QMEntryTombstone {
};
