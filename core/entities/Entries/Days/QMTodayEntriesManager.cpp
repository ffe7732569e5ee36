// Date queries over a context's entries: on this day, a day's entries, nearest, oldest and newest,
// random photos and today slots.
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Dates/QMDateExtensions.h"

#include "_QMEntry.h"
#include "_QMJournal.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QCalendar>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>

using platform::Expression;
using platform::FetchRequest;
using platform::Predicate;
using platform::SortDescriptor;

namespace {

// Answers date questions about the entries of one context and builds the today model from the
// answers. Requests are made in layers: the base ones set batching and order, the day and
// nearest-entry ones add conditions, and execute() runs them. On-this-day queries use one fetch on
// stored date parts for a Gregorian calendar and one fetch per year for others. todayEntries()
// returns the cached model while the journal's modified date and the current day still match, and
// otherwise builds and stores a new one. The modified date comes from the delegate, so without a
// delegate no cached model is accepted.
constexpr int kTodayFetchBatchSize = 10;

Expression todayKey(const QString& path)
{
    return Expression::keyPath(path);
}

// Keeps the order of the result, which the callers rely on for sorting and for taking the first
// entry. Objects that are not a QMEntry are dropped, so the list holds no null pointers.
QList<QMEntry*> todayEntriesOf(const platform::FetchRequestResult& result)
{
    QList<QMEntry*> entries;
    for (platform::ManagedObject* object : result.objects) {
        if (auto* entry = dynamic_cast<QMEntry*>(object))
            entries.append(entry);
    }
    return entries;
}

// The date of `date`'s time in the calendar whose year (of its own system)
// is `year`, month `month` and day `day`; none when the calendar has no
// such day.
std::optional<QDateTime> todayDateWithParts(
    const QMCalendar& calendar, const QDateTime& date, int year, int month, int day)
{
    const QCalendar system(calendar.identifier());
    // Day 30 of a month that has only 29 days in that year gives an invalid QDate, which is
    // reported as none.
    const QDate formed = system.dateFromParts(year, month, day);
    if (!formed.isValid())
        return std::nullopt;
    // The time of day is read in the calendar's zone and set again in that zone, so the result
    // differs from the given date only in its day.
    return QDateTime(formed, date.toTimeZone(calendar.timeZone()).time(), calendar.timeZone());
}

// The parts belong to the calendar's own system and zone, so the year is comparable only with
// other years taken from the same calendar, not with a stored Gregorian year unless the calendar
// is Gregorian.
QCalendar::YearMonthDay todayPartsOf(const QMCalendar& calendar, const QDateTime& date)
{
    return QCalendar(calendar.identifier()).partsFromDate(date.toTimeZone(calendar.timeZone()).date());
}

} // namespace

// A null clock is replaced by the system clock. The calendar chosen here sets the zone and the day
// boundaries for the later queries, and its system decides which on-this-day path is taken.
QMTodayEntriesManager::QMTodayEntriesManager(
    platform::ManagedObjectContext& moc, QMTodayEntriesManagerDelegate* delegate, std::shared_ptr<QMClock> clock)
    : m_moc(moc)
    , m_calendar(QMCalendar::current())
    , m_delegate(delegate)
    , m_clock(clock ? std::move(clock) : QMClock::system())
{
}

// ---- Base requests ----

FetchRequest QMTodayEntriesManager::baseFetchRequestWithoutSorting() const
{
    FetchRequest request = QMEntry::fetchRequest();
    request.fetchBatchSize = kTodayFetchBatchSize;
    return request;
}

// The uuid breaks ties between entries with equal creation dates, so a request limited to one
// entry gives the same one each time. It sorts descending in both directions, which means the
// ascending list is not an exact mirror of the descending one when dates tie.
FetchRequest QMTodayEntriesManager::baseFetchRequestAscending(bool ascending) const
{
    FetchRequest request = baseFetchRequestWithoutSorting();
    request.sortDescriptors = { SortDescriptor { QMEntryAttributes::creationDate(), ascending },
        SortDescriptor { QMEntryAttributes::uuid(), false } };
    return request;
}

FetchRequest QMTodayEntriesManager::baseFetchRequest() const
{
    return baseFetchRequestAscending(false);
}

// A failed fetch gives nullopt and a fetch without matches gives an empty list. Callers that
// return a plain list merge the two with value_or().
std::optional<QList<QMEntry*>> QMTodayEntriesManager::execute(const FetchRequest& request)
{
    const QMResult<platform::FetchRequestResult> result = m_moc.executeFetchRequest(request);
    if (!result.ok())
        return std::nullopt;
    return todayEntriesOf(*result);
}

// An empty URI gives a null journal, and the request builders then leave out the journal
// condition.
QMJournal* QMTodayEntriesManager::journalForURI(const QString& journalURI) const
{
    if (journalURI.isEmpty())
        return nullptr;
    return QMJournal::existingJournalWithURL(QUrl(journalURI), m_moc);
}

QMEntry* QMTodayEntriesManager::oldestEntry()
{
    // Ascending order with a limit of one puts the earliest creation date first. A null result
    // means either no entries or a failed fetch.
    FetchRequest request = baseFetchRequestAscending(true);
    request.fetchLimit = 1;
    const auto entries = execute(request);
    return entries && !entries->isEmpty() ? entries->first() : nullptr;
}

QMEntry* QMTodayEntriesManager::newestEntry()
{
    FetchRequest request = baseFetchRequest();
    request.fetchLimit = 1;
    const auto entries = execute(request);
    return entries && !entries->isEmpty() ? entries->first() : nullptr;
}

QList<QMEntry*> QMTodayEntriesManager::allEntries()
{
    // A failed fetch looks the same as an empty store here; use execute() where the difference
    // matters.
    return execute(baseFetchRequest()).value_or(QList<QMEntry*>());
}

QList<QMEntry*> QMTodayEntriesManager::allEntriesNoSorting()
{
    return execute(baseFetchRequestWithoutSorting()).value_or(QList<QMEntry*>());
}

QList<QMEntry*> QMTodayEntriesManager::entriesWithPhotos()
{
    FetchRequest request = baseFetchRequest();
    request.predicate = QMEntryQueries::predicateForHasPhotos();
    return execute(request).value_or(QList<QMEntry*>());
}

QList<QMEntry*> QMTodayEntriesManager::entriesWithPhotosNoSorting()
{
    FetchRequest request = baseFetchRequestWithoutSorting();
    request.predicate = QMEntryQueries::predicateForHasPhotos();
    return execute(request).value_or(QList<QMEntry*>());
}

quint64 QMTodayEntriesManager::entryCountForPhotos()
{
    // Order has no effect on a count, so the unsorted request is enough, and no entries are
    // loaded.
    FetchRequest request = baseFetchRequestWithoutSorting();
    request.predicate = QMEntryQueries::predicateForHasPhotos();
    const QMResult<qint64> counted = m_moc.countForFetchRequest(request);
    // A failed count becomes 0, and the check for a positive number comes before the cast to
    // unsigned.
    return counted.ok() && *counted > 0 ? quint64(*counted) : 0;
}

// ---- One day, before and after ----

FetchRequest QMTodayEntriesManager::fetchRequestForEntriesOnDayOfDate(const QDateTime& date, bool ascending,
    bool hasPhoto, QMJournal* journal, const FetchRequestCustomizer& customizer) const
{
    FetchRequest request = baseFetchRequestAscending(ascending);
    Predicate predicate = QMEntryQueries::predicateForInSameDayAsDate(date);
    if (hasPhoto)
        predicate = predicate && todayKey(QMEntryRelationships::attachments()).count().greaterThan(0);
    if (journal)
        predicate = predicate && todayKey(QMEntryRelationships::journal()).equalTo(journal->objectID());
    request.predicate = predicate;
    // Runs last, so the customizer sees the finished request and can replace its conditions, order
    // or limit.
    if (customizer)
        customizer(request);
    return request;
}

std::optional<QList<QMEntry*>> QMTodayEntriesManager::entriesForDate(const QDateTime& date, bool ascending,
    bool hasPhoto, const QString& journalURI, const FetchRequestCustomizer& customizer)
{
    return execute(fetchRequestForEntriesOnDayOfDate(date, ascending, hasPhoto, journalForURI(journalURI), customizer));
}

// The earliest entry of the day comes first, with or without photos.
QList<QMEntry*> QMTodayEntriesManager::allEntriesForDate(const QDateTime& date, const QString& journalURI)
{
    return entriesForDate(date, true, false, journalURI).value_or(QList<QMEntry*>());
}

FetchRequest QMTodayEntriesManager::fetchRequestForEntriesSinceDayOfDate(
    const std::optional<QDateTime>& date, bool hasPhoto, bool ascending) const
{
    FetchRequest request = baseFetchRequestAscending(ascending);
    QList<Predicate> conditions;
    if (hasPhoto)
        conditions.append(QMEntryQueries::predicateForHasPhotos());
    if (date) {
        // normalizedGMTDate holds wall-clock time as GMT, so the bound must be in the same form.
        // For 15:00 on 10 May in a zone two hours ahead, the start of day is 00:00 on 10 May local
        // time and the bound becomes 00:00 on 10 May UTC. A plain conversion would give 22:00 on 9
        // May and let in entries of the day before.
        const QDateTime start
            = preservingWallClockTime(m_calendar.startOfDay(*date), m_calendar.timeZone(), QTimeZone::utc());
        conditions.append(todayKey(QMEntryAttributes::normalizedGMTDate()).greaterThanOrEqualTo(start));
    }
    // With neither a date nor the photo filter the request keeps no condition and matches every
    // entry.
    if (!conditions.isEmpty())
        request.predicate = Predicate::andPredicate(conditions);
    return request;
}

// The bound is the start of the day, so entries written earlier on the same day do not count as
// before it. creationDate is a real instant, so unlike normalizedGMTDate it is compared without
// moving the wall-clock time to UTC.
FetchRequest QMTodayEntriesManager::fetchRequestForEntryBeforeDate(const QDateTime& date, QMJournal* journal) const
{
    return nearestEntryRequest(
        false, todayKey(QMEntryAttributes::creationDate()).lessThan(m_calendar.startOfDay(date)), journal);
}

FetchRequest QMTodayEntriesManager::fetchRequestForEntryAfterDate(const QDateTime& date, QMJournal* journal) const
{
    // Moving on one day first keeps the rest of the given day out: for 15:00 on 10 May the bound
    // is the start of 11 May. The calendar does the step, with QDateTime's own day step as the
    // fallback when it has no answer.
    const QDateTime nextDay = m_calendar.dateByAdding(QMCalendarUnit::day, 1, date).value_or(date.addDays(1));
    return nearestEntryRequest(
        true, todayKey(QMEntryAttributes::creationDate()).greaterThan(m_calendar.startOfDay(nextDay)), journal);
}

// The direction and the condition must agree, because only the first match is kept. "Less than"
// needs descending order and "greater than" needs ascending; the other pairing would return the
// entry farthest from the date instead of the nearest.
FetchRequest QMTodayEntriesManager::nearestEntryRequest(
    bool ascending, const Predicate& dateCondition, QMJournal* journal) const
{
    FetchRequest request = baseFetchRequestAscending(ascending);
    Predicate predicate = dateCondition && QMEntryQueries::predicateForEntriesInVisibleJournal();
    if (journal)
        predicate = predicate && todayKey(QMEntryRelationships::journal()).equalTo(journal->objectID());
    request.predicate = predicate;
    request.fetchLimit = 1;
    return request;
}

std::optional<QDateTime> QMTodayEntriesManager::dateOfLastEntryPriorToDate(
    const QDateTime& date, const QString& journalURI)
{
    const auto entries = execute(fetchRequestForEntryBeforeDate(date, journalForURI(journalURI)));
    // No earlier entry and a failed fetch both give nullopt.
    if (!entries || entries->isEmpty())
        return std::nullopt;
    return entries->first()->creationDate();
}

std::optional<QDateTime> QMTodayEntriesManager::dateOfFirstEntryAfterDate(
    const QDateTime& date, const QString& journalURI)
{
    const auto entries = execute(fetchRequestForEntryAfterDate(date, journalForURI(journalURI)));
    if (!entries || entries->isEmpty())
        return std::nullopt;
    return entries->first()->creationDate();
}

// ---- On this day ----

QList<QMEntry*> QMTodayEntriesManager::allEntriesForPastDayOfYearUpToDate(
    const QDateTime& date, const QString& journalURI, const FetchRequestCustomizer& customizer)
{
    // The stored Gregorian month and day can find a yearly date only for a Gregorian calendar. In
    // other systems the same month and day fall on a different Gregorian date from year to year,
    // so each year has to be looked up separately.
    if (m_calendar.isGregorian())
        return gregorian_allEntriesFromAllYearsOnDay(date, journalURI, true, customizer);
    return nonGregorian_allEntriesForPastDayOfYearUpToDate(date, journalURI, customizer);
}

QList<QMEntry*> QMTodayEntriesManager::allEntriesFromAllYearsOnDay(
    const QDateTime& date, const QString& journalURI, const FetchRequestCustomizer& customizer)
{
    if (m_calendar.isGregorian())
        return gregorian_allEntriesFromAllYearsOnDay(date, journalURI, false, customizer);
    return nonGregorian_allEntriesFromAllYearsOnDay(date, journalURI, customizer);
}

QList<QMEntry*> QMTodayEntriesManager::gregorian_allEntriesFromAllYearsOnDay(const QDateTime& date,
    const QString& journalURI, bool includeOnlyPastYears, const FetchRequestCustomizer& customizer)
{
    QList<Predicate> conditions = { QMEntryQueries::predicateForOnGregorianDayOfDate(date) };
    if (includeOnlyPastYears) {
        // This path runs only for a Gregorian calendar, so the year can be compared with the
        // stored attribute. For a date in 2024 the strict comparison keeps 2023 and earlier and
        // leaves out the date's own year.
        const int year = todayPartsOf(m_calendar, date).year;
        conditions.append(todayKey(QMEntryAttributes::gregorianYear()).lessThan(qint64(year)));
    }
    // A named journal replaces the general on-this-day condition, so the entries of that journal
    // are not tested against it. The visible-journal condition applies in both cases.
    if (QMJournal* journal = journalForURI(journalURI))
        conditions.append(QMEntryQueries::predicateForInAnyJournal(QList<QMJournal*> { journal }));
    else
        conditions.append(QMEntryQueries::predicateForEntriesThatShouldShowInOnThisDay());
    conditions.append(QMEntryQueries::predicateForEntriesInVisibleJournal());

    FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(Predicate::andPredicate(conditions), true);
    request.fetchBatchSize = kTodayFetchBatchSize;
    if (customizer)
        customizer(request);
    // Set after the customizer has run, so a customizer cannot change this order: newest year
    // first, and within one day the earliest entry first.
    request.sortDescriptors = { SortDescriptor { QMEntryAttributes::gregorianYear(), false },
        SortDescriptor { QMEntryAttributes::gregorianMonth(), false },
        SortDescriptor { QMEntryAttributes::gregorianDay(), false },
        SortDescriptor { QMEntryAttributes::creationDate(), true } };
    // Runs the request directly rather than through execute(), which would drop the error that is
    // logged below.
    const QMResult<platform::FetchRequestResult> result = m_moc.executeFetchRequest(request);
    if (!result.ok()) {
        QMLogError("Error fetching on-this-day entries: %@", result.error().description());
        return {};
    }
    return todayEntriesOf(*result);
}

QList<QMEntry*> QMTodayEntriesManager::nonGregorian_allEntriesForPastDayOfYearUpToDate(
    const QDateTime& date, const QString& journalURI, const FetchRequestCustomizer& customizer)
{
    // The oldest entry sets how far back the loop must go; without any entry there is nothing to
    // search.
    QMEntry* oldest = oldestEntry();
    if (!oldest)
        return {};
    const QCalendar::YearMonthDay day = todayPartsOf(m_calendar, date);
    const QCalendar::YearMonthDay first = todayPartsOf(m_calendar, oldest->creationDate());
    // The limit is the same month and day in the oldest entry's calendar year. If that is also the
    // date's own year, the limit is not before the date and there is no past year to look at.
    const std::optional<QDateTime> limit = todayDateWithParts(m_calendar, date, first.year, day.month, day.day);
    if (!limit || *limit >= date)
        return {};
    QList<QMEntry*> found;
    for (qint64 back = 1;; ++back) {
        // Each step counts from the original date, not from the previous candidate, so an
        // adjustment made for a short month in one year does not carry over to the next.
        const std::optional<QDateTime> candidate = m_calendar.dateByAdding(QMCalendarUnit::year, -back, date);
        if (!candidate)
            break;
        found += entriesForDate(*candidate, true, false, journalURI, customizer).value_or(QList<QMEntry*>());
        // Tested after the fetch so that the oldest year is included. With a date in year 1445 and
        // the oldest entry in 1442, the loop fetches 1444, 1443 and 1442 and then stops.
        if (*candidate <= *limit)
            break;
    }
    return found;
}

QList<QMEntry*> QMTodayEntriesManager::nonGregorian_allEntriesFromAllYearsOnDay(
    const QDateTime& date, const QString& journalURI, const FetchRequestCustomizer& customizer)
{
    QMEntry* oldest = oldestEntry();
    QMEntry* newest = newestEntry();
    if (!oldest || !newest)
        return {};
    const QCalendar::YearMonthDay day = todayPartsOf(m_calendar, date);
    const QCalendar::YearMonthDay last = todayPartsOf(m_calendar, newest->creationDate());
    // Starts in the newest entry's year rather than the date's, so years after the date are
    // covered as well.
    const std::optional<QDateTime> start = todayDateWithParts(m_calendar, date, last.year, day.month, day.day);
    const QDateTime limit = oldest->creationDate();
    if (!start || limit > *start)
        return {};
    QList<QMEntry*> found;
    // Starts at 0 to include the newest entry's year itself. With the newest entry in 1446, the
    // oldest early in 1444 and a day late in the year, it fetches 1446, 1445 and 1444; the
    // candidate in 1443 lies before the oldest entry and ends the loop.
    for (qint64 back = 0;; ++back) {
        const std::optional<QDateTime> candidate = m_calendar.dateByAdding(QMCalendarUnit::year, -back, *start);
        if (!candidate || limit > *candidate)
            break;
        found += entriesForDate(*candidate, true, false, journalURI, customizer).value_or(QList<QMEntry*>());
    }
    return found;
}

// ---- Today model ----

QMap<qint64, QList<QMEntry*>> QMTodayEntriesManager::sortedEntriesGroupedByYearsFromEntries(
    const QList<QMEntry*>& entries, const QList<qint64>& excludeYearsFromPhotoPrioritization)
{
    QMap<qint64, QList<QMEntry*>> groups;
    for (QMEntry* entry : entries) {
        // An entry without a stored Gregorian year belongs to no group and is left out of the
        // result.
        if (const std::optional<qint64> year = entry->gregorianYear())
            groups[*year].append(entry);
    }
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const bool photosFirst = !excludeYearsFromPhotoPrioritization.contains(it.key());
        std::stable_sort(it->begin(), it->end(), [photosFirst](QMEntry* a, QMEntry* b) {
            // Photos decide first unless the year is excluded, then the later date wins. The sort
            // is stable, so entries equal in both keep the order they came in.
            if (photosFirst && a->hasPhotos() != b->hasPhotos())
                return a->hasPhotos();
            return a->normalizedGMTDate() > b->normalizedGMTDate();
        });
    }
    return groups;
}

// numberOfSlots must be set before the call, as its default of 0 picks nothing. Slots are appended
// to those already in the model, and the returned reference is the model that was passed in.
QMTodayEntries& QMTodayEntriesManager::entriesForPastDayOfYearUpToDate(const QDateTime& date, QMTodayEntries& entries)
{
    const QList<QMEntry*> all = allEntriesForPastDayOfYearUpToDate(date);
    QMap<qint64, QList<QMEntry*>> groups = sortedEntriesGroupedByYearsFromEntries(all, {});
    QList<qint64> years = groups.keys();
    // QMap gives its keys in ascending order, so they are reversed to begin with the newest year.
    std::reverse(years.begin(), years.end());

    // Round robin over the years, newest first: every year gives its best
    // entry before any gives a second.
    QList<QMEntry*> picked;
    // Counted before the picking starts, because takeFirst() shrinks the groups as it goes.
    qsizetype available = 0;
    for (const QList<QMEntry*>& group : groups)
        available += group.size();
    // The second condition ends the loop when there are fewer entries than slots. With 4 slots,
    // three entries in 2023 and one in 2022, the first pass takes one from each year and the next
    // two passes take one more each from 2023. With 6 slots it stops at the same 4.
    while (picked.size() < entries.numberOfSlots && picked.size() < available) {
        for (qint64 year : years) {
            if (picked.size() >= entries.numberOfSlots)
                break;
            QList<QMEntry*>& group = groups[year];
            if (!group.isEmpty())
                picked.append(group.takeFirst());
        }
    }
    // The rounds decide which entries are shown, not their order; the display runs from newest to
    // oldest.
    std::stable_sort(picked.begin(), picked.end(),
        [](QMEntry* a, QMEntry* b) { return a->normalizedGMTDate() > b->normalizedGMTDate(); });
    for (QMEntry* entry : picked) {
        if (std::shared_ptr<QMTodayEntriesSlot> slot = slotWithEntry(entry))
            entries.entrySlots.append(slot);
    }
    return entries;
}

// Passes on the manager's clock, so computed titles count the years from the same now as the
// queries.
std::shared_ptr<QMTodayEntriesSlot> QMTodayEntriesManager::slotWithEntry(QMEntry* entry) const
{
    return QMTodayEntriesSlot::slotWithEntry(entry, m_clock);
}

std::optional<QDateTime> QMTodayEntriesManager::journalLastModifiedDate() const
{
    // Without a delegate there is no date to compare, and cachedEntries() then accepts nothing.
    if (!m_delegate)
        return std::nullopt;
    return m_delegate->journalLastModifiedDateForTodayEntriesManager(*this);
}

std::shared_ptr<QMTodayEntriesSlot> QMTodayEntriesManager::entrySlotForOneMonthAgo()
{
    const std::optional<QDateTime> monthAgo = m_calendar.dateByAdding(QMCalendarUnit::month, -1, now());
    if (!monthAgo)
        return nullptr;
    // Ascending and with photos only, so the slot shows the earliest matching entry of that day.
    const auto entries = entriesForDate(*monthAgo, true, true);
    if (!entries || entries->isEmpty())
        return nullptr;
    std::shared_ptr<QMTodayEntriesSlot> slot = slotWithEntry(entries->first());
    // Without a set title the slot would compute "TODAY", since less than a whole year has passed.
    slot->setTitle(QMCoreLocalizedString(
        QStringLiteral("ONE MONTH AGO"), QStringLiteral("Label in Today Extension for an entry from one month ago.")));
    return slot;
}

std::shared_ptr<QMTodayEntriesSlot> QMTodayEntriesManager::entrySlotForRandomEntryWhileExcludingEntryUUIDs(
    const QStringList& excludedUUIDs)
{
    QMEntry* entry = randomEntryHasPhoto(true, excludedUUIDs);
    // An entry without a uuid is refused too, as the slot refers to its entry by uuid.
    if (!entry || entry->uuid().isEmpty()) {
        QMLogInfo("Missing entry");
        return nullptr;
    }
    std::shared_ptr<QMTodayEntriesSlot> slot = slotWithEntry(entry);
    slot->isRandom = true;
    // The set title stops the slot from computing one from the entry's age.
    slot->setTitle(QMCoreLocalizedString(
        QStringLiteral("RANDOM PHOTO"), QStringLiteral("Label in Today Extension for a random entry.")));
    return slot;
}

QList<QMEntry*> QMTodayEntriesManager::randomEntries(qint64 count, bool hasPhoto, const QStringList& excludedUUIDs)
{
    Q_UNUSED(hasPhoto);
    if (count <= 0)
        return {};
    FetchRequest request = baseFetchRequest();
    request.includesSubentities = false;
    request.predicate
        = QMEntryQueries::predicateForHasPhotos() && !todayKey(QMEntryAttributes::uuid()).in(Expression(excludedUUIDs));
    // Counted with the same predicate as the draws below, so the offsets match the entries that
    // can be drawn.
    const QMResult<qint64> matches = m_moc.countForFetchRequest(request);
    if (!matches.ok() || *matches <= 0)
        return {};
    // One count, then one entry per draw by offset: no list of every entry.
    QList<QMEntry*> drawn;
    request.fetchLimit = 1;
    request.fetchBatchSize = 0;
    for (qint64 i = 0; i < count; ++i) {
        // bounded() excludes its upper end, so 5 matches give offsets 0 to 4. The draws are
        // independent: one entry can come up more than once, and a draw whose fetch fails is
        // skipped, leaving the list shorter than asked.
        request.fetchOffset = int(QRandomGenerator::global()->bounded(*matches));
        const auto found = execute(request);
        if (found && !found->isEmpty())
            drawn.append(found->first());
    }
    return drawn;
}

QMEntry* QMTodayEntriesManager::randomEntryHasPhoto(bool hasPhoto, const QStringList& excludedUUIDs)
{
    const QList<QMEntry*> drawn = randomEntries(1, hasPhoto, excludedUUIDs);
    return drawn.isEmpty() ? nullptr : drawn.first();
}

// ---- Cache ----

std::shared_ptr<QMTodayEntries> QMTodayEntriesManager::todayEntries(qint64 numberOfSlots)
{
    if (std::shared_ptr<QMTodayEntries> cached = cachedEntries()) {
        // The number of slots is not archived, so a decoded model has to be given it again.
        cached->numberOfSlots = numberOfSlots;
        return cached;
    }
    auto entries = std::make_shared<QMTodayEntries>();
    entries->numberOfSlots = numberOfSlots;
    // Needs numberOfSlots from the line above, which limits how many entries are picked.
    entriesForPastDayOfYearUpToDate(now(), *entries);
    cacheEntries(entries);
    return entries;
}

std::shared_ptr<QMTodayEntries> QMTodayEntriesManager::cachedEntries()
{
    const std::optional<QDateTime> modified = journalLastModifiedDate();
    // Nothing equals a missing date: without one no record is valid.
    if (!modified || !modified->isValid())
        return nullptr;
    const QByteArray data = QMPrefs::shared().todayEntriesData();
    if (data.isEmpty())
        return nullptr;
    // allowedClasses() registers the classes as well as listing them, so this call also makes the
    // decoding possible.
    const QMResult<std::shared_ptr<platform::Codable>> decoded
        = platform::KeyedArchive::decode(data, QMTodayEntriesCoder::allowedClasses());
    if (!decoded.ok())
        return nullptr;
    // The allowed set also names the model and the slot, so an archive with one of those at its
    // top would decode; the cast accepts only a whole record.
    const auto record = std::dynamic_pointer_cast<QMTodayEntriesCoder>(*decoded);
    // The modified date must be equal, not merely older or newer, so any change to it makes the
    // stored model invalid.
    if (!record || !record->entries || record->lastModifiedDate != *modified || !record->cacheingDate.isValid())
        return nullptr;
    // Titles are stored as text and go stale when the day changes: a record made at 23:50 is
    // refused at 00:05, although the journal is unchanged.
    if (m_calendar.startOfDay(record->cacheingDate) != m_calendar.startOfDay(now()))
        return nullptr;
    return record->entries;
}

void QMTodayEntriesManager::cacheEntries(const std::shared_ptr<QMTodayEntries>& entries)
{
    QMTodayEntriesCoder record;
    // Without a modified date an invalid one is set, which encode() leaves out, so the record is
    // not accepted later.
    record.lastModifiedDate = journalLastModifiedDate().value_or(QDateTime());
    record.cacheingDate = now();
    record.entries = entries;
    const QMResult<QByteArray> archived = platform::KeyedArchive::encode(record);
    if (!archived.ok()) {
        QMLogError(
            "Error caching entries in QMTodayEntriesManager. Error: %@", archived.error().localizedDescription());
        // The value stored before stays in place when archiving fails.
        return;
    }
    QMPrefs::shared().setTodayEntriesData(*archived);
}

void QMTodayEntriesManager::clearCache()
{
    // Called before every entry save: a value already gone is not written
    // again, so a burst of saves does not rewrite the shared preferences.
    QMPrefs& prefs = QMPrefs::shared();
    // Each of the four values is checked on its own, so one that is already empty does not keep
    // the others from being cleared.
    if (!prefs.todayEntriesData().isEmpty())
        prefs.setTodayEntriesData({});
    if (!prefs.todayWordsCountsData().isEmpty())
        prefs.setTodayWordsCountsData({});
    if (!prefs.todayPhotosCountsData().isEmpty())
        prefs.setTodayPhotosCountsData({});
    if (!prefs.todayEntriesCountsData().isEmpty())
        prefs.setTodayEntriesCountsData({});
}
