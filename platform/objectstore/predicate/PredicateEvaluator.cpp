// Evaluating a predicate on one object in memory, with the same answers the SQL compiler's queries
// give.
#include "platform/objectstore/predicate/PredicateEvaluator.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/model/ValueTransformer.h"
#include "platform/objectstore/predicate/KeyPathSteps.h"
#include "platform/objectstore/predicate/PredicateNodes.h"
#include "platform/objectstore/value/ComparisonRules.h"
#include "platform/objectstore/value/TextFolding.h"
#include "platform/objectstore/value/Values.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace platform {

namespace {

// One operand value: an attribute value or an object (null object = a
// missing to-one).
struct Item {
    bool isObject = false;
    QVariant value;
    // Borrowed, like the two description pointers below: an item owns nothing it points to, so the
    // subjects must outlive the evaluation.
    const PredicateSubject* object = nullptr;
    // The declared entity of an object item (null when unknown).
    const EntityDescription* entity = nullptr;
    // The attribute a value came from (null for constants).
    const AttributeDescription* attribute = nullptr;
    // A null reached through a missing to-one: the rest of the path is null too.
    bool missing = false;
};

// The result of evaluating one side of a comparison. A scalar has exactly one item, even for null;
// a collection may have none; an invalid operand has no items and makes the comparison using it
// false.
struct EvaluatedOperand {
    bool isCollection = false;
    bool invalid = false;
    QList<Item> items;

    static EvaluatedOperand scalar(Item item) { return EvaluatedOperand { false, false, { std::move(item) } }; }
    static EvaluatedOperand failed() { return EvaluatedOperand { false, true, {} }; }
};

// A null that keeps its attribute still tells compare() how to convert a constant on the other
// side.
Item nullValue(const AttributeDescription* attribute = nullptr)
{
    Item item;
    item.attribute = attribute;
    return item;
}

// Whether walking `components` from `entity` passes a to-many relationship.
bool pathHasToMany(const EntityDescription* entity, const QStringList& components, qsizetype from)
{
    // An unknown key or entity ends the walk with false. For "journal.tags.name" the walk passes
    // the to-one "journal", meets the to-many "tags" and returns true without looking at "name".
    for (qsizetype i = from; entity && i < components.size(); ++i) {
        const RelationshipDescription* r = entity->relationshipNamed(components[i]);
        if (!r)
            return false;
        if (r->isToMany())
            return true;
        entity = r->destinationEntity();
    }
    return false;
}

// Whether components[i] is the text-length step: "length" ending a path
// right after a string attribute.
bool isLengthStep(const EntityDescription* entity, const QStringList& components, qsizetype i)
{
    if (i == 0 || i + 1 != components.size() || components[i] != kTextLengthKey)
        return false;
    // Stops at the entity owning the attribute before "length". For "journal.title.length" with i
    // = 2, only "journal" is followed, and "title" is then looked up on its destination.
    for (qsizetype j = 0; entity && j + 1 < i; ++j) {
        const RelationshipDescription* r = entity->relationshipNamed(components[j]);
        entity = r ? r->destinationEntity() : nullptr;
    }
    const AttributeDescription* attribute = entity ? entity->attributeNamed(components[i - 1]) : nullptr;
    return attribute && attribute->attributeType() == AttributeType::String;
}

// The bytes a transformable attribute stores for `value`; with `members`, a
// collection of them (the right side of IN).
QVariant storedForm(const QVariant& value, const AttributeDescription* attribute, bool members = false)
{
    // Null is passed through untransformed, so it stays null on either side of the comparison.
    if (!attribute || attribute->attributeType() != AttributeType::Transformable || !value.isValid())
        return value;
    if (members) {
        // A right side that is no collection goes on unchanged, leaving the comparison rules to
        // judge it as it was given.
        if (valueKind(normalizedValue(value)) != ValueKind::Collection)
            return value;
        QVariantList transformed;
        // The inner call leaves `members` off, so each member is transformed as a single value
        // even if it is itself a list.
        for (const QVariant& m : value.toList())
            transformed.append(storedForm(m, attribute));
        return transformed;
    }
    const auto transformer = ValueTransformer::valueTransformerForName(attribute->valueTransformerName());
    if (!transformer)
        return value;
    // When the transformer is unknown or fails, the untransformed value is compared instead.
    const QMResult<QByteArray> bytes = transformer->transformedValue(value);
    return bytes ? QVariant(*bytes) : value;
}

} // namespace

// The textual members of one IN comparison's constant collection, folded
// with the comparison's options; a member of another kind can never equal a
// text or URL.
struct PreparedPredicate::MemberTexts {
    // Tells a constant that is no collection from one that has no textual members: both leave the
    // two sets empty.
    bool collection = false;
    QSet<QString> strings;
    QSet<QString> urls;

    MemberTexts(const QVariant& constant, ComparisonOptions options)
    {
        const QVariant members = normalizedValue(constant);
        collection = valueKind(members) == ValueKind::Collection;
        if (!collection)
            return;
        for (const QVariant& member : members.toList()) {
            const ValueKind kind = valueKind(member);
            // Strings and URLs go into separate sets, so a string never matches a URL of the same
            // spelling. Folding happens here once per member; a look-up must fold the left value
            // with the same options to find it.
            if (kind == ValueKind::String)
                strings.insert(foldText(textOfValue(member), options));
            else if (kind == ValueKind::URL)
                urls.insert(foldText(textOfValue(member), options));
        }
    }
};

namespace {

// Whether an attribute's value (not a transformable one's) is among the
// members, when a look-up can tell: texts and URLs.
std::optional<bool> memberVerdict(
    const PreparedPredicate::MemberTexts& members, ComparisonOptions options, const QVariant& attributeValue)
{
    // IN without a collection holds for no value, so this is a definite answer and not a case for
    // the full comparison.
    if (!members.collection)
        return false;
    const QVariant value = normalizedValue(attributeValue);
    switch (valueKind(value)) {
    case ValueKind::String:
        return members.strings.contains(foldText(textOfValue(value), options));
    case ValueKind::URL:
        return members.urls.contains(foldText(textOfValue(value), options));
    default:
        // Members of other kinds were not kept in the sets, so the caller has to compare the value
        // with the whole collection.
        return std::nullopt;
    }
}

// The prepared members of IN comparison `p` against constant `constant`.
const PreparedPredicate::MemberTexts& preparedMembers(
    QHash<const void*, PreparedPredicate::MemberTexts>& table, const Predicate& p, const QVariant& constant)
{
    // Copies of a predicate share their node, so the node's address finds the same entry on the
    // next object. The key is usable only while the node is alive, which the PreparedPredicate
    // owning the table ensures by holding the predicate.
    const void* node = &PredicateNode::of(p);
    auto it = table.find(node);
    if (it == table.end())
        it = table.insert(node, PreparedPredicate::MemberTexts(constant, p.options()));
    return it.value();
}

// Walks a predicate tree for one root object. evaluate() handles the logic and passes comparisons
// to comparison(), which gets both sides from operand(); a subquery among them calls evaluate()
// again with its variable bound in m_bound. Without a member table, IN is compared in full.
class Evaluator {
public:
    using MemberTable = QHash<const void*, PreparedPredicate::MemberTexts>;

    explicit Evaluator(const PredicateSubject& root, MemberTable* members = nullptr)
        : m_root(root)
        , m_members(members)
    {
    }

    bool evaluate(const Predicate& p)
    {
        switch (p.predicateType()) {
        case PredicateType::True:
            return true;
        case PredicateType::False:
            return false;
        case PredicateType::And:
            // Stops at the first false term, so later terms are not walked; with no terms the loop
            // falls through to true. Or mirrors this with the values swapped.
            for (const Predicate& sub : p.subpredicates()) {
                if (!evaluate(sub))
                    return false;
            }
            return true;
        case PredicateType::Or:
            for (const Predicate& sub : p.subpredicates()) {
                if (evaluate(sub))
                    return true;
            }
            return false;
        case PredicateType::Not:
            // A comparison with an invalid operand is plain false, so its negation is true: there
            // is no third "unknown" result. value(0) gives a default predicate, which is
            // TRUEPREDICATE, if the list is empty.
            return !evaluate(p.subpredicates().value(0));
        case PredicateType::Comparison:
            return comparison(p);
        }
        return false;
    }

private:
    bool comparison(const Predicate& p)
    {
        const EvaluatedOperand left = operand(p.leftExpression());
        const EvaluatedOperand right = operand(p.rightExpression());
        // The right side must be a single value. The constant collection of an IN passes, because
        // it is one item whose value is a list.
        if (left.invalid || right.invalid || right.isCollection || right.items.size() != 1)
            return false;
        const Item& r = right.items.first();
        // Must come after both operands are evaluated: a subquery in them can add entries to the
        // table, and an insertion may move the entry this pointer refers to. Nothing below inserts
        // while the pointer is in use.
        const PreparedPredicate::MemberTexts* members = membersOf(p, r);
        auto holds = [&](const Item& l) {
            // The look-up settles texts and URLs; when it cannot tell, the item goes through the
            // full comparison.
            if (members) {
                if (const std::optional<bool> found = isMember(*members, p.options(), l))
                    return *found;
            }
            return compare(p.predicateOperatorType(), p.options(), l, r);
        };
        switch (p.comparisonModifier()) {
        // A collection is refused here even when it holds exactly one item, so the answer does not
        // depend on how many objects happen to be related.
        case ComparisonModifier::Direct:
            if (left.isCollection || left.items.size() != 1)
                return false;
            return holds(left.items.first());
        case ComparisonModifier::Any:
            // A scalar left side is accepted too and tested as a list of one. For a collection
            // with the names "travel" and "work", ANY BEGINSWITH "tr" stops at the first item and
            // holds, while ALL fails at the second.
            return std::any_of(left.items.begin(), left.items.end(), holds);
        case ComparisonModifier::All:
            return std::all_of(left.items.begin(), left.items.end(), holds);
        case ComparisonModifier::None:
            return std::none_of(left.items.begin(), left.items.end(), holds);
        }
        return false;
    }

    // The prepared members of an IN comparison with a constant collection.
    const PreparedPredicate::MemberTexts* membersOf(const Predicate& p, const Item& r)
    {
        // Only a constant is the same for every object asked about; members taken from a key path
        // or variable could differ from object to object and must not be kept.
        if (!m_members || p.predicateOperatorType() != PredicateOperatorType::In
            || p.rightExpression().expressionType() != ExpressionType::ConstantValue || r.isObject || r.attribute)
            return nullptr;
        return &preparedMembers(*m_members, p, r.value);
    }

    // Whether a left value is among the members, when a look-up can tell:
    // texts and URLs, not an object or a transformable attribute's value
    // (whose members compare by their stored bytes).
    static std::optional<bool> isMember(
        const PreparedPredicate::MemberTexts& members, ComparisonOptions options, const Item& l)
    {
        if (l.isObject || (l.attribute && l.attribute->attributeType() == AttributeType::Transformable))
            return std::nullopt;
        return memberVerdict(members, options, l.value);
    }

    // Objects are compared through their object IDs, and a missing to-one becomes a null value.
    static QVariant valueOf(const Item& item)
    {
        if (!item.isObject)
            return item.value;
        return item.object ? QVariant::fromValue(item.object->objectID()) : QVariant();
    }

    static bool compare(PredicateOperatorType op, ComparisonOptions options, const Item& l, const Item& r)
    {
        QVariant lv = valueOf(l);
        QVariant rv = valueOf(r);
        // Transformable attributes compare by their stored bytes; a constant
        // on the other side goes through the same transformer.
        lv = storedForm(lv, l.attribute);
        rv = storedForm(rv, r.attribute);
        // Only a side that is neither an attribute value nor an object borrows the other side's
        // transformer. For IN the constant is a list, so its members are transformed one by one;
        // transforming the list as a whole would give a single value that no stored value could be
        // looked up in.
        if (!r.attribute && !r.isObject)
            rv = storedForm(rv, l.attribute, op == PredicateOperatorType::In);
        if (!l.attribute && !l.isObject)
            lv = storedForm(lv, r.attribute);
        // Normalizing comes last, because a transformer has to receive the value as it was
        // supplied.
        return evaluateComparison(op, options, normalizedValue(lv), normalizedValue(rv));
    }

    EvaluatedOperand operand(const Expression& e)
    {
        switch (e.expressionType()) {
        case ExpressionType::ConstantValue: {
            Item item;
            item.value = e.constantValue();
            return EvaluatedOperand::scalar(item);
        }
        case ExpressionType::EvaluatedObject:
            return EvaluatedOperand::scalar(objectItem(&m_root, m_root.entity()));
        case ExpressionType::Variable:
            // m_bound holds only variables of the subqueries being evaluated. Free variables with
            // a supplied value were replaced by constants before evaluation began, so a name not
            // found here is null.
            if (const auto it = m_bound.constFind(e.variable()); it != m_bound.constEnd())
                return EvaluatedOperand::scalar(objectItem(it.value(), it.value() ? it.value()->entity() : nullptr));
            return EvaluatedOperand::scalar(nullValue());
        case ExpressionType::KeyPath:
            return keyPath(e);
        case ExpressionType::Count:
            return count(e.operand());
        // Used as an operand, a subquery yields its matching objects as a collection, which is
        // still valid when nothing matches.
        case ExpressionType::Subquery: {
            EvaluatedOperand matches;
            matches.isCollection = true;
            if (!subquery(e, &matches.items))
                return EvaluatedOperand::failed();
            return matches;
        }
        }
        return EvaluatedOperand::failed();
    }

    static Item objectItem(const PredicateSubject* object, const EntityDescription* entity)
    {
        Item item;
        item.isObject = true;
        item.object = object;
        item.entity = entity;
        return item;
    }

    // Takes the path one key at a time, replacing the current items with what the key reaches from
    // each of them. For "tags.name" on an object with three tags, one object item becomes three
    // object items and then three values, and the operand is marked as a collection at the first
    // step.
    EvaluatedOperand keyPath(const Expression& e)
    {
        EvaluatedOperand current = operand(e.operand());
        // A path starts from one object or null; it cannot continue from the matches of a
        // subquery.
        if (current.invalid || current.isCollection)
            return EvaluatedOperand::failed();
        // A key path from an unbound variable (or other null) is null.
        if (!current.items.first().isObject && !current.items.first().value.isValid())
            return EvaluatedOperand::scalar(nullValue());
        const QStringList& components = e.keyPathComponents();
        for (qsizetype i = 0; i < components.size(); ++i) {
            const QString& key = components[i];
            // Counting has its own expression type, so an "@" key inside the components is not a
            // valid step.
            if (key.isEmpty() || key.startsWith(QLatin1Char('@')))
                return EvaluatedOperand::failed();
            QList<Item> next;
            for (const Item& item : current.items) {
                if (!item.isObject) {
                    // The null stands for the whole remaining path, so it is carried unchanged
                    // through the later keys instead of failing as a key after an attribute value.
                    if (item.missing) {
                        next.append(item);
                        continue;
                    }
                    if (i + 1 == components.size() && key == kTextLengthKey) {
                        std::optional<Item> length = textLength(item);
                        if (!length)
                            return EvaluatedOperand::failed();
                        next.append(*length);
                        continue;
                    }
                    return EvaluatedOperand::failed(); // a key after an attribute value
                }
                // An object without a journal gives the empty collection for "journal.tags.name"
                // but one null item for "journal.name". The rest of the path has to be judged from
                // the model, since there is no object left to ask.
                if (!item.object) {
                    if (pathHasToMany(item.entity, components, i)) {
                        current.isCollection = true; // nothing reached through a missing to-one
                    } else {
                        const QStringList rest = components.mid(i);
                        const EntityDescription* entity = item.entity;
                        // Follows all but the last key to find the entity that declares the final
                        // attribute, so that the null carries the attribute a present value would
                        // have had. A path ending in a length step gets none, because its result
                        // is a number.
                        for (qsizetype j = 0; entity && j + 1 < rest.size(); ++j) {
                            const RelationshipDescription* r = entity->relationshipNamed(rest[j]);
                            entity = r ? r->destinationEntity() : nullptr;
                        }
                        const bool measured = isLengthStep(item.entity, rest, rest.size() - 1);
                        Item missing = nullValue(entity && !measured ? entity->attributeNamed(rest.last()) : nullptr);
                        // Without this mark, the next key of a longer path would make the operand
                        // invalid.
                        missing.missing = true;
                        next.append(missing);
                    }
                    continue;
                }
                // The object's own entity is used for look-ups from here on, not the destination
                // declared by the relationship it was reached through.
                const EntityDescription* entity = item.object->entity();
                const SubjectValue value = item.object->valueForKey(key);
                if (const QVariant* v = std::get_if<QVariant>(&value)) {
                    Item attributeItem;
                    attributeItem.attribute = entity ? entity->attributeNamed(key) : nullptr;
                    // Every form of null becomes an invalid QVariant, the form that textLength()
                    // and the check at the start of a path test for.
                    attributeItem.value = isNullValue(*v) ? QVariant() : *v;
                    next.append(attributeItem);
                    continue;
                }
                const RelationshipDescription* r = entity ? entity->relationshipNamed(key) : nullptr;
                const EntityDescription* destination = r ? r->destinationEntity() : nullptr;
                // The pointer may be null. The item is still added: the next key then takes the
                // missing to-one branch, and at the end of the path the item compares as null.
                if (const auto* one = std::get_if<const PredicateSubject*>(&value)) {
                    next.append(objectItem(*one, destination));
                } else {
                    // Set before looking at the members, so an empty relationship still gives a
                    // collection. An object reached through two owners is listed twice here;
                    // distinctObjects() removes repeats where they matter.
                    current.isCollection = true;
                    for (const PredicateSubject* member : std::get<QList<const PredicateSubject*>>(value))
                        next.append(objectItem(member, destination));
                }
            }
            // A collection whose items ended in a null value (missing to-one at
            // the end of the path) stays as it is: nulls are elements.
            current.items = std::move(next);
        }
        return current;
    }

    // The length of a string value in UTF-16 code units; null stays null.
    // Nothing for any other kind of value.
    static std::optional<Item> textLength(const Item& item)
    {
        // The declared type is checked first, so "length" after a non-string attribute is invalid
        // even when its value is null.
        if (item.attribute && item.attribute->attributeType() != AttributeType::String)
            return std::nullopt;
        if (!item.value.isValid())
            return nullValue();
        if (item.value.metaType().id() != QMetaType::QString)
            return std::nullopt;
        Item length;
        // QString::size() counts code units: "Work" gives 4, and a character outside the Basic
        // Multilingual Plane counts as 2. The item has no attribute, so it compares as a plain
        // number.
        length.value = QVariant::fromValue<qint64>(item.value.toString().size());
        return length;
    }

    // The distinct objects of a collection operand, or false when it is not
    // a collection of objects.
    static bool distinctObjects(const EvaluatedOperand& collection, QList<const PredicateSubject*>* out)
    {
        if (collection.invalid || !collection.isCollection)
            return false;
        // Objects are told apart by pointer and kept in the order first reached. Missing objects
        // are skipped and so not counted: items A, null, B, A give A and B.
        QSet<const PredicateSubject*> seen;
        for (const Item& item : collection.items) {
            if (!item.isObject)
                return false;
            if (item.object && !seen.contains(item.object)) {
                seen.insert(item.object);
                out->append(item.object);
            }
        }
        return true;
    }

    EvaluatedOperand count(const Expression& counted)
    {
        // The matches can be counted as they are, since subquery() tests each distinct object
        // once.
        if (counted.expressionType() == ExpressionType::Subquery) {
            QList<Item> matches;
            if (!subquery(counted, &matches))
                return EvaluatedOperand::failed();
            Item item;
            item.value = QVariant::fromValue<qint64>(matches.size());
            return EvaluatedOperand::scalar(item);
        }
        // Checked before the path is walked because the values alone do not show the last step:
        // "tags.owner", with "owner" a to-one, also reaches a collection of objects, yet it does
        // not end in a to-many relationship and is refused.
        if (counted.expressionType() != ExpressionType::KeyPath || !endsInToMany(counted))
            return EvaluatedOperand::failed();
        QList<const PredicateSubject*> objects;
        if (!distinctObjects(keyPath(counted), &objects))
            return EvaluatedOperand::failed();
        Item item;
        item.value = QVariant::fromValue<qint64>(objects.size());
        return EvaluatedOperand::scalar(item);
    }

    // Whether the key path's last step is a to-many relationship, judged from
    // the model when the base's entity is known, else from the values.
    bool endsInToMany(const Expression& path)
    {
        const EvaluatedOperand base = operand(path.operand());
        // An unbound variable evaluates to a null value and not to an object, so counting a path
        // from it is invalid rather than 0.
        if (base.invalid || base.items.size() != 1 || !base.items.first().isObject)
            return false;
        const EntityDescription* entity = base.items.first().entity;
        // With no model to consult the path is let through; distinctObjects() still refuses it if
        // the values turn out not to be a collection of objects.
        if (!entity)
            return true;
        const QStringList& components = path.keyPathComponents();
        for (qsizetype i = 0; i < components.size(); ++i) {
            const RelationshipDescription* r = entity->relationshipNamed(components[i]);
            if (!r)
                return false;
            if (i + 1 == components.size())
                return r->isToMany();
            entity = r->destinationEntity();
        }
        return false;
    }

    // Returns false only when the collection is not usable; no matches is a success with an empty
    // list. With three tags of which two satisfy the predicate, `matches` gets those two.
    bool subquery(const Expression& e, QList<Item>* matches)
    {
        const Expression collection = e.operand();
        if (collection.expressionType() != ExpressionType::KeyPath || !endsInToMany(collection))
            return false;
        QList<const PredicateSubject*> objects;
        // The collection is read before the variable is bound, so a variable of the same name in
        // its path still means the outer binding.
        if (!distinctObjects(keyPath(collection), &objects))
            return false;
        const QString& name = e.variable();
        // A nested subquery may reuse an outer variable's name. Presence is recorded separately
        // because value() gives a null pointer for an absent name as well.
        const bool hadBinding = m_bound.contains(name);
        const PredicateSubject* previous = m_bound.value(name);
        const Predicate predicate = e.predicate();
        for (const PredicateSubject* object : objects) {
            m_bound.insert(name, object);
            if (evaluate(predicate))
                matches->append(objectItem(object, object->entity()));
        }
        // Puts the outer meaning of the name back. Otherwise terms evaluated later would see the
        // last object of this collection.
        if (hadBinding)
            m_bound.insert(name, previous);
        else
            m_bound.remove(name);
        return true;
    }

    // Held by reference, so an Evaluator must not outlive the object it was made for.
    const PredicateSubject& m_root;
    MemberTable* m_members = nullptr;
    QHash<QString, const PredicateSubject*> m_bound;
};

} // namespace

bool PredicateEvaluator::evaluate(const Predicate& predicate, const PredicateSubject& object)
{
    return Evaluator(object).evaluate(predicate);
}

bool PredicateEvaluator::evaluate(
    const Predicate& predicate, const PredicateSubject& object, const QVariantMap& variables)
{
    // Substitution builds a new predicate on each call, so the cost is paid again for every
    // object.
    return evaluate(predicate.withSubstitutionVariables(variables), object);
}

PreparedPredicate::PreparedPredicate(Predicate predicate)
    : m_predicate(std::move(predicate))
    , m_members(std::make_unique<QHash<const void*, MemberTexts>>())
{
    // Reads the member, not the parameter, which has already been moved from.
    collectRequiredMemberships(m_predicate);
}

// Defined here because destroying the member table needs the full MemberTexts type, which the
// header only declares.
PreparedPredicate::~PreparedPredicate() = default;

// The INs without which the predicate cannot hold: the predicate itself or
// terms of its ANDs (never under OR or NOT), each of SELF's own key against
// a constant, compared directly.
void PreparedPredicate::collectRequiredMemberships(const Predicate& p)
{
    if (p.predicateType() == PredicateType::And) {
        // Descends through nested ANDs, since a term of an inner AND is just as necessary as one
        // of the outer.
        for (const Predicate& term : p.subpredicates())
            collectRequiredMemberships(term);
        return;
    }
    if (p.predicateType() != PredicateType::Comparison || p.predicateOperatorType() != PredicateOperatorType::In
        || p.comparisonModifier() != ComparisonModifier::Direct
        || p.rightExpression().expressionType() != ExpressionType::ConstantValue)
        return;
    const Expression& left = p.leftExpression();
    // Limited to a single key so that failsMembership() can decide with one valueForKey() call;
    // longer paths are left to the evaluator.
    if (left.expressionType() != ExpressionType::KeyPath
        || left.operand().expressionType() != ExpressionType::EvaluatedObject || left.keyPathComponents().size() != 1)
        return;
    const QString& key = left.keyPathComponents().first();
    if (key.isEmpty() || key.startsWith(QLatin1Char('@')))
        return;
    RequiredMembership membership;
    membership.comparison = p;
    membership.key = key;
    m_requiredMemberships.append(std::move(membership));
}

bool PreparedPredicate::failsMembership(RequiredMembership& membership, const PredicateSubject& object) const
{
    const SubjectValue value = object.valueForKey(membership.key);
    const QVariant* attributeValue = std::get_if<QVariant>(&value);
    if (!attributeValue)
        return false; // a relationship: the evaluator decides
    const EntityDescription* entity = object.entity();
    // Consecutive objects often share an entity, so the attribute is looked up again only when the
    // entity changes or is unknown.
    if (!entity || entity != membership.lastEntity) {
        const AttributeDescription* attribute = entity ? entity->attributeNamed(membership.key) : nullptr;
        membership.transformableThere = attribute && attribute->attributeType() == AttributeType::Transformable;
        membership.lastEntity = entity;
    }
    if (membership.transformableThere)
        return false; // compared by stored bytes
    // Built on the first value that needs it and shared by all later objects. If the constant is
    // no collection, memberVerdict() answers false and the predicate fails at once.
    if (!membership.members)
        membership.members = std::make_shared<const MemberTexts>(
            membership.comparison.rightExpression().constantValue(), membership.comparison.options());
    const std::optional<bool> found = memberVerdict(*membership.members, membership.comparison.options(),
        isNullValue(*attributeValue) ? QVariant() : *attributeValue);
    // Only a definite "not a member" rejects the object. An undecided value, such as a number,
    // goes to the full evaluation.
    return found.has_value() && !*found;
}

bool PreparedPredicate::evaluate(const PredicateSubject& object) const
{
    // Every membership here is necessary for the predicate, so one failure settles the answer. If
    // `identifier` must be in a set of three texts, an object with a fourth is rejected after
    // reading that one value.
    for (RequiredMembership& membership : m_requiredMemberships) {
        if (failsMembership(membership, object))
            return false;
    }
    // The evaluator is new for each object, so no variable binding carries over; only the member
    // table is kept between calls.
    return Evaluator(object, m_members.get()).evaluate(m_predicate);
}

bool Predicate::evaluateWithObject(const PredicateSubject& object) const
{
    return PredicateEvaluator::evaluate(*this, object);
}

bool Predicate::evaluateWithObject(const PredicateSubject& object, const QVariantMap& substitutionVariables) const
{
    return PredicateEvaluator::evaluate(*this, object, substitutionVariables);
}

} // namespace platform
