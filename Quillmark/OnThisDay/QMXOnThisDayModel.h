#pragma once
// What the on-this-day view shows for its day, rebuilt on every load: the
// entries of that month and day in every year (newest year first), one
// colour per year with located entries, the sections (a map when any entry
// has a usable place, this year's section always, then one per other year
// with entries, newest first; or, without entries, a message and two date
// links) and the map's pins.
//
// Main thread.

#include "Quillmark/OnThisDay/QMIOnThisDaySection.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <optional>

class QMEntry;
namespace platform {
class ManagedObjectContext;
}

// One pin of the on-this-day map: an entry's place in its year's colour.
struct QMXOnThisDayAnnotation {
    double latitude = 0;
    double longitude = 0;
    QColor color;
    bool isSmall = true;
    QMEntry* entry = nullptr;
};

class QMXOnThisDayModel {
public:
    // The first 18 journal colours are the year colours.
    static constexpr int kYearPaletteSize = 18;

    std::optional<QDateTime> currentDate;
    QList<QMEntry*> entries;
    QList<QMIOnThisDaySection> sections = QMIOnThisDaySection::defaultSections();
    bool shouldShowMap = false;
    QHash<int, QColor> yearColorMap;

    // The day's entries of every year, of the journals that take part in
    // on this day; nothing while there is no date. A failed fetch gives none.
    void fetchEntries(platform::ManagedObjectContext& context);
    void updateYearColors();
    // Titles count years back from `now`'s year, whatever year the date
    // lies in.
    void buildSections(const QDateTime& now = QMClock::currentDateLocal());
    QList<QMIOnThisDaySection::ItemIdentifier> itemIdentifiers(const QMIOnThisDaySection& section) const;
    QList<QMXOnThisDayAnnotation> entryAnnotations() const;

    // The year's colour, the brand blue for a year without located entries.
    QColor colorForYear(int year) const;
    // The section at `index` of `sections`; none outside it.
    std::optional<QMIOnThisDaySection> sectionAt(qsizetype index) const;

    // The year of a date in the current calendar.
    static int yearOf(const QDateTime& date);
    // An entry with a place that is not (0, 0).
    static bool isLocatedEntry(QMEntry* entry);
};
