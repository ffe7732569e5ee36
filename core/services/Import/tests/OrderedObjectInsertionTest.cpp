// Insertion into hand-ordered lists: values at both ends, between
// neighbours, and the re-spreading of a crowded stretch.

#include "core/services/Import/OrderedObject.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <vector>

namespace {
// Checks insertOrderedItem and insertOrderedItemReversed on lists of pointers to a bare struct
// that holds one double. An insertion is given a list, an item and an index; it puts the item at
// that index and writes an order value into it that fits its neighbours. Plain lists run from the
// highest value to the lowest, reversed ones from the lowest to the highest. The fixture owns the
// items and the lists only point to them, so a test can read back both the list and the changed
// values.
struct OrderedItem {
    double order = 0;
};
} // namespace

// The template reads and writes the value through this binding alone, so the item type needs no
// members of its own for it. A specialisation has to stand in the namespace of its template, which
// is why the unnamed namespace closes before it and opens again after it.
template <> struct OrderedObjectBinding<OrderedItem> {
    static double order(OrderedItem& item) { return item.order; }
    static void setOrder(OrderedItem& item, double order) { item.order = order; }
};

namespace {

class OrderedInsertion : public ::testing::Test {
protected:
    // A list with these values, in this order.
    QList<OrderedItem*> listOf(std::initializer_list<double> values)
    {
        QList<OrderedItem*> list;
        for (const double value : values)
            list.append(make(value));
        return list;
    }
    OrderedItem* make(double value = 0)
    {
        // Each item has its own allocation, so the pointers already handed out stay valid when the
        // vector grows. They last until the fixture is destroyed.
        storage.push_back(std::make_unique<OrderedItem>(OrderedItem { value }));
        return storage.back().get();
    }
    static QList<double> valuesOf(const QList<OrderedItem*>& list)
    {
        QList<double> values;
        for (OrderedItem* item : list)
            values.append(item->order);
        return values;
    }
    static double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

    std::vector<std::unique_ptr<OrderedItem>> storage;
};

TEST_F(OrderedInsertion, the_ends_take_now_the_first_plus_five_or_the_last_minus_five)
{
    QList<OrderedItem*> empty;
    OrderedItem* first = make();
    // The clock is read before and after the insertion. The value taken from "now" must lie
    // between the two readings, so no tolerance is needed.
    const double before = nowSeconds();
    insertOrderedItem(empty, first, 0);
    EXPECT_GE(first->order, before);
    EXPECT_LE(first->order, nowSeconds());

    // With values at both ends the clock plays no part, as they lie far in the past: 100 + 5 = 105
    // at the top and 90 - 5 = 85 at the bottom.
    QList<OrderedItem*> list = listOf({ 100, 90 });
    OrderedItem* top = make();
    insertOrderedItem(list, top, 0);
    EXPECT_EQ(top->order, 105);
    OrderedItem* bottom = make();
    insertOrderedItem(list, bottom, list.size());
    EXPECT_EQ(bottom->order, 85);
    EXPECT_EQ(valuesOf(list), (QList<double> { 105, 100, 90, 85 }));
    EXPECT_EQ(list.first(), top);
    EXPECT_EQ(list.last(), bottom);

    // Near today the top is capped at now rather than running ahead of it.
    const double recent = nowSeconds() - 1;
    // The first value is one second old, so adding five would give a time four seconds ahead of
    // now. The result must stay below that, yet not fall under the old first value, or the order
    // would break.
    QList<OrderedItem*> fresh = listOf({ recent });
    OrderedItem* newest = make();
    insertOrderedItem(fresh, newest, 0);
    EXPECT_LT(newest->order, recent + 5);
    EXPECT_GE(newest->order, recent);
}

TEST_F(OrderedInsertion, between_neighbours_the_value_lies_in_the_middle_tenth_without_respreading)
{
    // Only a band is promised, not one exact value, so the insertion is repeated to catch a result
    // outside it. The gap from 100 to 90 is 10 wide with its middle at 95; a tenth of it is 1,
    // hence 94.5 to 95.5. The neighbours must keep their values.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QList<OrderedItem*> list = listOf({ 100, 90, 80 });
        OrderedItem* item = make();
        insertOrderedItem(list, item, 1);
        ASSERT_EQ(list[1], item);
        EXPECT_GE(item->order, 94.5);
        EXPECT_LE(item->order, 95.5);
        EXPECT_EQ(list[0]->order, 100);
        EXPECT_EQ(list[2]->order, 90);
        EXPECT_EQ(list[3]->order, 80);
    }
}

TEST_F(OrderedInsertion, between_equal_values_the_run_around_the_item_is_spread_evenly)
{
    // No value fits between 50 and 50, so the neighbours have to move. Counting down from 55 in
    // steps of 2.5 gives 52.5, 50 and 47.5; 200 and 20 lie outside the stretch and stay.
    QList<OrderedItem*> list = listOf({ 200, 50, 50, 20 });
    OrderedItem* item = make();
    insertOrderedItem(list, item, 2);
    ASSERT_EQ(list[2], item);
    // The run is the three items within 5 of 50; step 10 / 4.
    EXPECT_EQ(valuesOf(list), (QList<double> { 200, 52.5, 50, 47.5, 20 }));
}

TEST_F(OrderedInsertion, neighbours_closer_than_a_thousandth_are_spread_too)
{
    QList<OrderedItem*> list = listOf({ 100, 50.0005, 50, 0 });
    OrderedItem* item = make();
    insertOrderedItem(list, item, 2);
    ASSERT_EQ(list[2], item);
    // The new value may fall anywhere in the gap of 0.0005, so it is read first and the moved
    // neighbours are measured from it.
    const double centre = item->order;
    EXPECT_GT(centre, 50);
    EXPECT_LT(centre, 50.0005);
    // The three values within 5 of the new one now stand 2.5 apart, in order.
    EXPECT_DOUBLE_EQ(list[1]->order, centre + 2.5);
    EXPECT_DOUBLE_EQ(list[3]->order, centre - 2.5);
    EXPECT_EQ(list[0]->order, 100);
    EXPECT_EQ(list[4]->order, 0);
}

TEST_F(OrderedInsertion, a_list_out_of_order_neither_fails_nor_loses_items)
{
    // The values rise where a falling order is expected, so the gap between the neighbours is
    // negative. The test fixes the place, the count and a finite value, but not which value it is.
    QList<OrderedItem*> list = listOf({ 10, 12 });
    OrderedItem* item = make();
    insertOrderedItem(list, item, 1);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1], item);
    EXPECT_TRUE(std::isfinite(item->order));
}

TEST_F(OrderedInsertion, reversed_lists_insert_at_the_mirrored_place)
{
    // Here the list rises, so index 1 lies between 80 and 90: the middle is 85 and the band 84.5
    // to 85.5.
    QList<OrderedItem*> list = listOf({ 80, 90, 100 });
    OrderedItem* item = make();
    insertOrderedItemReversed(list, item, 1);
    ASSERT_EQ(list[1], item);
    EXPECT_GE(item->order, 84.5);
    EXPECT_LE(item->order, 85.5);
    OrderedItem* last = make();
    // In a rising list the end is the high side and takes 100 + 5 = 105, while the start takes 80
    // - 5 = 75.
    insertOrderedItemReversed(list, last, list.size());
    EXPECT_EQ(list.last(), last);
    EXPECT_EQ(last->order, 105);
    OrderedItem* first = make();
    insertOrderedItemReversed(list, first, 0);
    EXPECT_EQ(list.first(), first);
    EXPECT_EQ(first->order, 75);
}

} // namespace
