// Per-key observers of managed objects: adding and removing them, dependent keys followed, and who
// observes what.
#include "platform/objectstore/context/KeyValueObservation.h"

#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/value/Values.h"

#include <algorithm>

namespace platform::detail {

// Registrations in the whole process: add raises it, removeObserver and the destructor lower it.
// While it is zero, edits open no batch.
std::atomic<int> KeyValueObservers::s_registrations { 0 };

namespace {

struct PendingChange {
    ManagedObject* object;
    QString key;
    QVariant oldValue;
};

// Per thread: a change and everything it causes run on one thread.
struct BatchState {
    int depth = 0;
    std::vector<PendingChange> pending;
};

thread_local BatchState batchState;

// Nulls are settled first: two nulls are equal whatever type each QVariant carries, and a null
// never equals a value.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool aNull = isNullValue(a);
    if (aNull != isNullValue(b))
        return false;
    return aNull || a == b;
}

// The first value kept wins: a key going 1, 2, 3 within one batch is later compared as 1 against
// 3.
void keep(ManagedObject* object, const QString& key)
{
    for (const PendingChange& p : batchState.pending) {
        if (p.object == object && p.key == key)
            return;
    }
    QVariant old = object->valueForKey(key);
    batchState.pending.push_back({ object, key, std::move(old) });
}

} // namespace

KeyValueObservers::~KeyValueObservers()
{
    // Entries never removed one by one leave the process count here; otherwise anyActive would
    // stay true after the object is gone.
    s_registrations.fetch_sub(static_cast<int>(m_entries.size()), std::memory_order_relaxed);
}

quint64 KeyValueObservers::add(const QString& key, const QSet<QString>& triggers, KeyValueObserver block)
{
    std::lock_guard lock(m_mutex);
    // Raised before use, so the first id is 1 and 0 never names an observer.
    const quint64 id = ++m_lastId;
    m_entries.push_back({ id, key, triggers, std::make_shared<KeyValueObserver>(std::move(block)) });
    s_registrations.fetch_add(1, std::memory_order_relaxed);
    return id;
}

void KeyValueObservers::removeObserver(quint64 id)
{
    // Declared before the lock, so it is destroyed after the mutex is released: destroying a block
    // runs the destructors of its captures, which may call back into this registry.
    std::shared_ptr<KeyValueObserver> released;
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == m_entries.end())
        return;
    released = std::move(it->block);
    m_entries.erase(it);
    s_registrations.fetch_sub(1, std::memory_order_relaxed);
}

QStringList KeyValueObservers::keysAffectedBy(const QString& changedKey) const
{
    QStringList keys;
    std::lock_guard lock(m_mutex);
    for (const Entry& e : m_entries) {
        if (e.triggers.contains(changedKey) && !keys.contains(e.key))
            keys.append(e.key);
    }
    return keys;
}

QStringList KeyValueObservers::observedKeys() const
{
    QStringList keys;
    std::lock_guard lock(m_mutex);
    for (const Entry& e : m_entries) {
        if (!keys.contains(e.key))
            keys.append(e.key);
    }
    return keys;
}

std::vector<std::pair<quint64, std::shared_ptr<KeyValueObserver>>> KeyValueObservers::observersOf(
    const QString& key) const
{
    // Copies of the shared pointers let deliver call the blocks without the lock, and keep a block
    // alive that removes itself while running.
    std::vector<std::pair<quint64, std::shared_ptr<KeyValueObserver>>> blocks;
    std::lock_guard lock(m_mutex);
    for (const Entry& e : m_entries) {
        if (e.key == key)
            blocks.emplace_back(e.id, e.block);
    }
    return blocks;
}

bool KeyValueObservers::contains(quint64 id) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
}

// The answer is remembered in m_open, so the destructor lowers the depth exactly when this raised
// it, even if observers come or go meanwhile.
KeyValueChangeBatch::KeyValueChangeBatch()
    : m_open(KeyValueObservers::anyActive())
{
    if (m_open)
        ++batchState.depth;
}

KeyValueChangeBatch::~KeyValueChangeBatch()
{
    if (!m_open)
        return;
    // The depth is back at zero before delivery, so an edit made by an observer is an outermost
    // batch again.
    if (--batchState.depth == 0 && !batchState.pending.empty())
        deliver();
}

void KeyValueChangeBatch::willChange(ManagedObject* object, const QString& key)
{
    if (!object || !object->m_observers || batchState.depth == 0)
        return;
    // keysAffectedBy returns a copy, so no lock is held while keep reads values through the
    // object.
    for (const QString& observed : object->m_observers->keysAffectedBy(key))
        keep(object, observed);
}

void KeyValueChangeBatch::willChangeAll(ManagedObject* object)
{
    if (!object || !object->m_observers || batchState.depth == 0)
        return;
    for (const QString& observed : object->m_observers->observedKeys())
        keep(object, observed);
}

void KeyValueChangeBatch::deliver()
{
    // Observers may edit objects themselves; those edits open batches of
    // their own and are delivered before this loop goes on.
    while (!batchState.pending.empty()) {
        // Taken out of the thread's list first: nested edits append to that list, which would
        // invalidate this iteration.
        std::vector<PendingChange> pending = std::move(batchState.pending);
        batchState.pending.clear();
        for (PendingChange& p : pending) {
            // This reference keeps the registry alive while its blocks run.
            const std::shared_ptr<KeyValueObservers> observers = p.object->m_observers;
            if (!observers)
                continue;
            // Read now rather than when the edit ended, so changes made by observers called
            // earlier in this delivery are included.
            const QVariant now = p.object->valueForKey(p.key);
            if (sameValue(p.oldValue, now))
                continue;
            const KeyValueChange change { p.object, p.key, p.oldValue, now };
            for (const auto& [id, block] : observers->observersOf(p.key)) {
                // Skip observers removed by an earlier call of this delivery.
                if (observers->contains(id))
                    (*block)(change);
            }
        }
    }
}

} // namespace platform::detail
