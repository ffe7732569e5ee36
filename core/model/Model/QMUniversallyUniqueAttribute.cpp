// UUID-carrying attribute values: their factories, the atomicUnit and protectedContent subclasses,
// equality and secure archiving.
#include "core/model/Model/QMUniversallyUniqueAttribute.h"

#include "core/model/Model/QMArchivedUUID.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <QHashFunctions>

#include <typeinfo>

namespace {
// Creates, compares and archives objects that wrap one UUID under a mutex. The factories and the
// decoders both build through make_shared with a CreationKey, so the objects are owned by shared
// pointers from the start, as copy() needs. Archiving nests the UUID as an object of its own;
// decoding reads it back and rebuilds the class that was registered under the archived name.
// secureCodingClasses() has to run before decoding, since it does the registering.
const QString kIdentifierKey = QStringLiteral("_identifier");
}

std::shared_ptr<QMUniversallyUniqueAttribute> QMUniversallyUniqueAttribute::create()
{
    return createWithIdentifier(QUuid::createUuid());
}

std::shared_ptr<QMUniversallyUniqueAttribute> QMUniversallyUniqueAttribute::createWithIdentifier(
    const QUuid& identifier)
{
    return std::make_shared<QMUniversallyUniqueAttribute>(CreationKey {}, identifier);
}

std::shared_ptr<QMTextAtomicUnit> QMTextAtomicUnit::create()
{
    // Hides the base factory of the same name, so the new object has the subclass type that
    // isEqual() compares.
    return createWithIdentifier(QUuid::createUuid());
}

std::shared_ptr<QMTextAtomicUnit> QMTextAtomicUnit::createWithIdentifier(const QUuid& identifier)
{
    return std::make_shared<QMTextAtomicUnit>(CreationKey {}, identifier);
}

std::shared_ptr<QMTextProtectedContent> QMTextProtectedContent::create()
{
    return createWithIdentifier(QUuid::createUuid());
}

std::shared_ptr<QMTextProtectedContent> QMTextProtectedContent::createWithIdentifier(const QUuid& identifier)
{
    return std::make_shared<QMTextProtectedContent>(CreationKey {}, identifier);
}

QSet<QString> QMUniversallyUniqueAttribute::secureCodingClasses()
{
    static std::once_flag once;
    // The nested UUID class is registered too, because decoding an attribute decodes that object
    // as well. The names must match what className() returns for each class.
    std::call_once(once, [] {
        QMArchivedUUID::registerForArchiving();
        platform::KeyedArchive::registerClass(
            QStringLiteral("QMUniversallyUniqueAttribute"), &decodeAs<QMUniversallyUniqueAttribute>);
        platform::KeyedArchive::registerClass(QStringLiteral("QMTextAtomicUnit"), &decodeAs<QMTextAtomicUnit>);
        platform::KeyedArchive::registerClass(
            QStringLiteral("QMTextProtectedContent"), &decodeAs<QMTextProtectedContent>);
    });
    return { QStringLiteral("QMUniversallyUniqueAttribute"), QStringLiteral("QMTextAtomicUnit"),
        QStringLiteral("QMTextProtectedContent"), QMArchivedUUID::archiveClassName };
}

std::optional<QUuid> QMUniversallyUniqueAttribute::decodeIdentifier(platform::KeyedUnarchiver& unarchiver)
{
    if (!unarchiver.containsValue(kIdentifierKey))
        return std::nullopt;
    const std::shared_ptr<QMArchivedUUID> uuid = unarchiver.decodeObjectOfClass<QMArchivedUUID>(kIdentifierKey);
    if (!uuid)
        return std::nullopt;
    return uuid->uuid();
}

template <typename T>
std::shared_ptr<platform::Codable> QMUniversallyUniqueAttribute::decodeAs(platform::KeyedUnarchiver& unarchiver)
{
    const std::optional<QUuid> identifier = decodeIdentifier(unarchiver);
    if (!identifier)
        return nullptr;
    // T is fixed at registration, so a decoded object gets back its exact class and stays equal to
    // the one archived.
    return std::make_shared<T>(CreationKey {}, *identifier);
}

QUuid QMUniversallyUniqueAttribute::identifier() const
{
    // Returns a copy made under the lock, so a concurrent resetIdentifier() can't change it
    // halfway.
    std::lock_guard lock(m_mutex);
    return m_identifier.uuid();
}

void QMUniversallyUniqueAttribute::resetIdentifier(const QUuid& identifier)
{
    std::lock_guard lock(m_mutex);
    m_identifier.setUuid(identifier);
}

bool QMUniversallyUniqueAttribute::isEqual(const QMUniversallyUniqueAttribute* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (typeid(*other) != typeid(*this))
        return false;
    // The two locks are taken one after the other, not nested, so comparing a with b while another
    // thread compares b with a can't deadlock.
    return other->identifier() == identifier();
}

bool QMUniversallyUniqueAttribute::isEqual(const platform::TextAttributeObject& other) const
{
    // An unrelated attribute object casts to null, which the pointer overload answers with false.
    const auto* attribute = dynamic_cast<const QMUniversallyUniqueAttribute*>(&other);
    return isEqual(attribute);
}

size_t QMUniversallyUniqueAttribute::hash() const
{
    // Equal objects hash alike. The class isn't mixed in, so two classes sharing a UUID collide
    // but stay unequal. Resetting the identifier changes the hash.
    return qHash(identifier());
}

QString QMUniversallyUniqueAttribute::description() const
{
    return QStringLiteral("<%1: %2  identifier=%3")
        .arg(className(), QString::asprintf("%p", static_cast<const void*>(this)),
            identifier().toString(QUuid::WithoutBraces).toUpper());
}

void QMUniversallyUniqueAttribute::encode(platform::KeyedArchiver& archiver) const
{
    // Uses the key that decodeIdentifier() reads; changing it would make existing archives
    // undecodable.
    archiver.encodeObject(kIdentifierKey, &m_identifier);
}
