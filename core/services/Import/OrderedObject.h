#pragma once
// Items that keep a user-defined order: OrderedObjectBinding<T> reads and
// writes the order value (a double). QMTemplate binds it to its stored
// `order` attribute.

#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <concepts>

class QMTemplate;

template <class T> struct OrderedObjectBinding;

template <> struct OrderedObjectBinding<QMTemplate> {
    // An absent stored order reads as 0.
    template <class U = QMTemplate> static double order(U& item) { return item.orderValue(); }
    template <class U = QMTemplate> static void setOrder(U& item, double order) { item.setOrderValue(order); }
};

template <class T>
concept OrderedObject = requires(T& item, double order)
{
    {
        OrderedObjectBinding<T>::order(item)
        } -> std::same_as<double>;
    OrderedObjectBinding<T>::setOrder(item, order);
};

// ---- Insertion into hand-ordered lists ----
//
// A list shown by order value gets a new item at a position without
// renumbering: the item takes a value between its neighbours, and a stretch
// where two values come closer than 0.001 is spread out again. New items at
// the top take values near the current Unix time, so fresh items sort
// above older ones.

namespace OrderedObjectInsertion {

inline constexpr double spacing = 5;
inline constexpr double crowdedGap = 0.001;

// Gives the run of values strictly within `spacing` of the item at
// `index` evenly spread values in descending order around it.
template <OrderedObject T> void respaceOrderedItems(QList<T*>& items, qsizetype index, double spread = spacing)
{
    using Binding = OrderedObjectBinding<T>;
    const double centre = Binding::order(*items[index]);
    const auto inRun = [&](qsizetype at) {
        const double value = Binding::order(*items[at]);
        return value > centre - spread && value < centre + spread;
    };
    qsizetype last = index;
    while (last + 1 < items.size() && inRun(last + 1))
        ++last;
    qsizetype first = index;
    while (first > 0 && inRun(first - 1))
        --first;
    const double step = 2 * spread / double(last - first + 2);
    for (qsizetype at = first; at <= last; ++at)
        Binding::setOrder(*items[at], centre + spread - double(at - first + 1) * step);
}

} // namespace OrderedObjectInsertion

// Inserts `item` at `index` (0 to the count) of `items`, which are in
// descending order of their values, and sets its value.
template <OrderedObject T> void insertOrderedItem(QList<T*>& items, T* item, qsizetype index)
{
    using Binding = OrderedObjectBinding<T>;
    using namespace OrderedObjectInsertion;
    const qsizetype count = items.size();
    index = std::clamp<qsizetype>(index, 0, count);
    const double now = double(QMClock::currentMSecsSinceEpoch()) / 1000.0;
    double value = now;
    bool crowded = false;
    if (index == 0) {
        if (count > 0)
            value = std::min(Binding::order(*items.first()) + spacing, now);
    } else if (index == count) {
        value = Binding::order(*items.last()) - spacing;
    } else {
        const double after = Binding::order(*items[index]);
        const double before = Binding::order(*items[index - 1]);
        if (before > after) {
            const double low = after + 0.45 * (before - after);
            const double high = after + 0.55 * (before - after);
            value = low + QRandomGenerator::global()->generateDouble() * (high - low);
            value = std::clamp(value, low, high);
        } else {
            // Equal neighbours, or a list out of order: take the middle and
            // spread the stretch out.
            value = after + (before - after) / 2;
        }
        crowded = !(value - after >= crowdedGap) || !(before - value >= crowdedGap);
    }
    Binding::setOrder(*item, value);
    items.insert(index, item);
    if (crowded)
        respaceOrderedItems(items, index);
}

// The same for a list in ascending order.
template <OrderedObject T> void insertOrderedItemReversed(QList<T*>& items, T* item, qsizetype index)
{
    std::reverse(items.begin(), items.end());
    insertOrderedItem(items, item, items.size() - std::clamp<qsizetype>(index, 0, items.size()));
    std::reverse(items.begin(), items.end());
}
