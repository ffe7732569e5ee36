// Value transformers: compact JSON and its failures, archive round trips of each class, time zones
// and refused classes.
#include "core/model/Transformers/QMArchiveTransformers.h"
#include "core/model/Transformers/QMArchivedValues.h"
#include "core/model/Transformers/QMJSONStringValueTransformer.h"

#include "core/model/Store/tests/LogCapture.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <limits>

using namespace platform;
using storeside::LogCapture;

namespace {

// Registers the transformers before each test, so registration has to bear being repeated in one
// process. The store test depends on it, because its model refers to transformers by name.
class QMValueTransformersTest : public ::testing::Test {
protected:
    void SetUp() override { QMRegisterValueTransformers(); }
};

// Gives an empty array when the transformer refuses the value, since an invalid QVariant converts
// to one.
QByteArray archive(const QVariant& value, const QMSecureUnarchiveFromDataTransformer& transformer)
{
    return transformer.transformedObject(value).toByteArray();
}

} // namespace

TEST_F(QMValueTransformersTest, json_forward_is_compact_and_reverses)
{
    const QMJSONStringValueTransformer transformer;
    const QVariant list = QVariantList { 1, 2 };
    const QVariant data = transformer.transformedObject(list);
    // The result has to be a QByteArray and not a QString, because the reverse accepts only data.
    ASSERT_EQ(data.metaType(), QMetaType::fromType<QByteArray>());
    EXPECT_EQ(data.toByteArray(), QByteArray("[1,2]"));
    EXPECT_EQ(data.toByteArray().size(), 5);
    EXPECT_EQ(transformer.reverseTransformedObject(data), QVariant(QVariantList { qint64(1), qint64(2) }));

    // QVariantMap sorts its keys, so "a" is written before "b" although it was inserted second. An
    // invalid QVariant inside a list becomes null. -9007199254740993 is one beyond what a double
    // holds exactly and would end in 992 if it passed through one; the last number fits only an
    // unsigned 64-bit integer. The unicode literal is split because the "a" after \xAD would
    // otherwise be read as another hex digit.
    const struct {
        const char* name;
        QVariant value;
        QByteArray expected;
    } cases[] = {
        { "dictionary", QVariantMap { { "b", true }, { "a", QStringLiteral("x") } }, R"({"a":"x","b":true})" },
        { "nested", QVariantList { QVariantMap { { "k", QVariantList {} } }, QVariant() }, R"([{"k":[]},null])" },
        { "unicode", QStringList { QStringLiteral("día ✓") },
            "[\"d\xC3\xAD"
            "a \xE2\x9C\x93\"]" },
        { "numbers", QVariantList { qint64(-9007199254740993LL), 1.5, quint64(18446744073709551615ULL) },
            "[-9007199254740993,1.5,18446744073709551615]" },
    };
    for (const auto& c : cases) {
        const QByteArray bytes = transformer.transformedObject(c.value).toByteArray();
        EXPECT_EQ(bytes, c.expected) << c.name;
        // The round trip is compared as text, because JSON has a single kind of array and a
        // QStringList need not come back as one.
        const QVariant back = transformer.reverseTransformedObject(bytes);
        EXPECT_EQ(transformer.transformedObject(back).toByteArray(), c.expected) << c.name;
    }
}

TEST_F(QMValueTransformersTest, json_reverse_gives_nothing_for_anything_but_a_json_container)
{
    const QMJSONStringValueTransformer transformer;
    LogCapture log;
    // The first string is valid JSON but not a QByteArray, while 5 and "text" are valid JSON but
    // not containers. The 100000 brackets are balanced, so they are refused for their depth and
    // not for their syntax.
    const QVariant cases[] = {
        QVariant(),
        QVariant(QStringLiteral("[1]")), // not data
        QVariant(QByteArray("not json")),
        QVariant(QByteArray("[1,")),
        QVariant(QByteArray("5")),
        QVariant(QByteArray("\"text\"")),
        QVariant(QByteArray(100000, '[') + QByteArray(100000, ']')),
        QVariant(QByteArray(2000, '{')),
    };
    for (const QVariant& c : cases)
        EXPECT_FALSE(transformer.reverseTransformedObject(c).isValid()) << c.toByteArray().left(20).toStdString();
    // The reverse refuses silently; only failures of the forward direction are logged.
    EXPECT_TRUE(log.messages().isEmpty());
    // Brackets inside strings are not nesting.
    const QByteArray deepText = "[\"" + QByteArray(5000, '[') + "\"]";
    EXPECT_TRUE(transformer.reverseTransformedObject(deepText).isValid());
    // The deepest value the forward transform writes reads back; one level
    // more is refused both ways.
    const int deepest = QMJSONStringValueTransformer::maximumDepth + 1;
    QVariant nested = QVariantList {};
    // The value starts as one empty list, so the loop wraps it deepest - 1 times; for a depth of
    // 3, two rounds give [[[]]].
    for (int level = 1; level < deepest; ++level)
        nested = QVariantList { nested };
    const QVariant written = transformer.transformedObject(nested);
    ASSERT_TRUE(written.isValid());
    EXPECT_EQ(written.toByteArray(), QByteArray(deepest, '[') + QByteArray(deepest, ']'));
    EXPECT_EQ(transformer.reverseTransformedObject(written), nested);
    EXPECT_FALSE(
        transformer.reverseTransformedObject(QByteArray(deepest + 1, '[') + QByteArray(deepest + 1, ']')).isValid());
    EXPECT_FALSE(transformer.transformedObject(QVariantList { nested }).isValid());
}

TEST_F(QMValueTransformersTest, json_forward_failure_is_logged_and_gives_nothing)
{
    const QMJSONStringValueTransformer transformer;
    LogCapture log;
    // A QUuid has no JSON type, NaN and infinity have no JSON number, and a bare string is not a
    // container.
    const QVariant failing[] = {
        QVariantList { QVariant::fromValue(QUuid::createUuid()) },
        QVariantList { std::nan("") },
        QVariantMap { { "inf", std::numeric_limits<double>::infinity() } },
        QVariant(QStringLiteral("not a container")),
    };
    for (const QVariant& value : failing)
        EXPECT_FALSE(transformer.transformedObject(value).isValid());
    // No value is not a failure: it gives nothing and logs nothing, which is why five refused
    // calls leave four messages.
    EXPECT_FALSE(transformer.transformedObject(QVariant()).isValid());
    const QStringList messages = log.messages();
    ASSERT_EQ(messages.size(), 4);
    // Only the start of the message is fixed; it is the same for lists, dictionaries and plain
    // values, and the rest is left unchecked.
    for (const QString& m : messages)
        EXPECT_TRUE(m.startsWith(QStringLiteral("Unable to transform array to JSON: "))) << m.toStdString();
}

TEST_F(QMValueTransformersTest, archive_transformers_round_trip_their_class)
{
    const QMTimeZoneValueTransformer zones;
    const CLCircularRegionArchiveTransformer regions;
    const QMBookDateSelectionValueTransformer selections;
    const QMWebRevisionUnarchiveFromOriginalTransformer revisions;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    // The table refers to the transformers by reference, so they are locals declared before it and
    // live as long as it does.
    const struct {
        const char* name;
        const QMSecureUnarchiveFromDataTransformer& transformer;
        QVariant value;
    } cases[] = {
        { "time zone", zones, QVariant::fromValue(QTimeZone("Europe/Paris")) },
        { "region", regions, QVariant::fromValue(CLCircularRegion(48.85, 2.35, 150.5, QStringLiteral("home"))) },
        { "date selection", selections, QVariant::fromValue(QMBookDateSelection(start, start.addDays(31))) },
        { "year selection", selections, QVariant::fromValue(*QMBookDateSelection::withYears({ 2021, 2019 })) },
        { "revision", revisions,
            QVariant::fromValue(QMArchivedWebRevision(
                QVariantMap { { "revisionID", qint64(12) }, { "type", QStringLiteral("edit") } })) },
    };
    for (const auto& c : cases) {
        const QByteArray data = archive(c.value, c.transformer);
        // Checked first so that a value that could not be archived is reported as such and not as
        // a failed read.
        ASSERT_FALSE(data.isEmpty()) << c.name;
        const QVariant back = c.transformer.reverseTransformedObject(data);
        EXPECT_EQ(back, c.value) << c.name;
        // A single permitted class is what lets a transformer turn down an intact archive of some
        // other type.
        EXPECT_EQ(c.transformer.allowedTopLevelClasses().size(), 1) << c.name;
    }
}

TEST(QMArchivedTimeZoneTest, unlisted_system_zones_read_back_and_path_shaped_names_do_not)
{
    // "Etc/UTC" is the zone of many machines yet missing from Qt's list.
    ASSERT_TRUE(QTimeZone(QByteArrayLiteral("Etc/UTC")).isValid());
    // The identifier has to come back unchanged, also for an offset zone such as "UTC+02:00",
    // which is not a place name.
    EXPECT_EQ(QMArchivedTimeZone(QStringLiteral("Etc/UTC")).timeZone().id(), QByteArrayLiteral("Etc/UTC"));
    EXPECT_EQ(QMArchivedTimeZone(QStringLiteral("UTC+02:00")).timeZone().id(), QByteArrayLiteral("UTC+02:00"));
    // Zone names can be used as file paths below the system's zone directory, so names that climb
    // out of it or start at the root must give no zone. "Etc/UTC\n" differs from a good name only
    // in its last character, which shows that the whole name is checked.
    for (const char* hostile : { "../../../../dev/zero", "/dev/zero", "Etc/../../../../dev/zero", "Etc/UTC\n", "" })
        EXPECT_FALSE(QMArchivedTimeZone(QString::fromLatin1(hostile)).timeZone().isValid()) << hostile;
}

TEST_F(QMValueTransformersTest, archive_transformers_refuse_other_classes_and_damaged_data)
{
    const QMTimeZoneValueTransformer zones;
    const CLCircularRegionArchiveTransformer regions;
    const QByteArray zone = archive(QVariant::fromValue(QTimeZone("Asia/Tokyo")), zones);
    const QByteArray region = archive(QVariant::fromValue(CLCircularRegion(1, 2, 3, QStringLiteral("r"))), regions);
    // Encoding directly, without a transformer, yields well-formed archives with unusable
    // contents: a zone that does not exist and a latitude of 200, beyond the limit of 90. An
    // encoding failure becomes an empty array, ruled out below because it would be refused for the
    // wrong reason.
    const QByteArray unknownZone = KeyedArchive::encode(QMArchivedTimeZone(QStringLiteral("Mars/Olympus"))).valueOr({});
    const QByteArray badRegion = KeyedArchive::encode(CLCircularRegion(200, 0, 5, QStringLiteral("x"))).valueOr({});
    ASSERT_FALSE(unknownZone.isEmpty());
    ASSERT_FALSE(badRegion.isEmpty());

    // Capturing starts only after the archives are built, so the count below covers the reads
    // alone.
    LogCapture log;
    // The first two cases swap intact archives, so only the class can be wrong. The garbage starts
    // with the signature of a binary property list but has no valid body.
    const struct {
        const char* name;
        const QMSecureUnarchiveFromDataTransformer& transformer;
        QVariant data;
    } cases[] = {
        { "time zone fed to regions", regions, zone },
        { "region fed to zones", zones, region },
        { "truncated", zones, zone.left(zone.size() / 2) },
        { "garbage", regions, QByteArray("bplist00garbage") },
        { "oversized", zones, QByteArray(8 * 1024 * 1024, 'x') },
        { "unknown zone", zones, unknownZone },
        { "region out of range", regions, badRegion },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(c.transformer.reverseTransformedObject(c.data).isValid()) << c.name;
    // Seven refused reads leave seven messages, in contrast to the JSON reverse, which logs none.
    EXPECT_EQ(log.messages().size(), std::size(cases));

    // Values of the wrong type are not archived.
    EXPECT_FALSE(zones.transformedObject(QStringLiteral("Europe/Paris")).isValid());
    EXPECT_FALSE(regions.transformedObject(QVariant::fromValue(QTimeZone("Europe/Paris"))).isValid());
}

TEST_F(QMValueTransformersTest, inverted_transformer_swaps_directions)
{
    const InvertedValueTransformer inverted(std::make_shared<QMJSONStringValueTransformer>());
    EXPECT_TRUE(inverted.allowsReverseTransformation());
    // The forward call runs the JSON transformer's reverse, so data goes in and a list comes out;
    // the next line goes the other way.
    EXPECT_EQ(inverted.transformedObject(QByteArray("[1,2]")), QVariant(QVariantList { qint64(1), qint64(2) }));
    EXPECT_EQ(inverted.reverseTransformedObject(QVariantList { 1, 2 }), QVariant(QByteArray("[1,2]")));
}

TEST_F(QMValueTransformersTest, store_keeps_transformable_attributes_through_registered_names)
{
    // The model ties each attribute to its transformer by name alone, so these texts must match
    // the registered names exactly.
    QMResult<ManagedObjectModel> model = modelFromJSON(R"json({
      "format": 1,
      "entities": [{"name": "Holder", "attributes": [
        {"name": "order", "type": "transformable", "valueTransformer": "QMJSONStringValueTransformer"},
        {"name": "zone", "type": "transformable", "valueTransformer": "QMTimeZoneValueTransformer"},
        {"name": "region", "type": "transformable", "valueTransformer": "CLCircularRegionArchiveTransformer"},
        {"name": "selection", "type": "transformable", "valueTransformer": "QMBookDateSelectionValueTransformer"},
        {"name": "revision", "type": "transformable", "valueTransformer": "QMWebRevisionUnarchiveFromOriginalTransformer"}
      ]}]})json");
    ASSERT_TRUE(model.ok()) << model.error().description().toStdString();
    // Both contexts get a plain pointer to the coordinator, so it is declared before them and
    // outlives them.
    PersistentStoreCoordinator coordinator(*model);
    ASSERT_TRUE(
        coordinator.addPersistentStore(SQLiteStoreType, InMemoryStorePathPrefix + QStringLiteral("transformers")).ok());

    // The keys are the attribute names of Holder; the writer and the reader both loop over this
    // map, so a new attribute needs an entry here to be covered.
    const QVariantMap values {
        { "order", QVariantList { QStringLiteral("j1"), QStringLiteral("j2") } },
        { "zone", QVariant::fromValue(QTimeZone("America/New_York")) },
        { "region", QVariant::fromValue(CLCircularRegion(-33.9, 151.2, 20, QStringLiteral("office"))) },
        { "selection",
            QVariant::fromValue(QMBookDateSelection(
                QDateTime::fromSecsSinceEpoch(0, Qt::UTC), QDateTime::fromSecsSinceEpoch(86400, Qt::UTC))) },
        { "revision", QVariant::fromValue(QMArchivedWebRevision(QVariantMap { { "entryID", QStringLiteral("E") } })) },
    };
    ManagedObjectID id;
    {
        // The writer lives in its own block and is gone before the reader starts, so the values
        // compared at the end come from the store and not from the writer's objects.
        ManagedObjectContext writer(ManagedObjectContextConcurrencyType::PrivateQueue);
        writer.setPersistentStoreCoordinator(&coordinator);
        // The context has a private queue, so its objects are used only inside performAndWait,
        // which returns once the block is done; that makes capturing locals by reference possible.
        writer.performAndWait([&] {
            ManagedObject* holder = writer.insertNewObjectForEntityForName(QStringLiteral("Holder"));
            for (auto it = values.begin(); it != values.end(); ++it)
                holder->setValueForKey(it.key(), it.value());
            const QMStatus saved = writer.save();
            // A failed assertion leaves only the lambda and not the test. `id` then keeps its
            // default value, and the reader goes on to look that up.
            ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
            // Taken after the save, so that the reader asks for an object that has been stored.
            id = holder->objectID();
        });
    }
    ManagedObjectContext reader(ManagedObjectContextConcurrencyType::PrivateQueue);
    reader.setPersistentStoreCoordinator(&coordinator);
    reader.performAndWait([&] {
        QMResult<ManagedObject*> holder = reader.existingObjectWithID(id);
        ASSERT_TRUE(holder.ok()) << holder.error().description().toStdString();
        for (auto it = values.begin(); it != values.end(); ++it)
            EXPECT_EQ((*holder)->valueForKey(it.key()), it.value()) << it.key().toStdString();
    });
}
