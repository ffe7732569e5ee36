#pragma once
// What an incoming entry activity asks for: the kind of action and the
// entries it is about. The entry list may be read and replaced from any
// thread.

#include <QList>

#include <mutex>

class QMEntry;

enum QMEntryActivityActionType : unsigned {
    QMEntryActivityActionTypeViewEntries = 1,
    QMEntryActivityActionTypeEditEntry = 2,
    QMEntryActivityActionTypeViewEntryInfo = 3,
};

class QMEntryActivityAction {
public:
    // 0 until set.
    unsigned type() const { return m_type; }
    void setType(unsigned type) { m_type = type; }

    QList<QMEntry*> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    void setEntries(const QList<QMEntry*>& entries)
    {
        std::lock_guard lock(m_mutex);
        m_entries = entries;
    }

    // The first entry, or null.
    QMEntry* entry() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.isEmpty() ? nullptr : m_entries.first();
    }
    // A one-entry list, or the empty list for null.
    void setEntry(QMEntry* entry) { setEntries(entry ? QList<QMEntry*> { entry } : QList<QMEntry*> {}); }

private:
    unsigned m_type = 0;
    mutable std::mutex m_mutex;
    QList<QMEntry*> m_entries;
};
