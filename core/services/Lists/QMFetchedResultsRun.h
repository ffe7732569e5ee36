#pragma once
// A stretch of a results controller's list: one item (a section's header
// row, or a made object), or a span of a fetch's rows still kept as IDs. A
// long list is listed as a few runs per section, without an item per row.

#include "core/services/Lists/QMFetchedResultsItem.h"

#include <memory>

struct QMFetchedResultsRun {
    QMFetchedResultsItem item; // the run's one item, when it holds no span of rows
    std::shared_ptr<platform::FetchedRows> rows;
    qsizetype firstRow = 0;
    qsizetype count = 1;

    bool isSection() const { return !rows && item.isSection(); }
    // The run's `index`th item (0 to count - 1); a row of IDs stays one.
    QMFetchedResultsItem at(qsizetype index) const
    {
        return rows ? QMFetchedResultsItem(rows, firstRow + index) : item;
    }
};
