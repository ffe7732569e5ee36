// The model's SQLite layout: entity numbers by tree, table, column and join table names, and entity
// restrictions.
#include "platform/objectstore/sql/SchemaMapping.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace platform {

namespace {

// Takes the list by value and sorts that copy. Entity numbers follow this order, so it must depend
// on names alone and not on how the model lists its entities.
QList<const EntityDescription*> sortedByName(QList<const EntityDescription*> entities)
{
    std::sort(entities.begin(), entities.end(), [](const auto* a, const auto* b) { return a->name() < b->name(); });
    return entities;
}

// Gives, for example, "Note.tags". mapToMany() compares the keys of the two sides to choose one
// owner, and uses the owner's key to find their shared join table.
QString joinTableKey(const RelationshipDescription* r)
{
    return r->entity()->name() + QLatin1Char('.') + r->name();
}

QString rootTableName(const EntityDescription* entity)
{
    // A whole inheritance tree lives in the table of its root: if Note is a subentity of Item,
    // both give ZITEM.
    return QStringLiteral("Z") + entity->rootEntity()->name().toUpper();
}

// The key of the layout among the model's derived data.
const char schemaLayoutKey = 0;

} // namespace

// Holds pointers into the model's descriptions, never a copy of the model.
struct SchemaMapping::Layout {
    explicit Layout(const ManagedObjectModel& model);

    // The steps of building the layout, in order.
    using TreeOrder = QHash<const EntityDescription*, QList<const EntityDescription*>>;
    // Fills the number maps and returns each root's entities in numbering order, which the later
    // steps use.
    TreeOrder numberEntities(const QList<const EntityDescription*>& roots);
    Table entityTable(const EntityDescription* root, const QList<const EntityDescription*>& order);
    // Join tables, each once for the relationship and its inverse.
    struct JoinTables {
        QList<Table> tables;
        // The owner's joinTableKey() mapped to a position in `tables`; the positions hold only
        // until that list is sorted.
        QHash<QString, qsizetype> byOwner;
    };
    void mapToMany(const RelationshipDescription& r, const QHash<const EntityDescription*, qsizetype>& tableIndex,
        JoinTables& joinTables);

    QList<const EntityDescription*> m_entitiesByNumber; // index = number - 1
    // Numbers start at 1, which leaves 0 for an entity outside the model.
    QHash<const EntityDescription*, int> m_numbers;
    // The highest number within the entity's subtree; with the entity's own number it forms an
    // inclusive range.
    QHash<const EntityDescription*, int> m_lastDescendantNumbers;
    // Final column names of stored attributes and to-one relationships, filled by entityTable()
    // and read by mapToMany().
    QHash<const PropertyDescription*, QString> m_columns;
    QHash<const RelationshipDescription*, ToManyStorage> m_toMany;
    // Entity tables in the order of their root names, followed by the join tables sorted by name.
    QList<Table> m_tables;
};

// The layout is obtained through the model's derived data under the address of schemaLayoutKey.
// The cast back to Layout is right only as long as nothing else stores a different type under that
// key.
SchemaMapping::SchemaMapping(const ManagedObjectModel& model)
    : m_model(model)
    , m_layout(std::static_pointer_cast<const Layout>(
          model.derivedData(&schemaLayoutKey, [&] { return std::make_shared<const Layout>(model); })))
{
}

namespace {

// The stored columns of a tree's entities, in tree order, named after
// their properties (names may still repeat between siblings).
QList<SchemaMapping::Column> storedColumns(const QList<const EntityDescription*>& order)
{
    QList<SchemaMapping::Column> stored;
    // Reading each entity's own properties, not the inherited ones, gives every property one
    // column in the shared table.
    for (const EntityDescription* e : order) {
        // Transient attributes get no column, so looking up their column name later gives a null
        // string.
        for (const AttributeDescription& a : e->ownAttributes()) {
            if (!a.isTransient())
                stored.append({ QStringLiteral("Z") + a.name().toUpper(),
                    SchemaMapping::sqlTypeForAttributeType(a.attributeType()), &a, a.isIndexed() });
        }
        for (const RelationshipDescription& r : e->ownRelationships()) {
            // A to-one is a foreign key and is indexed, since an inverse to-many finds its members
            // through it. A to-many has no column here; mapToMany() places it.
            if (!r.isToMany())
                stored.append({ QStringLiteral("Z") + r.name().toUpper(), QStringLiteral("INTEGER"), &r, true });
        }
    }
    return stored;
}

} // namespace

// Depth-first numbering; each tree's entities in order for its table.
SchemaMapping::Layout::TreeOrder SchemaMapping::Layout::numberEntities(const QList<const EntityDescription*>& roots)
{
    TreeOrder treeOrder;
    for (const EntityDescription* root : roots) {
        QList<const EntityDescription*> order;
        // A std::function because the lambda has to call itself for the subentities.
        std::function<void(const EntityDescription*)> visit = [&](const EntityDescription* e) {
            m_entitiesByNumber.append(e);
            // The size after the append is the entity's 1-based number.
            m_numbers.insert(e, static_cast<int>(m_entitiesByNumber.size()));
            order.append(e);
            for (const EntityDescription* sub : e->subentities())
                visit(sub);
            // Once the subentities are done, the count is the last number given in this subtree.
            // If Item has Note (with Memo below it) and Task, the numbers are Item 1, Note 2, Memo
            // 3, Task 4, and the last numbers are Item 4, Note 3, Memo 3, Task 4. This unbroken
            // run is what lets entityRestriction() use one range.
            m_lastDescendantNumbers.insert(e, static_cast<int>(m_entitiesByNumber.size()));
        };
        visit(root);
        treeOrder.insert(root, order);
    }
    return treeOrder;
}

// A tree's table; a column name taken already gets the first free number.
SchemaMapping::Table SchemaMapping::Layout::entityTable(
    const EntityDescription* root, const QList<const EntityDescription*>& order)
{
    Table table;
    table.name = QStringLiteral("Z") + root->name().toUpper();
    table.rootEntity = root;
    table.columns.append({ QStringLiteral("Z_PK"), QStringLiteral("INTEGER PRIMARY KEY"), nullptr, false });
    // Z_ENT tells which entity a row belongs to. It is indexed only when the tree has several
    // entities, because otherwise each row would hold the same number.
    table.columns.append({ QStringLiteral("Z_ENT"), QStringLiteral("INTEGER NOT NULL"), nullptr, order.size() > 1 });
    table.columns.append({ QStringLiteral("Z_OPT"), QStringLiteral("INTEGER NOT NULL DEFAULT 0"), nullptr, false });

    const QList<Column> stored = storedColumns(order);
    // The unsuffixed names are collected first, so that a made-up name cannot take one that a
    // later column has by right.
    QSet<QString> baseNames;
    for (const Column& c : stored)
        baseNames.insert(c.name);
    QSet<QString> assigned;
    for (Column c : stored) {
        if (assigned.contains(c.name)) {
            // With ZTITLE, ZTITLE and ZTITLE1 stored in that order, the second ZTITLE finds
            // ZTITLE1 among the base names and becomes ZTITLE2, while the third column keeps
            // ZTITLE1.
            for (int suffix = 1;; ++suffix) {
                const QString candidate = c.name + QString::number(suffix);
                if (!assigned.contains(candidate) && !baseNames.contains(candidate)) {
                    c.name = candidate;
                    break;
                }
            }
        }
        assigned.insert(c.name);
        // Keyed by the property itself, so same-named properties of sibling entities each find
        // their own column.
        m_columns.insert(c.property, c.name);
        table.columns.append(c);
    }
    return table;
}

// A to-many is kept by its inverse to-one's foreign key when it has one,
// else in a join table shared with its inverse.
void SchemaMapping::Layout::mapToMany(const RelationshipDescription& r,
    const QHash<const EntityDescription*, qsizetype>& tableIndex, JoinTables& joinTables)
{
    const RelationshipDescription* inverse = r.inverseRelationship();
    ToManyStorage storage;
    // For Folder.notes with the to-one inverse Note.folder, the members are the rows of Note's
    // table whose ZFOLDER holds the folder's key, so no further table is needed.
    if (inverse && !inverse->isToMany()) {
        storage.kind = ToManyStorage::InverseForeignKey;
        storage.table = rootTableName(r.destinationEntity());
        // Needs the entity table of the inverse to be built already, since that is where its final
        // column name is decided.
        storage.foreignKeyColumn = m_columns.value(inverse);
        if (r.isOrdered()) {
            // mid(1) drops the leading Z, so ZFOLDER gives Z_ORD_FOLDER. The position can sit in
            // the member's row because a member has at most one owner through a to-one.
            storage.orderColumn = QStringLiteral("Z_ORD_") + storage.foreignKeyColumn.mid(1);
            // The index is still good because m_tables is not reordered after the entity tables
            // are in, and join tables are added behind them at the end.
            Table& destination = m_tables[tableIndex.value(r.destinationEntity())];
            destination.columns.append({ storage.orderColumn, QStringLiteral("INTEGER"), nullptr, false });
        }
        m_toMany.insert(&r, storage);
        return;
    }
    // Both sides make the same comparison and so agree on the owner: "Note.tags" sorts before
    // "Tag.notes", so Note.tags owns the table. A relationship without an inverse owns its own.
    const bool isOwner = !inverse || joinTableKey(&r) < joinTableKey(inverse);
    const RelationshipDescription* owner = isOwner ? &r : inverse;
    const QString key = joinTableKey(owner);
    // Whichever side is visited first creates the table, and the other side finds it by the
    // owner's key.
    if (!joinTables.byOwner.contains(key)) {
        Table join;
        join.name
            = QStringLiteral("Z_") + owner->entity()->name().toUpper() + QLatin1Char('_') + owner->name().toUpper();
        join.columns.append({ QStringLiteral("Z_PK1"), QStringLiteral("INTEGER NOT NULL"), nullptr, false });
        // The primary key begins with Z_PK1 and serves lookups from the owner's side; the inverse
        // looks up by Z_PK2 and needs this index.
        join.columns.append({ QStringLiteral("Z_PK2"), QStringLiteral("INTEGER NOT NULL"), nullptr, true });
        if (owner->isOrdered())
            join.columns.append({ QStringLiteral("Z_ORD1"), QStringLiteral("INTEGER"), nullptr, false });
        // Each side has its own order column, present only if that side is ordered: Z_ORD1 for the
        // owner, Z_ORD2 for its inverse.
        if (owner->inverseRelationship() && owner->inverseRelationship()->isOrdered())
            join.columns.append({ QStringLiteral("Z_ORD2"), QStringLiteral("INTEGER"), nullptr, false });
        // The pair as primary key allows each link between two objects once.
        join.primaryKey = { QStringLiteral("Z_PK1"), QStringLiteral("Z_PK2") };
        // The size before the append is the position the new table is about to take.
        joinTables.byOwner.insert(key, joinTables.tables.size());
        joinTables.tables.append(join);
    }
    storage.kind = ToManyStorage::JoinTable;
    storage.table = joinTables.tables.at(joinTables.byOwner.value(key)).name;
    // The two sides read the same rows in opposite directions: Note.tags goes from Z_PK1 to Z_PK2,
    // Tag.notes from Z_PK2 to Z_PK1.
    storage.sourceColumn = isOwner ? QStringLiteral("Z_PK1") : QStringLiteral("Z_PK2");
    storage.memberColumn = isOwner ? QStringLiteral("Z_PK2") : QStringLiteral("Z_PK1");
    if (r.isOrdered())
        storage.orderColumn = isOwner ? QStringLiteral("Z_ORD1") : QStringLiteral("Z_ORD2");
    m_toMany.insert(&r, storage);
}

// Runs in three steps that depend on each other: number the entities, build all entity tables,
// then place the to-many relationships. Changing the root order or the traversal changes the
// entity numbers kept in Z_ENT.
SchemaMapping::Layout::Layout(const ManagedObjectModel& model)
{
    QList<const EntityDescription*> roots;
    for (const EntityDescription* e : model.entities()) {
        if (!e->superentity())
            roots.append(e);
    }
    roots = sortedByName(roots);
    const TreeOrder treeOrder = numberEntities(roots);

    // Entity tables.
    QHash<const EntityDescription*, qsizetype> tableIndex;
    for (const EntityDescription* root : roots) {
        const QList<const EntityDescription*>& order = treeOrder.value(root);
        // Every entity of the tree points to the table appended just below, whose index is the
        // current size.
        for (const EntityDescription* e : order)
            tableIndex.insert(e, m_tables.size());
        m_tables.append(entityTable(root, order));
    }

    // To-many relationships.
    JoinTables joinTables;
    // A separate pass, because a to-many may need the foreign key column of an entity whose table
    // comes later in the root order.
    for (const EntityDescription* root : roots) {
        for (const EntityDescription* e : treeOrder.value(root)) {
            for (const RelationshipDescription& r : e->ownRelationships()) {
                if (r.isToMany())
                    mapToMany(r, tableIndex, joinTables);
            }
        }
    }
    // Sorting makes the order of the join tables independent of which side was visited first. It
    // invalidates the positions in byOwner, which are not used after this.
    std::sort(joinTables.tables.begin(), joinTables.tables.end(),
        [](const Table& a, const Table& b) { return a.name < b.name; });
    m_tables += joinTables.tables;
}

int SchemaMapping::entityNumber(const EntityDescription* entity) const
{
    return m_layout->m_numbers.value(entity, 0);
}

// Both ends are inclusive and cover the entity with all its descendants; an entity outside the
// model gives 0 and 0.
std::pair<int, int> SchemaMapping::entityNumberRange(const EntityDescription* entity) const
{
    return { m_layout->m_numbers.value(entity, 0), m_layout->m_lastDescendantNumbers.value(entity, 0) };
}

const EntityDescription* SchemaMapping::entityForNumber(int number) const
{
    // The number may come from outside the layout, so 0, negative and too large values give null
    // rather than an out-of-range read.
    if (number < 1 || number > m_layout->m_entitiesByNumber.size())
        return nullptr;
    return m_layout->m_entitiesByNumber.at(number - 1);
}

QString SchemaMapping::tableName(const EntityDescription* entity) const
{
    return rootTableName(entity);
}

QString SchemaMapping::columnName(const PropertyDescription* property) const
{
    // Null for a property without a column of its own, such as a to-many or a transient attribute.
    return m_layout->m_columns.value(property);
}

SchemaMapping::ToManyStorage SchemaMapping::toManyStorage(const RelationshipDescription* relationship) const
{
    return m_layout->m_toMany.value(relationship);
}

// Gives the condition that limits a shared table to one entity and its descendants. The alias is
// inserted without quoting, so it must already be a usable SQL name.
QString SchemaMapping::entityRestriction(const EntityDescription* entity, const QString& alias) const
{
    const EntityDescription* root = entity->rootEntity();
    const auto [first, last] = entityNumberRange(entity);
    const auto [rootFirst, rootLast] = entityNumberRange(root);
    // The range covers the whole tree, so every row of the table qualifies. The result is then
    // empty and the caller must leave the condition out.
    if (first == rootFirst && last == rootLast)
        return {};
    // An entity without subentities has a range of one number: a last entity numbered 3 gives
    // Z_ENT = 3, while a parent numbered 2 above it gives BETWEEN 2 AND 3.
    if (first == last)
        return QStringLiteral("%1.Z_ENT = %2").arg(alias).arg(first);
    return QStringLiteral("%1.Z_ENT BETWEEN %2 AND %3").arg(alias).arg(first).arg(last);
}

const QList<SchemaMapping::Table>& SchemaMapping::tables() const
{
    return m_layout->m_tables;
}

// Lists all tables before the first index, as an index needs its table to exist. The table and
// single-column index statements have no IF NOT EXISTS, so they fail on a database that already
// has them.
QStringList SchemaMapping::schemaStatements() const
{
    QStringList statements;
    for (const Table& table : m_layout->m_tables) {
        QStringList columns;
        for (const Column& c : table.columns)
            columns.append(quoted(c.name) + QLatin1Char(' ') + c.sqlType);
        // Only join tables fill `primaryKey`; entity tables declare theirs in the type of Z_PK.
        if (!table.primaryKey.isEmpty()) {
            QStringList key;
            for (const QString& k : table.primaryKey)
                key.append(quoted(k));
            columns.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", "))));
        }
        // A join table is stored WITHOUT ROWID, so its rows live in the primary key's own tree and
        // there is no separate index for the pair.
        statements.append(QStringLiteral("CREATE TABLE %1 (%2)%3")
                              .arg(quoted(table.name), columns.join(QStringLiteral(", ")),
                                  table.primaryKey.isEmpty() ? QString() : QStringLiteral(" WITHOUT ROWID")));
    }
    for (const Table& table : m_layout->m_tables) {
        for (const Column& c : table.columns) {
            if (!c.indexed)
                continue;
            statements.append(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                  .arg(quoted(table.name + QLatin1Char('_') + c.name + QStringLiteral("_INDEX")),
                                      quoted(table.name), quoted(c.name)));
        }
    }
    for (const auto& [name, statement] : compoundIndexStatements())
        statements.append(statement);
    return statements;
}

// Returns the columns in index order together with the index name built from them.
// compoundIndexStatements() creates the index under this name and compoundIndexInOrder() returns
// it, so both must get it here.
std::pair<QStringList, QString> SchemaMapping::compoundIndexColumns(
    const EntityDescription* entity, const EntityDescription::CompoundIndex& index) const
{
    QStringList names;
    for (const EntityDescription::IndexElement& element : index) {
        const PropertyDescription* property = element.primaryKey
            ? nullptr
            : static_cast<const PropertyDescription*>(entity->attributeNamed(element.attribute));
        // An element may also name a to-one relationship, which is indexed by its foreign key
        // column.
        if (!element.primaryKey && !property)
            property = entity->relationshipNamed(element.attribute);
        names.append(element.primaryKey ? QStringLiteral("Z_PK") : columnName(property));
    }
    // Over ZFOLDER and the primary key in table ZNOTE this gives ZNOTE_ZFOLDER_Z_PK_INDEX.
    return { names, tableName(entity) + QLatin1Char('_') + names.join(QLatin1Char('_')) + QStringLiteral("_INDEX") };
}

// Pairs each index name with its statement. IF NOT EXISTS lets the statements run again on a
// database that already has some of the indexes.
QList<std::pair<QString, QString>> SchemaMapping::compoundIndexStatements() const
{
    QList<std::pair<QString, QString>> statements;
    for (const EntityDescription* entity : m_model.entities()) {
        for (const EntityDescription::CompoundIndex& index : entity->compoundIndexes()) {
            const auto [columns, name] = compoundIndexColumns(entity, index);
            QStringList terms;
            // Column i belongs to element i of the index, as compoundIndexColumns() adds one name
            // per element.
            for (qsizetype i = 0; i < columns.size(); ++i)
                terms.append(quoted(columns.at(i)) + (index.at(i).descending ? QStringLiteral(" DESC") : QString()));
            statements.append({ name,
                QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                    .arg(quoted(name), quoted(tableName(entity)), terms.join(QStringLiteral(", "))) });
        }
    }
    return statements;
}

// Looks for an index that yields rows in `order`, breaks ties by primary key and holds every
// attribute in `read`. Returns the name of the first match in model order, or a null string.
QString SchemaMapping::compoundIndexInOrder(
    const EntityDescription* entity, const QList<std::pair<QString, bool>>& order, const QSet<QString>& read) const
{
    if (!entity || order.isEmpty())
        return {};
    const QString table = tableName(entity);
    for (const EntityDescription* declaring : m_model.entities()) {
        // Indexes declared by any entity of the same tree count, since they are all on the one
        // shared table.
        if (tableName(declaring) != table)
            continue;
        for (const EntityDescription::CompoundIndex& index : declaring->compoundIndexes()) {
            // The element right after the ordered ones must be the primary key: ordering by one
            // attribute needs it at position 1, so the index has at least 2 elements. The size is
            // tested first to keep at() in range.
            if (index.size() <= order.size() || !index.at(order.size()).primaryKey)
                continue;
            bool leads = true;
            for (qsizetype i = 0; leads && i < order.size(); ++i) {
                const EntityDescription::IndexElement& element = index.at(i);
                // Attribute and direction must both agree at each position; an index running
                // entirely the other way is not accepted.
                leads = !element.primaryKey && element.attribute == order.at(i).first
                    && element.descending == order.at(i).second;
            }
            QSet<QString> held;
            for (const EntityDescription::IndexElement& element : index) {
                if (!element.primaryKey)
                    held.insert(element.attribute);
            }
            // contains() with a set tests for a subset, so an empty `read` passes. The primary key
            // is not counted in `held`, and naming it in `read` would find no match.
            if (leads && held.contains(read))
                return compoundIndexColumns(declaring, index).second;
        }
    }
    return {};
}

QString SchemaMapping::sqlTypeForAttributeType(AttributeType type)
{
    // Without a default case the compiler can warn when an attribute type is added and not
    // handled. The return after the switch covers values outside the enumeration, and BLOB columns
    // store values without converting them.
    switch (type) {
    case AttributeType::String:
    case AttributeType::URI:
        return QStringLiteral("TEXT");
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Boolean:
    case AttributeType::Date:
        return QStringLiteral("INTEGER");
    case AttributeType::Double:
    case AttributeType::Float:
        return QStringLiteral("REAL");
    case AttributeType::Binary:
    case AttributeType::UUID:
    case AttributeType::Transformable:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

QString SchemaMapping::quoted(const QString& identifier)
{
    QString escaped = identifier;
    // A double quote inside the name is doubled, as SQL requires: a"b becomes "a""b". Quoting also
    // lets a name that is an SQL keyword be used.
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace platform
