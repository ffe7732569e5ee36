#pragma once
// Values read off one entry's stored ones: its wall-clock date, its sorting
// date and its text for logs. Call on the queue of the entry's context.
// QMEntry's members of the same names forward here.

#include "qmcoreentities_export.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QMEntry;
class QMWallClockDate;

class QMCOREENTITIES_EXPORT QMEntryDerivedValues {
public:
    QMEntryDerivedValues() = delete;

    // creationDate read in timeZone; none unless both are set.
    static std::optional<QMWallClockDate> wallClockDate(QMEntry& entry);

    // The stored normalizedGMTDate.
    static QDateTime sortingDate(QMEntry& entry);

    // A multi-line text for logs: the object's address and URI, then (unless
    // it is a fault) uuid, journal, attachment counts, dates, the first 100
    // characters of the markdown, place, template and promptID.
    static QString description(QMEntry& entry);
};
