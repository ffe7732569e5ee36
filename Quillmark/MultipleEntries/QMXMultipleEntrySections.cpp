// The multiple-entry view's sections: up to 200 selected entries, or one per year on this day.
#include "Quillmark/MultipleEntries/QMXMultipleEntrySections.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMMultiEntryTextRenderer.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDate>

#include <map>

namespace QMXMultipleEntrySections {

// The limit cuts only the plain list; the grouping by year takes every entry. An empty plain
// selection still gives one section, without entries, while an empty on-this-day selection gives
// no section at all.
QList<QMXMultipleEntrySection> sectionsFor(
    const QList<QMEntry*>& entries, bool onThisDay, int currentYear, int maximumEntries)
{
    // QList::mid reads a length of -1 as "up to the end", so a negative limit is raised to 0 first
    // and shows nothing instead of everything.
    if (!onThisDay)
        return { QMXMultipleEntrySection { std::nullopt, entries.mid(0, std::max(0, maximumEntries)) } };
    std::map<int, QList<QMEntry*>> byYear;
    for (QMEntry* entry : entries) {
        const QDateTime created = entry->creationDate();
        // The year on the user's calendar, where the entry was read.
        const int year = created.isValid() ? created.toLocalTime().date().year() : currentYear;
        // Appending keeps the result order within a year.
        byYear[year].append(entry);
    }
    QList<QMXMultipleEntrySection> sections;
    // The map sorts years upwards, so it is walked backwards: 2021, 2023 and 2024 come out as
    // 2024, 2023, 2021. With 2025 as the current year, the 2021 label is made from 4 and 2021.
    for (auto it = byYear.rbegin(); it != byYear.rend(); ++it)
        sections.append({ QMMultiEntryTextRenderer::yearsAgoLabel(currentYear - it->first, it->first), it->second });
    return sections;
}

QList<QMXMultipleEntrySection> sectionsForSelection(const QMFilteredEntriesSelection* selection, int maximumEntries)
{
    if (!selection)
        return {};
    return sectionsFor(selection->selectedInResultOrder(), selection->onThisDayDate().has_value(),
        QMClock::today().year(), maximumEntries);
}

} // namespace QMXMultipleEntrySections
