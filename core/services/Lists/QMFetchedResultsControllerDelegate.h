#pragma once
// What a results controller tells its delegate about each content change.
// Every operation is optional: an empty slot is one the delegate does not
// implement, and the controller skips it.

#include "core/services/Lists/QMFetchedResultsChange.h"

#include <QList>

#include <functional>

class QMFetchedResultsController;

class QMFetchedResultsControllerDelegate {
public:
    std::function<void(QMFetchedResultsController& controller)> controllerWillChangeContent;
    // The changes of one content change, in the order a list view applies
    // them; sent also when the list is empty.
    std::function<void(const QList<QMFetchedResultsChange>& changes)> controllerAppliedChanges;
    std::function<void(QMFetchedResultsController& controller)> controllerDidChangeContent;
    // The rows after the first ones were read (see
    // QMFetchedResultsController::setFirstRowsToRead). `firstRowsKept`: the
    // list still begins with the rows listed before, the rest follows them;
    // otherwise it is a new list.
    std::function<void(QMFetchedResultsController& controller, bool firstRowsKept)> controllerReadRest;
};
