// Relationship descriptors: to-one objects as dictionaries, to-many as arrays, and related objects
// made on import.
#include "core/model/ManagedObjects/QMJSONPropManaged.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMManagedObject.h"
#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QDebug>

namespace {

// A value as a log line shows it: an imported document may nest its
// values thousands deep or hold millions of them, so containers are
// followed only so deep and the text is cut at a length.
constexpr int describedDepth = 4;
constexpr qsizetype describedLength = 300;

void describeInto(const QVariant& value, int depth, QString& text)
{
    if (text.size() > describedLength)
        return;
    const bool isList = value.metaType() == QMetaType::fromType<QVariantList>();
    const bool isMap = value.metaType() == QMetaType::fromType<QVariantMap>();
    if (value.metaType() == QMetaType::fromType<QString>()) {
        text += QLatin1Char('"') + static_cast<const QString*>(value.constData())->left(describedLength)
            + QLatin1Char('"');
        return;
    }
    if (!isList && !isMap) {
        QString scalar;
        QDebug(&scalar).noquote() << value;
        text += scalar.left(describedLength);
        return;
    }
    if (depth >= describedDepth) {
        text += isList ? QStringLiteral("[…]") : QStringLiteral("{…}");
        return;
    }
    text += isList ? QLatin1Char('[') : QLatin1Char('{');
    bool first = true;
    const auto member = [&](const QString* key, const QVariant& element) {
        if (!first)
            text += QStringLiteral(", ");
        first = false;
        if (key)
            text += *key + QStringLiteral(": ");
        describeInto(element, depth + 1, text);
        return text.size() <= describedLength;
    };
    if (isList) {
        for (const QVariant& element : *static_cast<const QVariantList*>(value.constData())) {
            if (!member(nullptr, element))
                break;
        }
    } else {
        const auto& map = *static_cast<const QVariantMap*>(value.constData());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!member(&it.key(), it.value()))
                break;
        }
    }
    text += isList ? QLatin1Char(']') : QLatin1Char('}');
}

QString describe(const QVariant& value)
{
    QString text;
    describeInto(value, 0, text);
    if (text.size() > describedLength) {
        text.truncate(describedLength);
        text += QStringLiteral("…");
    }
    return text;
}

QString describe(const platform::ManagedObject* object)
{
    if (!object)
        return QStringLiteral("(null)");
    return QStringLiteral("<%1: %2>")
        .arg(object->entity() ? object->entity()->name() : QStringLiteral("?"), object->objectID().description());
}

// The model an owner's related objects come from.
const platform::ManagedObjectModel* modelOf(platform::ManagedObject* owner)
{
    platform::ManagedObjectContext* context = owner ? owner->managedObjectContext() : nullptr;
    if (context && context->persistentStoreCoordinator())
        return &context->persistentStoreCoordinator()->managedObjectModel();
    return nullptr;
}

} // namespace

QMJSONPropManaged::QMJSONPropManaged(QString valueKeyPath, QString entityName, bool detachable, bool readOnly)
    : QMJSONProp(std::move(valueKeyPath), readOnly)
    , m_entityName(std::move(entityName))
    , m_detachable(detachable)
{
}

std::shared_ptr<QMJSONPropManaged> QMJSONPropManaged::propWithKeyPath(const QString& keyPath, const QString& entityName)
{
    return std::make_shared<QMJSONPropManaged>(keyPath, entityName, true);
}

std::shared_ptr<QMJSONPropManaged> QMJSONPropManaged::propWithKeyPath(
    const QString& keyPath, const QString& entityName, bool detachable)
{
    return std::make_shared<QMJSONPropManaged>(keyPath, entityName, detachable);
}

std::optional<QVariant> QMJSONPropManaged::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    return jsonExportValueFromRealValue(valueFromObj(object));
}

std::optional<QVariant> QMJSONPropManaged::jsonExportValueFromRealValue(const QVariant& realValue) const
{
    platform::ManagedObject* related = nullptr;
    if (realValue.metaType() == QMetaType::fromType<platform::ManagedObject*>())
        related = realValue.value<platform::ManagedObject*>();
    else if (realValue.metaType() == QMetaType::fromType<QMDetachedObject>())
        related = realValue.value<QMDetachedObject>().get();
    if (!related)
        return std::nullopt;
    if (auto* managed = dynamic_cast<QMManagedObject*>(related))
        return managed->dictionaryForJSONExport();
    return QVariantMap();
}

void QMJSONPropManaged::updateEntityInstance(platform::ManagedObject* instance, const QVariant& value) const
{
    if (value.metaType() != QMetaType::fromType<QVariantMap>()) {
        QMLogWarn("While importing JSON into entity (%@) via keypath (%@), value (%@) was not a dictionary.",
            m_entityName, valueKeyPath(), describe(value));
        return;
    }
    auto* managed = dynamic_cast<QMManagedObject*>(instance);
    if (!managed) {
        QMLogWarn("While importing JSON into entity (%@) via keypath (%@) instance (%@), it did not respond to "
                  "updateUsingJSONDictionary:.",
            m_entityName, valueKeyPath(), describe(instance));
        return;
    }
    managed->updateUsingJSONDictionary(value.toMap());
}

QVariant QMJSONPropManaged::newRelatedObject(const QVariant& value, platform::ManagedObject* parent) const
{
    if (m_detachable) {
        // The parent's own model: the one its store was opened with.
        const platform::ManagedObjectModel* model = modelOf(parent);
        if (!model) {
            QMReportProgrammingError(QStringLiteral("Model does not contain an entity named %1").arg(m_entityName));
            return {};
        }
        QMDetachedObject detached = newDetachedInstanceWithEntityName(m_entityName, *model);
        if (!detached)
            return {};
        updateEntityInstance(detached.get(), value);
        return QVariant::fromValue(detached);
    }
    platform::ManagedObjectContext* context = parent ? parent->managedObjectContext() : nullptr;
    if (!context) {
        QMLogWarn("Prop Obj (%@) had a parent (%@) that did not respond to managedObjectContex, so could not import "
                  "value (%@).",
            valueKeyPath(), describe(parent), describe(value));
        return {};
    }
    platform::ManagedObject* inserted = context->insertNewObjectForEntityForName(m_entityName);
    if (!inserted) {
        QMReportProgrammingError(QStringLiteral("Model does not contain an entity named %1").arg(m_entityName));
        return {};
    }
    updateEntityInstance(inserted, value);
    return QVariant::fromValue(inserted);
}

QVariant QMJSONPropManaged::realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const
{
    return newRelatedObject(value, parent);
}

// --- Sets ---

std::shared_ptr<QMJSONPropManagedSet> QMJSONPropManagedSet::propWithKeyPath(
    const QString& keyPath, const QString& entityName)
{
    return std::make_shared<QMJSONPropManagedSet>(keyPath, entityName, true);
}

std::shared_ptr<QMJSONPropManagedSet> QMJSONPropManagedSet::propWithKeyPath(
    const QString& keyPath, const QString& entityName, bool detachable)
{
    return std::make_shared<QMJSONPropManagedSet>(keyPath, entityName, detachable);
}

std::optional<QVariant> QMJSONPropManagedSet::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    const QVariant value = valueFromObj(object);
    if (isJSONNull(value))
        return std::nullopt;
    if (value.metaType() != QMetaType::fromType<QList<platform::ManagedObject*>>()) {
        QMReportProgrammingError(
            QStringLiteral("While exporting JSON from entity (%1) for keypath (%2) value (%3) was not a set like it "
                           "was expected to be.")
                .arg(entityName(), valueKeyPath(), describe(value)));
        return std::nullopt;
    }
    const QList<platform::ManagedObject*> members = value.value<QList<platform::ManagedObject*>>();
    if (members.isEmpty())
        return std::nullopt;
    QVariantList array;
    for (platform::ManagedObject* member : members) {
        if (std::optional<QVariant> exported = jsonExportValueFromRealValue(QVariant::fromValue(member)))
            array.append(*exported);
    }
    return array;
}

QVariant QMJSONPropManagedSet::realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const
{
    if (value.metaType() != QMetaType::fromType<QVariantList>()) {
        QMLogWarn("Prop (%@) for parent (%@) expected array but given (%@).", valueKeyPath(), describe(parent),
            describe(value));
        return {};
    }
    QVariantList objects;
    for (const QVariant& element : value.toList()) {
        const QVariant object = newRelatedObject(element, parent);
        if (object.isValid())
            objects.append(object);
    }
    return objects;
}
