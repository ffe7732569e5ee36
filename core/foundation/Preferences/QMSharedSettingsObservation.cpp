// The observable-object side of QMSharedSettings: the process-wide change
// publisher and the first-entry flag as a boolean.

#include "core/foundation/Preferences/QMSharedSettings.h"

platform::ChangePublisher& QMSharedSettings::objectWillChange()
{
    static platform::ChangePublisher* publisher = new platform::ChangePublisher;
    return *publisher;
}

void QMSharedSettings::publishObjectWillChange()
{
    objectWillChange().send();
}

void QMSharedSettings::firstEntryCreated(bool created)
{
    setFirstEntryCreated(created ? QStringLiteral("YES") : QStringLiteral("NO"));
}

bool QMSharedSettings::hasCreatedFirstEntry() const
{
    return firstEntryCreated() == QLatin1String("YES");
}
