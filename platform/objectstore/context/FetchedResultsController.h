#pragma once
// A live, sectioned result of one fetch request in one context.
//
// performFetch runs the request; afterwards the controller follows the
// context's objects-did-change notifications (its own changes, and changes
// saved elsewhere once merged into it, history replay included) and keeps
// its objects and sections in step without fetching again: a changed,
// inserted or deleted object of the fetched entity is checked against the
// predicate in memory and placed by binary search on the sort keys.
// A related object changed in the context (a journal renamed, for entries
// filtered or sorted by "journal.name") has the fetched objects that reach
// it through inverse relationships checked again; only when there is no
// inverse to follow does the controller fetch again (and compare the two
// results). Objects another context inserted, once merged, are read
// together (a batch of rows per query) to be checked and placed, and are
// faults again afterwards: a long run of merged saves, such as an import,
// does not leave every new row's values in the context. Related objects refreshed by a merge are not followed: their
// changed keys are unknown, and checking every object that reaches them
// would cost a pass over the results for every merged save.
//
// Sections: objects with the same value of the section name key path (any
// key valueForKey answers, class-computed keys included; a key path along
// to-one relationships is followed) form one section, named by that value
// as text. Sections keep the order of their objects, so the section key
// must group objects the sort order keeps together. Without a section name
// key path there is one section (named "") while there are objects.
//
// Rows by place: when the store can answer for the context (no unsaved
// changes, no parent, one store; sections by a stored text attribute), a
// fetch reads the listed IDs in sort order with each row's section key
// beside it, in one query: each run of equal keys is a section. No row is
// loaded for its key, and no object is made for it either: a section's
// rows stay IDs (FetchedRows) until asked for, a batch of faults at a time
// (the first batch with the fetch). The first change the controller follows
// makes every row's object, and a merge of another context's save tells of
// the rows this context holds no object for (MergedChangeKeys.h), so
// merged changes still reach every listed row.
//
// First rows first: with setFirstRowsToRead, performFetch reads by place
// only that many rows (and the sections they fall in, the last one perhaps
// cut short), so that a long list shows its first screen without reading
// every ID; readRest() reads the whole list afterwards. The first change
// followed reads the rest before it is placed.
//
// Each content change is reported to the delegate in one cycle:
// willChangeContent, then the section and object changes (old index paths
// for deletions, moves and updates, new ones for insertions and moves'
// destinations), then didChangeContent.
//
// Everything runs on the context's queue (performFetch may be called from
// it or from the thread that owns it); the context must outlive the
// controller. Section infos are shared: one stays the same object while its
// section exists, and reads the section's current objects.

#include "platform_objectstore_export.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/FetchedRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

class EntityDescription;
class ManagedObject;
class ManagedObjectContext;

// (section, item); a one-element path names a section.
using FetchedIndexPath = QList<qint64>;

enum class FetchedResultsChangeType : int { Insert = 1, Delete = 2, Move = 3, Update = 4 };

class FetchedResultsController;

class PLATFORM_OBJECTSTORE_EXPORT FetchedResultsSectionInfo {
public:
    explicit FetchedResultsSectionInfo(QString name)
        : m_name(std::move(name))
    {
    }
    const QString& name() const { return m_name; }
    qint64 numberOfObjects() const { return m_rows ? m_rowCount : m_objects.size(); }
    // Makes every row's object first.
    const QList<ManagedObject*>& objects() const;
    // Makes only the object's batch; null outside the section.
    ManagedObject* objectAtIndex(qint64 index) const;
    // The fetch's rows while this section's are still kept as IDs: its
    // objects are rows firstRow() to firstRow() + numberOfObjects() - 1.
    // Null once every object is made (or without a fetch by place).
    const std::shared_ptr<FetchedRows>& rows() const { return m_rows; }
    qsizetype firstRow() const { return m_firstRow; }

private:
    friend class FetchedResultsController;
    void makeObjects() const;

    QString m_name;
    mutable QList<ManagedObject*> m_objects;
    mutable std::shared_ptr<FetchedRows> m_rows;
    qsizetype m_firstRow = 0;
    qsizetype m_rowCount = 0;
};

class PLATFORM_OBJECTSTORE_EXPORT FetchedResultsControllerDelegate {
public:
    virtual ~FetchedResultsControllerDelegate() = default;
    virtual void controllerWillChangeContent(FetchedResultsController& controller) = 0;
    // `index`: the section's index before the change for a deletion, after
    // it for an insertion.
    virtual void controllerDidChangeSection(FetchedResultsController& controller,
        const std::shared_ptr<FetchedResultsSectionInfo>& section, qint64 index, FetchedResultsChangeType type)
        = 0;
    // `indexPath`: before the change (deletion, move, update); `newIndexPath`:
    // after it (insertion, move, update); otherwise empty.
    virtual void controllerDidChangeObject(FetchedResultsController& controller, ManagedObject* object,
        const std::optional<FetchedIndexPath>& indexPath, FetchedResultsChangeType type,
        const std::optional<FetchedIndexPath>& newIndexPath)
        = 0;
    virtual void controllerDidChangeContent(FetchedResultsController& controller) = 0;
    // readRest read the rows after the first ones. `firstRowsKept`: the rows
    // and sections read first are still the list's first ones (the last of
    // those sections may have grown, later ones follow); otherwise the list
    // came out otherwise and its sections are all new.
    virtual void controllerDidReadRest(FetchedResultsController& controller, bool firstRowsKept)
    {
        (void)controller;
        (void)firstRowsKept;
    }
};

class PLATFORM_OBJECTSTORE_EXPORT FetchedResultsController {
public:
    // Objects come as faults loaded `fetchBatchSize` at a time (a request
    // without one gets defaultFetchBatchSize). The cache name is accepted
    // and not used: fetching is fast enough without a file cache.
    static constexpr int defaultFetchBatchSize = 100;

    FetchedResultsController(
        FetchRequest request, ManagedObjectContext* context, QString sectionNameKeyPath = {}, QString cacheName = {});
    ~FetchedResultsController();
    FetchedResultsController(const FetchedResultsController&) = delete;
    FetchedResultsController& operator=(const FetchedResultsController&) = delete;

    const FetchRequest& fetchRequest() const { return m_request; }
    ManagedObjectContext* managedObjectContext() const { return m_context; }
    const QString& sectionNameKeyPath() const { return m_sectionNameKeyPath; }
    const QString& cacheName() const { return m_cacheName; }

    // Not owned; may be null. Must outlive the controller or be unset.
    FetchedResultsControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(FetchedResultsControllerDelegate* delegate) { m_delegate = delegate; }

    // Runs the fetch (on the context's queue, waited for) and starts
    // following changes. On failure the previous results stay.
    QMStatus performFetch();
    bool hasPerformedFetch() const { return m_performed; }

    // Before performFetch: a fetch by place reads only the first `rows`
    // rows; 0 (the default) reads them all.
    void setFirstRowsToRead(qsizetype rows) { m_firstRowsToRead = rows; }
    // Whether the last fetch left rows to read (sections() then holds those
    // of the first rows only).
    bool hasRestToRead() const { return m_firstRows != nullptr; }
    // Reads the whole list when rows were left (on the context's queue,
    // waited for), then tells the delegate. On failure the first rows stay.
    QMStatus readRest();

    // Empty before the first successful fetch.
    QList<ManagedObject*> fetchedObjects() const;
    const QList<std::shared_ptr<FetchedResultsSectionInfo>>& sections() const { return m_sections; }

    // Null when the path names no object.
    ManagedObject* objectAtIndexPath(const FetchedIndexPath& indexPath) const;
    std::optional<FetchedIndexPath> indexPathForObject(ManagedObject* object) const;

    // Counts what the controller did, for tests and measurements.
    struct Statistics {
        int fetches = 0; // performFetch and fetches again
        int incrementalChanges = 0; // changes placed without a fetch
    };
    const Statistics& statistics() const { return m_statistics; }

private:
    struct Location {
        FetchedResultsSectionInfo* section = nullptr;
        qint64 sectionIndex = 0;
        qint64 item = 0;
    };
    using Section = std::shared_ptr<FetchedResultsSectionInfo>;

    // FetchedResultsController.cpp
    // The sections of the request's results: by place when the store can
    // answer, else from every object's section key (sectioned results
    // then load in full).
    // `firstRows` > 0: by place, only that many rows (see hasRestToRead).
    QMResult<QList<Section>> fetchSections(qsizetype firstRows = 0);
    // Sections from the rows' IDs and section keys in sort order; nothing
    // when the store cannot answer for the context or a key comes back in
    // two places.
    std::optional<QList<Section>> fetchSectionsByPlace(qsizetype firstRows);
    // Whether the store alone can list the results by place (pending
    // changes aside).
    bool storeListsByPlace() const;
    // The IDs in sort order with each row's section key, read from the store
    // alone; `limit` > 0 reads at most that many.
    struct PlacedIDs {
        QList<ManagedObjectID> ids;
        QStringList keys;
    };
    std::optional<PlacedIDs> readIDsByPlace(qsizetype limit) const;
    // The runs of equal keys as sections over `rows`; nothing when a key
    // comes back in two places.
    static std::optional<QList<Section>> sectionsOfRuns(
        const QStringList& keys, const std::shared_ptr<FetchedRows>& rows);
    // Whether `all` begins with the rows and sections read first.
    bool keepsFirstRows(const PlacedIDs& all, const QList<Section>& sections) const;
    // The fetch's caches of who is where, dropped.
    void forgetPlaces();
    QList<Section> sectionsFor(const QList<ManagedObject*>& objects) const;
    QString sectionNameOf(ManagedObject* object) const;
    bool isOfFetchedEntity(const QString& entityName) const;
    bool matches(ManagedObject* object) const;
    int compare(ManagedObject* a, ManagedObject* b) const;
    // Every listed object's place; rebuilt when asked after a change.
    const QHash<ManagedObject*, Location>& locations() const;
    // The places of a few listed objects, without rebuilding every place.
    QHash<ManagedObject*, Location> locate(const QList<ManagedObject*>& objects) const;
    void indexMembers();
    // Every section's objects made (see FetchedRows), before any pass over
    // the listed objects.
    void makeObjects() const;
    bool hasRowsToMake() const;
    // The listed object with `id` (kept by ID, refreshed when IDs changed).
    ManagedObject* listedObjectWithID(const ManagedObjectID& id);
    void noteListed(ManagedObject* object);
    void noteUnlisted(ManagedObject* object);
    // FetchedResultsChanges.cpp
    void objectsDidChange(const Notification& notification);
    // The steps of objectsDidChange. Those of `ids` of the fetched entity.
    QList<ManagedObjectID> ofFetchedEntity(const QList<ManagedObjectID>& ids) const;
    // The listed objects among `deletedIDs`, registered or not.
    QSet<ManagedObject*> removedByChange(const QList<ManagedObjectID>& deletedIDs);
    // The changed objects of the fetched entity to check again, in the
    // order reported (with repeats); `related` gets the updated objects of
    // other entities.
    QList<ManagedObject*> changedObjects(const Notification& notification,
        const QList<ManagedObjectID>& updatedUnregistered, QList<ManagedObject*>& related);
    // The candidates that leave, stay or arrive, applied as one change.
    void placeChanged(const QList<ManagedObject*>& candidates, QSet<ManagedObject*> removed);
    // The objects of the fetched entity among `inserted` (IDs of objects
    // another context inserted, merged here) that this context held no
    // values for, loaded together; IDs naming no row are left out.
    QList<ManagedObject*> loadMergedInsertions(const QList<ManagedObjectID>& inserted);
    // compare, noting the faults it read (listed objects the placing of a
    // change compares with): they are faults again once the change is placed.
    int compareWithListed(ManagedObject* a, ManagedObject* b);
    // The objects of the fetched entity a related object's change can move,
    // into `candidates`; false when they cannot be found (fetch again).
    bool addObjectsReachingChanges(const QList<ManagedObject*>& related, QSet<ManagedObject*>& candidates) const;
    void applyIncrementally(
        const QSet<ManagedObject*>& removed, const QList<ManagedObject*>& staying, const QList<ManagedObject*>& added);
    QSet<ManagedObject*> objectsThatMove(const QList<ManagedObject*>& ordered, const QSet<ManagedObject*>& removed,
        const QSet<ManagedObject*>& stayingSet, const QHash<ManagedObject*, Location>& oldLocations) const;
    void placeInSections(QList<ManagedObject*> placing);
    void refetchAndCompare(const QSet<ManagedObject*>& updated);
    static QList<QList<ManagedObject*>> objectsOf(const QList<Section>& sections);
    // `oldObjects`: each old section's objects before the change.
    void report(const QList<Section>& oldSections, const QList<QList<ManagedObject*>>& oldObjects,
        const QHash<ManagedObject*, Location>& oldLocations, const QHash<ManagedObject*, Location>& newLocations,
        const QList<ManagedObject*>& deleted, const QList<ManagedObject*>& moved, const QList<ManagedObject*>& updated,
        const QList<ManagedObject*>& inserted);

    FetchRequest m_request;
    ManagedObjectContext* m_context;
    QString m_sectionNameKeyPath;
    QString m_cacheName;
    const EntityDescription* m_entity = nullptr;
    FetchedResultsControllerDelegate* m_delegate = nullptr;
    bool m_performed = false;
    QList<Section> m_sections;
    // The section of each listed object, kept in step with every change
    // once built (at the first change after a fetch).
    QHash<ManagedObject*, FetchedResultsSectionInfo*> m_sectionOf;
    bool m_membersIndexed = false;
    // The listed objects by ID, built on first need; an object saved since
    // it was listed is still under its temporary ID until the next rebuild.
    QHash<ManagedObjectID, ManagedObject*> m_byID;
    bool m_byIDValid = false;
    mutable QHash<ManagedObject*, Location> m_locations;
    mutable bool m_locationsValid = false;
    ObserverToken m_observer;
    Statistics m_statistics;
    QList<ManagedObject*> m_faultsReadToPlace;
    qsizetype m_firstRowsToRead = 0;
    // The rows read first while the rest is still to read.
    std::shared_ptr<FetchedRows> m_firstRows;
};

} // namespace platform
