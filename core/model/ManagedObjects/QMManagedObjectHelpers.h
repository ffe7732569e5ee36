#pragma once
// Writers that assign a property of an object-store object only when the
// new value differs from the stored one, so that applying unchanged data
// leaves the object without pending changes. A "key path" is the pair of
// the property's getter and setter (e.g. &QMEntry::modifiedDate,
// &QMEntry::setModifiedDate); the write goes through the setter, so the
// object records a change exactly when a write happens.
//
// Values compare with their own equality; an absent value (an empty
// optional, a null string, an invalid date) equals only an absent value.
// Call on the queue of the object's context.

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace qm_managed_object_helpers_detail {

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
};

inline bool isAbsent(const QString& value)
{
    return value.isNull();
}
inline bool isAbsent(const QDateTime& value)
{
    return !value.isValid();
}
template <class T> bool isAbsent(const std::optional<T>& value)
{
    return !value.has_value();
}
template <class T> bool isAbsent(T* value)
{
    return value == nullptr;
}
template <class T> constexpr bool isAbsent(const T&)
{
    return false;
}

template <class T> bool valuesEqual(const T& stored, const T& value)
{
    const bool storedAbsent = isAbsent(stored);
    const bool valueAbsent = isAbsent(value);
    if (storedAbsent || valueAbsent)
        return storedAbsent == valueAbsent;
    return stored == value;
}

} // namespace qm_managed_object_helpers_detail

struct QMManagedObjectHelpers {
    // Writes `value` when the property differs from it (or holds nothing).
    template <class Object, class Getter, class Setter, class T>
    static bool updateIfNotEqual(Object& object, Getter getter, Setter setter, const T& value)
    {
        using Stored = std::decay_t<std::invoke_result_t<Getter, Object&>>;
        const Stored stored = std::invoke(getter, object);
        const Stored incoming = Stored(value);
        if (qm_managed_object_helpers_detail::valuesEqual(stored, incoming))
            return false;
        std::invoke(setter, object, incoming);
        return true;
    }

    // An absent `value` writes nothing (never clears the property);
    // otherwise updateIfNotEqual.
    template <class Object, class Getter, class Setter, class T>
    static bool updateIfNotEqualRejectingNil(
        Object& object, Getter getter, Setter setter, const std::optional<T>& value)
    {
        if (!value)
            return false;
        return updateIfNotEqual(object, getter, setter, *value);
    }
    template <class Object, class Getter, class Setter>
    static bool updateIfNotEqualRejectingNil(Object& object, Getter getter, Setter setter, const QString& value)
    {
        if (value.isNull())
            return false;
        return updateIfNotEqual(object, getter, setter, value);
    }
    template <class Object, class Getter, class Setter>
    static bool updateIfNotEqualRejectingNil(Object& object, Getter getter, Setter setter, const QDateTime& value)
    {
        if (!value.isValid())
            return false;
        return updateIfNotEqual(object, getter, setter, value);
    }
};
