// The stored entity base: child-context copies, detached relationship values, and value access
// through the original methods.
#include "core/model/ManagedObjects/QMManagedObject.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMJSONProp.h"
#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/value/Values.h"

namespace {

QVariantMap attributeValues(platform::ManagedObject* object, bool primitive)
{
    QVariantMap values;
    if (!object || !object->entity())
        return values;
    for (const platform::AttributeDescription* attribute : object->entity()->attributes()) {
        const QString& name = attribute->name();
        values.insert(name, primitive ? object->primitiveValueForKey(name) : object->valueForKey(name));
    }
    return values;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool aNull = platform::isNullValue(a);
    const bool bNull = platform::isNullValue(b);
    if (aNull || bNull)
        return aNull == bNull;
    return a == b;
}

// Whether `stored` holds `detached`'s value for each of `detached`'s
// attributes.
bool hasAttributesOf(platform::ManagedObject* stored, platform::ManagedObject* detached)
{
    // By name: a detached object may come from another loaded copy of the
    // same model than the store's.
    if (!stored->entity() || !detached->entity() || stored->entity()->name() != detached->entity()->name())
        return false;
    for (const platform::AttributeDescription* attribute : detached->entity()->attributes()) {
        const QString& name = attribute->name();
        if (!sameValue(stored->valueForKey(name), detached->valueForKey(name)))
            return false;
    }
    return true;
}

platform::ManagedObject* objectIn(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QMDetachedObject>())
        return value.value<QMDetachedObject>().get();
    if (value.metaType() == QMetaType::fromType<platform::ManagedObject*>())
        return value.value<platform::ManagedObject*>();
    return nullptr;
}

} // namespace

platform::ManagedObject* QMManagedObject::insertedCopy(
    platform::ManagedObject* object, platform::ManagedObjectContext* context)
{
    if (!object || !object->entity() || !context)
        return nullptr;
    platform::ManagedObject* inserted = context->insertNewObjectForEntityForName(object->entity()->name());
    if (!inserted)
        return nullptr;
    for (const platform::AttributeDescription* attribute : object->entity()->attributes()) {
        const QVariant value = object->valueForKey(attribute->name());
        if (!platform::isNullValue(value))
            inserted->setValueForKey(attribute->name(), value);
    }
    return inserted;
}

platform::ManagedObject* QMManagedObject::attachedValue(const QVariant& value, const QString& key, bool& ok)
{
    ok = true;
    platform::ManagedObject* object = objectIn(value);
    if (!object)
        return nullptr;
    platform::ManagedObjectContext* context = managedObjectContext();
    if (object->managedObjectContext() == context)
        return object;
    if (object->managedObjectContext()) {
        QMReportProgrammingError(QStringLiteral("Attempting to set %1 from another context").arg(key));
        ok = false;
        return nullptr;
    }
    // Detached: an equal related object already stored is kept.
    if (platform::ManagedObject* current
        = platform::ManagedObject::valueForKey(key).value<platform::ManagedObject*>()) {
        if (!current->isDeleted() && hasAttributesOf(current, object))
            return current;
    }
    return insertedCopy(object, context);
}

void QMManagedObject::setPossiblyDetachedValue(const QVariant& value, const QString& key)
{
    platform::ManagedObject* object = objectIn(value);
    if (object && object == platform::ManagedObject::valueForKey(key).value<platform::ManagedObject*>())
        return;
    if (!managedObjectContext())
        return;
    bool ok = true;
    platform::ManagedObject* attached = attachedValue(value, key, ok);
    if (!ok)
        return;
    // A detached value equal to the stored object keeps it: writing it again
    // would still count as a change of the receiver.
    if (attached && attached == platform::ManagedObject::valueForKey(key).value<platform::ManagedObject*>())
        return;
    setValueViaOriginalCoreDataMethod(QVariant::fromValue(attached), key);
}

void QMManagedObject::setPossiblyDetachedValue(platform::ManagedObject* value, const QString& key)
{
    setPossiblyDetachedValue(QVariant::fromValue(value), key);
}

void QMManagedObject::setValueViaOriginalCoreDataMethod(const QVariant& value, const QString& key)
{
    platform::ManagedObject::setValueForKey(key, value);
}

QVariant QMManagedObject::getValueViaOriginalCoreDataMethodForKey(const QString& key)
{
    return platform::ManagedObject::valueForKey(key);
}

void QMManagedObject::setValue(const QVariant& value, const QString& key)
{
    const platform::RelationshipDescription* relationship = entity() ? entity()->relationshipNamed(key) : nullptr;
    if (!relationship) {
        setValueViaOriginalCoreDataMethod(value, key);
        return;
    }
    if (!relationship->isToMany()) {
        setPossiblyDetachedValue(value, key);
        return;
    }
    QList<platform::ManagedObject*> members;
    if (value.metaType() == QMetaType::fromType<QList<platform::ManagedObject*>>()) {
        members = value.value<QList<platform::ManagedObject*>>();
    } else if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& element : value.toList())
            members.append(objectIn(element));
    } else if (!QMJSONProp::isJSONNull(value)) {
        QMLogWarn("ignored value for %@ : %@", key, value);
        return;
    }
    QList<platform::ManagedObject*> attached;
    for (platform::ManagedObject* member : std::as_const(members)) {
        if (!member)
            continue;
        if (!member->managedObjectContext()) {
            if (platform::ManagedObject* inserted = insertedCopy(member, managedObjectContext()))
                attached.append(inserted);
        } else if (member->managedObjectContext() != managedObjectContext()) {
            QMReportProgrammingError(QStringLiteral("Attempting to set %1 from another context").arg(key));
            return;
        } else {
            attached.append(member);
        }
    }
    setValueViaOriginalCoreDataMethod(QVariant::fromValue(attached), key);
}

std::optional<QVariantMap> QMManagedObject::qm_persistentValues()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || objectID().isTemporaryID() || isDeleted() || !context->persistentStoreCoordinator())
        return std::nullopt;
    platform::ManagedObjectContext reader(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader.setPersistentStoreCoordinator(context->persistentStoreCoordinator());
    std::optional<QVariantMap> values;
    const platform::ManagedObjectID id = objectID();
    reader.performAndWait([&] {
        QMResult<platform::ManagedObject*> stored = reader.existingObjectWithID(id);
        if (!stored) {
            QMLogWarn("Couldn't find this value in the database?");
            return;
        }
        values = attributeValues(*stored, false);
    });
    return values;
}

QMDetachedObject QMManagedObject::copy()
{
    return detachedCopy(*this);
}

QMJSONProps QMManagedObject::jsonProps() const
{
    return {};
}

QMJSONProps QMManagedObject::jsonPropsForImport() const
{
    return jsonProps();
}

QMJSONProps QMManagedObject::jsonPropsForExport() const
{
    return jsonProps();
}

std::shared_ptr<const QMJSONProp> QMManagedObject::jsonPropNormalized(const QMJSONPropRef& prop, const QString& key)
{
    if (prop.isClass())
        return prop.factory()(key);
    return prop.prop();
}

QVariantMap QMManagedObject::dictionaryForJSONExport()
{
    QVariantMap dictionary;
    const QMJSONProps props = jsonPropsForExport();
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        const std::shared_ptr<const QMJSONProp> prop = jsonPropNormalized(it.value(), it.key());
        if (!prop)
            continue;
        if (std::optional<QVariant> value = prop->jsonExportValueFromObj(this))
            dictionary.insert(it.key(), *value);
    }
    return dictionary;
}

void QMManagedObject::updateUsingJSONDictionary(const QVariantMap& dictionary)
{
    const QMJSONProps props = jsonPropsForImport();
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        const auto value = dictionary.constFind(it.key());
        if (value == dictionary.cend())
            continue;
        if (const std::shared_ptr<const QMJSONProp> prop = jsonPropNormalized(it.value(), it.key()))
            prop->jsonImportIntoObj(this, *value);
    }
}

QMManagedObject* QMManagedObject::insertUsingJSONDictionary(
    const QVariantMap& dictionary, platform::ManagedObjectContext* context, const QString& entityName)
{
    if (!context) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: context"));
        return nullptr;
    }
    auto* object = dynamic_cast<QMManagedObject*>(context->insertNewObjectForEntityForName(entityName));
    if (object)
        object->updateUsingJSONDictionary(dictionary);
    return object;
}

QVariant QMManagedObject::valueForKeyPath(platform::ManagedObject* object, const QString& keyPath)
{
    const QStringList steps = keyPath.split(QLatin1Char('.'));
    for (qsizetype i = 0; object && i < steps.size(); ++i) {
        const QVariant value = object->valueForKey(steps.at(i));
        if (i == steps.size() - 1)
            return value;
        object = value.value<platform::ManagedObject*>();
    }
    return {};
}

void QMManagedObject::setValueUsingAccessor(platform::ManagedObject* object, const QVariant& value, const QString& key)
{
    if (!object)
        return;
    if (auto* managed = dynamic_cast<QMManagedObject*>(object))
        managed->setValue(value, key);
    else
        object->setValueForKey(key, value);
}
