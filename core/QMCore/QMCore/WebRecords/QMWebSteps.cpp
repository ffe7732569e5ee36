/*
 * Carries a step count and its ignore flag between a user activity and JSON, and hashes the pair.
 */
#include "QMCore/WebRecords/QMWebSteps.h"

#include "QMCore/EntryContext/QMUserActivity.h"

void QMWebSteps::BackingData::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("ignore", ignore);
    container.decode("stepCount", stepCount);
}

void QMWebSteps::BackingData::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("ignore", ignore);
    container.encode("stepCount", stepCount);
}

QMWebSteps::QMWebSteps(std::optional<bool> ignore, qint64 stepCount)
{
    m_data.ignore = ignore;
    m_data.stepCount = stepCount;
}

std::optional<QMWebSteps> QMWebSteps::fromUserActivity(QMUserActivity* activity)
{
    if (!activity)
        return std::nullopt;
    const qint64 count = activity->stepCountValue();
    // A count of 0 means there is nothing to record, just like a null activity: an activity with 0
    // steps gives no record even when its ignore flag is set.
    if (count == 0)
        return std::nullopt;
    return QMWebSteps(activity->ignoreStepCountValue(), count);
}

size_t qHash(const QMWebSteps& steps, size_t seed)
{
    return qHashMulti(seed, steps.backingData().ignore, steps.stepCount());
}
