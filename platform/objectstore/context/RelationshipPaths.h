#pragma once
// The relationships a predicate or a sort key follows from the objects it
// is evaluated on, so a fetch over unsaved changes knows which objects'
// answers can differ from what the store holds: "journal.name" follows
// [journal]; "ANY tags.name" follows [tags]; SUBQUERY(tags, $t,
// $t.journal.name == ...) follows [tags] and [tags, journal].

#include "platform/objectstore/predicate/Predicate.h"

#include <QList>
#include <QStringList>

namespace platform {

class EntityDescription;
class RelationshipDescription;

using RelationshipChain = QList<const RelationshipDescription*>;

// Every non-empty chain `predicate` follows from objects of `entity`.
// Components that are no property of the entity reached end a chain.
QList<RelationshipChain> relationshipChains(const Predicate& predicate, const EntityDescription* entity);
// The chain of one key path ("journal.owner.name" follows [journal, owner]).
RelationshipChain relationshipChain(const QStringList& components, const EntityDescription* entity);

} // namespace platform
