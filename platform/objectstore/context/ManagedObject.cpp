// The generic managed object: values by key, relationships kept in step with their inverses, faults
// fired on first use.
#include "platform/objectstore/context/ContextConfinementCheck.h"
#include "platform/objectstore/context/ManagedObject.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/ManagedObjectContextChanges.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/value/ValueIdentity.h"
#include "platform/objectstore/value/Values.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <mutex>

namespace platform {

namespace {

// The mutex and the map are built on first use, so a class can be registered from a static
// initializer in another source file, whatever the initialization order.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, ManagedObject::Factory>& registry()
{
    static QHash<QString, ManagedObject::Factory> factories;
    return factories;
}

// The slot of `key` in an entity's table. Accessors name their key by the
// same text object every time, and a table look-up hashes the whole name:
// each thread remembers the last slot found for a table and a text's
// characters, and takes it after checking that the slot holds that name
// (tables hold each name once), so a table or text freed and another made
// at the same place is never answered wrongly.
qsizetype slotOfKey(const PropertyKeys& keys, const QString& key)
{
    struct Remembered {
        const PropertyKeys* keys = nullptr;
        const QChar* characters = nullptr;
        qsizetype slot = -1;
    };
    constexpr std::size_t kSize = 256;
    thread_local std::array<Remembered, kSize> remembered {};
    // The low bits of an address vary little, so they are shifted away before mixing. A table at
    // 0x1000 and a text at 0x2010 give 0x100 ^ 0x402 = 0x502, which is place 2 of 256. Two pairs
    // meeting at one place just replace each other.
    const auto place = std::size_t((quintptr(&keys) >> 4) ^ (quintptr(key.constData()) >> 3)) % kSize;
    Remembered& entry = remembered[place];
    // The slot is checked against the size before it is read, since another table at the same
    // address may be shorter. An entry not yet filled has a null table and so never matches, which
    // keeps its slot of -1 from being used.
    if (entry.keys == &keys && entry.characters == key.constData() && entry.slot < keys.size()
        && keys.at(entry.slot) == key)
        return entry.slot;
    const qsizetype slot = keys.indexOf(key);
    // Only hits are remembered; an unknown key is looked up in the table each time.
    if (slot >= 0)
        entry = { &keys, key.constData(), slot };
    return slot;
}

// No object gives an invalid QVariant; propertyChanged relies on this to tell an empty to-one side
// from a set one.
QVariant idOf(const ManagedObject* object)
{
    return object ? QVariant::fromValue(object->objectID()) : QVariant();
}

QList<ManagedObjectID> memberIDs(const QList<ManagedObject*>& members)
{
    QList<ManagedObjectID> ids;
    ids.reserve(members.size());
    for (const ManagedObject* m : members)
        ids.append(m->objectID());
    return ids;
}

} // namespace

ManagedObject::ManagedObject() = default;
ManagedObject::~ManagedObject() = default;

void ManagedObject::registerClass(const QString& name, Factory factory)
{
    std::lock_guard lock(registryMutex());
    // A second registration under the same name replaces the first.
    registry().insert(name, std::move(factory));
}

std::unique_ptr<ManagedObject> ManagedObject::makeForEntity(const EntityDescription* entity)
{
    Factory factory;
    {
        std::lock_guard lock(registryMutex());
        // A factory registered under the entity's class name wins; one
        // registered under the entity's own name serves entities declaring
        // no class. Generated classes register by class name, so a test
        // model's "Entry" without a class stays a plain object.
        for (const EntityDescription* e = entity; e && !factory; e = e->superentity()) {
            // The nearest entity with a factory decides. For an entity B without a class, whose
            // parent A declares class X, the names are tried in the order B, X, A.
            if (!e->managedObjectClassName().isEmpty())
                factory = registry().value(e->managedObjectClassName());
            if (!factory)
                factory = registry().value(e->name());
        }
    }
    // Called once the lock is released, so a factory may itself use the registry. No factory, or
    // one returning null, gives a plain ManagedObject.
    std::unique_ptr<ManagedObject> object = factory ? factory() : nullptr;
    if (!object)
        object = std::make_unique<ManagedObject>();
    // The entity must not be null from here on: its property table is read to set up the values.
    object->m_entity = entity;
    // Values start on the entity's own table, so they are addressed by
    // slot number and shared with the rows of the same entity.
    object->m_values = PropertyValues(entity->propertyKeys());
    object->m_committed = PropertyValues(entity->propertyKeys());
    object->m_toOne = KeyedValues<ManagedObject*>(entity->propertyKeys());
    return object;
}

bool ManagedObject::isUpdated() const
{
    QM_CHECK_CONFINED_TO(m_context, "isUpdated");
    // Primitive sets alone do not make an object updated.
    if (!m_context || m_inserted || m_deleted || m_fault
        || !m_context->m_changed.contains(const_cast<ManagedObject*>(this)))
        return false;
    // The contents are tested, not the presence of a key: undoing a pending addition or removal
    // can leave an empty list behind under its relationship.
    const auto hasEntries = [](const auto& lists) {
        for (const auto& l : lists) {
            if (!l.isEmpty())
                return true;
        }
        return false;
    };
    // propertyChanged reports a to-many side that is not loaded as unchanged, so edits still
    // waiting for its load are counted here separately.
    return collectChangedValues(nullptr) || hasEntries(m_unloadedAdded) || hasEntries(m_unloadedRemoved);
}

void ManagedObject::releaseValues()
{
    m_values.release();
    ++m_valueChanges;
    m_committed.release();
    m_toOne.release();
    m_toMany.release();
    m_committedToMany.release();
    m_unloadedAdded.release();
    m_unloadedRemoved.release();
    m_faultGroup.reset();
    // Runs last, when all the value stores have been released.
    didReleaseValues();
}

// Does nothing on an object that is no fault, so callers need not test first. The flag is cleared
// even without a context to load from; such an object goes on with the values it has.
void ManagedObject::fireFault()
{
    if (m_fault && m_context)
        m_context->fulfillFault(this);
    m_fault = false;
}

void ManagedObject::noteChanged()
{
    if (m_context)
        m_context->objectDidChange(this);
}

// Loads the list on first use and afterwards answers from m_toMany. The result refers to the
// stored list itself, so link and detachOneSide edit the members through it.
QList<ManagedObject*>& ManagedObject::members(const RelationshipDescription* relationship)
{
    fireFault();
    auto it = m_toMany.find(relationship->name());
    if (it != m_toMany.end())
        return *it;
    QList<ManagedObject*> loaded;
    // An inserted object has no stored members to ask for, and neither has one without a context;
    // both start with an empty list.
    if (m_context && !m_inserted)
        loaded = m_context->loadToMany(this, relationship);
    return adoptLoadedMembers(relationship, std::move(loaded));
}

// Turns the stored list into the current one. The committed IDs are taken before pending edits are
// replayed, so these edits still show as changes. With A and B stored, C added and A removed
// before loading, the committed list is A, B and the members become B, C.
QList<ManagedObject*>& ManagedObject::adoptLoadedMembers(
    const RelationshipDescription* relationship, QList<ManagedObject*> loaded)
{
    // An absent entry reads as no members: new objects and empty
    // relationships leave the map unallocated.
    if (loaded.isEmpty())
        m_committedToMany.remove(relationship->name());
    else
        m_committedToMany.insert(relationship->name(), memberIDs(loaded));
    // One pass each: both sides may run to thousands (a journal's entries
    // and an import's moves).
    const QList<ManagedObject*> added = m_unloadedAdded.take(relationship->name());
    // The set keeps a partner from appearing twice, whether the store already lists it or it was
    // added more than once.
    if (!added.isEmpty()) {
        QSet<ManagedObject*> present(loaded.cbegin(), loaded.cend());
        for (ManagedObject* partner : added) {
            if (!present.contains(partner)) {
                present.insert(partner);
                loaded.append(partner);
            }
        }
    }
    // The order of additions and removals does not matter: link takes a partner out of the pending
    // removals and detachOneSide takes it out of the pending additions, so the latest edit of a
    // partner is the one that stands.
    const QSet<ManagedObject*> removed = m_unloadedRemoved.take(relationship->name());
    if (!removed.isEmpty())
        loaded.removeIf([&](ManagedObject* partner) { return removed.contains(partner); });
    return *m_toMany.insert(relationship->name(), loaded);
}

// When true, the inverse side of an edit is only written down in m_unloadedAdded or
// m_unloadedRemoved, which spares loading a possibly long list. adoptLoadedMembers applies it
// later.
bool ManagedObject::isUnloadedToMany(const RelationshipDescription* relationship) const
{
    return m_context && !m_inserted && !m_toMany.contains(relationship->name());
}

// The flag, not the value, decides: a property that is null returns null here and does not reach
// valueForUndefinedKey.
QVariant ManagedObject::valueForKey(const QString& key)
{
    QM_CHECK_CONFINED_TO(m_context, "valueForKey");
    bool isProperty = false;
    QVariant value = propertyValue(key, isProperty);
    return isProperty ? value : valueForUndefinedKey(key);
}

QVariant ManagedObject::valueForUndefinedKey(const QString&)
{
    return {};
}

QSet<QString> ManagedObject::keyPathsForValuesAffectingValueForKey(const QString&) const
{
    return {};
}

// The dependencies are followed once, at registration, and the resulting set is stored with the
// observer. If total depends on price and price on rate, an observer of total is triggered by
// total, price and rate.
ObserverToken ManagedObject::addObserver(const QString& key, KeyValueObserver observer)
{
    QM_CHECK_CONFINED_TO(m_context, "addObserver");
    // Every key whose change reaches `key` through declared dependencies.
    QSet<QString> triggers { key };
    QStringList queue { key };
    while (!queue.isEmpty()) {
        const QString next = queue.takeFirst();
        for (const QString& dependency : keyPathsForValuesAffectingValueForKey(next)) {
            // The set also marks the keys already visited, so keys that depend on each other do
            // not loop forever.
            if (!triggers.contains(dependency)) {
                triggers.insert(dependency);
                queue.append(dependency);
            }
        }
    }
    // Made for the first observer only; a null registry lets willChange skip objects nobody
    // observes.
    if (!m_observers)
        m_observers = std::make_shared<detail::KeyValueObservers>();
    const quint64 id = m_observers->add(key, triggers, std::move(observer));
    return ObserverToken(m_observers, id);
}

// Differs from valueForKey in one point: a key that is no property gives an invalid value without
// asking valueForUndefinedKey.
QVariant ManagedObject::primitiveValueForKey(const QString& key)
{
    QM_CHECK_CONFINED_TO(m_context, "primitiveValueForKey");
    bool isProperty = false;
    return propertyValue(key, isProperty);
}

// isProperty is only ever set to true here, so the caller must pass it in as false.
QVariant ManagedObject::propertyValue(const QString& key, bool& isProperty)
{
    if (!m_entity)
        return {};
    fireFault();
    // One lookup of the key in the entity's table finds the property and
    // its slot (attributes first, then relationships).
    const std::shared_ptr<const PropertyKeys>& keys = m_entity->propertyKeys();
    const qsizetype slot = keys ? slotOfKey(*keys, key) : -1;
    if (slot < 0)
        return {};
    isProperty = true;
    const qsizetype attributeCount = m_entity->attributes().size();
    if (slot < attributeCount)
        return m_values.valueForSlot(keys, slot);
    // Relationship slots follow the attribute slots: with three attributes, slot 4 is the
    // relationship at index 1.
    const RelationshipDescription* r = m_entity->relationships().at(slot - attributeCount);
    if (r->isToMany())
        return QVariant::fromValue(members(r));
    return QVariant::fromValue(m_toOne.valueForSlot(keys, slot));
}

void ManagedObject::setValueForKey(const QString& key, const QVariant& value)
{
    QM_CHECK_CONFINED_TO(m_context, "setValueForKey");
    setValue(key, value, true);
}

void ManagedObject::setPrimitiveValueForKey(const QString& key, const QVariant& value)
{
    QM_CHECK_CONFINED_TO(m_context, "setPrimitiveValueForKey");
    setValue(key, value, false);
}

// Null also for an unknown key or one that is not a to-one relationship, since the value then
// holds no object pointer.
ManagedObject* ManagedObject::objectForKey(const QString& key)
{
    QM_CHECK_CONFINED_TO(m_context, "objectForKey");
    return primitiveValueForKey(key).value<ManagedObject*>();
}

QList<ManagedObject*> ManagedObject::objectsForKey(const QString& key)
{
    QM_CHECK_CONFINED_TO(m_context, "objectsForKey");
    return primitiveValueForKey(key).value<QList<ManagedObject*>>();
}

// Does nothing for an unknown key, a to-one relationship or a null object; a to-one side is set
// through setValueForKey.
void ManagedObject::addObject(const QString& key, ManagedObject* object)
{
    QM_CHECK_CONFINED_TO(m_context, "addObject");
    const RelationshipDescription* r = m_entity ? m_entity->relationshipNamed(key) : nullptr;
    if (r && r->isToMany() && object)
        link(this, r, object);
}

void ManagedObject::removeObject(const QString& key, ManagedObject* object)
{
    QM_CHECK_CONFINED_TO(m_context, "removeObject");
    const RelationshipDescription* r = m_entity ? m_entity->relationshipNamed(key) : nullptr;
    if (r && r->isToMany() && object)
        unlink(this, r, object);
}

// For a new member, a negative index or one past the end appends. A member already in the list is
// moved only if the relationship is ordered and the index is not negative.
void ManagedObject::insertObject(const QString& key, ManagedObject* object, qsizetype index)
{
    QM_CHECK_CONFINED_TO(m_context, "insertObject");
    const RelationshipDescription* r = m_entity ? m_entity->relationshipNamed(key) : nullptr;
    if (r && r->isToMany() && object)
        link(this, r, object, index);
}

// Both setters end here. With recordChange false the values and the inverse sides change just the
// same, but the context is not told of the edit, the object is not noted as changed and no
// observed values are kept.
void ManagedObject::setValue(const QString& key, const QVariant& value, bool recordChange)
{
    if (!m_entity)
        return;
    // Loaded before anything is compared, so that the new value is measured against the stored
    // one.
    fireFault();
    // Opened before the first willChange, which ignores calls outside a batch. It also joins all
    // the links and unlinks of one to-many assignment into a single delivery.
    const detail::KeyValueChangeBatch batch;
    // One look-up of the key in the entity's table finds the property and
    // its slot (attributes first, then relationships).
    const std::shared_ptr<const PropertyKeys>& keys = m_entity->propertyKeys();
    const qsizetype slot = keys ? slotOfKey(*keys, key) : -1;
    if (slot < 0)
        return;
    const QList<const AttributeDescription*>& attributes = m_entity->attributes();
    if (slot < attributes.size()) {
        const AttributeDescription* a = attributes.at(slot);
        QMResult<QVariant> converted = valueForAttributeType(value, a->attributeType());
        if (!converted) {
            qWarning().noquote() << "ignored value for" << m_entity->name() << key << ":"
                                 << converted.error().localizedDescription();
            return;
        }
        // Setting the value already held ends here: the change counter stays as it is and the
        // object is not noted as changed.
        if (valuesAreIdentical(m_values.valueRefForSlot(keys, slot), *converted))
            return;
        if (recordChange && m_context)
            m_context->noteWillSetAttribute(this, key);
        // Must come before the value is stored, because it reads the old value from the object.
        if (recordChange && m_observers)
            detail::KeyValueChangeBatch::willChange(this, key);
        m_values.setForSlot(keys, slot, std::move(*converted));
        ++m_valueChanges;
        if (recordChange)
            noteChanged();
        return;
    }
    const RelationshipDescription* r = m_entity->relationships().at(slot - attributes.size());
    if (!r->isToMany()) {
        // A null, or a value that is no object pointer, gives a null target and thereby clears the
        // relationship.
        ManagedObject* target = value.value<ManagedObject*>();
        if (target)
            link(this, r, target, -1, recordChange);
        else if (ManagedObject* old = m_toOne.value(key))
            unlink(this, r, old, recordChange);
        return;
    }
    const QList<ManagedObject*> wanted = value.value<QList<ManagedObject*>>();
    // A copy, since unlink removes from the stored list while this one is walked.
    const QList<ManagedObject*> current = members(r);
    for (ManagedObject* m : current) {
        if (!wanted.contains(m))
            unlink(this, r, m, recordChange);
    }
    // Members no longer wanted are gone by now, so each index fits the final list. Going from A,
    // B, C to C, A in an ordered relationship, B is unlinked first; C then moves to 0, and A is
    // found at 1 already. Unordered relationships pass -1, which leaves members in place.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted.at(i))
            link(this, r, wanted.at(i), r->isOrdered() ? i : -1, recordChange);
    }
}

// Changes a's side only and announces nothing to observers; unlink calls it once for each side.
void ManagedObject::detachOneSide(ManagedObject* a, const RelationshipDescription* r, ManagedObject* b)
{
    ++a->m_valueChanges;
    if (r->isToMany() && a->isUnloadedToMany(r)) {
        // The later removal cancels a pending addition, and is itself kept because the store may
        // still list b.
        a->m_unloadedAdded[r->name()].removeAll(b);
        a->m_unloadedRemoved[r->name()].insert(b);
    } else if (r->isToMany()) {
        // A member appears once; a recent one lies near the end.
        QList<ManagedObject*>& members = a->members(r);
        const qsizetype at = members.lastIndexOf(b);
        if (at >= 0) {
            members.removeAt(at);
            if (a->m_context)
                detail::noteMembership(*a->m_context->m_pending, a, r->name(), b, false);
        }
    } else if (a->m_toOne.value(r->name()) == b)
        a->m_toOne.remove(r->name());
}

void ManagedObject::willLink(ManagedObject* a, const RelationshipDescription* r, ManagedObject* b)
{
    // Everything linking may change, read before any list is held: a's key,
    // the inverse on b, and the sides of a's and b's previous partners.
    if (!detail::KeyValueObservers::anyActive())
        return;
    const RelationshipDescription* inverse = r->inverseRelationship();
    // For an entry moved from journal J1 to J2 this keeps three values: the entry's journal, the
    // entries of J2 and the entries of J1. The same three are kept whether the edit starts at the
    // entry or at J2.
    detail::KeyValueChangeBatch::willChange(a, r->name());
    if (inverse)
        detail::KeyValueChangeBatch::willChange(b, inverse->name());
    if (!r->isToMany()) {
        if (ManagedObject* old = a->m_toOne.value(r->name()); old && old != b && inverse)
            detail::KeyValueChangeBatch::willChange(old, inverse->name());
    }
    if (inverse && !inverse->isToMany()) {
        if (ManagedObject* previous = b->m_toOne.value(inverse->name()); previous && previous != a)
            detail::KeyValueChangeBatch::willChange(previous, r->name());
    }
}

// Sets a's side first, then brings b's inverse into step, taking both objects away from previous
// partners where a to-one side allows just one. Linking what is already linked changes nothing.
void ManagedObject::link(
    ManagedObject* a, const RelationshipDescription* r, ManagedObject* b, qsizetype index, bool recordChange)
{
    // Objects of a subentity of the destination are accepted. The check comes before the faults
    // are fired, so a refused link loads nothing.
    if (a->m_context != b->m_context || !b->m_entity || !b->m_entity->isKindOfEntity(r->destinationEntity())) {
        qWarning().noquote() << "ignored" << b->m_id.description() << "as" << r->name() << "of" << a->m_id.description()
                             << ": another context or entity";
        return;
    }
    a->fireFault();
    b->fireFault();
    const detail::KeyValueChangeBatch batch;
    // The context is told before either side changes, as are the observers through willLink just
    // after.
    if (recordChange && a->m_context)
        a->m_context->noteWillLink(a, r, b, index);
    if (recordChange)
        willLink(a, r, b);
    bool changed = false;
    if (r->isToMany()) {
        QList<ManagedObject*>& list = a->members(r);
        const qsizetype at = list.indexOf(b);
        // A member already present counts as a change only if an ordered relationship is given
        // another position for it.
        if (at < 0 || (r->isOrdered() && index >= 0 && at != index)) {
            if (at >= 0)
                list.removeAt(at);
            // The index counts in the list after the removal: moving A to 2 in A, B, C leaves B, C
            // and then inserts at the end, giving B, C, A.
            if (index < 0 || index > list.size())
                list.append(b);
            else
                list.insert(index, b);
            changed = true;
            ++a->m_valueChanges;
            // Only a gained member is noted; a move within the list keeps the membership as it
            // was.
            if (at < 0 && a->m_context)
                detail::noteMembership(*a->m_context->m_pending, a, r->name(), b, true);
        }
    } else {
        ManagedObject* old = a->m_toOne.value(r->name());
        if (old != b) {
            // Clears the old partner's inverse too, which overwriting the pointer alone would
            // leave pointing at a.
            if (old)
                unlink(a, r, old, recordChange);
            a->m_toOne.insert(r->name(), b);
            changed = true;
            ++a->m_valueChanges;
        }
    }
    if (const RelationshipDescription* inverse = r->inverseRelationship()) {
        if (inverse->isToMany() && b->isUnloadedToMany(inverse)) {
            // With inverses in step, b gains a exactly when a's side gained b.
            if (changed) {
                // Looked up, not made: most partners were never removed.
                if (auto removed = b->m_unloadedRemoved.find(inverse->name()); removed != b->m_unloadedRemoved.end())
                    removed->remove(a);
                b->m_unloadedAdded[inverse->name()].append(a);
                ++b->m_valueChanges;
                if (recordChange)
                    b->noteChanged();
            }
        } else if (inverse->isToMany()) {
            QList<ManagedObject*>& list = b->members(inverse);
            // With inverses in step, a to-one side that changed to b was not
            // among b's members: a journal's thousands are not searched.
            if (r->isToMany() ? !list.contains(a) : changed) {
                list.append(a);
                changed = true;
                ++b->m_valueChanges;
                if (b->m_context)
                    detail::noteMembership(*b->m_context->m_pending, b, inverse->name(), a, true);
                if (recordChange)
                    b->noteChanged();
            }
        } else {
            // Where b can have one owner only, it is first taken from the previous one. If a1
            // holds b and a2 is linked to it, a1 loses b, b's inverse is emptied, and then b
            // points to a2.
            ManagedObject* previous = b->m_toOne.value(inverse->name());
            if (previous != a) {
                // b leaves its previous owner's side of r.
                if (previous)
                    unlink(previous, r, b, recordChange);
                b->m_toOne.insert(inverse->name(), a);
                changed = true;
                ++b->m_valueChanges;
                if (recordChange)
                    b->noteChanged();
            }
        }
    }
    // Announced last, when both sides agree, and also when only b's side had to change.
    if (changed && recordChange)
        a->noteChanged();
}

// Undoes link on both sides. Objects that are not related are left alone, so a repeated removal
// has no effect.
void ManagedObject::unlink(ManagedObject* a, const RelationshipDescription* r, ManagedObject* b, bool recordChange)
{
    a->fireFault();
    b->fireFault();
    // Testing a to-many side loads a's members; b's inverse can stay unloaded, as detachOneSide
    // then just records the removal.
    const bool related = r->isToMany() ? a->members(r).contains(b) : a->m_toOne.value(r->name()) == b;
    if (!related)
        return;
    const detail::KeyValueChangeBatch batch;
    if (recordChange && a->m_context)
        a->m_context->noteWillUnlink(a, r, b);
    if (recordChange) {
        // Both keys are read before either side is detached, so observers get the old value of
        // each.
        detail::KeyValueChangeBatch::willChange(a, r->name());
        if (const RelationshipDescription* inverse = r->inverseRelationship())
            detail::KeyValueChangeBatch::willChange(b, inverse->name());
    }
    detachOneSide(a, r, b);
    if (recordChange)
        a->noteChanged();
    if (const RelationshipDescription* inverse = r->inverseRelationship()) {
        detachOneSide(b, inverse, a);
        if (recordChange)
            b->noteChanged();
    }
}

// Reads what is there without firing a fault, and gives relationships as object IDs. The entity
// must be set.
QVariant ManagedObject::currentPropertyValue(const QString& key) const
{
    if (m_entity->attributeNamed(key))
        return m_values.value(key);
    const RelationshipDescription* r = m_entity->relationshipNamed(key);
    if (!r)
        return {};
    if (!r->isToMany())
        return idOf(m_toOne.value(key));
    // A to-many side not loaded yet answers with its committed IDs instead of loading.
    if (!m_toMany.contains(key))
        return detail::variantIDs(m_committedToMany.value(key));
    return detail::variantIDs(memberIDs(m_toMany.value(key)));
}

QVariantMap ManagedObject::changedValues() const
{
    QM_CHECK_CONFINED_TO(m_context, "changedValues");
    QVariantMap changes;
    collectChangedValues(&changes);
    return changes;
}

// Takes the committed values along with the current ones, so changedValuesAsOf compares against
// the baseline of that moment even if the object's own baseline has moved since.
ManagedObject::ValuesSnapshot ManagedObject::valuesSnapshot() const
{
    QM_CHECK_CONFINED_TO(m_context, "valuesSnapshot");
    ValuesSnapshot snapshot;
    snapshot.m_values = m_values;
    snapshot.m_toOne = m_toOne;
    snapshot.m_toMany = m_toMany;
    snapshot.m_committed = m_committed;
    snapshot.m_committedToMany = m_committedToMany;
    snapshot.m_inserted = m_inserted;
    snapshot.m_fault = m_fault;
    return snapshot;
}

QVariantMap ManagedObject::changedValuesAsOf(const ValuesSnapshot& snapshot) const
{
    QM_CHECK_CONFINED_TO(m_context, "changedValuesAsOf");
    QVariantMap changes;
    // A snapshot taken of a fault reports no changes. Only the snapshot's flag counts, not whether
    // the object itself is a fault by now.
    if (!snapshot.m_fault)
        collectChangedValues(ValuesView { snapshot.m_values, snapshot.m_toOne, snapshot.m_toMany, snapshot.m_committed,
                                 snapshot.m_committedToMany, snapshot.m_inserted },
            &changes);
    return changes;
}

// Gives the live values the same form as a snapshot, so both go through one comparison.
ManagedObject::ValuesView ManagedObject::ownValues() const
{
    return ValuesView { m_values, m_toOne, m_toMany, m_committed, m_committedToMany, m_inserted };
}

bool ManagedObject::propertyChanged(qsizetype slot) const
{
    return propertyChanged(ownValues(), slot);
}

// An inserted object has no committed state to differ from, so any value that is not null and any
// relationship that is not empty counts as changed. Otherwise the current value is compared with
// the committed one, relationships by ID.
bool ManagedObject::propertyChanged(const ValuesView& state, qsizetype slot) const
{
    const std::shared_ptr<const PropertyKeys>& keys = m_entity->propertyKeys();
    const QList<const AttributeDescription*>& attributes = m_entity->attributes();
    if (slot < attributes.size()) {
        const QVariant& now = state.values.valueRefForSlot(keys, slot);
        return state.inserted ? !isNullValue(now)
                              : !valuesAreIdentical(now, state.committed.valueRefForSlot(keys, slot));
    }
    const RelationshipDescription* r = m_entity->relationships().at(slot - attributes.size());
    if (!r->isToMany()) {
        // Turned into an ID because the committed side of a to-one relationship is compared as an
        // ID, not as a pointer.
        const QVariant now = idOf(state.toOne.valueForSlot(keys, slot));
        return state.inserted ? now.isValid() : now != state.committed.valueForSlot(keys, slot);
    }
    // Members that were never loaded are reported as unchanged, without loading them.
    const auto members = state.toMany.constFind(r->name());
    if (members == state.toMany.constEnd())
        return false;
    return state.inserted ? !members->isEmpty()
                          : !detail::sameMembers(r, memberIDs(*members), state.committedToMany.value(r->name()));
}

// A fault is answered as unchanged without being fired.
bool ManagedObject::collectChangedValues(QVariantMap* changes) const
{
    if (!m_entity || m_fault)
        return false;
    return collectChangedValues(ownValues(), changes);
}

// Used in two ways: with a map it gathers every changed property and its current value, with null
// it only answers whether there is one.
bool ManagedObject::collectChangedValues(const ValuesView& state, QVariantMap* changes) const
{
    if (!m_entity)
        return false;
    const std::shared_ptr<const PropertyKeys>& keys = m_entity->propertyKeys();
    bool changed = false;
    for (qsizetype slot = 0; slot < keys->size(); ++slot) {
        if (!propertyChanged(state, slot))
            continue;
        // Without a map to fill, the first change answers.
        if (!changes)
            return true;
        changed = true;
        changes->insert(keys->at(slot), propertyValueForSlot(state, slot));
    }
    return changed;
}

// Relationships come out as IDs, not object pointers. A to-many side absent from the state gives
// an empty list, but collectChangedValues asks only after propertyChanged found the side there.
QVariant ManagedObject::propertyValueForSlot(const ValuesView& state, qsizetype slot) const
{
    const std::shared_ptr<const PropertyKeys>& keys = m_entity->propertyKeys();
    const qsizetype attributeCount = m_entity->attributes().size();
    if (slot < attributeCount)
        return state.values.valueForSlot(keys, slot);
    const RelationshipDescription* r = m_entity->relationships().at(slot - attributeCount);
    if (!r->isToMany())
        return idOf(state.toOne.valueForSlot(keys, slot));
    return detail::variantIDs(memberIDs(state.toMany.value(r->name())));
}

bool ManagedObject::hasChangedKeyOtherThan(const QStringList& keysToSkip) const
{
    QM_CHECK_CONFINED_TO(m_context, "hasChangedKeyOtherThan");
    if (!m_entity || m_fault)
        return false;
    const std::shared_ptr<const PropertyKeys>& keys = m_entity->propertyKeys();
    for (qsizetype slot = 0; slot < keys->size(); ++slot) {
        // The name is tested first, which spares comparing the values of skipped keys. With title
        // and position changed and position skipped, title makes the answer true.
        if (!keysToSkip.contains(keys->at(slot)) && propertyChanged(slot))
            return true;
    }
    return false;
}

QStringList ManagedObject::changedKeys() const
{
    QM_CHECK_CONFINED_TO(m_context, "changedKeys");
    QStringList changed;
    if (!m_entity || m_fault)
        return changed;
    const std::shared_ptr<const PropertyKeys>& keys = m_entity->propertyKeys();
    for (qsizetype slot = 0; slot < keys->size(); ++slot) {
        if (propertyChanged(slot))
            changed.append(keys->at(slot));
    }
    // Sorted by name, so the result does not depend on the order of slots in the table.
    std::sort(changed.begin(), changed.end());
    return changed;
}

bool ManagedObject::hasChangedValueForKey(const QString& key) const
{
    QM_CHECK_CONFINED_TO(m_context, "hasChangedValueForKey");
    if (!m_entity || m_fault)
        return false;
    const qsizetype slot = slotOfKey(*m_entity->propertyKeys(), key);
    // An unknown key has slot -1 and counts as unchanged.
    return slot >= 0 && propertyChanged(slot);
}

// An empty list of keys asks for all attributes and relationships. Unlike the queries for changes,
// this fires the fault.
QVariantMap ManagedObject::committedValuesForKeys(const QStringList& keys)
{
    QM_CHECK_CONFINED_TO(m_context, "committedValuesForKeys");
    fireFault();
    QVariantMap values;
    if (!m_entity)
        return values;
    QStringList wanted = keys;
    if (wanted.isEmpty()) {
        for (const AttributeDescription* a : m_entity->attributes())
            wanted.append(a->name());
        for (const RelationshipDescription* r : m_entity->relationships())
            wanted.append(r->name());
    }
    for (const QString& key : wanted) {
        // Nothing is committed for an inserted object yet, so each requested key is present with a
        // null value.
        if (m_inserted) {
            values.insert(key, QVariant());
            continue;
        }
        const RelationshipDescription* r = m_entity->relationshipNamed(key);
        if (r && r->isToMany()) {
            // Called for its effect only: loading the relationship fills m_committedToMany, which
            // is read next.
            members(r);
            values.insert(key, detail::variantIDs(m_committedToMany.value(key)));
        } else if (r || m_entity->attributeNamed(key)) {
            // Names that are neither an attribute nor a relationship are left out of the result.
            values.insert(key, m_committed.value(key));
        }
    }
    return values;
}

// Gives a predicate the values it tests. Related objects are returned as subjects rather than IDs,
// so a predicate can ask them for keys in turn; evaluating one may therefore fire faults and load
// members.
SubjectValue ManagedObject::Subject::valueForKey(const QString& key) const
{
    QM_CHECK_CONFINED_TO(m_owner.m_context, "evaluate a predicate on an object");
    ManagedObject& o = m_owner;
    if (!o.m_entity)
        return QVariant();
    o.fireFault();
    const RelationshipDescription* r = o.m_entity->relationshipNamed(key);
    if (!r)
        return o.m_values.value(key);
    if (!r->isToMany()) {
        ManagedObject* target = o.m_toOne.value(key);
        // The cast gives both branches one pointer type; an empty to-one side becomes a null
        // subject.
        return target ? &target->m_subject : static_cast<const PredicateSubject*>(nullptr);
    }
    QList<const PredicateSubject*> subjects;
    for (ManagedObject* m : o.members(r))
        subjects.append(&m->m_subject);
    return subjects;
}

} // namespace platform
