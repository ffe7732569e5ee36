#pragma once
// Splitting journal lists by journal type. A journal's type is its stored
// raw "type" value; only exact matches count (a stored 2 is neither
// personal nor shared here).

#include "qmcoreentities_export.h"
#include "core/entities/Journals/QMJournalType.h"

#include <QList>

class QMJournal;

// The number of journals whose stored type is `type`'s raw value.
QMCOREENTITIES_TESTING_EXPORT qsizetype count(const QList<QMJournal*>& journals, QMJournalType type);
// The journals of stored type 0, in list order.
QMCOREENTITIES_TESTING_EXPORT QList<QMJournal*> personalJournals(const QList<QMJournal*>& journals);
// The journals of stored type 1, in list order.
QMCOREENTITIES_TESTING_EXPORT QList<QMJournal*> sharedJournals(const QList<QMJournal*>& journals);
