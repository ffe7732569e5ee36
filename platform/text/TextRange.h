#pragma once
// A range of UTF-16 code units in a text: where it starts and how many units
// it covers. "Not found" is the range whose location is TextRange::NotFound.

#include <QtGlobal>

#include <limits>

namespace platform {

struct TextRange {
    static constexpr qsizetype NotFound = std::numeric_limits<qsizetype>::max();

    qsizetype location = 0;
    qsizetype length = 0;

    constexpr TextRange() = default;
    constexpr TextRange(qsizetype location, qsizetype length)
        : location(location)
        , length(length)
    {
    }

    static constexpr TextRange notFound() { return TextRange(NotFound, 0); }

    constexpr qsizetype end() const { return location + length; }
    constexpr bool isNotFound() const { return location == NotFound; }
    constexpr bool isEmpty() const { return length == 0; }
    // An empty range contains nothing.
    constexpr bool contains(qsizetype index) const { return index >= location && index < end(); }
    constexpr bool contains(const TextRange& other) const { return other.location >= location && other.end() <= end(); }

    // The overlap of both ranges; empty (at the later start) when they do
    // not overlap.
    constexpr TextRange intersection(const TextRange& other) const
    {
        const qsizetype start = location > other.location ? location : other.location;
        const qsizetype stop = end() < other.end() ? end() : other.end();
        return stop > start ? TextRange(start, stop - start) : TextRange(start, 0);
    }
    constexpr bool intersects(const TextRange& other) const { return intersection(other).length > 0; }
    // The smallest range covering both.
    constexpr TextRange united(const TextRange& other) const
    {
        const qsizetype start = location < other.location ? location : other.location;
        const qsizetype stop = end() > other.end() ? end() : other.end();
        return TextRange(start, stop - start);
    }

    constexpr bool operator==(const TextRange&) const = default;
};

} // namespace platform
