#pragma once
// Descriptors of relationships: a to-one relationship travels as the related
// object's JSON dictionary, a to-many one as an array of such dictionaries.
//
// Import makes new objects of `entityName`: detachable descriptors make
// detached objects (inserted, or replaced by an equal stored object, by the
// owner's relationship setter); the others insert into the owner's context
// (nothing, with a warning, when the owner has none). A value of the wrong
// shape is logged as a warning; the new object then stays empty.

#include "qmcoremodel_export.h"
#include "core/model/ManagedObjects/QMJSONProp.h"

class QMCOREMODEL_EXPORT QMJSONPropManaged : public QMJSONProp {
public:
    QMJSONPropManaged(QString valueKeyPath, QString entityName, bool detachable, bool readOnly = false);

    static std::shared_ptr<QMJSONPropManaged> propWithKeyPath(const QString& keyPath, const QString& entityName);
    static std::shared_ptr<QMJSONPropManaged> propWithKeyPath(
        const QString& keyPath, const QString& entityName, bool detachable);
    // A relationship descriptor needs its entity: not usable as a class in a
    // table, nor by key path alone.
    static std::shared_ptr<QMJSONPropManaged> propWithKeyPath(const QString& keyPath) = delete;

    const QString& entityName() const { return m_entityName; }
    bool detachable() const { return m_detachable; }

    // The related object's dictionaryForJSONExport (an empty dictionary when
    // it is no QMManagedObject); nothing without a related object.
    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const override;
    std::optional<QVariant> jsonExportValueFromRealValue(const QVariant& realValue) const;

    // A new object filled from the dictionary `value`: a QMDetachedObject
    // when detachable, else a ManagedObject* of the parent's context (none
    // when the parent has no context).
    using QMJSONProp::realValueFromJSONValue;
    QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const override;

    // Fills `instance` from the dictionary `value`; logs and leaves it as it
    // is when `value` is no dictionary or `instance` no QMManagedObject.
    void updateEntityInstance(platform::ManagedObject* instance, const QVariant& value) const;

protected:
    // One new related object for `value` (see realValueFromJSONValue).
    QVariant newRelatedObject(const QVariant& value, platform::ManagedObject* parent) const;

private:
    QString m_entityName;
    bool m_detachable = true;
};

// A to-many relationship: exports the members as an array (nothing when
// there are none); imports an array as a QVariantList of new objects, one
// per element (elements that give none are left out).
class QMCOREMODEL_EXPORT QMJSONPropManagedSet : public QMJSONPropManaged {
public:
    using QMJSONPropManaged::QMJSONPropManaged;

    static std::shared_ptr<QMJSONPropManagedSet> propWithKeyPath(const QString& keyPath, const QString& entityName);
    static std::shared_ptr<QMJSONPropManagedSet> propWithKeyPath(
        const QString& keyPath, const QString& entityName, bool detachable);
    static std::shared_ptr<QMJSONPropManagedSet> propWithKeyPath(const QString& keyPath) = delete;

    // A value that is no to-many relationship is a caller error: reported,
    // and nothing is exported.
    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const override;
    using QMJSONProp::realValueFromJSONValue;
    QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const override;
};
