// Entry counts per year of a base list's scale, from a filtered data list, zero years kept.
#include "core/services/Lists/QMFilteredEntriesYearCounts.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <algorithm>

// Computes and caches entry counts per year from two lists: the data list supplies the counts, the
// base list adds years that would otherwise be absent. The object registers itself as a plug-in of
// both lists and also watches their criteria. Those callbacks only drop the cache, and the next
// call of yearCounts runs the queries again.
std::shared_ptr<QMFilteredEntriesYearCounts> QMFilteredEntriesYearCounts::yearCountsForFilter(
    const QMFilteredEntriesResultsController& list)
{
    return std::dynamic_pointer_cast<QMFilteredEntriesYearCounts>(list.servicePluginWithIdentifier(identifierString()));
}

void QMFilteredEntriesYearCounts::servicePluginAddedToFilter(QMFilteredEntriesResultsController& list)
{
    resetYearCacheForFilter(list);
}

void QMFilteredEntriesYearCounts::processedPendingChangesForFilter(QMFilteredEntriesResultsController& list)
{
    resetYearCacheForFilter(list);
}

void QMFilteredEntriesYearCounts::controllerAppliedChangesForFilter(
    const QList<QMFetchedResultsChange>&, QMFilteredEntriesResultsController& list)
{
    resetYearCacheForFilter(list);
}

void QMFilteredEntriesYearCounts::resetYearCacheForFilter(const QMFilteredEntriesResultsController& list)
{
    const auto base = m_base.lock();
    const auto data = m_data.lock();
    // Lists are compared by address, so a callback from a list that holds neither role leaves the
    // cache alone.
    if (&list == base.get() || &list == data.get())
        m_yearCounts.reset();
}

void QMFilteredEntriesYearCounts::replaceList(std::weak_ptr<QMFilteredEntriesResultsController>& role,
    const std::shared_ptr<QMFilteredEntriesResultsController>& list)
{
    // shared_from_this requires that this object is already owned by a shared_ptr.
    if (const auto previous = role.lock())
        previous->removeServicePlugin(shared_from_this());
    // The role is assigned before attaching, because the attach callback resets the cache only for
    // a list it finds in one of the roles.
    role = list;
    if (list)
        list->addServicePlugin(shared_from_this());
}

void QMFilteredEntriesYearCounts::followCriteria(
    platform::ObserverToken& token, const std::shared_ptr<QMFilteredEntriesResultsController>& list)
{
    // Ends the previous subscription first, also when the role is being emptied.
    token.reset();
    if (!list)
        return;
    const std::weak_ptr<QMFilteredEntriesYearCounts> weakSelf = weak_from_this();
    // A criteria change drops the cache at once, without waiting for the list to process it, so
    // counts read in between are not the old ones.
    token = platform::NotificationCenter::defaultCenter().addObserver(QMFilteredEntriesCriteriaChangedNotification,
        list->criteria().get(), {}, [weakSelf](const platform::Notification&) {
            if (const auto self = weakSelf.lock())
                self->m_yearCounts.reset();
        });
}

void QMFilteredEntriesYearCounts::setBaseController(const std::shared_ptr<QMFilteredEntriesResultsController>& list)
{
    replaceList(m_base, list);
    followCriteria(m_baseCriteriaObserver, list);
}

void QMFilteredEntriesYearCounts::setDataController(const std::shared_ptr<QMFilteredEntriesResultsController>& list)
{
    replaceList(m_data, list);
    followCriteria(m_dataCriteriaObserver, list);
}

QList<QMFilteredEntriesResultsYear> QMFilteredEntriesYearCounts::yearCounts()
{
    // An empty result is cached too, since the optional then holds a list, and the queries are not
    // repeated for it.
    if (!m_yearCounts)
        m_yearCounts = generateYears();
    return *m_yearCounts;
}

namespace {

QMEntryQueries::YearCounts qmYearsOfList(const std::shared_ptr<QMFilteredEntriesResultsController>& list)
{
    if (!list || !list->context())
        return {};
    // The query waits on the list's context queue itself.
    return QMEntryQueries::uniqueYearsMatchingPredicate(
        list->criteria()->createPredicateWithoutPerformBlockInContext(), *list->context());
}

} // namespace

QList<QMFilteredEntriesResultsYear> QMFilteredEntriesYearCounts::generateYears() const
{
    QList<QMFilteredEntriesResultsYear> years;
    const QMEntryQueries::YearCounts counted = qmYearsOfList(m_data.lock());
    // A negative count is raised to 0 first, because converting -1 to quint64 would give
    // 18446744073709551615.
    for (auto it = counted.begin(); it != counted.end(); ++it)
        years.append({ it.key(), quint64(std::max<qint64>(it.value(), 0)) });
    const QMEntryQueries::YearCounts scale = qmYearsOfList(m_base.lock());
    for (auto it = scale.begin(); it != scale.end(); ++it) {
        // Only the years of the base list are used, not its counts. Data of 2021: 4 with a base of
        // 2021: 12 and 2020: 9 gives 2021: 4 and 2020: 0.
        if (!counted.contains(it.key()))
            years.append({ it.key(), 0 });
    }
    // Newest year first. Only the year number is compared, so keys that share it keep their order,
    // with counted years ahead of the added zero ones.
    std::stable_sort(years.begin(), years.end(),
        [](const auto& a, const auto& b) { return a.yearComponents.year > b.yearComponents.year; });
    return years;
}
