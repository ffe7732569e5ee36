#pragma once
// One list per to-many relationship of an object (its loaded members, their
// last saved IDs, partners noted while the relationship is unloaded), by
// relationship name.
//
// An object holds a handful of these at most, and most objects one or none:
// a flat array searched by name costs one small allocation, where a hash
// table allocates its buckets for the first entry and frees them with every
// object. The interface is the part of QHash the object graph uses; as with
// QHash, references to values stay valid only until the next insertion.

#include <QString>

#include <utility>
#include <vector>

namespace platform {

template <typename V> class RelationshipLists {
    using Entry = std::pair<QString, V>;
    using Entries = std::vector<Entry>;

public:
    // Iterators visit values (as QHash's do), in insertion order.
    template <typename Base, typename Value> class Iterator {
    public:
        explicit Iterator(Base base)
            : m_base(base)
        {
        }
        Value& operator*() const { return m_base->second; }
        Value* operator->() const { return &m_base->second; }
        const QString& key() const { return m_base->first; }
        Iterator& operator++()
        {
            ++m_base;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_base == other.m_base; }
        bool operator!=(const Iterator& other) const { return m_base != other.m_base; }

    private:
        Base m_base;
    };
    using iterator = Iterator<typename Entries::iterator, V>;
    using const_iterator = Iterator<typename Entries::const_iterator, const V>;

    iterator begin() { return iterator(m_entries.begin()); }
    iterator end() { return iterator(m_entries.end()); }
    const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_entries.cend()); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    bool isEmpty() const { return m_entries.empty(); }
    qsizetype size() const { return qsizetype(m_entries.size()); }

    iterator find(const QString& key) { return iterator(m_entries.begin() + indexOf(key)); }
    const_iterator find(const QString& key) const { return constFind(key); }
    const_iterator constFind(const QString& key) const { return const_iterator(m_entries.cbegin() + indexOf(key)); }
    bool contains(const QString& key) const { return indexOf(key) < size(); }
    V value(const QString& key) const
    {
        const qsizetype at = indexOf(key);
        return at < size() ? m_entries[size_t(at)].second : V();
    }

    iterator insert(const QString& key, V value)
    {
        const qsizetype at = indexOf(key);
        if (at < size()) {
            m_entries[size_t(at)].second = std::move(value);
            return iterator(m_entries.begin() + at);
        }
        m_entries.emplace_back(key, std::move(value));
        return iterator(m_entries.end() - 1);
    }
    V& operator[](const QString& key)
    {
        const qsizetype at = indexOf(key);
        if (at < size())
            return m_entries[size_t(at)].second;
        return m_entries.emplace_back(key, V()).second;
    }
    bool remove(const QString& key)
    {
        const qsizetype at = indexOf(key);
        if (at == size())
            return false;
        m_entries.erase(m_entries.begin() + at);
        return true;
    }
    V take(const QString& key)
    {
        const qsizetype at = indexOf(key);
        if (at == size())
            return V();
        V value = std::move(m_entries[size_t(at)].second);
        m_entries.erase(m_entries.begin() + at);
        return value;
    }
    void clear() { m_entries.clear(); }
    // The same, also giving back the room of the entries.
    void release() { decltype(m_entries)().swap(m_entries); }

private:
    // The entry's index, size() when there is none.
    qsizetype indexOf(const QString& key) const
    {
        qsizetype at = 0;
        for (; at < size(); ++at) {
            if (m_entries[size_t(at)].first == key)
                break;
        }
        return at;
    }

    Entries m_entries;
};

} // namespace platform
