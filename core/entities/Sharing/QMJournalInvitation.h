#pragma once
// A stored "JournalInvitation": an open invitation link of a shared
// journal. The sharing record's merge matches invitations by link. Used on
// the queue of the invitation's context.

#include "qmcoreentities_export.h"
#include "_QMJournalInvitation.h"

struct QMWebJournalInvitation;

class QMCOREENTITIES_EXPORT QMJournalInvitation : public _QMJournalInvitation {
public:
    // expirationDate from the record's expiration text (ISO-8601 with
    // milliseconds and a zone; absent or unreadable text clears it),
    // journalID and link, each written only when it changes.
    void update(const QMWebJournalInvitation& record);
};
