#pragma once
// The installation's secret key for the hashed journal names of usage
// events: 32 random bytes in the container's "analytics-journal-hash.key"
// (mode 0600), made on first use and shared by every process.

#include "qmcoreservices_export.h"
#include <QByteArray>
#include <QString>

class QMCORESERVICES_TESTING_EXPORT QMJournalNameHashKey {
public:
    // The key of this installation, read once per process. When the
    // container cannot hold it, a key for this process only.
    static QByteArray current();
    // The key kept at `path`, made there when missing or unreadable.
    static QByteArray keyAtPath(const QString& path);
};
