#pragma once
// For a scale of years, how many entries of a list fall into each: the
// years come from a base list (say the whole journal), the counts from a
// data list (the same journal under the current filters), so a year
// without matching entries still shows, with 0. One plug-in object is
// registered with both lists; its result is computed by one grouped count
// query per list on first read and dropped whenever either list or its
// criteria change.

#include "qmcoreservices_export.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Lists/QMFilteredEntriesServicePlugin.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <memory>

class QMFilteredEntriesResultsYear {
public:
    // Only the year for Gregorian calendars; era and year otherwise.
    QMEntryQueries::YearKey yearComponents;
    quint64 count = 0;
    bool operator==(const QMFilteredEntriesResultsYear&) const = default;
};

class QMCORESERVICES_EXPORT QMFilteredEntriesYearCounts
    : public QMFilteredEntriesServicePlugin,
      public std::enable_shared_from_this<QMFilteredEntriesYearCounts> {
public:
    static QString identifierString() { return QMFilteredEntriesYearCountsIdentifier; }
    // The year counts attached to `list`, or null.
    static std::shared_ptr<QMFilteredEntriesYearCounts> yearCountsForFilter(
        const QMFilteredEntriesResultsController& list);

    QString identifier() const override { return identifierString(); }
    void servicePluginAddedToFilter(QMFilteredEntriesResultsController& list) override;
    void processedPendingChangesForFilter(QMFilteredEntriesResultsController& list) override;
    void controllerAppliedChangesForFilter(
        const QList<QMFetchedResultsChange>& changes, QMFilteredEntriesResultsController& list) override;

    // Each leaves the previous list of its role and attaches to the new one.
    void setBaseController(const std::shared_ptr<QMFilteredEntriesResultsController>& list);
    void setDataController(const std::shared_ptr<QMFilteredEntriesResultsController>& list);
    std::shared_ptr<QMFilteredEntriesResultsController> baseController() const { return m_base.lock(); }
    std::shared_ptr<QMFilteredEntriesResultsController> dataController() const { return m_data.lock(); }

    // Newest year first.
    QList<QMFilteredEntriesResultsYear> yearCounts();
    bool hasCachedYearCounts() const { return m_yearCounts.has_value(); }

private:
    void resetYearCacheForFilter(const QMFilteredEntriesResultsController& list);
    QList<QMFilteredEntriesResultsYear> generateYears() const;
    void replaceList(std::weak_ptr<QMFilteredEntriesResultsController>& role,
        const std::shared_ptr<QMFilteredEntriesResultsController>& list);

    void followCriteria(
        platform::ObserverToken& token, const std::shared_ptr<QMFilteredEntriesResultsController>& list);

    std::optional<QList<QMFilteredEntriesResultsYear>> m_yearCounts;
    std::weak_ptr<QMFilteredEntriesResultsController> m_base;
    std::weak_ptr<QMFilteredEntriesResultsController> m_data;
    // The counts come from the criteria, not from fetched results: a list
    // that never fetched still changes them.
    platform::ObserverToken m_baseCriteriaObserver;
    platform::ObserverToken m_dataCriteriaObserver;
};
