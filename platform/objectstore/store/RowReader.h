#pragma once
// Reads rows of one store for contexts: fetches by RowFetch, batched
// faulting by object ID, and the members of to-many relationships.
//
// A RowReader works on a connection its caller has locked and must not
// outlive the call it serves.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/store/RowFetch.h"
#include "platform/objectstore/store/RowSnapshot.h"

#include <QHash>
#include <QList>
#include <QVariantList>

#include <memory>
#include <optional>

namespace platform {

class PersistentStore;
class RowCache;
class StoreConnection;
class SQLiteStatement;
class EntityDescription;
class RelationshipDescription;

class PLATFORM_OBJECTSTORE_EXPORT RowReader {
public:
    RowReader(PersistentStore& store, StoreConnection& connection)
        : m_store(store)
        , m_connection(connection)
    {
    }

    // Rows `cache` holds at the version read are taken from it instead of
    // being decoded again; the caller vouches that the cache is current
    // for this connection's view of the store.
    void reuseRowsFrom(const RowCache* cache) { m_reuse = cache; }
    // How many rows came from that cache.
    qint64 reusedRowCount() const { return m_reusedRowCount; }
    // The data version (StoreConnection) of the view the first snapshot
    // was read from; later statements of the same call read views at least
    // as new. None before a snapshot is read.
    std::optional<qint64> dataVersionRead() const { return m_dataVersionRead; }

    // The entity's tree, predicate, sorting, offset and limit run in SQL.
    QMResult<FetchResult> fetch(const RowFetch& spec);

    // The rows of `ids` that exist, in the order given (one query per
    // table for all IDs of it). An ID whose row is missing or of another
    // entity is left out.
    QMResult<QList<RowSnapshot>> rowsForObjectIDs(const QList<ManagedObjectID>& ids);

    // The members of `source`'s to-many `relationship`, in the relationship's
    // order when it is ordered, else by primary key.
    QMResult<QList<ManagedObjectID>> destinationObjectIDs(const ManagedObjectID& source, const QString& relationship);
    // The members of `relationship` of each of `sources`, all of one entity,
    // in one query: by the source's primary key, each list as
    // destinationObjectIDs gives it. Sources without members are left out.
    QMResult<QHash<qint64, QList<ManagedObjectID>>> destinationObjectIDsOfSources(
        const QList<ManagedObjectID>& sources, const QString& relationship);

    // A permanent ID of this store from a Z_PK and Z_ENT read from `entity`'s
    // tree; Z_ENT is ignored for trees of one entity.
    ManagedObjectID objectID(const EntityDescription* entityInTree, qint64 pk, const QVariant& zEnt) const;

    // Which columns a snapshot query selects and what each one holds.
    struct Layout;

private:
    struct Selection {
        QStringList columns;
        QVariantList parameters;
    };
    Selection snapshotColumns(const EntityDescription* entity) const;
    // `entity`'s table layout, built once per store.
    std::shared_ptr<const Layout> layoutFor(const EntityDescription* entity) const;
    // The concrete entity of a row of `entityInTree`'s table; null for an
    // unknown entity number.
    const EntityDescription* concreteEntity(const EntityDescription* entityInTree, qint64 zEnt) const;
    QMResult<RowSnapshot> decodeSnapshot(
        const EntityDescription* entity, const Layout& layout, const SQLiteStatement& row) const;
    // Appends the snapshots `sql` selects (Layout::columns) to `into`.
    QMStatus readSnapshots(const EntityDescription* entity, const Layout& layout, const QString& sql,
        const QVariantList& parameters, QList<RowSnapshot>& into) const;
    // The to-many `relationshipName` of `entityName`, or the error that it is none.
    QMResult<const RelationshipDescription*> toManyRelationship(
        const QString& entityName, const QString& relationshipName) const;
    // The query of a to-many relationship's members: Z_PK and Z_ENT of each
    // member, then its source's primary key, in source and member order;
    // `sourceTest` follows the source column in the WHERE clause.
    QString destinationSQL(const RelationshipDescription* relationship, const QString& sourceTest) const;
    // The WHERE clause of `spec`'s rows (empty when every row counts) and
    // its ORDER BY and LIMIT; their parameters are appended to `parameters`.
    QMResult<QString> whereClause(
        const RowFetch& spec, const EntityDescription* entity, QVariantList& parameters) const;
    QMResult<QString> orderAndLimit(
        const RowFetch& spec, const EntityDescription* entity, QVariantList& parameters) const;
    // A fetch's table (as t0) and the clauses around its select list.
    struct Query {
        QString table;
        QString where;
        QString tail;
        QVariantList parameters;
    };
    struct IDRuns;
    // " INDEXED BY <index>" for a fetch read in its sort order
    // (RowFetch::readsInSortOrder), else empty.
    QString indexedBy(const RowFetch& spec, const EntityDescription* entity) const;
    QMResult<FetchResult> fetchCount(const RowFetch& spec, const Query& query);
    QMResult<FetchResult> fetchObjectIDs(const RowFetch& spec, const EntityDescription* entity, const Query& query);
    QMResult<FetchResult> fetchSnapshots(const RowFetch& spec, const EntityDescription* entity, const Query& query);
    QMResult<FetchResult> fetchDictionaries(const RowFetch& spec, const EntityDescription* entity, const QString& where,
        QVariantList parameters, const QString& tail);

    PersistentStore& m_store;
    StoreConnection& m_connection;
    // A to-one destination as a snapshot value, shared by every row of this
    // read that names the same object rather than made again for each.
    QVariant destinationValue(const EntityDescription* target, qint64 pk) const;

    const RowCache* m_reuse = nullptr;
    mutable qint64 m_reusedRowCount = 0;
    mutable std::optional<qint64> m_dataVersionRead;
    mutable QHash<QPair<const EntityDescription*, qint64>, QVariant> m_destinations;
};

// A JSON array of integers, for `IN (SELECT value FROM json_each(?N))`:
// one cached statement serves any number of keys.
PLATFORM_OBJECTSTORE_EXPORT QString keyListParameter(const QList<qint64>& keys);

} // namespace platform
