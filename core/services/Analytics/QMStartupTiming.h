#pragma once
// One stored launch of the application ("StartupTiming"): the launch date,
// the moments the launch reached its named checkpoints, the version and free
// notes. Nothing in the system writes these records; the diagnostics report
// shows whatever the store holds.

#include "qmcoreservices_export.h"
#include "_QMStartupTiming.h"

#include <QList>
#include <QString>

class QMCORESERVICES_EXPORT QMStartupTiming : public _QMStartupTiming {
public:
    // One reached checkpoint; times are seconds between stored dates.
    struct CheckpointTiming {
        QString name;
        double timeFromStart = 0;
        double timeFromPreviousCheckpoint = 0;
        bool operator==(const CheckpointTiming&) const = default;
    };

    // The checkpoint name of a date attribute ("main()" for "mainStarted",
    // ...); "unknown" for any attribute outside the checkpoint list.
    static QString checkpointName(const QString& attributeName);

    // appReady minus launchDate; 0 when either is absent.
    double totalDuration();
    // The checkpoints that have a date, earliest first (equal dates keep the
    // fixed checkpoint order); empty without a launch date.
    QList<CheckpointTiming> checkpoints();
};
