#pragma once
// Walking over occurrences of a search text and testing what stands right
// before or at a position. Positions count UTF-16 code units; comparisons are
// exact unless QMCaseInsensitiveSearch is given (no normalisation).

#include "qmcorefoundation_export.h"
#include "core/foundation/Text/QMRange.h"

#include <QString>

#include <functional>

enum QMStringCompareOption : unsigned {
    QMCaseInsensitiveSearch = 1U << 0,
    QMLiteralSearch = 1U << 1, // comparisons are always literal here
    QMBackwardsSearch = 1U << 2,
    QMAnchoredSearch = 1U << 3, // at the start, or at the end when backwards
};

// The first occurrence of `target` within `searchRange` of `text` (the last
// one with QMBackwardsSearch); a not-found range for an empty target, a
// target absent from the range, or a range outside the text.
QMCOREFOUNDATION_EXPORT QMRange rangeOfString(
    const QString& text, const QString& target, unsigned options, QMRange searchRange);
QMCOREFOUNDATION_EXPORT QMRange rangeOfString(const QString& text, const QString& target, unsigned options = 0);

// Calls `handler` with each non-overlapping occurrence of `target`, in search
// order (last to first with QMBackwardsSearch), until it sets `stop`.
QMCOREFOUNDATION_EXPORT void enumerateOccurrencesOfString(const QString& text, const QString& target, unsigned options,
    const std::function<void(QMRange range, bool& stop)>& handler);
QMCOREFOUNDATION_EXPORT void enumerateOccurrencesOfString(
    const QString& text, const QString& target, const std::function<void(QMRange range, bool& stop)>& handler);

// Whether `prefix` ends exactly at `location`; false when `location` is
// shorter than the prefix or beyond the end of `text`.
QMCOREFOUNDATION_EXPORT bool hasPrefixBeforeLocation(const QString& text, const QString& prefix, qint64 location);
// Whether `suffix` starts exactly at `location` and fits within `text`.
QMCOREFOUNDATION_EXPORT bool hasSuffixAfterLocation(const QString& text, const QString& suffix, qint64 location);
