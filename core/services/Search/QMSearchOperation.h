#pragma once
// One full-text search as a queued operation: the index says which entries
// match, the store which of them a list shows (an optional filter) and in
// what order; with a section key path the results are grouped into runs of
// consecutive entries that share the key's text. The delegate is told on
// the operation's thread once the results are ready, unless the operation
// was cancelled (tested after the index search, after the fetch and before
// the call). The index is opened by the operation and used only on its
// thread; the store is read on a private context of the given coordinator.

#include "qmcoreservices_export.h"
#include "platform/dispatch/Operation.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/store/RowFetch.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class QMEntry;
class QMSearchIndex;
class QMSearchOperation;

namespace platform {
class ManagedObjectContext;
class PersistentStoreCoordinator;
}

class QMCORESERVICES_TESTING_EXPORT QMSearchOperationDelegate {
public:
    virtual ~QMSearchOperationDelegate() = default;
    virtual void searchOperationDidComplete(QMSearchOperation& operation) = 0;
};

// One run of results with the same section text.
class QMSearchResultsSectionInfo {
public:
    QMSearchResultsSectionInfo(QString name, QList<platform::ManagedObjectID> objects)
        : m_name(std::move(name))
        , m_objects(std::move(objects))
        , m_numberOfObjects(quint64(m_objects.size()))
    {
    }
    const QString& name() const { return m_name; }
    const QList<platform::ManagedObjectID>& objects() const { return m_objects; }
    quint64 numberOfObjects() const { return m_numberOfObjects; }

private:
    QString m_name;
    QList<platform::ManagedObjectID> m_objects;
    quint64 m_numberOfObjects;
};

class QMCORESERVICES_TESTING_EXPORT QMSearchOperation : public platform::Operation {
public:
    // `searchIndex` and `coordinator` (may be null: no store, no results)
    // must outlive the operation.
    QMSearchOperation(
        QString searchText, QMSearchIndex& searchIndex, platform::PersistentStoreCoordinator* coordinator);

    const QString& searchText() const { return m_searchText; }

    // Set before the operation is queued.
    void setFilterPredicate(std::optional<platform::Predicate> predicate) { m_filterPredicate = std::move(predicate); }
    void setResultSortDescriptors(QList<platform::SortDescriptor> descriptors)
    {
        m_sortDescriptors = std::move(descriptors);
    }
    void setSectionNameKeyPath(QString keyPath) { m_sectionNameKeyPath = std::move(keyPath); }
    // Held until the run ends.
    void setDelegate(std::shared_ptr<QMSearchOperationDelegate> delegate) { m_delegate = std::move(delegate); }

    // Read after the delegate was told (or the operation finished).
    QList<platform::ManagedObjectID> fetchedObjectIDs() const;
    QList<QMSearchResultsSectionInfo> sections() const;

    // The `row`-th identifier of section `section`. An index path is exactly
    // (section, row): any other length is a programming error and throws
    // std::invalid_argument.
    platform::ManagedObjectID objectIDAtIndexPath(const QList<qsizetype>& indexPath) const;
    // (section, row) of the first section holding `objectID`; none otherwise.
    std::optional<QList<qsizetype>> indexPathForObjectID(const platform::ManagedObjectID& objectID) const;

    // The two halves of the run, on `context`'s queue. None when the fetch fails.
    std::optional<QList<QMEntry*>> recordsFromObjectContextForUUIDs(
        const QStringList& uuids, platform::ManagedObjectContext& context);
    void processResults(const QList<QMEntry*>& entries, platform::ManagedObjectContext& context);

protected:
    void main() override;

private:
    const QString m_searchText;
    QMSearchIndex& m_searchIndex;
    platform::PersistentStoreCoordinator* m_coordinator;
    std::optional<platform::Predicate> m_filterPredicate;
    QList<platform::SortDescriptor> m_sortDescriptors;
    QString m_sectionNameKeyPath;
    std::shared_ptr<QMSearchOperationDelegate> m_delegate;

    mutable std::mutex m_mutex;
    QList<platform::ManagedObjectID> m_fetchedObjectIDs;
    QList<QMSearchResultsSectionInfo> m_sections;
};
