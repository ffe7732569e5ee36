#pragma once
// One server-side feature the account is enrolled in ("FeatureEnrollment"),
// in the user's ordered featureEnrollments. The account update writes them.

#include "qmcoreentities_export.h"
#include "_QMFeatureEnrollment.h"

#include <QString>

class QMCOREENTITIES_EXPORT QMFeatureEnrollment : public _QMFeatureEnrollment {
public:
    // An enrollment for `feature` that belongs to a user (no defined order
    // among several); null when none, or after logging a failed fetch. Call
    // on the context's queue.
    static QMFeatureEnrollment* userFeatureEnrollmentForFeature(
        const QString& feature, platform::ManagedObjectContext& context);
};
