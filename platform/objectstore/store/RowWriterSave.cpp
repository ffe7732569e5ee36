// Saving a context's changes as rows: expected versions checked, permanent keys, inserts, updates,
// to-many changes and deletions.
#include "platform/objectstore/store/RowWriter.h"

#include "platform/objectstore/sql/ValueCodec.h"
#include "platform/objectstore/store/HistoryRecorder.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/RowReader.h"
#include "platform/objectstore/store/RowWriterSupport.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/objectstore/value/PackedTextsAhead.h"
#include "platform/objectstore/value/Values.h"

#include <QTimeZone>

#include <algorithm>
#include <list>
#include <optional>
#include <unordered_map>

namespace platform {

using rowwriter::invalidSave;
using rowwriter::q;

namespace {

// The stored form of each archived attribute's last value: new rows of one
// save mostly archive the same value (above all the same zone) again and
// again. Null is never kept. Reused only for a value of the very same type among those whose
// equality is identity of what is archived (a zone by its identifier, texts
// and bytes unit by unit); every other value is encoded each time.
// Long texts a large save packed ahead (PackedTextsAhead) are taken as packed.
class ArchivedValueMemo {
public:
    explicit ArchivedValueMemo(bool canonical, const PackedTextsAhead* packedAhead = nullptr)
        : m_canonical(canonical)
        , m_packedAhead(packedAhead)
    {
    }

    QMResult<QVariant> storageValue(const QVariant& value, const AttributeDescription& attribute)
    {
        if (m_canonical && m_packedAhead && attribute.storesCompressed() && value.typeId() == QMetaType::QString) {
            if (std::optional<QByteArray> packed
                = m_packedAhead->packedFor(*static_cast<const QString*>(value.constData())))
                return packed->isNull() ? value : QVariant(std::move(*packed));
        }
        if (attribute.attributeType() != AttributeType::Transformable || isNullValue(value) || !reusable(value))
            return encoded(value, attribute);
        const auto last = m_last.constFind(&attribute);
        if (last != m_last.constEnd() && last->first.metaType() == value.metaType() && last->first == value)
            return last->second;
        QMResult<QVariant> stored = encoded(value, attribute);
        if (stored)
            m_last.insert(&attribute, { value, *stored });
        return stored;
    }

private:
    QMResult<QVariant> encoded(const QVariant& value, const AttributeDescription& attribute) const
    {
        return m_canonical ? storageValueForCheckedAttribute(value, attribute)
                           : storageValueForAttribute(value, attribute);
    }
    static bool reusable(const QVariant& value)
    {
        const QMetaType type = value.metaType();
        return type == QMetaType::fromType<QTimeZone>() || type == QMetaType::fromType<QString>()
            || type == QMetaType::fromType<QStringList>() || type == QMetaType::fromType<QByteArray>();
    }
    const bool m_canonical;
    const PackedTextsAhead* m_packedAhead;
    QHash<const AttributeDescription*, std::pair<QVariant, QVariant>> m_last;
};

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
    HeldStatement(StatementCache& cache, QString sql)
        : m_cache(cache)
        , m_sql(std::move(sql))
    {
    }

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
        : remove(cache, sql.remove)
        , add(cache, sql.add)
        , order(cache, sql.order)
        , ordered(!sql.order.isEmpty())
        , keys { r->name() }
        , inverseKeys(r->inverseRelationship() ? QStringList { r->inverseRelationship()->name() } : QStringList())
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

// One save, step by step, in the caller's write transaction: each step
// writes one kind of change and fails the whole save on the first error.
class RowWriter::Save {
public:
    Save(RowWriter& writer, const SaveRequest& request)
        : m_writer(writer)
        , m_request(request)
        , m_mapping(writer.m_store.mapping())
        , m_model(m_mapping.model())
        , m_storeID(writer.m_store.identifier())
        , m_history(writer.m_store, writer.m_connection)
    {
    }

    // Optimistic locking: every update and delete must find the version it
    // expects, else the save fails with the conflicting objects' snapshots.
    QMStatus checkExpectedVersions();
    // Permanent keys for the new rows, in the result.
    QMStatus assignPermanentKeys();
    // The new rows, at version 1.
    QMStatus insertNewRows();
    // The changed columns of each updated row, its version raised by one.
    QMStatus updateChangedRows();
    // Members removed from, added to and ordered in to-many relationships.
    QMStatus writeToManyChanges();
    // The history's note of objects whose inverse to-many changed.
    QMStatus noteInverseToManyChanges();
    // The deleted rows (their values kept for the history first) and the
    // references other rows held to them.
    QMStatus deleteRows();
    // The history transaction of everything written, if the store keeps one.
    QMResult<std::optional<PersistentHistoryToken>> writeHistory()
    {
        return m_history.write(m_request.transactionAuthor, m_request.contextName);
    }
    void announceHistory() { m_history.announce(); }

    SaveResult& result() { return m_result; }

private:
    const EntityDescription* entityNamed(const QString& name);
    const EntityDescription* entityOf(const ManagedObjectID& id);
    ManagedObjectID resolved(const ManagedObjectID& id) const;
    QMResult<qint64> destinationKey(
        const EntityDescription* entity, const RelationshipDescription* r, const QVariant& value);
    QMResult<std::pair<QString, QVariant>> columnValue(
        const EntityDescription* entity, const QString& key, const QVariant& value);
    // The steps of insertNewRows().
    QList<SlotColumn> slotColumnsOf(const EntityDescription* entity, const PropertyKeys& layout) const;
    struct InsertGroup;
    QString insertSQL(const EntityDescription* entity, const QList<SlotColumn>& plan,
        const QList<qsizetype>& storedSlots, qsizetype rowCount) const;
    QMStatus insertGroupRows(InsertGroup& group, ArchivedValueMemo& archived);
    void packTextsAhead(PackedTextsAhead& packed);
    QMStatus bindInsertedValues(SQLiteStatement& insert, int firstParameter, const RowSnapshot& row,
        const ManagedObjectID& id, const EntityDescription* entity, const QList<SlotColumn>& plan,
        const QList<qsizetype>& storedSlots, ArchivedValueMemo& archived);

    RowWriter& m_writer;
    const SaveRequest& m_request;
    const SchemaMapping& m_mapping;
    const ManagedObjectModel& m_model;
    const QString m_storeID;
    HistoryRecorder m_history;
    SaveResult m_result;
    // IDs of one save mostly name a few entities, by shared name texts: the
    // last entity found answers without a look-up.
    QString m_lastEntityName;
    const EntityDescription* m_lastNamedEntity = nullptr;
};

QMResult<SaveResult> RowWriter::executeSave(const SaveRequest& request)
{
    WriteTransaction transaction(m_connection);
    if (QMStatus s = transaction.begin(); !s)
        return s.error();
    Save save(*this, request);
    for (QMStatus (Save::*step)() :
        { &Save::checkExpectedVersions, &Save::assignPermanentKeys, &Save::insertNewRows, &Save::updateChangedRows,
            &Save::writeToManyChanges, &Save::noteInverseToManyChanges, &Save::deleteRows }) {
        if (QMStatus s = (save.*step)(); !s)
            return s.error();
    }
    QMResult<std::optional<PersistentHistoryToken>> token = save.writeHistory();
    if (!token)
        return token.error();
    if (QMStatus s = transaction.commit(); !s)
        return s.error();
    save.result().historyToken = *token;
    save.announceHistory();
    return std::move(save.result());
}

const EntityDescription* RowWriter::Save::entityNamed(const QString& name)
{
    if (m_lastNamedEntity && (name.isSharedWith(m_lastEntityName) || name == m_lastEntityName))
        return m_lastNamedEntity;
    const EntityDescription* e = m_model.entityNamed(name);
    if (e) {
        m_lastEntityName = name;
        m_lastNamedEntity = e;
    }
    return e;
}

const EntityDescription* RowWriter::Save::entityOf(const ManagedObjectID& id)
{
    const EntityDescription* e = entityNamed(id.entityName());
    if (!e || (!id.storeIdentifier().isEmpty() && id.storeIdentifier() != m_storeID))
        return nullptr;
    return e;
}

ManagedObjectID RowWriter::Save::resolved(const ManagedObjectID& id) const
{
    if (id.isTemporaryID())
        return m_result.permanentIDs.value(id);
    if (id.storeIdentifier() == m_storeID)
        return id;
    return ManagedObjectID::permanent(id.entityName(), id.primaryKey(), m_storeID);
}

// The primary key a to-one value of `entity` refers to, 0 for none.
QMResult<qint64> RowWriter::Save::destinationKey(
    const EntityDescription* entity, const RelationshipDescription* r, const QVariant& value)
{
    if (isNullValue(value))
        return qint64(0);
    const ManagedObjectID destination = resolved(value.value<ManagedObjectID>());
    const EntityDescription* destinationEntity = entityOf(destination);
    if (!destination.isValid() || !destinationEntity || !destinationEntity->isKindOfEntity(r->destinationEntity()))
        return invalidSave(QStringLiteral("\"%1\" of %2 cannot refer to %3")
                               .arg(r->name(), entity->name(), value.value<ManagedObjectID>().description()),
            entity->name());
    return destination.primaryKey();
}

// Column and storage value of one property of `entity`.
QMResult<std::pair<QString, QVariant>> RowWriter::Save::columnValue(
    const EntityDescription* entity, const QString& key, const QVariant& value)
{
    if (const AttributeDescription* a = entity->attributeNamed(key)) {
        if (a->isTransient())
            return std::pair<QString, QVariant>();
        QMResult<QVariant> stored = m_request.valuesAreCanonical ? storageValueForCheckedAttribute(value, *a)
                                                                 : storageValueForAttribute(value, *a);
        if (!stored)
            return stored.error();
        return std::pair<QString, QVariant>(m_mapping.columnName(a), *stored);
    }
    const RelationshipDescription* r = entity->relationshipNamed(key);
    if (!r || r->isToMany())
        return invalidSave(
            QStringLiteral("\"%1\" is not a stored attribute or to-one relationship of %2").arg(key, entity->name()),
            entity->name());
    QMResult<qint64> destination = destinationKey(entity, r, value);
    if (!destination)
        return destination.error();
    return std::pair<QString, QVariant>(
        m_mapping.columnName(r), *destination > 0 ? QVariant(*destination) : QVariant());
}

QMStatus RowWriter::Save::checkExpectedVersions()
{
    // The rows of each entity are read in one statement.
    QList<ManagedObjectID> conflicts;
    QHash<const EntityDescription*, QList<qint64>> checkedKeys;
    const auto checked = [&](const ManagedObjectID& id) -> QMStatus {
        const EntityDescription* entity = entityOf(id);
        if (!entity || id.isTemporaryID())
            return invalidSave(
                QStringLiteral("%1 is not a saved object of this store").arg(id.description()), id.entityName());
        checkedKeys[entity].append(id.primaryKey());
        return {};
    };
    for (const RowUpdate& u : m_request.updated) {
        if (QMStatus s = checked(u.objectID); !s)
            return s.error();
    }
    for (const RowDeletion& d : m_request.deleted) {
        if (QMStatus s = checked(d.objectID); !s)
            return s.error();
    }
    // (entity, key) -> the row's Z_OPT, for rows that are of that entity.
    QHash<std::pair<const EntityDescription*, qint64>, qint64> storedVersions;
    for (auto it = checkedKeys.cbegin(); it != checkedKeys.cend(); ++it) {
        const EntityDescription* entity = it.key();
        const qint64 entityNumber = m_mapping.entityNumber(entity);
        storedVersions.reserve(storedVersions.size() + it.value().size());
        QMStatus read = m_writer.m_connection.forEachRow(
            QStringLiteral("SELECT Z_PK, Z_OPT, Z_ENT FROM %1 WHERE Z_PK IN (SELECT value FROM json_each(?1))")
                .arg(q(m_mapping.tableName(entity))),
            { keyListParameter(it.value()) }, [&](const SQLiteStatement& row) -> QMStatus {
                if (row.columnInt64(2) == entityNumber)
                    storedVersions.insert({ entity, row.columnInt64(0) }, row.columnInt64(1));
                return {};
            });
        if (!read)
            return read.error();
    }
    const auto check = [&](const ManagedObjectID& id, qint64 expected) {
        const auto found = storedVersions.constFind({ entityOf(id), id.primaryKey() });
        if (found == storedVersions.constEnd() || *found != expected)
            conflicts.append(id);
    };
    for (const RowUpdate& u : m_request.updated)
        check(u.objectID, u.expectedVersion);
    for (const RowDeletion& d : m_request.deleted)
        check(d.objectID, d.expectedVersion);
    if (!conflicts.isEmpty()) {
        RowReader reader(m_writer.m_store, m_writer.m_connection);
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
        QMError error = persistentStoreError(NSManagedObjectMergeError,
            QStringLiteral("%1 object(s) changed in the store since they were read.").arg(conflicts.size()));
        error.userInfo().insert(ConflictingObjectIDsKey, ids);
        error.userInfo().insert(ConflictingSnapshotsKey, snapshots);
        return error;
    }
    return {};
}

QMStatus RowWriter::Save::assignPermanentKeys()
{
    QList<ManagedObjectID> temporary;
    for (const RowSnapshot& row : m_request.inserted) {
        const EntityDescription* entity = entityOf(row.objectID);
        if (!entity || entity->isAbstract())
            return invalidSave(QStringLiteral("%1 cannot be inserted into this store").arg(row.objectID.description()),
                row.objectID.entityName());
        if (row.objectID.isTemporaryID()) {
            if (m_result.permanentIDs.contains(row.objectID))
                return invalidSave(QStringLiteral("%1 is inserted more than once").arg(row.objectID.description()),
                    row.objectID.entityName());
            m_result.permanentIDs.insert(row.objectID, ManagedObjectID());
            temporary.append(row.objectID);
        }
    }
    QMResult<QList<ManagedObjectID>> permanent = m_writer.allocatePermanentIDs(temporary);
    if (!permanent)
        return permanent.error();
    for (qsizetype i = 0; i < temporary.size(); ++i)
        m_result.permanentIDs.insert(temporary.at(i), permanent->at(i));
    return {};
}

// Where each slot of `layout` is stored for rows of `entity`.
QList<SlotColumn> RowWriter::Save::slotColumnsOf(const EntityDescription* entity, const PropertyKeys& layout) const
{
    QList<SlotColumn> columns(layout.size());
    for (qsizetype slot = 0; slot < layout.size(); ++slot) {
        SlotColumn& column = columns[slot];
        if (const AttributeDescription* a = entity->attributeNamed(layout.at(slot))) {
            column.stored = true;
            if (!a->isTransient()) {
                column.attribute = a;
                column.column = m_mapping.columnName(a);
            }
        } else if (const RelationshipDescription* r = entity->relationshipNamed(layout.at(slot)); r && !r->isToMany()) {
            column.stored = true;
            column.relationship = r;
            column.column = m_mapping.columnName(r);
        }
    }
    return columns;
}

// New rows of one entity that set the same columns, written by one
// statement of many rows: each statement opens the table and every index
// of it, and closes them again, whatever number of rows it writes.
struct RowWriter::Save::InsertGroup {
    const EntityDescription* entity = nullptr;
    const PropertyKeys* layout = nullptr;
    QList<SlotColumn> plan;
    QList<qsizetype> storedSlots;
    QList<std::pair<const RowSnapshot*, ManagedObjectID>> rows;
    // The statement of a full group, made on its first use.
    QString fullSQL;
    // As many rows as stay within the smallest limit on numbered
    // parameters any SQLite build keeps (999).
    qsizetype capacity() const { return std::clamp<qsizetype>(999 / (3 + storedSlots.size()), 1, 32); }
};

QString RowWriter::Save::insertSQL(const EntityDescription* entity, const QList<SlotColumn>& plan,
    const QList<qsizetype>& storedSlots, qsizetype rowCount) const
{
    QStringList quoted { QStringLiteral("Z_PK"), QStringLiteral("Z_ENT"), QStringLiteral("Z_OPT") };
    for (const qsizetype slot : storedSlots)
        quoted.append(q(plan.at(slot).column));
    // Plain "?" parameters take the numbers 1, 2, … in order of appearance.
    const QString row = u'(' + QStringList(quoted.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    QString rows = row;
    rows.reserve((row.size() + 2) * rowCount);
    for (qsizetype i = 1; i < rowCount; ++i)
        rows += QStringLiteral(", ") + row;
    // A statement of several rows that could fail after writing some of them
    // keeps a journal of every page it changes, so that it alone can be
    // undone: more than 300 MB written to a temporary file for an import of
    // 10,000 entries. A failed insert fails the whole save, so it takes the
    // whole transaction back instead, and the statement needs no journal.
    return QStringLiteral("INSERT OR ROLLBACK INTO %1 (%2) VALUES %3")
        .arg(q(m_mapping.tableName(entity)), quoted.join(QStringLiteral(", ")), rows);
}

// The row's key, entity number, version 1, then the values of its stored
// slots in order, from parameter `firstParameter` on.
QMStatus RowWriter::Save::bindInsertedValues(SQLiteStatement& insert, int firstParameter, const RowSnapshot& row,
    const ManagedObjectID& id, const EntityDescription* entity, const QList<SlotColumn>& plan,
    const QList<qsizetype>& storedSlots, ArchivedValueMemo& archived)
{
    QMStatus bound = insert.bindInt64(firstParameter, id.primaryKey());
    if (bound)
        bound = insert.bindInt64(firstParameter + 1, m_mapping.entityNumber(entity));
    if (bound)
        bound = insert.bindInt64(firstParameter + 2, 1);
    int parameter = firstParameter + 3;
    static const QVariant absent;
    for (const qsizetype slot : storedSlots) {
        if (!bound)
            break;
        const SlotColumn& column = plan.at(slot);
        // Read in place: each value is bound once, and a copy of a text
        // costs a call and a count for every column of every row.
        const QVariant* present = row.values.pointerAt(slot);
        const QVariant& value = present ? *present : absent;
        if (column.attribute) {
            QMResult<QVariant> stored = archived.storageValue(value, *column.attribute);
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
    return bound;
}

QMStatus RowWriter::Save::insertGroupRows(InsertGroup& group, ArchivedValueMemo& archived)
{
    if (group.rows.isEmpty())
        return {};
    const bool full = group.rows.size() == group.capacity();
    if (full && group.fullSQL.isEmpty())
        group.fullSQL = insertSQL(group.entity, group.plan, group.storedSlots, group.rows.size());
    HeldStatement insertStatement(m_writer.m_connection.statements(),
        full ? group.fullSQL : insertSQL(group.entity, group.plan, group.storedSlots, group.rows.size()));
    QMResult<SQLiteStatement*> statement = insertStatement.statement();
    if (!statement)
        return statement.error();
    SQLiteStatement& insert = **statement;
    const int columns = int(3 + group.storedSlots.size());
    int firstParameter = 1;
    for (const auto& [row, id] : group.rows) {
        if (QMStatus bound = bindInsertedValues(
                insert, firstParameter, *row, id, group.entity, group.plan, group.storedSlots, archived);
            !bound)
            return bound.error();
        firstParameter += columns;
    }
    group.rows.clear();
    if (QMResult<bool> stepped = insert.step(); !stepped)
        return stepped.error();
    return {};
}

// The texts of the new rows' compressed columns, packed on several threads
// when there are enough of them (an import's batch of entries).
void RowWriter::Save::packTextsAhead(PackedTextsAhead& packed)
{
    // Shorter texts always stay plain (packedText).
    constexpr qsizetype kShortestPackable = 53;
    QHash<std::pair<const EntityDescription*, const PropertyKeys*>, QList<qsizetype>> compressedSlots;
    std::vector<const QString*> texts;
    for (const RowSnapshot& row : m_request.inserted) {
        const std::shared_ptr<const PropertyKeys>& layout = row.values.propertyKeys();
        const EntityDescription* entity = layout ? entityOf(resolved(row.objectID)) : nullptr;
        if (!entity)
            continue;
        auto packable = compressedSlots.constFind({ entity, layout.get() });
        if (packable == compressedSlots.constEnd()) {
            QList<qsizetype> found;
            for (qsizetype slot = 0; slot < layout->size(); ++slot) {
                const AttributeDescription* attribute = entity->attributeNamed(layout->at(slot));
                if (attribute && attribute->storesCompressed() && !attribute->isTransient())
                    found.append(slot);
            }
            packable = compressedSlots.insert({ entity, layout.get() }, found);
        }
        for (qsizetype slot : *packable) {
            const QVariant* value = row.values.pointerAt(slot);
            if (value && value->typeId() == QMetaType::QString) {
                const QString* text = static_cast<const QString*>(value->constData());
                if (text->size() >= kShortestPackable)
                    texts.push_back(text);
            }
        }
    }
    packed.pack(texts);
}

QMStatus RowWriter::Save::insertNewRows()
{
    // Rows of one entity share a key layout and nearly always set the same
    // columns: each layout slot's column is resolved once per save, and rows
    // setting the same columns of one entity wait in a group until it is
    // full or the last row has come (new rows of other entities, such as a
    // new entry's place, come in between).
    QHash<std::pair<const EntityDescription*, const PropertyKeys*>, QList<SlotColumn>> slotColumns;
    std::list<InsertGroup> groups;
    QList<qsizetype> storedSlots;
    PackedTextsAhead packedAhead;
    if (m_request.valuesAreCanonical)
        packTextsAhead(packedAhead);
    ArchivedValueMemo archived(m_request.valuesAreCanonical, &packedAhead);
    for (const RowSnapshot& row : m_request.inserted) {
        const ManagedObjectID id = resolved(row.objectID);
        const EntityDescription* entity = entityOf(id);
        const std::shared_ptr<const PropertyKeys>& layout = row.values.propertyKeys();
        const qsizetype slotCount = layout ? layout->size() : 0;
        auto plan = slotColumns.constFind({ entity, layout.get() });
        if (plan == slotColumns.constEnd())
            plan = slotColumns.insert(
                { entity, layout.get() }, layout ? slotColumnsOf(entity, *layout) : QList<SlotColumn>());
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
        auto group = std::find_if(groups.begin(), groups.end(), [&](const InsertGroup& g) {
            return g.entity == entity && g.layout == layout.get() && g.storedSlots == storedSlots;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(), InsertGroup { entity, layout.get(), *plan, storedSlots, {}, {} });
        group->rows.append({ &row, id });
        if (group->rows.size() >= group->capacity()) {
            if (QMStatus s = insertGroupRows(*group, archived); !s)
                return s;
        }
        m_result.versions.insert(id, 1);
        m_history.note(m_mapping.entityNumber(entity), id.primaryKey(), PersistentHistoryChangeType::Insert);
    }
    for (InsertGroup& group : groups) {
        if (QMStatus s = insertGroupRows(group, archived); !s)
            return s;
    }
    return {};
}

QMStatus RowWriter::Save::updateChangedRows()
{
    // Updates of one save mostly set the same columns of one entity: the
    // statement is rebuilt only when the entity or the keys change.
    const EntityDescription* lastUpdatedEntity = nullptr;
    QList<QString> lastUpdatedKeys;
    QList<QString> updatedKeys;
    HeldStatement updateStatement(m_writer.m_connection.statements(), {});
    for (const RowUpdate& u : m_request.updated) {
        const EntityDescription* entity = entityOf(u.objectID);
        updatedKeys.clear();
        for (auto it = u.changedValues.cbegin(); it != u.changedValues.cend(); ++it)
            updatedKeys.append(it.key());
        if (entity != lastUpdatedEntity || updatedKeys != lastUpdatedKeys) {
            QStringList assignments { QStringLiteral("Z_OPT = Z_OPT + 1") };
            int parameter = 2;
            for (auto it = u.changedValues.cbegin(); it != u.changedValues.cend(); ++it) {
                QMResult<std::pair<QString, QVariant>> cv = columnValue(entity, it.key(), it.value());
                if (!cv)
                    return cv.error();
                if (!cv->first.isEmpty())
                    assignments.append(QStringLiteral("%1 = ?%2").arg(q(cv->first)).arg(++parameter));
            }
            updateStatement.replace(QStringLiteral("UPDATE %1 SET %2 WHERE Z_PK = ?1 AND Z_OPT = ?2")
                                        .arg(q(m_mapping.tableName(entity)), assignments.join(QStringLiteral(", "))));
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
        if (m_writer.m_connection.changedRows() != 1) // a row updated twice in one request
            return invalidSave(
                QStringLiteral("%1 is updated more than once").arg(u.objectID.description()), entity->name());
        m_result.versions.insert(resolved(u.objectID), u.expectedVersion + 1);
        QStringList keys = m_request.changedToManyKeys.value(u.objectID);
        for (auto it = u.changedValues.begin(); it != u.changedValues.end(); ++it) {
            const AttributeDescription* a = entity->attributeNamed(it.key());
            if (!a || !a->isTransient())
                keys.append(it.key());
        }
        m_history.note(
            m_mapping.entityNumber(entity), u.objectID.primaryKey(), PersistentHistoryChangeType::Update, keys);
    }
    return {};
}

QMStatus RowWriter::Save::writeToManyChanges()
{
    // Built once per relationship: a save of many new objects has a change
    // of the same to-many for each.
    std::unordered_map<const RelationshipDescription*, HeldToManyStatements> toManyStatements;
    for (const RelationshipChange& change : m_request.relationshipChanges) {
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
                         .try_emplace(
                             r, m_writer.m_connection.statements(), ToManyStatements::of(m_mapping.toManyStorage(r)), r)
                         .first;
        HeldToManyStatements& statements = cached->second;
        // Each member is resolved once: checked, and noted when its inverse
        // to-many gained or lost the source.
        const QStringList& inverseKeys = statements.inverseKeys;
        const auto member = [&](const ManagedObjectID& id, bool noted) -> QMResult<qint64> {
            const ManagedObjectID m = resolved(id);
            const EntityDescription* e = entityOf(m);
            if (!m.isValid() || !e || !e->isKindOfEntity(r->destinationEntity()))
                return invalidSave(
                    QStringLiteral("%1 cannot be a member of \"%2\"").arg(id.description(), r->name()), entity->name());
            if (noted && !inverseKeys.isEmpty())
                m_history.note(
                    m_mapping.entityNumber(e), m.primaryKey(), PersistentHistoryChangeType::Update, inverseKeys);
            return m.primaryKey();
        };
        m_history.note(
            m_mapping.entityNumber(entity), source.primaryKey(), PersistentHistoryChangeType::Update, statements.keys);
        // A member row whose key was moved here has a new version; one
        // this save inserted or updated reports that version back.
        const auto keyMoved = [&](const ManagedObjectID& id, const std::optional<qint64>& version) {
            if (!version)
                return;
            if (auto it = m_result.versions.find(resolved(id)); it != m_result.versions.end())
                *it = *version;
        };
        for (const ManagedObjectID& id : change.removed) {
            QMResult<qint64> pk = member(id, true);
            if (!pk)
                return pk.error();
            QMResult<std::optional<qint64>> done = statements.remove.runWithIntegers({ source.primaryKey(), *pk });
            if (!done)
                return done.error();
            keyMoved(id, *done);
        }
        for (const ManagedObjectID& id : change.added) {
            QMResult<qint64> pk = member(id, true);
            if (!pk)
                return pk.error();
            QMResult<std::optional<qint64>> done = statements.add.runWithIntegers({ source.primaryKey(), *pk });
            if (!done)
                return done.error();
            keyMoved(id, *done);
        }
        if (statements.ordered) {
            for (qsizetype i = 0; i < change.orderedMembers.size(); ++i) {
                QMResult<qint64> pk = member(change.orderedMembers.at(i), false);
                if (!pk)
                    return pk.error();
                if (QMResult<std::optional<qint64>> done
                    = statements.order.runWithIntegers({ source.primaryKey(), *pk, i + 1 });
                    !done)
                    return done.error();
            }
        }
    }
    return {};
}

QMStatus RowWriter::Save::noteInverseToManyChanges()
{
    for (auto it = m_request.inverseChangedToManyKeys.begin(); it != m_request.inverseChangedToManyKeys.end(); ++it) {
        const ManagedObjectID owner = resolved(it.key());
        const EntityDescription* entity = entityOf(owner);
        if (!owner.isValid() || !entity)
            return invalidSave(
                QStringLiteral("%1 is not an object of this store").arg(it.key().description()), it.key().entityName());
        m_history.note(
            m_mapping.entityNumber(entity), owner.primaryKey(), PersistentHistoryChangeType::Update, it.value());
    }
    return {};
}

QMStatus RowWriter::Save::deleteRows()
{
    QHash<const EntityDescription*, QList<qint64>> deletedByEntity;
    // What the history keeps of the deleted rows is read before any goes.
    QHash<const EntityDescription*, QList<qint64>> deletingByEntity;
    for (const RowDeletion& d : m_request.deleted)
        deletingByEntity[entityOf(d.objectID)].append(d.objectID.primaryKey());
    for (auto it = deletingByEntity.cbegin(); it != deletingByEntity.cend(); ++it) {
        if (QMStatus s = m_history.keepDeletedValues(it.key(), it.value()); !s)
            return s.error();
    }
    for (const RowDeletion& d : m_request.deleted) {
        const EntityDescription* entity = entityOf(d.objectID);
        QMResult<qint64> done = m_writer.m_connection.run(
            QStringLiteral("DELETE FROM %1 WHERE Z_PK = ?1").arg(q(m_mapping.tableName(entity))),
            { d.objectID.primaryKey() });
        if (!done)
            return done.error();
        deletedByEntity[entity].append(d.objectID.primaryKey());
        m_history.note(m_mapping.entityNumber(entity), d.objectID.primaryKey(), PersistentHistoryChangeType::Delete);
    }
    for (auto it = deletedByEntity.begin(); it != deletedByEntity.end(); ++it) {
        if (QMStatus s = m_writer.removeReferences(it.key(), it.value(), m_history); !s)
            return s.error();
    }
    return {};
}

} // namespace platform
