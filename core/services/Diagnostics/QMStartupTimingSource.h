#pragma once
// The start-up timing records the report lists: the store's "StartupTiming"
// records, newest launch first. Tests may install another fetch.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct QMStartupTimingCheckpoint {
    QString name;
    double timeFromStart = 0; // seconds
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

class QMCORESERVICES_TESTING_EXPORT QMStartupTimingSource {
public:
    // Every record of the context's store; called on the context's queue.
    using Fetch = std::function<QMResult<QList<QMStartupTimingRecord>>(platform::ManagedObjectContext&)>;

    QMStartupTimingSource() = delete;
    // Installs a process-wide fetch in place of the store's records (an
    // empty function goes back to them). Thread-safe.
    static void setFetch(Fetch fetch);
    // The records through the installed fetch, else every "StartupTiming"
    // record of the context sorted by launch date, newest first; the fetch
    // error is handed back. Call on the context's queue.
    static QMResult<QList<QMStartupTimingRecord>> fetchRecords(platform::ManagedObjectContext& context);
    // Every "StartupTiming" record of the context, newest first.
    static QMResult<QList<QMStartupTimingRecord>> storedRecords(platform::ManagedObjectContext& context);
};
