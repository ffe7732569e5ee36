#pragma once
// Sorting by a derived key and joining text-like values.

#include "platform/text/AttributedString.h"

#include <QList>

#include <algorithm>
#include <concepts>
#include <iterator>
#include <optional>
#include <type_traits>

// How values of T are concatenated: empty() is the neutral value and
// concat(a, b) a new value holding a then b. By default T::empty() and a + b;
// types that lack them specialise this.
template <typename T> struct JoinableTraits {
    static T empty() requires requires
    {
        {
            T::empty()
            } -> std::convertible_to<T>;
    }
    {
        return T::empty();
    }
    static T concat(const T& a, const T& b) requires requires
    {
        {
            a + b
            } -> std::convertible_to<T>;
    }
    {
        return a + b;
    }
};

// Attributed strings join with their runs: the neutral value is the empty
// attributed string.
template <> struct JoinableTraits<platform::AttributedString> {
    static platform::AttributedString empty() { return {}; }
    static platform::AttributedString concat(const platform::AttributedString& a, const platform::AttributedString& b)
    {
        platform::MutableAttributedString result(a);
        result.append(b);
        return result;
    }
};

// A value that can be concatenated (see JoinableTraits).
template <typename T>
concept Joinable = requires(const T& a, const T& b)
{
    {
        JoinableTraits<T>::empty()
        } -> std::convertible_to<T>;
    {
        JoinableTraits<T>::concat(a, b)
        } -> std::convertible_to<T>;
};

// The elements in ascending order of key(element); ties are not ordered
// further.
template <typename Sequence, typename KeyFunction> auto sortedBy(const Sequence& sequence, KeyFunction key)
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
    T result = JoinableTraits<T>::empty();
    bool first = true;
    for (const auto& element : collection) {
        if (!first && separator)
            result = JoinableTraits<T>::concat(result, *separator);
        result = JoinableTraits<T>::concat(result, element);
        first = false;
    }
    return result;
}
