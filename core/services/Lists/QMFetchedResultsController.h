#pragma once
// The system's results-controller interface: a live, sectioned list over a
// fetch request, whose rows can be named by index path, flattened index
// (with one header row per section when the list is sectioned) or result
// index (objects only), and whose changes reach a delegate as ordered lists
// of QMFetchedResultsChange records.
//
// create() hands out the concrete controller (QM_FROSXController). The
// controller, its sections and positions belong to the queue of its
// context (normally the main queue).

#include "qmcoreservices_export.h"
#include "core/services/Lists/QMFetchedResultsControllerDelegate.h"
#include "core/services/Lists/QMFetchedResultsItem.h"
#include "core/services/Lists/QMFetchedResultsRun.h"
#include "core/services/Lists/QMFetchedResultsSection.h"
#include "core/services/Lists/QMResultPosition.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/FetchedResultsController.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ManagedObjectContext;
}

class QMCORESERVICES_EXPORT QMFetchedResultsController
    : public std::enable_shared_from_this<QMFetchedResultsController> {
public:
    using SectionInfo = std::shared_ptr<platform::FetchedResultsSectionInfo>;
    // Section key → the section name the fetch produces, and back.
    using NameFromSectionKey = std::function<QString(const QVariant& sectionKey)>;
    using KeyFromSectionName = std::function<QVariant(const QString& sectionName)>;
    // Negative, zero or positive, as the first result sorts before, with or
    // after the second.
    using ResultComparator = std::function<int(platform::ManagedObject* a, platform::ManagedObject* b)>;

    // A new concrete controller: `sectionKeyPath` switches section header
    // rows on (empty: one run of objects); `sectionNamePath` groups the
    // fetched objects into sections (empty: one section). No fetch is made.
    static std::shared_ptr<QMFetchedResultsController> create(const platform::FetchRequest& fetchRequest,
        platform::ManagedObjectContext* context, const QString& sectionKeyPath, const QString& sectionNamePath,
        const QString& cacheName = {});
    virtual ~QMFetchedResultsController();
    QMFetchedResultsController(const QMFetchedResultsController&) = delete;
    QMFetchedResultsController& operator=(const QMFetchedResultsController&) = delete;

    virtual const platform::FetchRequest& fetchRequest() const = 0;
    virtual platform::ManagedObjectContext* managedObjectContext() const = 0;
    // Empty for a list without section rows.
    virtual QString sectionKeyPath() const = 0;

    // Held weakly.
    std::shared_ptr<QMFetchedResultsControllerDelegate> delegate() const { return m_delegate.lock(); }
    // Stores the delegate and notes which operations it implements.
    void setDelegate(const std::shared_ptr<QMFetchedResultsControllerDelegate>& delegate);
    bool delegateHasWillChangeContent() const { return m_delegateHasWillChangeContent; }
    bool delegateHasDidChangeContent() const { return m_delegateHasDidChangeContent; }
    bool delegateHasAppliedChanges() const { return m_delegateHasAppliedChanges; }

    const NameFromSectionKey& nameFromSectionKey() const { return m_nameFromSectionKey; }
    void setNameFromSectionKey(NameFromSectionKey block) { m_nameFromSectionKey = std::move(block); }
    const KeyFromSectionName& keyFromSectionName() const { return m_keyFromSectionName; }
    void setKeyFromSectionName(KeyFromSectionName block) { m_keyFromSectionName = std::move(block); }

    bool resultsAreSorted() const { return m_resultsAreSorted; }
    const ResultComparator& resultSortComparator() const { return m_resultSortComparator; }
    // Non-empty: results are sorted by the descriptors in turn (the first
    // unequal one decides). Empty: unsorted, every pair compares the same.
    void setupResultSortComparatorWithSortDescriptors(const QList<platform::SortDescriptor>& sortDescriptors);

    // ---- Implemented by the concrete controller ----
    virtual QList<SectionInfo> frcSections() const = 0;
    virtual bool performedFetch() const = 0;
    virtual QMStatus performFetch() = 0;
    // Before performFetch: only the first `rows` rows are read by the fetch
    // (0: all). Until the rest is read, resultRunsWithSections lists those
    // rows and their sections, and every other query reads the rest first.
    virtual void setFirstRowsToRead(qsizetype rows) = 0;
    virtual bool hasRestToRead() const = 0;
    // Reads the rows left, then tells the delegate (controllerReadRest).
    virtual QMStatus readRest() = 0;
    // The object or section at a position: by index path, else result
    // index, else flattened index; null when none.
    virtual QMFetchedResultsItem objectAtPosition(const QMResultPosition& position) const = 0;
    // The position of an object or a section; none when it is not listed.
    virtual std::optional<QMResultPosition> positionOfObject(const QMFetchedResultsItem& item) const = 0;
    virtual QList<std::shared_ptr<QMFetchedResultsSection>> sections() const = 0;
    // `includeSections`: `index` is a flattened index, else a result index.
    virtual std::optional<QMResultPosition> positionForResultIndex(qint64 index, bool includeSections) const = 0;
    virtual std::shared_ptr<QMFetchedResultsSection> sectionForKey(const QVariant& sectionKey) const = 0;
    virtual std::shared_ptr<QMFetchedResultsSection> sectionAtIndex(qint64 index) const = 0;
    // The results in order, one per row of the list: with `withSections`
    // and section rows on, each section before its objects.
    virtual QList<QMFetchedResultsItem> resultsWithSections(bool withSections) const = 0;
    // The same list as runs: a section's rows still kept as IDs make one
    // run, every other item a run of its own. Only the rows read so far
    // (see setFirstRowsToRead).
    virtual QList<QMFetchedResultsRun> resultRunsWithSections(bool withSections) const = 0;

    // ---- Built on the above ----
    QList<QMFetchedResultsItem> results() const { return resultsWithSections(false); }
    // The objects of all sections, plus one per section when asked with
    // sections and the list has section rows.
    qint64 countOfResultsWithSections(bool withSections) const;
    // Fetches, on a private context of the same store, the objects that
    // match the request but are not among the results (inserted elsewhere
    // and not yet seen here), and merges them into the controller's context
    // as inserted, so they arrive as insertions. Fetch errors are ignored.
    // Returns at once; the merge happens later on the context's queue.
    void fetchInsertedObjectsFromExternalChange();

protected:
    QMFetchedResultsController();

private:
    std::weak_ptr<QMFetchedResultsControllerDelegate> m_delegate;
    bool m_delegateHasWillChangeContent = false;
    bool m_delegateHasDidChangeContent = false;
    bool m_delegateHasAppliedChanges = false;
    NameFromSectionKey m_nameFromSectionKey;
    KeyFromSectionName m_keyFromSectionName;
    bool m_resultsAreSorted = false;
    ResultComparator m_resultSortComparator;
};
