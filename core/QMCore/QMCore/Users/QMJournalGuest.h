#pragma once
// A stored "JournalGuest" record.

#include "_QMJournalGuest.h"

class QMJournalGuest : public _QMJournalGuest {
};
