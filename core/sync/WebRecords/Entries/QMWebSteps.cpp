// An entry's "steps" object: made from user activity, with a lenient "ignore" and required
// "stepCount".
#include "core/sync/WebRecords/Entries/QMWebSteps.h"

#include "core/entities/EntryContext/QMUserActivity.h"

// Moves a step count and its hide flag between a local activity and JSON; decoding and encoding
// share the field table of the backing data, so a field added there reaches both, while the hash
// lists its inputs by hand.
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
    if (count == 0)
        return std::nullopt;
    return QMWebSteps(activity->ignoreStepCountValue(), count);
}

size_t qHash(const QMWebSteps& steps, size_t seed)
{
    // Takes the flag as stored, not through ignore(), so absent and false, which compare unequal,
    // can hash apart.
    return qHashMulti(seed, steps.backingData().ignore, steps.stepCount());
}

void QMWebSteps::decodeJSON(QMJSONKeyedDecoder& container)
{
    QMJSONDecodeFields(container, m_data);
}

void QMWebSteps::encodeJSON(QMJSONKeyedEncoder& container) const
{
    QMJSONEncodeFields(container, m_data);
}
