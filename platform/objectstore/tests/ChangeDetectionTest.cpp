// Whether setting an attribute changes the object: a value that differs
// from the held one only in type (the text "12" for the number 12) is a new
// value and is stored; the same value again is no change.

#include "ContextTestSupport.h"

#include "platform/objectstore/model/ValueTransformer.h"
#include "platform/objectstore/value/ValueIdentity.h"
#include "platform/objectstore/value/Values.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>
#include <QTimeZone>
#include <QUuid>

using namespace platform;

namespace {

// Keeps the exact QVariant, type included, so a reload shows what was stored.
class VariantTransformer : public ValueTransformer {
public:
    // Streaming a QVariant writes its type ahead of its value, so { 12, 5 } and { 12.0, 5.0 } give
    // different bytes. A text form would lose the very difference these tests look for.
    QMResult<QByteArray> transformedValue(const QVariant& value) const override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
        return bytes;
    }
    QMResult<QVariant> reverseTransformedValue(const QByteArray& data) const override
    {
        // Neither side sets a stream version. Both therefore use the default of the Qt they run
        // with, which is enough because the bytes are written and read within one run.
        QDataStream in(data);
        QVariant value;
        in >> value;
        return value;
    }
};

const ManagedObjectModel& itemModel()
{
    // Built on the first call and kept for the whole run, so the reference handed to each
    // fixture's base stays valid and the transformer is registered once.
    static const ManagedObjectModel model = [] {
        // The name must be the one the "extra" attribute gives in the JSON below. Registering
        // comes before the load, so the name is known whenever the model looks it up.
        ValueTransformer::setValueTransformer(
            std::make_shared<VariantTransformer>(), QStringLiteral("ChangeDetectionVariantTransformer"));
        return testgraph::loadModel(R"json({
  "format": 1,
  "name": "Items",
  "entities": [
    {"name": "Item",
     "attributes": [
       {"name": "name", "type": "string"},
       {"name": "count", "type": "integer64"},
       {"name": "score", "type": "double"},
       {"name": "flag", "type": "boolean"},
       {"name": "when", "type": "date"},
       {"name": "blob", "type": "binary"},
       {"name": "extra", "type": "transformable", "valueTransformer": "ChangeDetectionVariantTransformer"}]}
  ]
})json");
    }();
    return model;
}

// Taking the members as QVariants lets numbers, texts and lists mix. A list given as a member
// stays one nested member: list({ list({ 1 }) }) has size 1.
QVariantList list(std::initializer_list<QVariant> members)
{
    return QVariantList(members);
}

// A text of the given UTF-16 code units, unpaired surrogates included.
QString units(std::initializer_list<char16_t> codeUnits)
{
    // QChar is one UTF-16 unit, so the array can be read as QChars and is copied unit by unit
    // without being checked or repaired. The length is passed because the array has no terminating
    // zero.
    return QString(reinterpret_cast<const QChar*>(codeUnits.begin()), qsizetype(codeUnits.size()));
}

// The instant ends in 123 ms on purpose: a value cut to whole seconds anywhere on its way would no
// longer equal this one.
const QDateTime kWhen = QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC);

// Table of pairs for the comparison alone, with no context or store involved. The tests further
// down use the same function to judge what they read back.
TEST(ValueIdentity, compares_type_and_value)
{
    // Same key in both maps, the int 1 against the text "1", so nothing but the type of the value
    // tells them apart.
    QVariantMap numberMap { { "a", 1 } };
    QVariantMap textMap { { "a", "1" } };
    // UTF-8 cannot hold an unpaired surrogate, and Qt encodes one as U+FFFD. The table therefore
    // wants 0xD800 and 0xFFFD in the same place to be identical, while the rows with x and y make
    // sure that letters before or after such a pair still count. Integer width does not matter
    // (int 12 is qint64 12), but integer against double and Boolean against integer do.
    const struct {
        const char* name;
        QVariant a;
        QVariant b;
        bool identical;
    } cases[] = {
        { "null and null", QVariant(), QVariant(), true },
        { "null text is null", QVariant(QString()), QVariant(), true },
        { "empty text is not null", QVariant(QStringLiteral("")), QVariant(), false },
        { "same text", QVariant(QStringLiteral("12")), QVariant(QStringLiteral("12")), true },
        { "texts of one length", QVariant(QStringLiteral("round 1")), QVariant(QStringLiteral("round 2")), false },
        { "lone surrogate and replacement character", QVariant(units({ 'a', 0xD800, 'b' })),
            QVariant(units({ 'a', 0xFFFD, 'b' })), true },
        { "lone surrogate and a letter", QVariant(units({ 'a', 0xD800, 'b' })), QVariant(QStringLiteral("aXb")),
            false },
        { "letters differ before alike surrogates", QVariant(units({ 'x', 0xDC00 })), QVariant(units({ 'y', 0xFFFD })),
            false },
        { "alike surrogates before letters that differ", QVariant(units({ 0xDC00, 'x' })),
            QVariant(units({ 0xFFFD, 'y' })), false },
        { "text against number", QVariant(QStringLiteral("12")), QVariant(12), false },
        { "int and qint64", QVariant(12), QVariant::fromValue<qint64>(12), true },
        { "integer against double", QVariant(12), QVariant(12.0), false },
        { "true against 1", QVariant(true), QVariant(1), false },
        { "doubles exactly", QVariant(0.1 + 0.2), QVariant(0.3), false },
        { "lists of texts and numbers", QVariant(QStringList { "12", "5" }), QVariant(list({ 12, 5 })), false },
        { "string list and list of texts", QVariant(QStringList { "12", "5" }), QVariant(list({ "12", "5" })), true },
        { "lists member by member", QVariant(list({ 12, 5 })), QVariant(list({ 12, 5 })), true },
        { "list order", QVariant(list({ 12, 5 })), QVariant(list({ 5, 12 })), false },
        { "list length", QVariant(list({ 12 })), QVariant(list({ 12, 5 })), false },
        { "nested lists", QVariant(list({ list({ 1 }) })), QVariant(list({ list({ "1" }) })), false },
        { "maps by value type", QVariant(numberMap), QVariant(textMap), false },
        { "equal maps", QVariant(numberMap), QVariant(QVariantMap { { "a", 1 } }), true },
        { "date in another zone, same instant", QVariant(kWhen), QVariant(kWhen.toTimeZone(QTimeZone(7200))), true },
        { "date a millisecond later", QVariant(kWhen), QVariant(kWhen.addMSecs(1)), false },
        { "date against its text", QVariant(kWhen), QVariant(kWhen.toString(Qt::ISODateWithMs)), false },
        { "data against text", QVariant(QByteArray("abc")), QVariant(QStringLiteral("abc")), false },
        { "same data", QVariant(QByteArray("abc")), QVariant(QByteArray("abc")), true },
        { "uuid against its text", QVariant(QUuid("{6f1b2a3c-0000-4000-8000-000000000001}")),
            QVariant(QStringLiteral("{6f1b2a3c-0000-4000-8000-000000000001}")), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valuesAreIdentical(c.a, c.b), c.identical) << c.name;
        // Asking the other way round too means a row covers both orders, so "text against number"
        // need not be repeated as number against text.
        EXPECT_EQ(valuesAreIdentical(c.b, c.a), c.identical) << c.name << " (reversed)";
    }
}

// Gives each test one saved Item with all seven attributes set, known by its id alone. A test
// opens a context of its own and gets the object from there, so its changes are measured against
// the saved row.
class ChangeDetection : public contexttest::ContextTest {
protected:
    ChangeDetection()
        : ContextTest(itemModel())
    {
    }

    void SetUp() override
    {
        ContextTest::SetUp();
        // This context ends with SetUp. The tests can reach what it saved, but not its objects.
        auto setup = newContext();
        ManagedObject* item = setup->insertNewObjectForEntityForName("Item");
        for (auto it = initial().constBegin(); it != initial().constEnd(); ++it)
            item->setValueForKey(it.key(), it.value());
        saveOrFail(*setup);
        // Read after the save, so that it names the saved row; the contexts of the tests look the
        // item up by it.
        id = item->objectID();
    }

    // Serves twice: SetUp fills the item from it, and the table test puts a changed attribute back
    // from it. The keys must match the attribute names in the model.
    static const QVariantMap& initial()
    {
        static const QVariantMap values { { "name", QStringLiteral("12") }, { "count", 12 }, { "score", 1.5 },
            { "flag", true }, { "when", kWhen }, { "blob", QByteArray("abc") }, { "extra", list({ 12, 5 }) } };
        return values;
    }

    ManagedObjectID id;
};

// For each row, sets one attribute of the saved item and asks the item, its context and the
// changed values whether that was a change. Rows that are changes also go through the store and
// back.
TEST_F(ChangeDetection, a_value_of_another_type_is_a_change_and_is_stored)
{
    // The number 1 is no change for the flag, although the bare comparison above tells true from
    // 1: a Boolean attribute takes 1 as true. A transformable attribute has no such fixed type, so
    // for "extra" a list of doubles in place of integers is a change.
    const struct {
        const char* name;
        const char* key;
        QVariant value;
        bool changes;
    } cases[] = {
        { "same list", "extra", list({ 12, 5 }), false },
        { "same list, other integer width", "extra", list({ qint64(12), qint64(5) }), false },
        { "list of texts for list of numbers", "extra", QStringList { "12", "5" }, true },
        { "variant list of texts", "extra", list({ "12", "5" }), true },
        { "list of doubles", "extra", list({ 12.0, 5.0 }), true },
        { "list reordered", "extra", list({ 5, 12 }), true },
        { "list longer", "extra", list({ 12, 5, 5 }), true },
        { "text for a list", "extra", QStringLiteral("12,5"), true },
        { "null for a list", "extra", QVariant(), true },
        { "same text", "name", QStringLiteral("12"), false },
        { "other text", "name", QStringLiteral("12 "), true },
        { "same integer", "count", 12, false },
        { "same integer as qint64", "count", qint64(12), false },
        { "other integer", "count", 13, true },
        { "same double", "score", 1.5, false },
        { "same Boolean", "flag", true, false },
        { "number 1 for a Boolean is true", "flag", 1, false },
        { "false", "flag", false, true },
        { "same instant in another zone", "when", kWhen.toTimeZone(QTimeZone(-3600)), false },
        { "a millisecond later", "when", kWhen.addMSecs(1), true },
        { "same data", "blob", QByteArray("abc"), false },
        { "other data", "blob", QByteArray("abd"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A context of its own for each row: it starts without changes, so whatever hasChanges()
        // reports comes from the one value set here.
        auto context = newContext();
        ManagedObject* item = context->objectWithID(id);
        ASSERT_NE(item, nullptr);
        item->setValueForKey(c.key, c.value);
        EXPECT_EQ(item->hasChanges(), c.changes);
        EXPECT_EQ(context->hasChanges(), c.changes);
        EXPECT_EQ(item->changedValues().contains(c.key), c.changes);
        // With no change there is nothing to save, and the row in the store is still the initial
        // one, so the restoring below can be left out too.
        if (!c.changes)
            continue;
        saveOrFail(*context);
        // What a fresh context reads back is the new value, type included.
        auto reader = newContext();
        ManagedObject* stored = reader->objectWithID(id);
        ASSERT_NE(stored, nullptr);
        const QVariant readBack = stored->valueForKey(c.key);
        // Compared by identity, not by exact type: a 13 set as int passes if it comes back as
        // qint64, while a list of texts coming back as numbers would fail.
        EXPECT_TRUE(valuesAreIdentical(readBack, c.value)) << readBack.toString().toStdString();
        // Put the fixture back for the next case.
        stored->setValueForKey(c.key, initial().value(c.key));
        // Checks the opposite direction as well, for example the numbers { 12, 5 } set over the
        // stored texts { "12", "5" }. If this went unnoticed, the save would write nothing and the
        // next row would start from the wrong value.
        EXPECT_TRUE(stored->hasChanges());
        saveOrFail(*reader);
    }
}

// A change is measured against the saved value, not against the value set last: going from 12, 5
// to texts and back again must leave nothing to save.
TEST_F(ChangeDetection, changing_back_to_the_saved_value_leaves_no_change)
{
    auto context = newContext();
    ManagedObject* item = context->objectWithID(id);
    ASSERT_NE(item, nullptr);
    item->setValueForKey("extra", QStringList { "12", "5" });
    item->setValueForKey("name", 12.0); // refused: a number is no text
    // The refused 12.0 leaves no entry for "name", even though it resembles the saved text "12".
    EXPECT_EQ(item->changedValues().keys(), QStringList { "extra" });
    // Differs from the list of texts held now but equals the saved list, so the entry for "extra"
    // has to go away, not just take another value.
    item->setValueForKey("extra", list({ 12, 5 }));
    EXPECT_TRUE(item->changedValues().isEmpty());
    EXPECT_FALSE(item->hasChanges());
    EXPECT_EQ(item->valueForKey("name"), QVariant(QStringLiteral("12")));
}

// Covers a saved object and a new one, because the first has saved values to compare with and the
// second has none.
TEST_F(ChangeDetection, a_values_snapshot_gives_the_changes_of_the_moment_it_was_taken)
{
    auto context = newContext();
    ManagedObject* saved = context->objectWithID(id);
    ASSERT_NE(saved, nullptr);
    saved->setValueForKey("count", 13);
    ManagedObject* fresh = context->insertNewObjectForEntityForName("Item");
    fresh->setValueForKey("name", QStringLiteral("new"));
    // The expected answers are taken as maps at the same moment as the snapshots, with no set in
    // between. For the saved item this is { count: 13 }.
    const QVariantMap savedThen = saved->changedValues();
    const QVariantMap freshThen = fresh->changedValues();
    const ManagedObject::ValuesSnapshot savedSnapshot = saved->valuesSnapshot();
    const ManagedObject::ValuesSnapshot freshSnapshot = fresh->valuesSnapshot();

    // Later changes, one back to the saved value, leave the snapshots as they were.
    saved->setValueForKey("count", 12);
    saved->setValueForKey("score", 2.5);
    fresh->setValueForKey("name", QStringLiteral("renamed"));
    fresh->setValueForKey("flag", true);
    // By now the live changes are { score: 2.5 }, since count is back at its saved 12. The
    // snapshot must still answer with count 13 and know nothing of score.
    EXPECT_EQ(saved->changedValuesAsOf(savedSnapshot), savedThen);
    EXPECT_EQ(fresh->changedValuesAsOf(freshSnapshot), freshThen);
    // A snapshot taken this instant has to agree with the live answer, which ties the two ways of
    // asking together.
    EXPECT_EQ(saved->changedValuesAsOf(saved->valuesSnapshot()), saved->changedValues());
    EXPECT_EQ(fresh->changedValuesAsOf(fresh->valuesSnapshot()), fresh->changedValues());
    // Makes sure the new object really moved on after its snapshot; otherwise the equality checked
    // above would prove nothing.
    EXPECT_NE(fresh->changedValues(), freshThen);
    EXPECT_EQ(saved->changedValues().keys(), QStringList { "score" });
}

TEST_F(ChangeDetection, a_changed_key_outside_the_skipped_ones_is_found)
{
    const struct {
        const char* name;
        QVariantMap changes;
        QStringList skipped;
        bool found;
    } cases[] = {
        { "nothing changed", {}, {}, false },
        { "one change, not skipped", { { "count", 13 } }, { "name" }, true },
        { "one change, skipped", { { "count", 13 } }, { "count" }, false },
        { "two changes, one skipped", { { "count", 13 }, { "score", 2.5 } }, { "count" }, true },
        { "changed back", { { "count", 12 } }, {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = newContext();
        ManagedObject* item = context->objectWithID(id);
        ASSERT_NE(item, nullptr);
        for (auto it = c.changes.constBegin(); it != c.changes.constEnd(); ++it)
            item->setValueForKey(it.key(), it.value());
        // With count and score changed and count skipped, score remains, so the answer is true.
        // Setting count to its saved 12 leaves no changed key at all, so the answer is false even
        // with nothing skipped.
        EXPECT_EQ(item->hasChangedKeyOtherThan(c.skipped), c.found);
    }
    // Every set property of a new object counts.
    auto context = newContext();
    ManagedObject* fresh = context->insertNewObjectForEntityForName("Item");
    fresh->setValueForKey("name", QStringLiteral("new"));
    EXPECT_TRUE(fresh->hasChangedKeyOtherThan({ "count" }));
    // Being new is not enough: the attributes that were never set do not count, so once "name" is
    // skipped nothing is left.
    EXPECT_FALSE(fresh->hasChangedKeyOtherThan({ "name" }));
}

} // namespace

// All rows are inserted by a single save, and neighbours are chosen to be alike or nearly so. A
// value wrongly carried over from the row before would show when a second context reads them back.
TEST_F(ChangeDetection, rows_inserted_by_one_save_keep_each_archived_value_with_its_type)
{
    // Runs of equal values and values equal only across types, which must
    // each be archived as themselves.
    const QVariant values[] = {
        QStringList { "a" },
        QStringList { "a" },
        QStringLiteral("a"),
        QStringLiteral("a"),
        QStringLiteral(""),
        QVariant(),
        QStringLiteral(""),
        QString(),
        QByteArray("a"),
        QByteArray("a"),
        list({ 12, 5 }),
        list({ 12.0, 5.0 }),
        list({ 12, 5 }),
        QStringLiteral("a"),
    };
    auto context = newContext();
    QList<ManagedObjectID> ids;
    QList<ManagedObject*> inserted;
    for (const QVariant& value : values) {
        ManagedObject* item = context->insertNewObjectForEntityForName("Item");
        item->setValueForKey("extra", value);
        inserted.append(item);
    }
    saveOrFail(*context);
    // The ids are gathered after the save and in the order of insertion, so ids.at(i) is the row
    // of values[i].
    for (ManagedObject* item : inserted)
        ids.append(item->objectID());
    auto reader = newContext();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        ManagedObject* stored = reader->objectWithID(ids.at(i));
        ASSERT_NE(stored, nullptr);
        const QVariant readBack = stored->valueForKey("extra");
        // Concerns the QVariant() and the null QString(). Both must come back as null, but which
        // kind of null is left open, so the checks on type below are passed over.
        if (isNullValue(values[i])) {
            EXPECT_TRUE(isNullValue(readBack));
            continue;
        }
        // Identical in the store's sense: lists of other member types differ.
        EXPECT_TRUE(valuesAreIdentical(readBack, values[i])) << readBack.metaType().name();
        // Texts are held to their exact type. Lists are not, because a QStringList and a variant
        // list of the same texts count as identical and either may come back.
        if (values[i].metaType() == QMetaType::fromType<QString>()) {
            EXPECT_EQ(readBack.metaType(), QMetaType::fromType<QString>()) << readBack.metaType().name();
            // Keeps the empty text apart from null: QStringLiteral("") is empty but not null, and
            // must still be so after the round trip.
            EXPECT_EQ(readBack.toString().isNull(), values[i].toString().isNull());
        }
    }
}
