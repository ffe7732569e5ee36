// Reading a store's rows for contexts: fetches, batched faulting by object ID, and to-many
// relationship members.
#include "platform/objectstore/store/RowReader.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/sql/PredicateCompiler.h"
#include "platform/objectstore/sql/ValueCodec.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/RowCache.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Entities of one inheritance tree share a table, so the match is on the root and a subentity
// finds the table of its root. Null when the mapping has no table for the tree.
const SchemaMapping::Table* tableOf(const SchemaMapping& mapping, const EntityDescription* entity)
{
    for (const SchemaMapping::Table& t : mapping.tables()) {
        if (t.rootEntity == entity->rootEntity())
            return &t;
    }
    return nullptr;
}

// Looks at the whole tree, whichever of its entities is passed: a range of 4 to 4 gives true, 4 to
// 6 gives false, even for a leaf entity. When true, the code below does without Z_ENT, since every
// row can only be of the root entity.
bool treeHasOneEntity(const SchemaMapping& mapping, const EntityDescription* entity)
{
    const auto [first, last] = mapping.entityNumberRange(entity->rootEntity());
    return first == last;
}

// Snapshot layout of a table: Z_PK, Z_ENT, Z_OPT, then per stored property its
// column and, for to-ones into trees of several entities, the destination's
// Z_ENT.
struct PropertySlot {
    const PropertyDescription* property;
    const AttributeDescription* attribute; // null for a to-one relationship
    const RelationshipDescription* relationship;
    // Position in the select list, as opposed to keySlot, which is a position in the snapshot's
    // values.
    int valueIndex;
    int entityIndex; // -1 when not needed
    // The property's slot in the root entity's propertyKeys(), where a
    // table of one entity puts its value.
    qsizetype keySlot;
};

} // namespace

// The snapshot layout of an entity's table, worked out once per query.
struct RowReader::Layout {
    // The first three entries are fixed, and decodeSnapshot() reads them by the numbers 0, 1 and
    // 2. The later ones are reached through the slots' valueIndex and entityIndex, so nothing may
    // be inserted or reordered without the slots following.
    QStringList columns;
    QList<PropertySlot> propertySlots;
    // Every row is of the root entity: no per-row entity checks.
    bool oneEntity = false;
    // columns joined, and the fault queries by one key and by a key list.
    QString columnList;
    // Takes the bare key as ?1, while the query for several keys takes the JSON array that
    // keyListParameter() builds. The two parameters cannot be swapped.
    QString byKeySQL;
    QString byKeysSQL;
};

namespace {

// layoutFor() passes the root entity, so the layout covers the columns of every entity in the
// table. Column numbers are taken from the list's size just before each append: a first attribute
// gets 3, a to-one into a tree of several entities then gets 4 for its key and 5 for its
// destination's Z_ENT, and the next property gets 6.
RowReader::Layout layoutOf(const SchemaMapping& mapping, const EntityDescription* entity)
{
    RowReader::Layout layout;
    QStringList* columns = &layout.columns;
    QList<PropertySlot>& propertySlots = layout.propertySlots;
    const SchemaMapping::Table* table = tableOf(mapping, entity);
    *columns = { QStringLiteral("t0.Z_PK"), QStringLiteral("t0.Z_ENT"), QStringLiteral("t0.Z_OPT") };
    for (const SchemaMapping::Column& c : table->columns) {
        if (!c.property)
            continue;
        // Looked up on the declaring entity, because the root does not know the properties its
        // subentities add.
        const EntityDescription* declaring = c.property->entity();
        const AttributeDescription* a = declaring->attributeNamed(c.property->name());
        const RelationshipDescription* r = a ? nullptr : declaring->relationshipNamed(c.property->name());
        // The key slot found here counts only for a table of one entity. For shared tables
        // decodeSnapshot() looks the slot up again in the row's own entity.
        PropertySlot slot { c.property, a, r, static_cast<int>(columns->size()), -1,
            entity->propertyKeys()->indexOf(c.property->name()) };
        columns->append(QStringLiteral("t0.") + SchemaMapping::quoted(c.name));
        if (r) {
            // The foreign key column holds only a primary key, but an object ID also names the
            // concrete entity. Where the destination tree has several, a subquery fetches the
            // destination row's Z_ENT. With one entity the answer is known and the extra look-up
            // per row is saved.
            if (!treeHasOneEntity(mapping, r->destinationEntity())) {
                slot.entityIndex = static_cast<int>(columns->size());
                columns->append(QStringLiteral("(SELECT d.Z_ENT FROM %1 d WHERE d.Z_PK = t0.%2)")
                                    .arg(SchemaMapping::quoted(mapping.tableName(r->destinationEntity())),
                                        SchemaMapping::quoted(c.name)));
            }
        }
        propertySlots.append(slot);
    }
    layout.oneEntity = treeHasOneEntity(mapping, entity);
    layout.columnList = columns->join(QStringLiteral(", "));
    const QString tableName = SchemaMapping::quoted(mapping.tableName(entity));
    layout.byKeySQL = QStringLiteral("SELECT %1 FROM %2 t0 WHERE t0.Z_PK = ?1").arg(layout.columnList, tableName);
    // json_each() unpacks a single bound array, so the statement text is the same for any number
    // of keys and the limit on bound variables does not come into play.
    layout.byKeysSQL = QStringLiteral("SELECT %1 FROM %2 t0 WHERE t0.Z_PK IN (SELECT value FROM json_each(?1))")
                           .arg(layout.columnList, tableName);
    return layout;
}

QMError invalidRequest(const QString& message, const QString& entity = {})
{
    return objectStoreError(PredicateInvalidError, message, entity);
}

} // namespace

// Builds the JSON array the IN (SELECT value FROM json_each(?1)) queries bind: keys 3 and 7 give
// "[3,7]". No keys give "[]", which is valid JSON and matches no row.
QString keyListParameter(const QList<qint64>& keys)
{
    QString json = QStringLiteral("[");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i)
            json += QLatin1Char(',');
        json += QString::number(keys.at(i));
    }
    return json + QLatin1Char(']');
}

// Asked for by root entity, so all entities of a tree share one layout. The lambda builds it from
// the root for the same reason. Callers keep the returned pointer for as long as they read rows
// with it.
std::shared_ptr<const RowReader::Layout> RowReader::layoutFor(const EntityDescription* entity) const
{
    const SchemaMapping& mapping = m_store.mapping();
    const EntityDescription* root = entity->rootEntity();
    return m_store.snapshotLayout(root, [&] { return std::make_shared<const Layout>(layoutOf(mapping, root)); });
}

// In a tree of one entity zEnt is ignored, so callers without a Z_ENT column may pass 0. Otherwise
// the number decides, and callers have to test the result for null, which stands for an unknown
// number.
const EntityDescription* RowReader::concreteEntity(const EntityDescription* entityInTree, qint64 zEnt) const
{
    const SchemaMapping& mapping = m_store.mapping();
    return treeHasOneEntity(mapping, entityInTree) ? entityInTree->rootEntity()
                                                   : mapping.entityForNumber(static_cast<int>(zEnt));
}

// An unknown entity number gives a default-constructed ID instead of an error. An invalid zEnt
// converts to 0, which is enough for a tree of one entity because concreteEntity() does not look
// at it there.
ManagedObjectID RowReader::objectID(const EntityDescription* entityInTree, qint64 pk, const QVariant& zEnt) const
{
    const EntityDescription* concrete = concreteEntity(entityInTree, zEnt.toLongLong());
    if (!concrete)
        return {};
    return ManagedObjectID::permanent(concrete->name(), pk, m_store.identifier());
}

QMResult<RowSnapshot> RowReader::decodeSnapshot(
    const EntityDescription* entity, const Layout& layout, const SQLiteStatement& row) const
{
    // Asked for at the first row decoded, while the statement is still being stepped, and not
    // again once it is set.
    if (!m_dataVersionRead)
        m_dataVersionRead = m_connection.dataVersionOfCurrentRead();
    RowSnapshot snapshot;
    const EntityDescription* concrete
        = layout.oneEntity ? entity->rootEntity() : concreteEntity(entity, row.columnInt64(1));
    // One such row fails the whole read. fetchObjectIDs() is more lenient and returns an invalid
    // ID in its place.
    if (!concrete)
        return invalidRequest(QStringLiteral("a row has an unknown entity number"), entity->name());
    snapshot.objectID = ManagedObjectID::permanent(concrete->name(), row.columnInt64(0), m_store.identifier());
    snapshot.version = row.columnInt64(2);
    // ID and version have to be filled in before this, as they are the cache's key. A hit returns
    // the cached row whole and reads no further column, so it is only right as long as every
    // writer raises Z_OPT when it changes a row.
    if (m_reuse) {
        // Refetching rows already read is the common case: sharing the
        // cached values skips decoding (text above all) and allocation.
        if (std::optional<RowSnapshot> cached = m_reuse->snapshot(snapshot.objectID, snapshot.version)) {
            ++m_reusedRowCount;
            return std::move(*cached);
        }
    }
    // Laid out by the concrete entity's table, so objects of it read the
    // values by slot number and share them with this snapshot.
    const std::shared_ptr<const PropertyKeys>& keys = concrete->propertyKeys();
    snapshot.values = PropertyValues(keys);
    snapshot.values.reserveSlots();
    for (const PropertySlot& slot : layout.propertySlots) {
        // Only the properties of the row's own entity (siblings share the table).
        if (!layout.oneEntity && !concrete->isKindOfEntity(slot.property->entity()))
            continue;
        // Entities sharing a table have different key lists, so the same column can belong in a
        // different slot from row to row. Only a table of one entity can use the number worked out
        // in the layout.
        const qsizetype keySlot = layout.oneEntity ? slot.keySlot : keys->indexOf(slot.property->name());
        if (const AttributeDescription* a = slot.attribute) {
            QMResult<QVariant> value = attributeValueFromColumn(row, slot.valueIndex, *a);
            if (!value)
                return value.error();
            snapshot.values.setAt(keySlot, std::move(*value));
        } else {
            const RelationshipDescription* r = slot.relationship;
            // Stays invalid for a null foreign key, and also when the destination's entity is
            // unknown. The slot is set either way.
            QVariant destination;
            if (row.columnType(slot.valueIndex) != SQLiteStatement::ColumnType::Null) {
                // The 0 passed without an entity column is never looked at: entityIndex is -1 only
                // for a tree of one entity, where concreteEntity() answers with the root.
                const EntityDescription* target = concreteEntity(
                    r->destinationEntity(), slot.entityIndex >= 0 ? row.columnInt64(slot.entityIndex) : 0);
                if (target)
                    destination = destinationValue(target, row.columnInt64(slot.valueIndex));
            }
            snapshot.values.setAt(keySlot, std::move(destination));
        }
    }
    return snapshot;
}

QVariant RowReader::destinationValue(const EntityDescription* target, qint64 pk) const
{
    // Bounded, so a read naming many distinct objects keeps no large table:
    // past the bound a value is made for its row alone.
    constexpr qsizetype kRemembered = 256;
    // Keyed by the concrete entity and the primary key, as the key alone repeats from table to
    // table. Many rows pointing to one object then share one ID value. Nothing is evicted: after
    // 256 distinct destinations the first 256 stay, and the 257th is built anew each time it is
    // met.
    const QPair<const EntityDescription*, qint64> key(target, pk);
    if (const auto it = m_destinations.constFind(key); it != m_destinations.constEnd())
        return *it;
    QVariant value = QVariant::fromValue(ManagedObjectID::permanent(target->name(), pk, m_store.identifier()));
    if (m_destinations.size() < kRemembered)
        m_destinations.insert(key, value);
    return value;
}

// Appends to `into` and never clears it, which lets rowsForObjectIDs() collect several tables in
// one list. On an error the rows decoded so far stay in the list, so callers return the error and
// drop it.
QMStatus RowReader::readSnapshots(const EntityDescription* entity, const Layout& layout, const QString& sql,
    const QVariantList& parameters, QList<RowSnapshot>& into) const
{
    return m_connection.forEachRow(sql, parameters, [&](const SQLiteStatement& row) -> QMStatus {
        QMResult<RowSnapshot> snapshot = decodeSnapshot(entity, layout, row);
        if (!snapshot)
            return snapshot.error();
        into.append(std::move(*snapshot));
        return {};
    });
}

// Has to be the first to add to `parameters`: the predicate is compiled without a starting number,
// while orderAndLimit() goes on from the size the list has by then. Returns an empty string when
// every row of the table qualifies.
QMResult<QString> RowReader::whereClause(
    const RowFetch& spec, const EntityDescription* entity, QVariantList& parameters) const
{
    const SchemaMapping& mapping = m_store.mapping();
    QStringList conditions;
    if (spec.includesSubentities) {
        const QString restriction = mapping.entityRestriction(entity, QStringLiteral("t0"));
        if (!restriction.isEmpty())
            conditions.append(restriction);
    } else if (!treeHasOneEntity(mapping, entity)) {
        // Leaves out rows of subentities, which live in the same table. For entity number 5 the
        // test reads "t0.Z_ENT = 5". In a tree of one entity there is nothing to leave out.
        conditions.append(QStringLiteral("t0.Z_ENT = %1").arg(mapping.entityNumber(entity)));
    }
    if (spec.predicate) {
        const Predicate predicate = spec.substitutionVariables.isEmpty()
            ? *spec.predicate
            : spec.predicate->withSubstitutionVariables(spec.substitutionVariables);
        QMResult<CompiledPredicate> compiled = m_store.predicateSQL().compile(predicate, entity);
        if (!compiled)
            return compiled.error();
        // The parentheses keep an OR inside the predicate from escaping the AND with the entity
        // test: "x AND (a OR b)" is not "x AND a OR b".
        conditions.append(QLatin1Char('(') + compiled->sql + QLatin1Char(')'));
        parameters += compiled->parameters;
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(" AND ");
}

QMResult<QString> RowReader::orderAndLimit(
    const RowFetch& spec, const EntityDescription* entity, QVariantList& parameters) const
{
    const PredicateCompiler compiler(m_store.mapping());
    QStringList order;
    for (const SortDescriptor& sort : spec.sortDescriptors) {
        // Numbering continues after the WHERE clause's parameters: with two of those in the list,
        // the first sort key starts at ?3. Each key's parameters are appended before the next key
        // is compiled, so numbers and list stay in step.
        QMResult<CompiledExpression> key = compiler.compileExpression(
            Expression::keyPath(sort.key), entity, QStringLiteral("t0"), static_cast<int>(parameters.size()) + 1);
        if (!key)
            return key.error();
        parameters += key->parameters;
        QString term = key->sql;
        if (sort.caseInsensitive)
            term = QStringLiteral("qm_fold(%1, 1)").arg(term);
        order.append(term + (sort.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    }

    QString tail;
    // Rows with equal sort keys could otherwise change places between two fetches, and a page
    // could repeat or miss some. A grouped result has no single row behind it, so it gets no such
    // term.
    if (spec.resultType != FetchResultType::Dictionaries || spec.propertiesToGroupBy.isEmpty())
        order.append(QStringLiteral("t0.Z_PK")); // a stable order for offset and limit
    if (!order.isEmpty())
        tail += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    // SQLite accepts OFFSET only after LIMIT, and a negative limit means none: offset 20 without a
    // limit becomes "LIMIT -1 OFFSET 20".
    if (spec.fetchLimit > 0 || spec.fetchOffset > 0)
        tail += QStringLiteral(" LIMIT %1 OFFSET %2")
                    .arg(spec.fetchLimit > 0 ? spec.fetchLimit : -1)
                    .arg(spec.fetchOffset);
    return tail;
}

namespace {

// Adds the properties of the row itself `expression` reads to `read`; false
// when it reads anything else (a key path of several steps, a subquery, a
// function), which an index of the row's own columns cannot answer.
bool ownPropertiesRead(const Expression& expression, QSet<QString>& read)
{
    switch (expression.expressionType()) {
    case ExpressionType::ConstantValue:
    case ExpressionType::EvaluatedObject:
        return true;
    case ExpressionType::KeyPath:
        // Accepts a single step from the row itself, such as "title". "journal.name" has two
        // components and leads to another table, so it is refused.
        if (expression.operand().expressionType() != ExpressionType::EvaluatedObject
            || expression.keyPathComponents().size() != 1)
            return false;
        read.insert(expression.keyPathComponents().first());
        return true;
    default:
        return false;
    }
}

// Walks the whole predicate tree and stops at the first part an index could not answer. `read` may
// then hold only some of the names, which does no harm because indexedBy() gives up on false.
bool ownPropertiesRead(const Predicate& predicate, QSet<QString>& read)
{
    switch (predicate.predicateType()) {
    case PredicateType::True:
    case PredicateType::False:
        return true;
    case PredicateType::And:
    case PredicateType::Or:
    case PredicateType::Not:
        return std::all_of(predicate.subpredicates().begin(), predicate.subpredicates().end(),
            [&](const Predicate& p) { return ownPropertiesRead(p, read); });
    case PredicateType::Comparison:
        // Any other modifier compares over a collection, whose members are not columns of this
        // row.
        return predicate.comparisonModifier() == ComparisonModifier::Direct
            && ownPropertiesRead(predicate.leftExpression(), read)
            && ownPropertiesRead(predicate.rightExpression(), read);
    }
    return false;
}

} // namespace

QString RowReader::indexedBy(const RowFetch& spec, const EntityDescription* entity) const
{
    // Only where the index alone answers: a scan of it then costs at most
    // one pass over its entries, however few rows match. A filter on
    // columns it does not hold would look each row up in the table.
    if (!spec.readsInSortOrder || spec.resultType != FetchResultType::ObjectIDs
        || !treeHasOneEntity(m_store.mapping(), entity))
        return {};
    // The flag of each pair means descending, the reverse of SortDescriptor::ascending.
    QList<std::pair<QString, bool>> order;
    for (const SortDescriptor& sort : spec.sortDescriptors) {
        // An index holds the plain values of this table's own columns, so neither a folded order
        // nor one through a relationship can be read from it.
        if (sort.caseInsensitive || sort.key.contains(QLatin1Char('.')))
            return {};
        order.append({ sort.key, !sort.ascending });
    }
    // Every property the statement touches besides the sort keys. The index has to hold them all,
    // or each entry would need a look-up in the table.
    QSet<QString> read;
    if (!spec.textBesideIDs.isEmpty())
        read.insert(spec.textBesideIDs);
    if (spec.predicate) {
        const Predicate predicate = spec.substitutionVariables.isEmpty()
            ? *spec.predicate
            : spec.predicate->withSubstitutionVariables(spec.substitutionVariables);
        if (!ownPropertiesRead(predicate, read))
            return {};
    }
    // SQLite refuses to prepare a statement when the index after INDEXED BY does not exist or
    // cannot be used. The clause is therefore added only when the mapping names an index, and
    // otherwise the planner is left to choose.
    const QString index = m_store.mapping().compoundIndexInOrder(entity, order, read);
    return index.isEmpty() ? QString() : QStringLiteral(" INDEXED BY ") + SchemaMapping::quoted(index);
}

QMResult<FetchResult> RowReader::fetch(const RowFetch& spec)
{
    const SchemaMapping& mapping = m_store.mapping();
    const EntityDescription* entity = mapping.model().entityNamed(spec.entityName);
    if (!entity)
        return invalidRequest(QStringLiteral("no entity named \"%1\"").arg(spec.entityName), spec.entityName);
    if (spec.fetchLimit < 0 || spec.fetchOffset < 0)
        return invalidRequest(QStringLiteral("fetch limit and offset cannot be negative"), spec.entityName);

    // Shared by the next two calls, whose order matters: the sort keys' parameter numbers start
    // where those of the WHERE clause end.
    QVariantList parameters;
    const QMResult<QString> where = whereClause(spec, entity, parameters);
    if (!where)
        return where.error();
    const QMResult<QString> tail = orderAndLimit(spec, entity, parameters);
    if (!tail)
        return tail.error();

    const Query query { SchemaMapping::quoted(mapping.tableName(entity)) + QStringLiteral(" t0")
            + indexedBy(spec, entity),
        *where, *tail, parameters };
    switch (spec.resultType) {
    case FetchResultType::Count:
        return fetchCount(spec, query);
    case FetchResultType::ObjectIDs:
        return fetchObjectIDs(spec, entity, query);
    case FetchResultType::Snapshots:
        return fetchSnapshots(spec, entity, query);
    case FetchResultType::Dictionaries:
        // Gets the separate pieces instead of the query, because its select list can have
        // parameters of its own. They come first, and the numbers in WHERE and ORDER BY have to be
        // moved up behind them.
        return fetchDictionaries(spec, entity, *where, parameters, *tail);
    }
    return FetchResult();
}

QMResult<FetchResult> RowReader::fetchCount(const RowFetch& spec, const Query& query)
{
    // Limit and offset have to act on the rows before they are counted, hence the subquery: 50
    // matches with limit 20 and offset 40 count as 10. On the outer statement they would act on
    // the single row COUNT returns. Without either, the sort is left out as well.
    const QString sql = spec.fetchLimit > 0 || spec.fetchOffset > 0
        ? QStringLiteral("SELECT COUNT(*) FROM (SELECT t0.Z_PK FROM %1%2%3)").arg(query.table, query.where, query.tail)
        : QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(query.table, query.where);
    QMResult<QList<QVariantList>> rows = m_connection.query(sql, query.parameters);
    if (!rows)
        return rows.error();
    FetchResult result;
    // COUNT without GROUP BY returns exactly one row, even when nothing matches, so first() has
    // something to read.
    result.count = rows->first().first().toLongLong();
    return result;
}

// Stepped into keys and runs first, the lists then made at their size:
// growing 100,000 IDs and texts row by row copied them over and over.
// Neighbouring rows nearly always share their entity and their text (a
// month of a list), so each run holds one copy.
struct RowReader::IDRuns {
    struct EntityRun {
        const EntityDescription* concrete;
        qsizetype count;
    };
    struct TextRun {
        QString text; // null for a null value
        // The stored form of the text, kept to compare with the next row without decoding that
        // one.
        QByteArray bytes;
        qsizetype count;
    };
    // One key per row, in row order. The counts of `entities` add up to its size, and so do those
    // of `texts` when a text is read, which is how fetchObjectIDs() matches the three up again.
    std::vector<qint64> keys;
    std::vector<EntityRun> entities;
    std::vector<TextRun> texts;
    qint64 lastEnt = -1;

    void addEntity(const RowReader& reader, const EntityDescription* entity, qint64 ent)
    {
        // The empty test opens a run for the first row whatever its number is, so that back()
        // below is valid.
        if (ent != lastEnt || entities.empty()) {
            entities.push_back({ reader.concreteEntity(entity, ent), 0 });
            lastEnt = ent;
        }
        ++entities.back().count;
    }

    void addText(const SQLiteStatement& row, int column)
    {
        // Null rows form runs of their own. Null, null, "May", "May", null becomes three runs with
        // counts 2, 2 and 1.
        if (row.columnType(column) == SQLiteStatement::ColumnType::Null) {
            if (texts.empty() || !texts.back().text.isNull())
                texts.push_back({ QString(), QByteArray(), 0 });
        } else {
            // Compared as stored bytes: most rows repeat the row before, and
            // need no text of their own.
            const QByteArrayView bytes(reinterpret_cast<const char*>(sqlite3_column_text(row.handle(), column)),
                sqlite3_column_bytes(row.handle(), column));
            // A null run is told apart before the bytes are compared, since an empty text has no
            // bytes either. The bytes belong to the current row and are gone after the next step,
            // so a new run stores a copy.
            if (texts.empty() || texts.back().text.isNull() || bytes != QByteArrayView(texts.back().bytes)) {
                // Never a null text, so it stays apart from a null value.
                QString text = QString::fromUtf8(bytes);
                if (text.isNull())
                    text = QLatin1String("");
                texts.push_back({ std::move(text), bytes.toByteArray(), 0 });
            }
        }
        ++texts.back().count;
    }
};

namespace {

// The select-list addition that reads `spec`'s textBesideIDs beside each
// ID as text, or the error that it names no stored text attribute.
QMResult<QString> besideIDsColumn(const SchemaMapping& mapping, const EntityDescription* entity, const RowFetch& spec)
{
    // A transient attribute has no column to read, so it is refused together with unknown names
    // and attributes of other types.
    const AttributeDescription* attribute = entity->attributeNamed(spec.textBesideIDs);
    if (!attribute || attribute->isTransient() || attribute->attributeType() != AttributeType::String)
        return invalidRequest(
            QStringLiteral("\"%1\" is no stored text attribute").arg(spec.textBesideIDs), spec.entityName);
    const QString column = QStringLiteral("t0.") + SchemaMapping::quoted(mapping.columnName(attribute));
    // Read as text: a packed column's BLOBs through qm_text.
    return attribute->storesCompressed() ? QStringLiteral(", qm_text(%1)").arg(column) : QStringLiteral(", ") + column;
}

} // namespace

QMResult<FetchResult> RowReader::fetchObjectIDs(
    const RowFetch& spec, const EntityDescription* entity, const Query& query)
{
    const SchemaMapping& mapping = m_store.mapping();
    // Read in place: a list of values per row costs more than the IDs
    // themselves when a long list fetches every ID.
    QString besideColumn;
    // Beyond this block an empty besideColumn also serves as the sign that no text was asked for.
    // When set, it begins with its own comma and becomes column 2 of the select list.
    if (!spec.textBesideIDs.isEmpty()) {
        QMResult<QString> column = besideIDsColumn(mapping, entity, spec);
        if (!column)
            return column.error();
        besideColumn = std::move(*column);
    }
    // A table of one entity names it without reading the rows' entity
    // column, so an index holding the other columns answers alone.
    const QString entityColumn = treeHasOneEntity(mapping, entity) ? QString::number(mapping.entityNumber(entity))
                                                                   : QStringLiteral("t0.Z_ENT");
    IDRuns runs;
    const QMStatus read
        = m_connection.forEachRow(QStringLiteral("SELECT t0.Z_PK, %1%2 FROM %3%4%5")
                                      .arg(entityColumn, besideColumn, query.table, query.where, query.tail),
            query.parameters, [&](const SQLiteStatement& row) -> QMStatus {
                // Column 1 is there in either case, as the row's Z_ENT or as the constant for a
                // table of one entity, so the column numbers do not depend on the kind of table.
                runs.keys.push_back(row.columnInt64(0));
                runs.addEntity(*this, entity, row.columnInt64(1));
                if (!besideColumn.isEmpty())
                    runs.addText(row, 2);
                return {};
            });
    if (!read)
        return read.error();

    FetchResult result;
    result.objectIDs.reserve(qsizetype(runs.keys.size()));
    // Runs on through all keys while the runs supply the entities: keys 5, 6 and 9 with the runs
    // (A, 2) and (B, 1) give A/5, A/6 and B/9. A row of unknown entity gets an invalid ID rather
    // than being dropped, which keeps the texts in line with the IDs.
    size_t at = 0;
    for (const IDRuns::EntityRun& run : runs.entities) {
        for (qsizetype k = 0; k < run.count; ++k, ++at)
            result.objectIDs.append(run.concrete
                    ? ManagedObjectID::permanent(run.concrete->name(), runs.keys[at], m_store.identifier())
                    : ManagedObjectID());
    }
    if (!besideColumn.isEmpty()) {
        result.textsBesideIDs.reserve(qsizetype(runs.keys.size()));
        // Adds run.count copies at the end. They are implicitly shared, so a long run of one text
        // costs a single buffer.
        for (const IDRuns::TextRun& run : runs.texts)
            result.textsBesideIDs.insert(result.textsBesideIDs.size(), run.count, run.text);
    }
    result.count = result.objectIDs.size();
    return result;
}

QMResult<FetchResult> RowReader::fetchSnapshots(
    const RowFetch& spec, const EntityDescription* entity, const Query& query)
{
    // The shared pointer has to live as long as `layout`, which refers into it.
    const std::shared_ptr<const Layout> cached = layoutFor(entity);
    const Layout& layout = *cached;
    FetchResult result;
    // An upper bound only, as fewer rows may match.
    if (spec.fetchLimit > 0)
        result.snapshots.reserve(spec.fetchLimit);
    if (QMStatus s = readSnapshots(entity, layout,
            QStringLiteral("SELECT %1 FROM %2%3%4").arg(layout.columnList, query.table, query.where, query.tail),
            query.parameters, result.snapshots);
        !s)
        return s.error();
    result.count = result.snapshots.size();
    return result;
}

namespace {

// The keys a dictionary fetch reads: those asked for, or every stored
// attribute and to-one when none are and nothing is grouped; an error when
// the grouping does not fit them.
QMResult<QStringList> dictionaryKeys(const RowFetch& spec, const EntityDescription* entity)
{
    const bool grouping = !spec.propertiesToGroupBy.isEmpty();
    QStringList keys = spec.propertiesToFetch;
    if (keys.isEmpty() && !grouping) {
        for (const AttributeDescription* a : entity->attributes()) {
            if (!a->isTransient())
                keys.append(a->name());
        }
        for (const RelationshipDescription* r : entity->relationships()) {
            if (!r->isToMany())
                keys.append(r->name());
        }
    }
    // This check and the next leave the fetched keys and the grouped keys naming the same
    // properties. Grouping by "journal" while fetching "journal" and "title" is an error: one
    // group can hold many titles, and SQLite would pick one of them without complaint.
    for (const QString& group : spec.propertiesToGroupBy) {
        if (!keys.contains(group))
            return invalidRequest(
                QStringLiteral("the group-by key \"%1\" must also be fetched").arg(group), entity->name());
    }
    if (grouping) {
        for (const QString& key : keys) {
            if (!spec.propertiesToGroupBy.contains(key))
                return invalidRequest(
                    QStringLiteral("\"%1\" is fetched but neither grouped by nor aggregated").arg(key), entity->name());
        }
    }
    return keys;
}

// The select list of a dictionary fetch, and what each output column becomes.
class DictionarySelect {
public:
    struct Output {
        // The key under which the value goes into the dictionary.
        QString name;
        // How dictionaryOfRow() turns the column into a value: by the attribute if set, else as an
        // object ID if objectEntity is set, else as stored.
        const AttributeDescription* attribute = nullptr;
        const EntityDescription* objectEntity = nullptr;
        int valueIndex = 0;
        // Column of the object's Z_ENT, or -1 when its tree has one entity.
        int entityIndex = -1;
        bool isCount = false;
    };

    DictionarySelect(const SchemaMapping& mapping, const RowFetch& spec, const EntityDescription* entity)
        : m_mapping(mapping)
        , m_compiler(mapping)
        , m_spec(spec)
        , m_entity(entity)
    {
    }

    QMStatus addKey(const QString& key)
    {
        QMResult<CompiledExpression> c = compile(Expression::keyPath(key));
        if (!c)
            return c.error();
        // Taken before the column is appended, so the size is the index the column is about to
        // get. Outputs refer to columns by index because the two lists can differ in length: an
        // object may take two columns.
        Output out { key, c->attribute, c->objectEntity, static_cast<int>(columns.size()), -1, false };
        columns.append(c->sql);
        // The same SQL text is used again in GROUP BY. That works with parameters in it, because
        // they are numbered and a repeated ?N refers to the same value.
        if (!m_spec.propertiesToGroupBy.isEmpty() && m_spec.propertiesToGroupBy.contains(key))
            groupTerms.append(c->sql);
        addEntityColumn(out, c->sql);
        outputs.append(out);
        return {};
    }

    QMStatus addExpression(const ExpressionDescription& description)
    {
        if (!m_spec.propertiesToGroupBy.isEmpty() && description.function == ExpressionDescription::Function::Value)
            return invalidRequest(
                QStringLiteral("the expression \"%1\" must be an aggregate when grouping").arg(description.name),
                m_entity->name());
        QMResult<CompiledExpression> c = compile(description.expression);
        if (!c)
            return c.error();
        Output out { description.name, c->attribute, c->objectEntity, static_cast<int>(columns.size()), -1, false };
        if (description.function == ExpressionDescription::Function::Count) {
            // Comes after the expression was compiled, so a condition's parameters are numbered
            // after the expression's.
            QMResult<QString> counted = countColumn(description, c->sql);
            if (!counted)
                return counted.error();
            columns.append(*counted);
            out.isCount = true;
            // A count is a plain integer. With the attribute or entity of the counted expression
            // left in place, dictionaryOfRow() would decode it as a value of that attribute or as
            // an object's key.
            out.attribute = nullptr;
            out.objectEntity = nullptr;
        } else {
            columns.append(c->sql);
            addEntityColumn(out, c->sql);
        }
        outputs.append(out);
        return {};
    }

    QList<Output> outputs;
    QStringList columns;
    QStringList groupTerms;
    // The select list comes before WHERE in the statement, so its parameters
    // are numbered first; the WHERE/ORDER BY parameters follow.
    QVariantList selectParameters;

private:
    // Counting the rows themselves: COUNT(*) skips reading Z_PK for each
    // row, which counting a column cannot. A condition counts only the rows
    // where it holds (a null result is not holding, as in WHERE).
    QMResult<QString> countColumn(const ExpressionDescription& description, const QString& expressionSQL)
    {
        const bool rows = description.expression.expressionType() == ExpressionType::EvaluatedObject;
        if (!description.condition)
            return rows ? QStringLiteral("COUNT(*)") : QStringLiteral("COUNT(%1)").arg(expressionSQL);
        const Predicate condition = m_spec.substitutionVariables.isEmpty()
            ? *description.condition
            : description.condition->withSubstitutionVariables(m_spec.substitutionVariables);
        // If the expression already added one parameter, the condition starts at ?2.
        QMResult<CompiledPredicate> compiled = m_compiler.compile(
            condition, m_entity, QStringLiteral("t0"), static_cast<int>(selectParameters.size()) + 1);
        if (!compiled)
            return compiled.error();
        selectParameters += compiled->parameters;
        // CASE without ELSE gives null where the condition does not hold, and COUNT passes over
        // nulls. With a column after THEN, rows where that column is null are left out as well.
        return QStringLiteral("COUNT(CASE WHEN (%1) THEN %2 END)")
            .arg(compiled->sql, rows ? QStringLiteral("1") : expressionSQL);
    }

    QMResult<CompiledExpression> compile(const Expression& e)
    {
        QMResult<CompiledExpression> c = m_compiler.compileExpression(
            e, m_entity, QStringLiteral("t0"), static_cast<int>(selectParameters.size()) + 1);
        // Added only on success, so the size of selectParameters always matches the numbers handed
        // out, and the next call can start at size + 1.
        if (c)
            selectParameters += c->parameters;
        return c;
    }

    // An object of a tree of several entities needs its row's Z_ENT too.
    void addEntityColumn(Output& out, const QString& keySQL)
    {
        if (!out.objectEntity || treeHasOneEntity(m_mapping, out.objectEntity))
            return;
        // Changes `out`, so it has to run before the caller copies it into `outputs`. It also
        // relies on the value's own column being in the list already, which puts the entity column
        // right behind it.
        out.entityIndex = static_cast<int>(columns.size());
        columns.append(QStringLiteral("(SELECT d.Z_ENT FROM %1 d WHERE d.Z_PK = %2)")
                           .arg(SchemaMapping::quoted(m_mapping.tableName(out.objectEntity)), keySQL));
    }

    const SchemaMapping& m_mapping;
    const PredicateCompiler m_compiler;
    const RowFetch& m_spec;
    const EntityDescription* m_entity;
};

// `sql` with every ?N parameter number moved up by `shift`.
QString shiftedParameterNumbers(const QString& sql, int shift)
{
    if (shift == 0)
        return sql;
    QString out;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        // Takes every question mark for the start of a parameter number, so the SQL passed in must
        // not contain one for any other purpose. With a shift of 2, "a = ?1 AND b = ?12" becomes
        // "a = ?3 AND b = ?14".
        if (sql.at(i) != QLatin1Char('?')) {
            out += sql.at(i);
            continue;
        }
        qsizetype end = i + 1;
        // Runs over all the digits, so that ?12 is read as 12 and not as 1 followed by a stray 2.
        while (end < sql.size() && sql.at(end).isDigit())
            ++end;
        out += QLatin1Char('?') + QString::number(sql.mid(i + 1, end - i - 1).toInt() + shift);
        // The loop's own increment then moves on to the first character after the number.
        i = end - 1;
    }
    return out;
}

// One result row as a dictionary; null values are left out.
QMResult<QVariantMap> dictionaryOfRow(
    const RowReader& reader, const QList<DictionarySelect::Output>& outputs, const QVariantList& row)
{
    QVariantMap dictionary;
    for (const DictionarySelect::Output& out : outputs) {
        const QVariant& stored = row.at(out.valueIndex);
        if (stored.isNull() || !stored.isValid())
            continue;
        if (out.attribute) {
            QMResult<QVariant> value = attributeValueFromStorage(stored, *out.attribute);
            if (!value)
                return value.error();
            dictionary.insert(out.name, *value);
        } else if (out.objectEntity) {
            // Without an entity column an invalid value is passed, which objectID() accepts
            // because the tree then has one entity. An ID that comes out invalid leaves its key
            // out, as a null would.
            const ManagedObjectID id = reader.objectID(
                out.objectEntity, stored.toLongLong(), out.entityIndex >= 0 ? row.at(out.entityIndex) : QVariant());
            if (id.isValid())
                dictionary.insert(out.name, QVariant::fromValue(id));
        } else {
            dictionary.insert(out.name, stored);
        }
    }
    return dictionary;
}

} // namespace

QMResult<FetchResult> RowReader::fetchDictionaries(const RowFetch& spec, const EntityDescription* entity,
    const QString& where, QVariantList parameters, const QString& tail)
{
    const SchemaMapping& mapping = m_store.mapping();
    const QMResult<QStringList> keys = dictionaryKeys(spec, entity);
    if (!keys)
        return keys.error();
    DictionarySelect select(mapping, spec, entity);
    // Keys go in before expressions. This fixes the order of the output columns and of the select
    // list's parameters, and the row decoding below depends on nothing but the indexes recorded
    // here.
    for (const QString& key : *keys) {
        if (QMStatus s = select.addKey(key); !s)
            return s.error();
    }
    for (const ExpressionDescription& description : spec.expressions) {
        if (QMStatus s = select.addExpression(description); !s)
            return s.error();
    }
    if (select.columns.isEmpty())
        return invalidRequest(QStringLiteral("a dictionary fetch needs properties or expressions"), entity->name());

    // The WHERE/ORDER BY parameter numbers come past the select list's.
    const int shift = static_cast<int>(select.selectParameters.size());
    // DISTINCT compares the selected values only; the ORDER BY terms still
    // order what remains.
    QString sql = QStringLiteral("SELECT %1%2 FROM %3 t0%4")
                      .arg(spec.returnsDistinctResults ? QStringLiteral("DISTINCT ") : QString(),
                          select.columns.join(QStringLiteral(", ")), SchemaMapping::quoted(mapping.tableName(entity)),
                          shiftedParameterNumbers(where, shift));
    // groupTerms cannot be empty here: dictionaryKeys() has made sure that each group-by key is
    // also fetched, and addKey() records a term for it.
    if (!spec.propertiesToGroupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + select.groupTerms.join(QStringLiteral(", "));
    sql += shiftedParameterNumbers(tail, shift);
    // The values are joined in the order of the numbers. With two parameters in the select list
    // and three from WHERE and ORDER BY, the latter's ?1 to ?3 have become ?3 to ?5, which is
    // where their values now stand.
    QMResult<QList<QVariantList>> rows = m_connection.query(sql, select.selectParameters + parameters);
    if (!rows)
        return rows.error();
    FetchResult result;
    for (const QVariantList& row : *rows) {
        QMResult<QVariantMap> dictionary = dictionaryOfRow(*this, select.outputs, row);
        if (!dictionary)
            return dictionary.error();
        result.dictionaries.append(std::move(*dictionary));
    }
    result.count = result.dictionaries.size();
    return result;
}

// IDs without a matching row are left out without an error, so the result can be shorter than
// `ids` and has to be matched by object ID, not by position. With several IDs, one that is given
// twice is answered twice.
QMResult<QList<RowSnapshot>> RowReader::rowsForObjectIDs(const QList<ManagedObjectID>& ids)
{
    const SchemaMapping& mapping = m_store.mapping();
    const auto rootOf = [&](const ManagedObjectID& id) -> const EntityDescription* {
        const EntityDescription* entity = mapping.model().entityNamed(id.entityName());
        // Unknown entities, temporary IDs and keys below 1 name no stored row, so they are skipped
        // before any query.
        if (!entity || id.isTemporaryID() || id.primaryKey() <= 0)
            return nullptr;
        return entity->rootEntity();
    };
    // The row may be of another entity of the same table.
    const auto sameEntity = [](const RowSnapshot& row, const ManagedObjectID& id) {
        return row.objectID.primaryKey() == id.primaryKey() && row.objectID.entityName() == id.entityName();
    };
    QList<RowSnapshot> found;
    if (ids.size() == 1) {
        // A single fault, the common case: a primary-key lookup without the
        // grouping and reordering below.
        const ManagedObjectID& id = ids.first();
        const EntityDescription* root = rootOf(id);
        if (!root)
            return found;
        const std::shared_ptr<const Layout> layout = layoutFor(root);
        if (QMStatus s = readSnapshots(root, *layout, layout->byKeySQL, { id.primaryKey() }, found); !s)
            return s.error();
        // The key exists but belongs to another entity of the tree, which counts as not found.
        if (!found.isEmpty() && !sameEntity(found.first(), id))
            found.clear();
        return found;
    }
    // Group by table so each table is read with one statement.
    QList<const EntityDescription*> roots;
    // QHash has no fixed order, so `roots` beside it keeps the tables in the order they first
    // appear.
    QHash<const EntityDescription*, QList<qint64>> keysByRoot;
    for (const ManagedObjectID& id : ids) {
        if (const EntityDescription* root = rootOf(id)) {
            auto it = keysByRoot.find(root);
            if (it == keysByRoot.end()) {
                roots.append(root);
                it = keysByRoot.insert(root, {});
            }
            it->append(id.primaryKey());
        }
    }
    // Filled table by table, and within a table in whatever order SQLite delivers the rows.
    QList<RowSnapshot> rows;
    rows.reserve(ids.size());
    for (const EntityDescription* root : std::as_const(roots)) {
        const std::shared_ptr<const Layout> layout = layoutFor(root);
        const QList<qint64>& keys = keysByRoot[root];
        // One key (a single fault) is a plain primary-key lookup.
        const QMStatus s = keys.size() == 1
            ? readSnapshots(root, *layout, layout->byKeySQL, { keys.first() }, rows)
            : readSnapshots(root, *layout, layout->byKeysSQL, { keyListParameter(keys) }, rows);
        if (!s)
            return s.error();
    }
    // Back into the order asked for, by table and primary key (callers may
    // leave the store identifier out).
    QHash<QPair<const EntityDescription*, qint64>, qsizetype> index;
    index.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const EntityDescription* entity = mapping.model().entityNamed(rows.at(i).objectID.entityName());
        // Keyed by root entity, because primary keys are unique only within a table. The position
        // is stored rather than the row, so that nothing is copied until it is asked for.
        index.insert({ entity ? entity->rootEntity() : nullptr, rows.at(i).objectID.primaryKey() }, i);
    }
    found.reserve(rows.size());
    for (const ManagedObjectID& id : ids) {
        const EntityDescription* root = rootOf(id);
        if (!root)
            continue;
        // Asking for A/3, B/1, A/2 may have read A/2, A/3, B/1, and this puts them back as asked.
        // The entity is compared too, since the index finds a row by its table alone.
        if (auto f = index.constFind({ root, id.primaryKey() }); f != index.constEnd() && sameEntity(rows.at(*f), id))
            found.append(rows.at(*f));
    }
    return found;
}

// An unknown entity, an unknown relationship and a to-one all end in the same error, so callers
// can use the result as a to-many without testing again.
QMResult<const RelationshipDescription*> RowReader::toManyRelationship(
    const QString& entityName, const QString& relationshipName) const
{
    const EntityDescription* entity = m_store.mapping().model().entityNamed(entityName);
    const RelationshipDescription* r = entity ? entity->relationshipNamed(relationshipName) : nullptr;
    if (!r || !r->isToMany())
        return invalidRequest(
            QStringLiteral("\"%1\" is not a to-many relationship of %2").arg(relationshipName, entityName), entityName);
    return r;
}

// `sourceTest` is the text after the source column, either "= ?1" or an IN over a key list. Both
// forms of the statement return the member's key, its Z_ENT and the source's key, in that order,
// and the callers read them by number.
QString RowReader::destinationSQL(const RelationshipDescription* r, const QString& sourceTest) const
{
    const SchemaMapping& mapping = m_store.mapping();
    const SchemaMapping::ToManyStorage storage = mapping.toManyStorage(r);
    const QString destinationTable = SchemaMapping::quoted(mapping.tableName(r->destinationEntity()));
    if (storage.kind == SchemaMapping::ToManyStorage::InverseForeignKey) {
        // The members' own table points back at the source here, so no join is needed. Sorting by
        // the source first keeps each source's members together. Then comes the order column, if
        // there is one, and the primary key settles ties.
        const QString fk = QStringLiteral("t0.") + SchemaMapping::quoted(storage.foreignKeyColumn);
        return QStringLiteral("SELECT t0.Z_PK, t0.Z_ENT, %2 FROM %1 t0 WHERE %2 %3 ORDER BY %2, %4t0.Z_PK")
            .arg(destinationTable, fk, sourceTest,
                storage.orderColumn.isEmpty()
                    ? QString()
                    : QStringLiteral("t0.") + SchemaMapping::quoted(storage.orderColumn) + QStringLiteral(", "));
    }
    // Otherwise the pairs live in a table of their own, and the join to the members' table
    // supplies their Z_ENT. The order column, if any, is then read from the pair and not from the
    // member.
    const QString source = QStringLiteral("j.") + SchemaMapping::quoted(storage.sourceColumn);
    return QStringLiteral("SELECT t0.Z_PK, t0.Z_ENT, %4 FROM %1 j JOIN %2 t0 ON t0.Z_PK = j.%3 WHERE %4 %5 "
                          "ORDER BY %4, %6t0.Z_PK")
        .arg(SchemaMapping::quoted(storage.table), destinationTable, SchemaMapping::quoted(storage.memberColumn),
            source, sourceTest,
            storage.orderColumn.isEmpty()
                ? QString()
                : QStringLiteral("j.") + SchemaMapping::quoted(storage.orderColumn) + QStringLiteral(", "));
}

QMResult<QList<ManagedObjectID>> RowReader::destinationObjectIDs(
    const ManagedObjectID& source, const QString& relationshipName)
{
    QMResult<const RelationshipDescription*> r = toManyRelationship(source.entityName(), relationshipName);
    if (!r)
        return r.error();
    QMResult<QList<QVariantList>> rows
        = m_connection.query(destinationSQL(*r, QStringLiteral("= ?1")), { source.primaryKey() });
    if (!rows)
        return rows.error();
    // Stays empty when the source has no members, and equally when there is no such source row.
    QList<ManagedObjectID> ids;
    for (const QVariantList& row : *rows)
        ids.append(objectID((*r)->destinationEntity(), row.at(0).toLongLong(), row.at(1)));
    return ids;
}

QMResult<QHash<qint64, QList<ManagedObjectID>>> RowReader::destinationObjectIDsOfSources(
    const QList<ManagedObjectID>& sources, const QString& relationshipName)
{
    QHash<qint64, QList<ManagedObjectID>> members;
    if (sources.isEmpty())
        return members;
    // The relationship is looked up on the first source and used for all, and the result is keyed
    // by primary key alone. The sources must therefore come from one table and share this
    // relationship.
    QMResult<const RelationshipDescription*> r = toManyRelationship(sources.first().entityName(), relationshipName);
    if (!r)
        return r.error();
    QList<qint64> keys;
    keys.reserve(sources.size());
    for (const ManagedObjectID& source : sources)
        keys.append(source.primaryKey());
    const QString sql = destinationSQL(*r, QStringLiteral("IN (SELECT value FROM json_each(?1))"));
    const QMStatus read
        = m_connection.forEachRow(sql, { keyListParameter(keys) }, [&](const SQLiteStatement& row) -> QMStatus {
              // Column 2 is the source's key, and the first row of a source creates its list. The
              // rows arrive in relationship order, so appending keeps it. A source without members
              // has no entry at all, which callers should read as an empty list.
              members[row.columnInt64(2)].append(
                  objectID((*r)->destinationEntity(), row.columnInt64(0), QVariant(row.columnInt64(1))));
              return {};
          });
    if (!read)
        return read.error();
    return members;
}

} // namespace platform
