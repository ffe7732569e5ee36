#pragma once
// One insert, delete, move or update in a results controller's list, with
// where the row was and where it is: what a list view applies, one change
// after another, to turn its old rows into the new ones (see
// QMFetchedResultsControllerTableViewAdapter.h for the order and indexes).

#include "qmcoreservices_export.h"
#include "core/services/Lists/QMFetchedResultsItem.h"
#include "core/services/Lists/QMResultPosition.h"

#include <QString>

#include <memory>
#include <optional>

class QMFetchedResultsController;

enum QMFetchedResultsChangeType : quint64 {
    QMFetchedResultsChangeInsert = 1,
    QMFetchedResultsChangeDelete = 2,
    QMFetchedResultsChangeMove = 3,
    QMFetchedResultsChangeUpdate = 4,
};

class QMCORESERVICES_EXPORT QMFetchedResultsChange {
public:
    bool isSection = false;
    // The changed object, or the section for a section change.
    QMFetchedResultsItem object;
    QMFetchedResultsChangeType type = QMFetchedResultsChangeInsert;
    std::shared_ptr<QMFetchedResultsController> controller;
    std::shared_ptr<QMFetchedResultsSection> fromSection;
    std::shared_ptr<QMFetchedResultsSection> toSection;
    // Before the change (delete, move, update) and after it (insert, move).
    std::optional<QMResultPosition> fromPosition;
    std::optional<QMResultPosition> toPosition;

    // "insert", "delete", "move", "update"; "?" for another value.
    QString typeDescription() const;
    // "<QMFetchedResultsChange type:(insert) fromPosition:(-) toPosition:(3)>"
    QString description() const;

    bool operator==(const QMFetchedResultsChange& other) const;
};

QMCORESERVICES_EXPORT size_t qHash(const QMFetchedResultsChange& change, size_t seed = 0);
