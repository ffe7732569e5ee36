#pragma once
// What the generated entity classes call: conversions between the canonical
// values a managed object holds (value/Values.h) and the typed values their
// accessors take and return, checked casts to the entity classes, and the
// context checks of the generated class operations.
//
// Typed forms: string, date, URI and binary data use the Qt type's own null
// (a null QString, an invalid QDateTime, an empty QUrl, a null QByteArray);
// numbers, Booleans and UUIDs, whose types have no null, are std::optional.

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/EntityDescription.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <optional>
#include <type_traits>

// The generated classes are always offered beside the library that builds
// them: the entities are made and read in every library above it.
#define QM_GENERATED_ENTITY_EXPORT __attribute__((visibility("default")))

namespace platform {
namespace generated {

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
    using Inner = T;
};

// A stored value in the accessor's type; null becomes the type's null.
template <class T> T fromValue(const QVariant& value)
{
    if constexpr (IsOptional<T>::value) {
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        return value.value<typename IsOptional<T>::Inner>();
    } else {
        if (!value.isValid())
            return T();
        return value.value<T>();
    }
}

template <class T> QVariant toValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

template <class T> QVariant toValue(const T& value)
{
    return QVariant::fromValue(value);
}

// `object` as the entity class T, or null when it is not one (an entity
// whose objects are made by another class than the generated one).
// A generated class names itself (entityClassName), so its objects are
// told apart without its type information; other classes are cast.
template <class T> T* objectAs(ManagedObject* object)
{
    if constexpr (requires { T::entityClassName; })
        return object && object->isOfEntityClass(T::entityClassName) ? static_cast<T*>(object) : nullptr;
    else
        return dynamic_cast<T*>(object);
}

// The objects of `objects` (any list or set of managed-object pointers) that
// are of class T, in the container's order; others are left out (fetch
// results and relationships may hold subentities).
template <class T, class Objects> QList<T*> objectsAs(const Objects& objects)
{
    QList<T*> typed;
    typed.reserve(objects.size());
    for (auto* object : objects) {
        if (T* t = objectAs<T>(object))
            typed.append(t);
    }
    return typed;
}

template <class T> QVariant toObjectValue(T* object)
{
    return QVariant::fromValue<ManagedObject*>(object);
}

template <class T> QVariant toObjectsValue(const QList<T*>& objects)
{
    QList<ManagedObject*> plain;
    plain.reserve(objects.size());
    for (T* object : objects)
        plain.append(object);
    return QVariant::fromValue(plain);
}

// False, after reporting "Invalid parameter not satisfying: moc_", when the
// caller passed no context.
inline bool checkContext(const ManagedObjectContext* moc_)
{
    if (moc_)
        return true;
    qCritical("Invalid parameter not satisfying: %s", "moc_");
    return false;
}

// The entity `entityName` of the context's model; null when the context has
// no coordinator or the model has no such entity.
inline const EntityDescription* entityInContext(ManagedObjectContext* moc_, const QString& entityName)
{
    if (!checkContext(moc_) || !moc_->persistentStoreCoordinator())
        return nullptr;
    return moc_->persistentStoreCoordinator()->managedObjectModel().entityNamed(entityName);
}

// Inserts a new object of `entityName` as T; null when the context cannot
// (no context, unknown or abstract entity) or makes another class.
template <class T> T* insertInContext(ManagedObjectContext* moc_, const QString& entityName)
{
    if (!checkContext(moc_))
        return nullptr;
    ManagedObject* object = moc_->insertNewObjectForEntityForName(entityName);
    T* typed = objectAs<T>(object);
    if (object && !typed)
        qWarning().noquote() << "inserted" << entityName << "is not of its generated class";
    return typed;
}

inline FetchRequest fetchRequestFor(const QString& entityName)
{
    FetchRequest request;
    request.entityName = entityName;
    return request;
}

// Ordered to-many edits by index; out-of-range indexes do nothing.
inline void removeObjectAtIndex(ManagedObject* owner, const QString& key, qsizetype index)
{
    const QList<ManagedObject*> members = owner->objectsForKey(key);
    if (index >= 0 && index < members.size())
        owner->removeObject(key, members.at(index));
}

inline void replaceObjectAtIndex(ManagedObject* owner, const QString& key, qsizetype index, ManagedObject* object)
{
    const QList<ManagedObject*> members = owner->objectsForKey(key);
    if (!object || index < 0 || index >= members.size() || members.at(index) == object)
        return;
    owner->removeObject(key, members.at(index));
    owner->insertObject(key, object, index);
}

} // namespace generated
} // namespace platform
