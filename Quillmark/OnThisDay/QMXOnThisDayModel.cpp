// What the on-this-day view shows: the month and day's entries per year, year colours and sections.
#include "Quillmark/OnThisDay/QMXOnThisDayModel.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/foundation/Collections/QMCollectionUtilities.h"
#include "core/foundation/Collections/QMSortingAndJoining.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/services/Export/QMMultiEntryTextRenderer.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

// Finds the entries of one month and day across the years and turns them into year colours, list
// sections and map pins. fetchEntries fills `entries`; updateYearColors, buildSections and
// entryAnnotations read that list, so the fetch comes first, and the pins need the colours too.
// Years are taken through yearOf throughout, so that grouping, colours and pins agree on the year
// of an entry. itemIdentifiers names the items of a section that buildSections or the shared
// default list made.
const QList<QMIOnThisDaySection>& QMIOnThisDaySection::defaultSections()
{
    static const QList<QMIOnThisDaySection> sections { emptyMessage(), thisYearDayView(), prevYearDayView() };
    return sections;
}

// The zone is changed before the year is read: 2023-12-31 23:30 UTC lies in 2024 when the
// calendar's zone is an hour ahead.
int QMXOnThisDayModel::yearOf(const QDateTime& date)
{
    return date.toTimeZone(QMCalendar::current().timeZone()).date().year();
}

bool QMXOnThisDayModel::isLocatedEntry(QMEntry* entry)
{
    QMLocation* location = entry ? entry->location() : nullptr;
    return location && !location->isNullIsland();
}

void QMXOnThisDayModel::fetchEntries(platform::ManagedObjectContext& context)
{
    // Without a day the earlier entries stay as they are.
    if (!currentDate)
        return;
    QMTodayEntriesManager manager(context);
    // Only grouping, colours and the map read the entries here; the cards
    // fault in the rest.
    entries = manager.allEntriesFromAllYearsOnDay(
        *currentDate, {}, [](platform::FetchRequest& request) { request.returnsObjectsAsFaults = true; });
}

void QMXOnThisDayModel::updateYearColors()
{
    yearColorMap.clear();
    QList<int> years;
    for (QMEntry* entry : std::as_const(entries)) {
        const QDateTime created = entry->creationDate();
        if (!created.isValid() || !isLocatedEntry(entry))
            continue;
        const int year = yearOf(created);
        if (!years.contains(year))
            years.append(year);
    }
    // Colours go by rank, not by year: located entries in 2024, 2021 and 2019 take palette colours
    // 0, 1 and 2, and one more in 2022 would move 2021 to colour 2.
    std::sort(years.begin(), years.end(), std::greater<int>());
    const QList<QColor>& palette = QMJournal::colorOptions();
    const qsizetype paletteSize = std::min<qsizetype>(kYearPaletteSize, palette.size());
    // With 18 colours the nineteenth year (k = 18) and those after it take colour 0; an empty
    // palette leaves the map empty, and colorForYear then gives its default.
    for (qsizetype k = 0; k < years.size() && paletteSize > 0; ++k)
        yearColorMap.insert(years[k], palette[k < paletteSize ? k : 0]);
}

void QMXOnThisDayModel::buildSections(const QDateTime& now)
{
    if (!currentDate)
        return;
    if (entries.isEmpty()) {
        sections = QMIOnThisDaySection::defaultSections();
        return;
    }
    shouldShowMap = std::any_of(entries.begin(), entries.end(), [](QMEntry* entry) { return isLocatedEntry(entry); });
    const int currentYear = yearOf(now);

    // An entry without a date counts as this year's.
    const auto groups = groupedBy(entries, [&](QMEntry* entry) -> std::optional<int> {
        const QDateTime created = entry->creationDate();
        return created.isValid() ? yearOf(created) : currentYear;
    });
    // Newest year first.
    QList<int> years = sortedBy(groups.keys(), [](int year) { return -year; });
    // This year gets a section even without entries: groups of 2023 and 2021 seen from 2024 give
    // 2024, 2023, 2021.
    if (!groups.contains(currentYear))
        years.prepend(currentYear);

    const QMCalendar calendar = QMCalendar::current();
    // Month, day and time are read in the calendar's zone, the one sectionDate is made in; 24 June
    // 2024 09:30 becomes 24 June 2021 09:30 for the year 2021.
    const QDateTime local = currentDate->toTimeZone(calendar.timeZone());
    QList<QMIOnThisDaySection> built;
    if (shouldShowMap)
        built.append(QMIOnThisDaySection::map());
    for (int year : std::as_const(years)) {
        QDateTime sectionDate(QDate(year, local.date().month(), local.date().day()),
            QTime(local.time().hour(), local.time().minute()), calendar.timeZone());
        if (!sectionDate.isValid())
            sectionDate = *currentDate;
        // Only a current year put in above has no group; its section then gets an empty entry
        // list.
        const auto group = groups.constFind(year);
        QString detail = year == currentYear ? calendar.daysAgoString(sectionDate, now) : QString::number(year);
        built.append(QMIOnThisDaySection::entries(std::make_shared<const QMMultiEntrySection>(
            QMMultiEntryTextRenderer::yearsAgoLabel(currentYear - year, year), std::move(detail),
            group != groups.constEnd() ? *group : QList<QMEntry*>(), sectionDate)));
    }
    sections = std::move(built);
}

// An entry item is keyed by its object ID, so it compares equal after a reload although its year
// section is a new object.
QList<QMIOnThisDaySection::ItemIdentifier> QMXOnThisDayModel::itemIdentifiers(const QMIOnThisDaySection& section) const
{
    using Item = QMIOnThisDaySection::ItemIdentifier;
    switch (section.kind) {
    case QMIOnThisDaySection::Kind::Map:
        return { Item { Item::Kind::Map, {} } };
    case QMIOnThisDaySection::Kind::EmptyMessage:
        return { Item { Item::Kind::EmptyMessage, {} } };
    case QMIOnThisDaySection::Kind::ThisYearDayView:
        return { Item { Item::Kind::ThisYearDayView, {} } };
    case QMIOnThisDaySection::Kind::PrevYearDayView:
        return { Item { Item::Kind::PrevYearDayView, {} } };
    case QMIOnThisDaySection::Kind::Entries:
        break;
    }
    QList<Item> items;
    if (section.section) {
        for (QMEntry* entry : section.section->entries())
            items.append(Item { Item::Kind::Entry, entry->objectID() });
    }
    return items;
}

QColor QMXOnThisDayModel::colorForYear(int year) const
{
    return yearColorMap.value(year, qmi_quillmarkBlue());
}

std::optional<QMIOnThisDaySection> QMXOnThisDayModel::sectionAt(qsizetype index) const
{
    if (index < 0 || index >= sections.size())
        return std::nullopt;
    return sections[index];
}

QList<QMXOnThisDayAnnotation> QMXOnThisDayModel::entryAnnotations() const
{
    QList<QMXOnThisDayAnnotation> annotations;
    for (QMEntry* entry : entries) {
        if (!isLocatedEntry(entry))
            continue;
        QMLocation* location = entry->location();
        const std::optional<double> latitude = location->latitude();
        const std::optional<double> longitude = location->longitude();
        const QDateTime created = entry->creationDate();
        // The year picks the colour, so an undated entry gets no pin; nor does a place lacking
        // either coordinate.
        if (!latitude || !longitude || !created.isValid())
            continue;
        annotations.append({ *latitude, *longitude, colorForYear(yearOf(created)), true, entry });
    }
    return annotations;
}
