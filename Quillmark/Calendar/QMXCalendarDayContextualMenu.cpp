// A calendar day's context menu: its date, "Create New Entry", its entries, and the same day in
// every year.
#include "Quillmark/Calendar/QMXCalendarDayContextualMenu.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/text/Mnemonics.h"

#include <QTimeZone>

namespace {

QString dayMenuCountText(const std::optional<QList<QMEntry*>>& entries)
{
    return QMMainLocalizedCount(entries ? entries->size() : 0, QStringLiteral("%d entry"), QStringLiteral("%d entries"),
        QStringLiteral("Template for entryCount"));
}

QString dayMenuTitle(const QString& day, const QString& count, const QString& comment)
{
    QString text = QMMainLocalizedString(QStringLiteral("%@ (%@)"), comment);
    const qsizetype first = text.indexOf(QStringLiteral("%@"));
    if (first >= 0)
        text.replace(first, 2, day);
    const qsizetype second = text.indexOf(QStringLiteral("%@"), first + day.size());
    if (second >= 0)
        text.replace(second, 2, count);
    return text;
}

QString dayMenuDate(
    const QDate& day, std::optional<QMLocalizedDateFormatter::Style> style, const QString& fieldTemplate = {})
{
    QMLocalizedDateFormatter formatter;
    if (style)
        formatter.setDateStyle(*style);
    else
        formatter.setLocalizedDateFormatFromTemplate(fieldTemplate);
    formatter.setTimeZone(QTimeZone::utc());
    return formatter.stringFromDate(QDateTime(day, QTime(12, 0), QTimeZone::utc()));
}

} // namespace

QMXCalendarDayContextualMenu::QMXCalendarDayContextualMenu(const QDate& day,
    QMXCalendarDayContextualMenuDelegate* delegate, QObject* guard,
    std::shared_ptr<QMFilteredEntriesResultsController> filter, QWidget* parent)
    : QMenu(parent)
    , m_date(day)
    , m_delegate(delegate)
    , m_guard(guard)
    , m_filter(std::move(filter))
{
    setObjectName(QStringLiteral("QMXCalendarDayContextualMenu"));
    connect(this, &QMenu::aboutToShow, this, &QMXCalendarDayContextualMenu::menuNeedsUpdate);
    platform::keepMenuMnemonics(this);
}

QList<QMEntry*> QMXCalendarDayContextualMenu::fetchWithDayPredicate(bool anyYear, bool* failed) const
{
    QList<QMEntry*> entries;
    if (!m_filter || !m_filter->context()) {
        *failed = true;
        return entries;
    }
    // The day's predicates read the date in the system zone.
    const QDateTime noon(m_date, QTime(12, 0), QTimeZone::systemTimeZone());
    QList<platform::Predicate> parts { anyYear ? QMEntryQueries::predicateForOnGregorianDayOfDate(noon)
                                               : QMEntryQueries::predicateForInSameDayAsDate(noon) };
    if (m_filter->criteria())
        parts.append(m_filter->criteria()->predicate());
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = platform::Predicate::andPredicate(parts);
    platform::ManagedObjectContext& context = *m_filter->context();
    context.performAndWait([&] {
        const auto result = context.executeFetchRequest(request);
        if (!result) {
            QMXLogError("Unable to fetch entries for the current day:%@", result.error().localizedDescription());
            *failed = true;
            return;
        }
        for (platform::ManagedObject* object : result->objects) {
            if (auto* entry = dynamic_cast<QMEntry*>(object))
                entries.append(entry);
        }
    });
    return entries;
}

void QMXCalendarDayContextualMenu::fetchEntriesForCurrentDay()
{
    bool failed = false;
    QList<QMEntry*> entries = fetchWithDayPredicate(false, &failed);
    if (!failed)
        m_entriesForCurrentDay = std::move(entries);
}

void QMXCalendarDayContextualMenu::fetchEntriesForDate()
{
    bool failed = false;
    QList<QMEntry*> entries = fetchWithDayPredicate(true, &failed);
    if (!failed)
        m_entriesForDate = std::move(entries);
}

void QMXCalendarDayContextualMenu::menuNeedsUpdate()
{
    fetchEntriesForCurrentDay();
    fetchEntriesForDate();
    clear();
    QAction* title = addAction(dayMenuDate(m_date, QMLocalizedDateFormatter::Style::fullStyle));
    title->setEnabled(false);
    addSeparator();
    m_createEntry = addAction(QMMainLocalizedString(
        QStringLiteral("Create New Entry"), QStringLiteral("Item title for creating a new entry")));
    connect(m_createEntry, &QAction::triggered, this, &QMXCalendarDayContextualMenu::handleCreateEntry);
    m_currentDay = addAction(dayMenuTitle(dayMenuDate(m_date, QMLocalizedDateFormatter::Style::mediumStyle),
        dayMenuCountText(m_entriesForCurrentDay), QStringLiteral("Menu item: a date and its number of entries")));
    m_currentDay->setEnabled(m_entriesForCurrentDay && !m_entriesForCurrentDay->isEmpty());
    connect(m_currentDay, &QAction::triggered, this, &QMXCalendarDayContextualMenu::handleEntriesForCurrentDay);
    m_onThisDay = addAction(
        dayMenuTitle(dayMenuDate(m_date, std::nullopt, QStringLiteral("MMM d")), dayMenuCountText(m_entriesForDate),
            QStringLiteral("Menu item: a day without its year and its number of entries, "
                           "for example \"Mar 3 (4 entries)\"")));
    m_onThisDay->setEnabled(m_entriesForDate && !m_entriesForDate->isEmpty());
    connect(m_onThisDay, &QAction::triggered, this, &QMXCalendarDayContextualMenu::handleEntriesForDate);
}

void QMXCalendarDayContextualMenu::handleCreateEntry()
{
    if (delegateAlive())
        m_delegate->handleCreateNewEntryWithDate(m_date);
}

void QMXCalendarDayContextualMenu::handleEntriesForCurrentDay()
{
    if (m_entriesForCurrentDay && delegateAlive())
        m_delegate->handleEntrySelectionWithEntries(*m_entriesForCurrentDay);
}

void QMXCalendarDayContextualMenu::handleEntriesForDate()
{
    if (!m_entriesForDate)
        return;
    const QMWallClockDate date(m_date.startOfDay(), QTimeZone::systemTimeZone());
    if (delegateAlive())
        m_delegate->handleOnThisDayEntriesWithEntries(*m_entriesForDate, date);
}
