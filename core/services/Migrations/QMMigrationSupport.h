#pragma once
// Small helpers the core's migration blocks share.

#include "qmcoreservices_export.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>
#include <QString>
#include <QUuid>

// Fetches `request` (objects) as `T`. Call on the context's queue.
template <class T>
QMResult<QList<T*>> QMMigrationFetch(platform::ManagedObjectContext& context, const platform::FetchRequest& request)
{
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return result.error();
    return objectsAs<T>(result->objects);
}

// A new identifier: the upper-case hyphenated form of a random UUID.
inline QString QMMigrationNewIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Save if possible after every 50th changed object; finish() saves once
// more at the end.
class QMCORESERVICES_TESTING_EXPORT QMMigrationPeriodicSaver {
public:
    static constexpr int interval = 50;
    explicit QMMigrationPeriodicSaver(platform::ManagedObjectContext& context)
        : m_context(context)
    {
    }
    void objectChanged();
    void finish();

private:
    platform::ManagedObjectContext& m_context;
    int m_changed = 0;
};
