// Finding the user's "FeatureEnrollment" for a feature.
#include "core/entities/Users/QMFeatureEnrollment.h"

#include "core/foundation/Logging/QMLog.h"

using platform::Expression;

QMFeatureEnrollment* QMFeatureEnrollment::userFeatureEnrollmentForFeature(
    const QString& feature, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    // The second condition passes over enrollments that have no user, even when their feature
    // matches.
    request.predicate = Expression::keyPath(QMFeatureEnrollmentAttributes::feature()).equalTo(feature)
        && Expression::keyPath(QMFeatureEnrollmentRelationships::user()).notEqualTo(nullptr);
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
    if (!found) {
        // A failed fetch and an empty result both give the caller null; only this warning tells
        // them apart.
        QMLogWarn("Fetch request error : %@", found.error());
        return nullptr;
    }
    // The cast also gives null if the object is not a QMFeatureEnrollment.
    return found->objects.isEmpty() ? nullptr : dynamic_cast<QMFeatureEnrollment*>(found->objects.first());
}
