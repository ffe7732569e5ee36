#pragma once
// One stored load of the activity feed ("ActivityFeedTiming"): the moments
// it passed its stages, with the total and the named checkpoints derived
// from them. Nothing in the system writes these records; readers of a store
// that holds some get the same derived values.

#include "qmcoreentities_export.h"
#include "_QMActivityFeedTiming.h"

#include <QList>
#include <QString>

#include <optional>

class QMCOREENTITIES_EXPORT QMActivityFeedTiming : public _QMActivityFeedTiming {
public:
    // One stage the load reached; times in seconds.
    struct CheckpointTiming {
        QString name;
        double timeFromStart = 0;
        std::optional<double> timeFromPreviousCheckpoint;
        bool operator==(const CheckpointTiming&) const = default;
    };

    // readyDate minus launchDate; 0 when either is absent.
    double totalDuration();
    // The stages that have a moment, in the fixed stage order (not in date
    // order); empty without a launch date.
    QList<CheckpointTiming> checkpoints();
};
