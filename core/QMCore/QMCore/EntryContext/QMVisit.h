#pragma once
// A stored "Visit" record.

#include "_QMVisit.h"

#include "QMCore/EntryContext/QMEntrySource.h"

#include <QDateTime>

class QMVisit : public _QMVisit {
public:
    // The recorded visit whose span holds `date` (arrived at or before it,
    // departed at or after it or not yet departed), the most recent by
    // timestamp; none for a null date, without a context, or when the fetch
    // fails (logged). Runs on the context's queue.
    static QMVisit* existingVisitAtDate(const QDateTime& date, platform::ManagedObjectContext* context);
    // A source of type visit with the visit's uuid.
    QMEntrySource entrySource();
};
