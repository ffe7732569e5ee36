#pragma once
// The name of a journal as a user sees it. The Trash journal's stored name
// is an identifier made when it was created; wherever a journal's name is
// shown, the Trash journal reads as "Trash" instead.

#include "qmcoreentities_export.h"
#include <QString>

class QMJournal;

// The journal's name, trashJournalName for the Trash journal; empty for none.
QMCOREENTITIES_EXPORT QString QMJournalDisplayName(QMJournal* journal);
