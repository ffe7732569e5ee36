#pragma once
// The base class of the system's stored entities: the generated entity
// classes (_QMEntry, ...) derive from it, and through them the hand-written
// ones. It adds the fix-up of objects inserted into child contexts,
// relationship setting that accepts detached objects, the stored (last
// saved) values, and JSON import and export driven by descriptor tables.
//
// Detached objects are objects of an entity that belong to no context: they
// hold attribute values only. They travel as QMDetachedObject (shared
// ownership) or as a raw ManagedObject* whose managedObjectContext() is
// null. A detached value given to a relationship is never linked itself: an
// object of its entity with its non-null attribute values is inserted into
// the receiver's context instead (or an equal related object is kept).
//
// JSON values are JSON-shaped QVariants: QVariantMap, QVariantList, QString,
// numbers, bool, and null (an invalid QVariant or one holding nullptr).
//
// Declaring a descriptor table (see QMJSONProp.h):
//
//   QMJSONProps QMEntry::jsonProps() const
//   {
//       return {
//           // a descriptor class: the JSON key is the key path
//           {QStringLiteral("creationDate"), QMJSONPropClass<QMJSONPropDate>()},
//           // a descriptor instance with its own key path
//           {QStringLiteral("text"), QMJSONPropStr::propWithKeyPath(QMEntryAttributes::markdownText())},
//           {QStringLiteral("location"),
//            QMJSONPropManaged::propWithKeyPath(QMEntryRelationships::location(), QStringLiteral("Location"))},
//       };
//   }
//
// Every call is made on the queue of the object's context (any thread for a
// detached object).

#include "qmcoremodel_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"

#include "platform/objectstore/context/ManagedObject.h"

#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace platform {
class ManagedObjectContext;
}

class QMCOREMODEL_EXPORT QMManagedObject : public platform::ManagedObject {
public:
    // Sets the relationship `key` (to-one) to `value`: an object of the
    // receiver's context, a detached object, or none (invalid QVariant or a
    // null pointer). Nothing happens when `value` already is the stored
    // object or the receiver is in no context. A detached value is replaced
    // by the related object already stored when that object is not deleted
    // and its values for the detached object's attributes are equal;
    // otherwise by a new object inserted into the receiver's context with
    // the detached object's non-null attribute values. An object of another
    // context is a caller error: reported ("Attempting to set %@ from another
    // context") and not set.
    void setPossiblyDetachedValue(const QVariant& value, const QString& key);
    void setPossiblyDetachedValue(platform::ManagedObject* value, const QString& key);

    // The store's own setter and getter of `key`, which an entity class's
    // overriding typed accessors never reach: the platform's key-value
    // access of the generic object.
    void setValueViaOriginalCoreDataMethod(const QVariant& value, const QString& key);
    QVariant getValueViaOriginalCoreDataMethodForKey(const QString& key);

    // The key-value setter of generic writers (JSON import). Attributes are
    // written through setValueViaOriginalCoreDataMethod; a to-one
    // relationship through setPossiblyDetachedValue; a to-many relationship
    // takes a QList<ManagedObject*> or a QVariantList of members (objects or
    // detached objects, which are inserted as above). Entity classes override
    // it to route keys through their own setters.
    virtual void setValue(const QVariant& value, const QString& key);

    // The attribute values as last saved: a fresh private context on the same
    // coordinator reads the object's row. None when the object is in no
    // context, was never saved, is deleted, or its row is gone (logged:
    // "Couldn't find this value in the database?"). Call on the object's
    // queue.
    std::optional<QVariantMap> qm_persistentValues();

    // A detached object of the receiver's class and entity with its
    // attribute values.
    QMDetachedObject copy();
    QMDetachedObject mutableCopy() { return copy(); }

    // --- JSON ---

    // The descriptor table (JSON key -> descriptor or descriptor class);
    // empty here. The two below answer jsonProps() unless overridden.
    virtual QMJSONProps jsonProps() const;
    virtual QMJSONProps jsonPropsForImport() const;
    virtual QMJSONProps jsonPropsForExport() const;

    // `prop` as a descriptor: a descriptor class becomes its
    // propWithKeyPath(key).
    static std::shared_ptr<const QMJSONProp> jsonPropNormalized(const QMJSONPropRef& prop, const QString& key);

    // Every export table key with an export value; keys without one are left
    // out (no JSON null is written).
    QVariantMap dictionaryForJSONExport();
    // Imports the values of `dictionary` whose keys the import table names;
    // other keys are ignored and absent keys leave their property unchanged.
    void updateUsingJSONDictionary(const QVariantMap& dictionary);

    // A new T inserted into `context` and filled from `dictionary`; null when
    // T cannot be inserted there (no context: reported by the insertion).
    template <class T>
    static T* insertUsingJSONDictionary(const QVariantMap& dictionary, platform::ManagedObjectContext* context)
    {
        T* object = T::insertInManagedObjectContext(context);
        if (object)
            object->updateUsingJSONDictionary(dictionary);
        return object;
    }
    // The same by entity name, for code that knows no class.
    static QMManagedObject* insertUsingJSONDictionary(
        const QVariantMap& dictionary, platform::ManagedObjectContext* context, const QString& entityName);

    // The value at a dot-separated key path through to-one relationships;
    // none when a step has no object.
    static QVariant valueForKeyPath(platform::ManagedObject* object, const QString& keyPath);
    // The value of `key` through the entity class's key-value setter when
    // `object` is a QMManagedObject, else through the platform's.
    static void setValueUsingAccessor(platform::ManagedObject* object, const QVariant& value, const QString& key);
    // An object of `object`'s entity in `context`, made by insertion, with
    // the non-null attribute values of `object` (a detached object).
    static platform::ManagedObject* insertedCopy(
        platform::ManagedObject* object, platform::ManagedObjectContext* context);

private:
    platform::ManagedObject* attachedValue(const QVariant& value, const QString& key, bool& ok);
};
