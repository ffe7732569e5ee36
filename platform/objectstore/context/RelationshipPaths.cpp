#include "platform/objectstore/context/RelationshipPaths.h"

#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/model/RelationshipDescription.h"

#include <QHash>

namespace platform {

namespace {

// The entity a chain from `root` ends at.
const EntityDescription* endOf(const RelationshipChain& chain, const EntityDescription* root)
{
    return chain.isEmpty() ? root : chain.last()->destinationEntity();
}

RelationshipChain extended(RelationshipChain chain, const QStringList& components, const EntityDescription* root)
{
    const EntityDescription* entity = endOf(chain, root);
    for (const QString& component : components) {
        const RelationshipDescription* r = entity ? entity->relationshipNamed(component) : nullptr;
        if (!r)
            break; // an attribute, @count or an unknown key ends the chain
        chain.append(r);
        entity = r->destinationEntity();
    }
    return chain;
}

class ChainCollector {
public:
    explicit ChainCollector(const EntityDescription* root) : m_root(root) {}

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

    QList<RelationshipChain> chains;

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
            const bool fromBound = base.expressionType() == ExpressionType::Variable && m_bound.contains(base.variable());
            if (!fromSelf && !fromBound)
                return {};
            const RelationshipChain chain = extended(visit(base), expression.keyPathComponents(), m_root);
            note(chain);
            return chain;
        }
        case ExpressionType::Subquery: {
            const RelationshipChain collection = visit(expression.operand());
            const auto saved = m_bound.constFind(expression.variable());
            const bool hadBinding = saved != m_bound.constEnd();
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

    void note(const RelationshipChain& chain)
    {
        if (!chain.isEmpty() && !chains.contains(chain))
            chains.append(chain);
    }

    const EntityDescription* m_root;
    QHash<QString, RelationshipChain> m_bound;
};

} // namespace

QList<RelationshipChain> relationshipChains(const Predicate& predicate, const EntityDescription* entity)
{
    ChainCollector collector(entity);
    collector.visit(predicate);
    return collector.chains;
}

RelationshipChain relationshipChain(const QStringList& components, const EntityDescription* entity)
{
    return extended({}, components, entity);
}

QList<RelationshipChain> relationshipChains(const std::optional<Predicate>& predicate, const QStringList& keyPaths,
                                            const EntityDescription* entity)
{
    QList<RelationshipChain> chains;
    if (predicate)
        chains = relationshipChains(*predicate, entity);
    for (const QString& keyPath : keyPaths) {
        const RelationshipChain chain = relationshipChain(keyPath.split(QLatin1Char('.')), entity);
        if (!chain.isEmpty() && !chains.contains(chain))
            chains.append(chain);
    }
    return chains;
}

std::optional<QSet<ManagedObject*>> objectsReaching(const QList<RelationshipChain>& chains,
                                                    const QList<ManagedObject*>& changed)
{
    QSet<ManagedObject*> reached;
    for (const RelationshipChain& chain : chains) {
        for (qsizetype depth = chain.size(); depth >= 1; --depth) {
            const EntityDescription* target = chain.at(depth - 1)->destinationEntity();
            QSet<ManagedObject*> current;
            for (ManagedObject* o : changed) {
                if (o->entity() && target && o->entity()->isKindOfEntity(target))
                    current.insert(o);
            }
            for (qsizetype step = depth - 1; step >= 0 && !current.isEmpty(); --step) {
                const RelationshipDescription* inverse = chain.at(step)->inverseRelationship();
                if (!inverse)
                    return std::nullopt;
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

} // namespace platform
