#pragma once
// The live list of entries a QMFilteredEntriesCriteria describes. It builds
// a fetched-results controller from a copy of the criteria (its predicate,
// sort order and month or pinned sections), builds it anew after the
// criteria changed, repairs the criteria when journals or tags it names are
// deleted or hidden, answers position, section and object queries (the
// first query fetches), and hands every batch of changes to its service
// plug-ins, then to its notification, then to its delegate.
//
// A list lives on its context's queue (the main queue for every pane) and
// in a shared pointer (create()). Criteria changes may be posted on another
// thread; they are coalesced and processed on the context's queue: a burst
// of changes discards the results once. Split by subject:
// QMFilteredEntriesResultsController.cpp (creation, plug-ins, fetching,
// change fan-out), …Queries.cpp (positions, sections, entries),
// …Criteria.cpp (criteria changes and repairs).

#include "qmcoreservices_export.h"
#include "core/services/Lists/QMFetchedResultsController.h"
#include "core/services/Lists/QMFetchedResultsControllerDelegate.h"
#include "core/services/Lists/QMFilteredEntriesResultsControllerSearch.h"
#include "core/services/Lists/QMFilteredEntriesServicePlugin.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMEntry;
class QMFilteredEntriesCriteria;

namespace platform {
class ManagedObject;
class ManagedObjectContext;
class ManagedObjectID;
}

// Posted on the default centre with the list as object.
// Before every fetch; no user information.
inline const QString QMFilteredEntriesStartedFetchNotification
    = QStringLiteral("QMFilteredEntriesStartedFetchNotification");
// After every fetch, a failed one too; no user information.
inline const QString QMFilteredEntriesFinishedFetchNotification
    = QStringLiteral("QMFilteredEntriesFinishedFetchNotification");
// After pending criteria changes discarded the results; the user
// information of the criteria change that started the processing.
inline const QString QMFilteredEntriesProcessedCriteriaChangesNotification
    = QStringLiteral("QMFilteredEntriesProcessedCriteriaChangesNotification");
// After each batch of changes; QMFilteredEntriesAppliedChangesInfoKey holds
// the QList<QMFetchedResultsChange>.
inline const QString QMFilteredEntriesAppliedChangesNotification
    = QStringLiteral("QMFilteredEntriesAppliedChangesNotification");
inline const QString QMFilteredEntriesAppliedChangesInfoKey = QStringLiteral("QMFilteredEntriesAppliedChangesInfoKey");
// After the rows left by a fetch of the first rows were read (see
// setFirstRowsToRead); QMFilteredEntriesFirstRowsKeptInfoKey holds whether
// the list still begins with the rows listed before (else it is new).
inline const QString QMFilteredEntriesReadRestNotification = QStringLiteral("QMFilteredEntriesReadRestNotification");
inline const QString QMFilteredEntriesFirstRowsKeptInfoKey = QStringLiteral("QMFilteredEntriesFirstRowsKeptInfoKey");

// The list's user: the results controller's callbacks (passed on when set)
// and a failed fetch.
class QMCORESERVICES_EXPORT QMFilteredEntriesResultsDelegate : public QMFetchedResultsControllerDelegate {
public:
    std::function<void(const QMError& error)> controllerDidHaveFetchError;
};

class QMCORESERVICES_EXPORT QMFilteredEntriesResultsController
    : public std::enable_shared_from_this<QMFilteredEntriesResultsController> {
public:
    // A list over `criteria`, or over a new root criteria of `context` when
    // none is given. Observes the criteria's changes and the context's
    // objects-did-change notifications until it is destroyed. Call on the
    // context's queue.
    static std::shared_ptr<QMFilteredEntriesResultsController> create(
        platform::ManagedObjectContext* context, std::shared_ptr<QMFilteredEntriesCriteria> criteria = nullptr);
    ~QMFilteredEntriesResultsController();
    QMFilteredEntriesResultsController(const QMFilteredEntriesResultsController&) = delete;
    QMFilteredEntriesResultsController& operator=(const QMFilteredEntriesResultsController&) = delete;

    platform::ManagedObjectContext* context() const { return m_context; }
    // The requested criteria; change it to change the list.
    const std::shared_ptr<QMFilteredEntriesCriteria>& criteria() const { return m_criteria; }
    // Null until the first query and after a criteria change.
    const std::shared_ptr<QMFetchedResultsController>& resultController() const { return m_resultController; }
    // The copy of the criteria the result controller was built from.
    const std::shared_ptr<QMFilteredEntriesCriteria>& currentResultCriteria() const { return m_currentResultCriteria; }
    bool weFetched() const { return m_weFetched; }
    bool hasPendingCriteriaChanges() const { return m_hasPendingCriteriaChanges.load(); }

    // Held weakly.
    std::shared_ptr<QMFilteredEntriesResultsDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QMFilteredEntriesResultsDelegate>& delegate) { m_delegate = delegate; }

    // False by default: hidden journals other than the Trash are removed
    // from the criteria.
    bool shouldAllowHiddenJournals() const { return m_shouldAllowHiddenJournals; }
    void setShouldAllowHiddenJournals(bool allow) { m_shouldAllowHiddenJournals = allow; }

    // Results are never cached on disk: always empty.
    static QString cacheNameForCriteria(const QMFilteredEntriesCriteria& criteria);

    // ---- Service plug-ins ----

    // Registers `plugin` under its identifier (replacing another one of
    // that identifier), then tells it it was added.
    void addServicePlugin(const std::shared_ptr<QMFilteredEntriesServicePlugin>& plugin);
    // Only when this very plug-in is the one registered under its identifier.
    void removeServicePlugin(const std::shared_ptr<QMFilteredEntriesServicePlugin>& plugin);
    std::shared_ptr<QMFilteredEntriesServicePlugin> servicePluginWithIdentifier(const QString& identifier) const;
    // The plug-in registered as QMFilteredEntriesSelectionIdentifier.
    std::shared_ptr<QMFilteredEntriesServicePlugin> selectionManager() const;

    // ---- Queries (each fetches first when needed) ----

    QMFetchedResultsItem objectAtPosition(const QMResultPosition& position);
    std::optional<QMResultPosition> positionOfObject(const QMFetchedResultsItem& item);
    std::optional<QMResultPosition> positionForResultIndex(qint64 index, bool includeSections);
    qint64 countOfResultsWithSections(bool withSections);
    QList<QMFetchedResultsItem> resultsWithSections(bool withSections);
    QList<QMFetchedResultsRun> resultRunsWithSections(bool withSections);
    std::shared_ptr<QMFetchedResultsSection> sectionAtIndex(qint64 index);
    QList<std::shared_ptr<QMFetchedResultsSection>> sections();
    // Null key: null, without fetching.
    std::shared_ptr<QMFetchedResultsSection> sectionForKey(const QVariant& sectionKey);
    // The month section of `date` in the current calendar; null for an
    // invalid date.
    std::shared_ptr<QMFetchedResultsSection> sectionForDate(const QDateTime& date);
    std::shared_ptr<QMFetchedResultsSection> sectionForMonth(const QDateTime& date) { return sectionForDate(date); }
    void performFetch() { fetchIfNeeded(); }
    // Forwarded to the result controller, without fetching first.
    void fetchInsertedObjectsFromExternalChange();

    // The row nearest `date` in list order (see
    // QMFilteredEntriesResultsControllerSearch.h); none for an empty list or
    // when no row lies on that side.
    std::optional<QMResultPosition> positionOfEntryForDate(const QDateTime& date, QMEntryDateDirection direction);
    std::optional<QMResultPosition> positionOfEntryBeforeDate(const QDateTime& date)
    {
        return positionOfEntryForDate(date, QMEntryDateDirection::before);
    }
    std::optional<QMResultPosition> positionOfEntryAfterDate(const QDateTime& date)
    {
        return positionOfEntryForDate(date, QMEntryDateDirection::after);
    }
    QMEntry* entryBeforeSortingDate(const QDateTime& date);
    QMEntry* entryAfterSortingDate(const QDateTime& date);
    // The entry at result index 0; null for an empty list.
    QMEntry* firstEntry();
    // The criteria's order of two entries (-1, 0, 1).
    int orderingForEntry(QMEntry* first, QMEntry* second) const;

    // The entry of this list's context for `object`: null for an object that
    // is no entry; the entry itself when it is of this context; else the
    // entry registered here under its ID, or (when `onlyLookupRegisteredObject`
    // is false) the one loaded by its ID (null on error).
    QMEntry* entryFromMyContextForEntry(platform::ManagedObject* object, bool onlyLookupRegisteredObject = true);
    // The entry registered here under `objectID`; null when none.
    QMEntry* entryFromMyResultContextForID(const std::optional<platform::ManagedObjectID>& objectID);

    void updateSortByFromJournalsIfNeeded();

    // ---- Fetching ----

    // From the next fetch on, only the first `rows` rows are read at first
    // (0, the default: all): resultRunsWithSections lists them, every other
    // query reads the rest first, and readRest() reads it when the user of
    // the list chooses (after showing the first rows).
    void setFirstRowsToRead(qsizetype rows) { m_firstRowsToRead = rows; }
    bool hasRestToRead() const { return m_resultController && m_resultController->hasRestToRead(); }
    void readRest();

    // Fetches when there is no result controller or it has not fetched.
    void fetchIfNeeded();
    // Builds a new result controller from a copy of the criteria and fetches.
    void fetchNow();
    // Discards the result controller; the next query fetches anew.
    void markAsNeedingNewResultController();
    // No result yet, or the criteria equal the copy the results came from.
    bool isResultCriteriaSameAsRequested() const;

    // ---- Criteria changes and repairs (QMFilteredEntriesResultsControllerCriteria.cpp) ----

    // A change of the criteria, on the setter's thread: schedules one
    // processing on the context's queue unless one is pending.
    void hadCriteriaChange(const platform::Notification& notification);
    // Discards the results when the criteria now differ from the copy they
    // came from, then tells the plug-ins and posts
    // QMFilteredEntriesProcessedCriteriaChangesNotification.
    void processPendingCriteriaChanges(const QVariantMap& userInfo);
    // Repairs the criteria after deletions, journal sort-mode changes,
    // refreshes and hidden journals of the context.
    void objectsDidChange(const platform::Notification& notification);

private:
    QMFilteredEntriesResultsController(
        platform::ManagedObjectContext* context, std::shared_ptr<QMFilteredEntriesCriteria> criteria);
    void startObserving();
    void createResultControllerIfNeeded();
    void detachResultController();
    std::shared_ptr<QMFetchedResultsControllerDelegate> makeResultDelegate();
    void resultControllerAppliedChanges(const QList<QMFetchedResultsChange>& changes);
    void resultControllerReadRest(QMFetchedResultsController& controller, bool firstRowsKept);
    void post(const QString& name, const QVariantMap& userInfo = {});

    platform::ManagedObjectContext* m_context;
    std::shared_ptr<QMFilteredEntriesCriteria> m_criteria;
    std::shared_ptr<QMFetchedResultsController> m_resultController;
    std::shared_ptr<QMFetchedResultsControllerDelegate> m_resultDelegate;
    std::shared_ptr<QMFilteredEntriesCriteria> m_currentResultCriteria;
    bool m_weFetched = false;
    std::atomic<bool> m_hasPendingCriteriaChanges = false;
    // Registration order; one entry per identifier.
    std::vector<std::pair<QString, std::shared_ptr<QMFilteredEntriesServicePlugin>>> m_plugins;
    std::weak_ptr<QMFilteredEntriesResultsDelegate> m_delegate;
    bool m_shouldAllowHiddenJournals = false;
    qsizetype m_firstRowsToRead = 0;
    platform::ObserverToken m_criteriaObserver;
    platform::ObserverToken m_contextObserver;
};
