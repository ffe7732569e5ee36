#pragma once
// A stored "Journal" record.

#include "_QMJournal.h"

class QMJournal : public _QMJournal {
};
