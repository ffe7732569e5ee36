// Entry dates: the derived local-date fields, the date, zone, pin, all-day
// and place setters, and the era-year-month keys of month sections.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/EntryContext/QMVisit.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/ModelExtensions/QMEntryInsertionDate.h"
#include "core/entities/ModelExtensions/QMEntryModelExtensions.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMDateExtensions.h"
#include "core/foundation/Dates/QMTimeZoneGMT.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QCalendar>

namespace {

// Month keys read only the calendar's system and zone, never its locale:
// the user's calendar (which reads the system's zone) is not asked.
QMCalendar gregorianCalendarInGMT()
{
    return QMCalendar(QCalendar::System::Gregorian, QLocale::c(), QMTimeZone::gmt());
}

// The day, month, year and month key of one local day. Both depend on the
// local day alone, and an import derives them for thousands of entries on a
// few days (and again for the insertion's own date), each time through the
// calendar and a formatted key: the last two days are kept per thread.
struct DerivedDayFields {
    QDate day;
    QMDateComponents components;
    QString sectionKey;
};

// Looks the local day up in this thread's two slots and works the fields out only on a miss. The
// reference points into a slot that later misses overwrite, so use it at once or copy it.
const DerivedDayFields& derivedDayFields(const QDateTime& date, const QTimeZone& zone, const QDateTime& normalized)
{
    thread_local DerivedDayFields kept[2];
    thread_local int next = 0;
    // The normalized date is in UTC, moved by the zone's offset at the
    // instant: its date is the local day.
    const QDate day = normalized.date();
    for (const DerivedDayFields& fields : kept) {
        // Unused slots hold an invalid day; without the validity test an invalid day would match
        // one and return its blank fields.
        if (fields.day.isValid() && fields.day == day)
            return fields;
    }
    DerivedDayFields& fields = kept[next];
    // Slots are refilled in turn, whichever was read last: after days A and B, a third day C takes
    // A's place.
    next = (next + 1) % 2;
    fields.day = day;
    fields.components = gregorianEntryComponents(date, zone);
    fields.sectionKey = QMEntry::gregorianSectionKeyForNormalizedGMTDate(normalized);
    return fields;
}

} // namespace

const QString& QMEntry::pinnedSectionKey()
{
    static const QString key = QStringLiteral("pinnedSectionKey");
    return key;
}

// An entry that already has a source keeps it and its visit, so moving its date later does not
// attach another visit. With no visit the source stays empty, and the next change of date may
// still find one.
void QMEntryAdoptVisitAtCreation(QMEntry& entry, QMVisit* visit)
{
    if (!entry.managedObjectContext() || !entry.sourceString().isEmpty())
        return;
    entry.setSourceString(visit ? visit->entrySource().stringValue().value_or(QString()) : QString());
    entry.setVisit(visit);
}

// ---- Setters ----

void QMEntry::setCreationDate(const QDateTime& value)
{
    const QDateTime current = creationDate();
    if (current == value && current.isValid() == value.isValid())
        return;
    platform::ManagedObjectContext* context = managedObjectContext();
    // The look-up is made only when its result can be used: QMEntryAdoptVisitAtCreation ignores
    // the visit of an entry that has a context and a source already.
    QMVisit* visit = context && sourceString().isEmpty() ? QMVisit::existingVisitAtDate(value, context) : nullptr;
    setCreationDateAtVisit(value, visit);
}

void QMEntry::setCreationDateAtVisit(const QDateTime& value, QMVisit* visit)
{
    const QDateTime current = creationDate();
    if (current == value && current.isValid() == value.isValid())
        return;
    m_cachedDayOfMonth.reset();
    QMEntryAdoptVisitAtCreation(*this, visit);
    _QMEntry::setCreationDate(value);
    // Must follow the store, since the derived fields are read from the stored date. Forced,
    // because the old normalized date is still valid and would end the update early.
    updateDerivedDatePropertiesWithForcedUpdate(true);
}

// The zone goes first, so the fields derived for the new date already use it. If the date is
// unchanged its setter returns early, and the zone's own update has refreshed the fields.
void QMEntry::setCreationDate(const QDateTime& value, const QTimeZone& timeZone)
{
    setTimeZone(timeZone);
    setCreationDate(value);
}

void QMEntry::setTimeZone(const QTimeZone& value)
{
    // The cached day of month is read in the entry's zone.
    m_cachedDayOfMonth.reset();
    _QMEntry::setTimeZone(value);
    // The instant stays, but its local day may not: 23:30 UTC on 5 March is 08:30 on 6 March in
    // Tokyo, so the day fields and section key are worked out again.
    updateDerivedDatePropertiesWithForcedUpdate(true);
}

void QMEntry::setIsPinned(std::optional<bool> value)
{
    _QMEntry::setIsPinned(value);
    // Pinning swaps the month key for the pinned key and unpinning brings the month key back,
    // though neither date nor zone has changed.
    updateDerivedDatePropertiesWithForcedUpdate(true);
}

void QMEntry::setIsAllDay(std::optional<bool> value)
{
    const std::optional<bool> current = isAllDay();
    const bool newTruth = value.value_or(false);
    // An unset flag is not taken for false here: setting false on it still stores the value. A
    // stored false given no value stays false.
    if (current.has_value() && *current == newTruth)
        return;
    _QMEntry::setIsAllDay(value);
    // Turning all-day on moves the creation date to the start of its day in the entry's zone. The
    // earlier time is not kept, so turning it off leaves the date there.
    if (newTruth) {
        QMCalendar calendar = QMCalendar::current();
        const QTimeZone zone = timeZone();
        if (zone.isValid())
            calendar.setTimeZone(zone);
        const QDateTime date = creationDate();
        if (date.isValid())
            setCreationDate(calendar.startOfDay(date));
    }
    QMEntryModelExtensions::fetchWeatherIfPossible(*this);
}

void QMEntry::setLocation(QMLocation* value)
{
    setLocation(value, false);
}

void QMEntry::setLocation(QMLocation* value, bool keepWallClockTime)
{
    setLocation(value, keepWallClockTime, false);
}

void QMEntry::setLocation(QMLocation* value, bool keepWallClockTime, bool keepTimeZone)
{
    if (!value && !isDeleted())
        setWeather(nullptr);
    // Both are read before the place is stored, because taking the new place's zone below replaces
    // the entry's.
    const QTimeZone previousZone = timeZone();
    const QDateTime previousDate = creationDate();

    setPossiblyDetachedValue(value, QMEntryRelationships::location());
    QMLocation* stored = location();
    if (!keepTimeZone)
        setTimeZoneFromLocation(stored);

    // The visit takes over a labelled place less than 100 from its own; an unlabelled or more
    // distant one leaves the visit as it was.
    if (QMVisit* visit = this->visit()) {
        QMLocation* visitPlace = visit->location();
        if (visitPlace && stored && !stored->userLabel().isEmpty() && stored->distanceFromLocation(visitPlace) < 100)
            visit->setLocation(stored);
    }

    // Keeps the clock reading and moves the instant: 09:00 in Paris becomes 09:00 in New York,
    // normally six hours later.
    if (keepWallClockTime && previousDate.isValid() && previousZone.isValid()) {
        const QTimeZone newZone = timeZone();
        if (newZone.isValid())
            setCreationDate(preservingWallClockTime(previousDate, previousZone, newZone));
    }
}

void QMEntry::setTimeZoneFromLocation(QMLocation* location)
{
    if (!location)
        return;
    // The place's own zone wins outright; only without a valid one is the coordinate looked up.
    if (const std::optional<QTimeZone> own = location->placeTimeZone(); own && own->isValid()) {
        setTimeZone(*own);
        return;
    }
    const QTimeZone lookedUp = TimeZoneFallback::timeZoneForCoordinate(location->coordinate());
    // A place with no zone (open sea) leaves the entry's own.
    if (!lookedUp.isValid())
        return;
    if (!timeZone().isValid()) {
        setTimeZone(lookedUp);
        return;
    }
    QMLocation* current = this->location();
    if (!current || current->distanceFromLocation(location) >= 1)
        setTimeZone(lookedUp);
}

// ---- Derived fields ----

void QMEntry::updateDerivedDatePropertiesIfNeeded()
{
    updateDerivedDatePropertiesUsingPrimitiveSetters(false, false);
}

void QMEntry::updateDerivedDatePropertiesWithForcedUpdate(bool forced)
{
    updateDerivedDatePropertiesUsingPrimitiveSetters(false, forced);
}

// Works out all the date fields together from creation date, zone and pin. `primitive` picks the
// accessors for both reading and writing: awakeFromInsert uses the primitive ones, the setters the
// ordinary ones.
void QMEntry::updateDerivedDatePropertiesUsingPrimitiveSetters(bool primitive, bool forced)
{
    if (isDeleted())
        return;
    QTimeZone zone = primitive ? primitiveTimeZone() : timeZone();
    // A valid zone and normalized date count as already derived, so whoever changes the date, zone
    // or pin has to force the update.
    if (!forced && zone.isValid() && (primitive ? primitiveNormalizedGMTDate() : normalizedGMTDate()).isValid())
        return;
    if (!zone.isValid()) {
        // Filled in even when there is no date. The base class setter stores it, since this
        // class's own setTimeZone would call back into this method.
        zone = InsertionBatch::systemTimeZone();
        if (primitive)
            setPrimitiveTimeZone(zone);
        else
            _QMEntry::setTimeZone(zone);
        m_cachedDayOfMonth.reset();
    }
    const QDateTime date = primitive ? primitiveCreationDate() : creationDate();
    if (!date.isValid())
        return;

    // Stores the local clock reading as if it were UTC: 23:30 in New York on 5 March is 04:30 UTC
    // on 6 March, and adding the offset of -5 hours gives 23:30 UTC on 5 March. The offset is the
    // one in force at that date, so daylight saving is counted.
    const QDateTime normalized = date.toUTC().addSecs(zone.offsetFromUtc(date));
    const DerivedDayFields& fields = derivedDayFields(date, zone, normalized);
    const std::optional<qint64> day = fields.components.day;
    const std::optional<qint64> month = fields.components.month;
    const std::optional<qint64> year = fields.components.year;
    const QString sectionKey
        = (primitive ? primitiveIsPinnedValue() : isPinnedValue()) ? pinnedSectionKey() : fields.sectionKey;

    if (primitive) {
        setPrimitiveGregorianDay(day);
        setPrimitiveGregorianMonth(month);
        setPrimitiveGregorianYear(year);
        setPrimitiveNormalizedGMTDate(normalized);
        setPrimitiveGregorianSectionKey(sectionKey);
    } else {
        setGregorianDay(day);
        setGregorianMonth(month);
        setGregorianYear(year);
        setNormalizedGMTDate(normalized);
        setGregorianSectionKey(sectionKey);
    }
}

// ---- Era-year-month paths ----

QString QMEntry::gregorianSectionKeyForNormalizedGMTDate(const QDateTime& normalizedGMTDate)
{
    return stringPathWithEraYearMonthIndexPath(
        indexPathWithEraYearMonthOfDate(normalizedGMTDate, gregorianCalendarInGMT()))
        .value_or(QString());
}

std::optional<QList<qint64>> QMEntry::indexPathWithEraYearMonthOfDate(const QDateTime& date, const QMCalendar& calendar)
{
    if (!date.isValid())
        return std::nullopt;
    const QDate local = date.toTimeZone(calendar.timeZone()).date();
    const QCalendar system(calendar.identifier());
    const QCalendar::YearMonthDay parts = system.partsFromDate(local);
    if (!parts.isValid())
        return std::nullopt;
    // Qt counts the year before 1 as -1; eras count years from 1 both ways.
    const qint64 era = parts.year > 0 ? 1 : 0;
    // The year is stored without its sign: -44 becomes era 0, year 44.
    const qint64 year = parts.year > 0 ? parts.year : -static_cast<qint64>(parts.year);
    return QList<qint64> { era, year, parts.month };
}

std::optional<QList<qint64>> QMEntry::indexPathWithEraYearMonthOfDate(const QDateTime& date)
{
    return indexPathWithEraYearMonthOfDate(date, QMCalendar::current());
}

std::optional<QList<qint64>> QMEntry::indexPathWithEraYearMonthOfDate(
    const QDateTime& date, const QTimeZone& timeZone, const QMCalendar& calendar)
{
    // No date means now in this overload, while the one taking only a date and a calendar returns
    // none.
    const QDateTime instant = date.isValid() ? date : QMClock::currentDateUtc();
    // Carries the entry's clock reading into the system's zone, for a calendar that reads there.
    // Otherwise 01:00 on 1 April in Tokyo would be filed under March in London.
    const QDateTime moved
        = timeZone.isValid() ? preservingWallClockTime(instant, timeZone, QTimeZone::systemTimeZone()) : instant;
    return indexPathWithEraYearMonthOfDate(moved, calendar);
}

std::optional<QList<qint64>> QMEntry::indexPathWithEraYearMonthOfDate(const QDateTime& date, const QTimeZone& timeZone)
{
    return indexPathWithEraYearMonthOfDate(date, timeZone, QMCalendar::current());
}

std::optional<QString> QMEntry::stringPathWithEraYearMonthIndexPath(const std::optional<QList<qint64>>& path)
{
    if (!path || path->size() < 3)
        return std::nullopt;
    // March 2024 gives "1:2024:03". The zero padding makes keys of era 1 sort as text in date
    // order; unpadded, "1:2024:3" would come after "1:2024:11".
    return QStringLiteral("%1:%2:%3")
        .arg(path->at(0))
        .arg(path->at(1), 4, 10, QLatin1Char('0'))
        .arg(path->at(2), 2, 10, QLatin1Char('0'));
}

std::optional<QList<qint64>> QMEntry::indexPathWithEraYearMonthStringPath(const QString& stringPath)
{
    if (stringPath.isNull())
        return std::nullopt;
    const QStringList parts = stringPath.split(QLatin1Char(':'));
    // The pinned key has no colons, so it ends here and gives no path.
    if (parts.size() != 3) {
        QMLogError("Invalid entry string path [%@] found", stringPath);
        return std::nullopt;
    }
    QList<qint64> path;
    for (const QString& part : parts)
        path.append(part.toLongLong());
    return path;
}

std::optional<QList<qint64>> QMEntry::indexPathWithEraYearMonthOfCreationDate()
{
    QMCalendar calendar = QMCalendar::current();
    if (calendar.isGregorian())
        return indexPathWithEraYearMonthStringPath(gregorianSectionKey());
    // The normalized date already holds the entry's local reading, so it is read in GMT; another
    // zone would shift it a second time.
    calendar.setTimeZone(QMTimeZone::gmt());
    return indexPathWithEraYearMonthOfDate(normalizedGMTDate(), calendar);
}

std::optional<QString> QMEntry::stringPathWithEraYearMonthOfCreationDate()
{
    if (QMCalendar::current().isGregorian()) {
        const QString key = gregorianSectionKey();
        // The stored key is returned as it stands, so for a pinned entry this is the pinned key.
        return key.isNull() ? std::nullopt : std::optional<QString>(key);
    }
    return stringPathWithEraYearMonthIndexPath(indexPathWithEraYearMonthOfCreationDate());
}

std::optional<QString> QMEntry::nonGregorianSectionName()
{
    // Asked first because under a non-Gregorian calendar the path below comes from the date alone
    // and knows nothing of pinning.
    if (isPinnedValue())
        return pinnedSectionKey();
    return stringPathWithEraYearMonthOfCreationDate();
}

// Counts the day in the user's current calendar, unlike the stored Gregorian day, and in the
// entry's zone when it has one. Only a found day is cached; the date and zone setters drop it.
std::optional<qint64> QMEntry::dayOfMonthOfCreationDate()
{
    if (m_cachedDayOfMonth)
        return m_cachedDayOfMonth;
    const QDateTime date = creationDate();
    if (!date.isValid())
        return std::nullopt;
    QMCalendar calendar = QMCalendar::current();
    const QTimeZone zone = timeZone();
    if (zone.isValid())
        calendar.setTimeZone(zone);
    const QDate local = date.toTimeZone(calendar.timeZone()).date();
    const QCalendar::YearMonthDay parts = QCalendar(calendar.identifier()).partsFromDate(local);
    if (!parts.isValid())
        return std::nullopt;
    m_cachedDayOfMonth = parts.day;
    return m_cachedDayOfMonth;
}
