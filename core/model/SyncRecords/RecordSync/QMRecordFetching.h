#pragma once
// Typed fetches for the bookkeeping records' lookups: the objects of a
// request as their entity class, or the fetch error.

#include "platform/objectstore/codegen/GeneratedAccessors.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>

template <class T>
QMResult<QList<T*>> QMFetchRecords(platform::ManagedObjectContext& context, const platform::FetchRequest& request)
{
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return result.error();
    return platform::generated::objectsAs<T>(result->objects);
}
