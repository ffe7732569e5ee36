#pragma once
// Uniform operations on the three collection kinds: QSet (no order),
// QMOrderedSet (distinct elements in order) and QList. Conversions keep the
// source's enumeration order where the target has an order; mapping keeps
// the source's kind. Set operations build new sets; the sources stay as they
// are.

#include "qmcorefoundation_export.h"
#include "core/foundation/Collections/QMOrderedSet.h"

#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

namespace qm_collection_detail {

template <typename C> using Element = std::remove_cvref_t<decltype(*std::begin(std::declval<const C&>()))>;

template <typename C> struct Kind;
template <typename T> struct Kind<QSet<T>> {
    template <typename U> using With = QSet<U>;
    static void add(QSet<T>& c, const T& v) { c.insert(v); }
};
template <typename T> struct Kind<QMOrderedSet<T>> {
    template <typename U> using With = QMOrderedSet<U>;
    static void add(QMOrderedSet<T>& c, const T& v) { c.append(v); }
};
template <typename T> struct Kind<QList<T>> {
    template <typename U> using With = QList<U>;
    static void add(QList<T>& c, const T& v) { c.append(v); }
};

// Reports a caller error (a null member where managed objects are expected).
QMCOREFOUNDATION_EXPORT void reportNonManagedObject();

} // namespace qm_collection_detail

// --- Conversions (collectionFromCollection_qm and the kind-named forms) ---

// A collection of kind Target holding the elements of `source` in its
// enumeration order (duplicates dropped for the set kinds).
template <typename Target, typename Source> Target collectionFromCollection_qm(const Source& source)
{
    if constexpr (std::is_same_v<Target, Source>) {
        return source;
    } else {
        Target target;
        target.reserve(qsizetype(std::size(source)));
        for (const auto& element : source)
            qm_collection_detail::Kind<Target>::add(target, element);
        return target;
    }
}

template <typename Source> auto setWithCollection_qm(const Source& source)
{
    return collectionFromCollection_qm<QSet<qm_collection_detail::Element<Source>>>(source);
}
template <typename Source> auto orderedSetWithCollection_qm(const Source& source)
{
    return collectionFromCollection_qm<QMOrderedSet<qm_collection_detail::Element<Source>>>(source);
}
template <typename Source> auto arrayWithCollection_qm(const Source& source)
{
    return collectionFromCollection_qm<QList<qm_collection_detail::Element<Source>>>(source);
}

template <typename C> auto set_qm(const C& c)
{
    return setWithCollection_qm(c);
}
template <typename C> auto mutableSet_qm(const C& c)
{
    return setWithCollection_qm(c);
}
// A set gives its elements in unspecified order.
template <typename C> auto orderedSet_qm(const C& c)
{
    return orderedSetWithCollection_qm(c);
}
template <typename C> auto array_qm(const C& c)
{
    return arrayWithCollection_qm(c);
}
template <typename C> auto mutableArray_qm(const C& c)
{
    return arrayWithCollection_qm(c);
}

// Adds every element of `source` to `target`, in `source`'s order.
template <typename Target, typename Source> void addObjectsFromCollection_qm(Target& target, const Source& source)
{
    for (const auto& element : source)
        qm_collection_detail::Kind<Target>::add(target, element);
}

// --- Mapping, finding, picking, sorting ---

// For each element of `source` in order, `block`'s result added to
// `destination` unless it is std::nullopt.
template <typename Source, typename Destination, typename Block>
void QMMapObjectsFromOneCollectionIntoAnother(const Source& source, Destination& destination, Block block)
{
    for (const auto& element : source) {
        if (auto mapped = block(element))
            qm_collection_detail::Kind<Destination>::add(destination, *mapped);
    }
}

// A collection of the source's kind holding `block`'s non-missing results
// (`block` returns std::optional).
template <typename C, typename Block> auto mapWithBlock(const C& c, Block block)
{
    using Result = typename std::invoke_result_t<Block, const qm_collection_detail::Element<C>&>::value_type;
    typename qm_collection_detail::Kind<C>::template With<Result> mapped;
    QMMapObjectsFromOneCollectionIntoAnother(c, mapped, block);
    return mapped;
}

// The first element, in enumeration order, for which `predicate` is true.
template <typename C, typename Predicate>
auto find(const C& c, Predicate predicate) -> std::optional<qm_collection_detail::Element<C>>
{
    for (const auto& element : c) {
        if (predicate(element))
            return element;
    }
    return std::nullopt;
}

// A uniformly chosen element; nothing when empty.
template <typename C> auto randomObject(const C& c) -> std::optional<qm_collection_detail::Element<C>>
{
    const qsizetype count = qsizetype(std::size(c));
    if (count == 0)
        return std::nullopt;
    const qsizetype index = qsizetype(QRandomGenerator::global()->bounded(quint64(count)));
    return *std::next(std::begin(c), index);
}

// All elements sorted by `lessThan` (a strict weak order).
template <typename C, typename Compare> auto sortedArrayUsingComparator(const C& c, Compare lessThan)
{
    auto sorted = arrayWithCollection_qm(c);
    std::stable_sort(sorted.begin(), sorted.end(), lessThan);
    return sorted;
}

// --- Sets ---

// The members that are instances of K (or a subclass). An empty `set` is
// answered itself.
template <typename K, typename T> QSet<T*> filterObjectsOfKind_qm(const QSet<T*>& set)
{
    if (set.isEmpty())
        return set;
    QSet<T*> filtered;
    for (T* member : set) {
        if (dynamic_cast<K*>(member))
            filtered.insert(member);
    }
    return filtered;
}

template <typename T> QSet<T> setByRemovingObjectsFromSet_qm(const QSet<T>& set, const QSet<T>& other)
{
    QSet<T> result = set;
    result.detach();
    return result.subtract(other);
}

template <typename T> QSet<T> setByIntersectingObjectsFromSet_qm(const QSet<T>& set, const QSet<T>& other)
{
    QSet<T> result = set;
    result.detach();
    return result.intersect(other);
}

template <typename T, typename Block> auto map_qm(const QSet<T>& set, Block block)
{
    return mapWithBlock(set, block);
}

// --- Managed objects in another context ---

// The objects of `context` with the identifiers of the members of
// `collection`, in a collection of the same kind and order; members that
// cannot be found there are skipped. A null member is a caller error:
// reported ("Collection had a non-NSManagedObject in it (%@).") and skipped.
// Call on `context`'s queue.
template <typename C> C QMTranslateManagedObjectsToContext(platform::ManagedObjectContext& context, const C& collection)
{
    using Pointer = qm_collection_detail::Element<C>;
    using Object = std::remove_pointer_t<Pointer>;
    static_assert(std::is_base_of_v<platform::ManagedObject, Object>, "a collection of managed objects");
    C translated;
    for (Pointer member : collection) {
        if (!member) {
            qm_collection_detail::reportNonManagedObject();
            continue;
        }
        QMResult<platform::ManagedObject*> found = context.existingObjectWithID(member->objectID());
        if (!found)
            continue;
        if (Object* typed = dynamic_cast<Object*>(*found))
            qm_collection_detail::Kind<C>::add(translated, typed);
    }
    return translated;
}

template <typename C>
C collectionOfManagedObjectsInContext(const C& collection, platform::ManagedObjectContext& context)
{
    return QMTranslateManagedObjectsToContext(context, collection);
}
