#pragma once
// Items that keep a user-defined order: OrderedObjectBinding<T> reads and
// writes the order value (a double). QMTemplate binds it to its stored
// `order` attribute.

#include <concepts>

class QMTemplate;

template <class T>
struct OrderedObjectBinding;

template <>
struct OrderedObjectBinding<QMTemplate> {
    // An absent stored order reads as 0.
    template <class U = QMTemplate>
    static double order(U& item) { return item.orderValue(); }
    template <class U = QMTemplate>
    static void setOrder(U& item, double order) { item.setOrderValue(order); }
};

template <class T>
concept OrderedObject = requires(T& item, double order) {
    { OrderedObjectBinding<T>::order(item) } -> std::same_as<double>;
    OrderedObjectBinding<T>::setOrder(item, order);
};
