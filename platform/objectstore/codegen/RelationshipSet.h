#pragma once
// The live, typed view of one to-many relationship of one object that the
// generated `<relationship>Set()` accessors return. It holds no members of its
// own: every call reads or edits the object's relationship, so inverses are
// kept in step and observers are told exactly as for the object's own
// add and remove calls. Valid while the object is; use it on the object's
// context queue like the object itself.

#include "platform/objectstore/codegen/GeneratedAccessors.h"

namespace platform {

template <class T> class RelationshipSet {
public:
    RelationshipSet(ManagedObject* owner, const QString& key)
        : m_owner(owner)
        , m_key(key)
    {
    }

    void add(T* object) { m_owner->addObject(m_key, object); }
    void remove(T* object) { m_owner->removeObject(m_key, object); }
    // Adds or removes every object of a list or set.
    template <class Range> void unite(const Range& objects)
    {
        for (T* object : objects)
            add(object);
    }
    template <class Range> void subtract(const Range& objects)
    {
        for (T* object : objects)
            remove(object);
    }
    bool contains(T* object) const
    {
        return m_owner->objectsForKey(m_key).contains(static_cast<ManagedObject*>(object));
    }
    qsizetype count() const { return m_owner->objectsForKey(m_key).size(); }
    bool isEmpty() const { return count() == 0; }
    QList<T*> values() const { return generated::objectsAs<T>(m_owner->objectsForKey(m_key)); }

protected:
    ManagedObject* m_owner;
    QString m_key;
};

// The view of an ordered to-many relationship: the set operations plus
// access and edits by position.
template <class T> class OrderedRelationshipSet : public RelationshipSet<T> {
public:
    using RelationshipSet<T>::RelationshipSet;

    // Inserts `object` at `index`, or moves it there when it is a member.
    void insert(T* object, qsizetype index) { this->m_owner->insertObject(this->m_key, object, index); }
    void removeAt(qsizetype index) { generated::removeObjectAtIndex(this->m_owner, this->m_key, index); }
    void replace(qsizetype index, T* object)
    {
        generated::replaceObjectAtIndex(this->m_owner, this->m_key, index, object);
    }
    // Null when `index` is out of range.
    T* at(qsizetype index) const
    {
        const QList<ManagedObject*> members = this->m_owner->objectsForKey(this->m_key);
        return index >= 0 && index < members.size() ? generated::objectAs<T>(members.at(index)) : nullptr;
    }
    qsizetype indexOf(T* object) const
    {
        return this->m_owner->objectsForKey(this->m_key).indexOf(static_cast<ManagedObject*>(object));
    }
};

} // namespace platform
