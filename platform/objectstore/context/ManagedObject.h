#pragma once
// A generic managed object: the values of one row of one entity, owned by
// the context that registered it.
//
// Values are read and written by key. Attributes are canonical values
// (value/Values.h); a to-one relationship is a ManagedObject* (null for
// none), a to-many one a QList<ManagedObject*> (without duplicates; in order
// for ordered relationships). Setting a relationship keeps its inverse in
// step on both sides at once, also when that moves an object away from its
// previous owner.
//
// An object created by objectWithID is a fault: its values are loaded from
// the store the first time any of them is read or written. Objects are used
// only on their context's queue. Pointers stay valid for the life of the
// context, also after the object is discarded by rollback, reset or deletion
// (it is then no longer registered and behaves as an empty object). An
// inserted object discarded before it was saved (deleted, rolled back or
// reset) gives back its values and relationships once the change event
// that reports it has been posted, so only a small shell stays until the
// context goes; it keeps them while the context has an undo manager, which
// may bring it back. An object whose row was stored keeps its last values
// for those who read what was deleted.
//
// Subclasses (generated entity classes) override the callbacks and register a
// factory by class name with registerClass.
//
// Observers can follow single keys of an object (addObserver; see
// KeyValueObservation.h for when they are called).

#include "platform_objectstore_export.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/objectstore/context/KeyValueObservation.h"
#include "platform/objectstore/context/RelationshipLists.h"
#include "platform/objectstore/predicate/PredicateSubject.h"
#include "platform/objectstore/value/KeyedValues.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string_view>

namespace platform {

class EntityDescription;
class RelationshipDescription;
class ManagedObjectContext;

class PLATFORM_OBJECTSTORE_EXPORT ManagedObject {
public:
    using Factory = std::function<std::unique_ptr<ManagedObject>()>;

    ManagedObject();
    virtual ~ManagedObject();
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    // Objects of the entities whose class is `name` (or, for entities that
    // declare no class, whose entity name is `name`), and of their
    // sub-entities without a factory of their own, are made by `factory`.
    // Thread-safe; meant for start-up.
    static void registerClass(const QString& name, Factory factory);
    // A new, unattached instance for `entity`: of the class registered for
    // the entity or its nearest ancestor, else a plain ManagedObject.
    static std::unique_ptr<ManagedObject> makeForEntity(const EntityDescription* entity);

    const EntityDescription* entity() const { return m_entity; }
    // Temporary until the object's first successful save.
    ManagedObjectID objectID() const { return m_id; }
    // Null once the object is no longer registered with a context.
    ManagedObjectContext* managedObjectContext() const { return m_context; }

    // Attribute values, to-one (ManagedObject*) and to-many
    // (QList<ManagedObject*>) relationship values. Setting records a change
    // and tells observers; a key that is no property reads through
    // valueForUndefinedKey and is not set.
    QVariant valueForKey(const QString& key);
    void setValueForKey(const QString& key, const QVariant& value);
    // The same without recording a change (relationships still keep their
    // inverses in step).
    QVariant primitiveValueForKey(const QString& key);
    void setPrimitiveValueForKey(const QString& key, const QVariant& value);

    // Typed relationship access.
    ManagedObject* objectForKey(const QString& key);
    QList<ManagedObject*> objectsForKey(const QString& key);
    void addObject(const QString& key, ManagedObject* object);
    void removeObject(const QString& key, ManagedObject* object);
    // Ordered to-many relationships: inserts (or moves) `object` to `index`.
    void insertObject(const QString& key, ManagedObject* object, qsizetype index);

    bool isInserted() const { return m_inserted && m_context; }
    bool isUpdated() const;
    bool isDeleted() const { return m_deleted && m_context; }
    bool isFault() const { return m_fault; }
    bool hasChanges() const { return isInserted() || isDeleted() || isUpdated(); }
    // Goes up with every change of the object's own values or relationships
    // (set, linked, unlinked, read again from a row): what an entity class
    // worked out from them still holds while it stands.
    quint64 valueChangeCount() const { return m_valueChanges; }

    // Properties whose value differs from the last saved (or fetched) one:
    // attributes as values, to-one as ManagedObjectID (invalid for none),
    // to-many as QVariantList of ManagedObjectID. For an inserted object,
    // every non-null property.
    QVariantMap changedValues() const;
    // The keys of changedValues() in its order, without copying any value;
    // cheaper where only the names matter, as in will-save passes.
    QStringList changedKeys() const;
    // Whether changedKeys() holds a key outside `keysToSkip`; stops at the first.
    bool hasChangedKeyOtherThan(const QStringList& keysToSkip) const;
    // The object's values as they stand, sharing their storage with the
    // object until either changes: far cheaper to take than changedValues(),
    // which changedValuesAsOf() gives for the moment it was taken.
    class ValuesSnapshot {
        friend class ManagedObject;
        PropertyValues m_values;
        KeyedValues<ManagedObject*> m_toOne;
        RelationshipLists<QList<ManagedObject*>> m_toMany;
        PropertyValues m_committed;
        RelationshipLists<QList<ManagedObjectID>> m_committedToMany;
        bool m_inserted = false;
        bool m_fault = true;
    };
    ValuesSnapshot valuesSnapshot() const;
    QVariantMap changedValuesAsOf(const ValuesSnapshot& snapshot) const;
    // Whether changedValues() would hold `key` (false for no property).
    bool hasChangedValueForKey(const QString& key) const;
    // The properties changed in the current change event (since the
    // context's last processPendingChanges), each with its current value in
    // the forms of changedValues; a property changed and changed back within
    // the event is left out. For an object inserted in the current event,
    // changedValues().
    QVariantMap changedValuesForCurrentEvent();
    // The last saved values of `keys` (all properties when empty), in the
    // same forms as changedValues.
    QVariantMap committedValuesForKeys(const QStringList& keys = {});

    // The object as the in-memory predicate evaluator reads it.
    const PredicateSubject& predicateSubject() const { return m_subject; }

    // Calls `observer` (on the context's queue) whenever the value of `key`
    // changes, until the returned token is reset or destroyed. `key` is a
    // property or any key valueForKey answers for this class.
    [[nodiscard]] ObserverToken addObserver(const QString& key, KeyValueObserver observer);
    // The keys whose changes also change `key` (such as an attribute for the
    // scalar key derived from it). Subclasses add theirs to what their base
    // returns; none here.
    virtual QSet<QString> keyPathsForValuesAffectingValueForKey(const QString& key) const;

    // Whether the object is of the generated entity class `className` or of
    // a class derived from it. Typed relationship access casts with it, so a
    // library need not link the library of every class its entities point to
    // (a dynamic_cast would need that class's type information).
    virtual bool isOfEntityClass(std::string_view className) const
    {
        (void)className;
        return false;
    }

    virtual void awakeFromInsert() { }
    // Called instead of awakeFromInsert on the object a child context's save
    // inserts into its parent, once it holds the child object's values (set
    // by the child's own awakeFromInsert and after). For effects beyond the
    // object's values, such as caches of the parent context.
    virtual void awakeFromInsertByChildSave() { }
    // Called just before awakeFromInsertByChildSave with the child object
    // the parent's object copies: for what the child worked out from the
    // values the copy now holds, kept beside them (not among the values).
    virtual void takeDerivedStateOfChild(const ManagedObject& child) { (void)child; }
    virtual void awakeFromFetch() { }
    // Called before a save while the object has changes; may change values,
    // which makes the context call it again (see ManagedObjectContext::save).
    virtual void willSave() { }
    virtual void didSave() { }
    // Called when the object is deleted, before its delete rules apply.
    virtual void prepareForDeletion() { }
    virtual void didTurnIntoFault() { }
    // Called after the object took values from outside its own changes
    // without a fetch: a refresh that keeps its changes (also for a merged
    // save) or a rollback. `events` holds SnapshotEvent bits.
    enum SnapshotEvent : unsigned { SnapshotEventRollback = 1u << 1, SnapshotEventRefresh = 1u << 2 };
    virtual void awakeFromSnapshotEvents(unsigned events) { (void)events; }
    // Called when an object inserted and discarded before any save has given
    // back its values (its context keeps the object itself while it lives):
    // subclasses let go of what they hold of their own.
    virtual void didReleaseValues() { }

protected:
    // The value of a key that is no property; null here. Subclasses answer
    // their derived keys.
    virtual QVariant valueForUndefinedKey(const QString& key);

private:
    friend class ManagedObjectContext;
    friend class detail::KeyValueChangeBatch;

    class Subject : public PredicateSubject {
    public:
        explicit Subject(ManagedObject& owner)
            : m_owner(owner)
        {
        }
        const EntityDescription* entity() const override { return m_owner.m_entity; }
        ManagedObjectID objectID() const override { return m_owner.m_id; }
        SubjectValue valueForKey(const QString& key) const override;

    private:
        ManagedObject& m_owner;
    };

    // Relates `a` and `b` through `relationship` and its inverse; at
    // `index` for ordered to-many relationships (-1: at the end).
    static void link(ManagedObject* a, const RelationshipDescription* relationship, ManagedObject* b,
        qsizetype index = -1, bool recordChange = true);
    static void unlink(
        ManagedObject* a, const RelationshipDescription* relationship, ManagedObject* b, bool recordChange = true);
    // Tells observers of a, b and their previous partners what a link
    // through `relationship` is about to change.
    static void willLink(ManagedObject* a, const RelationshipDescription* relationship, ManagedObject* b);
    // Removes `b` from `a`'s side only.
    static void detachOneSide(ManagedObject* a, const RelationshipDescription* relationship, ManagedObject* b);

    void fireFault();
    // Gives back the memory of the values, relationships and snapshots of an
    // object that left its context.
    void releaseValues();
    // The value of a property; `isProperty` is set when `key` names one.
    QVariant propertyValue(const QString& key, bool& isProperty);
    void setValue(const QString& key, const QVariant& value, bool recordChange);
    void noteChanged();
    // The loaded members of a to-many relationship (loading them if needed).
    QList<ManagedObject*>& members(const RelationshipDescription* relationship);
    // Takes `loaded`, the saved members of a to-many relationship not
    // loaded before, as its members, with the partners linked or unlinked
    // meanwhile folded in.
    QList<ManagedObject*>& adoptLoadedMembers(
        const RelationshipDescription* relationship, QList<ManagedObject*> loaded);
    // Whether `relationship` is a to-many of a saved object whose members
    // have not been loaded.
    bool isUnloadedToMany(const RelationshipDescription* relationship) const;
    QVariant currentPropertyValue(const QString& key) const;
    // Fills `changes` (when given) as changedValues does; whether any
    // property changed.
    bool collectChangedValues(QVariantMap* changes) const;
    // The values changedValues() reads: the object's own or a snapshot's.
    struct ValuesView {
        const PropertyValues& values;
        const KeyedValues<ManagedObject*>& toOne;
        const RelationshipLists<QList<ManagedObject*>>& toMany;
        const PropertyValues& committed;
        const RelationshipLists<QList<ManagedObjectID>>& committedToMany;
        bool inserted;
    };
    ValuesView ownValues() const;
    // The same over the values of `state`.
    bool collectChangedValues(const ValuesView& state, QVariantMap* changes) const;
    // Whether the property in `slot` of the entity's keys (attributes first,
    // then relationships) differs from its saved value in `state`; for an
    // inserted object, whether it is set.
    bool propertyChanged(const ValuesView& state, qsizetype slot) const;
    bool propertyChanged(qsizetype slot) const;
    // The value in `slot` of `state`, in the forms of changedValues.
    QVariant propertyValueForSlot(const ValuesView& state, qsizetype slot) const;

    const EntityDescription* m_entity = nullptr;
    ManagedObjectID m_id;
    ManagedObjectContext* m_context = nullptr;
    bool m_fault = false;
    bool m_inserted = false;
    bool m_deleted = false;
    qint64 m_version = 0;
    quint64 m_valueChanges = 0;
    // Laid out by the entity's propertyKeys() (shared with the row the
    // values came from until one of them changes).
    PropertyValues m_values;
    KeyedValues<ManagedObject*> m_toOne;
    // Only relationships that were read or changed.
    RelationshipLists<QList<ManagedObject*>> m_toMany;
    // Last saved values: attributes and to-one IDs, and the to-many member
    // IDs of loaded relationships.
    PropertyValues m_committed;
    RelationshipLists<QList<ManagedObjectID>> m_committedToMany;
    // Partners added to or removed from a to-many relationship that is not
    // loaded, when keeping an inverse in step; folded in when it loads, so
    // linking never loads every member of the other side. The removed ones
    // are a set: an import moves thousands of new entries out of a journal
    // whose entries were never read, and each link asks whether the entry
    // was among them.
    RelationshipLists<QList<ManagedObject*>> m_unloadedAdded;
    RelationshipLists<QSet<ManagedObject*>> m_unloadedRemoved;
    // Faults made together; firing one loads all still unfired in one query.
    std::shared_ptr<QList<ManagedObjectID>> m_faultGroup;
    // Null until the first observer registers.
    std::shared_ptr<detail::KeyValueObservers> m_observers;
    Subject m_subject { *this };
};

} // namespace platform

Q_DECLARE_METATYPE(platform::ManagedObject*)
