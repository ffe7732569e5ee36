#pragma once
// Writes an object graph into the keyed-archive form (see KeyedArchive.h).
// Each Codable is stored once, however often it is referenced; objects are
// identified by address, so the graph must stay unchanged while encoding.

#include "platform_foundation_export.h"
#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/QMError.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace platform {

class PLATFORM_FOUNDATION_EXPORT KeyedArchiver {
public:
    // Stores a property-list value (see PropertyList.h for the types). An
    // invalid QVariant or an invalid QDateTime stores nothing (and removes
    // an earlier value for `key`), so the key decodes as absent.
    void encode(const QString& key, const QVariant& value);
    // Pointers are objects, not values (a pointer would otherwise turn
    // into a bool); use encodeObject().
    template <typename T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>) void encode(const QString& key, const T* pointer) = delete;

    // Stores a reference to `object` (null allowed).
    void encodeObject(const QString& key, const Codable* object);
    template <typename T> void encodeObject(const QString& key, const std::shared_ptr<T>& object)
    {
        encodeObject(key, static_cast<const Codable*>(object.get()));
    }

    // Stores an ordered list of references (elements may be null).
    void encodeObjects(const QString& key, const std::vector<const Codable*>& objects);
    template <typename Range> void encodeObjects(const QString& key, const Range& objects)
    {
        std::vector<const Codable*> pointers;
        for (const auto& object : objects)
            pointers.push_back(pointerOf(object));
        encodeObjects(key, pointers);
    }

    // Stores a string-keyed map of references.
    void encodeObjectMap(const QString& key, const QMap<QString, const Codable*>& objects);
    template <typename T> void encodeObjectMap(const QString& key, const QMap<QString, std::shared_ptr<T>>& objects)
    {
        QMap<QString, const Codable*> pointers;
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            pointers.insert(it.key(), it.value().get());
        encodeObjectMap(key, pointers);
    }

    // Records a failure; the archive as a whole then fails with the first one.
    void failWithError(const QMError& error);
    const std::optional<QMError>& error() const { return m_error; }

    // The archive of `root` as a property-list tree (the top-level dictionary).
    static QMResult<QVariantMap> archive(const Codable& root);

private:
    KeyedArchiver() = default;

    template <typename P> static const Codable* pointerOf(const P& object)
    {
        if constexpr (std::is_pointer_v<P>)
            return object;
        else
            return object.get();
    }

    bool checkKey(const QString& key);
    QVariant reference(const Codable* object);

    QVariantList m_objects;
    QHash<const Codable*, quint64> m_uids;
    QSet<const Codable*> m_inProgress;
    std::vector<QVariantMap> m_stack; // fields of the objects being encoded
    std::optional<QMError> m_error;
};

// The error code of values an archive cannot store (reserved keys, cycles,
// object references smuggled into plain values).
inline constexpr QMCocoaErrorCode kCoderInvalidValueError = QMCocoaErrorCode(4866);

} // namespace platform
