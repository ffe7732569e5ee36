// The calendar's months as a list model: a title row and a grid row per month with filtered
// entries.
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFetchedResultsChange.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMEntryChangeHandler.h"
#include "core/model/Store/QMEntryObserver.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QPointer>
#include <QTimeZone>

#include <algorithm>

using platform::Expression;
using platform::FetchRequest;
using platform::FetchRequestResultType;
using platform::Predicate;

QMXCalendarViewDataSource::QMXCalendarViewDataSource(
    std::shared_ptr<QMFilteredEntriesResultsController> filter, QObject* parent)
    : QAbstractListModel(parent)
    , m_filter(std::move(filter))
{
    m_rowModelToMonthMap.reserve(120);
    m_entryObjectIdToRowModelMap.reserve(120);
    m_rowModels.reserve(120);
    QPointer<QMXCalendarViewDataSource> self(this);
    const auto later = [self] {
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->reloadRowModels();
            },
            Qt::QueuedConnection);
    };
    m_prefObserver = QMXPrefs::sharedPrefs().addObserverForProperty(
        QStringLiteral("shouldShowPhotosInCalendar"), [later](QMPrefsAbstract*, const QString&) { later(); });
    // A change of any list's criteria (a journal's colour or visibility
    // among them) may change what the months show.
    m_criteriaObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMFilteredEntriesCriteriaChangedNotification, nullptr, {}, [later](const platform::Notification&) { later(); });
    m_handler = std::make_shared<QMEntryChangeHandler>();
    const auto entry = [](platform::ManagedObject* object) { return dynamic_cast<QMEntry*>(object); };
    m_handler->entryWasInserted = [this, entry](platform::ManagedObject* object) {
        if (QMEntry* e = entry(object))
            entryWasInserted(e);
    };
    m_handler->entryWasDeleted = [this, entry](platform::ManagedObject* object) {
        if (QMEntry* e = entry(object))
            entryWasDeleted(e);
    };
    m_handler->entryWasRefreshed = [this, entry](platform::ManagedObject* object) {
        if (QMEntry* e = entry(object))
            entryWasRefreshed(e);
    };
    m_handler->entryWasChanged = [this, entry](platform::ManagedObject* object, const QStringList& fields) {
        if (QMEntry* e = entry(object))
            entryWasChanged(e, fields);
    };
    if (m_filter && m_filter->context())
        m_entryObserver = std::make_unique<QMEntryObserver>(m_filter->context(), m_handler);
    reloadRowModels();
}

QMXCalendarViewDataSource::~QMXCalendarViewDataSource()
{
    m_entryObserver.reset();
    m_handler.reset();
}

std::shared_ptr<QMFilteredEntriesSelection> QMXCalendarViewDataSource::selectionManager() const
{
    return m_filter ? QMFilteredEntriesSelection::selectionForFilter(*m_filter) : nullptr;
}

// ---- Rows ----

int QMXCalendarViewDataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(2 * m_rowModels.size());
}

QVariant QMXCalendarViewDataSource::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    CalendarMonthRowModel* model = rowModelForRow(index.row());
    const bool group = index.row() % 2 == 0;
    switch (role) {
    case Qt::DisplayRole:
        return group ? QVariant(model->dateString()) : QVariant();
    case IsGroupRowRole:
        return group;
    case MonthDateRole:
        return model->monthDate();
    case WeekCountRole:
        return model->weekCount(CalendarFirstWeekday());
    default:
        return {};
    }
}

CalendarMonthRowModel* QMXCalendarViewDataSource::rowModelForRow(qsizetype row) const
{
    const qsizetype section = resultSectionForRow(row);
    return row >= 0 && section < m_rowModels.size() ? m_rowModels[section].get() : nullptr;
}

CalendarMonthRowModel* QMXCalendarViewDataSource::rowModelForGroupKey(const CalendarMonthKey& key) const
{
    return m_rowModelToMonthMap.value(key).get();
}

CalendarMonthRowModel* QMXCalendarViewDataSource::rowModelForDate(const QDate& date) const
{
    return date.isValid() ? rowModelForGroupKey(CalendarMonthRowModel::keyOf(date)) : nullptr;
}

qsizetype QMXCalendarViewDataSource::sectionOf(const CalendarMonthRowModel* model) const
{
    if (!model)
        return notFound;
    const auto found = std::lower_bound(m_rowModels.cbegin(), m_rowModels.cend(), model->sectionKey(),
        [](const std::shared_ptr<CalendarMonthRowModel>& m, const CalendarMonthKey& k) {
            return CalendarMonthRowModel::keyLess(m->sectionKey(), k);
        });
    return found != m_rowModels.cend() && found->get() == model ? found - m_rowModels.cbegin() : notFound;
}

qsizetype QMXCalendarViewDataSource::rowForDate(const QDate& date) const
{
    const qsizetype section = sectionOf(rowModelForDate(date));
    return section == notFound ? notFound : groupRowForSection(section);
}

qsizetype QMXCalendarViewDataSource::calendarRowForDate(const QDate& date) const
{
    const qsizetype section = sectionOf(rowModelForDate(date));
    return section == notFound ? notFound : calendarRowForSection(section);
}

qsizetype QMXCalendarViewDataSource::rowForCurrentMonth() const
{
    const QDateTime now = m_now ? m_now() : QMClock::currentDateLocal();
    return rowForDate(now.toLocalTime().date());
}

int QMXCalendarViewDataSource::weekCountForRow(qsizetype row) const
{
    CalendarMonthRowModel* model = row % 2 == 1 ? rowModelForRow(row) : nullptr;
    return model ? model->weekCount(CalendarFirstWeekday()) : 0;
}

// ---- Building ----

bool QMXCalendarViewDataSource::passesFilter(QMEntry* entry) const
{
    if (!entry || entry->isDeleted())
        return false;
    if (!m_filter || !m_filter->criteria())
        return true;
    return m_filter->criteria()->predicate().evaluateWithObject(entry->predicateSubject());
}

std::optional<std::pair<qint64, qint64>> QMXCalendarViewDataSource::storedMonthOf(QMEntry* entry) const
{
    entry->updateDerivedDatePropertiesIfNeeded();
    const auto year = entry->gregorianYear();
    const auto month = entry->gregorianMonth();
    if (!year || !month)
        return std::nullopt;
    return std::make_pair(*year, *month);
}

QList<QMEntry*> QMXCalendarViewDataSource::fetchEntriesOfMonth(const CalendarMonthKey& key) const
{
    QList<QMEntry*> entries;
    if (!m_filter || !m_filter->context() || key.size() != 3)
        return entries;
    QList<Predicate> parts {
        Expression::keyPath(QMEntryAttributes::gregorianMonth()).equalTo(Expression::constant(key[2])),
        Expression::keyPath(QMEntryAttributes::gregorianYear()).equalTo(Expression::constant(key[1]))
    };
    if (m_filter->criteria())
        parts.append(m_filter->criteria()->predicate());
    FetchRequest request = QMEntry::fetchRequest();
    request.predicate = Predicate::andPredicate(parts);
    request.returnsObjectsAsFaults = false;
    platform::ManagedObjectContext& context = *m_filter->context();
    context.performAndWait([&] {
        const auto result = context.executeFetchRequest(request);
        if (!result)
            return;
        for (platform::ManagedObject* object : result->objects) {
            if (auto* entry = dynamic_cast<QMEntry*>(object))
                entries.append(entry);
        }
    });
    return entries;
}

std::shared_ptr<CalendarMonthRowModel> QMXCalendarViewDataSource::makeModel(const CalendarMonthKey& key)
{
    // The month reads its entries when a grid first asks for a day; from
    // then on it maps them to itself.
    return CalendarMonthRowModel::create(key, {}, [this](const CalendarMonthKey& monthKey) {
        QList<QMEntry*> entries = fetchEntriesOfMonth(monthKey);
        if (CalendarMonthRowModel* model = rowModelForGroupKey(monthKey)) {
            for (QMEntry* entry : std::as_const(entries))
                m_entryObjectIdToRowModelMap.insert(entry->objectID(), model);
        }
        return entries;
    });
}

void QMXCalendarViewDataSource::reloadRowModels()
{
    beginResetModel();
    m_rowModels.clear();
    m_rowModelToMonthMap.clear();
    m_entryObjectIdToRowModelMap.clear();
    if (m_filter && m_filter->context()) {
        FetchRequest request = QMEntry::fetchRequest();
        if (m_filter->criteria())
            request.predicate = m_filter->criteria()->predicate();
        request.resultType = FetchRequestResultType::Dictionaries;
        request.propertiesToFetch = { QMEntryAttributes::gregorianYear(), QMEntryAttributes::gregorianMonth() };
        request.propertiesToGroupBy = request.propertiesToFetch;
        request.sortDescriptors = { platform::SortDescriptor { QMEntryAttributes::gregorianYear(), true },
            platform::SortDescriptor { QMEntryAttributes::gregorianMonth(), true } };
        QList<QVariantMap> rows;
        platform::ManagedObjectContext& context = *m_filter->context();
        context.performAndWait([&] {
            // A failed fetch leaves only the months around today.
            if (const auto result = context.executeFetchRequest(request))
                rows = result->dictionaries;
        });
        for (const QVariantMap& row : std::as_const(rows)) {
            const QVariant year = row.value(QMEntryAttributes::gregorianYear());
            const QVariant month = row.value(QMEntryAttributes::gregorianMonth());
            if (!year.isValid() || !month.isValid())
                continue;
            const CalendarMonthKey key { 1, year.toLongLong(), month.toLongLong() };
            if (m_rowModelToMonthMap.contains(key))
                continue;
            if (auto model = makeModel(key)) {
                m_rowModelToMonthMap.insert(key, model);
                m_rowModels.append(model);
            }
        }
    }
    addRowsForCurrentThreeMonthBlock();
    endResetModel();
}

void QMXCalendarViewDataSource::addRowsForCurrentThreeMonthBlock()
{
    const QDate today = (m_now ? m_now() : QMClock::currentDateLocal()).toLocalTime().date();
    for (int offset : { -1, 0, 1 })
        insertEmptySectionIfNeeded(CalendarMonthRowModel::keyOf(today.addMonths(offset)));
}

void QMXCalendarViewDataSource::insertEmptySectionIfNeeded(const CalendarMonthKey& key)
{
    if (m_rowModelToMonthMap.contains(key))
        return;
    auto model = makeModel(key);
    if (!model)
        return;
    qsizetype at = 0;
    for (qsizetype i = m_rowModels.size() - 1; i >= 0; --i) {
        if (CalendarMonthRowModel::keyLess(m_rowModels[i]->sectionKey(), key)) {
            at = i + 1;
            break;
        }
    }
    m_rowModels.insert(at, model);
    m_rowModelToMonthMap.insert(key, model);
}

// ---- Changes ----

CalendarMonthRowModel* QMXCalendarViewDataSource::calendarRowModelForEntry(QMEntry* entry) const
{
    if (CalendarMonthRowModel* mapped = m_entryObjectIdToRowModelMap.value(entry->objectID()))
        return mapped;
    const auto month = storedMonthOf(entry);
    return month ? rowModelForGroupKey({ 1, month->first, month->second }) : nullptr;
}

void QMXCalendarViewDataSource::reloadRowForModel(CalendarMonthRowModel* model)
{
    const qsizetype section = sectionOf(model);
    if (section == notFound)
        return;
    const QModelIndex grid = index(int(calendarRowForSection(section)));
    emit dataChanged(grid, grid);
}

void QMXCalendarViewDataSource::updateOrInsertEntry(QMEntry* entry)
{
    if (!passesFilter(entry))
        return;
    CalendarMonthRowModel* model = calendarRowModelForEntry(entry);
    // A mapped month that no longer holds the entry's stored month (its
    // date moved) is left to the deletion that came before.
    const auto month = storedMonthOf(entry);
    if (model && month && model->sectionKey() != CalendarMonthKey { 1, month->first, month->second })
        model = rowModelForGroupKey({ 1, month->first, month->second });
    if (model) {
        model->insertEntry(entry);
        m_entryObjectIdToRowModelMap.insert(entry->objectID(), model);
        reloadRowForModel(model);
        return;
    }
    if (!month)
        return;
    const CalendarMonthKey key { 1, month->first, month->second };
    auto created = CalendarMonthRowModel::create(key, { entry });
    if (!created)
        return;
    qsizetype section = 0;
    while (section < m_rowModels.size() && CalendarMonthRowModel::keyLess(m_rowModels[section]->sectionKey(), key))
        ++section;
    beginInsertRows({}, int(groupRowForSection(section)), int(calendarRowForSection(section)));
    m_rowModels.insert(section, created);
    m_rowModelToMonthMap.insert(key, created);
    m_entryObjectIdToRowModelMap.insert(entry->objectID(), created.get());
    endInsertRows();
}

void QMXCalendarViewDataSource::entryWasInserted(QMEntry* entry)
{
    updateOrInsertEntry(entry);
}

void QMXCalendarViewDataSource::entryWasDeleted(QMEntry* entry)
{
    CalendarMonthRowModel* model = m_entryObjectIdToRowModelMap.value(entry->objectID());
    if (!model) {
        // A month that has not loaded its entries still redraws its day.
        const auto month = storedMonthOf(entry);
        model = month ? rowModelForGroupKey({ 1, month->first, month->second }) : nullptr;
    }
    if (!model)
        return;
    model->removeEntry(entry);
    m_entryObjectIdToRowModelMap.remove(entry->objectID());
    if (!model->isLoaded())
        model->reloadData();
    reloadRowForModel(model);
}

void QMXCalendarViewDataSource::entryWasRefreshed(QMEntry* entry)
{
    entryWasDeleted(entry);
    updateOrInsertEntry(entry);
}

void QMXCalendarViewDataSource::entryWasChanged(QMEntry* entry, const QStringList& changedFields)
{
    if (changedFields.contains(QMEntryAttributes::creationDate())
        || changedFields.contains(QMEntryAttributes::timeZone()))
        entryWasRefreshed(entry);
    else if (passesFilter(entry))
        updateOrInsertEntry(entry);
    else
        entryWasDeleted(entry);
}

void QMXCalendarViewDataSource::processResultControllerChange(const QMFetchedResultsChange& change)
{
    if (change.type == QMFetchedResultsChangeUpdate && change.fromPosition && !change.toPosition && m_filter) {
        auto* entry = dynamic_cast<QMEntry*>(m_filter->objectAtPosition(*change.fromPosition).object());
        if (!entry)
            return;
        const QDate day = entry->creationDate().toLocalTime().date();
        const qsizetype row = calendarRowForDate(day);
        if (row != notFound)
            emit dayNeedsRefresh(row, day);
        return;
    }
    reloadRowModels();
}

// ---- Grid ----

QList<QMEntry*> QMXCalendarViewDataSource::entriesForDay(const QDate& day, bool* isSelected) const
{
    CalendarMonthRowModel* model = rowModelForDate(day);
    const auto entries = model ? model->entriesForDate(day) : std::nullopt;
    if (!entries)
        return {};
    if (isSelected) {
        if (const auto selection = selectionManager()) {
            const QSet<QMEntry*> selected = selection->selected();
            if (std::any_of(entries->cbegin(), entries->cend(), [&](QMEntry* e) { return selected.contains(e); }))
                *isSelected = true;
        }
    }
    return *entries;
}
