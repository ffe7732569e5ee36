#pragma once
// A stored "JournalTombstone" record.

#include "_QMJournalTombstone.h"

class QMJournalTombstone : public _QMJournalTombstone {
};
