#pragma once
// The kind of a journal, stored as a 16-bit integer in the journal's "type".

#include "qmcoreentities_export.h"
#include <QHashFunctions>

#include <array>
#include <optional>

enum class QMJournalType : int {
    personal = 0, // a journal of the user alone
    shared = 1, // a journal shared with other participants
};

// Every type, in raw-value order.
inline constexpr std::array<QMJournalType, 2> QMJournalTypeAllCases { QMJournalType::personal, QMJournalType::shared };
inline constexpr int QMJournalTypeNumberOfTypes = int(QMJournalTypeAllCases.size());

constexpr int rawValue(QMJournalType type)
{
    return static_cast<int>(type);
}

// The type for 0 or 1; nothing for any other value.
QMCOREENTITIES_EXPORT std::optional<QMJournalType> QMJournalTypeFromRawValue(int rawValue);

// How a journal reads its stored "type": 1 is shared, every other value
// (negative ones included) is personal.
constexpr QMJournalType QMJournalTypeFromStoredValue(int storedValue)
{
    return storedValue == rawValue(QMJournalType::shared) ? QMJournalType::shared : QMJournalType::personal;
}

// The type at `position` of QMJournalTypeAllCases. Positions other than 0
// and 1 are a caller's mistake; they give nothing rather than a crash.
QMCOREENTITIES_EXPORT std::optional<QMJournalType> QMJournalTypeAt(int position);

inline size_t qHash(QMJournalType type, size_t seed = 0) noexcept
{
    return qHash(rawValue(type), seed);
}
