#pragma once
// The order of a journal's entries, kept as text in the journal's
// "sortMode", and the image its list cell shows for it.

#include "qmcoreentities_export.h"
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

enum class JournalSortMode : int {
    entryDate = 0, // by entry date (the default)
    editDate = 1, // by last edit date
};

// Every mode, in raw-value order.
inline constexpr std::array<JournalSortMode, 2> JournalSortModeAllCases { JournalSortMode::entryDate,
    JournalSortMode::editDate };

// "entryDate" or "editDate".
QMCOREENTITIES_EXPORT QString JournalSortModeStoredText(JournalSortMode mode);
// Only exactly "editDate" is editDate; a null, empty or any other text
// (also one differing only in letter case) is entryDate.
QMCOREENTITIES_EXPORT JournalSortMode JournalSortModeFromStoredText(const QString& text);
// The mode for 0 or 1; nothing for any other value.
QMCOREENTITIES_EXPORT std::optional<JournalSortMode> JournalSortModeFromRawValue(int rawValue);

// Which image a journal's list cell shows.
enum class QMJournalCellImageType {
    none,
    sortByEditDate,
};

inline size_t qHash(JournalSortMode mode, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(mode), seed);
}

inline size_t qHash(QMJournalCellImageType type, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(type), seed);
}
