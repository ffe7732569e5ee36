#pragma once
// The context class of the core: the platform's context plus a log line for
// every inaccessible fault (an object whose row another context or process
// deleted). Behaviour is otherwise the base class's.
//
// The base class has no virtual destructor: own a QMManagedObjectContext
// through its own type, never delete it through a base-class pointer.

#include "qmcoremodel_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/PropertyDescription.h"

#include <QString>

class QMCOREMODEL_EXPORT QMManagedObjectContext : public platform::ManagedObjectContext {
public:
    explicit QMManagedObjectContext(platform::ManagedObjectContextConcurrencyType type)
        : platform::ManagedObjectContext(type)
    {
    }

    // Asked when the store cannot supply the data of `object`'s fault;
    // `property` is the property whose access fired it (may be null). Logs
    // the event (info level, asynchronously) and answers true: the object
    // is handled by reading as empty, as discarded objects do.
    bool shouldHandleInaccessibleFault(platform::ManagedObject* object, const platform::ManagedObjectID& objectID,
        const platform::PropertyDescription* property);

    // The message logged by shouldHandleInaccessibleFault.
    static QString inaccessibleFaultMessage(platform::ManagedObject* object, const platform::ManagedObjectID& objectID,
        const platform::PropertyDescription* property);
};

// "<Entry 0x…> (entity: Entry; id: Entry/p12)"; "(null)" for none.
QMCOREMODEL_EXPORT QString QMManagedObjectDescription(const platform::ManagedObject* object);
