// The user activity record: creation by activity name and its JSON properties.
#include "core/entities/EntryContext/QMUserActivity.h"

#include "core/model/ManagedObjects/QMJSONProp.h"

// Creates activity records, the form with a step count building on the one with only a name, and
// names the attributes that take part in JSON; both creators return null when the insertion yields
// no record.
QMUserActivity* QMUserActivity::userActivityWithActivityName(
    const QString& name, platform::ManagedObjectContext& context)
{
    QMUserActivity* activity = insertInManagedObjectContext(&context);
    if (activity)
        activity->setActivityName(name);
    return activity;
}

QMUserActivity* QMUserActivity::userActivityWithActivityName(
    const QString& name, const std::optional<qint64>& stepCount, platform::ManagedObjectContext& context)
{
    QMUserActivity* activity = userActivityWithActivityName(name, context);
    // The optional is handed on as it is, so an unknown count stays distinct from 0.
    if (activity)
        activity->setStepCount(stepCount);
    return activity;
}

QMJSONProps QMUserActivity::jsonProps() const
{
    return {
        { QMUserActivityAttributes::activityName(), QMJSONPropClass<QMJSONPropStr>() },
        { QMUserActivityAttributes::stepCount(), QMJSONPropClass<QMJSONPropNum>() },
    };
}
