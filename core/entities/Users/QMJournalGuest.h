#pragma once
// A stored "JournalGuest" record: an identifier and name tied to a journal.
// The system has no behaviour for it beyond the generated members.

#include "qmcoreentities_export.h"
#include "_QMJournalGuest.h"

class QMCOREENTITIES_EXPORT QMJournalGuest : public _QMJournalGuest { };
