// The keyed unarchiver's typed decodes of one object's fields, defaults for absent keys, and the
// first corruption error kept.
#include "platform/foundation/Archives/KeyedUnarchiver.h"

#include "platform/foundation/Archives/KeyedArchiveFormat.h"
#include "platform/foundation/Archives/PropertyList.h"

namespace platform {

// Rebuilds objects from the archive's table, on demand and depth-first. decodeRoot() hands the
// root reference to objectFor(), which validates the entry, pushes a frame with its fields and
// runs the class's factory; the factory's decode calls read that top frame and re-enter
// objectFor() for nested objects. Finished objects are kept by UID so that shared references yield
// one instance. The first error is kept in m_error, makes later reads return defaults and decides
// the final result.
const QString& KeyedUnarchiver::className() const
{
    return m_stack.back().className;
}

QMError KeyedUnarchiver::corrupt(const QString& description) const
{
    return QMError::withDescription(QMCocoaErrorDomain, QMCoderReadCorruptError,
        QStringLiteral("The data couldn't be read because it isn't in the correct format: %1").arg(description));
}

void KeyedUnarchiver::failWithError(const QMError& error)
{
    if (!m_error)
        m_error = error;
}

// The message names the class of the current frame, which is empty while the root reference itself
// is being resolved.
void KeyedUnarchiver::failWrongType(const QString& key, const QString& expected)
{
    failWithError(corrupt(QStringLiteral("the value for key “%1” of “%2” is not %3.").arg(key, className(), expected)));
}

bool KeyedUnarchiver::containsValue(const QString& key) const
{
    // After an error this reports false, in step with the decodes that then return defaults.
    return !m_error && m_stack.back().fields.contains(key);
}

// The pointer refers into the current frame's map, so it must not be used once a nested decode has
// pushed another frame. Reserved keys read as absent, which keeps "$class" out of a factory's
// reach.
const QVariant* KeyedUnarchiver::field(const QString& key) const
{
    if (m_error || key.startsWith(QLatin1Char('$')))
        return nullptr;
    const QVariantMap& fields = m_stack.back().fields;
    const auto it = fields.constFind(key);
    return it == fields.cend() ? nullptr : &it.value();
}

QString KeyedUnarchiver::decodeString(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return {};
    // The typed decodes compare the stored type instead of letting QVariant convert: an integer 5
    // read as a string is an error, not "5".
    if (value->metaType() != QMetaType::fromType<QString>()) {
        failWrongType(key, QStringLiteral("a string"));
        return {};
    }
    return value->toString();
}

qint64 KeyedUnarchiver::decodeInt64(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return 0;
    // A real is refused even when whole, so 3.0 does not decode as 3.
    if (value->metaType() != QMetaType::fromType<qint64>()) {
        failWrongType(key, QStringLiteral("a 64-bit integer"));
        return 0;
    }
    return value->toLongLong();
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return 0;
    // Integers are widened here; those beyond 2^53 in magnitude may be rounded.
    if (value->metaType() == QMetaType::fromType<qint64>())
        return double(value->toLongLong());
    if (value->metaType() != QMetaType::fromType<double>()) {
        failWrongType(key, QStringLiteral("a number"));
        return 0;
    }
    return value->toDouble();
}

bool KeyedUnarchiver::decodeBool(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return false;
    // An integer 0 or 1 is not taken for a Boolean.
    if (value->metaType() != QMetaType::fromType<bool>()) {
        failWrongType(key, QStringLiteral("a Boolean"));
        return false;
    }
    return value->toBool();
}

QByteArray KeyedUnarchiver::decodeData(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return {};
    if (value->metaType() != QMetaType::fromType<QByteArray>()) {
        failWrongType(key, QStringLiteral("data"));
        return {};
    }
    return value->toByteArray();
}

QDateTime KeyedUnarchiver::decodeDate(const QString& key)
{
    const QVariant* value = field(key);
    // An absent key gives an invalid QDateTime. The archiver stores nothing for an invalid date,
    // so such a date survives a round trip.
    if (!value)
        return {};
    if (value->metaType() != QMetaType::fromType<QDateTime>()) {
        failWrongType(key, QStringLiteral("a date"));
        return {};
    }
    return value->toDateTime();
}

QVariantList KeyedUnarchiver::decodeList(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return {};
    // The reference scan keeps a list written by encodeObjects() from being read as plain values
    // and exposing raw UIDs. An empty list holds no UID and is accepted by both decodeList() and
    // decodeObjects().
    if (value->metaType() != QMetaType::fromType<QVariantList>() || detail::holdsArchiveReference(*value)) {
        failWrongType(key, QStringLiteral("a list of values"));
        return {};
    }
    return value->toList();
}

QVariantMap KeyedUnarchiver::decodeMap(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return {};
    if (value->metaType() != QMetaType::fromType<QVariantMap>() || detail::holdsArchiveReference(*value)) {
        failWrongType(key, QStringLiteral("a dictionary of values"));
        return {};
    }
    return value->toMap();
}

QVariant KeyedUnarchiver::decodeValue(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return {};
    // No particular type is required here; only values containing references are refused.
    if (detail::holdsArchiveReference(*value)) {
        failWrongType(key, QStringLiteral("a plain value"));
        return {};
    }
    return *value;
}

// Resolves one reference to a finished object. A null result means either an encoded null or a
// failure, and callers tell them apart by m_error. The key serves error messages only.
std::shared_ptr<Codable> KeyedUnarchiver::objectFor(const QVariant& reference, const QString& key)
{
    if (m_error)
        return nullptr;
    if (reference.metaType() != QMetaType::fromType<PropertyListUID>()) {
        failWrongType(key, QStringLiteral("an object reference"));
        return nullptr;
    }
    const quint64 uid = reference.value<PropertyListUID>().value;
    if (uid == 0)
        return nullptr;
    // With a table of three entries, UIDs 1 and 2 are valid and 3 is refused. The comparison is
    // made unsigned, before the UID is narrowed to an index, so a huge value cannot turn negative.
    if (uid >= quint64(m_objects.size())) {
        failWithError(corrupt(QStringLiteral("the reference for key “%1” points past the object table.").arg(key)));
        return nullptr;
    }
    // A finished object is returned before the depth test, so a further reference to it from a
    // deeper place is not counted as nesting.
    if (const auto it = m_decoded.constFind(uid); it != m_decoded.cend())
        return it.value();
    // An object enters m_decoded only after its factory returns. If object 1 refers to 2 and 2
    // back to 1, the second request for 1 finds it here, and the endless recursion is cut off.
    if (m_inProgress.contains(uid)) {
        failWithError(corrupt(QStringLiteral("the object graph has a reference cycle (key “%1”).").arg(key)));
        return nullptr;
    }
    // The base frame has depth 0, so the root object has depth 1. A limit of 2 admits the root and
    // its children but not grandchildren, which also bounds the recursion of factories on the call
    // stack.
    const int depth = m_stack.back().depth + 1;
    if (depth > m_maxDepth) {
        failWithError(corrupt(QStringLiteral("objects are nested more than %1 levels deep.").arg(m_maxDepth)));
        return nullptr;
    }

    const QVariant& entry = m_objects.at(qsizetype(uid));
    if (entry.metaType() != QMetaType::fromType<QVariantMap>()) {
        failWithError(corrupt(QStringLiteral("object %1 is not a dictionary.").arg(uid)));
        return nullptr;
    }
    QVariantMap fields = entry.toMap();
    const QVariant classValue = fields.value(detail::kArchiveClassKey);
    // A class entry that is not a string becomes an empty name and fails together with a missing
    // one.
    const QString className
        = classValue.metaType() == QMetaType::fromType<QString>() ? classValue.toString() : QString();
    if (className.isEmpty()) {
        failWithError(corrupt(QStringLiteral("object %1 has no class name.").arg(uid)));
        return nullptr;
    }
    // Tested before the factory is looked up or run, so registration alone is not enough: a class
    // needs both a factory and the caller's permission.
    if (!m_allowed.contains(className)) {
        failWithError(corrupt(QStringLiteral("the class “%1” is not allowed here.").arg(className)));
        return nullptr;
    }
    const auto factory = m_factories.constFind(className);
    // An empty std::function counts as unregistered, because calling it would throw.
    if (factory == m_factories.cend() || !*factory) {
        failWithError(corrupt(QStringLiteral("no decoder is registered for the class “%1”.").arg(className)));
        return nullptr;
    }

    m_inProgress.insert(uid);
    // The frame must be in place before the factory runs, as the factory's decode calls read the
    // top of the stack. The depth stored here is what nested objects count from.
    m_stack.push_back(Frame { std::move(fields), className, depth });
    std::shared_ptr<Codable> object = (*factory)(*this);
    m_stack.pop_back();
    m_inProgress.remove(uid);

    // An error recorded during the factory call outweighs whatever it returned, so an object built
    // from default values is neither handed out nor cached.
    if (m_error)
        return nullptr;
    if (!object) {
        failWithError(corrupt(QStringLiteral("the decoder for “%1” produced no object.").arg(className)));
        return nullptr;
    }
    m_decoded.insert(uid, object);
    return object;
}

std::shared_ptr<Codable> KeyedUnarchiver::decodeObject(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return nullptr;
    const QVariant reference = *value; // the frame stack may grow while decoding
    return objectFor(reference, key);
}

QList<std::shared_ptr<Codable>> KeyedUnarchiver::decodeObjects(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return {};
    // Only the outer list is checked here; objectFor() rejects each element that is not a UID.
    if (value->metaType() != QMetaType::fromType<QVariantList>()) {
        failWrongType(key, QStringLiteral("a list of objects"));
        return {};
    }
    // Copied: decoding nested objects must not depend on this frame's storage.
    const QVariantList refs = value->toList();
    QList<std::shared_ptr<Codable>> objects;
    objects.reserve(refs.size());
    for (const QVariant& ref : refs) {
        // Null references are appended as null pointers, so positions match the encoded list.
        objects.append(objectFor(ref, key));
        // A partly decoded list is dropped, not returned.
        if (m_error)
            return {};
    }
    return objects;
}

QMap<QString, std::shared_ptr<Codable>> KeyedUnarchiver::decodeObjectMap(const QString& key)
{
    const QVariant* value = field(key);
    if (!value)
        return {};
    if (value->metaType() != QMetaType::fromType<QVariantMap>()) {
        failWrongType(key, QStringLiteral("a dictionary of objects"));
        return {};
    }
    const QVariantMap refs = value->toMap();
    QMap<QString, std::shared_ptr<Codable>> objects;
    for (auto it = refs.cbegin(); it != refs.cend(); ++it) {
        // Errors name the field's key, not the entry's key inside the map.
        objects.insert(it.key(), objectFor(it.value(), key));
        if (m_error)
            return {};
    }
    return objects;
}

QMResult<std::shared_ptr<Codable>> KeyedUnarchiver::decodeRoot(const QVariantList& objects,
    const QVariant& rootReference, const QSet<QString>& allowedClasses, const QHash<QString, Factory>& factories,
    int maxDepth)
{
    // Each call uses a fresh unarchiver, so decoded objects and errors do not carry over between
    // archives.
    KeyedUnarchiver unarchiver;
    unarchiver.m_objects = objects;
    unarchiver.m_allowed = allowedClasses;
    unarchiver.m_factories = factories;
    unarchiver.m_maxDepth = maxDepth;
    // A base frame without fields gives objectFor() a depth to count from and failWrongType() a
    // class name to read.
    unarchiver.m_stack.push_back(Frame { {}, QString(), 0 });

    std::shared_ptr<Codable> root = unarchiver.objectFor(rootReference, detail::kArchiveRootKey);
    // The error is tested before the null pointer because a failed decode returns null too. In the
    // other order, damage would be reported as a missing root.
    if (unarchiver.m_error)
        return *unarchiver.m_error;
    if (!root)
        return QMError::withDescription(
            QMCocoaErrorDomain, QMCoderValueNotFoundError, QStringLiteral("The archive holds no root object."));
    return root;
}

} // namespace platform
