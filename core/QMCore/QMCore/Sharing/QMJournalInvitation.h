#pragma once
// A stored "JournalInvitation" record.

#include "_QMJournalInvitation.h"

class QMJournalInvitation : public _QMJournalInvitation {
};
