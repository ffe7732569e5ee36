#pragma once
// Grouping, keying, thinning and guarded access for lists of records. None of
// these report errors: elements whose key cannot be produced are skipped.

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace qm_detail {
template <typename Collection>
using ElementOf = std::remove_cvref_t<decltype(*std::begin(std::declval<const Collection&>()))>;
template <typename KeyFunction, typename Element>
using KeyOf = typename std::invoke_result_t<KeyFunction, const Element&>::value_type;
} // namespace qm_detail

// Elements grouped by key, in collection order within each group. `key`
// returns std::optional; elements without a key are skipped. `limit` caps the
// number of groups: once reached, elements of existing groups are still
// collected and elements with new keys dropped. A limit of 0 or below gives
// an empty result.
template <typename Collection, typename KeyFunction>
auto groupedBy(const Collection& collection, KeyFunction key, std::optional<qsizetype> limit = std::nullopt)
{
    using Element = qm_detail::ElementOf<Collection>;
    using Key = qm_detail::KeyOf<KeyFunction, Element>;
    QHash<Key, QList<Element>> groups;
    for (const auto& element : collection) {
        const std::optional<Key> k = key(element);
        if (!k)
            continue;
        const auto existing = groups.find(*k);
        if (existing != groups.end()) {
            existing->append(element);
        } else if (!limit || groups.size() < *limit) {
            groups.insert(*k, QList<Element> { element });
        }
    }
    return groups;
}

// Elements by key; the last element with a given key wins. Elements without
// a key are skipped.
template <typename Collection, typename KeyFunction> auto keyedBy(const Collection& collection, KeyFunction key)
{
    using Element = qm_detail::ElementOf<Collection>;
    using Key = qm_detail::KeyOf<KeyFunction, Element>;
    QHash<Key, Element> keyed;
    for (const auto& element : collection) {
        if (const std::optional<Key> k = key(element))
            keyed.insert(*k, element);
    }
    return keyed;
}

// The element at `index`, or nothing when the index is out of bounds.
template <typename Collection>
auto safeAt(const Collection& collection, qint64 index) -> std::optional<qm_detail::ElementOf<Collection>>
{
    const auto size = qint64(std::distance(std::begin(collection), std::end(collection)));
    if (index < 0 || index >= size)
        return std::nullopt;
    return *std::next(std::begin(collection), index);
}

// Removes the first element equal to `object`, if any.
template <typename T> void removeObject(QList<T>& list, const T& object)
{
    const qsizetype index = list.indexOf(object);
    if (index >= 0)
        list.removeAt(index);
}

// removeObject() for each of `objects` in order; an object listed twice
// removes two occurrences.
template <typename T> void removeObjects(QList<T>& list, const QList<T>& objects)
{
    for (const T& object : objects)
        removeObject(list, object);
}

template <typename T> QSet<T> asSet(const QList<T>& list)
{
    return QSet<T>(list.begin(), list.end());
}

// The first `count` elements, or all when there are fewer. `count` must not
// be negative.
template <typename T> QList<T> prefix(const QList<T>& list, qsizetype count)
{
    if (count <= 0)
        return {};
    return list.first(std::min(count, list.size()));
}
