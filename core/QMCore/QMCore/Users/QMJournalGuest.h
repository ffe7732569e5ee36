#pragma once
// A stored "JournalGuest" record: an identifier and name tied to a journal.
// The system has no behaviour for it beyond the generated members.

#include "_QMJournalGuest.h"

class QMJournalGuest : public _QMJournalGuest { };
