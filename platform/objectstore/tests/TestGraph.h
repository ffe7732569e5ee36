#pragma once
// Test fixture: a small object graph that the in-memory evaluator reads
// through PredicateSubject and that can be written into an SQLite database
// laid out by SchemaMapping, so both predicate back ends see the same data.

#include "platform/objectstore/model/ManagedObjectModel.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/predicate/PredicateSubject.h"
#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/sql/SchemaMapping.h"

#include <QHash>

#include <memory>
#include <ostream>
#include <vector>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testgraph {

class Object : public platform::PredicateSubject {
public:
    Object(const platform::EntityDescription* entity, qint64 pk)
        : m_entity(entity)
        , m_pk(pk)
    {
    }

    const platform::EntityDescription* entity() const override { return m_entity; }
    platform::ManagedObjectID objectID() const override;
    platform::SubjectValue valueForKey(const QString& key) const override;

    qint64 pk() const { return m_pk; }
    void set(const QString& key, const QVariant& value) { m_attributes.insert(key, value); }
    QVariant get(const QString& key) const { return m_attributes.value(key); }

private:
    friend class Graph;
    const platform::EntityDescription* m_entity;
    qint64 m_pk;
    QHash<QString, QVariant> m_attributes;
    QHash<QString, Object*> m_toOne;
    QHash<QString, QList<Object*>> m_toMany;
};

class Graph {
public:
    explicit Graph(platform::ManagedObjectModel model)
        : m_model(std::move(model))
    {
    }

    const platform::ManagedObjectModel& model() const { return m_model; }

    // Primary keys are unique per inheritance tree, as in the store.
    Object* insert(const QString& entityName);
    // Adds `target` to `source`'s relationship and keeps the inverse in step.
    void relate(Object* source, const QString& relationship, Object* target);
    const std::vector<std::unique_ptr<Object>>& objects() const { return m_objects; }
    QList<Object*> objectsOf(const QString& entityName) const;

    // Writes every object and relationship into tables created for `mapping`.
    void save(platform::SQLiteConnection& db, const platform::SchemaMapping& mapping) const;

    // The primary keys of objects of `entity` (and sub-entities) for which
    // the in-memory evaluator accepts `predicate`, ascending.
    QList<qint64> evaluate(
        const platform::Predicate& predicate, const QString& entityName, const QVariantMap& variables = {}) const;

private:
    platform::ManagedObjectModel m_model;
    std::vector<std::unique_ptr<Object>> m_objects;
    QHash<const platform::EntityDescription*, qint64> m_nextKey;
};

// The primary keys the SQL back end selects, ascending; fails the current
// test (and returns nothing) if compiling or running fails.
QList<qint64> fetch(platform::SQLiteConnection& db, const platform::SchemaMapping& mapping,
    const platform::Predicate& predicate, const QString& entityName);

// The primary keys of `objects`, ascending (what evaluate() and fetch() give).
QList<qint64> keysOf(const QList<Object*>& objects);

// A model made from JSON text, failing the test when it does not load.
platform::ManagedObjectModel loadModel(const char* json);

// Journal 1-* Entry *-* Tag, the model most predicate tests use.
const char* journalModelJSON();

std::unique_ptr<platform::SQLiteConnection> openMemoryDatabase();

} // namespace testgraph
