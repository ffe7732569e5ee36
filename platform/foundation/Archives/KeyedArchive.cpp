// Keyed archives: registering allowed classes, encoding a graph into a property list, and decoding
// its root into allowed classes only.
#include "platform/foundation/Archives/KeyedArchive.h"

#include "platform/foundation/Archives/KeyedArchiveFormat.h"

#include "platform/foundation/Archives/PropertyList.h"

#include <QAssociativeIterable>
#include <QHash>
#include <QSequentialIterable>

#include <mutex>

namespace platform {

namespace {

// Turns a graph of Codable objects into property-list bytes and back. Encoding lets KeyedArchiver
// build a tree and PropertyList serialize it. Decoding goes the other way: input size, the outer
// shape of the tree and the type of the root reference are checked in turn before KeyedUnarchiver
// builds an object. Registration and decoding share one process-wide factory table guarded by a
// mutex, so a class has to be registered before an archive holding it is decoded.
struct ArchiveClassRegistry {
    std::mutex mutex;
    QHash<QString, KeyedArchive::Factory> factories;
};

ArchiveClassRegistry& archiveClassRegistry()
{
    // A function-local static is initialized exactly once even when several threads make the first
    // call together, so the mutex itself needs no further setup.
    static ArchiveClassRegistry* shared = new ArchiveClassRegistry; // outlives every static user
    return *shared;
}

QMError corrupt(const QString& description)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMCoderReadCorruptError,
        QStringLiteral("The data couldn't be read because it isn't in the correct format: %1").arg(description));
}

} // namespace

void KeyedArchive::registerClass(const QString& className, Factory factory)
{
    ArchiveClassRegistry& r = archiveClassRegistry();
    std::lock_guard lock(r.mutex);
    r.factories.insert(className, std::move(factory));
}

bool KeyedArchive::isRegistered(const QString& className)
{
    ArchiveClassRegistry& r = archiveClassRegistry();
    std::lock_guard lock(r.mutex);
    return r.factories.contains(className);
}

QMResult<QByteArray> KeyedArchive::encode(const Codable& root, PropertyListFormat format)
{
    QMResult<QVariantMap> tree = KeyedArchiver::archive(root);
    // An error from the archiver is passed on unchanged, and no bytes are produced.
    if (!tree)
        return tree.error();
    return PropertyList::write(*tree, format);
}

QMError KeyedArchive::unexpectedRootClass(const QString& className)
{
    return corrupt(QStringLiteral("the root object of class “%1” is not of the expected class.").arg(className));
}

QMResult<std::shared_ptr<Codable>> KeyedArchive::decode(
    const QByteArray& data, const QSet<QString>& allowedClasses, const KeyedArchiveLimits& limits)
{
    // Checked before parsing, so oversized input costs no parsing work. Data of exactly the
    // maximum size is accepted.
    if (data.size() > limits.maxInputSize)
        return corrupt(QStringLiteral("the archive of %1 bytes exceeds the limit of %2 bytes.")
                           .arg(data.size())
                           .arg(limits.maxInputSize));

    // With the default maxDepth of 256 the reader is given 259. Limits not set here keep the
    // reader's own defaults.
    PropertyListReadLimits plistLimits;
    plistLimits.maxInputSize = limits.maxInputSize;
    // Objects sit three levels down (top dictionary, object table, object);
    // their plain fields may nest up to the same depth as objects.
    plistLimits.maxDepth = limits.maxDepth + 3;
    QMResult<QVariant> plist = PropertyList::read(data, plistLimits);
    if (!plist) {
        // Callers see the same error code for every kind of damage, while the reader's own error
        // stays reachable as the underlying one.
        QMError error = corrupt(plist.error().localizedDescription());
        error.setUnderlyingError(plist.error());
        return error;
    }

    if (plist->metaType() != QMetaType::fromType<QVariantMap>())
        return corrupt(QStringLiteral("the archive is not a dictionary."));
    const QVariantMap top = plist->toMap();
    const QVariant version = top.value(detail::kArchiveVersionKey);
    // The stored type is compared exactly because QVariant converts freely: the string "1" would
    // pass the toLongLong() test alone. A missing key yields an invalid QVariant, which fails the
    // type test as well.
    if (version.metaType() != QMetaType::fromType<qint64>() || version.toLongLong() != detail::kArchiveVersion)
        return corrupt(QStringLiteral("the archive version is missing or unsupported."));

    const QVariant objectsValue = top.value(detail::kArchiveObjectsKey);
    if (objectsValue.metaType() != QMetaType::fromType<QVariantList>())
        return corrupt(QStringLiteral("the archive has no object table."));
    const QVariantList objects = objectsValue.toList();
    // The emptiness test has to come first, since first() needs a non-empty list. Holding entry 0
    // for the null object is what lets UID 0 mean null and real objects start at 1.
    if (objects.isEmpty() || objects.first() != QVariant(detail::kArchiveNullObject))
        return corrupt(QStringLiteral("the object table does not start with the null object."));
    // The null entry is not counted: a limit of 2 admits a table of three entries.
    if (objects.size() - 1 > limits.maxObjectCount)
        return corrupt(QStringLiteral("the archive holds more than %1 objects.").arg(limits.maxObjectCount));

    const QVariant topObjects = top.value(detail::kArchiveTopKey);
    if (topObjects.metaType() != QMetaType::fromType<QVariantMap>())
        return corrupt(QStringLiteral("the archive has no top-level objects."));
    const QVariant rootReference = topObjects.toMap().value(detail::kArchiveRootKey);
    // Only the type is checked here; objectFor() checks that the UID lies inside the table.
    if (rootReference.metaType() != QMetaType::fromType<PropertyListUID>())
        return corrupt(QStringLiteral("the archive has no root reference."));

    // The table is copied under the lock and used after its release. A factory may therefore call
    // registerClass() without deadlocking on the non-recursive mutex, and such a registration
    // affects later decodes only.
    QHash<QString, Factory> factories;
    {
        ArchiveClassRegistry& r = archiveClassRegistry();
        std::lock_guard lock(r.mutex);
        factories = r.factories;
    }
    return KeyedUnarchiver::decodeRoot(objects, rootReference, allowedClasses, factories, limits.maxDepth);
}

} // namespace platform

namespace platform::detail {

// Serves both directions: the archiver refuses such values when writing, and the unarchiver's
// plain list, map and value decodes refuse them when reading. The search is depth-first and stops
// at the first UID, so a list holding a map that holds a UID gives true.
bool holdsArchiveReference(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<PropertyListUID>())
        return true;
    // Text and bytes cannot hold a UID, so they are settled before the container tests.
    if (type == QMetaType::fromType<QString>() || type == QMetaType::fromType<QByteArray>())
        return false;
    // The iterable views also cover typed containers, not just QVariantMap and QVariantList. Only
    // the values of a map are searched, not its keys.
    if (QMetaType::canView(type, QMetaType::fromType<QAssociativeIterable>())) {
        const QAssociativeIterable map = value.value<QAssociativeIterable>();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (holdsArchiveReference(it.value()))
                return true;
        return false;
    }
    if (QMetaType::canView(type, QMetaType::fromType<QSequentialIterable>())) {
        for (const QVariant& item : value.value<QSequentialIterable>())
            if (holdsArchiveReference(item))
                return true;
    }
    return false;
}

} // namespace platform::detail
