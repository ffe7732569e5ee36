#pragma once
// One stored load of the activity feed ("ActivityFeedTiming"): the moments
// it passed its stages, from the start of the load to the feed being ready.
// Nothing in the system writes these records; this class fixes their derived
// values for any reader.

#include "_QMActivityFeedTiming.h"

#include <QList>
#include <QString>

#include <optional>

class QMActivityFeedTiming : public _QMActivityFeedTiming {
public:
    struct CheckpointTiming {
        QString name;
        double timeFromStart = 0;                              // seconds
        std::optional<double> timeFromPreviousCheckpoint;      // never filled by checkpoints()
        bool operator==(const CheckpointTiming&) const = default;
    };

    // readyDate minus launchDate in seconds; 0 when either is absent.
    double totalDuration();
    // The present stage moments in the fixed stage order (whatever their
    // dates), each measured from launchDate, except "photo dataItems
    // created", which is measured from the latest earlier present moment.
    // Empty without a launch date.
    QList<CheckpointTiming> checkpoints();
};
