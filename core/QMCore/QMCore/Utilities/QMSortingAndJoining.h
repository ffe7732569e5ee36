#pragma once
// Sorting by a derived key and joining text-like values.

#include <QList>

#include <algorithm>
#include <concepts>
#include <iterator>
#include <optional>
#include <type_traits>

// A value that can be concatenated: T::empty() is the neutral value and
// a + b concatenates.
template <typename T>
concept Joinable = requires(const T& a, const T& b) {
    { T::empty() } -> std::convertible_to<T>;
    { a + b } -> std::convertible_to<T>;
};

// The elements in ascending order of key(element); ties are not ordered
// further.
template <typename Sequence, typename KeyFunction>
auto sortedBy(const Sequence& sequence, KeyFunction key)
{
    using Element = std::remove_cvref_t<decltype(*std::begin(sequence))>;
    QList<Element> sorted(std::begin(sequence), std::end(sequence));
    std::sort(sorted.begin(), sorted.end(), [&](const Element& a, const Element& b) { return key(a) < key(b); });
    return sorted;
}

// As sortedBy(), where an element whose key is absent sorts as if its key
// were `fallback()` (evaluated each time it is needed).
template <typename Sequence, typename KeyFunction, typename DefaultFunction>
auto sortedBy(const Sequence& sequence, KeyFunction key, DefaultFunction fallback)
{
    return sortedBy(sequence, [&](const auto& element) {
        auto k = key(element);
        return k ? *k : fallback();
    });
}

// empty() + first, then (separator +) each further element in order.
template <Joinable T, typename Collection>
T joined(const Collection& collection, const std::optional<T>& separator = std::nullopt)
{
    T result = T::empty();
    bool first = true;
    for (const auto& element : collection) {
        if (!first && separator)
            result = result + *separator;
        result = result + element;
        first = false;
    }
    return result;
}
