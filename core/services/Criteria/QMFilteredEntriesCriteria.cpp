// Creation, change notification, parent and child criteria, copying,
// equality and hash of an entry list's criteria.

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Criteria/QMFilteredEntriesCriteriaValues.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QStringList>

#include <algorithm>

// Keeps the settings of an entry list in m_values and reaches them by key through the keyOps
// table, which writing by name, copying, equality and hashing all share. A stored change arrives
// at filteredEntriesCriteriaChanged, which posts it and hands the key to each living child; a
// child that follows the key copies the value through its own setter, and so passes it on to its
// own children. m_stateMutex covers context, parent, owned keys and child list, but not the
// values, which belong to the context's queue.
std::shared_ptr<QMFilteredEntriesCriteria> QMFilteredEntriesCriteria::criteriaWithContext(
    platform::ManagedObjectContext* context)
{
    if (!context)
        QMReportProgrammingError(QStringLiteral("Need to provide a context for QMFilteredEntriesCriteria."));
    return std::shared_ptr<QMFilteredEntriesCriteria>(new QMFilteredEntriesCriteria(context));
}

QMFilteredEntriesCriteria::QMFilteredEntriesCriteria(platform::ManagedObjectContext* context)
    : m_values(std::make_unique<Values>())
    , m_context(context)
    , m_ignoredParentCriteriaKeys(setOfAllCriteriaKeys())
{
    // Written straight into the values, not through the setter, so creating a criteria posts
    // nothing.
    m_values->sortAscending = QMPrefs::shared().sortAscending();
}

// Defined here because destroying the unique_ptr needs the full Values type, which the header only
// declares.
QMFilteredEntriesCriteria::~QMFilteredEntriesCriteria() = default;

// ---- State ----

platform::ManagedObjectContext* QMFilteredEntriesCriteria::context() const
{
    std::lock_guard lock(m_stateMutex);
    return m_context;
}

void QMFilteredEntriesCriteria::setContext(platform::ManagedObjectContext* context)
{
    std::lock_guard lock(m_stateMutex);
    m_context = context;
}

std::shared_ptr<QMFilteredEntriesCriteria> QMFilteredEntriesCriteria::parent() const
{
    std::lock_guard lock(m_stateMutex);
    return m_parent;
}

bool QMFilteredEntriesCriteria::isChild() const
{
    return parent() != nullptr;
}

QSet<QString> QMFilteredEntriesCriteria::ignoredParentCriteriaKeys() const
{
    std::lock_guard lock(m_stateMutex);
    return m_ignoredParentCriteriaKeys;
}

// Returns strong pointers, so a caller can walk the list after the lock is released without a
// child vanishing midway. The mutex is not recursive, and a child may ask for its parent's state
// while it is being told of a change.
QList<std::shared_ptr<QMFilteredEntriesCriteria>> QMFilteredEntriesCriteria::children() const
{
    QList<std::shared_ptr<QMFilteredEntriesCriteria>> alive;
    std::lock_guard lock(m_stateMutex);
    for (const std::weak_ptr<QMFilteredEntriesCriteria>& child : m_children) {
        if (std::shared_ptr<QMFilteredEntriesCriteria> strong = child.lock())
            alive.append(std::move(strong));
    }
    return alive;
}

bool QMFilteredEntriesCriteria::parentIsCurrentlyModifiyingProperties() const
{
    return m_parentIsModifying;
}

bool QMFilteredEntriesCriteria::disableNotifications() const
{
    return m_disableNotifications;
}

void QMFilteredEntriesCriteria::setDisableNotifications(bool disable)
{
    m_disableNotifications = disable;
}

// The order of the tests matters: an unknown key is refused even during a parent's change, and
// that change then overrides ownership. A child that owns only tags refuses a direct change of
// starred but takes it from its parent.
bool QMFilteredEntriesCriteria::canChangeCriteriaKey(const QString& key) const
{
    if (!opsForKey(key))
        return false;
    if (m_parentIsModifying)
        return true;
    return ignoredParentCriteriaKeys().contains(key);
}

// A criteria that only selects journals or a sort order gives false, since those keys are not in
// the set.
bool QMFilteredEntriesCriteria::hasCriteriaOtherThenJournals() const
{
    const QSet<QString> filters = setOfAllCriteriaKeysWithoutJournalKey();
    return std::any_of(keyOps().cbegin(), keyOps().cend(),
        [&](const KeyOps& ops) { return filters.contains(ops.key) && ops.inEffect(*m_values); });
}

// ---- Writing by name ----

bool QMFilteredEntriesCriteria::setNilValueForKey(const QString& key)
{
    const KeyOps* ops = opsForKey(key);
    if (!ops) {
        QMLogError("QMFilteredEntriesCriteria has no key named %@.", key);
        return false;
    }
    ops->writeNil(*this);
    return true;
}

bool QMFilteredEntriesCriteria::setValueForKeyFromCriteria(const QString& key, const QMFilteredEntriesCriteria& source)
{
    // An unknown key returns false without a log line, unlike in setNilValueForKey.
    const KeyOps* ops = opsForKey(key);
    if (!ops)
        return false;
    // Read first: the source may be this criteria.
    const Values snapshot = *source.m_values;
    ops->writeFrom(*this, snapshot);
    return true;
}

// ---- Change propagation ----

void QMFilteredEntriesCriteria::postChange(const QString& key)
{
    platform::NotificationCenter::defaultCenter().post(
        QMFilteredEntriesCriteriaChangedNotification, this, { { QMFilteredEntriesCriteriaChangedNameInfoKey, key } });
}

void QMFilteredEntriesCriteria::filteredEntriesCriteriaChanged(const QString& key)
{
    // The switch silences only this object's own notification. Children are still told, and post
    // under their own switch.
    if (!m_disableNotifications)
        postChange(key);
    for (const std::shared_ptr<QMFilteredEntriesCriteria>& child : children())
        child->filteredEntriesParentCriteriaChangedCriteriaKey(*this, key);
}

void QMFilteredEntriesCriteria::filteredEntriesParentCriteriaChangedCriteriaKey(
    const QMFilteredEntriesCriteria& parent, const QString& key)
{
    // An owned key ends the matter here, so grandchildren below this child do not hear of the
    // parent's change either.
    if (ignoredParentCriteriaKeys().contains(key))
        return;
    // While the flag is up, canChangeCriteriaKey lets the setter store a key this child does not
    // own; without it the copy would be refused. The earlier value is restored, not plain false,
    // so that a nested call does not lower the flag for the outer one.
    const bool wasModifying = m_parentIsModifying;
    m_parentIsModifying = true;
    setValueForKeyFromCriteria(key, parent);
    m_parentIsModifying = wasModifying;
}

// ---- Children ----

std::shared_ptr<QMFilteredEntriesCriteria> QMFilteredEntriesCriteria::makeChild(
    QSet<QString> ownedKeys, const char* operation)
{
    // For sets, contains is a subset test, so one unknown name is enough to enter the branch. The
    // names are sorted because a QSet has no fixed order, and the intersection then keeps only the
    // real keys.
    if (!setOfAllCriteriaKeys().contains(ownedKeys)) {
        QStringList given(ownedKeys.cbegin(), ownedKeys.cend());
        given.sort();
        QMLogWarn("Not every property (%@) passed into (%s) is valid (%@)", given.join(QStringLiteral(", ")), operation,
            allCriteriaKeys().join(QStringLiteral(", ")));
        ownedKeys.intersect(setOfAllCriteriaKeys());
    }
    // The copy starts as a root that owns every key, which is what lets its values be written.
    // Parent and narrower ownership are set only afterwards.
    std::shared_ptr<QMFilteredEntriesCriteria> child = copy();
    {
        // This lock ends with the block, before addChild takes the parent's mutex, so the two are
        // not held together.
        std::lock_guard lock(child->m_stateMutex);
        // shared_from_this requires that a shared pointer already owns this object; the protected
        // constructor and the factories see to that.
        child->m_parent = shared_from_this();
        child->m_ignoredParentCriteriaKeys = std::move(ownedKeys);
    }
    addChild(child);
    return child;
}

std::shared_ptr<QMFilteredEntriesCriteria> QMFilteredEntriesCriteria::childCriteriaByIgnoringKeySet(
    const QSet<QString>& ownedKeys)
{
    return makeChild(ownedKeys, "childCriteriaByIgnoringKeySet");
}

std::shared_ptr<QMFilteredEntriesCriteria> QMFilteredEntriesCriteria::childCriteriaByIgnoringKeyArray(
    const QStringList& ownedKeys)
{
    // Turning the list into a set makes repeated names harmless.
    return makeChild(QSet<QString>(ownedKeys.cbegin(), ownedKeys.cend()), "childCriteriaByIgnoringKeyArray");
}

std::shared_ptr<QMFilteredEntriesCriteria> QMFilteredEntriesCriteria::childCriteriaByIgnoringAllExceptKeySet(
    const QSet<QString>& followedKeys)
{
    // Owned keys are all keys minus the followed ones: following only tags leaves 35 of the 36
    // owned. The table is copied first because subtract changes the set in place. An unknown
    // followed name removes nothing, so it causes no warning in makeChild.
    return makeChild(
        QSet<QString>(setOfAllCriteriaKeys()).subtract(followedKeys), "childCriteriaByIgnoringAllExceptKeySet");
}

std::shared_ptr<QMFilteredEntriesCriteria> QMFilteredEntriesCriteria::childCriteriaByIgnoringAllExceptKeyArray(
    const QStringList& followedKeys)
{
    return makeChild(
        QSet<QString>(setOfAllCriteriaKeys()).subtract(QSet<QString>(followedKeys.cbegin(), followedKeys.cend())),
        "childCriteriaByIgnoringAllExceptKeyArray");
}

void QMFilteredEntriesCriteria::addChild(const std::shared_ptr<QMFilteredEntriesCriteria>& child)
{
    if (!child)
        return;
    std::lock_guard lock(m_stateMutex);
    // Released children leave empty pointers behind; drop them here.
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                         [](const std::weak_ptr<QMFilteredEntriesCriteria>& c) { return c.expired(); }),
        m_children.end());
    // The list is not searched for an earlier entry, so add a child once; the child factories have
    // already done it for theirs.
    m_children.append(child);
}

// ---- Copying, equality, hash ----

std::shared_ptr<QMFilteredEntriesCriteria> QMFilteredEntriesCriteria::copy() const
{
    platform::ManagedObjectContext* ownContext = context();
    std::shared_ptr<QMFilteredEntriesCriteria> result(new QMFilteredEntriesCriteria(ownContext));
    // The writes below go through setters that would each announce a change. The switch stays on
    // until the last one, the detached region, has been stored.
    result->setDisableNotifications(true);
    const Values snapshot = *m_values;
    // Journals first: the adjustments their setter makes must not survive.
    for (const KeyOps& ops : keyOps())
        ops.writeFrom(*result, snapshot);
    // A saved place is shared; any other location, and a named region,
    // become detached copies that no list change can alter behind the copy.
    if (QMLocation* place = snapshot.location.get(); place && place->userLabel().isNull())
        result->setLocation(detachedCopy(*place));
    // Replaces the shared region that the loop has just written; unlike a place, a region is
    // detached in every case.
    if (QMNamedRegion* namedRegion = snapshot.namedRegion.get())
        result->setNamedRegion(detachedCopy(*namedRegion));
    result->setContext(ownContext);
    result->setDisableNotifications(false);
    return result;
}

bool QMFilteredEntriesCriteria::isEqual(const QMFilteredEntriesCriteria& other) const
{
    if (this == &other)
        return true;
    // Stops at the first key that differs. Each key's own comparison decides what counts as the
    // same.
    return std::all_of(
        keyOps().cbegin(), keyOps().cend(), [&](const KeyOps& ops) { return ops.same(*m_values, *other.m_values); });
}

// Each step multiplies before adding, so position counts: key hashes 5 and 7 give (1 * 331 + 5) *
// 331 + 7 = 111223, while 7 and 5 give 111883. Overflow simply wraps, as the type is unsigned. The
// result changes with any value that changes its key's hash, so a criteria must not be modified
// while a hashed container uses it as a key.
quint64 QMFilteredEntriesCriteria::hash() const
{
    quint64 result = 1;
    for (const KeyOps& ops : keyOps())
        result = result * 331 + ops.hash(*m_values);
    return result;
}
