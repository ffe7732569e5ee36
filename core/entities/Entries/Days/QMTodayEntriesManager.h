#pragma once
// Date questions about the entries of one context: the entries of this
// calendar day in earlier years (on this day) or in every year, the entries
// of a day, the nearest entry before or after a day, the oldest and newest
// entry, random photo entries, and the today model of slots (QMTodayEntries)
// cached in the shared preferences ("todayEntriesData") until an entry is
// saved, the journal's last-modified date changes or the day ends.
//
// With a Gregorian calendar on this day is one fetch over the stored
// Gregorian day and month of the entries; with another calendar it steps
// back a calendar year at a time from the date.
//
// A journal is named by the string of its object URI; one that names no
// journal means no journal restriction. Every fetch runs synchronously on
// the context: call on its queue.

#include "qmcoreentities_export.h"
#include "core/entities/Entries/Days/QMTodayEntries.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Dates/QMCalendar.h"

#include "platform/objectstore/context/FetchRequest.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMJournal;

namespace platform {
class ManagedObjectContext;
}

class QMTodayEntriesManager;

class QMCOREENTITIES_EXPORT QMTodayEntriesManagerDelegate {
public:
    virtual ~QMTodayEntriesManagerDelegate() = default;
    // The moment the journal data last changed; none when unknown.
    virtual std::optional<QDateTime> journalLastModifiedDateForTodayEntriesManager(const QMTodayEntriesManager& manager)
        = 0;
};

class QMCOREENTITIES_EXPORT QMTodayEntriesManager {
public:
    // Gets the finished request before it runs and may change it.
    using FetchRequestCustomizer = std::function<void(platform::FetchRequest&)>;

    // The user's current calendar; `clock` (null: the system clock) says
    // what now is. The delegate is not owned and must outlive the manager.
    explicit QMTodayEntriesManager(platform::ManagedObjectContext& moc,
        QMTodayEntriesManagerDelegate* delegate = nullptr, std::shared_ptr<QMClock> clock = nullptr);

    platform::ManagedObjectContext& moc() const { return m_moc; }
    const QMCalendar& calendar() const { return m_calendar; }
    void setCalendar(const QMCalendar& calendar) { m_calendar = calendar; }

    // ---- Today model and cache ----

    // From the cache when valid; else built for now and cached.
    std::shared_ptr<QMTodayEntries> todayEntries(qint64 numberOfSlots);
    // Empties the four today values of the core preferences. Every entry
    // save calls it, so a change in any process invalidates the cache.
    static void clearCache();
    // Appends to `entries` one slot per picked on-this-day entry of earlier
    // years: each year its best entry (photos first, newest first) before
    // any year gives a second, newest year first; the slots newest first.
    QMTodayEntries& entriesForPastDayOfYearUpToDate(const QDateTime& date, QMTodayEntries& entries);
    // Gregorian year → the entries of that year, those with photos first
    // then newest first (only newest first for the excluded years); entries
    // without a year are left out.
    static QMap<qint64, QList<QMEntry*>> sortedEntriesGroupedByYearsFromEntries(
        const QList<QMEntry*>& entries, const QList<qint64>& excludeYearsFromPhotoPrioritization);

    // The oldest entry with an attachment of the day one month ago, titled
    // "ONE MONTH AGO"; none without one.
    std::shared_ptr<QMTodayEntriesSlot> entrySlotForOneMonthAgo();
    // A random photo entry not among `excludedUUIDs`, titled "RANDOM PHOTO".
    std::shared_ptr<QMTodayEntriesSlot> entrySlotForRandomEntryWhileExcludingEntryUUIDs(
        const QStringList& excludedUUIDs);
    std::shared_ptr<QMTodayEntriesSlot> slotWithEntry(QMEntry* entry) const;
    std::optional<QDateTime> journalLastModifiedDate() const;

    // ---- On this day ----

    // Earlier years only / every year including the date's own.
    QList<QMEntry*> allEntriesForPastDayOfYearUpToDate(
        const QDateTime& date, const QString& journalURI = {}, const FetchRequestCustomizer& customizer = {});
    QList<QMEntry*> allEntriesFromAllYearsOnDay(
        const QDateTime& date, const QString& journalURI = {}, const FetchRequestCustomizer& customizer = {});
    // Newest year first, then month and day descending, each day oldest
    // first; only journals that take part in on this day. A customizer's
    // sort order is replaced.
    QList<QMEntry*> gregorian_allEntriesFromAllYearsOnDay(const QDateTime& date, const QString& journalURI,
        bool includeOnlyPastYears, const FetchRequestCustomizer& customizer = {});
    // Each year's entries oldest first, newest year first.
    QList<QMEntry*> nonGregorian_allEntriesForPastDayOfYearUpToDate(
        const QDateTime& date, const QString& journalURI, const FetchRequestCustomizer& customizer = {});
    QList<QMEntry*> nonGregorian_allEntriesFromAllYearsOnDay(
        const QDateTime& date, const QString& journalURI, const FetchRequestCustomizer& customizer = {});

    // ---- One day, before and after ----

    // The day's entries oldest first, with or without attachments.
    QList<QMEntry*> allEntriesForDate(const QDateTime& date, const QString& journalURI = {});
    // None when the fetch fails.
    std::optional<QList<QMEntry*>> entriesForDate(const QDateTime& date, bool ascending, bool hasPhoto,
        const QString& journalURI = {}, const FetchRequestCustomizer& customizer = {});
    platform::FetchRequest fetchRequestForEntriesOnDayOfDate(const QDateTime& date, bool ascending, bool hasPhoto,
        QMJournal* journal, const FetchRequestCustomizer& customizer = {}) const;
    // From the start of the date's day on (normalised dates); every entry
    // without a date.
    platform::FetchRequest fetchRequestForEntriesSinceDayOfDate(
        const std::optional<QDateTime>& date, bool hasPhoto, bool ascending) const;
    // The creation date of the newest entry before the date's day / the
    // oldest entry after it, in visible journals.
    std::optional<QDateTime> dateOfLastEntryPriorToDate(const QDateTime& date, const QString& journalURI = {});
    std::optional<QDateTime> dateOfFirstEntryAfterDate(const QDateTime& date, const QString& journalURI = {});
    platform::FetchRequest fetchRequestForEntryBeforeDate(const QDateTime& date, QMJournal* journal) const;
    platform::FetchRequest fetchRequestForEntryAfterDate(const QDateTime& date, QMJournal* journal) const;

    // ---- Whole store ----

    // By creation date, of every journal (Trash and hidden ones included).
    QMEntry* oldestEntry();
    QMEntry* newestEntry();
    // Up to `count` draws among the photo entries not excluded; an entry
    // may be drawn more than once. `hasPhoto` does not change the choice.
    QList<QMEntry*> randomEntries(qint64 count, bool hasPhoto, const QStringList& excludedUUIDs);
    QMEntry* randomEntryHasPhoto(bool hasPhoto, const QStringList& excludedUUIDs);
    QList<QMEntry*> allEntries();
    QList<QMEntry*> allEntriesNoSorting();
    QList<QMEntry*> entriesWithPhotos();
    QList<QMEntry*> entriesWithPhotosNoSorting();
    quint64 entryCountForPhotos();
    platform::FetchRequest baseFetchRequestWithoutSorting() const;
    platform::FetchRequest baseFetchRequestAscending(bool ascending) const;
    platform::FetchRequest baseFetchRequest() const;

private:
    QDateTime now() const { return m_clock->now(); }
    QMJournal* journalForURI(const QString& journalURI) const;
    // The first entry in creation order (ascending or not) meeting
    // `dateCondition`, in a visible journal (and `journal` when given).
    platform::FetchRequest nearestEntryRequest(
        bool ascending, const platform::Predicate& dateCondition, QMJournal* journal) const;
    std::optional<QList<QMEntry*>> execute(const platform::FetchRequest& request);
    // The cached model when its record is valid for now.
    std::shared_ptr<QMTodayEntries> cachedEntries();
    void cacheEntries(const std::shared_ptr<QMTodayEntries>& entries);

    platform::ManagedObjectContext& m_moc;
    QMCalendar m_calendar;
    QMTodayEntriesManagerDelegate* m_delegate;
    std::shared_ptr<QMClock> m_clock;
};
