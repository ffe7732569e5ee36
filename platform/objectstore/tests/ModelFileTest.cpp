// Model files: entities, inheritance and inverses, kept history values, unreadable and bad models,
// user information, and version hashes.
#include "TestGraph.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/model/ModelFile.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <limits>

using namespace platform;

namespace {

// Entry names Attachment as a destination before Attachment is declared, and Photo comes before
// Audio. Loading it thus needs names resolved after the whole list is read, and shows whether
// sub-entities are sorted or left in file order.
const char* kAttachmentModel = R"json({
  "format": 1,
  "versionIdentifier": "2024-05",
  "entities": [
    {"name": "Entry",
     "userInfo": {"generate": "yes", "limits": {"max": 3}},
     "attributes": [
       {"name": "title", "type": "string", "optional": false, "default": "Untitled"},
       {"name": "count", "type": "integer16", "default": 7},
       {"name": "created", "type": "date", "default": "2024-01-02T03:04:05.006+01:00"},
       {"name": "ident", "type": "uuid", "default": "6f1b2a3c-0000-4000-8000-000000000001"},
       {"name": "blob", "type": "binary", "default": "AAEC"},
       {"name": "zone", "type": "transformable", "valueTransformer": "TimeZoneTransformer"}],
     "relationships": [
       {"name": "attachments", "destination": "Attachment", "inverse": "entry", "toMany": true,
        "ordered": true, "deleteRule": "cascade", "userInfo": {"note": "media"}}]},
    {"name": "Attachment", "abstract": true, "class": "QMAttachment",
     "attributes": [{"name": "identifier", "type": "string", "indexed": true}],
     "relationships": [{"name": "entry", "destination": "Entry", "inverse": "attachments", "deleteRule": "nullify"}]},
    {"name": "Photo", "parent": "Attachment", "attributes": [{"name": "width", "type": "integer32"}]},
    {"name": "Audio", "parent": "Attachment", "attributes": [{"name": "duration", "type": "double"}]},
    {"name": "Placeholder", "abstract": true}
  ]
})json";

// Takes the inside of the "entities" array: one object, or several separated by commas, without
// the outer brackets. Text that is not valid JSON is passed on as it stands, and the cases below
// rely on that.
QByteArray withEntities(const QByteArray& entities)
{
    return QByteArray(R"({"format": 1, "entities": [)") + entities + "]}";
}

} // namespace

TEST(ModelFile, loads_entities_properties_inheritance_and_inverses)
{
    const ManagedObjectModel model = testgraph::loadModel(kAttachmentModel);
    // The count includes the two abstract entities, Attachment and Placeholder, beside Entry,
    // Photo and Audio.
    ASSERT_EQ(model.entities().size(), 5);
    EXPECT_EQ(model.versionIdentifier(), QStringLiteral("2024-05"));

    const EntityDescription* entry = model.entityNamed("Entry");
    const EntityDescription* attachment = model.entityNamed("Attachment");
    const EntityDescription* photo = model.entityNamed("Photo");
    // The pointers are dereferenced from here on, so a missing entity has to end the test here
    // instead of crashing it.
    ASSERT_TRUE(entry && attachment && photo);

    // A nested object in the user information comes back as a nested map, so `limits.max` is
    // reached in two steps.
    EXPECT_EQ(entry->userInfo().value("limits").toMap().value("max").toLongLong(), 3);
    const AttributeDescription* title = entry->attributeNamed("title");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isOptional());
    EXPECT_EQ(title->defaultValue(), QVariant(QStringLiteral("Untitled")));
    EXPECT_EQ(title->entity(), entry);
    EXPECT_EQ(entry->attributeNamed("count")->defaultValue(), QVariant::fromValue<qint64>(7));
    // 03:04:05.006 at +01:00 is 02:04:05.006 in UTC. QDateTime compares the moment, not the zone
    // it is written in, so this holds whichever zone the loaded default carries.
    EXPECT_EQ(entry->attributeNamed("created")->defaultValue().toDateTime(),
        QDateTime::fromString("2024-01-02T02:04:05.006Z", Qt::ISODateWithMs));
    EXPECT_EQ(entry->attributeNamed("ident")->defaultValue().toUuid(), QUuid("{6f1b2a3c-0000-4000-8000-000000000001}"));
    // The length is given because the first byte is zero: without it the literal would be read as
    // an empty C string.
    EXPECT_EQ(entry->attributeNamed("blob")->defaultValue().toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(entry->attributeNamed("zone")->valueTransformerName(), QStringLiteral("TimeZoneTransformer"));

    const RelationshipDescription* attachments = entry->relationshipNamed("attachments");
    ASSERT_NE(attachments, nullptr);
    EXPECT_TRUE(attachments->isToMany());
    EXPECT_TRUE(attachments->isOrdered());
    EXPECT_EQ(attachments->deleteRule(), DeleteRule::Cascade);
    // Descriptions are compared by pointer here and below. The relationship must lead to the
    // model's own Attachment object, not to an equal copy of it.
    EXPECT_EQ(attachments->destinationEntity(), attachment);
    EXPECT_EQ(attachments->inverseRelationship(), attachment->relationshipNamed("entry"));
    // Both ends name their inverse in the fixture, and each must lead back to the very description
    // the other check started from.
    EXPECT_EQ(attachment->relationshipNamed("entry")->inverseRelationship(), attachments);
    EXPECT_EQ(attachments->userInfo().value("note").toString(), QStringLiteral("media"));

    // Inheritance: sub-entities in name order, inherited properties first.
    EXPECT_TRUE(attachment->isAbstract());
    // The size is asserted before `at(0)` is used, since QList's `at` requires an index within
    // range.
    ASSERT_EQ(attachment->subentities().size(), 2);
    // The fixture declares Photo first, so finding Audio at index 0 shows that the order comes
    // from the names and not from the file.
    EXPECT_EQ(attachment->subentities().at(0)->name(), QStringLiteral("Audio"));
    EXPECT_EQ(photo->superentity(), attachment);
    // Attachment has no parent, so for Photo the root and the direct superentity are the same. A
    // deeper tree would be needed to tell the two apart.
    EXPECT_EQ(photo->rootEntity(), attachment);
    EXPECT_TRUE(photo->isKindOfEntity(attachment));
    // Kinship runs one way, from sub-entity to ancestor. The next check adds that two children of
    // one parent are not of each other's kind.
    EXPECT_FALSE(attachment->isKindOfEntity(photo));
    EXPECT_FALSE(photo->isKindOfEntity(model.entityNamed("Audio")));
    // One attribute is inherited and one is Photo's own: `identifier` at index 0, then `width`.
    ASSERT_EQ(photo->attributes().size(), 2);
    EXPECT_EQ(photo->attributes().at(0)->name(), QStringLiteral("identifier"));
    // An inherited attribute still reports the entity that declares it, so `entity()` can differ
    // from the entity it was looked up on.
    EXPECT_EQ(photo->attributeNamed("identifier")->entity(), attachment);
    EXPECT_EQ(photo->relationshipNamed("entry")->destinationEntity(), entry);
    // An abstract entity without sub-entities is allowed.
    EXPECT_TRUE(model.entityNamed("Placeholder")->subentities().isEmpty());
}

TEST(ModelFile, reads_which_attributes_keep_their_value_in_history_on_deletion)
{
    // `loadModel` is given a plain C string here. The byte array behind `constData()` is a
    // temporary that lives until the end of this full statement, so the pointer is good for the
    // call but must not be kept in a variable.
    const ManagedObjectModel model = testgraph::loadModel(withEntities(R"(
        {"name": "Entry", "attributes": [
            {"name": "uuid", "type": "uuid", "preservesValueInHistoryOnDeletion": true},
            {"name": "title", "type": "string", "preservesValueInHistoryOnDeletion": false},
            {"name": "body", "type": "string"}]},
        {"name": "Photo", "parent": "Entry"})")
                                                              .constData());
    const EntityDescription* entry = model.entityNamed("Entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->attributeNamed("uuid")->preservesValueInHistoryOnDeletion());
    // `title` says false outright and `body` leaves the key out; both must read the same.
    EXPECT_FALSE(entry->attributeNamed("title")->preservesValueInHistoryOnDeletion());
    EXPECT_FALSE(entry->attributeNamed("body")->preservesValueInHistoryOnDeletion()); // the default
    // A sub-entity's inherited attribute is the parent's.
    EXPECT_TRUE(model.entityNamed("Photo")->attributeNamed("uuid")->preservesValueInHistoryOnDeletion());
}

TEST(ModelFile, reports_unreadable_files_and_reads_files_from_disk)
{
    // A file that cannot be read comes back as a failed result with its own code, apart from the
    // format and validation codes used for content that was read but refused.
    const QMResult<ManagedObjectModel> missing = modelFromFile("/nonexistent/model.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(ObjectStoreErrorDomain, ModelFileReadError));
    // The error carries the path as it was passed in, so a caller can name the file without
    // remembering it.
    EXPECT_EQ(
        missing.error().userInfo().value(QMFilePathErrorKey).toString(), QStringLiteral("/nonexistent/model.json"));

    const QString path = QDir(testsupport::makeScratchDirectory("model")).filePath("model.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testgraph::journalModelJSON());
    // QFile buffers its writes. Closing flushes them, so that `modelFromFile`, which opens the
    // path on its own, sees the whole text.
    file.close();
    const QMResult<ManagedObjectModel> loaded = modelFromFile(path);
    // The streamed text is evaluated only when the assertion fails, so `error()` is not asked of a
    // result that succeeded.
    ASSERT_TRUE(loaded.ok()) << loaded.error().description().toStdString();
    EXPECT_EQ(loaded->entities().size(), 3);
}

TEST(ModelFile, rejects_bad_models_with_a_clear_error)
{
    // One row is one bad model and the error it must give. To add a row, keep the JSON right in
    // every other respect, or an earlier check may refuse it with another message.
    struct Case {
        const char* label;
        QByteArray json;
        // Compared exactly. It separates trouble with reading the file format from trouble with
        // the model the file describes.
        int code;
        // A fragment that must occur in the localized description. It should be long enough to
        // tell the fault from its neighbours, often by quoting the offending name.
        const char* message;
        // The entity the error must blame, or "" to leave it unchecked. Where two entities are
        // involved it fixes which one is named: for "Tag" and "TAG" it is the later one, and for a
        // redeclared property it is the sub-entity "B", not "A" that had it first.
        const char* entity;
    };
    // Wrong JSON shapes, unknown keys and unknown type names give ModelFileFormatError, while bad
    // names, duplicates and broken links between entities give ModelValidationError. Indexes
    // differ: an index naming an unknown attribute is a format error, though an unknown parent or
    // destination is a validation error. Defaults fall on both sides: "7" as text for an integer32
    // is the wrong JSON type, hence a format error, while 40000 for an integer16 is a proper
    // integer above the limit of 32767, hence a validation error.
    const Case cases[] = {
        { "not JSON", "{\"format\": 1, \"entities\": [", ModelFileFormatError, "not valid JSON", "" },
        { "not an object", "[1, 2]", ModelFileFormatError, "JSON object", "" },
        { "no format", R"({"entities": []})", ModelFileFormatError, "\"format\": 1", "" },
        { "future format", R"({"format": 2, "entities": []})", ModelFileFormatError, "\"format\": 1", "" },
        { "no entities", R"({"format": 1})", ModelFileFormatError, "\"entities\" array", "" },
        { "unknown top-level key", R"({"format": 1, "entities": [], "entites": []})", ModelFileFormatError,
            "unknown key \"entites\"", "" },
        { "misspelt attribute key",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string", "optinal": true}]})"),
            ModelFileFormatError, "unknown key \"optinal\"", "A" },
        { "unknown attribute type", withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "text"}]})"),
            ModelFileFormatError, "unknown attribute type \"text\"", "A" },
        { "missing attribute name", withEntities(R"({"name": "A", "attributes": [{"type": "string"}]})"),
            ModelFileFormatError, "\"name\" is missing", "A" },
        { "flag of the wrong JSON type",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string", "optional": "no"}]})"),
            ModelFileFormatError, "true or false", "A" },
        { "history flag of the wrong JSON type",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string",
                                                       "preservesValueInHistoryOnDeletion": 1}]})"),
            ModelFileFormatError, "true or false", "A" },
        { "default of the wrong JSON type",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "integer32", "default": "7"}]})"),
            ModelFileFormatError, "an integer", "A" },
        { "date default without zone",
            withEntities(
                R"({"name": "A", "attributes": [{"name": "d", "type": "date", "default": "2024-01-01T00:00:00"}]})"),
            ModelFileFormatError, "time zone", "A" },
        { "unknown delete rule",
            withEntities(
                R"({"name": "A", "relationships": [{"name": "b", "destination": "A", "deleteRule": "explode"}]})"),
            ModelFileFormatError, "unknown delete rule", "A" },
        { "invalid entity name", withEntities(R"({"name": "entry"})"), ModelValidationError, "not a valid entity name",
            "entry" },
        { "entity name with SQL in it", withEntities(R"({"name": "A\"; DROP TABLE x; --"})"), ModelValidationError,
            "not a valid entity name", "" },
        { "duplicate entity", withEntities(R"({"name": "Tag"}, {"name": "Tag"})"), ModelValidationError, "used twice",
            "Tag" },
        { "entities differing in case", withEntities(R"({"name": "Tag"}, {"name": "TAG"})"), ModelValidationError,
            "used twice", "TAG" },
        { "invalid property name",
            withEntities(R"({"name": "A", "attributes": [{"name": "Title", "type": "string"}]})"), ModelValidationError,
            "not a valid attribute name", "A" },
        { "duplicate property", withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"}],
                          "relationships": [{"name": "x", "destination": "A"}]})"),
            ModelValidationError, "duplicate property name \"x\"", "A" },
        { "property redeclared by a sub-entity",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"}]},
                         {"name": "B", "parent": "A", "attributes": [{"name": "x", "type": "integer64"}]})"),
            ModelValidationError, "already declared by \"A\"", "B" },
        { "unknown parent", withEntities(R"({"name": "B", "parent": "Nope"})"), ModelValidationError,
            "unknown parent entity \"Nope\"", "B" },
        { "inheritance cycle", withEntities(R"({"name": "A", "parent": "B"}, {"name": "B", "parent": "A"})"),
            ModelValidationError, "inherits from itself", "A" },
        { "unknown destination",
            withEntities(
                R"({"name": "A", "relationships": [{"name": "tags", "destination": "Tagg", "toMany": true}]})"),
            ModelValidationError, "unknown entity \"Tagg\"", "A" },
        { "missing inverse",
            withEntities(R"({"name": "A", "relationships": [{"name": "b", "destination": "B", "inverse": "a"}]},
                         {"name": "B"})"),
            ModelValidationError, "inverse \"a\" of relationship \"b\" is not a relationship of \"B\"", "A" },
        { "inverse naming a third relationship",
            withEntities(R"({"name": "A", "relationships": [{"name": "b", "destination": "B", "inverse": "a"},
                                                         {"name": "c", "destination": "B", "inverse": "a"}]},
                         {"name": "B", "relationships": [{"name": "a", "destination": "A", "inverse": "b"}]})"),
            ModelValidationError, "names \"B.a\" as inverse, but that one's inverse is \"b\"", "A" },
        { "inverse leading elsewhere",
            withEntities(R"({"name": "A", "relationships": [{"name": "b", "destination": "B", "inverse": "a"}]},
                         {"name": "B", "relationships": [{"name": "a", "destination": "C", "inverse": "b"}]},
                         {"name": "C", "relationships": [{"name": "b", "destination": "B"}]})"),
            ModelValidationError, "leads to \"C\"", "A" },
        { "ordered to-one",
            withEntities(R"({"name": "A", "relationships": [{"name": "b", "destination": "A", "ordered": true}]})"),
            ModelValidationError, "ordered but not to-many", "A" },
        { "transformable without transformer",
            withEntities(R"({"name": "A", "attributes": [{"name": "z", "type": "transformable"}]})"),
            ModelValidationError, "names no value transformer", "A" },
        { "default out of range",
            withEntities(R"({"name": "A", "attributes": [{"name": "n", "type": "integer16", "default": 40000}]})"),
            ModelValidationError, "default of attribute \"n\"", "A" },
        { "index of one attribute", withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"}],
                          "indexes": [[{"attribute": "x"}]]})"),
            ModelFileFormatError, "at least two elements", "A" },
        { "index naming an unknown attribute",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"}],
                          "indexes": [[{"attribute": "x"}, {"attribute": "y"}]]})"),
            ModelFileFormatError, "\"y\" is no stored attribute", "A" },
        { "index naming a transient attribute",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"},
                                                      {"name": "t", "type": "string", "transient": true}],
                          "indexes": [[{"attribute": "x"}, {"attribute": "t"}]]})"),
            ModelFileFormatError, "\"t\" is no stored attribute", "A" },
        { "index naming an attribute twice",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"}],
                          "indexes": [[{"attribute": "x"}, {"attribute": "x", "descending": true}]]})"),
            ModelFileFormatError, "named twice", "A" },
        { "index naming a to-many relationship",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"}],
                          "relationships": [{"name": "bs", "destination": "A", "toMany": true}],
                          "indexes": [[{"attribute": "x"}, {"relationship": "bs"}]]})"),
            ModelFileFormatError, "\"bs\" is no to-one relationship", "A" },
        { "index naming an unknown relationship",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"}],
                          "indexes": [[{"attribute": "x"}, {"relationship": "x"}]]})"),
            ModelFileFormatError, "\"x\" is no to-one relationship", "A" },
        { "index element naming an attribute and the primary key",
            withEntities(
                R"({"name": "A", "attributes": [{"name": "x", "type": "string"}, {"name": "y", "type": "string"}],
                          "indexes": [[{"attribute": "x"}, {"attribute": "y", "primaryKey": true}]]})"),
            ModelFileFormatError, "names one attribute, one relationship or the primary key", "A" },
        { "index element naming nothing", withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"}],
                          "indexes": [[{"attribute": "x"}, {"primaryKey": false}]]})"),
            ModelFileFormatError, "names one attribute, one relationship or the primary key", "A" },
        { "index naming the primary key twice",
            withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": "string"}],
                          "indexes": [[{"primaryKey": true}, {"attribute": "x"}, {"primaryKey": true}]]})"),
            ModelFileFormatError, "the primary key is named twice", "A" },
        { "misspelt index key",
            withEntities(
                R"({"name": "A", "attributes": [{"name": "x", "type": "string"}, {"name": "y", "type": "string"}],
                          "indexes": [[{"attribute": "x"}, {"attribute": "y", "descnding": true}]]})"),
            ModelFileFormatError, "unknown key \"descnding\"", "A" },
    };
    for (const Case& c : cases) {
        // The label is added to the failure output of this pass, which is the way to find the row,
        // since the checks below share their source lines.
        SCOPED_TRACE(c.label);
        const QMResult<ManagedObjectModel> model = modelFromJSON(c.json);
        // The error is read from here on, so a model that loads must stop the test. The rows after
        // it are then not run.
        ASSERT_FALSE(model.ok());
        EXPECT_EQ(model.error().domain(), ObjectStoreErrorDomain);
        EXPECT_EQ(model.error().code(), c.code);
        // Only the fragment has to match, so the rest of the wording can change without touching
        // the table.
        EXPECT_TRUE(model.error().localizedDescription().contains(QString::fromUtf8(c.message)))
            << model.error().localizedDescription().toStdString();
        // An empty string means that the row makes no claim about the entity. It does not claim
        // that the error names none.
        if (*c.entity) {
            EXPECT_EQ(model.error().userInfo().value(ObjectStoreEntityNameKey).toString(), QString::fromUtf8(c.entity));
        }
    }
}

TEST(ModelFile, hostile_numbers_types_and_nesting_are_model_errors)
{
    // Each of these once escaped the reader as an exception or overflowed
    // its stack; all must come back as a format error.
    const QByteArray deepInfo = QByteArray("[").repeated(100000) + QByteArray("]").repeated(100000);
    // There is no code column, since each row must give ModelFileFormatError. The format
    // 18446744073709551617 is 2^64 + 1, which would wrap round to the accepted value 1 if it were
    // cut to 64 bits. The format 1.0 equals 1 but is refused for being written as a real. Numbers
    // such as 1e400 are beyond the range of a double and are expected to fail as JSON, before the
    // meaning of their key matters.
    const struct {
        const char* label;
        QByteArray json;
        const char* message;
    } cases[] = {
        { "format out of range", R"({"format": 1e400, "entities": []})", "not valid JSON" },
        { "negative format out of range", R"({"format": -1e400, "entities": []})", "not valid JSON" },
        { "format as text", R"({"format": "x", "entities": []})", "\"format\": 1" },
        { "format as a real", R"({"format": 1.0, "entities": []})", "\"format\": 1" },
        { "format beyond 64 bits", R"({"format": 18446744073709551617, "entities": []})", "\"format\": 1" },
        { "format as an object", R"({"format": {"major": 1}, "entities": []})", "\"format\": 1" },
        { "name as a number", R"({"format": 1, "name": 7, "entities": []})", "must be a string" },
        { "entities as an object", R"({"format": 1, "entities": {"name": "A"}})", "\"entities\" array" },
        { "entity as a number", withEntities("5"), "every entity must be an object" },
        { "entity name as a number", withEntities(R"({"name": 5})"), "must be a string" },
        { "attributes as text", withEntities(R"({"name": "A", "attributes": "x"})"), "must be an array" },
        { "attribute as an array", withEntities(R"({"name": "A", "attributes": [[1]]})"), "must be an object" },
        { "attribute type as a number", withEntities(R"({"name": "A", "attributes": [{"name": "x", "type": 3}]})"),
            "must be a string" },
        { "integer default out of range",
            withEntities(R"({"name": "A", "attributes": [{"name": "n", "type": "integer64", "default": 1e400}]})"),
            "not valid JSON" },
        { "real default out of range",
            withEntities(R"({"name": "A", "attributes": [{"name": "n", "type": "double", "default": -1e999}]})"),
            "not valid JSON" },
        { "integer default as a real",
            withEntities(R"({"name": "A", "attributes": [{"name": "n", "type": "integer32", "default": 1.5}]})"),
            "an integer" },
        { "real default as text",
            withEntities(R"({"name": "A", "attributes": [{"name": "n", "type": "double", "default": "x"}]})"),
            "a number" },
        { "user information out of range", withEntities(R"({"name": "A", "userInfo": {"limit": 1e400}})"),
            "not valid JSON" },
        { "user information as an array", withEntities(R"({"name": "A", "userInfo": [1]})"), "must be an object" },
        { "user information nested without end", withEntities(R"({"name": "A", "userInfo": {"x": )" + deepInfo + "}}"),
            "nests deeper than" },
        { "relationship flag as a number",
            withEntities(R"({"name": "A", "relationships": [{"name": "b", "destination": "A", "toMany": 1}]})"),
            "true or false" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QMResult<ManagedObjectModel> model = modelFromJSON(c.json);
        ASSERT_FALSE(model.ok());
        // `is` checks domain and code together, so an error from another domain with the same
        // number would not pass.
        EXPECT_TRUE(model.error().is(ObjectStoreErrorDomain, ModelFileFormatError))
            << model.error().description().toStdString();
        // The fragment shows which check refused the text. Without it, a row meant for one rule
        // could pass because another rule stopped it first.
        EXPECT_TRUE(model.error().localizedDescription().contains(QString::fromUtf8(c.message)))
            << model.error().localizedDescription().toStdString();
    }

    // User information nested to a reasonable depth is kept.
    const QByteArray nested = QByteArray("[").repeated(60) + "1" + QByteArray("]").repeated(60);
    const QMResult<ManagedObjectModel> kept
        = modelFromJSON(withEntities(R"({"name": "A", "userInfo": {"x": )" + nested + "}}"));
    ASSERT_TRUE(kept.ok()) << kept.error().description().toStdString();
    // This is the outermost of the sixty lists, so the walk starts at level 1.
    QVariant inner = kept->entityNamed("A")->userInfo().value("x");
    // Starting at 1 gives 59 steps, which end on the innermost list and not on the number inside
    // it. `value(0)` yields an invalid variant for an empty list instead of failing, so a level
    // lost on the way shows in the comparison below.
    for (int level = 1; level < 60; ++level)
        inner = inner.toList().value(0);
    // The sixtieth list holds the single number 1. Comparing the whole list also shows that
    // nothing was added beside it.
    EXPECT_EQ(inner.toList(), QVariantList { QVariant::fromValue<qint64>(1) });
}

// User information follows the one JSON rule of the system: null is a
// present value apart from a missing key, and integers stay exact beyond
// the signed range instead of turning into doubles.
TEST(ModelFile, user_information_keeps_null_and_exact_integers)
{
    // The integers sit on the edges: 18446744073709551615 is 2^64 - 1, the largest unsigned value,
    // and 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold. A double
    // has 53 bits of precision and would round the first of them up to 2^64.
    const QMResult<ManagedObjectModel> model
        = modelFromJSON(withEntities(R"({"name": "A", "userInfo": {"none": null, "big": 18446744073709551615,)"
                                     R"( "first": 9223372036854775808, "low": -9223372036854775808, "half": -0.5}})"));
    ASSERT_TRUE(model.ok()) << model.error().description().toStdString();
    const QVariantMap info = model->entityNamed("A")->userInfo();
    // The expected variants fix the type as well as the value: unsigned for the two integers above
    // the signed range, signed for the lowest one, and a double for -0.5.
    const struct {
        const char* key;
        QVariant expected;
    } cases[] = {
        { "none", QVariant::fromValue(nullptr) },
        { "big", QVariant::fromValue(std::numeric_limits<quint64>::max()) },
        { "first", QVariant::fromValue(quint64(1) << 63) },
        { "low", QVariant::fromValue(std::numeric_limits<qint64>::min()) },
        { "half", QVariant(-0.5) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // `value()` on an absent key gives an invalid variant, so presence is asserted first.
        // Otherwise a dropped key would be reported as a wrong type.
        ASSERT_TRUE(info.contains(QString::fromUtf8(c.key)));
        const QVariant value = info.value(QString::fromUtf8(c.key));
        // Types are compared on their own because QVariant's `==` converts between numeric types,
        // so a number of the wrong type could still compare equal.
        EXPECT_EQ(value.typeId(), c.expected.typeId());
        // For null the type check above says it all, as a null pointer variant has no further
        // value to compare.
        if (c.expected.typeId() != QMetaType::Nullptr) {
            EXPECT_EQ(value, c.expected);
        }
    }
    // The other half of the rule for null: `none` is contained although its value is null, and a
    // key that was not written is not.
    EXPECT_FALSE(info.contains(QStringLiteral("missing")));
}

// Stores written earlier keep these hashes in their metadata: any change to
// how a description is encoded would make every one of them "incompatible".
TEST(ModelVersionHash, keeps_the_hashes_stores_were_written_with)
{
    // The expected hashes also depend on this shared fixture. A storage-relevant edit to the
    // journal model fails this test even when the encoding has not changed.
    const ManagedObjectModel journal = testgraph::loadModel(testgraph::journalModelJSON());
    // Non-ASCII text in a modifier and a transformer name takes the UTF-8 path.
    const ManagedObjectModel accented = testgraph::loadModel(R"({"format": 1, "entities": [
        {"name": "Note", "versionHashModifier": "r\u00e9vision 2", "attributes": [
            {"name": "zone", "type": "transformable", "valueTransformer": "Zone\u2192Name"},
            {"name": "title", "type": "string", "optional": false, "versionHashModifier": "\u65e5\u8a18"}],
         "relationships": [{"name": "notes", "destination": "Note", "toMany": true, "ordered": true}]}]})");
    // The models are held by reference, so both must stay in scope while the table is used. The
    // two journal rows repeat one model hash, because that hash covers the whole model while the
    // entity hash differs by row.
    const struct {
        const ManagedObjectModel& model;
        const char* entity;
        const char* entityHash;
        const char* modelHash;
    } cases[] = {
        { journal, "Entry", "87a37d574ba072ce52785446143ac8e305b18b7da3ab11109c62d77ecb38adbf",
            "8f85df12e3d8592f4bcc25a38c9de8f0e192d907d828735d5367f400d1918edd" },
        { journal, "Tag", "7ebb68a170d46c2362353239c1cd8d743cb87108bd03ff12c22066649b4fd0a0",
            "8f85df12e3d8592f4bcc25a38c9de8f0e192d907d828735d5367f400d1918edd" },
        { accented, "Note", "98a46b34cac22bcf99b13e4e5660889a4904d7bb2d1241c0f970be090b79b5cc",
            "c39181e43c9fc6fcc5341f19a9cd17989836fde41bb930d021e1c7b7b7a6f06b" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entity);
        // The lookup is repeated below and dereferenced there, so a wrong name in the table must
        // stop here.
        ASSERT_NE(c.model.entityNamed(QString::fromLatin1(c.entity)), nullptr);
        // Hashes are compared as hex text, so a failure prints both in readable form. The 64
        // digits stand for 32 bytes, and the expected text must be lower case, as `toHex` writes
        // it.
        EXPECT_EQ(
            c.model.entityNamed(QString::fromLatin1(c.entity))->versionHash().toHex().toStdString(), c.entityHash);
        EXPECT_EQ(c.model.versionHash().toHex().toStdString(), c.modelHash);
    }
}

TEST(ModelVersionHash, is_stable_across_loads_and_follows_only_storage_relevant_edits)
{
    // Kept as a byte array because the edits below work on copies of this text.
    const QByteArray base = testgraph::journalModelJSON();
    const ManagedObjectModel first = testgraph::loadModel(base.constData());
    // A second load of the same text must give the same hashes, so nothing that varies between
    // loads, such as an address, may enter them.
    const ManagedObjectModel second = testgraph::loadModel(base.constData());
    ASSERT_EQ(first.versionHash().size(), 32);
    EXPECT_EQ(first.versionHash(), second.versionHash());
    EXPECT_EQ(first.entityVersionHashesByName(), second.entityVersionHashesByName());

    // One edit to the journal text and its effect on the hashes. `changesHash` speaks of the model
    // as a whole and `entity` of the single entity expected to differ, so the two must agree:
    // false goes with "".
    struct Edit {
        const char* label;
        // Matched byte for byte, spaces and quotes included, so reformatting the journal fixture
        // means updating these strings too.
        const char* from;
        const char* to;
        bool changesHash;
        const char* entity; // whose hash changes ("" when none)
    };
    // The rows marked true change what is stored or how: types, optionality, names, ordering, or a
    // modifier that asks for a new hash outright. Those marked false change defaults, user
    // information, indexes, history flags, delete rules or class names, and a store written before
    // such an edit must still match the model. Indexes are tried in both forms, the flag on one
    // attribute and the compound list.
    const Edit edits[] = {
        { "attribute type", R"("name": "count", "type": "integer32")", R"("name": "count", "type": "integer64")", true,
            "Entry" },
        { "optionality", R"({"name": "body", "type": "string"})",
            R"({"name": "body", "type": "string", "optional": false})", true, "Entry" },
        { "transient", R"({"name": "body", "type": "string"})",
            R"({"name": "body", "type": "string", "transient": true})", true, "Entry" },
        { "new attribute", R"({"name": "body", "type": "string"})",
            R"({"name": "body", "type": "string"}, {"name": "mood", "type": "integer16"})", true, "Entry" },
        { "renamed attribute", R"({"name": "body", "type": "string"})", R"({"name": "text", "type": "string"})", true,
            "Entry" },
        { "to-many becomes ordered", R"("inverse": "entries", "toMany": true})",
            R"("inverse": "entries", "toMany": true, "ordered": true})", true, "Entry" },
        { "hash modifier", R"({"name": "weight", "type": "integer64"})",
            R"({"name": "weight", "type": "integer64", "versionHashModifier": "v2"})", true, "Tag" },
        { "default value", R"({"name": "hidden", "type": "boolean", "default": false})",
            R"({"name": "hidden", "type": "boolean", "default": true})", false, "" },
        { "user info", R"("name": "Tag",)", R"("name": "Tag", "userInfo": {"x": 1},)", false, "" },
        { "index", R"({"name": "title", "type": "string"})", R"({"name": "title", "type": "string", "indexed": true})",
            false, "" },
        { "compound index", R"("name": "Entry", "class": "QMEntry",)",
            R"("name": "Entry", "class": "QMEntry", "indexes": [[{"attribute": "title"}, {"attribute": "count", "descending": true}]],)",
            false, "" },
        { "value kept in history on deletion", R"({"name": "title", "type": "string"})",
            R"({"name": "title", "type": "string", "preservesValueInHistoryOnDeletion": true})", false, "" },
        { "delete rule", R"("toMany": true, "deleteRule": "cascade")", R"("toMany": true, "deleteRule": "deny")", false,
            "" },
        { "class name", R"("class": "QMJournal",)", R"("class": "QMNotebook",)", false, "" },
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.label);
        // A fresh copy for each row, so the edits do not add up and a changed hash belongs to this
        // row alone.
        QByteArray edited = base;
        // Without this check, a `from` that no longer occurs would leave the text as it was, and
        // the rows expecting no change would pass having tested nothing.
        ASSERT_TRUE(edited.contains(e.from));
        // `replace` changes every occurrence in the text. `from` therefore needs enough around it
        // to hit just the entity meant, or the check of the single entities below fails.
        edited.replace(e.from, e.to);
        const ManagedObjectModel changed = testgraph::loadModel(edited.constData());
        // Both sides are booleans, so the one line covers rows that must change the hash and rows
        // that must not.
        EXPECT_EQ(changed.versionHash() != first.versionHash(), e.changesHash);
        // The names come from the unedited model. An entity that the edit dropped would give an
        // empty hash below and so count as changed.
        for (const auto& [name, hash] : first.entityVersionHashesByName().asKeyValueRange()) {
            // No entity has an empty name, so for rows with "" this is false throughout and each
            // hash has to stay as it was.
            const bool expectChange = QString::fromUtf8(e.entity) == name;
            // The entities not named are checked as well. Making `tags` or a similar link ordered
            // on one side, for instance, must change the hash of Entry and leave that of Tag
            // alone.
            EXPECT_EQ(changed.entityVersionHashesByName().value(name) != hash, expectChange) << name.toStdString();
        }
    }
}
