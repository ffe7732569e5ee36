// Child contexts: loading values from the parent context instead of the
// store, and saving by pushing changes into the parent.

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/ManagedObjectContextChanges.h"

#include "platform/objectstore/model/EntityDescription.h"

namespace platform {

void ManagedObjectContext::setParentContext(ManagedObjectContext* parent)
{
    m_parent = parent;
    if (parent) {
        m_coordinator = parent->m_coordinator;
        m_coordinatorRef = parent->m_coordinatorRef;
    }
    m_faultEntity = nullptr;
}

RowSnapshot ManagedObjectContext::snapshotOf(ManagedObject* object)
{
    object->fireFault();
    RowSnapshot row { object->m_id, object->m_version, {} };
    for (const AttributeDescription* a : object->m_entity->attributes()) {
        if (!a->isTransient())
            row.values.insert(a->name(), object->m_values.value(a->name()));
    }
    for (const RelationshipDescription* r : object->m_entity->relationships()) {
        if (r->isToMany())
            continue;
        ManagedObject* target = object->m_toOne.value(r->name());
        row.values.insert(r->name(), target ? QVariant::fromValue(target->m_id) : QVariant());
    }
    return row;
}

QMResult<QList<RowSnapshot>> ManagedObjectContext::rowsFor(const QList<ManagedObjectID>& ids)
{
    if (!m_parent) {
        const StoreReadScope scope(m_readsOnSideConnection);
        return m_coordinator ? m_coordinator->rowsForObjectIDs(ids)
                             : QMResult<QList<RowSnapshot>>(QList<RowSnapshot>());
    }
    QList<RowSnapshot> rows;
    m_parent->performAndWait([&] {
        for (const ManagedObjectID& id : ids) {
            QMResult<ManagedObject*> object = m_parent->existingObjectWithID(id);
            if (object)
                rows.append(m_parent->snapshotOf(*object));
        }
    });
    return rows;
}

QMResult<QList<ManagedObjectID>> ManagedObjectContext::destinationIDs(
    const ManagedObjectID& id, const QString& relationship)
{
    if (!m_parent) {
        const StoreReadScope scope(m_readsOnSideConnection);
        return m_coordinator->destinationObjectIDs(id, relationship);
    }
    QMResult<QList<ManagedObjectID>> result = QList<ManagedObjectID>();
    m_parent->performAndWait([&] {
        QMResult<ManagedObject*> object = m_parent->existingObjectWithID(id);
        if (!object) {
            result = object.error();
            return;
        }
        QList<ManagedObjectID> members;
        for (ManagedObject* member : (*object)->objectsForKey(relationship))
            members.append(member->m_id);
        result = members;
    });
    return result;
}

bool ManagedObjectContext::takesValuesWhole(const ManagedObject& target, const ManagedObject& child) const
{
    // Only a copy made for this push, holding the entity's defaults as the
    // child's object did at first: no undo step, observer or event needs
    // each attribute's change.
    return !m_parent->m_undoManager && target.m_entity == child.m_entity && !target.m_observers && target.m_inserted
        && m_parent->m_pending->insertedSet.contains(const_cast<ManagedObject*>(&target));
}

// One push of a child context's changes into its parent, run on the
// parent's queue: the parent's copy of each child object (made on first
// use, a new one for each insertion) and the values each copy takes.
class ManagedObjectContext::ParentPush {
public:
    explicit ParentPush(ManagedObjectContext& child)
        : m_child(child)
        , m_parent(*child.m_parent)
    {
    }

    void apply(const QList<ManagedObject*>& inserted, const QList<ManagedObject*>& updated,
        const QList<ManagedObject*>& deleted)
    {
        // The child's object already went through awakeFromInsert and all
        // its values are copied below: awaking the copy again would only
        // redo that work (identifiers, defaults, look-ups) to be overwritten.
        // A copy without an undo manager takes all the child's values in
        // one piece (takesValuesWhole): the defaults would be overwritten.
        const bool defaults = m_parent.m_undoManager != nullptr;
        m_counterparts.reserve(inserted.size());
        for (ManagedObject* child : inserted)
            m_counterparts.insert(child, m_parent.insertNewObject(child->m_entity->name(), false, defaults));
        for (ManagedObject* child : inserted)
            copy(child, true);
        for (ManagedObject* child : inserted) {
            if (ManagedObject* target = m_counterparts.value(child)) {
                target->takeDerivedStateOfChild(*child);
                target->awakeFromInsertByChildSave();
            }
        }
        for (ManagedObject* child : updated)
            copy(child, false);
        for (ManagedObject* child : deleted)
            m_parent.deleteObject(counterpart(child));
    }

    // The parent's copy of `child`, once apply has run; null when it has none.
    ManagedObject* copyOf(ManagedObject* child) const { return m_counterparts.value(child); }

private:
    ManagedObject* counterpart(ManagedObject* child)
    {
        if (!child)
            return nullptr;
        auto it = m_counterparts.constFind(child);
        if (it != m_counterparts.constEnd())
            return *it;
        return *m_counterparts.insert(child, m_parent.objectWithID(child->m_id));
    }

    // Every value of `child` (`everything`, for an insertion) or only its
    // changed ones onto its copy in the parent.
    void copy(ManagedObject* child, bool everything)
    {
        ManagedObject* target = counterpart(child);
        if (!target)
            return;
        if (everything && m_child.takesValuesWhole(*target, *child)) {
            takeValuesWhole(*target, *child);
            return;
        }
        const QStringList keys = everything ? everyKey(*child) : child->changedKeys();
        for (const QString& key : keys)
            copyValue(*target, *child, key);
    }

    // The child's values were checked when set: the fresh copy shares them
    // as they are, one table instead of a set per key. Its relationships
    // follow by slot, without a look-up by name; an empty to-one stays
    // empty on the fresh copy (it refers to nothing yet) without being set.
    void takeValuesWhole(ManagedObject& target, const ManagedObject& child)
    {
        target.m_values = child.m_values;
        ++target.m_valueChanges;
        target.noteChanged();
        const std::shared_ptr<const PropertyKeys>& keys = child.m_entity->propertyKeys();
        const qsizetype attributeCount = child.m_entity->attributes().size();
        const QList<const RelationshipDescription*>& relationships = child.m_entity->relationships();
        for (qsizetype i = 0; i < relationships.size(); ++i) {
            const RelationshipDescription* r = relationships.at(i);
            if (!r->isToMany()) {
                if (ManagedObject* member = child.m_toOne.valueForSlot(keys, attributeCount + i)) {
                    if (ManagedObject* p = counterpart(member))
                        ManagedObject::link(&target, r, p, -1, true);
                }
                continue;
            }
            const auto members = child.m_toMany.constFind(r->name());
            if (members == child.m_toMany.constEnd())
                continue;
            target.members(r); // loaded, if empty, as on the child
            qsizetype index = 0;
            for (ManagedObject* m : *members) {
                if (ManagedObject* p = counterpart(m))
                    ManagedObject::link(&target, r, p, r->isOrdered() ? index++ : -1, true);
            }
        }
    }

    static QStringList everyKey(const ManagedObject& child)
    {
        QStringList keys;
        for (const AttributeDescription* a : child.m_entity->attributes())
            keys.append(a->name());
        for (const RelationshipDescription* r : child.m_entity->relationships())
            keys.append(r->name());
        return keys;
    }

    // An attribute as it is; a relationship as the parent's copies of the
    // objects it holds.
    void copyValue(ManagedObject& target, const ManagedObject& child, const QString& key)
    {
        const RelationshipDescription* r = child.m_entity->relationshipNamed(key);
        if (!r) {
            target.setValueForKey(key, child.m_values.value(key));
        } else if (!r->isToMany()) {
            target.setValueForKey(key, QVariant::fromValue(counterpart(child.m_toOne.value(key))));
        } else if (child.m_toMany.contains(key)) {
            QList<ManagedObject*> members;
            for (ManagedObject* m : child.m_toMany.value(key)) {
                if (ManagedObject* p = counterpart(m))
                    members.append(p);
            }
            target.setValueForKey(key, QVariant::fromValue(members));
        }
    }

    ManagedObjectContext& m_child;
    ManagedObjectContext& m_parent;
    QHash<ManagedObject*, ManagedObject*> m_counterparts;
};

QMStatus ManagedObjectContext::pushToParent()
{
    const QList<ManagedObject*> inserted = m_inserted;
    const QList<ManagedObject*> updated = updatedObjects();
    const QList<ManagedObject*> deleted = m_deleted;
    const QList<ManagedObject*> touched = m_changed.values();

    ParentPush push(*this);
    m_parent->performAndWait([&] { push.apply(inserted, updated, deleted); });

    for (ManagedObject* child : inserted) {
        if (ManagedObject* p = push.copyOf(child))
            rekey(child, p->m_id);
    }
    for (ManagedObject* o : inserted + updated + touched) {
        if (o->m_context == this && !o->m_deleted)
            markCommitted(o);
    }
    clearInserted();
    m_changed.clear();
    unregisterObjects(QSet<ManagedObject*>(deleted.begin(), deleted.end()));
    m_deleted.clear();
    for (ManagedObject* o : inserted + updated + deleted)
        o->didSave();

    const auto ids = [](const QList<ManagedObject*>& objects) {
        QVariantList list;
        for (const ManagedObject* o : objects)
            list.append(QVariant::fromValue(o->objectID()));
        return list;
    };
    m_center->post(ManagedObjectContextDidSaveNotification, this,
        { { NSInsertedObjectsKey, ids(inserted) }, { NSUpdatedObjectsKey, ids(updated) },
            { NSDeletedObjectsKey, ids(deleted) } });
    return {};
}

} // namespace platform
