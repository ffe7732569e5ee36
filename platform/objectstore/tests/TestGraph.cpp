// A small object graph read in memory and saved into SQLite, so both predicate back ends see the
// same data.
#include "TestGraph.h"

#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/sql/PredicateCompiler.h"
#include "SchemaCreation.h"
#include "platform/objectstore/sql/ValueCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testgraph {

using namespace platform;

// Keeps a graph of objects in memory, writes it to SQLite, and offers the same query against both,
// so that tests can compare how a predicate is evaluated with how it is compiled. A graph is
// filled with insert() and relate() and then saved to a database without the schema, since save()
// creates it. Afterwards evaluate() walks the objects, while fetch() compiles the predicate and
// runs it as SQL. Both return primary keys in ascending order, which makes their lists directly
// comparable. The keys are handed out in memory and stored unchanged, so one number means the same
// object on both sides.
ManagedObjectID Object::objectID() const
{
    return ManagedObjectID::permanent(m_entity->name(), m_pk);
}

// Relationships are looked up first; any other key is read as an attribute, and one without a
// value gives an invalid QVariant.
SubjectValue Object::valueForKey(const QString& key) const
{
    const RelationshipDescription* r = m_entity->relationshipNamed(key);
    if (!r)
        return m_attributes.value(key);
    // An unset to-one relationship gives a null pointer, which is passed on as a null subject.
    if (!r->isToMany())
        return static_cast<const PredicateSubject*>(m_toOne.value(key));
    QList<const PredicateSubject*> members;
    for (Object* o : m_toMany.value(key))
        members.append(o);
    return members;
}

// The graph owns the object through a unique_ptr, so the returned pointer stays good while more
// objects are added.
Object* Graph::insert(const QString& entityName)
{
    const EntityDescription* entity = m_model.entityNamed(entityName);
    EXPECT_NE(entity, nullptr) << entityName.toStdString();
    // Keys are counted by root entity, because a parent and its subentities share one table and
    // must not share a key. A new counter starts at 0, so the first object gets key 1.
    qint64& next = m_nextKey[entity->rootEntity()];
    m_objects.push_back(std::make_unique<Object>(entity, ++next));
    return m_objects.back().get();
}

// Sets both sides of a relationship. An object that can have only one partner is first released
// from the old one, so the graph never says one thing from one end and another from the other.
// With to-many on both sides nothing is released.
void Graph::relate(Object* source, const QString& relationship, Object* target)
{
    // Adding a member twice has no effect, so relating the same pair from either end gives the
    // same graph. A to-one value is simply overwritten.
    auto attach = [](Object* from, const RelationshipDescription* r, Object* to) {
        if (r->isToMany()) {
            QList<Object*>& members = from->m_toMany[r->name()];
            if (!members.contains(to))
                members.append(to);
        } else {
            from->m_toOne.insert(r->name(), to);
        }
    };
    const RelationshipDescription* r = source->m_entity->relationshipNamed(relationship);
    ASSERT_NE(r, nullptr) << relationship.toStdString();
    if (!r->isToMany()) {
        // Must come before attach() overwrites the old target. Moving an entry from journal A to
        // journal B takes it out of A's entries here; otherwise A would still list it.
        if (Object* previous = source->m_toOne.value(relationship); previous && r->inverseRelationship()) {
            const RelationshipDescription* inverse = r->inverseRelationship();
            if (inverse->isToMany())
                previous->m_toMany[inverse->name()].removeAll(source);
            else
                previous->m_toOne.remove(inverse->name());
        }
    }
    attach(source, r, target);
    if (const RelationshipDescription* inverse = r->inverseRelationship()) {
        if (!inverse->isToMany()) {
            // The same release seen from the other end: adding an entry of journal A to B's
            // entries finds A as the entry's old journal and removes the entry from A's list. The
            // test against `source` protects the link that was attached just above.
            if (Object* old = target->m_toOne.value(inverse->name()); old && old != source) {
                if (r->isToMany())
                    old->m_toMany[relationship].removeAll(target);
                else
                    old->m_toOne.remove(relationship);
            }
        }
        attach(target, inverse, source);
    }
}

QList<Object*> Graph::objectsOf(const QString& entityName) const
{
    const EntityDescription* entity = m_model.entityNamed(entityName);
    QList<Object*> out;
    for (const auto& o : m_objects) {
        // Objects of subentities count as well, in the order they were inserted.
        if (o->entity()->isKindOfEntity(entity))
            out.append(o.get());
    }
    return out;
}

// Writes one row for each object, then the join rows in which it is the first column. Any failure
// ends the save there, leaving the rows written so far.
void Graph::save(SQLiteConnection& db, const SchemaMapping& mapping) const
{
    const QMStatus created = createSchema(db, mapping);
    ASSERT_TRUE(created.ok()) << created.error().description().toStdString();
    for (const auto& o : m_objects) {
        QStringList columns { QStringLiteral("Z_PK"), QStringLiteral("Z_ENT"), QStringLiteral("Z_OPT") };
        QVariantList values { o->pk(), mapping.entityNumber(o->entity()), 1 };
        for (const AttributeDescription* a : o->entity()->attributes()) {
            // A transient attribute is not stored, so it gets no column.
            if (a->isTransient())
                continue;
            // Converted to the form the store keeps, so the SQL side compares stored values and
            // not the in-memory ones.
            const QMResult<QVariant> stored = storageValueForAttribute(o->get(a->name()), *a);
            ASSERT_TRUE(stored.ok()) << stored.error().description().toStdString();
            columns.append(mapping.columnName(a));
            values.append(*stored);
        }
        for (const RelationshipDescription* r : o->entity()->relationships()) {
            // A to-many relationship has no column in this row: it is kept in the other side's
            // foreign key or in a join table.
            if (r->isToMany())
                continue;
            columns.append(mapping.columnName(r));
            Object* target = o->m_toOne.value(r->name());
            // An unset relationship still adds an empty value, which keeps the columns and values
            // lists in step.
            values.append(target ? QVariant(target->pk()) : QVariant());
        }
        QStringList quotedColumns, placeholders;
        for (const QString& c : columns) {
            // Names cannot be bound as parameters, so they are quoted into the text; the values
            // are bound.
            quotedColumns.append(SchemaMapping::quoted(c));
            placeholders.append(QStringLiteral("?"));
        }
        auto statement = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(SchemaMapping::quoted(mapping.tableName(o->entity())),
                                            quotedColumns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))));
        ASSERT_TRUE(statement.ok()) << statement.error().description().toStdString();
        ASSERT_TRUE(statement->bindAll(values).ok());
        const auto stepped = statement->step();
        ASSERT_TRUE(stepped.ok()) << stepped.error().description().toStdString();

        for (const RelationshipDescription* r : o->entity()->relationships()) {
            // A many-to-many link appears in the lists of both objects, but belongs in the join
            // table once. Only the side whose source column is Z_PK1 writes it: for an entry and
            // its tag, one of Entry.tags and Tag.entries inserts the row and the other is passed
            // over.
            const SchemaMapping::ToManyStorage storage = mapping.toManyStorage(r);
            if (!r->isToMany() || storage.kind != SchemaMapping::ToManyStorage::JoinTable
                || storage.sourceColumn != QStringLiteral("Z_PK1"))
                continue;
            for (Object* member : o->m_toMany.value(r->name())) {
                auto join = db.prepare(QStringLiteral("INSERT INTO %1 (Z_PK1, Z_PK2) VALUES (?, ?)")
                                           .arg(SchemaMapping::quoted(storage.table)));
                ASSERT_TRUE(join.ok()) << join.error().description().toStdString();
                ASSERT_TRUE(join->bindAll({ o->pk(), member->pk() }).ok());
                ASSERT_TRUE(join->step().ok());
            }
        }
    }
}

// The in-memory half of the comparison. Keys are sorted because the objects come in insertion
// order, while fetch() orders by primary key.
QList<qint64> Graph::evaluate(const Predicate& predicate, const QString& entityName, const QVariantMap& variables) const
{
    QList<qint64> keys;
    for (Object* o : objectsOf(entityName)) {
        const bool accepted
            = variables.isEmpty() ? predicate.evaluateWithObject(*o) : predicate.evaluateWithObject(*o, variables);
        if (accepted)
            keys.append(o->pk());
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Turns the objects a test expects into the sorted form that evaluate() and fetch() return.
QList<qint64> keysOf(const QList<Object*>& objects)
{
    QList<qint64> keys;
    for (const Object* o : objects)
        keys.append(o->pk());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The SQL half of the comparison. When compiling or preparing fails, the failure names the
// predicate and an empty list is returned.
QList<qint64> fetch(
    SQLiteConnection& db, const SchemaMapping& mapping, const Predicate& predicate, const QString& entityName)
{
    const EntityDescription* entity = mapping.model().entityNamed(entityName);
    const QMResult<CompiledPredicate> compiled = PredicateCompiler(mapping).compile(predicate, entity);
    if (!compiled.ok()) {
        ADD_FAILURE() << "compile failed for " << predicate.format().toStdString() << ": "
                      << compiled.error().description().toStdString();
        return {};
    }
    QString where = compiled->sql;
    // A table can hold rows of several entities, and the restriction keeps those of the one asked
    // for; it is empty when none is needed. The predicate goes in parentheses because AND binds
    // tighter than OR: without them `r AND a OR b` would let in rows of other entities that
    // satisfy b.
    const QString restriction = mapping.entityRestriction(entity, QStringLiteral("t0"));
    if (!restriction.isEmpty())
        where = restriction + QStringLiteral(" AND (") + where + QLatin1Char(')');
    const QString sql = QStringLiteral("SELECT t0.Z_PK FROM %1 t0 WHERE %2 ORDER BY t0.Z_PK")
                            .arg(SchemaMapping::quoted(mapping.tableName(entity)), where);
    auto statement = db.prepare(sql);
    if (!statement.ok()) {
        ADD_FAILURE() << "prepare failed for " << predicate.format().toStdString() << "\n  SQL: " << sql.toStdString()
                      << "\n  " << statement.error().description().toStdString();
        return {};
    }
    // Only the predicate brings parameters; the restriction in front of it must not contain any,
    // or the positions would shift.
    const QMStatus bound = statement->bindAll(compiled->parameters);
    EXPECT_TRUE(bound.ok()) << predicate.format().toStdString() << ": " << bound.error().description().toStdString();
    QList<qint64> keys;
    for (;;) {
        const QMResult<bool> row = statement->step();
        // A failure midway is recorded, and the keys read up to then are still returned.
        if (!row.ok()) {
            ADD_FAILURE() << "step failed for " << predicate.format().toStdString() << ": "
                          << row.error().description().toStdString();
            break;
        }
        if (!*row)
            break;
        keys.append(statement->columnInt64(0));
    }
    return keys;
}

// Malformed JSON fails the test and gives an empty model, so later entity lookups find nothing.
ManagedObjectModel loadModel(const char* json)
{
    QMResult<ManagedObjectModel> model = modelFromJSON(QByteArray(json));
    EXPECT_TRUE(model.ok()) << (model.ok() ? std::string() : model.error().description().toStdString());
    return model.ok() ? *model : ManagedObjectModel();
}

// Covers a one-to-many and a many-to-many relationship, a range of attribute types and one
// transient attribute. The changed journal model is made by replacing the text of the title
// attribute, so a change to that line's wording or spacing has to be made there too.
const char* journalModelJSON()
{
    return R"json({
  "format": 1,
  "name": "Journals",
  "entities": [
    {"name": "Journal", "class": "QMJournal",
     "attributes": [
       {"name": "name", "type": "string", "indexed": true},
       {"name": "hidden", "type": "boolean", "default": false}],
     "relationships": [
       {"name": "entries", "destination": "Entry", "inverse": "journal", "toMany": true, "deleteRule": "cascade"}]},
    {"name": "Entry", "class": "QMEntry",
     "attributes": [
       {"name": "title", "type": "string"},
       {"name": "body", "type": "string"},
       {"name": "count", "type": "integer32"},
       {"name": "score", "type": "double"},
       {"name": "starred", "type": "boolean"},
       {"name": "created", "type": "date", "indexed": true},
       {"name": "link", "type": "uri"},
       {"name": "payload", "type": "binary"},
       {"name": "ident", "type": "uuid"},
       {"name": "scratch", "type": "string", "transient": true}],
     "relationships": [
       {"name": "journal", "destination": "Journal", "inverse": "entries"},
       {"name": "tags", "destination": "Tag", "inverse": "entries", "toMany": true}]},
    {"name": "Tag",
     "attributes": [
       {"name": "name", "type": "string"},
       {"name": "weight", "type": "integer64"}],
     "relationships": [
       {"name": "entries", "destination": "Entry", "inverse": "tags", "toMany": true}]}
  ]
})json";
}

// Each call opens a separate database that lives only as long as its connection; null if it cannot
// be opened.
std::unique_ptr<SQLiteConnection> openMemoryDatabase()
{
    auto db = SQLiteConnection::open(QStringLiteral(":memory:"));
    EXPECT_TRUE(db.ok());
    return db.ok() ? std::move(*db) : nullptr;
}

} // namespace testgraph
