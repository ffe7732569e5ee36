#pragma once
// A service attached to an entry list (selection, photo counts, year
// counts): told when it is attached, when the list's criteria changed and
// its results were discarded, and of every batch of changes before the
// list's own notification and delegate. One plug-in per identifier and
// list; the list holds its plug-ins strongly, a plug-in should hold the
// list weakly (QMFilteredEntriesResultsController::weak_from_this).
// Every call comes on the queue of the list's context.

#include "qmcoreservices_export.h"
#include "core/services/Lists/QMFetchedResultsChange.h"

#include <QList>
#include <QString>

class QMFilteredEntriesResultsController;

// The identifiers of the system's plug-ins.
inline const QString QMFilteredEntriesSelectionIdentifier = QStringLiteral("QMFilteredEntriesSelectionIdentifier");
inline const QString QMFilteredEntriesPhotoCounterIdentifier
    = QStringLiteral("QMFilteredEntriesPhotoCounterIdentifier");
inline const QString QMFilteredEntriesYearCountsIdentifier = QStringLiteral("QMFilteredEntriesYearCountsIdentifier");

class QMCORESERVICES_EXPORT QMFilteredEntriesServicePlugin {
public:
    virtual ~QMFilteredEntriesServicePlugin() = default;

    // The key the plug-in is registered under.
    virtual QString identifier() const = 0;
    // Right after the plug-in was attached to `list`.
    virtual void servicePluginAddedToFilter(QMFilteredEntriesResultsController& list) = 0;
    // After a criteria change was processed and the list's results
    // discarded; the next query fetches anew.
    virtual void processedPendingChangesForFilter(QMFilteredEntriesResultsController& list) = 0;
    // After every batch of changes of the list's results.
    virtual void controllerAppliedChangesForFilter(
        const QList<QMFetchedResultsChange>& changes, QMFilteredEntriesResultsController& list)
        = 0;
};
