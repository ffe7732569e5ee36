#pragma once
// What the multiple-entry view lists for a selection: the first 200 selected
// entries in list order in one untitled section; for an on-this-day
// selection, one section per year of creation, newest first, titled with a
// years-ago label.
//
// Main thread only (the entries are the main context's).

#include <QList>
#include <QString>

#include <optional>

class QMEntry;
class QMFilteredEntriesSelection;

struct QMXMultipleEntrySection {
    std::optional<QString> title;
    QList<QMEntry*> entries;

    bool operator==(const QMXMultipleEntrySection&) const = default;
};

namespace QMXMultipleEntrySections {

inline constexpr int maximumNumberOfEntriesShownInMultidateMode = 200;

// `entries` in result order; `onThisDay` groups them by year. An entry
// without a creation date counts as of `currentYear`.
QList<QMXMultipleEntrySection> sectionsFor(const QList<QMEntry*>& entries, bool onThisDay, int currentYear,
    int maximumEntries = maximumNumberOfEntriesShownInMultidateMode);
// The same for a selection (none: no section), in the current year.
QList<QMXMultipleEntrySection> sectionsForSelection(
    const QMFilteredEntriesSelection* selection, int maximumEntries = maximumNumberOfEntriesShownInMultidateMode);

} // namespace QMXMultipleEntrySections
