// The one-class archive transformers for time zones, circular regions, book date selections and web
// revisions.
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "core/model/Transformers/QMJSONStringValueTransformer.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <mutex>

// Converts attribute values between QVariant and archivable objects. Each archivableObject accepts
// one exact type and gives null for others; each valueOfObject casts the decoded object back and
// gives an invalid QVariant when its class differs. The time zone transformer also overrides the
// byte-level pair, writing a bare identifier and passing older archive data to the base class.
// QMRegisterValueTransformers makes the archived classes and the transformers known by name.
template <typename T> static QVariant valueOf(const std::shared_ptr<platform::Codable>& object)
{
    if (const auto typed = std::dynamic_pointer_cast<T>(object))
        return QVariant::fromValue(*typed);
    return QVariant();
}

// Builds the archive form only; transformedValue writes the identifier without coming through
// here.
std::shared_ptr<platform::Codable> QMTimeZoneValueTransformer::archivableObject(const QVariant& value) const
{
    // The type is compared first because value<QTimeZone>() on an unrelated type gives a default
    // zone instead of an error.
    if (value.metaType() != QMetaType::fromType<QTimeZone>())
        return nullptr;
    const QTimeZone zone = value.value<QTimeZone>();
    if (!zone.isValid())
        return nullptr;
    return std::make_shared<QMArchivedTimeZone>(QString::fromUtf8(zone.id()));
}

QVariant QMTimeZoneValueTransformer::valueOfObject(const std::shared_ptr<platform::Codable>& object) const
{
    const auto archived = std::dynamic_pointer_cast<QMArchivedTimeZone>(object);
    if (!archived)
        return QVariant();
    const QTimeZone zone = archived->timeZone();
    return zone.isValid() ? QVariant::fromValue(zone) : QVariant();
}

// A value of another type or an invalid zone is logged and stored as empty bytes, with no error
// returned. The reverse direction reads empty bytes as an unset value.
QMResult<QByteArray> QMTimeZoneValueTransformer::transformedValue(const QVariant& value) const
{
    if (value.metaType() != QMetaType::fromType<QTimeZone>() || !value.value<QTimeZone>().isValid()) {
        QMLogError("%@ cannot store a value of type %@", transformerName(), QString::fromLatin1(value.typeName()));
        return QByteArray();
    }
    // The zone "Europe/Paris" is stored as just those 12 bytes, with no length or type marker, so
    // the reader has to tell the two stored forms apart by how the data begins.
    return value.value<QTimeZone>().id();
}

QMResult<QVariant> QMTimeZoneValueTransformer::reverseTransformedValue(const QByteArray& data) const
{
    if (data.isEmpty())
        return QVariant();
    // Every archive is a property list ("bplist00…", or XML text opening
    // with '<'); no zone identifier starts like either.
    if (data.startsWith("bplist") || data.startsWith('<'))
        return QMSecureUnarchiveFromDataTransformer::reverseTransformedValue(data);
    // Goes through QMArchivedTimeZone instead of building a QTimeZone from the bytes, so stored
    // names meet the same availability and shape tests as archived ones.
    const QTimeZone zone = QMArchivedTimeZone(QString::fromUtf8(data)).timeZone();
    // An unknown zone is logged and read as unset; the caller gets a successful result holding an
    // invalid QVariant.
    if (!zone.isValid()) {
        QMLogError("%@ read a stored zone this system does not know", transformerName());
        return QVariant();
    }
    return QVariant::fromValue(zone);
}

std::shared_ptr<platform::Codable> CLCircularRegionArchiveTransformer::archivableObject(const QVariant& value) const
{
    if (value.metaType() != QMetaType::fromType<CLCircularRegion>())
        return nullptr;
    return std::make_shared<CLCircularRegion>(value.value<CLCircularRegion>());
}

// Decoding does not check the numbers, so they are checked here: an archived region with latitude
// 91 reads as unset.
QVariant CLCircularRegionArchiveTransformer::valueOfObject(const std::shared_ptr<platform::Codable>& object) const
{
    const auto region = std::dynamic_pointer_cast<CLCircularRegion>(object);
    return region && region->isValid() ? QVariant::fromValue(*region) : QVariant();
}

std::shared_ptr<platform::Codable> QMBookDateSelectionValueTransformer::archivableObject(const QVariant& value) const
{
    if (value.metaType() != QMetaType::fromType<QMBookDateSelection>())
        return nullptr;
    const QMBookDateSelection selection = value.value<QMBookDateSelection>();
    // No selection has no stored form: the attribute stays unset.
    if (selection.isNull())
        return nullptr;
    return std::make_shared<QMBookDateSelection>(selection);
}

QVariant QMBookDateSelectionValueTransformer::valueOfObject(const std::shared_ptr<platform::Codable>& object) const
{
    // valueOf copies the selection into the variant, which then no longer depends on the decoded
    // object.
    return valueOf<QMBookDateSelection>(object);
}

std::shared_ptr<platform::Codable> QMWebRevisionUnarchiveFromOriginalTransformer::archivableObject(
    const QVariant& value) const
{
    // The exact type is required: a plain QVariantMap is refused until it is wrapped in a
    // QMArchivedWebRevision.
    if (value.metaType() != QMetaType::fromType<QMArchivedWebRevision>())
        return nullptr;
    return std::make_shared<QMArchivedWebRevision>(value.value<QMArchivedWebRevision>());
}

QVariant QMWebRevisionUnarchiveFromOriginalTransformer::valueOfObject(
    const std::shared_ptr<platform::Codable>& object) const
{
    return valueOf<QMArchivedWebRevision>(object);
}

// QMCreator is archivable itself, so it is copied as it is, without a wrapper like the one a time
// zone needs.
std::shared_ptr<platform::Codable> QMCreatorToData::archivableObject(const QVariant& value) const
{
    if (value.metaType() != QMetaType::fromType<QMCreator>())
        return nullptr;
    return std::make_shared<QMCreator>(value.value<QMCreator>());
}

QVariant QMCreatorToData::valueOfObject(const std::shared_ptr<platform::Codable>& object) const
{
    return valueOf<QMCreator>(object);
}

void QMRegisterValueTransformers()
{
    static std::once_flag once;
    // Callers arriving while the first is still registering wait for it to finish, so the names
    // are in place for all of them on return.
    std::call_once(once, [] {
        // The archived classes come before the transformers, so no transformer here can be found
        // by name while the class it decodes is still unregistered.
        platform::KeyedArchive::registerClass<QMArchivedTimeZone>(QMArchivedTimeZone::archivedClassName);
        platform::KeyedArchive::registerClass<CLCircularRegion>(CLCircularRegion::archivedClassName);
        // The class does its own registration; its archives may carry either of the two names
        // listed in archivedTopLevelClassNames.
        QMBookDateSelection::registerArchiveNames();
        platform::KeyedArchive::registerClass<QMArchivedWebRevision>(QMArchivedWebRevision::archivedClassName);
        platform::KeyedArchive::registerClass<QMCreator>(QMCreator::archivedClassName);

        using platform::ValueTransformer;
        // The registered names are literals, separate from the C++ class names: renaming a class
        // leaves its registered name as it was.
        ValueTransformer::setValueTransformer(
            std::make_shared<QMJSONStringValueTransformer>(), QStringLiteral("QMJSONStringValueTransformer"));
        ValueTransformer::setValueTransformer(
            std::make_shared<QMTimeZoneValueTransformer>(), QStringLiteral("QMTimeZoneValueTransformer"));
        ValueTransformer::setValueTransformer(std::make_shared<CLCircularRegionArchiveTransformer>(),
            QStringLiteral("CLCircularRegionArchiveTransformer"));
        ValueTransformer::setValueTransformer(std::make_shared<QMBookDateSelectionValueTransformer>(),
            QStringLiteral("QMBookDateSelectionValueTransformer"));
        ValueTransformer::setValueTransformer(std::make_shared<QMWebRevisionUnarchiveFromOriginalTransformer>(),
            QStringLiteral("QMWebRevisionUnarchiveFromOriginalTransformer"));
        ValueTransformer::setValueTransformer(std::make_shared<QMCreatorToData>(), QStringLiteral("QMCreatorToData"));
    });
}
