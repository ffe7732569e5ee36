// A store's writes: permanent IDs, cleared references, and batch updates and deletes, each in one
// transaction.
#include "platform/objectstore/store/RowWriter.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/HistoryRecorder.h"
#include "platform/objectstore/sql/PredicateCompiler.h"
#include "platform/objectstore/sql/ValueCodec.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/RowReader.h"
#include "platform/objectstore/store/RowWriterSupport.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/objectstore/value/Values.h"

#include <QSet>

#include <optional>
#include <unordered_map>

namespace platform {

using rowwriter::invalidSave;
using rowwriter::q;

// Turns lists of temporary IDs into permanent ones and applies batch updates and deletes to one
// store through SQL. Each batch call resolves its predicate to object IDs first, then hands the
// same fixed key list to the history notes and to the statement that changes the rows. History is
// written before the commit, so both stand or fall together, and it is announced only after the
// commit. Key allocation and reference removal open no transaction of their own, because saves run
// them as steps of a larger one.
RowWriter::RowWriter(PersistentStore& store, StoreConnection& writer)
    : m_store(store)
    , m_connection(writer)
{
}

QMResult<QList<ManagedObjectID>> RowWriter::obtainPermanentIDs(const QList<ManagedObjectID>& ids)
{
    WriteTransaction transaction(m_connection);
    if (QMStatus s = transaction.begin(); !s)
        return s.error();
    QMResult<QList<ManagedObjectID>> out = allocatePermanentIDs(ids);
    if (!out)
        return out.error();
    // The new IDs leave this method only once the counter update is committed; otherwise a later
    // call could hand out the same keys again.
    if (QMStatus s = transaction.commit(); !s)
        return s.error();
    return out;
}

// The result matches `ids` index by index, and a save relies on that to pair temporary with
// permanent IDs. A temporary ID given twice gets two different keys, which is why a save rejects
// duplicates before calling.
QMResult<QList<ManagedObjectID>> RowWriter::allocatePermanentIDs(const QList<ManagedObjectID>& ids)
{
    const ManagedObjectModel& model = m_store.mapping().model();
    // Entities sharing a table share its key counter: one counter update
    // per root entity, keys handed out in the order the IDs are given.
    QHash<const EntityDescription*, QList<qsizetype>> byRoot;
    // The roots are kept in order of first appearance, since iterating the hash would visit them
    // in no particular order.
    QList<const EntityDescription*> roots;
    // Runs parallel to `ids`; entries of IDs that are already permanent stay null and are not read
    // later, as their indexes enter no group.
    QList<const EntityDescription*> entities(ids.size(), nullptr);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const ManagedObjectID& id = ids.at(i);
        if (!id.isTemporaryID())
            continue;
        const EntityDescription* entity = model.entityNamed(id.entityName());
        if (!entity || entity->isAbstract())
            return invalidSave(QStringLiteral("no concrete entity named \"%1\"").arg(id.entityName()), id.entityName());
        entities[i] = entity;
        const EntityDescription* root = entity->rootEntity();
        if (!byRoot.contains(root))
            roots.append(root);
        byRoot[root].append(i);
    }
    QList<ManagedObjectID> out = ids;
    for (const EntityDescription* root : roots) {
        const QList<qsizetype>& indexes = byRoot.value(root);
        QMResult<qint64> first = m_store.allocatePrimaryKeys(root, indexes.size());
        if (!first)
            return first.error();
        for (qsizetype n = 0; n < indexes.size(); ++n) {
            const qsizetype i = indexes.at(n);
            // The keys of one root form a run from `first`. With temporary IDs of one root at
            // positions 0 and 2, a permanent one at 1 and a first key of 41, position 0 gets 41,
            // position 2 gets 42 and position 1 is unchanged.
            out[i] = ManagedObjectID::permanent(entities.at(i)->name(), *first + n, m_store.identifier());
        }
    }
    return out;
}

// Both callers delete the rows beforehand. A deleted row that pointed at another deleted row is
// then already gone, so the UPDATE below reaches surviving rows only, and only those get a new
// version and a history note.
QMStatus RowWriter::removeReferences(
    const EntityDescription* entity, const QList<qint64>& keys, HistoryRecorder& history)
{
    const SchemaMapping& mapping = m_store.mapping();
    const QString list = keyListParameter(keys);
    QSet<QString> done;
    for (const EntityDescription* e : mapping.model().entities()) {
        // Walking own relationships visits an inherited one once, at the entity that declares it;
        // the isKindOfEntity tests then match it for deleted rows of subentities too.
        for (const RelationshipDescription& r : e->ownRelationships()) {
            const bool fromDeleted = entity->isKindOfEntity(r.entity());
            const bool toDeleted = entity->isKindOfEntity(r.destinationEntity());
            if (!fromDeleted && !toDeleted)
                continue;
            QStringList statements;
            if (r.isToMany()) {
                const SchemaMapping::ToManyStorage storage = mapping.toManyStorage(&r);
                // Any other storage keeps the key in a column of the member's row, so there is no
                // join row to delete.
                if (storage.kind != SchemaMapping::ToManyStorage::JoinTable)
                    continue;
                if (fromDeleted)
                    statements.append(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT value FROM json_each(?1))")
                                          .arg(q(storage.table), q(storage.sourceColumn)));
                if (toDeleted)
                    statements.append(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT value FROM json_each(?1))")
                                          .arg(q(storage.table), q(storage.memberColumn)));
            } else if (toDeleted) {
                // A to-one still pointing at a deleted row: cleared, and the
                // row's version raised so contexts holding it see the change.
                statements.append(QStringLiteral("UPDATE %1 SET %2 = NULL, Z_OPT = Z_OPT + 1 "
                                                 "WHERE %2 IN (SELECT value FROM json_each(?1)) RETURNING Z_ENT, Z_PK")
                                      .arg(q(mapping.tableName(r.entity())), q(mapping.columnName(&r))));
            }
            for (const QString& sql : statements) {
                // The key list is the same throughout the call, so equal SQL text means equal
                // work, and a second run would find nothing left to change.
                if (done.contains(sql))
                    continue;
                done.insert(sql);
                QMResult<QList<QVariantList>> changed = m_connection.query(sql, { list });
                if (!changed)
                    return changed.error();
                // Only the UPDATE has a RETURNING clause, so join table deletions yield no rows
                // here and note nothing. The column order, Z_ENT then Z_PK, is what the reads
                // below expect.
                for (const QVariantList& row : *changed)
                    history.note(static_cast<int>(row.at(0).toLongLong()), row.at(1).toLongLong(),
                        PersistentHistoryChangeType::Update, { r.name() });
            }
        }
    }
    return {};
}

// Reads on the writer connection inside the caller's transaction, so the rows found are those the
// following statement changes. The IDs carry concrete entity names, which the history notes need
// when subentities are included.
QMResult<QList<ManagedObjectID>> RowWriter::matchingRows(
    const EntityDescription* entity, bool includesSubentities, const std::optional<Predicate>& predicate)
{
    RowFetch spec;
    spec.entityName = entity->name();
    spec.includesSubentities = includesSubentities;
    spec.predicate = predicate;
    spec.resultType = FetchResultType::ObjectIDs;
    RowReader reader(m_store, m_connection);
    QMResult<FetchResult> fetched = reader.fetch(spec);
    if (!fetched)
        return fetched.error();
    return fetched->objectIDs;
}

QMResult<BatchResult> RowWriter::executeBatchUpdate(const BatchUpdateRequest& request)
{
    const SchemaMapping& mapping = m_store.mapping();
    const EntityDescription* entity = mapping.model().entityNamed(request.entityName);
    if (!entity)
        return invalidSave(QStringLiteral("no entity named \"%1\"").arg(request.entityName), request.entityName);
    QStringList assignments { QStringLiteral("Z_OPT = Z_OPT + 1") };
    QVariantList values;
    // All names and values are checked and encoded before the transaction begins, so a bad request
    // fails without starting a write. Relationships are refused here, to-one included, because
    // only attributes are looked up.
    for (auto it = request.propertiesToUpdate.begin(); it != request.propertiesToUpdate.end(); ++it) {
        const AttributeDescription* a = entity->attributeNamed(it.key());
        if (!a || a->isTransient())
            return invalidSave(
                QStringLiteral("\"%1\" is not a stored attribute of %2").arg(it.key(), entity->name()), entity->name());
        QMResult<QVariant> stored = storageValueForAttribute(it.value(), *a);
        if (!stored)
            return stored.error();
        values.append(*stored);
        // ?1 is reserved for the key list, so the value just appended as number 1 is bound as ?2,
        // the next as ?3.
        assignments.append(QStringLiteral("%1 = ?%2").arg(q(mapping.columnName(a))).arg(values.size() + 1));
    }
    WriteTransaction transaction(m_connection);
    if (QMStatus s = transaction.begin(); !s)
        return s.error();
    HistoryRecorder history(m_store, m_connection);
    QMResult<QList<ManagedObjectID>> rows = matchingRows(entity, request.includesSubentities, request.predicate);
    if (!rows)
        return rows.error();
    QList<qint64> keys;
    const QStringList updatedKeys = request.propertiesToUpdate.keys();
    for (const ManagedObjectID& id : *rows) {
        keys.append(id.primaryKey());
        history.note(mapping.entityNumber(mapping.model().entityNamed(id.entityName())), id.primaryKey(),
            PersistentHistoryChangeType::Update, updatedKeys);
    }
    // Z_PK alone picks the rows, because entities sharing a table draw their keys from one
    // counter. Testing the keys instead of the predicate also keeps the set fixed while columns
    // the predicate reads are being changed.
    QMResult<qint64> changed
        = m_connection.run(QStringLiteral("UPDATE %1 SET %2 WHERE Z_PK IN (SELECT value FROM json_each(?1))")
                               .arg(q(mapping.tableName(entity)), assignments.join(QStringLiteral(", "))),
            QVariantList { keyListParameter(keys) } + values);
    if (!changed)
        return changed.error();
    if (QMResult<std::optional<PersistentHistoryToken>> token = history.write({}); !token)
        return token.error();
    if (QMStatus s = transaction.commit(); !s)
        return s.error();
    history.announce();
    BatchResult result;
    result.count = *changed;
    if (request.returnsObjectIDs)
        result.objectIDs = *rows;
    return result;
}

QMResult<BatchResult> RowWriter::executeBatchDelete(const BatchDeleteRequest& request)
{
    const SchemaMapping& mapping = m_store.mapping();
    const EntityDescription* entity = mapping.model().entityNamed(request.entityName);
    if (!entity)
        return invalidSave(QStringLiteral("no entity named \"%1\"").arg(request.entityName), request.entityName);
    WriteTransaction transaction(m_connection);
    if (QMStatus s = transaction.begin(); !s)
        return s.error();
    HistoryRecorder history(m_store, m_connection);
    QMResult<QList<ManagedObjectID>> rows = matchingRows(entity, request.includesSubentities, request.predicate);
    if (!rows)
        return rows.error();
    // References are removed per concrete entity: each has its own relationships.
    QHash<const EntityDescription*, QList<qint64>> byEntity;
    QList<qint64> keys;
    for (const ManagedObjectID& id : *rows) {
        const EntityDescription* concrete = mapping.model().entityNamed(id.entityName());
        byEntity[concrete].append(id.primaryKey());
        keys.append(id.primaryKey());
        history.note(mapping.entityNumber(concrete), id.primaryKey(), PersistentHistoryChangeType::Delete);
    }
    // The values kept for the history are read from the rows themselves, so this has to come
    // before the DELETE.
    for (auto it = byEntity.cbegin(); it != byEntity.cend(); ++it) {
        if (QMStatus s = history.keepDeletedValues(it.key(), it.value()); !s)
            return s.error();
    }
    QMResult<qint64> changed
        = m_connection.run(QStringLiteral("DELETE FROM %1 WHERE Z_PK IN (SELECT value FROM json_each(?1))")
                               .arg(q(mapping.tableName(entity))),
            { keyListParameter(keys) });
    if (!changed)
        return changed.error();
    // This must precede writing the history, since it adds update notes for the rows whose
    // references it clears.
    for (auto it = byEntity.begin(); it != byEntity.end(); ++it) {
        if (QMStatus s = removeReferences(it.key(), it.value(), history); !s)
            return s.error();
    }
    if (QMResult<std::optional<PersistentHistoryToken>> token = history.write({}); !token)
        return token.error();
    if (QMStatus s = transaction.commit(); !s)
        return s.error();
    history.announce();
    BatchResult result;
    // Counts the deleted rows only, not the join rows removed or the references cleared with them.
    result.count = *changed;
    if (request.returnsObjectIDs)
        result.objectIDs = *rows;
    return result;
}

} // namespace platform
