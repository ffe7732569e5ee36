#pragma once
// A dictionary that threads share: each operation is one locked step, so a
// read-or-set race on a new key gives every caller the value of whichever
// came first.

#include <QHash>
#include <QList>

#include <mutex>

template <typename Key, typename Value> class DictionaryActor {
public:
    // The value stored for `key`; when there is none, `value` is stored
    // and returned.
    Value readOrSetValue(const Value& value, const Key& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_map.constFind(key);
        if (it != m_map.constEnd())
            return it.value();
        m_map.insert(key, value);
        return value;
    }
    void removeValue(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        m_map.remove(key);
    }
    // In list order; keys without a value are skipped.
    void removeValues(const QList<Key>& keys)
    {
        std::lock_guard lock(m_mutex);
        for (const Key& key : keys)
            m_map.remove(key);
    }
    qsizetype count() const
    {
        std::lock_guard lock(m_mutex);
        return m_map.size();
    }

private:
    mutable std::mutex m_mutex;
    QHash<Key, Value> m_map;
};
