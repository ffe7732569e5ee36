// Flat property values behave like a map by name: present versus absent
// slots, names the table lacks, equality across tables, erasing while
// iterating, and copies that do not see each other's changes.

#include "platform/objectstore/value/KeyedValues.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// One table with title, count and journal in slots 0, 1 and 2 serves the tests here except the one
// on capacity, which needs a larger one. Values go in by name or by slot and are read back by
// either route, since both must lead to the same place. A name the table lacks moves the instance
// to a grown table, while the shared one stays as it is. Equality and toHash() go by name and
// value alone, whichever table an instance is on.
std::shared_ptr<const PropertyKeys> entryKeys()
{
    // The static gives one table for all calls, so instances built from it start on the same table
    // and not on equal copies.
    static const auto keys = std::make_shared<const PropertyKeys>(QStringList { "title", "count", "journal" });
    return keys;
}

TEST(KeyedValuesTest, tells_a_present_null_from_an_absent_slot)
{
    PropertyValues values(entryKeys());
    EXPECT_TRUE(values.isEmpty());
    values.insert("title", QVariant());
    EXPECT_TRUE(values.contains("title"));
    EXPECT_FALSE(values.contains("count"));
    // Filled slots are counted, not names in the table: 1 here, although the table has three.
    EXPECT_EQ(values.size(), 1);
    EXPECT_EQ(values.keys(), QStringList { "title" });
    // The default stands in for an absent slot only: count has no value and gives 7, while title
    // holds a null and gives that null.
    EXPECT_EQ(values.value("count", 7), QVariant(7));
    EXPECT_EQ(values.value("title", 7), QVariant());
    EXPECT_TRUE(values.remove("title"));
    EXPECT_FALSE(values.remove("title"));
    EXPECT_TRUE(values.isEmpty());
}

TEST(KeyedValuesTest, names_outside_the_table_are_kept_and_the_shared_table_is_untouched)
{
    PropertyValues values(entryKeys());
    values.insert("count", 3);
    values.insert("mood", QStringLiteral("calm"));
    EXPECT_EQ(values.value("mood"), QVariant(QStringLiteral("calm")));
    EXPECT_EQ(values.value("count"), QVariant(3));
    EXPECT_EQ(entryKeys()->indexOf("mood"), -1);
    // Filled in the same order, two instances end on one grown table.
    PropertyValues other(entryKeys());
    other.insert("mood", QStringLiteral("calm"));
    // The grown table depends on the names added, not on the slots filled: other never received
    // count and still ends on the same table.
    EXPECT_EQ(other.propertyKeys(), values.propertyKeys());
    // Without any table at all.
    PropertyValues bare;
    bare.insert("a", 1);
    bare.insert("b", 2);
    EXPECT_EQ(bare.toHash(), (QHash<QString, QVariant> { { "a", 1 }, { "b", 2 } }));
}

// Every row and object holds one array: room for more than its table is
// memory each of them keeps (53 names took 4 KB where 2 KB hold them).
TEST(KeyedValuesTest, a_filled_array_has_room_for_its_table_and_no_more)
{
    QStringList names;
    // 53 is not a power of two, so an array that grew by doubling would end at 64, for example,
    // and fail the comparison below.
    for (int i = 0; i < 53; ++i)
        names.append(QStringLiteral("name%1").arg(i));
    const auto keys = std::make_shared<const PropertyKeys>(names);
    struct Case {
        const char* name;
        std::function<PropertyValues()> fill;
    };
    const Case cases[] = {
        { "set by slot",
            [&] {
                PropertyValues values(keys);
                values.setAt(7, 1);
                // Slot 52 is the last of the 53, so this write needs the whole array, however much
                // room the first write made.
                values.setAt(52, 2);
                return values;
            } },
        { "reserved, then set",
            [&] {
                PropertyValues values(keys);
                values.reserveSlots();
                values.setAt(0, QStringLiteral("a"));
                return values;
            } },
        { "set by name",
            [&] {
                PropertyValues values(keys);
                values.insert(QStringLiteral("name3"), 3);
                return values;
            } },
        { "a copy changed apart from its source",
            [&] {
                PropertyValues source(keys);
                source.setAt(1, 1);
                PropertyValues copy = source;
                // This write ends the sharing with source, and the copy needs an array of its own;
                // that is one more place where a capacity is chosen.
                copy.setAt(2, 2);
                return copy;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PropertyValues values = c.fill();
        // The capacity follows the size of the table and not the number of filled slots, which is
        // one or two in each case.
        EXPECT_EQ(values.slotCapacity(), keys->size());
    }
}

TEST(KeyedValuesTest, equal_when_the_same_names_hold_equal_values_whatever_the_tables)
{
    struct Case {
        const char* name;
        QHash<QString, QVariant> left;
        QHash<QString, QVariant> right;
        bool equal;
    };
    const QList<Case> cases {
        { "same values", { { "title", "a" }, { "count", 1 } }, { { "count", 1 }, { "title", "a" } }, true },
        { "null versus absent", { { "title", QVariant() } }, {}, false },
        { "different value", { { "title", "a" } }, { { "title", "b" } }, false },
        { "extra name", { { "title", "a" } }, { { "title", "a" }, { "mood", 1 } }, false },
        { "both empty", {}, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyValues onTable(entryKeys());
        for (auto it = c.left.begin(); it != c.left.end(); ++it)
            onTable.insert(it.key(), it.value());
        // Built straight from a hash and not on entryKeys(), so the comparison cannot rely on
        // equal slot numbers.
        const PropertyValues fromHash(c.right);
        EXPECT_EQ(onTable == fromHash, c.equal);
        // Both directions are needed: with the extra name, a comparison that walked only the left
        // side's names would find title equal and miss mood.
        EXPECT_EQ(fromHash == onTable, c.equal);
        // With both sides started on one table, slots could be compared directly, and the answer
        // must not differ. In the extra name case this instance still moves to a grown table.
        PropertyValues sameTable(entryKeys());
        for (auto it = c.right.begin(); it != c.right.end(); ++it)
            sameTable.insert(it.key(), it.value());
        EXPECT_EQ(onTable == sameTable, c.equal);
    }
}

TEST(KeyedValuesTest, erasing_while_iterating_visits_every_remaining_value_once)
{
    KeyedValues<int> values(entryKeys());
    values.insert("title", 1);
    values.insert("count", 2);
    values.insert("journal", 3);
    values.insert("extra", 4);
    QStringList seen;
    // The step is taken in the body, because erase() already returns the iterator to go on from; a
    // further increment would skip a value. The erased values 2 and 4 lie in the middle and at the
    // end, so erase() also has to return a proper end().
    for (auto it = values.begin(); it != values.end();) {
        seen.append(it.key());
        if (it.value() % 2 == 0)
            it = values.erase(it);
        else
            ++it;
    }
    // Iteration follows the slots: the three names of the table first, then the name added later.
    EXPECT_EQ(seen, (QStringList { "title", "count", "journal", "extra" }));
    EXPECT_EQ(values.toHash(), (QHash<QString, int> { { "title", 1 }, { "journal", 3 } }));
}

TEST(KeyedValuesTest, copies_share_until_one_changes)
{
    PropertyValues original(entryKeys());
    original.insert("title", QStringLiteral("first"));
    PropertyValues copy = original;
    copy.insert("title", QStringLiteral("second"));
    // The number means something only together with the table passed in: slot 1 of entryKeys() is
    // count.
    copy.setForSlot(entryKeys(), 1, 5);
    EXPECT_EQ(original.value("title"), QVariant(QStringLiteral("first")));
    EXPECT_FALSE(original.contains("count"));
    EXPECT_EQ(copy.valueForSlot(entryKeys(), 1), QVariant(5));
    original.clear();
    EXPECT_EQ(copy.value("title"), QVariant(QStringLiteral("second")));
    // Slots of another table are found by name.
    const auto reordered = std::make_shared<const PropertyKeys>(QStringList { "count", "title" });
    // This table has count in slot 0 and title in slot 1, the reverse of entryKeys(). Taking the
    // number as it stands would return the title here instead of 5.
    EXPECT_EQ(copy.valueForSlot(reordered, 0), QVariant(5));
    copy.setForSlot(reordered, 1, QStringLiteral("third"));
    EXPECT_EQ(copy.value("title"), QVariant(QStringLiteral("third")));
}

} // namespace
