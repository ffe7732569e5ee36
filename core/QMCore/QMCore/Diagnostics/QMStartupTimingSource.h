#pragma once
// The start-up timing records the report lists. The records are owned by the
// analytics subsystem, which installs the fetch that reads them from a
// context; until one is installed the store holds no start-up records.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct QMStartupTimingCheckpoint {
    QString name;
    double timeFromStart = 0;              // seconds
    double timeFromPreviousCheckpoint = 0; // seconds
};

// One launch. Null strings and an invalid date are absent values.
struct QMStartupTimingRecord {
    QDateTime launchDate;
    QString version;
    QString notes;
    // Seconds from launch to the app-ready moment; 0 when either is unknown.
    double totalDuration = 0;
    QList<QMStartupTimingCheckpoint> checkpoints;
};

class QMStartupTimingSource {
public:
    // Every record of the context's store; called on the context's queue.
    using Fetch = std::function<QMResult<QList<QMStartupTimingRecord>>(platform::ManagedObjectContext&)>;

    QMStartupTimingSource() = delete;
    // Installs the process-wide fetch (an empty function removes it).
    // Thread-safe.
    static void setFetch(Fetch fetch);
    // The records through the installed fetch; none without one.
    static QMResult<QList<QMStartupTimingRecord>> fetchRecords(platform::ManagedObjectContext& context);
};
