#pragma once
// Rewriting a predicate written for one entity so that it is evaluated
// through a relationship (an entry predicate becomes an attachment
// predicate over "entry"), and testing a predicate against one stored
// object by asking the store.

#include "qmcoremodel_export.h"
#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/predicate/Predicate.h"

#include <QString>

// The expression seen through `prefix`: SELF becomes the key path `prefix`;
// a key path from SELF becomes "prefix.path"; a count counts the prefixed
// operand; a subquery runs over the prefixed collection with its variable
// and inner predicate unchanged. Constants, variables and key paths from a
// variable are returned unchanged.
QMCOREMODEL_EXPORT platform::Expression prefixed(const platform::Expression& expression, const QString& prefix);

// Comparisons get both sides prefixed (same modifier, operator and
// options); AND, OR and NOT keep their type with each member rewritten;
// TRUE and FALSE are returned unchanged.
QMCOREMODEL_EXPORT platform::Predicate predicateForRelationshipWithPrefix(
    const platform::Predicate& predicate, const QString& prefix);

// Whether `object` matches `predicate`, counted by the store in the object's
// context with its pending changes (one count with limit 1). False for an
// object without entity or context and when counting fails. Any thread;
// the count runs on the context's queue.
QMCOREMODEL_EXPORT bool evaluateWithManagedObject(
    const platform::Predicate& predicate, platform::ManagedObject* object);
