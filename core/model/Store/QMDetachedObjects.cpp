// Detached objects of an entity in no context, detached and attached copies, and copying and
// comparing attributes.
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/model/Store/QMQuillmarkModel.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/EntityDescription.h"

using platform::ManagedObject;

namespace {

// Lists the names from the object's entity description, so only attributes are covered and
// relationships are left out of every copy and comparison below. An object without an entity gives
// an empty list, which turns a copy into a no-op.
QStringList attributeNames(const ManagedObject& object)
{
    QStringList names;
    if (!object.entity())
        return names;
    for (const platform::AttributeDescription* attribute : object.entity()->attributes())
        names << attribute->name();
    return names;
}

} // namespace

// An unknown entity name is reported as a programming error and gives null, so callers must check
// the result.
std::shared_ptr<ManagedObject> newDetachedInstanceWithEntityName(
    const QString& entityName, const platform::ManagedObjectModel& model)
{
    const platform::EntityDescription* entity = model.entityNamed(entityName);
    if (!entity) {
        QMReportProgrammingError(QStringLiteral("Model does not contain an entity named %1").arg(entityName));
        return nullptr;
    }
    return std::shared_ptr<ManagedObject>(ManagedObject::makeForEntity(entity));
}

std::shared_ptr<ManagedObject> newDetachedInstance(const QString& entityName)
{
    return newDetachedInstanceWithEntityName(entityName, QMQuillmarkModel());
}

// The copy is made from the entity alone and put in no context; the caller holds it through the
// shared pointer.
std::shared_ptr<ManagedObject> detachedCopy(ManagedObject& object)
{
    std::shared_ptr<ManagedObject> copy(ManagedObject::makeForEntity(object.entity()));
    copyAttributesFromObject(*copy, object);
    return copy;
}

// Inserts the copy into the object's own context, so it becomes part of that context's pending
// changes. Null without a context, without an entity or when the insertion yields nothing.
ManagedObject* attachedCopy(ManagedObject& object)
{
    platform::ManagedObjectContext* context = object.managedObjectContext();
    if (!context || !object.entity())
        return nullptr;
    ManagedObject* copy = context->insertNewObjectForEntityForName(object.entity()->name());
    if (copy)
        copyAttributesFromObject(*copy, object);
    return copy;
}

// The target's attributes decide what is copied; one that only the source has is ignored.
void copyAttributesFromObject(ManagedObject& target, ManagedObject& source)
{
    for (const QString& name : attributeNames(target))
        target.setValueForKey(name, source.valueForKey(name));
}

// Compares names as well as values, each side listing its own attributes, so an attribute present
// on one side only makes the two unequal.
bool isEqualAttributes(ManagedObject& object, ManagedObject* other)
{
    if (!other)
        return false;
    QVariantMap mine;
    for (const QString& name : attributeNames(object))
        mine.insert(name, object.valueForKey(name));
    QVariantMap theirs;
    for (const QString& name : attributeNames(*other))
        theirs.insert(name, other->valueForKey(name));
    return mine == theirs;
}
