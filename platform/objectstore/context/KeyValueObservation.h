#pragma once
// Per-key change observation of managed objects.
//
// An observer registered for a key of an object (ManagedObject::addObserver)
// is called with the old and the new value after the key's value changed
// through setValueForKey, a relationship edit on either side (inverses and
// delete rules included) or a refresh or merge of the object, and also after
// a change of any key the object's class declares the key to depend on
// (ManagedObject::keyPathsForValuesAffectingValueForKey; dependencies are
// followed transitively). Primitive sets announce nothing. Calls happen on
// the thread making the change, which is the context's queue, once the
// outermost edit has finished, so both sides of a relationship are in step
// when an observer runs; a key whose value ends where it started is not
// reported.
//
// While nobody in the process observes anything, edits skip all of this.

#include "platform_objectstore_export.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class ManagedObject;

struct KeyValueChange {
    ManagedObject* object = nullptr;
    QString key;
    QVariant oldValue;
    QVariant newValue;
};

using KeyValueObserver = std::function<void(const KeyValueChange&)>;

namespace detail {

// The observers of one object. Registration and removal are thread-safe;
// delivery runs on the object's queue.
class PLATFORM_OBJECTSTORE_EXPORT KeyValueObservers : public ObserverRegistry {
public:
    ~KeyValueObservers() override;

    quint64 add(const QString& key, const QSet<QString>& triggers, KeyValueObserver block);
    void removeObserver(quint64 id) override;

    // The observed keys whose value a change of `changedKey` may change.
    QStringList keysAffectedBy(const QString& changedKey) const;
    QStringList observedKeys() const;
    std::vector<std::pair<quint64, std::shared_ptr<KeyValueObserver>>> observersOf(const QString& key) const;
    bool contains(quint64 id) const;

    // True while any object of the process has an observer.
    static bool anyActive() { return s_registrations.load(std::memory_order_relaxed) > 0; }

private:
    struct Entry {
        quint64 id = 0;
        QString key;
        QSet<QString> triggers;
        std::shared_ptr<KeyValueObserver> block;
    };

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    quint64 m_lastId = 0;
    static std::atomic<int> s_registrations;
};

// Brackets an edit: objects report the keys they are about to change, the
// batch keeps the observed values from before, and when the outermost batch
// of the thread ends the observers of every key whose value changed are
// called. Opening one costs nothing while nobody observes.
class PLATFORM_OBJECTSTORE_EXPORT KeyValueChangeBatch {
public:
    KeyValueChangeBatch();
    ~KeyValueChangeBatch();
    KeyValueChangeBatch(const KeyValueChangeBatch&) = delete;
    KeyValueChangeBatch& operator=(const KeyValueChangeBatch&) = delete;

    // Keeps the values of the observed keys of `object` that a change of
    // `key` affects. Only inside an open batch.
    static void willChange(ManagedObject* object, const QString& key);
    // The same for every observed key (the object is about to be refreshed).
    static void willChangeAll(ManagedObject* object);

private:
    static void deliver();
    bool m_open;
};

// Brackets a refresh of `object`: its observers are told of every observed
// key the refresh changed when the scope ends.
class KeyValueRefreshScope {
public:
    explicit KeyValueRefreshScope(ManagedObject* object) { KeyValueChangeBatch::willChangeAll(object); }

private:
    KeyValueChangeBatch m_batch;
};

} // namespace detail
} // namespace platform
