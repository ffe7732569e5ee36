#pragma once
// Text ranges counted in UTF-16 code units, the unit of QString.

#include <QtGlobal>

#include <limits>

// The location of a range that was not found.
inline constexpr qint64 QMNotFound = std::numeric_limits<qint64>::max();

struct QMRange {
    qint64 location = QMNotFound;
    qint64 length = 0;

    bool isFound() const { return location != QMNotFound; }
    qint64 end() const { return location + length; }
    bool operator==(const QMRange&) const = default;
};

// A range of string positions [lower, upper) that both fall on code-point
// boundaries (never inside a surrogate pair).
struct QMStringIndexRange {
    qsizetype lower = 0;
    qsizetype upper = 0;
    bool operator==(const QMStringIndexRange&) const = default;
};
