#pragma once
// The number of photos in the entries of one list: counted once per
// criteria (at the first read after a change of it), then kept current
// from every batch of changes, so scrolling and editing never recount.
// A service plug-in of the list, on its context's queue.

#include "qmcoreservices_export.h"
#include "core/services/Lists/QMFilteredEntriesServicePlugin.h"

#include <QHash>

#include <memory>

namespace platform {
class ManagedObject;
}

class QMCORESERVICES_EXPORT QMFilteredEntriesPhotoCounter : public QMFilteredEntriesServicePlugin {
public:
    static QString identifierString() { return QMFilteredEntriesPhotoCounterIdentifier; }
    // The photo counter attached to `list`, or null.
    static std::shared_ptr<QMFilteredEntriesPhotoCounter> photoCounterForFilter(
        const QMFilteredEntriesResultsController& list);

    QString identifier() const override { return identifierString(); }
    void servicePluginAddedToFilter(QMFilteredEntriesResultsController& list) override;
    void processedPendingChangesForFilter(QMFilteredEntriesResultsController& list) override;
    void controllerAppliedChangesForFilter(
        const QList<QMFetchedResultsChange>& changes, QMFilteredEntriesResultsController& list) override;

    // Counts first when the counts are not valid.
    quint64 photoCountTotal();
    bool createdBaseStats() const { return m_createdBaseStats; }

private:
    void createTheBaseStats();

    std::weak_ptr<QMFilteredEntriesResultsController> m_filter;
    // Keyed by the entry object itself: it keeps its identity across the
    // save that gives it a permanent identifier, so a new entry is never
    // counted twice.
    QHash<const platform::ManagedObject*, quint64> m_photoCountMap;
    quint64 m_photoCountTotal = 0;
    bool m_createdBaseStats = false;
};
