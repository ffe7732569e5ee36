#pragma once
// The objects of a context that one metadata hit of the index names: the
// attachment of an identifier (its entry added to `entryResults`), every tag
// of a name, a visible journal of a name, or a named region. Run on the
// context's queue.

#include "core/services/Search/QMSearchMetadataResult.h"

#include <QList>

namespace platform {
class ManagedObject;
class ManagedObjectContext;
}

class QMEntry;

QList<platform::ManagedObject*> QMSearchMetadataObjects(
    const QMSearchMetadataResult& result, platform::ManagedObjectContext& context, QList<QMEntry*>& entryResults);
