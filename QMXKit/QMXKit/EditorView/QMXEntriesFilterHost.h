#pragma once
// What a window controller with an entries filter (the journal window)
// offers the editors in its window: a click on a hashtag in an entry
// filters the window's entries by that tag.

#include <memory>

class QMFilteredEntriesCriteria;

class QMXEntriesFilterHost {
public:
    virtual ~QMXEntriesFilterHost() = default;
    // The criteria of the window's entry list; null when it has none.
    virtual std::shared_ptr<QMFilteredEntriesCriteria> entriesFilterCriteria() = 0;
};
