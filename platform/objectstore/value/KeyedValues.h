#pragma once
// Values by property name, kept as one flat array of slots laid out by a
// shared PropertyKeys table. Reads and writes by name behave like a QHash
// (a slot is present or absent; a present slot may hold a null value);
// copies share the array until one of them changes (copy-on-write), so a
// row snapshot and the objects made from it hold one copy of its values.
//
// Setting a name the table lacks moves this instance to a table with the
// name appended; code on hot paths starts from the entity's own table
// (EntityDescription::propertyKeys) and can then address slots by number.

#include "platform/objectstore/value/PropertyKeys.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <utility>

namespace platform {

// One value of a KeyedValues and whether it is set.
template <typename T> struct KeyedSlot {
    T value {};
    bool present = false;
    bool operator==(const KeyedSlot& other) const = default;
};

template <typename T> class KeyedValues {
    using Slot = KeyedSlot<T>;

public:
    class const_iterator {
    public:
        const QString& key() const { return m_owner->m_keys->at(m_slot); }
        const T& value() const { return m_owner->m_slots.at(m_slot).value; }
        const T& operator*() const { return value(); }
        const_iterator& operator++()
        {
            m_slot = m_owner->nextPresent(m_slot + 1);
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_slot == other.m_slot; }
        bool operator!=(const const_iterator& other) const { return m_slot != other.m_slot; }

    private:
        friend class KeyedValues;
        const_iterator(const KeyedValues* owner, qsizetype slot)
            : m_owner(owner)
            , m_slot(slot)
        {
        }
        const KeyedValues* m_owner;
        qsizetype m_slot;
    };
    using iterator = const_iterator;

    KeyedValues() = default;
    explicit KeyedValues(std::shared_ptr<const PropertyKeys> keys)
        : m_keys(std::move(keys))
    {
    }
    KeyedValues(const QHash<QString, T>& values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            insert(it.key(), it.value());
    }
    KeyedValues(std::initializer_list<std::pair<QString, T>> values)
    {
        for (const auto& [key, value] : values)
            insert(key, value);
    }

    const std::shared_ptr<const PropertyKeys>& propertyKeys() const { return m_keys; }
    // The slot of `key` in this instance's table; -1 when it has none.
    qsizetype slotOf(const QString& key) const { return m_keys ? m_keys->indexOf(key) : -1; }

    // By slot number (of propertyKeys()).
    bool isPresentAt(qsizetype slot) const { return slot >= 0 && slot < m_slots.size() && m_slots.at(slot).present; }
    T valueAt(qsizetype slot) const { return isPresentAt(slot) ? m_slots.at(slot).value : T {}; }
    // The same without a copy: null for an absent slot. Valid until the
    // values next change.
    const T* pointerAt(qsizetype slot) const { return isPresentAt(slot) ? &m_slots.at(slot).value : nullptr; }
    void setAt(qsizetype slot, T value)
    {
        if (m_slots.size() < m_keys->size())
            fitSlots(m_keys->size());
        Slot& s = m_slots[slot];
        s.value = std::move(value);
        s.present = true;
    }
    // Room for every slot of the table, before filling them with setAt;
    // values shared with a copy stay shared while they have it.
    void reserveSlots()
    {
        const qsizetype wanted = m_keys ? m_keys->size() : 0;
        if (m_slots.size() != wanted)
            fitSlots(wanted);
    }

    // Slot `slot` of `layout`, which need not be this instance's table:
    // by number when it is, else by the slot's name.
    T valueForSlot(const std::shared_ptr<const PropertyKeys>& layout, qsizetype slot) const
    {
        return layout == m_keys ? valueAt(slot) : value(layout->at(slot));
    }
    // The same without a copy: a null value for an absent slot. Valid until
    // the values next change.
    const T& valueRefForSlot(const std::shared_ptr<const PropertyKeys>& layout, qsizetype slot) const
    {
        static const T none {};
        const T* found = pointerAt(layout == m_keys ? slot : slotOf(layout->at(slot)));
        return found ? *found : none;
    }
    void setForSlot(const std::shared_ptr<const PropertyKeys>& layout, qsizetype slot, T value)
    {
        if (layout == m_keys)
            setAt(slot, std::move(value));
        else
            insert(layout->at(slot), std::move(value));
    }

    T value(const QString& key) const { return valueAt(slotOf(key)); }
    T value(const QString& key, const T& fallback) const
    {
        const qsizetype slot = slotOf(key);
        return isPresentAt(slot) ? m_slots.at(slot).value : fallback;
    }
    bool contains(const QString& key) const { return isPresentAt(slotOf(key)); }

    void insert(const QString& key, T value)
    {
        qsizetype slot = slotOf(key);
        if (slot < 0) {
            m_keys = PropertyKeys::adding(m_keys, key);
            slot = m_keys->indexOf(key);
        }
        setAt(slot, std::move(value));
    }
    bool remove(const QString& key)
    {
        const qsizetype slot = slotOf(key);
        if (!isPresentAt(slot))
            return false;
        m_slots[slot] = Slot {};
        return true;
    }
    T take(const QString& key)
    {
        T value = this->value(key);
        remove(key);
        return value;
    }
    const_iterator erase(const_iterator it)
    {
        const qsizetype slot = it.m_slot;
        m_slots[slot] = Slot {};
        return const_iterator(this, nextPresent(slot + 1));
    }
    // Drops every value; the table stays.
    void clear() { m_slots.clear(); }
    // The same, also giving back the room of the slots.
    void release() { m_slots = QList<Slot>(); }

    bool isEmpty() const { return nextPresent(0) == m_slots.size(); }
    // The slots the array has room for; the tests hold it to the table's size.
    qsizetype slotCapacity() const { return m_slots.capacity(); }
    qsizetype size() const
    {
        qsizetype n = 0;
        for (const Slot& s : m_slots)
            n += s.present ? 1 : 0;
        return n;
    }
    qsizetype count() const { return size(); }
    QStringList keys() const
    {
        QStringList names;
        for (auto it = begin(); it != end(); ++it)
            names.append(it.key());
        return names;
    }
    QHash<QString, T> toHash() const
    {
        QHash<QString, T> hash;
        for (auto it = begin(); it != end(); ++it)
            hash.insert(it.key(), it.value());
        return hash;
    }

    const_iterator begin() const { return const_iterator(this, nextPresent(0)); }
    const_iterator end() const { return const_iterator(this, m_slots.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // Same present names with equal values, whatever the tables.
    bool operator==(const KeyedValues& other) const
    {
        if (m_keys == other.m_keys && m_slots.size() == other.m_slots.size())
            return m_slots == other.m_slots;
        if (size() != other.size())
            return false;
        for (auto it = begin(); it != end(); ++it) {
            const qsizetype slot = other.slotOf(it.key());
            if (!other.isPresentAt(slot) || !(other.m_slots.at(slot).value == it.value()))
                return false;
        }
        return true;
    }
    bool operator!=(const KeyedValues& other) const { return !(*this == other); }

private:
    // One slot per name of the table. A first array is made to its size:
    // grown from nothing, QList rounds the block up to a power of two, which
    // nearly doubled every row's and object's values (53 slots of 40 bytes
    // took 4 KB).
    void fitSlots(qsizetype wanted)
    {
        if (m_slots.isEmpty())
            m_slots.reserve(wanted);
        m_slots.resize(wanted);
    }

    qsizetype nextPresent(qsizetype from) const
    {
        while (from < m_slots.size() && !m_slots.at(from).present)
            ++from;
        return from;
    }

    std::shared_ptr<const PropertyKeys> m_keys;
    // Empty (every slot absent) or one per name of m_keys.
    QList<Slot> m_slots;
};

// Attribute values and to-one object IDs of a row or object.
using PropertyValues = KeyedValues<QVariant>;

} // namespace platform

// Slots move as their value does (QList grows by moving memory).
template <typename T> class QTypeInfo<platform::KeyedSlot<T>> : public QTypeInfoMerger<platform::KeyedSlot<T>, T> {
};
