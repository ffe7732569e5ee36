// The schema mapping: entity numbering, table, column and join table names, the created schema, and
// every type through SQLite.
#include "TestGraph.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "SchemaCreation.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/sql/ValueCodec.h"
#include "platform/objectstore/value/Values.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>
#include <QUrl>
#include <QUuid>

using namespace platform;

namespace {

// One model holds every layout case the tests below check. Attachment heads a tree three levels
// deep whose siblings Photo and Audio both declare caption, with different types, while caption1
// already takes the first suffixed name. The relationships cover an ordered to-many with a to-one
// inverse, a many-to-many pair, a pair within Entry, a to-many without an inverse and a one-to-one
// pair. Renaming or reordering anything here changes the expected numbers and names.
const char* kLayoutModel = R"json({
  "format": 1,
  "entities": [
    {"name": "Entry",
     "attributes": [{"name": "title", "type": "string", "indexed": true},
                    {"name": "scratch", "type": "string", "transient": true}],
     "relationships": [
       {"name": "attachments", "destination": "Attachment", "inverse": "entry", "toMany": true, "ordered": true},
       {"name": "tags", "destination": "Tag", "inverse": "entries", "toMany": true},
       {"name": "related", "destination": "Entry", "inverse": "relatedBy", "toMany": true},
       {"name": "relatedBy", "destination": "Entry", "inverse": "related", "toMany": true},
       {"name": "favourites", "destination": "Tag", "toMany": true},
       {"name": "weather", "destination": "Weather", "inverse": "entry"}]},
    {"name": "Attachment", "abstract": true,
     "attributes": [{"name": "identifier", "type": "string"}],
     "relationships": [{"name": "entry", "destination": "Entry", "inverse": "attachments"}]},
    {"name": "Photo", "parent": "Attachment",
     "attributes": [{"name": "caption", "type": "string"}, {"name": "caption1", "type": "integer32"}]},
    {"name": "Audio", "parent": "Attachment", "attributes": [{"name": "caption", "type": "double"}]},
    {"name": "Sketch", "parent": "Photo", "attributes": [{"name": "strokes", "type": "binary"}]},
    {"name": "Tag",
     "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "entries", "destination": "Entry", "inverse": "tags", "toMany": true}]},
    {"name": "Weather",
     "relationships": [{"name": "entry", "destination": "Entry", "inverse": "weather"}]}
  ]
})json";

// Keeps the mapping's own column order, so callers check order as well as names. An unknown table
// gives an empty list, which then fails the comparison with the expected columns.
QStringList columnsOf(const SchemaMapping& mapping, const QString& table)
{
    for (const SchemaMapping::Table& t : mapping.tables()) {
        if (t.name == table) {
            QStringList names;
            for (const SchemaMapping::Column& c : t.columns)
                names.append(c.name);
            return names;
        }
    }
    return {};
}

} // namespace

// Depth-first numbering gives an entity and its descendants one unbroken run of numbers, which
// lets a single range test select a whole subtree.
TEST(SchemaMapping, numbers_entities_depth_first_and_restricts_by_range)
{
    const ManagedObjectModel model = testgraph::loadModel(kLayoutModel);
    const SchemaMapping mapping(model);
    // Roots by name: Attachment (Audio, Photo (Sketch)), Entry, Tag, Weather.
    const QStringList order { "Attachment", "Audio", "Photo", "Sketch", "Entry", "Tag", "Weather" };
    // Numbers start at 1, hence i + 1. Both directions are checked, and the reverse look-up
    // compares pointers, so it must yield the model's own description.
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(mapping.entityNumber(model.entityNamed(order[i])), i + 1) << order[i].toStdString();
        EXPECT_EQ(mapping.entityForNumber(i + 1), model.entityNamed(order[i]));
    }
    // Photo is 3 and its only descendant Sketch is 4, so the range runs from 3 to 4, both ends
    // included.
    EXPECT_EQ(mapping.entityNumberRange(model.entityNamed("Photo")), std::make_pair(3, 4));
    // A root's range, here 1 to 4, covers every row of its table, so there is nothing to restrict.
    // Photo needs a range and the leaf Audio a plain equality.
    EXPECT_EQ(mapping.entityRestriction(model.entityNamed("Attachment"), "t0"), QString());
    EXPECT_EQ(mapping.entityRestriction(model.entityNamed("Photo"), "t0"), QStringLiteral("t0.Z_ENT BETWEEN 3 AND 4"));
    EXPECT_EQ(mapping.entityRestriction(model.entityNamed("Audio"), "q1"), QStringLiteral("q1.Z_ENT = 2"));
    EXPECT_EQ(mapping.entityRestriction(model.entityNamed("Entry"), "t0"), QString());
}

TEST(SchemaMapping, names_tables_columns_and_join_tables)
{
    const ManagedObjectModel model = testgraph::loadModel(kLayoutModel);
    const SchemaMapping mapping(model);
    const EntityDescription* photo = model.entityNamed("Photo");
    const EntityDescription* audio = model.entityNamed("Audio");
    const EntityDescription* entry = model.entityNamed("Entry");

    // Sketch is two levels below Attachment and still lives in the root's table, because a whole
    // tree shares one.
    EXPECT_EQ(mapping.tableName(model.entityNamed("Sketch")), QStringLiteral("ZATTACHMENT"));
    // Sibling columns that collide get the smallest free suffix, skipping
    // names that other properties take ("ZCAPTION1" belongs to caption1).
    // Audio (number 2) comes before Photo (3), so Photo's caption is renamed.
    EXPECT_EQ(mapping.columnName(audio->attributeNamed("caption")), QStringLiteral("ZCAPTION"));
    // caption1 keeps its natural name although its entity comes after Audio. Photo's caption finds
    // ZCAPTION taken by Audio and ZCAPTION1 by caption1, and so ends up as ZCAPTION2.
    EXPECT_EQ(mapping.columnName(photo->attributeNamed("caption1")), QStringLiteral("ZCAPTION1"));
    EXPECT_EQ(mapping.columnName(photo->attributeNamed("caption")), QStringLiteral("ZCAPTION2"));
    // An inherited attribute has one column for the whole tree, whichever subentity it is looked
    // up through.
    EXPECT_EQ(mapping.columnName(photo->attributeNamed("identifier")),
        mapping.columnName(audio->attributeNamed("identifier")));
    // scratch is transient, so it has no column and its name is empty.
    EXPECT_EQ(mapping.columnName(entry->attributeNamed("scratch")), QString());

    // The three Z_ columns come first, then the root's own properties, then those of the
    // subentities in number order: Audio, Photo, Sketch. Audio's caption therefore stands before
    // Photo's two columns, and the order column closes the list.
    EXPECT_EQ(columnsOf(mapping, "ZATTACHMENT"),
        (QStringList { "Z_PK", "Z_ENT", "Z_OPT", "ZIDENTIFIER", "ZENTRY", "ZCAPTION", "ZCAPTION2", "ZCAPTION1",
            "ZSTROKES", "Z_ORD_ENTRY" }));
    // Of Entry's six relationships only the to-one weather adds a column here. The to-many ones
    // are kept in the destination's table or in a join table.
    EXPECT_EQ(columnsOf(mapping, "ZENTRY"), (QStringList { "Z_PK", "Z_ENT", "Z_OPT", "ZTITLE", "ZWEATHER" }));
    // Both sides of the one-to-one pair have a foreign key column, ZWEATHER in ZENTRY and ZENTRY
    // here, so a change to the pair concerns two tables.
    EXPECT_EQ(columnsOf(mapping, "ZWEATHER"), (QStringList { "Z_PK", "Z_ENT", "Z_OPT", "ZENTRY" }));

    // The inverse is to-one, so each attachment's row can name its entry and no join table is
    // needed. The relationship is ordered, so the position sits in that same row.
    const auto attachments = mapping.toManyStorage(entry->relationshipNamed("attachments"));
    EXPECT_EQ(attachments.kind, SchemaMapping::ToManyStorage::InverseForeignKey);
    EXPECT_EQ(attachments.table, QStringLiteral("ZATTACHMENT"));
    EXPECT_EQ(attachments.foreignKeyColumn, QStringLiteral("ZENTRY"));
    EXPECT_EQ(attachments.orderColumn, QStringLiteral("Z_ORD_ENTRY"));

    // Many-to-many: the owner is the side that sorts first ("Entry.tags" < "Tag.entries").
    const auto tags = mapping.toManyStorage(entry->relationshipNamed("tags"));
    // Both sides read the same join table with the columns swapped: Z_PK1 holds the entry's key
    // and Z_PK2 the tag's, so the source column of one side is the member column of the other.
    const auto entries = mapping.toManyStorage(model.entityNamed("Tag")->relationshipNamed("entries"));
    EXPECT_EQ(tags.kind, SchemaMapping::ToManyStorage::JoinTable);
    EXPECT_EQ(tags.table, QStringLiteral("Z_ENTRY_TAGS"));
    EXPECT_EQ(entries.table, tags.table);
    EXPECT_EQ(tags.sourceColumn, QStringLiteral("Z_PK1"));
    EXPECT_EQ(entries.sourceColumn, QStringLiteral("Z_PK2"));
    EXPECT_EQ(entries.memberColumn, QStringLiteral("Z_PK1"));
    // Self-referential and one-way to-many relationships get join tables too.
    EXPECT_EQ(mapping.toManyStorage(entry->relationshipNamed("related")).table, QStringLiteral("Z_ENTRY_RELATED"));
    // "Entry.related" sorts before "Entry.relatedBy", so related owns the table and its inverse
    // starts from Z_PK2. Within one entity only the column tells the two directions apart.
    EXPECT_EQ(mapping.toManyStorage(entry->relationshipNamed("relatedBy")).sourceColumn, QStringLiteral("Z_PK2"));
    EXPECT_EQ(
        mapping.toManyStorage(entry->relationshipNamed("favourites")).table, QStringLiteral("Z_ENTRY_FAVOURITES"));
}

TEST(SchemaMapping, creates_the_schema_in_sqlite_with_indexes)
{
    const SchemaMapping mapping(testgraph::loadModel(kLayoutModel));
    auto db = testgraph::openMemoryDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(createSchema(*db, mapping).ok());

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed step ends
    // the loop just as the last row does, so an error shows up as names missing from the set.
    auto names = [&](const char* type) {
        QSet<QString> out;
        auto statement = db->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"));
        EXPECT_TRUE(statement.ok());
        EXPECT_TRUE(statement->bind(1, QString::fromLatin1(type)).ok());
        while (statement->step().valueOr(false))
            out.insert(statement->column(0).toString());
        return out;
    };
    // The comparison is exact: four roots and three join tables. Audio, Photo and Sketch have no
    // table of their own, and each pair of inverse to-many relationships makes one join table, not
    // two.
    EXPECT_EQ(names("table"),
        (QSet<QString> {
            "ZATTACHMENT", "ZENTRY", "ZTAG", "ZWEATHER", "Z_ENTRY_TAGS", "Z_ENTRY_RELATED", "Z_ENTRY_FAVOURITES" }));
    const QSet<QString> indexes = names("index");
    // Only membership is checked, so further indexes do no harm. These cover the entity number in
    // a shared table, foreign keys, an attribute marked indexed, and a join table's second key.
    for (const char* expected : { "ZATTACHMENT_Z_ENT_INDEX", "ZATTACHMENT_ZENTRY_INDEX", "ZENTRY_ZTITLE_INDEX",
             "ZENTRY_ZWEATHER_INDEX", "Z_ENTRY_TAGS_Z_PK2_INDEX" })
        EXPECT_TRUE(indexes.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_FALSE(indexes.contains("ZENTRY_Z_ENT_INDEX")) << "a tree of one entity needs no Z_ENT index";

    // Creating it again fails as a whole and leaves the database as it was.
    const QMStatus again = createSchema(*db, mapping);
    ASSERT_TRUE(storetest::failedWith(again, ObjectStoreErrorDomain, SQLiteError));
    // The failed statement makes createSchema roll back and return that statement's error, so the
    // seven tables of the first run are still there.
    EXPECT_EQ(names("table").size(), 7);
}

// Each value goes through the codec, a bound parameter, a real column and the codec again, so a
// loss in either conversion or in SQLite itself shows up.
TEST(ValueCodec, round_trips_every_attribute_type_through_sqlite)
{
    const ManagedObjectModel model = testgraph::loadModel(R"json({"format": 1, "entities": [{"name": "Item",
      "attributes": [{"name": "s", "type": "string"}, {"name": "i", "type": "integer16"},
                     {"name": "d", "type": "double"}, {"name": "f", "type": "float"},
                     {"name": "b", "type": "boolean"}, {"name": "t", "type": "date"},
                     {"name": "u", "type": "uri"}, {"name": "x", "type": "binary"},
                     {"name": "g", "type": "uuid"}]}]})json");
    const SchemaMapping mapping(model);
    auto db = testgraph::openMemoryDatabase();
    ASSERT_TRUE(createSchema(*db, mapping).ok());
    const EntityDescription* item = model.entityNamed("Item");

    // Several values sit at an edge: -32768 is the lowest integer16, the date lies about twenty
    // minutes before 1970 and has milliseconds, and the binary value starts with a zero byte,
    // which is why its length is given.
    const QHash<QString, QVariant> values {
        { "s", QString::fromUtf8("a\0b\U0001F600", 6) },
        { "i", -32768 },
        { "d", 0.1 },
        { "f", 0.1f },
        { "b", true },
        { "t", QDateTime::fromMSecsSinceEpoch(-1234567, Qt::UTC) },
        { "u", QUrl("https://example.com/a b?x=1#f") },
        { "x", QByteArray("\x00\xff", 2) },
        { "g", QUuid("{6f1b2a3c-0000-4000-8000-000000000001}") },
    };
    QStringList columns;
    QVariantList stored;
    for (const AttributeDescription* a : item->attributes()) {
        // Column and value are appended in the same pass, which keeps the nth placeholder matched
        // to the nth column.
        const QMResult<QVariant> s = storageValueForAttribute(values.value(a->name()), *a);
        ASSERT_TRUE(s.ok()) << a->name().toStdString();
        columns.append(mapping.columnName(a));
        stored.append(*s);
    }
    // The nine placeholders stand for the nine attributes, so a new attribute in the model needs
    // another one here. Z_ENT is 1 because Item is the only entity.
    auto insert = db->prepare(
        QStringLiteral("INSERT INTO ZITEM (Z_PK, Z_ENT, %1) VALUES (1, 1, ?,?,?,?,?,?,?,?,?)").arg(columns.join(',')));
    ASSERT_TRUE(insert.ok());
    ASSERT_TRUE(insert->bindAll(stored).ok());
    ASSERT_TRUE(insert->step().ok());

    // The same column list is used again, so result column i belongs to attribute i in the loop
    // below.
    auto select = db->prepare(QStringLiteral("SELECT %1 FROM ZITEM").arg(columns.join(',')));
    ASSERT_TRUE(select.ok());
    ASSERT_TRUE(select->step().valueOr(false));
    for (int i = 0; i < item->attributes().size(); ++i) {
        const AttributeDescription* a = item->attributes().at(i);
        const QMResult<QVariant> back = attributeValueFromStorage(select->column(i), *a);
        ASSERT_TRUE(back.ok());
        // The input is converted to the attribute's type first, so the comparison is with the
        // value as that type holds it and not with the literal from the table above.
        const QVariant expected = *valueForAttributeType(values.value(a->name()), a->attributeType());
        EXPECT_EQ(*back, expected) << a->name().toStdString();
    }
    // Values of the wrong type are refused rather than stored.
    EXPECT_TRUE(storetest::failedWith(
        storageValueForAttribute(40000, *item->attributeNamed("i")), ObjectStoreErrorDomain, ValueConversionError));
    // Text is no date, just as 40000 above lies beyond the integer16 maximum of 32767. Both must
    // fail in the codec, before anything is bound.
    EXPECT_TRUE(storetest::failedWith(storageValueForAttribute(QString("x"), *item->attributeNamed("t")),
        ObjectStoreErrorDomain, ValueConversionError));
}
