// One month of the calendar pane: its key, first day, week count, title, and filtered entries by
// day.
#include "Quillmark/Calendar/CalendarMonthRowModel.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace {

QString calendarMonthTitle(const QDate& month)
{
    // One formatter while the locale stays: making the locale's pattern
    // costs more than formatting a rebuild's hundreds of titles.
    static QString localeName;
    static std::optional<QMLocalizedDateFormatter> formatter;
    const QLocale locale;
    if (!formatter || localeName != locale.bcp47Name()) {
        formatter.emplace();
        formatter->setLocale(locale);
        formatter->setLocalizedDateFormatFromTemplate(QStringLiteral("MMMM y"));
        formatter->setTimeZone(QTimeZone::utc());
        localeName = locale.bcp47Name();
    }
    return formatter->stringFromDate(QDateTime(month, QTime(12, 0), QTimeZone::utc()));
}

bool createdEarlier(QMEntry* a, QMEntry* b)
{
    return a->creationDate() < b->creationDate();
}

} // namespace

int CalendarFirstDayPosition(const QDate& monthStart, Qt::DayOfWeek firstWeekday)
{
    const int w = monthStart.dayOfWeek();
    const int f = int(firstWeekday);
    return w < f ? w - f + 7 : w - f;
}

int CalendarWeekCount(const QDate& anyDayOfMonth, Qt::DayOfWeek firstWeekday)
{
    const QDate start(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    const int cells = CalendarFirstDayPosition(start, firstWeekday) + start.daysInMonth();
    return (cells + 6) / 7;
}

Qt::DayOfWeek CalendarFirstWeekday()
{
    return QLocale().firstDayOfWeek();
}

std::shared_ptr<CalendarMonthRowModel> CalendarMonthRowModel::create(
    const CalendarMonthKey& key, QList<QMEntry*> entries, Loader loader)
{
    if (key.size() != 3)
        return nullptr;
    const QDate month { int(key[1]), int(key[2]), 1 };
    if (!month.isValid())
        return nullptr;
    std::shared_ptr<CalendarMonthRowModel> model(new CalendarMonthRowModel());
    model->m_key = key;
    model->m_monthDate = month;
    model->m_dateString = calendarMonthTitle(month);
    model->m_loader = std::move(loader);
    if (!model->m_loader) {
        model->m_loaded = true;
        std::sort(entries.begin(), entries.end(), createdEarlier);
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        model->m_entries = entries;
        model->m_members = QSet<QMEntry*>(entries.cbegin(), entries.cend());
    }
    return model;
}

int CalendarMonthRowModel::weekCount(Qt::DayOfWeek firstWeekday) const
{
    return CalendarWeekCount(m_monthDate, firstWeekday);
}

bool CalendarMonthRowModel::keyLess(const CalendarMonthKey& a, const CalendarMonthKey& b)
{
    return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

void CalendarMonthRowModel::loadIfNeeded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QList<QMEntry*> entries = m_loader ? m_loader(m_key) : QList<QMEntry*>();
    std::sort(entries.begin(), entries.end(), createdEarlier);
    for (QMEntry* entry : std::as_const(entries)) {
        if (entry && !m_members.contains(entry)) {
            m_members.insert(entry);
            m_entries.append(entry);
        }
    }
}

const QList<QMEntry*>& CalendarMonthRowModel::entries()
{
    loadIfNeeded();
    return m_entries;
}

void CalendarMonthRowModel::insertEntry(QMEntry* entry)
{
    // A month not loaded yet reads the entry from the store when it loads.
    if (!entry || !m_loaded || m_members.contains(entry))
        return;
    m_members.insert(entry);
    m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), entry, createdEarlier), entry);
    m_dayToEntryMap.reset();
}

void CalendarMonthRowModel::removeEntry(QMEntry* entry)
{
    if (!m_members.remove(entry))
        return;
    m_entries.removeOne(entry);
    m_dayToEntryMap.reset();
}

void CalendarMonthRowModel::reloadData()
{
    m_dayToEntryMap.reset();
    if (m_loader) {
        m_loaded = false;
        m_entries.clear();
        m_members.clear();
    }
}

void CalendarMonthRowModel::createDayToEntryMapIfNeeded()
{
    if (m_dayToEntryMap)
        return;
    loadIfNeeded();
    QHash<int, QList<QMEntry*>> map;
    for (QMEntry* entry : std::as_const(m_entries)) {
        const QDateTime created = entry->creationDate();
        if (!created.isValid())
            continue;
        const QTimeZone zone = entry->timeZone().isValid() ? entry->timeZone() : QTimeZone::systemTimeZone();
        map[created.toTimeZone(zone).date().day()].append(entry);
    }
    m_dayToEntryMap = std::move(map);
}

std::optional<QList<QMEntry*>> CalendarMonthRowModel::entriesForDate(const QDate& date)
{
    if (!date.isValid() || keyOf(date) != m_key)
        return std::nullopt;
    return entriesForDay(date.day());
}

std::optional<QList<QMEntry*>> CalendarMonthRowModel::entriesForDay(int day)
{
    createDayToEntryMapIfNeeded();
    const auto found = m_dayToEntryMap->constFind(day);
    if (found == m_dayToEntryMap->cend())
        return std::nullopt;
    return *found;
}
