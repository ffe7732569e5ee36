#include "platform/objectstore/store/RowWriter.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/HistoryRecorder.h"
#include "platform/objectstore/sql/PredicateCompiler.h"
#include "platform/objectstore/sql/ValueCodec.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/RowReader.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/objectstore/value/Values.h"

#include <QSet>

#include <optional>
#include <unordered_map>

namespace platform {

namespace {

QString q(const QString& identifier)
{
    return SchemaMapping::quoted(identifier);
}

QMError invalidSave(const QString& message, const QString& entity = {})
{
    return objectStoreError(ValueConversionError, message, entity);
}

// The statements that remove, add and order one member of a to-many
// relationship; ?1 is the source's key, ?2 the member's, ?3 the position.
struct ToManyStatements {
    QString remove;
    QString add;
    QString order; // empty for unordered relationships

    static ToManyStatements of(const SchemaMapping::ToManyStorage& storage)
    {
        ToManyStatements s;
        if (storage.kind == SchemaMapping::ToManyStorage::JoinTable) {
            s.remove = QStringLiteral("DELETE FROM %1 WHERE %2 = ?1 AND %3 = ?2")
                           .arg(q(storage.table), q(storage.sourceColumn), q(storage.memberColumn));
            s.add = QStringLiteral("INSERT OR IGNORE INTO %1 (%2, %3) VALUES (?1, ?2)")
                        .arg(q(storage.table), q(storage.sourceColumn), q(storage.memberColumn));
            if (!storage.orderColumn.isEmpty())
                s.order = QStringLiteral("UPDATE %1 SET %2 = ?3 WHERE %3 = ?1 AND %4 = ?2")
                              .arg(q(storage.table), q(storage.orderColumn), q(storage.sourceColumn),
                                   q(storage.memberColumn));
        } else {
            // The member's row holds the key: its version rises whenever
            // the key changes, so caches elsewhere read the row again, but
            // not when its own update in this save already set the key.
            s.remove = QStringLiteral("UPDATE %1 SET %2 = NULL, Z_OPT = Z_OPT + 1 WHERE Z_PK = ?2 AND %2 = ?1 "
                                      "RETURNING Z_OPT")
                           .arg(q(storage.table), q(storage.foreignKeyColumn));
            s.add = QStringLiteral("UPDATE %1 SET %2 = ?1, Z_OPT = Z_OPT + 1 WHERE Z_PK = ?2 AND %2 IS NOT ?1 "
                                   "RETURNING Z_OPT")
                        .arg(q(storage.table), q(storage.foreignKeyColumn));
            if (!storage.orderColumn.isEmpty())
                s.order = QStringLiteral("UPDATE %1 SET %2 = ?3 WHERE Z_PK = ?2 AND %3 = ?1")
                              .arg(q(storage.table), q(storage.orderColumn), q(storage.foreignKeyColumn));
        }
        return s;
    }
};

// Where one slot of a row's key layout is stored: an attribute's or a to-one
// relationship's column; no column for a transient attribute or a key that
// is neither (an error when a row holds a value for it).
struct SlotColumn {
    const AttributeDescription* attribute = nullptr;
    const RelationshipDescription* relationship = nullptr;
    QString column;
    bool stored = false;
};

// A cached statement borrowed on first use and kept for the rest of one
// save, so rows written by the thousand do not look their statement up
// again each time.
class HeldStatement {
public:
    HeldStatement(StatementCache& cache, QString sql) : m_cache(cache), m_sql(std::move(sql)) {}

    // Another statement from now on; the one held so far goes back.
    void replace(QString sql)
    {
        m_lease.reset();
        m_sql = std::move(sql);
    }

    // The statement, reset and ready to bind.
    QMResult<SQLiteStatement*> statement()
    {
        if (!m_lease) {
            QMResult<StatementLease> borrowed = m_cache.borrow(m_sql);
            if (!borrowed)
                return borrowed.error();
            m_lease.emplace(std::move(*borrowed));
        } else if (QMStatus s = (*m_lease)->reset(); !s) {
            return s.error();
        }
        return &**m_lease;
    }

    // Binds `parameters` from ?1 on and steps to the end; the first
    // column of the first row returned, if any.
    QMResult<std::optional<qint64>> runWithIntegers(std::initializer_list<qint64> parameters)
    {
        QMResult<SQLiteStatement*> statement = this->statement();
        if (!statement)
            return statement.error();
        if (QMStatus s = (*statement)->bindIntegers(parameters); !s)
            return s.error();
        std::optional<qint64> first;
        for (;;) {
            QMResult<bool> row = (*statement)->step();
            if (!row)
                return row.error();
            if (!*row)
                return first;
            if (!first && (*statement)->columnCount() > 0)
                first = (*statement)->columnInt64(0);
        }
    }

private:
    StatementCache& m_cache;
    QString m_sql;
    std::optional<StatementLease> m_lease;
};

// The held statements of one to-many relationship `r`, and the changed
// keys its changes note on the source and on each member.
struct HeldToManyStatements {
    HeldToManyStatements(StatementCache& cache, const ToManyStatements& sql, const RelationshipDescription* r)
        : remove(cache, sql.remove), add(cache, sql.add), order(cache, sql.order), ordered(!sql.order.isEmpty()),
          keys{r->name()},
          inverseKeys(r->inverseRelationship() ? QStringList{r->inverseRelationship()->name()} : QStringList())
    {
    }
    HeldStatement remove;
    HeldStatement add;
    HeldStatement order;
    bool ordered;
    QStringList keys;
    QStringList inverseKeys;
};

} // namespace

RowWriter::RowWriter(PersistentStore& store, StoreConnection& writer) : m_store(store), m_connection(writer) {}

QMResult<QList<ManagedObjectID>> RowWriter::obtainPermanentIDs(const QList<ManagedObjectID>& ids)
{
    WriteTransaction transaction(m_connection);
    if (QMStatus s = transaction.begin(); !s)
        return s.error();
    QMResult<QList<ManagedObjectID>> out = allocatePermanentIDs(ids);
    if (!out)
        return out.error();
    if (QMStatus s = transaction.commit(); !s)
        return s.error();
    return out;
}

QMResult<QList<ManagedObjectID>> RowWriter::allocatePermanentIDs(const QList<ManagedObjectID>& ids)
{
    const ManagedObjectModel& model = m_store.mapping().model();
    // Entities sharing a table share its key counter: one counter update
    // per root entity, keys handed out in the order the IDs are given.
    QHash<const EntityDescription*, QList<qsizetype>> byRoot;
    QList<const EntityDescription*> roots;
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
            out[i] = ManagedObjectID::permanent(entities.at(i)->name(), *first + n, m_store.identifier());
        }
    }
    return out;
}

QMResult<SaveResult> RowWriter::executeSave(const SaveRequest& request)
{
    const SchemaMapping& mapping = m_store.mapping();
    const ManagedObjectModel& model = mapping.model();
    const QString storeID = m_store.identifier();
    WriteTransaction transaction(m_connection);
    if (QMStatus s = transaction.begin(); !s)
        return s.error();
    HistoryRecorder history(m_store, m_connection);

    // IDs of one save mostly name a few entities, by shared name texts: the
    // last entity found answers without a look-up.
    QString lastEntityName;
    const EntityDescription* lastNamedEntity = nullptr;
    const auto entityNamed = [&](const QString& name) -> const EntityDescription* {
        if (lastNamedEntity && (name.isSharedWith(lastEntityName) || name == lastEntityName))
            return lastNamedEntity;
        const EntityDescription* e = model.entityNamed(name);
        if (e) {
            lastEntityName = name;
            lastNamedEntity = e;
        }
        return e;
    };
    const auto entityOf = [&](const ManagedObjectID& id) -> const EntityDescription* {
        const EntityDescription* e = entityNamed(id.entityName());
        if (!e || (!id.storeIdentifier().isEmpty() && id.storeIdentifier() != storeID))
            return nullptr;
        return e;
    };

    // Optimistic locking: every update and delete must find the version it
    // expects. The rows of each entity are read in one statement.
    QList<ManagedObjectID> conflicts;
    QHash<const EntityDescription*, QList<qint64>> checkedKeys;
    const auto checked = [&](const ManagedObjectID& id) -> QMStatus {
        const EntityDescription* entity = entityOf(id);
        if (!entity || id.isTemporaryID())
            return invalidSave(QStringLiteral("%1 is not a saved object of this store").arg(id.description()),
                               id.entityName());
        checkedKeys[entity].append(id.primaryKey());
        return {};
    };
    for (const RowUpdate& u : request.updated) {
        if (QMStatus s = checked(u.objectID); !s)
            return s.error();
    }
    for (const RowDeletion& d : request.deleted) {
        if (QMStatus s = checked(d.objectID); !s)
            return s.error();
    }
    // (entity, key) -> the row's Z_OPT, for rows that are of that entity.
    QHash<std::pair<const EntityDescription*, qint64>, qint64> storedVersions;
    for (auto it = checkedKeys.cbegin(); it != checkedKeys.cend(); ++it) {
        const EntityDescription* entity = it.key();
        const qint64 entityNumber = mapping.entityNumber(entity);
        storedVersions.reserve(storedVersions.size() + it.value().size());
        QMStatus read = m_connection.forEachRow(
            QStringLiteral("SELECT Z_PK, Z_OPT, Z_ENT FROM %1 WHERE Z_PK IN (SELECT value FROM json_each(?1))")
                .arg(q(mapping.tableName(entity))),
            {keyListParameter(it.value())}, [&](const SQLiteStatement& row) -> QMStatus {
                if (row.columnInt64(2) == entityNumber)
                    storedVersions.insert({entity, row.columnInt64(0)}, row.columnInt64(1));
                return {};
            });
        if (!read)
            return read.error();
    }
    const auto check = [&](const ManagedObjectID& id, qint64 expected) {
        const auto found = storedVersions.constFind({entityOf(id), id.primaryKey()});
        if (found == storedVersions.constEnd() || *found != expected)
            conflicts.append(id);
    };
    for (const RowUpdate& u : request.updated)
        check(u.objectID, u.expectedVersion);
    for (const RowDeletion& d : request.deleted)
        check(d.objectID, d.expectedVersion);
    if (!conflicts.isEmpty()) {
        RowReader reader(m_store, m_connection);
        QMResult<QList<RowSnapshot>> current = reader.rowsForObjectIDs(conflicts);
        if (!current)
            return current.error();
        QVariantList ids;
        QVariantList snapshots;
        for (const ManagedObjectID& id : conflicts) {
            ids.append(QVariant::fromValue(id));
            QVariant snapshot;
            for (const RowSnapshot& row : *current) {
                if (row.objectID.entityName() == id.entityName() && row.objectID.primaryKey() == id.primaryKey())
                    snapshot = QVariant::fromValue(row);
            }
            snapshots.append(snapshot);
        }
        QMError error = persistentStoreError(
            NSManagedObjectMergeError,
            QStringLiteral("%1 object(s) changed in the store since they were read.").arg(conflicts.size()));
        error.userInfo().insert(ConflictingObjectIDsKey, ids);
        error.userInfo().insert(ConflictingSnapshotsKey, snapshots);
        return error;
    }

    // Primary keys for the new rows.
    SaveResult result;
    QList<ManagedObjectID> temporary;
    for (const RowSnapshot& row : request.inserted) {
        const EntityDescription* entity = entityOf(row.objectID);
        if (!entity || entity->isAbstract())
            return invalidSave(QStringLiteral("%1 cannot be inserted into this store").arg(row.objectID.description()),
                               row.objectID.entityName());
        if (row.objectID.isTemporaryID()) {
            if (result.permanentIDs.contains(row.objectID))
                return invalidSave(QStringLiteral("%1 is inserted more than once").arg(row.objectID.description()),
                                   row.objectID.entityName());
            result.permanentIDs.insert(row.objectID, ManagedObjectID());
            temporary.append(row.objectID);
        }
    }
    QMResult<QList<ManagedObjectID>> permanent = allocatePermanentIDs(temporary);
    if (!permanent)
        return permanent.error();
    for (qsizetype i = 0; i < temporary.size(); ++i)
        result.permanentIDs.insert(temporary.at(i), permanent->at(i));
    const auto resolved = [&](const ManagedObjectID& id) -> ManagedObjectID {
        if (id.isTemporaryID())
            return result.permanentIDs.value(id);
        if (id.storeIdentifier() == storeID)
            return id;
        return ManagedObjectID::permanent(id.entityName(), id.primaryKey(), storeID);
    };

    // The primary key a to-one value of `entity` refers to, 0 for none.
    const auto destinationKey = [&](const EntityDescription* entity, const RelationshipDescription* r,
                                    const QVariant& value) -> QMResult<qint64> {
        if (isNullValue(value))
            return qint64(0);
        const ManagedObjectID destination = resolved(value.value<ManagedObjectID>());
        const EntityDescription* destinationEntity = entityOf(destination);
        if (!destination.isValid() || !destinationEntity || !destinationEntity->isKindOfEntity(r->destinationEntity()))
            return invalidSave(QStringLiteral("\"%1\" of %2 cannot refer to %3")
                                   .arg(r->name(), entity->name(), value.value<ManagedObjectID>().description()),
                               entity->name());
        return destination.primaryKey();
    };

    // Column and storage value of one property of `entity`.
    const auto columnValue = [&](const EntityDescription* entity, const QString& key,
                                 const QVariant& value) -> QMResult<std::pair<QString, QVariant>> {
        if (const AttributeDescription* a = entity->attributeNamed(key)) {
            if (a->isTransient())
                return std::pair<QString, QVariant>();
            QMResult<QVariant> stored = storageValueForAttribute(value, *a);
            if (!stored)
                return stored.error();
            return std::pair<QString, QVariant>(mapping.columnName(a), *stored);
        }
        const RelationshipDescription* r = entity->relationshipNamed(key);
        if (!r || r->isToMany())
            return invalidSave(QStringLiteral("\"%1\" is not a stored attribute or to-one relationship of %2")
                                   .arg(key, entity->name()),
                               entity->name());
        QMResult<qint64> destination = destinationKey(entity, r, value);
        if (!destination)
            return destination.error();
        return std::pair<QString, QVariant>(mapping.columnName(r),
                                            *destination > 0 ? QVariant(*destination) : QVariant());
    };

    // Rows of one entity share a key layout and nearly always set the same
    // columns: each layout slot's column is resolved once per save, and the
    // statement text is rebuilt only when the entity or its columns change.
    QHash<std::pair<const EntityDescription*, const PropertyKeys*>, QList<SlotColumn>> slotColumns;
    // Slot numbers name columns only within their layout: the statement
    // is kept while the entity, the layout and the slots set stay the same.
    const EntityDescription* lastEntity = nullptr;
    const PropertyKeys* lastLayout = nullptr;
    QList<qsizetype> lastStoredSlots;
    QString insertSQL;
    HeldStatement insertStatement(m_connection.statements(), {});
    QList<qsizetype> storedSlots;
    for (const RowSnapshot& row : request.inserted) {
        const ManagedObjectID id = resolved(row.objectID);
        const EntityDescription* entity = entityOf(id);
        const std::shared_ptr<const PropertyKeys>& layout = row.values.propertyKeys();
        const qsizetype slotCount = layout ? layout->size() : 0;
        auto plan = slotColumns.constFind({entity, layout.get()});
        if (plan == slotColumns.constEnd()) {
            QList<SlotColumn> columns(slotCount);
            for (qsizetype slot = 0; slot < slotCount; ++slot) {
                SlotColumn& column = columns[slot];
                if (const AttributeDescription* a = entity->attributeNamed(layout->at(slot))) {
                    column.stored = true;
                    if (!a->isTransient()) {
                        column.attribute = a;
                        column.column = mapping.columnName(a);
                    }
                } else if (const RelationshipDescription* r = entity->relationshipNamed(layout->at(slot));
                           r && !r->isToMany()) {
                    column.stored = true;
                    column.relationship = r;
                    column.column = mapping.columnName(r);
                }
            }
            plan = slotColumns.insert({entity, layout.get()}, columns);
        }
        storedSlots.clear();
        for (qsizetype slot = 0; slot < slotCount; ++slot) {
            if (!row.values.isPresentAt(slot))
                continue;
            const SlotColumn& column = plan->at(slot);
            if (!column.stored)
                return invalidSave(QStringLiteral("\"%1\" is not a stored attribute or to-one relationship of %2")
                                       .arg(layout->at(slot), entity->name()),
                                   entity->name());
            if (!column.column.isEmpty())
                storedSlots.append(slot);
        }
        if (entity != lastEntity || layout.get() != lastLayout || storedSlots != lastStoredSlots) {
            QStringList quoted{QStringLiteral("Z_PK"), QStringLiteral("Z_ENT"), QStringLiteral("Z_OPT")};
            QStringList placeholders{QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("?3")};
            for (const qsizetype slot : std::as_const(storedSlots)) {
                quoted.append(q(plan->at(slot).column));
                placeholders.append(QStringLiteral("?%1").arg(placeholders.size() + 1));
            }
            insertSQL = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(q(mapping.tableName(entity)), quoted.join(QStringLiteral(", ")),
                                 placeholders.join(QStringLiteral(", ")));
            lastEntity = entity;
            lastLayout = layout.get();
            lastStoredSlots = storedSlots;
            insertStatement.replace(insertSQL);
        }
        QMResult<SQLiteStatement*> statement = insertStatement.statement();
        if (!statement)
            return statement.error();
        SQLiteStatement& insert = **statement;
        QMStatus bound = insert.bindInt64(1, id.primaryKey());
        if (bound)
            bound = insert.bindInt64(2, mapping.entityNumber(entity));
        if (bound)
            bound = insert.bindInt64(3, 1);
        int parameter = 4;
        for (const qsizetype slot : std::as_const(storedSlots)) {
            if (!bound)
                break;
            const SlotColumn& column = plan->at(slot);
            const QVariant value = row.values.valueAt(slot);
            if (column.attribute) {
                QMResult<QVariant> stored = storageValueForAttribute(value, *column.attribute);
                if (!stored)
                    return stored.error();
                bound = insert.bind(parameter++, *stored);
                continue;
            }
            QMResult<qint64> destination = destinationKey(entity, column.relationship, value);
            if (!destination)
                return destination.error();
            bound = *destination > 0 ? insert.bindInt64(parameter++, *destination) : insert.bindNull(parameter++);
        }
        if (!bound)
            return bound.error();
        if (QMResult<bool> stepped = insert.step(); !stepped)
            return stepped.error();
        result.versions.insert(id, 1);
        history.note(mapping.entityNumber(entity), id.primaryKey(), PersistentHistoryChangeType::Insert);
    }

    // Updates of one save mostly set the same columns of one entity: the
    // statement is rebuilt only when the entity or the keys change.
    const EntityDescription* lastUpdatedEntity = nullptr;
    QList<QString> lastUpdatedKeys;
    QList<QString> updatedKeys;
    HeldStatement updateStatement(m_connection.statements(), {});
    for (const RowUpdate& u : request.updated) {
        const EntityDescription* entity = entityOf(u.objectID);
        updatedKeys.clear();
        for (auto it = u.changedValues.cbegin(); it != u.changedValues.cend(); ++it)
            updatedKeys.append(it.key());
        if (entity != lastUpdatedEntity || updatedKeys != lastUpdatedKeys) {
            QStringList assignments{QStringLiteral("Z_OPT = Z_OPT + 1")};
            int parameter = 2;
            for (auto it = u.changedValues.cbegin(); it != u.changedValues.cend(); ++it) {
                QMResult<std::pair<QString, QVariant>> cv = columnValue(entity, it.key(), it.value());
                if (!cv)
                    return cv.error();
                if (!cv->first.isEmpty())
                    assignments.append(QStringLiteral("%1 = ?%2").arg(q(cv->first)).arg(++parameter));
            }
            updateStatement.replace(QStringLiteral("UPDATE %1 SET %2 WHERE Z_PK = ?1 AND Z_OPT = ?2")
                                        .arg(q(mapping.tableName(entity)), assignments.join(QStringLiteral(", "))));
            lastUpdatedEntity = entity;
            lastUpdatedKeys = updatedKeys;
        }
        QMResult<SQLiteStatement*> statement = updateStatement.statement();
        if (!statement)
            return statement.error();
        SQLiteStatement& update = **statement;
        QMStatus bound = update.bindInt64(1, u.objectID.primaryKey());
        if (bound)
            bound = update.bindInt64(2, u.expectedVersion);
        int parameter = 3;
        for (auto it = u.changedValues.cbegin(); bound && it != u.changedValues.cend(); ++it) {
            QMResult<std::pair<QString, QVariant>> cv = columnValue(entity, it.key(), it.value());
            if (!cv)
                return cv.error();
            if (!cv->first.isEmpty())
                bound = update.bind(parameter++, cv->second);
        }
        if (!bound)
            return bound.error();
        if (QMResult<bool> stepped = update.step(); !stepped)
            return stepped.error();
        if (m_connection.changedRows() != 1) // a row updated twice in one request
            return invalidSave(QStringLiteral("%1 is updated more than once").arg(u.objectID.description()),
                               entity->name());
        result.versions.insert(resolved(u.objectID), u.expectedVersion + 1);
        QStringList keys = request.changedToManyKeys.value(u.objectID);
        for (auto it = u.changedValues.begin(); it != u.changedValues.end(); ++it) {
            const AttributeDescription* a = entity->attributeNamed(it.key());
            if (!a || !a->isTransient())
                keys.append(it.key());
        }
        history.note(mapping.entityNumber(entity), u.objectID.primaryKey(), PersistentHistoryChangeType::Update, keys);
    }

    // Built once per relationship: a save of many new objects has a change
    // of the same to-many for each.
    std::unordered_map<const RelationshipDescription*, HeldToManyStatements> toManyStatements;
    for (const RelationshipChange& change : request.relationshipChanges) {
        const ManagedObjectID source = resolved(change.source);
        const EntityDescription* entity = entityOf(source);
        const RelationshipDescription* r = entity ? entity->relationshipNamed(change.relationship) : nullptr;
        if (!source.isValid() || !r || !r->isToMany())
            return invalidSave(QStringLiteral("\"%1\" is not a to-many relationship of %2")
                                   .arg(change.relationship, change.source.description()),
                               change.source.entityName());
        auto cached = toManyStatements.find(r);
        if (cached == toManyStatements.end())
            cached = toManyStatements
                         .try_emplace(r, m_connection.statements(), ToManyStatements::of(mapping.toManyStorage(r)), r)
                         .first;
        HeldToManyStatements& statements = cached->second;
        // Each member is resolved once: checked, and noted when its inverse
        // to-many gained or lost the source.
        const QStringList& inverseKeys = statements.inverseKeys;
        const auto member = [&](const ManagedObjectID& id, bool noted) -> QMResult<qint64> {
            const ManagedObjectID m = resolved(id);
            const EntityDescription* e = entityOf(m);
            if (!m.isValid() || !e || !e->isKindOfEntity(r->destinationEntity()))
                return invalidSave(QStringLiteral("%1 cannot be a member of \"%2\"").arg(id.description(), r->name()),
                                   entity->name());
            if (noted && !inverseKeys.isEmpty())
                history.note(mapping.entityNumber(e), m.primaryKey(), PersistentHistoryChangeType::Update,
                             inverseKeys);
            return m.primaryKey();
        };
        history.note(mapping.entityNumber(entity), source.primaryKey(), PersistentHistoryChangeType::Update,
                     statements.keys);
        // A member row whose key was moved here has a new version; one
        // this save inserted or updated reports that version back.
        const auto keyMoved = [&](const ManagedObjectID& id, const std::optional<qint64>& version) {
            if (!version)
                return;
            if (auto it = result.versions.find(resolved(id)); it != result.versions.end())
                *it = *version;
        };
        for (const ManagedObjectID& id : change.removed) {
            QMResult<qint64> pk = member(id, true);
            if (!pk)
                return pk.error();
            QMResult<std::optional<qint64>> done = statements.remove.runWithIntegers({source.primaryKey(), *pk});
            if (!done)
                return done.error();
            keyMoved(id, *done);
        }
        for (const ManagedObjectID& id : change.added) {
            QMResult<qint64> pk = member(id, true);
            if (!pk)
                return pk.error();
            QMResult<std::optional<qint64>> done = statements.add.runWithIntegers({source.primaryKey(), *pk});
            if (!done)
                return done.error();
            keyMoved(id, *done);
        }
        if (statements.ordered) {
            for (qsizetype i = 0; i < change.orderedMembers.size(); ++i) {
                QMResult<qint64> pk = member(change.orderedMembers.at(i), false);
                if (!pk)
                    return pk.error();
                if (QMResult<std::optional<qint64>> done =
                        statements.order.runWithIntegers({source.primaryKey(), *pk, i + 1});
                    !done)
                    return done.error();
            }
        }
    }

    for (auto it = request.inverseChangedToManyKeys.begin(); it != request.inverseChangedToManyKeys.end(); ++it) {
        const ManagedObjectID owner = resolved(it.key());
        const EntityDescription* entity = entityOf(owner);
        if (!owner.isValid() || !entity)
            return invalidSave(QStringLiteral("%1 is not an object of this store").arg(it.key().description()),
                               it.key().entityName());
        history.note(mapping.entityNumber(entity), owner.primaryKey(), PersistentHistoryChangeType::Update, it.value());
    }

    QHash<const EntityDescription*, QList<qint64>> deletedByEntity;
    // What the history keeps of the deleted rows is read before any goes.
    QHash<const EntityDescription*, QList<qint64>> deletingByEntity;
    for (const RowDeletion& d : request.deleted)
        deletingByEntity[entityOf(d.objectID)].append(d.objectID.primaryKey());
    for (auto it = deletingByEntity.cbegin(); it != deletingByEntity.cend(); ++it) {
        if (QMStatus s = history.keepDeletedValues(it.key(), it.value()); !s)
            return s.error();
    }
    for (const RowDeletion& d : request.deleted) {
        const EntityDescription* entity = entityOf(d.objectID);
        QMResult<qint64> done = m_connection.run(
            QStringLiteral("DELETE FROM %1 WHERE Z_PK = ?1").arg(q(mapping.tableName(entity))), {d.objectID.primaryKey()});
        if (!done)
            return done.error();
        deletedByEntity[entity].append(d.objectID.primaryKey());
        history.note(mapping.entityNumber(entity), d.objectID.primaryKey(), PersistentHistoryChangeType::Delete);
    }
    for (auto it = deletedByEntity.begin(); it != deletedByEntity.end(); ++it) {
        if (QMStatus s = removeReferences(it.key(), it.value(), history); !s)
            return s.error();
    }

    QMResult<std::optional<PersistentHistoryToken>> token = history.write(request.transactionAuthor, request.contextName);
    if (!token)
        return token.error();
    if (QMStatus s = transaction.commit(); !s)
        return s.error();
    result.historyToken = *token;
    history.announce();
    return result;
}

QMStatus RowWriter::removeReferences(const EntityDescription* entity, const QList<qint64>& keys,
                                     HistoryRecorder& history)
{
    const SchemaMapping& mapping = m_store.mapping();
    const QString list = keyListParameter(keys);
    QSet<QString> done;
    for (const EntityDescription* e : mapping.model().entities()) {
        for (const RelationshipDescription& r : e->ownRelationships()) {
            const bool fromDeleted = entity->isKindOfEntity(r.entity());
            const bool toDeleted = entity->isKindOfEntity(r.destinationEntity());
            if (!fromDeleted && !toDeleted)
                continue;
            QStringList statements;
            if (r.isToMany()) {
                const SchemaMapping::ToManyStorage storage = mapping.toManyStorage(&r);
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
                if (done.contains(sql))
                    continue;
                done.insert(sql);
                QMResult<QList<QVariantList>> changed = m_connection.query(sql, {list});
                if (!changed)
                    return changed.error();
                for (const QVariantList& row : *changed)
                    history.note(static_cast<int>(row.at(0).toLongLong()), row.at(1).toLongLong(),
                                 PersistentHistoryChangeType::Update, {r.name()});
            }
        }
    }
    return {};
}

QMResult<QList<ManagedObjectID>> RowWriter::matchingRows(const EntityDescription* entity, bool includesSubentities,
                                                         const std::optional<Predicate>& predicate)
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
    QStringList assignments{QStringLiteral("Z_OPT = Z_OPT + 1")};
    QVariantList values;
    for (auto it = request.propertiesToUpdate.begin(); it != request.propertiesToUpdate.end(); ++it) {
        const AttributeDescription* a = entity->attributeNamed(it.key());
        if (!a || a->isTransient())
            return invalidSave(QStringLiteral("\"%1\" is not a stored attribute of %2").arg(it.key(), entity->name()),
                               entity->name());
        QMResult<QVariant> stored = storageValueForAttribute(it.value(), *a);
        if (!stored)
            return stored.error();
        values.append(*stored);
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
    QMResult<qint64> changed = m_connection.run(
        QStringLiteral("UPDATE %1 SET %2 WHERE Z_PK IN (SELECT value FROM json_each(?1))")
            .arg(q(mapping.tableName(entity)), assignments.join(QStringLiteral(", "))),
        QVariantList{keyListParameter(keys)} + values);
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
    for (auto it = byEntity.cbegin(); it != byEntity.cend(); ++it) {
        if (QMStatus s = history.keepDeletedValues(it.key(), it.value()); !s)
            return s.error();
    }
    QMResult<qint64> changed =
        m_connection.run(QStringLiteral("DELETE FROM %1 WHERE Z_PK IN (SELECT value FROM json_each(?1))")
                             .arg(q(mapping.tableName(entity))),
                         {keyListParameter(keys)});
    if (!changed)
        return changed.error();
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
    result.count = *changed;
    if (request.returnsObjectIDs)
        result.objectIDs = *rows;
    return result;
}

} // namespace platform
