// Both back ends on the shapes of storage the differential test's model does
// not have: inheritance in one table, ordered to-many, self-referential and
// one-way to-many through join tables, one-to-one, transformable attributes.

#include "TestGraph.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/model/ValueTransformer.h"
#include "platform/objectstore/sql/PredicateCompiler.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <gtest/gtest.h>

using namespace platform;
using E = Expression;
using testgraph::Graph;
using testgraph::Object;

namespace {

const char* kRelationshipModel = R"json({
  "format": 1,
  "entities": [
    {"name": "Entry",
     "attributes": [{"name": "title", "type": "string"},
                    {"name": "labels", "type": "transformable", "valueTransformer": "TestLabelsTransformer"}],
     "relationships": [
       {"name": "attachments", "destination": "Attachment", "inverse": "entry", "toMany": true, "ordered": true},
       {"name": "related", "destination": "Entry", "inverse": "relatedBy", "toMany": true},
       {"name": "relatedBy", "destination": "Entry", "inverse": "related", "toMany": true},
       {"name": "favourites", "destination": "Tag", "toMany": true},
       {"name": "weather", "destination": "Weather", "inverse": "entry"}]},
    {"name": "Attachment", "abstract": true,
     "attributes": [{"name": "identifier", "type": "string"}],
     "relationships": [{"name": "entry", "destination": "Entry", "inverse": "attachments"}]},
    {"name": "Photo", "parent": "Attachment", "attributes": [{"name": "width", "type": "integer32"}]},
    {"name": "Audio", "parent": "Attachment", "attributes": [{"name": "width", "type": "double"}]},
    {"name": "Tag", "attributes": [{"name": "name", "type": "string"}]},
    {"name": "Weather", "attributes": [{"name": "code", "type": "integer16"}],
     "relationships": [{"name": "entry", "destination": "Entry", "inverse": "weather"}]}
  ]
})json";

// Labels (a string list) stored as their comma-joined UTF-8.
class LabelsTransformer : public ValueTransformer {
public:
    QMResult<QByteArray> transformedValue(const QVariant& value) const override
    {
        if (value.typeId() != QMetaType::QStringList)
            return QMError::fromRecord("Test", 1, { { QMLocalizedDescriptionKey, "not a string list" } });
        return value.toStringList().join(',').toUtf8();
    }
    QMResult<QVariant> reverseTransformedValue(const QByteArray& data) const override
    {
        return QVariant(QString::fromUtf8(data).split(','));
    }
};

class RelationshipPredicates : public ::testing::Test {
protected:
    void SetUp() override
    {
        ValueTransformer::setValueTransformer(std::make_shared<LabelsTransformer>(), "TestLabelsTransformer");
        a = graph.insert("Entry");
        a->set("title", "a");
        a->set("labels", QStringList { "x", "y" });
        b = graph.insert("Entry");
        b->set("title", "b");
        b->set("labels", QStringList { "y" });
        c = graph.insert("Entry");
        c->set("title", "c");

        photo = graph.insert("Photo");
        photo->set("identifier", "p1");
        photo->set("width", 640);
        audio = graph.insert("Audio");
        audio->set("identifier", "s1");
        audio->set("width", 2.5);
        Object* photo2 = graph.insert("Photo");
        photo2->set("identifier", "p2");
        graph.relate(a, "attachments", photo);
        graph.relate(a, "attachments", audio);
        graph.relate(b, "attachments", photo2);

        graph.relate(a, "related", b);
        graph.relate(b, "related", c);
        tag = graph.insert("Tag");
        tag->set("name", "fav");
        graph.relate(c, "favourites", tag);
        Object* weather = graph.insert("Weather");
        weather->set("code", 3);
        graph.relate(b, "weather", weather);

        db = testgraph::openMemoryDatabase();
        graph.save(*db, mapping);
    }
    void TearDown() override { ValueTransformer::setValueTransformer(nullptr, "TestLabelsTransformer"); }

    // Runs the predicate through both back ends and checks both give `expected`.
    void expect(const Predicate& predicate, const QString& entity, const QList<Object*>& expected)
    {
        QList<qint64> keys;
        for (Object* o : expected)
            keys.append(o->pk());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(testgraph::fetch(*db, mapping, predicate, entity), keys)
            << "SQL: " << predicate.format().toStdString();
        EXPECT_EQ(graph.evaluate(predicate, entity), keys) << "in memory: " << predicate.format().toStdString();
    }

    Graph graph { testgraph::loadModel(kRelationshipModel) };
    SchemaMapping mapping { graph.model() };
    std::unique_ptr<SQLiteConnection> db;
    Object *a = nullptr, *b = nullptr, *c = nullptr, *photo = nullptr, *audio = nullptr, *tag = nullptr;
};

} // namespace

TEST_F(RelationshipPredicates, fetching_a_parent_entity_returns_every_kind)
{
    expect(Predicate(), "Attachment", graph.objectsOf("Attachment"));
    expect(Predicate(), "Photo", graph.objectsOf("Photo"));
    expect(E::keyPath("identifier").beginsWith("p"), "Attachment", graph.objectsOf("Photo"));
    // Siblings keep separate columns for properties of the same name.
    expect(E::keyPath("width").greaterThan(2), "Photo", { photo });
    expect(E::keyPath("width").lessThan(3), "Audio", { audio });
    expect(E::keyPath("width").equalTo(nullptr), "Photo", { graph.objectsOf("Photo").last() });
}

TEST_F(RelationshipPredicates, follow_to_many_through_foreign_keys_and_join_tables)
{
    expect(E::subquery(E::keyPath("attachments"), "x", E::variable("x").valueForKeyPath("identifier").beginsWith("p"))
               .count()
               .greaterThan(0),
        "Entry", { a, b });
    expect(E::keyPath("attachments.identifier").any().equalTo("s1"), "Entry", { a });
    expect(E::keyPath("attachments.@count").equalTo(2), "Entry", { a });
    expect(E::keyPath("attachments").any().equalTo(photo->objectID()), "Entry", { a });
    expect(E::keyPath("attachments").any().in(QList<ManagedObjectID> { audio->objectID(), tag->objectID() }), "Entry",
        { a });
    expect(E::keyPath("entry.title").equalTo("a"), "Attachment", { photo, audio });

    // Self-referential many-to-many, in both directions.
    expect(E::keyPath("related.title").any().equalTo("b"), "Entry", { a });
    expect(E::keyPath("relatedBy.title").any().equalTo("b"), "Entry", { c });
    expect(E::keyPath("related.related.title").any().equalTo("c"), "Entry", { a });
    expect(E::keyPath("related").all().equalTo(b->objectID()), "Entry", { a, c });
    // One-way to-many.
    expect(E::keyPath("favourites.name").any().equalTo("fav"), "Entry", { c });
    expect(E::keyPath("favourites").none().equalTo(tag->objectID()), "Entry", { a, b });
}

TEST_F(RelationshipPredicates, compare_objects_by_identity_within_their_entity)
{
    expect(E::keyPath("weather").notEqualTo(nullptr), "Entry", { b });
    expect(E::keyPath("weather.entry").equalTo(E::evaluatedObject()), "Entry", { b });
    expect(E::keyPath("weather.code").equalTo(3), "Entry", { b });
    expect(E::evaluatedObject().in(QList<ManagedObjectID> { a->objectID(), c->objectID() }), "Entry", { a, c });
    // Same primary key, other entity: never the same object.
    const ManagedObjectID sameKeyOtherEntity = ManagedObjectID::permanent("Tag", a->pk());
    expect(E::evaluatedObject().equalTo(sameKeyOtherEntity), "Entry", {});
    expect(E::evaluatedObject().notEqualTo(sameKeyOtherEntity), "Entry", { a, b, c });
    expect(E::keyPath("entry").equalTo(a->objectID()), "Attachment", { photo, audio });
    expect(Predicate::notPredicate(E::keyPath("entry").equalTo(a->objectID())), "Attachment",
        { graph.objectsOf("Photo").last() });
}

TEST_F(RelationshipPredicates, compare_an_attribute_one_to_one_step_away_with_a_constant)
{
    // Rows without a destination (c has no weather, p3 no entry), a
    // negation that must select them, the constant on either side, and
    // one table of several kinds.
    Object* cold = graph.insert("Weather");
    cold->set("code", 7);
    graph.relate(a, "weather", cold);
    Object* loose = graph.insert("Photo");
    loose->set("identifier", "p3");
    db = testgraph::openMemoryDatabase();
    graph.save(*db, mapping);
    Object* photo2 = graph.objectsOf("Photo").at(1);
    expect(E::keyPath("weather.code").equalTo(3), "Entry", { b });
    expect(E::constant(3).equalTo(E::keyPath("weather.code")), "Entry", { b });
    expect(E::keyPath("weather.code").notEqualTo(3), "Entry", { a, c });
    expect(Predicate::notPredicate(E::keyPath("weather.code").equalTo(7)), "Entry", { b, c });
    expect(Predicate::notPredicate(E::keyPath("weather.code").notEqualTo(7)), "Entry", { a });
    expect(E::keyPath("weather.code").equalTo(nullptr), "Entry", { c });
    expect(E::keyPath("weather.code").equalTo(4), "Entry", {});
    expect(E::keyPath("entry.title").equalTo("a"), "Photo", { photo });
    expect(E::keyPath("entry.title").notEqualTo("a"), "Attachment", { photo2, loose });
    expect(Predicate::notPredicate(E::keyPath("entry.title").equalTo("b")), "Attachment", { photo, audio, loose });
    expect(Predicate::andPredicate({ E::keyPath("entry.title").equalTo("a"), E::keyPath("identifier").equalTo("s1") }),
        "Attachment", { audio });

    // The destinations are selected once, not looked up row by row.
    const auto compiled
        = PredicateCompiler(mapping).compile(E::keyPath("weather.code").equalTo(3), graph.model().entityNamed("Entry"));
    ASSERT_TRUE(compiled.ok());
    EXPECT_TRUE(compiled->sql.contains(QStringLiteral(" IN (SELECT "))) << compiled->sql.toStdString();
    EXPECT_FALSE(compiled->sql.contains(QStringLiteral(".Z_PK = t0."))) << compiled->sql.toStdString();
}

TEST_F(RelationshipPredicates, compare_transformable_values_by_their_stored_form)
{
    expect(E::keyPath("labels").equalTo(QVariant(QStringList { "x", "y" })), "Entry", { a });
    expect(E::keyPath("labels").notEqualTo(QVariant(QStringList { "x", "y" })), "Entry", { b, c });
    expect(E::keyPath("labels").in(QVariantList { QVariant(QStringList { "y" }), QVariant() }), "Entry", { b, c });
    expect(E::keyPath("labels").equalTo(nullptr), "Entry", { c });

    ValueTransformer::setValueTransformer(nullptr, "TestLabelsTransformer");
    const auto compiled = PredicateCompiler(mapping).compile(
        E::keyPath("labels").equalTo(QVariant(QStringList { "y" })), graph.model().entityNamed("Entry"));
    ASSERT_TRUE(storetest::failedWith(compiled, ObjectStoreErrorDomain, PredicateInvalidError));
    EXPECT_TRUE(
        compiled.error().localizedDescription().contains("no value transformer named \"TestLabelsTransformer\""));
}
