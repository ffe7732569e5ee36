#pragma once
// One month of the calendar pane: its key (era, year, month), its first day,
// how many weeks it spans, its title, and the month's entries that pass the
// pane's filter grouped by the day they were written on, where they were
// written (an entry's own time zone decides its day).
//
// The entries of a month are fetched only when one of its days is first
// asked for, so building the months of a large journal reads no entries;
// insertEntry and removeEntry keep a loaded month current.
//
// Main thread only.

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;

// (era, year, month), compared index by index.
using CalendarMonthKey = QList<qint64>;

class CalendarMonthRowModel {
public:
    using Loader = std::function<QList<QMEntry*>(const CalendarMonthKey& key)>;

    // None when the key is not (era, year, month) of a real month. `loader`
    // fetches the month's entries on first use; without one the month
    // starts with `entries`.
    static std::shared_ptr<CalendarMonthRowModel> create(
        const CalendarMonthKey& key, QList<QMEntry*> entries = {}, Loader loader = {});

    const CalendarMonthKey& sectionKey() const { return m_key; }
    // Day 1 of the month (its first instant is monthDate().startOfDay()).
    QDate monthDate() const { return m_monthDate; }
    // Weeks the month spans when weeks start on `firstWeekday` (4 to 6).
    int weekCount(Qt::DayOfWeek firstWeekday) const;
    // The localised "MMMM y" title.
    const QString& dateString() const { return m_dateString; }

    // In creation order; loads the month when needed.
    const QList<QMEntry*>& entries();
    bool isLoaded() const { return m_loaded; }
    bool contains(QMEntry* entry) const { return m_members.contains(entry); }
    // Nothing when present (insert) or absent (remove); both drop the day map.
    void insertEntry(QMEntry* entry);
    void removeEntry(QMEntry* entry);
    // Drops the day map (and, for a month that loads itself, its entries).
    void reloadData();

    // The entries of `date`'s day when `date` lies in this month, else none.
    std::optional<QList<QMEntry*>> entriesForDate(const QDate& date);
    // That day's entries, or none.
    std::optional<QList<QMEntry*>> entriesForDay(int day);

    static CalendarMonthKey keyOf(const QDate& date) { return { 1, date.year(), date.month() }; }
    static bool keyLess(const CalendarMonthKey& a, const CalendarMonthKey& b);

private:
    CalendarMonthRowModel() = default;
    void loadIfNeeded();
    void createDayToEntryMapIfNeeded();

    CalendarMonthKey m_key;
    QDate m_monthDate;
    QString m_dateString;
    Loader m_loader;
    bool m_loaded = false;
    QList<QMEntry*> m_entries;
    QSet<QMEntry*> m_members;
    std::optional<QHash<int, QList<QMEntry*>>> m_dayToEntryMap;
};

// The first day of a month's grid and its rows: the 0-based cell of day 1
// when weeks start on `firstWeekday`, and the number of weeks.
int CalendarFirstDayPosition(const QDate& monthStart, Qt::DayOfWeek firstWeekday);
int CalendarWeekCount(const QDate& anyDayOfMonth, Qt::DayOfWeek firstWeekday);
// The weeks' first day in the default locale.
Qt::DayOfWeek CalendarFirstWeekday();
