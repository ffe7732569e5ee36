// The live filtered entry list: building its controller from the criteria, rebuilding on change,
// and service plug-ins.
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesResultsControllerMonthTitles.h"
#include "core/services/Lists/QMFilteredEntriesResultsControllerSections.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Dates/QMCalendar.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// Fetches load entries in batches of this size, so a long journal opens
// without faulting all of its entries.
constexpr int kEntryListFetchBatchSize = 100;

} // namespace

// Builds the list in two steps because weak_from_this() is still empty inside the constructor:
// observing can start only once a shared_ptr owns the list. Nothing is fetched here; that waits
// for fetchIfNeeded() or fetchNow().
std::shared_ptr<QMFilteredEntriesResultsController> QMFilteredEntriesResultsController::create(
    platform::ManagedObjectContext* context, std::shared_ptr<QMFilteredEntriesCriteria> criteria)
{
    // Month sections are titled through it.
    QMRegisterLongMonthDateTransformer();
    std::shared_ptr<QMFilteredEntriesResultsController> list(
        new QMFilteredEntriesResultsController(context, std::move(criteria)));
    list->startObserving();
    return list;
}

// A null criteria is replaced by one made for the context, because observing, copying and
// comparing all use m_criteria without testing it.
QMFilteredEntriesResultsController::QMFilteredEntriesResultsController(
    platform::ManagedObjectContext* context, std::shared_ptr<QMFilteredEntriesCriteria> criteria)
    : m_context(context)
    , m_criteria(criteria ? std::move(criteria) : QMFilteredEntriesCriteria::criteriaWithContext(context))
{
}

QMFilteredEntriesResultsController::~QMFilteredEntriesResultsController()
{
    m_criteriaObserver.reset();
    m_contextObserver.reset();
    detachResultController();
}

void QMFilteredEntriesResultsController::startObserving()
{
    // The handlers hold the list weakly. The list owns its observers, so a strong reference in a
    // handler would form a cycle and the list would never be destroyed. Locking inside the handler
    // keeps the list alive for the length of the call.
    const std::weak_ptr<QMFilteredEntriesResultsController> weakList = weak_from_this();
    // Criteria setters may run on any thread: the handler only schedules.
    m_criteriaObserver
        = platform::NotificationCenter::defaultCenter().addObserver(QMFilteredEntriesCriteriaChangedNotification,
            m_criteria.get(), {}, [weakList](const platform::Notification& notification) {
                if (const auto list = weakList.lock())
                    list->hadCriteriaChange(notification);
            });
    // A list without a context follows only its criteria. Object changes come through the
    // context's own notification center, criteria changes through the default one.
    if (m_context) {
        m_contextObserver
            = m_context->notificationCenter().addObserver(platform::ManagedObjectContextObjectsDidChangeNotification,
                m_context, {}, [weakList](const platform::Notification& notification) {
                    if (const auto list = weakList.lock())
                        list->objectsDidChange(notification);
                });
    }
}

QString QMFilteredEntriesResultsController::cacheNameForCriteria(const QMFilteredEntriesCriteria&)
{
    return {};
}

// ---- Service plug-ins ----

void QMFilteredEntriesResultsController::addServicePlugin(const std::shared_ptr<QMFilteredEntriesServicePlugin>& plugin)
{
    if (!plugin)
        return;
    const QString identifier = plugin->identifier();
    // There is one plug-in per identifier. A second one with the same identifier takes over the
    // first one's place, so the order in which plug-ins are told of changes stays the same.
    auto it = std::find_if(
        m_plugins.begin(), m_plugins.end(), [&identifier](const auto& entry) { return entry.first == identifier; });
    if (it != m_plugins.end())
        it->second = plugin;
    else
        m_plugins.emplace_back(identifier, plugin);
    // Called after the plug-in is stored, so it can already be found by its identifier during this
    // call.
    plugin->servicePluginAddedToFilter(*this);
}

void QMFilteredEntriesResultsController::removeServicePlugin(
    const std::shared_ptr<QMFilteredEntriesServicePlugin>& plugin)
{
    if (!plugin)
        return;
    const QString identifier = plugin->identifier();
    // Both the identifier and the object must match. Removing a plug-in that has since been
    // replaced under its identifier therefore leaves the newer one attached.
    std::erase_if(m_plugins, [&](const auto& entry) { return entry.first == identifier && entry.second == plugin; });
}

std::shared_ptr<QMFilteredEntriesServicePlugin> QMFilteredEntriesResultsController::servicePluginWithIdentifier(
    const QString& identifier) const
{
    for (const auto& [key, plugin] : m_plugins) {
        if (key == identifier)
            return plugin;
    }
    return nullptr;
}

std::shared_ptr<QMFilteredEntriesServicePlugin> QMFilteredEntriesResultsController::selectionManager() const
{
    // Null when no plug-in is attached under the selection identifier.
    return servicePluginWithIdentifier(QMFilteredEntriesSelectionIdentifier);
}

// ---- Fetching ----

void QMFilteredEntriesResultsController::fetchIfNeeded()
{
    if (!m_resultController || !m_resultController->performedFetch())
        fetchNow();
}

// Fetches again even if results exist, always with a new results controller. The order matters:
// the delegate is in place before performFetch(), and the started notification goes out before any
// row is read.
void QMFilteredEntriesResultsController::fetchNow()
{
    createResultControllerIfNeeded();
    m_resultDelegate = makeResultDelegate();
    m_resultController->setDelegate(m_resultDelegate);
    post(QMFilteredEntriesStartedFetchNotification);
    QMLogVerbose("FilteredResults - Fetching!");
    const QMStatus fetched = m_resultController->performFetch();
    // A failed fetch is reported to the list's delegate if it takes errors. The finished
    // notification follows in both cases, so an observer that saw the start also sees the end.
    if (!fetched.ok()) {
        const auto listDelegate = delegate();
        if (listDelegate && listDelegate->controllerDidHaveFetchError)
            listDelegate->controllerDidHaveFetchError(fetched.error());
    }
    post(QMFilteredEntriesFinishedFetchNotification);
}

void QMFilteredEntriesResultsController::readRest()
{
    if (hasRestToRead())
        (void)m_resultController->readRest();
}

// Builds a new results controller at every call and has no test of its own; fetchIfNeeded()
// decides whether one is needed. It only prepares the controller, and the caller sets the delegate
// and fetches.
void QMFilteredEntriesResultsController::createResultControllerIfNeeded()
{
    m_weFetched = true;
    // Someone else may still hold the old controller, so it is cut off from the list before being
    // replaced and its later reports cannot mix with those of the new one.
    detachResultController();

    // The results follow a copy, so later changes of the criteria can be
    // told apart from what is shown.
    const std::shared_ptr<QMFilteredEntriesCriteria> criteria = m_criteria->copy();
    platform::FetchRequest request;
    request.entityName = QMEntry::entityName();
    request.predicate = criteria->createPredicateWithoutPerformBlockInContext();
    request.sortDescriptors = criteria->sortDescriptors();
    request.fetchBatchSize = kEntryListFetchBatchSize;
    // The sort order and the kind of calendar together decide the sectioning. The fetched
    // properties, both key paths and the pin flag below must all come from this one value, or
    // entries would be grouped by one rule and named by another.
    const QMEntryListSectioning sectioning
        = QMEntryListSectioningForSortBy(criteria->sortBy(), QMCalendar::current().isGregorian());

    // The one value placing and sectioning an entry reads.
    request.propertiesToFetch = sectioning.propertiesToFetch;
    m_resultController = QMFetchedResultsController::create(
        request, m_context, sectioning.sectionKeyPath, sectioning.sectionNamePath, cacheNameForCriteria(*criteria));
    // Copied into a plain bool because both handlers outlive this function's local sectioning.
    // They take the same flag so that a key turned into a name can be turned back into that key.
    const bool sectionedByPinFlag = sectioning.sectionedByPinFlag;
    m_resultController->setNameFromSectionKey(
        [sectionedByPinFlag](const QVariant& key) { return QMEntrySectionNameFromKey(key, sectionedByPinFlag); });
    m_resultController->setKeyFromSectionName(
        [sectionedByPinFlag](const QString& name) { return QMEntrySectionKeyFromName(name, sectionedByPinFlag); });
    // Must be set before performFetch(), which fetchNow() calls after this returns.
    m_resultController->setFirstRowsToRead(m_firstRowsToRead);
    m_currentResultCriteria = criteria;
}

void QMFilteredEntriesResultsController::detachResultController()
{
    // Also works when there is no controller, as on the first fetch, and may be repeated without
    // effect.
    if (m_resultController)
        m_resultController->setDelegate(nullptr);
    m_resultDelegate.reset();
}

// Drops the results without fetching or notifying. The next fetchIfNeeded() finds no controller
// and builds one from the criteria as they are then.
void QMFilteredEntriesResultsController::markAsNeedingNewResultController()
{
    detachResultController();
    m_resultController.reset();
    m_currentResultCriteria.reset();
    m_weFetched = false;
}

bool QMFilteredEntriesResultsController::isResultCriteriaSameAsRequested() const
{
    // Compares the requested criteria with the copy the results were built from. With no such copy
    // the answer is true, since there are no results that could be out of date.
    return !m_currentResultCriteria || m_criteria->isEqual(*m_currentResultCriteria);
}

// ---- Changes of the results ----

std::shared_ptr<QMFetchedResultsControllerDelegate> QMFilteredEntriesResultsController::makeResultDelegate()
{
    // Each hook locks the list weakly, so a results controller that outlives the list calls into
    // nothing. The will-change and did-change hooks pass straight to the list's delegate, while
    // applied changes and the read of the rest go through the list's own methods, which also post
    // notifications. The list's delegate is looked up at each event, so a replaced one takes
    // effect from the next event.
    const std::weak_ptr<QMFilteredEntriesResultsController> weakList = weak_from_this();
    auto resultDelegate = std::make_shared<QMFetchedResultsControllerDelegate>();
    resultDelegate->controllerWillChangeContent = [weakList](QMFetchedResultsController& controller) {
        const auto list = weakList.lock();
        const auto listDelegate = list ? list->delegate() : nullptr;
        if (listDelegate && listDelegate->controllerWillChangeContent)
            listDelegate->controllerWillChangeContent(controller);
    };
    resultDelegate->controllerAppliedChanges = [weakList](const QList<QMFetchedResultsChange>& changes) {
        if (const auto list = weakList.lock())
            list->resultControllerAppliedChanges(changes);
    };
    resultDelegate->controllerReadRest = [weakList](QMFetchedResultsController& controller, bool firstRowsKept) {
        if (const auto list = weakList.lock())
            list->resultControllerReadRest(controller, firstRowsKept);
    };
    resultDelegate->controllerDidChangeContent = [weakList](QMFetchedResultsController& controller) {
        const auto list = weakList.lock();
        const auto listDelegate = list ? list->delegate() : nullptr;
        if (listDelegate && listDelegate->controllerDidChangeContent)
            listDelegate->controllerDidChangeContent(controller);
    };
    return resultDelegate;
}

void QMFilteredEntriesResultsController::resultControllerAppliedChanges(const QList<QMFetchedResultsChange>& changes)
{
    // A plug-in may attach or detach plug-ins while it is told.
    const auto plugins = m_plugins;
    // The copy also keeps each plug-in alive: one removed during the loop is still told of this
    // batch, and one added is first told of the next. Plug-ins come before the notification and
    // the delegate, so a view that reads a plug-in's value, such as the photo total, finds this
    // batch already included.
    for (const auto& entry : plugins)
        entry.second->controllerAppliedChangesForFilter(changes, *this);
    post(QMFilteredEntriesAppliedChangesNotification,
        { { QMFilteredEntriesAppliedChangesInfoKey, QVariant::fromValue(changes) } });
    const auto listDelegate = delegate();
    if (listDelegate && listDelegate->controllerAppliedChanges)
        listDelegate->controllerAppliedChanges(changes);
}

void QMFilteredEntriesResultsController::resultControllerReadRest(
    QMFetchedResultsController& controller, bool firstRowsKept)
{
    // Observers are told before the delegate, the same order as for applied changes, and both get
    // the same firstRowsKept value.
    post(QMFilteredEntriesReadRestNotification, { { QMFilteredEntriesFirstRowsKeptInfoKey, firstRowsKept } });
    const auto listDelegate = delegate();
    if (listDelegate && listDelegate->controllerReadRest)
        listDelegate->controllerReadRest(controller, firstRowsKept);
}

void QMFilteredEntriesResultsController::post(const QString& name, const QVariantMap& userInfo)
{
    // The list itself is the sender, so an observer can follow one list among several.
    platform::NotificationCenter::defaultCenter().post(name, this, userInfo);
}
