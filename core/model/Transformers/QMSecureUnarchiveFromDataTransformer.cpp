// The secure archive transformer: its limits, archiving values, and reading back only allowed
// classes.
#include "core/model/Transformers/QMSecureUnarchiveFromDataTransformer.h"

#include "core/foundation/Logging/QMLog.h"

// Turns values into keyed archive bytes and back, while the subclass supplies the class lists and
// the conversions. Going forward, archivableObject builds an object, its class is checked and the
// archive is encoded; going back, the archive is decoded within the limits, the class is checked
// again and valueOfObject makes the value. A failure in these steps is logged and gives no value,
// but a missing input returns silently.
platform::KeyedArchiveLimits QMSecureUnarchiveFromDataTransformer::archiveLimits()
{
    platform::KeyedArchiveLimits limits;
    limits.maxInputSize = 4 * 1024 * 1024;
    limits.maxObjectCount = 10'000;
    limits.maxDepth = 64;
    return limits;
}

QVariant QMSecureUnarchiveFromDataTransformer::transformedObject(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    const std::shared_ptr<platform::Codable> object = archivableObject(value);
    if (!object || !allowedTopLevelClasses().contains(object->className())) {
        QMLogError("%@ cannot archive a value of type %@", transformerName(), QString::fromLatin1(value.typeName()));
        return QVariant();
    }
    QMResult<QByteArray> data = platform::KeyedArchive::encode(*object);
    if (!data) {
        QMLogError("%@ failed to archive a value: %@", transformerName(), data.error().description());
        return QVariant();
    }
    return QVariant(*data);
}

QVariant QMSecureUnarchiveFromDataTransformer::reverseTransformedObject(const QVariant& value) const
{
    // The type must be exactly QByteArray; text is not converted.
    if (value.metaType() != QMetaType::fromType<QByteArray>())
        return QVariant();
    const QStringList allowed = allowedTopLevelClasses();
    // The decoder filters by the names found in archives, which may include older ones, while the
    // check after decoding compares the built object's own className() with the current names.
    const QStringList archivedNames = archivedTopLevelClassNames();
    QMResult<std::shared_ptr<platform::Codable>> object = platform::KeyedArchive::decode(
        value.toByteArray(), QSet<QString>(archivedNames.begin(), archivedNames.end()), archiveLimits());
    if (!object) {
        QMLogError("%@ failed to unarchive a value: %@", transformerName(), object.error().description());
        return QVariant();
    }
    // The null test must come first, because className() is called on the object.
    const QVariant result = (*object && allowed.contains((*object)->className())) ? valueOfObject(*object) : QVariant();
    if (!result.isValid())
        QMLogError("%@ unarchived an object that is not a valid value", transformerName());
    return result;
}
