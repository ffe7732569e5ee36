#pragma once
// The line that follows "**** NEW SESSION ****" at the start of every log
// session: "<User-Agent> <local time> <Denver time>", each time written as
// "MM/dd/yyyy HH:mm:ss z(Z)" (zone short name, offset in parentheses) in the
// Gregorian calendar with the en_US locale. Both times show the same instant.

#include "qmcorefoundation_export.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>

// Computed on every call, for the current instant and the host's time zone.
QMCOREFOUNDATION_EXPORT QString QMLogHeaderMessage();

// The header for `instant`, with `localZoneID` (an IANA identifier) as the
// local zone.
QMCOREFOUNDATION_EXPORT QString QMLogHeaderMessageForInstant(
    const QString& userAgent, const QDateTime& instant, const QByteArray& localZoneID);
