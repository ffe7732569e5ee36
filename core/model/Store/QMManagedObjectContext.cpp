// The core's context: a log line for every inaccessible fault.
#include "core/model/Store/QMManagedObjectContext.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/objectstore/model/EntityDescription.h"

// Builds the text that describes a managed object and uses it in the message logged when a fault
// cannot be filled. The fault handler passes its arguments on to the message builder, logs the
// result and answers true whatever the object or property is.
QString QMManagedObjectDescription(const platform::ManagedObject* object)
{
    if (!object)
        return QStringLiteral("(null)");
    // An object without an entity still gets a name, taken from its object ID.
    const QString entity = object->entity() ? object->entity()->name() : object->objectID().entityName();
    // The multi-argument arg() replaces all places in one pass, so a percent sign inside a name or
    // ID is not taken for a placeholder.
    return QStringLiteral("<%1 0x%2> (entity: %1; id: %3)")
        .arg(entity, QString::number(reinterpret_cast<quintptr>(object), 16), object->objectID().description());
}

QString QMManagedObjectContext::inaccessibleFaultMessage(platform::ManagedObject* object,
    const platform::ManagedObjectID& objectID, const platform::PropertyDescription* property)
{
    return QStringLiteral("Should handle inaccessible fault called on object: ") + QMManagedObjectDescription(object)
        + QStringLiteral(" with ID ") + objectID.description() + QStringLiteral(". Triggered by property: ")
        + (property ? property->name() : QString());
}

bool QMManagedObjectContext::shouldHandleInaccessibleFault(platform::ManagedObject* object,
    const platform::ManagedObjectID& objectID, const platform::PropertyDescription* property)
{
    QMLogInfo("%@", inaccessibleFaultMessage(object, objectID, property));
    return true;
}
