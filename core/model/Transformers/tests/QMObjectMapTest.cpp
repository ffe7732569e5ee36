// Object maps between dictionaries and mapped objects: the Boolean rules,
// replacement by joined keys, reversal, nesting and arrays, the named
// transformers, the description, imports and exports, and the archive
// transformer of mapped objects.

#include "core/model/Transformers/QMObjectMap.h"
#include "core/model/Transformers/QMMapped.h"
#include "core/model/Transformers/QMWebTransformers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <stdexcept>

namespace object_map_test {

namespace {

// A mapped type whose properties are a dictionary of its own, with
// "isFavorite" declared Boolean.
class Place : public QMMapped {
public:
    // Two plain renames come from the dictionary. The date needs a mapping of its own because the
    // form holds text while `values` holds a QDateTime.
    static QMObjectMap importMap()
    {
        QMObjectMap map(QVariantMap { { QStringLiteral("place_name"), QStringLiteral("name") },
            { QStringLiteral("favorite"), QStringLiteral("isFavorite") } });
        // The last argument picks the direction: true runs the transformer's reverse, so
        // "2024-05-01T12:00:00+00:00" becomes a QDateTime. The export passes false to the same
        // transformer to get the text back.
        map.addMappingWithTransformerNamed(
            QStringLiteral("visited_at"), QStringLiteral("visited"), QStringLiteral("QMWebDateToString"), true);
        return map;
    }
    QMObjectMap exportMap() const override
    {
        // The reversed map has no transforms: the date's is added back.
        QMObjectMap map = importMap().reverseMap();
        // The reversed map already holds "visited" -> "visited_at" as a plain copy. Adding the
        // same pair replaces that entry, since mappings are matched by their joined keys, so the
        // date is written once and as text.
        map.addMappingWithTransformerNamed(
            QStringLiteral("visited"), QStringLiteral("visited_at"), QStringLiteral("QMWebDateToString"), false);
        return map;
    }

    // A key that was never set reads as an invalid QVariant, which lets the tests tell an absent
    // value from false.
    QVariant valueForKey(const QString& key) const override { return values.value(key); }
    void setValueForKey(const QString& key, const QVariant& value) override { values.insert(key, value); }
    // The answer depends on the key and not on the stored type, so an int 1 kept under
    // "isFavorite" still counts as a Boolean on export.
    bool hasBooleanProperty(const QString& key) const override { return key == QStringLiteral("isFavorite"); }

    QVariantMap values;
};

// One that nests places, one and a list of them.
class Trip : public QMMapped {
public:
    static QMObjectMap importMap()
    {
        QMObjectMap map(QVariantMap { { QStringLiteral("title"), QStringLiteral("title") } });
        // The class says what to create and the map beside it says how to fill it, so a nested
        // place gets the same renames and date conversion as one imported by itself.
        map.addMapping(QStringLiteral("start"), QStringLiteral("start"),
            QMMappedClassOf<Place>(QStringLiteral("Place")), Place::importMap());
        // The same class and map are applied to each element, and the list keeps its order.
        map.addArrayMapping(QStringLiteral("stops"), QStringLiteral("stops"),
            QMMappedClassOf<Place>(QStringLiteral("Place")), Place::importMap());
        return map;
    }
    QMObjectMap exportMap() const override { return importMap().reverseMap(); }

    QVariant valueForKey(const QString& key) const override { return values.value(key); }
    void setValueForKey(const QString& key, const QVariant& value) override { values.insert(key, value); }

    QVariantMap values;
};

// The cast gives null when the object is of another mapped type, so callers assert on the result
// before they read its values.
std::shared_ptr<Place> placeIn(const QVariant& value)
{
    return std::dynamic_pointer_cast<Place>(QMMappedFromVariant(value));
}

// The same instant as "visited_at" in kHarbourForm. It is fixed to UTC because a local time would
// make the comparisons depend on the machine's zone.
QDateTime noon()
{
    return QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
}

// Serves as import input and as the expected export, so it has to keep the exact form an export
// writes: a bool and not 1, and the offset "+00:00" and not "Z", which could be read but is not
// what comes back.
const QVariantMap kHarbourForm { { QStringLiteral("place_name"), QStringLiteral("Harbour") },
    { QStringLiteral("favorite"), true },
    { QStringLiteral("visited_at"), QStringLiteral("2024-05-01T12:00:00+00:00") } };

} // namespace

TEST(QMObjectMap, a_missing_boolean_becomes_false_and_a_boolean_source_stays_boolean)
{
    // The form lacks both "favorite" and "visited_at". Only the property declared Boolean gets a
    // default; the date stays without a value.
    const std::shared_ptr<Place> place
        = QMMappedImport<Place>(QVariantMap { { QStringLiteral("place_name"), QStringLiteral("Pier") } });
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->values.value(QStringLiteral("isFavorite")), QVariant(false)) << "false, not absent";
    EXPECT_FALSE(place->values.value(QStringLiteral("visited")).isValid());

    Place favorite;
    favorite.values = { { QStringLiteral("name"), QStringLiteral("Harbour") }, { QStringLiteral("isFavorite"), 1 } };
    const std::optional<QVariantMap> exported = QMMappedExportDictionary(&favorite);
    ASSERT_TRUE(exported);
    // The type needs its own check: QVariant compares numbers across types, so an exported int 1
    // would also equal true in the next line.
    EXPECT_EQ(exported->value(QStringLiteral("favorite")).typeId(), QMetaType::Bool);
    EXPECT_EQ(exported->value(QStringLiteral("favorite")), QVariant(true));
    EXPECT_FALSE(exported->contains(QStringLiteral("visited_at"))) << "absent clears the key";
}

TEST(QMObjectMap, keys_that_join_to_the_same_text_replace_each_other)
{
    QMObjectMap map;
    map.addMapping(QStringLiteral("a"), QStringLiteral("bc"));
    // "a" + "bc" and "ab" + "c" both join to "abc", so this call replaces the first mapping
    // instead of adding a second. Of two such pairs, the later one wins without any error.
    map.addMapping(QStringLiteral("ab"), QStringLiteral("c"));
    ASSERT_EQ(map.map().size(), 1);
    EXPECT_EQ(map.map().first().sourceKey, QStringLiteral("ab"));

    // Both source keys are present, so a first mapping that had survived would show up as "bc": 1
    // in the destination.
    QMKeyValueDictionary source(QVariantMap { { QStringLiteral("a"), 1 }, { QStringLiteral("ab"), 2 } });
    QMKeyValueDictionary destination;
    map.mapObject(source, destination);
    EXPECT_EQ(destination.values(), (QVariantMap { { QStringLiteral("c"), 2 } }));

    // The pair named here was replaced earlier, yet its joined text "abc" still matches and
    // removes the mapping from "ab" to "c".
    map.removeMapping(QStringLiteral("a"), QStringLiteral("bc"));
    EXPECT_TRUE(map.map().isEmpty()) << "removal goes by the joined keys too";
}

TEST(QMObjectMap, a_reversed_map_swaps_keys_and_drops_transforms)
{
    QMObjectMap map;
    map.addMapping(
        QStringLiteral("n"), QStringLiteral("count"), [](const QVariant& value) { return value.toInt() * 10; });
    const QMObjectMap reversed = map.reverseMap();
    ASSERT_EQ(reversed.map().size(), 1);
    EXPECT_EQ(reversed.map().first().sourceKey, QStringLiteral("count"));
    EXPECT_EQ(reversed.map().first().destKey, QStringLiteral("n"));
    // A block runs one way and carries no inverse, so whoever reverses a map has to add the
    // opposite transform by hand, as Place::exportMap() does.
    EXPECT_FALSE(reversed.map().first().transformBlock);

    QMKeyValueDictionary source(QVariantMap { { QStringLiteral("n"), 4 } });
    // With transforms the block turns 4 into 40. Without them the key is still renamed from "n" to
    // "count", but the 4 is copied as it is.
    const struct {
        const char* name;
        bool performTransforms;
        QVariant expected;
    } cases[] = { { "transformed", true, 40 }, { "copied", false, 4 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new destination for each case keeps the 40 of the first from being read as the result
        // of the second.
        QMKeyValueDictionary destination;
        map.mapObject(source, destination, c.performTransforms);
        EXPECT_EQ(destination.valueForKey(QStringLiteral("count")), c.expected);
    }
}

TEST(QMObjectMap, an_export_adds_back_the_transform_it_needs)
{
    // The date conversion relies on the web transformers being registered when the core loads, as
    // no test here registers them. Under an unknown name "visited" would have no value.
    const std::shared_ptr<Place> place = QMMappedImport<Place>(kHarbourForm);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->values.value(QStringLiteral("visited")), QVariant(noon()));
    EXPECT_EQ(place->values.value(QStringLiteral("isFavorite")), QVariant(true));
    // Comparing whole dictionaries also catches a key too many or too few, which checks of single
    // values would miss.
    EXPECT_EQ(QMMappedExportDictionary(place.get()), std::optional<QVariantMap>(kHarbourForm));
}

TEST(QMObjectMap, nested_values_and_lists_become_new_mapped_objects)
{
    const QVariantMap pier { { QStringLiteral("place_name"), QStringLiteral("Pier") } };
    const std::shared_ptr<Trip> trip = QMMappedImport<Trip>(QVariantMap {
        { QStringLiteral("title"), QStringLiteral("Coast") },
        { QStringLiteral("start"), kHarbourForm },
        { QStringLiteral("stops"), QVariantList { pier, kHarbourForm } },
    });
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->values.value(QStringLiteral("title")), QVariant(QStringLiteral("Coast")));
    const std::shared_ptr<Place> start = placeIn(trip->values.value(QStringLiteral("start")));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->values.value(QStringLiteral("name")), QVariant(QStringLiteral("Harbour")));
    const QVariantList stops = trip->values.value(QStringLiteral("stops")).toList();
    // toList() gives an empty list for a variant that holds none, so the size is asserted before
    // at() is used, which requires a valid index.
    ASSERT_EQ(stops.size(), 2);
    ASSERT_NE(placeIn(stops.at(0)), nullptr);
    ASSERT_NE(placeIn(stops.at(1)), nullptr);
    EXPECT_EQ(placeIn(stops.at(0))->values.value(QStringLiteral("name")), QVariant(QStringLiteral("Pier")));
    EXPECT_EQ(placeIn(stops.at(1))->values.value(QStringLiteral("visited")), QVariant(noon()));

    // The same kind of unusable input goes to the single place and to the list. A plain "Harbour"
    // is not taken as the name of a place.
    const struct {
        const char* name;
        QVariant start;
        QVariant stops;
    } odd[] = {
        { "absent", QVariant(), QVariant() },
        { "not a collection", QStringLiteral("Harbour"), QStringLiteral("Pier") },
        { "a number", 3, 3 },
    };
    for (const auto& c : odd) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Trip> other = QMMappedImport<Trip>(
            QVariantMap { { QStringLiteral("start"), c.start }, { QStringLiteral("stops"), c.stops } });
        // An unusable nested value costs only its own property; the trip around it is still
        // created.
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(other->values.value(QStringLiteral("start")).isValid());
        EXPECT_FALSE(other->values.value(QStringLiteral("stops")).isValid());
    }
}

TEST(QMObjectMap, a_named_transformer_is_looked_up_at_each_use)
{
    const QString name = QStringLiteral("QMObjectMapTest.upper");
    // The two directions give different text for "MiXed", so the result shows which one ran.
    class Upper : public QMValueTransformer {
    public:
        QVariant transformedObject(const QVariant& value) const override { return value.toString().toUpper(); }
        QVariant reverseTransformedObject(const QVariant& value) const override { return value.toString().toLower(); }
    };
    // Both maps are built while the name is still unregistered, which is allowed because adding a
    // mapping does not look it up.
    QMObjectMap forward;
    forward.addMappingWithTransformerNamed(QStringLiteral("a"), QStringLiteral("b"), name, false);
    QMObjectMap backward;
    backward.addMappingWithTransformerNamed(QStringLiteral("a"), QStringLiteral("b"), name, true);
    const QMKeyValueDictionary source(QVariantMap { { QStringLiteral("a"), QStringLiteral("MiXed") } });

    // With no transformer under the name, the destination gets no value; "MiXed" is not copied
    // through untransformed.
    QMKeyValueDictionary unregistered;
    forward.mapObject(source, unregistered);
    EXPECT_FALSE(unregistered.valueForKey(QStringLiteral("b")).isValid());

    QMValueTransformer::setValueTransformer(std::make_shared<Upper>(), name);
    QMKeyValueDictionary upper;
    forward.mapObject(source, upper);
    QMKeyValueDictionary lower;
    backward.mapObject(source, lower);
    // Both maps have to run before this line: they look the name up at use, and from here on it no
    // longer leads to Upper.
    QMValueTransformer::setValueTransformer(nullptr, name);
    EXPECT_EQ(upper.valueForKey(QStringLiteral("b")), QVariant(QStringLiteral("MIXED")));
    EXPECT_EQ(lower.valueForKey(QStringLiteral("b")), QVariant(QStringLiteral("mixed")));
}

TEST(QMObjectMap, the_description_pads_both_columns_and_marks_transforms)
{
    QMObjectMap map;
    map.addMapping(QStringLiteral("id"), QStringLiteral("identifier"));
    map.addMapping(QStringLiteral("user_name"), QStringLiteral("name"), [](const QVariant& value) { return value; });
    // Each column is as wide as its longest key. "id" gets 7 spaces to match the 9 characters of
    // "user_name", and "name" gets 6 to match the 10 of "identifier", which lines up the marks.
    EXPECT_EQ(map.description(),
        QStringLiteral("{\n"
                       "  id        -> identifier\n"
                       "  user_name -> name       [+transform]\n"
                       "}"));
    EXPECT_EQ(QMObjectMap().description(), QStringLiteral("{\n}"));
}

TEST(QMObjectMap, missing_keys_and_keys_that_are_not_text_are_programming_errors)
{
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // Each call works on a temporary map, so no case affects the next. In the fourth case the 1
    // stands where a destination key belongs, hence the message about a key.
    const QList<Case> cases {
        { "no source key", [] { QMObjectMap().addMapping(QString(), QStringLiteral("b")); },
            "sourceKey must not be nil" },
        { "no destination key", [] { QMObjectMap().addMapping(QStringLiteral("a"), QString()); },
            "destKey must not be nil" },
        { "removing without a source key", [] { QMObjectMap().removeMapping(QString(), QStringLiteral("b")); },
            "sourceKey must not be nil" },
        { "a value that is not text",
            [] {
                (void)QMObjectMap(QVariantMap { { QStringLiteral("a"), 1 } });
            },
            "key must be a string" },
        { "an import into a type without an import map",
            [] { (void)QMMappedImport(QVariantMap {}, QMMappedClass::dictionary()); },
            "toMappedClass (QVariantMap) does not conform to the QMMapped protocol" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no failure";
        } catch (const std::invalid_argument& failure) {
            // The message is compared in full, so rewording it means changing this table too. An
            // exception of another type is not caught here and fails the test.
            EXPECT_STREQ(failure.what(), c.message);
        }
    }
}

TEST(QMMappedImportExport, no_object_gives_none)
{
    // Unusable data gives null without an exception, unlike the programming errors above, which
    // throw.
    EXPECT_EQ(QMMappedImport<Place>(QVariant()), nullptr);
    EXPECT_EQ(QMMappedImport<Place>(QStringLiteral("not a dictionary")), nullptr);
    EXPECT_EQ(QMMappedExport(nullptr, QMMappedClass::dictionary()), nullptr);
    EXPECT_EQ(QMMappedExportDictionary(nullptr), std::nullopt);
}

TEST(QMMappedToDataTransformer, a_mapped_object_round_trips_through_its_archive)
{
    // The archive holds only a dictionary, so the transformer has to be told which class to build
    // when it reads one back.
    const QMMappedToDataTransformer transformer(QMMappedClassOf<Place>(QStringLiteral("Place")));
    const std::shared_ptr<Place> place = QMMappedImport<Place>(kHarbourForm);
    ASSERT_NE(place, nullptr);
    const QVariant data = transformer.transformedObject(QMMappedVariant(place));
    ASSERT_EQ(data.typeId(), QMetaType::QByteArray);
    // What is archived is the exported form, with "place_name" and the date as text, and not the
    // in-memory `values`. Changing a type's export map therefore changes its archives as well.
    EXPECT_EQ(QMMappedToDataTransformer::dictFromData(data.toByteArray()), std::optional<QVariantMap>(kHarbourForm));

    const std::shared_ptr<Place> back = placeIn(transformer.reverseTransformedObject(data));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->values, place->values);

    EXPECT_FALSE(transformer.transformedObject(QVariant()).isValid());
    EXPECT_FALSE(transformer.reverseTransformedObject(QVariant()).isValid());
    const QByteArray archive = data.toByteArray();
    // Besides plain text, an archive that lacks its last three bytes and one with a single extra
    // byte are refused, so the data must end exactly where the archive does.
    for (const QByteArray& bad : { QByteArray("not an archive"), archive.left(archive.size() - 3), archive + "x" }) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(transformer.reverseTransformedObject(bad).isValid());
    }
}

TEST(QMMappedToDataTransformer, values_and_classes_that_are_not_mapped_are_refused)
{
    const QMMappedToDataTransformer places(QMMappedClassOf<Place>(QStringLiteral("Place")));
    // A value that is present but not a mapped object throws, while an invalid QVariant quietly
    // gives no value.
    EXPECT_THROW(places.transformedObject(QVariantMap { { QStringLiteral("a"), 1 } }), std::invalid_argument);
    // Construction accepts a class that is not mapped; the failure comes only when the reverse has
    // to create an object of it.
    const QMMappedToDataTransformer dictionaries(QMMappedClass::dictionary());
    try {
        // The data is a proper archive of an empty dictionary, so the exception can only be about
        // the class.
        dictionaries.reverseTransformedObject(QMMappedToDataTransformer::dataFromDict({}));
        ADD_FAILURE() << "no failure";
    } catch (const std::logic_error& failure) {
        // The text is matched character for character, "theQMMapped" included. The catch takes
        // std::logic_error, the base of std::invalid_argument, so it would accept either type.
        EXPECT_STREQ(failure.what(), "reverseTransformedClass (QVariantMap) does not conform to theQMMapped protocol");
    }
}

} // namespace object_map_test
