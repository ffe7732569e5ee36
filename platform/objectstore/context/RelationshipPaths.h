#pragma once
// The relationships a predicate or a sort key follows from the objects it
// is evaluated on, so a fetch over unsaved changes knows which objects'
// answers can differ from what the store holds: "journal.name" follows
// [journal]; "ANY tags.name" follows [tags]; SUBQUERY(tags, $t,
// $t.journal.name == ...) follows [tags] and [tags, journal].

#include "platform_objectstore_export.h"
#include "platform/objectstore/predicate/Predicate.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace platform {

class EntityDescription;
class ManagedObject;
class RelationshipDescription;

using RelationshipChain = QList<const RelationshipDescription*>;

// A chain and the keys read on the objects at its end: "journal.name"
// reads name on what [journal] reaches; "journal == $j" and "tags.@count"
// read no key there (membership is the evaluated object's own key).
struct RelationshipRead {
    RelationshipChain chain;
    QSet<QString> keysAtEnd;
};

// Every non-empty chain `predicate` follows from objects of `entity`.
// Components that are no property of the entity reached end a chain.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QList<RelationshipChain> relationshipChains(
    const Predicate& predicate, const EntityDescription* entity);
// The chain of one key path ("journal.owner.name" follows [journal, owner]).
PLATFORM_OBJECTSTORE_TESTING_EXPORT RelationshipChain relationshipChain(
    const QStringList& components, const EntityDescription* entity);
// The chains of a fetch: its predicate's and those of `keyPaths` (sort
// keys, a section key path), each once.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QList<RelationshipChain> relationshipChains(
    const std::optional<Predicate>& predicate, const QStringList& keyPaths, const EntityDescription* entity);

// The chains of a fetch with the keys read at their ends, each chain once.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QList<RelationshipRead> relationshipReads(
    const std::optional<Predicate>& predicate, const QStringList& keyPaths, const EntityDescription* entity);

// The objects that reach one of `changed` through `chains`: their values
// along a chain can differ from before although they themselves are
// unchanged (a journal rename changes "journal.name" of its entries).
// Walks each chain back from the changed objects along the inverse
// relationships; nullopt when a chain has no inverse to walk.
PLATFORM_OBJECTSTORE_TESTING_EXPORT std::optional<QSet<ManagedObject*>> objectsReaching(
    const QList<RelationshipChain>& chains, const QList<ManagedObject*>& changed);

// The same walk, started only where a change can alter what is read: from
// an updated object only where it sits on a chain whose key read there
// changed (the chain's next relationship, or a key read at its end), so a
// journal that merely gained entries starts no walk for "journal.name".
// An inserted object starts none: whatever reaches it changed its own
// relationship to it, and that object is the walk's start (or, at the
// chain's start, checked itself). A deleted object always starts one.
PLATFORM_OBJECTSTORE_TESTING_EXPORT std::optional<QSet<ManagedObject*>> objectsReachingChangedReads(
    const QList<RelationshipRead>& reads, const QList<ManagedObject*>& changed);

} // namespace platform
