#pragma once
// Inserting an entry with its creation date, the visit at it, its journal
// and its zone given: the entry takes them at insertion and works out its
// day fields once, for that date and zone, instead of for the moment of
// insertion and again when the date or zone is set right after (an
// importer's every entry), and joins its journal without joining the
// default one first.

#include "qmcoreentities_export.h"

#include <QDateTime>
#include <QTimeZone>

class QMEntry;
class QMJournal;
class QMVisit;

namespace platform {
class ManagedObjectContext;
}

// A new entry in `context` created at `date` (an invalid one set after
// insertion, as setCreationDateAtVisit does), its source and visit from
// `visit`, in `journal` (none: the default journal), in `timeZone` (an
// invalid one: the system's, as for any new entry); null when the context
// makes none.
QMCOREENTITIES_EXPORT QMEntry* QMEntryInsertCreatedAt(platform::ManagedObjectContext* context, const QDateTime& date,
    QMVisit* visit, QMJournal* journal = nullptr, const QTimeZone& timeZone = QTimeZone());

// A new entry's source and visit from the visit at its creation date (none:
// no source), unless it has a source already.
QMCOREENTITIES_EXPORT void QMEntryAdoptVisitAtCreation(QMEntry& entry, QMVisit* visit);
