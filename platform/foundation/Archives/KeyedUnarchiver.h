#pragma once
// Reads the fields of one archived object while its factory builds it
// (see KeyedArchive.h). A factory receives the unarchiver positioned on its
// object and calls the typed decode…() members.
//
// An absent key decodes as the type's default value without an error. A
// present key of the wrong type, a reference to a class outside the
// allow-list or any damage records an error (QMCoderReadCorruptError); from
// then on every decode returns defaults and the whole decode fails with the
// first error, whatever the factory returns.

#include "platform_foundation_export.h"
#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class PLATFORM_FOUNDATION_EXPORT KeyedUnarchiver {
public:
    using Factory = std::function<std::shared_ptr<Codable>(KeyedUnarchiver&)>;

    // The class name of the object being decoded.
    const QString& className() const;

    bool containsValue(const QString& key) const;

    // Plain values. decodeDouble() also accepts an integer.
    QString decodeString(const QString& key);
    qint64 decodeInt64(const QString& key);
    double decodeDouble(const QString& key);
    bool decodeBool(const QString& key);
    QByteArray decodeData(const QString& key);
    QDateTime decodeDate(const QString& key);
    QVariantList decodeList(const QString& key);
    QVariantMap decodeMap(const QString& key);
    // Any plain value; an invalid QVariant when absent.
    QVariant decodeValue(const QString& key);

    // Objects. Null when absent, when null was encoded, or on error.
    std::shared_ptr<Codable> decodeObject(const QString& key);
    QList<std::shared_ptr<Codable>> decodeObjects(const QString& key);
    QMap<QString, std::shared_ptr<Codable>> decodeObjectMap(const QString& key);

    // As decodeObject(), but an object of another type is an error.
    template <typename T> std::shared_ptr<T> decodeObjectOfClass(const QString& key)
    {
        return cast<T>(decodeObject(key), key);
    }
    template <typename T> QList<std::shared_ptr<T>> decodeObjectsOfClass(const QString& key)
    {
        QList<std::shared_ptr<T>> result;
        for (const std::shared_ptr<Codable>& object : decodeObjects(key))
            result.append(cast<T>(object, key));
        return m_error ? QList<std::shared_ptr<T>> {} : result;
    }

    void failWithError(const QMError& error);
    const std::optional<QMError>& error() const { return m_error; }

    // Entry point for KeyedArchive::decode(): the object behind the root
    // reference of an archive tree already checked for its outer shape.
    static QMResult<std::shared_ptr<Codable>> decodeRoot(const QVariantList& objects, const QVariant& rootReference,
        const QSet<QString>& allowedClasses, const QHash<QString, Factory>& factories, int maxDepth);

private:
    struct Frame {
        QVariantMap fields;
        QString className;
        int depth = 0;
    };

    KeyedUnarchiver() = default;

    template <typename T> std::shared_ptr<T> cast(const std::shared_ptr<Codable>& object, const QString& key)
    {
        if (!object)
            return nullptr;
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
        if (!typed)
            failWrongType(key, QStringLiteral("an object of the expected class"));
        return typed;
    }

    // The raw value of `key` in the current object, null when absent or
    // after an error.
    const QVariant* field(const QString& key) const;
    void failWrongType(const QString& key, const QString& expected);
    QMError corrupt(const QString& description) const;
    std::shared_ptr<Codable> objectFor(const QVariant& reference, const QString& key);

    QVariantList m_objects;
    QSet<QString> m_allowed;
    QHash<QString, Factory> m_factories;
    int m_maxDepth = 0;
    std::vector<Frame> m_stack;
    QHash<quint64, std::shared_ptr<Codable>> m_decoded;
    QSet<quint64> m_inProgress;
    std::optional<QMError> m_error;
};

} // namespace platform
