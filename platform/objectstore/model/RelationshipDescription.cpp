// A relationship's destination, cardinality, order, inverse and delete rule.
#include "platform/objectstore/model/RelationshipDescription.h"

namespace platform {

// Converts delete rules to their names and back, with the reverse lookup built on deleteRuleName
// so that the spellings exist once.
QString deleteRuleName(DeleteRule rule)
{
    switch (rule) {
    case DeleteRule::Nullify:
        return QStringLiteral("nullify");
    case DeleteRule::Cascade:
        return QStringLiteral("cascade");
    case DeleteRule::Deny:
        return QStringLiteral("deny");
    case DeleteRule::NoAction:
        return QStringLiteral("noAction");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<DeleteRule> deleteRuleFromName(const QString& name)
{
    // A new rule must be added to this list too, or its name is not recognised.
    for (DeleteRule rule : { DeleteRule::Nullify, DeleteRule::Cascade, DeleteRule::Deny, DeleteRule::NoAction }) {
        if (deleteRuleName(rule) == name)
            return rule;
    }
    return std::nullopt;
}

} // namespace platform
