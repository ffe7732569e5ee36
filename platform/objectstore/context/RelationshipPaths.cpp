// The relationship paths a predicate or sort key follows from its evaluated objects.
#include "platform/objectstore/context/RelationshipPaths.h"

#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/model/RelationshipDescription.h"
#include "platform/objectstore/value/ValueIdentity.h"

#include <QHash>

#include <functional>

namespace platform {

namespace {

// The entity a chain from `root` ends at.
const EntityDescription* endOf(const RelationshipChain& chain, const EntityDescription* root)
{
    return chain.isEmpty() ? root : chain.last()->destinationEntity();
}

// `chain` followed along `components`; `rest` receives the components
// after the last relationship (what is read on the objects reached).
RelationshipChain extended(
    RelationshipChain chain, const QStringList& components, const EntityDescription* root, QStringList* rest = nullptr)
{
    // A chain that already has links continues from its last destination, not from the root. With
    // [tags] and the components journal, name, the lookup starts at the entity tags leads to and
    // gives [tags, journal], with name as the rest.
    const EntityDescription* entity = endOf(chain, root);
    qsizetype used = 0;
    for (const QString& component : components) {
        const RelationshipDescription* r = entity ? entity->relationshipNamed(component) : nullptr;
        if (!r)
            break; // an attribute, @count or an unknown key ends the chain
        chain.append(r);
        entity = r->destinationEntity();
        ++used;
    }
    if (rest)
        *rest = components.mid(used);
    return chain;
}

// Reads are kept unique by chain; a chain seen again adds its keys.
void noteRead(QList<RelationshipRead>& reads, const RelationshipChain& chain, const QStringList& keys)
{
    // A key read on the evaluated object itself crosses no relationship, so there is nothing to
    // walk back over and no read is kept.
    if (chain.isEmpty())
        return;
    for (RelationshipRead& read : reads) {
        if (read.chain == chain) {
            for (const QString& key : keys)
                read.keysAtEnd.insert(key);
            return;
        }
    }
    reads.append({ chain, QSet<QString>(keys.begin(), keys.end()) });
}

// Walks a predicate tree and gathers the reads of its key paths. Visiting an expression also
// returns the chain it ends on, so an enclosing key path or subquery can continue from there. For
// SUBQUERY(tags, $t, $t.journal.name == ...), the collection notes [tags], $t is bound to that
// chain, and the inner path notes [tags, journal] with the key name.
class ChainCollector {
public:
    explicit ChainCollector(const EntityDescription* root)
        : m_root(root)
    {
    }

    void visit(const Predicate& predicate)
    {
        switch (predicate.predicateType()) {
        case PredicateType::And:
        case PredicateType::Or:
        case PredicateType::Not:
            for (const Predicate& p : predicate.subpredicates())
                visit(p);
            break;
        case PredicateType::Comparison:
            visit(predicate.leftExpression());
            visit(predicate.rightExpression());
            break;
        case PredicateType::True:
        case PredicateType::False:
            break;
        }
    }

    QList<RelationshipRead> reads;

private:
    // The chain `expression` ends on; empty when it is no object path.
    RelationshipChain visit(const Expression& expression)
    {
        switch (expression.expressionType()) {
        case ExpressionType::EvaluatedObject:
            return {};
        case ExpressionType::Variable:
            return m_bound.value(expression.variable());
        case ExpressionType::KeyPath: {
            const Expression base = expression.operand();
            const bool fromSelf = base.expressionType() == ExpressionType::EvaluatedObject;
            const bool fromBound
                = base.expressionType() == ExpressionType::Variable && m_bound.contains(base.variable());
            // An empty chain can mean the evaluated object or no object path at all, so the base's
            // type is tested here instead of the chain it would return.
            if (!fromSelf && !fromBound)
                return {};
            QStringList rest;
            const RelationshipChain chain = extended(visit(base), expression.keyPathComponents(), m_root, &rest);
            // Every component after the chain counts as read: more than
            // needed at worst (a name after @sum, say), never fewer.
            noteRead(reads, chain, rest);
            return chain;
        }
        case ExpressionType::Subquery: {
            // The collection is visited before the variable is bound, so a use of the same name
            // inside it still refers to the outer binding.
            const RelationshipChain collection = visit(expression.operand());
            const auto saved = m_bound.constFind(expression.variable());
            const bool hadBinding = saved != m_bound.constEnd();
            // Copied before the insert below, which can invalidate the iterator and would
            // overwrite the value it points at. The copy restores the outer binding when a nested
            // subquery reuses a variable name.
            const RelationshipChain previous = hadBinding ? *saved : RelationshipChain();
            m_bound.insert(expression.variable(), collection);
            visit(expression.predicate());
            if (hadBinding)
                m_bound.insert(expression.variable(), previous);
            else
                m_bound.remove(expression.variable());
            return collection;
        }
        case ExpressionType::Count:
            return visit(expression.operand());
        case ExpressionType::ConstantValue:
            return {};
        }
        return {};
    }

    const EntityDescription* m_root;
    QHash<QString, RelationshipChain> m_bound;
};

// Keeps the order of the reads, so a chain's index is also the index of its read.
// objectsReachingChangedReads depends on this.
QList<RelationshipChain> chainsOf(const QList<RelationshipRead>& reads)
{
    QList<RelationshipChain> chains;
    chains.reserve(reads.size());
    for (const RelationshipRead& read : reads)
        chains.append(read.chain);
    return chains;
}

} // namespace

QList<RelationshipChain> relationshipChains(const Predicate& predicate, const EntityDescription* entity)
{
    ChainCollector collector(entity);
    collector.visit(predicate);
    return chainsOf(collector.reads);
}

RelationshipChain relationshipChain(const QStringList& components, const EntityDescription* entity)
{
    return extended({}, components, entity);
}

// Predicate and key paths feed one list, so a chain they share is merged by noteRead. A predicate
// on journal.name with a sort key journal.date gives a single read of [journal] with the keys name
// and date.
QList<RelationshipRead> relationshipReads(
    const std::optional<Predicate>& predicate, const QStringList& keyPaths, const EntityDescription* entity)
{
    ChainCollector collector(entity);
    if (predicate)
        collector.visit(*predicate);
    QList<RelationshipRead> reads = std::move(collector.reads);
    for (const QString& keyPath : keyPaths) {
        QStringList rest;
        const RelationshipChain chain = extended({}, keyPath.split(QLatin1Char('.')), entity, &rest);
        noteRead(reads, chain, rest);
    }
    return reads;
}

QList<RelationshipChain> relationshipChains(
    const std::optional<Predicate>& predicate, const QStringList& keyPaths, const EntityDescription* entity)
{
    return chainsOf(relationshipReads(predicate, keyPaths, entity));
}

namespace {

// Whether `o` starts a walk back from `depth` along chains[chainIndex].
using WalkStart = std::function<bool(ManagedObject* o, qsizetype chainIndex, qsizetype depth)>;

// Tries the changed objects at each depth of each chain, where depth is the number of
// relationships followed to get there. For [tags, journal], depth 2 takes changed journals back to
// their tags and on to the owners of those tags, while depth 1 starts at changed tags. Depth 0 is
// left out, since an object there is itself an evaluated one.
std::optional<QSet<ManagedObject*>> walkBack(
    const QList<RelationshipChain>& chains, const QList<ManagedObject*>& changed, const WalkStart& starts)
{
    QSet<ManagedObject*> reached;
    for (qsizetype index = 0; index < chains.size(); ++index) {
        const RelationshipChain& chain = chains.at(index);
        for (qsizetype depth = chain.size(); depth >= 1; --depth) {
            const EntityDescription* target = chain.at(depth - 1)->destinationEntity();
            QSet<ManagedObject*> current;
            for (ManagedObject* o : changed) {
                if (o->entity() && target && o->entity()->isKindOfEntity(target) && starts(o, index, depth))
                    current.insert(o);
            }
            // Each step crosses one relationship backwards, from the objects at depth step + 1 to
            // those at depth step, so after step 0 the set holds objects at the chain's start. An
            // empty set ends the walk early, which means a missing inverse matters only when there
            // are objects to take across it.
            for (qsizetype step = depth - 1; step >= 0 && !current.isEmpty(); --step) {
                const RelationshipDescription* inverse = chain.at(step)->inverseRelationship();
                // Gives up the whole result, including what other chains already reached, because
                // a partial set would look complete to the caller.
                if (!inverse)
                    return std::nullopt;
                // A set, so that a source reached through several objects is walked from once in
                // the next step.
                QSet<ManagedObject*> previous;
                for (ManagedObject* o : std::as_const(current)) {
                    if (inverse->isToMany()) {
                        for (ManagedObject* source : o->objectsForKey(inverse->name()))
                            previous.insert(source);
                    } else if (ManagedObject* source = o->objectForKey(inverse->name())) {
                        previous.insert(source);
                    }
                }
                current = std::move(previous);
            }
            reached.unite(current);
        }
    }
    return reached;
}

// Whether one of `keys` of an updated object differs from its saved value.
// A to-many key counts as changed: comparing its members would cost what
// the walk it spares costs.
bool changedAnyOf(ManagedObject* o, const QSet<QString>& keys)
{
    // Used without a null check: walkBack asks whether to start only for objects that have an
    // entity.
    const EntityDescription* entity = o->entity();
    for (const QString& key : keys) {
        const RelationshipDescription* r = entity->relationshipNamed(key);
        if (r && r->isToMany())
            return true;
        if (!r && !entity->attributeNamed(key))
            continue; // no property: nothing to change
        const QVariant saved = o->committedValuesForKeys({ key }).value(key);
        if (r) {
            const ManagedObject* now = o->objectForKey(key);
            // The saved side of a to-one is compared as an object ID, so the current object is
            // reduced to its ID and no object becomes an invalid QVariant.
            if ((now ? QVariant::fromValue(now->objectID()) : QVariant()) != saved)
                return true;
        } else if (!valuesAreIdentical(o->primitiveValueForKey(key), saved)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<QSet<ManagedObject*>> objectsReaching(
    const QList<RelationshipChain>& chains, const QList<ManagedObject*>& changed)
{
    // Accepts each candidate, so a changed object of a fitting entity starts a walk whatever was
    // changed on it.
    return walkBack(chains, changed, [](ManagedObject*, qsizetype, qsizetype) { return true; });
}

std::optional<QSet<ManagedObject*>> objectsReachingChangedReads(
    const QList<RelationshipRead>& reads, const QList<ManagedObject*>& changed)
{
    return walkBack(chainsOf(reads), changed, [&](ManagedObject* o, qsizetype index, qsizetype depth) {
        // Tested before insertion, so an object that reports both states starts a walk.
        if (o->isDeleted())
            return true;
        if (o->isInserted())
            return false;
        const RelationshipRead& read = reads.at(index);
        // Short of the chain's end, what is read on the object is the next relationship, which
        // chain.at(depth) names. On [tags, journal], a tag at depth 1 is checked for a changed
        // journal.
        if (depth < read.chain.size())
            return changedAnyOf(o, { read.chain.at(depth)->name() });
        // With no keys at the end, as for "journal == $j", nothing counts as changed and no walk
        // starts. For "tags.@count" the key is @count, which is no property and is skipped with
        // the same outcome.
        return changedAnyOf(o, read.keysAtEnd);
    });
}

} // namespace platform
