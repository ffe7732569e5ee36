// The keyed archiver: checked keys, each object stored once by address, and references, arrays and
// maps of objects encoded.
#include "platform/foundation/Archives/KeyedArchiver.h"

#include "platform/foundation/Archives/KeyedArchiveFormat.h"
#include "platform/foundation/Archives/PropertyList.h"

#include <QAssociativeIterable>
#include <QDateTime>
#include <QSequentialIterable>

namespace platform {

namespace {

// Flattens an object graph into a table of dictionaries linked by UIDs. archive() starts
// reference() on the root; that pushes a field frame and calls the object's encode(), whose encode
// calls write into the top frame and may recurse into reference() for children. The address-to-UID
// map makes shared objects appear once, and the in-progress set detects cycles. The first error
// recorded turns later encode calls into no-ops and becomes the result of archive().
QMError invalidValue(const QString& description)
{
    return QMError::withDescription(QMCocoaErrorDomain, kCoderInvalidValueError, description);
}

} // namespace

void KeyedArchiver::failWithError(const QMError& error)
{
    if (!m_error)
        m_error = error;
}

bool KeyedArchiver::checkKey(const QString& key)
{
    // Every encode call passes through here first, so this one test stops further writing after a
    // failure, and the next one guarantees that m_stack.back() exists for the callers.
    if (m_error)
        return false;
    if (m_stack.empty()) {
        failWithError(invalidValue(QStringLiteral("Values can only be encoded from within Codable::encode().")));
        return false;
    }
    // Fields share a dictionary with "$class", so an unchecked key could overwrite the class name.
    if (key.startsWith(QLatin1Char('$'))) {
        failWithError(invalidValue(QStringLiteral("The key “%1” is reserved by the archive format.").arg(key)));
        return false;
    }
    return true;
}

void KeyedArchiver::encode(const QString& key, const QVariant& value)
{
    if (!checkKey(key))
        return;
    // A QVariant holding an invalid QDateTime is itself valid, so isValid() alone would let it
    // through.
    const bool nullDate = value.metaType() == QMetaType::fromType<QDateTime>() && !value.toDateTime().isValid();
    if (!value.isValid() || nullDate) {
        m_stack.back().remove(key);
        return;
    }
    if (detail::holdsArchiveReference(value)) {
        failWithError(invalidValue(QStringLiteral("The value for key “%1” holds an object reference.").arg(key)));
        return;
    }
    m_stack.back().insert(key, value);
}

QVariant KeyedArchiver::reference(const Codable* object)
{
    if (!object)
        return QVariant::fromValue(PropertyListUID { 0 });
    // This test must precede the m_uids lookup. An object's UID is recorded before its fields are
    // encoded, so a cycle would otherwise look like an ordinary shared reference.
    if (m_inProgress.contains(object)) {
        failWithError(
            invalidValue(QStringLiteral("The object graph has a reference cycle through an object of class “%1”.")
                             .arg(object->className())));
        return {};
    }
    if (const auto it = m_uids.constFind(object); it != m_uids.cend())
        return QVariant::fromValue(PropertyListUID { it.value() });

    const QString className = object->className();
    if (className.isEmpty()) {
        failWithError(invalidValue(QStringLiteral("An object has an empty class name.")));
        return {};
    }
    const quint64 uid = quint64(m_objects.size());
    // The slot is taken before the fields are encoded because children append to the same list. A
    // root gets UID 1 and its two leaf children 2 and 3, though the root's slot is filled last.
    m_objects.append(QVariant()); // reserved; filled once the object is done
    m_uids.insert(object, uid);
    m_inProgress.insert(object);
    m_stack.push_back(QVariantMap { { detail::kArchiveClassKey, className } });
    object->encode(*this);
    // The frame is fetched again after encode(), as nested pushes may have reallocated the vector.
    // Nested calls pop what they push, so the top frame is this object's again.
    m_objects[qsizetype(uid)] = m_stack.back();
    m_stack.pop_back();
    m_inProgress.remove(object);
    return QVariant::fromValue(PropertyListUID { uid });
}

void KeyedArchiver::encodeObject(const QString& key, const Codable* object)
{
    if (!checkKey(key))
        return;
    const QVariant ref = reference(object);
    // After a failure the reference may be an invalid QVariant, which must not be stored as a
    // field.
    if (!m_error)
        m_stack.back().insert(key, ref);
}

void KeyedArchiver::encodeObjects(const QString& key, const std::vector<const Codable*>& objects)
{
    if (!checkKey(key))
        return;
    QVariantList refs;
    refs.reserve(qsizetype(objects.size()));
    for (const Codable* object : objects) {
        refs.append(reference(object));
        if (m_error)
            return;
    }
    // An empty list is still stored, so the key counts as present when decoded.
    m_stack.back().insert(key, refs);
}

void KeyedArchiver::encodeObjectMap(const QString& key, const QMap<QString, const Codable*>& objects)
{
    if (!checkKey(key))
        return;
    // The map's own keys are not checked for "$": they live in a nested dictionary and cannot
    // collide with "$class".
    QVariantMap refs;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        refs.insert(it.key(), reference(it.value()));
        if (m_error)
            return;
    }
    m_stack.back().insert(key, refs);
}

QMResult<QVariantMap> KeyedArchiver::archive(const Codable& root)
{
    KeyedArchiver archiver;
    // Occupies index 0, so the first real object gets UID 1.
    archiver.m_objects.append(detail::kArchiveNullObject);
    // The top level is a pseudo-object so that reference() has a frame to
    // write into; its fields become "$top".
    archiver.m_stack.push_back(QVariantMap {});
    const QVariant rootRef = archiver.reference(&root);
    if (archiver.m_error)
        return *archiver.m_error;
    return QVariantMap {
        { detail::kArchiveVersionKey, detail::kArchiveVersion },
        { detail::kArchiveTopKey, QVariantMap { { detail::kArchiveRootKey, rootRef } } },
        { detail::kArchiveObjectsKey, archiver.m_objects },
    };
}

} // namespace platform
